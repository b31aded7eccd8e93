// The texts of the monitor: the statuses it writes into column 5 and the bodies of
// its two notices (subject kNoticeSubject, mail/smtp_texts.h). GBK at run time.
#pragma once

#include <string>
#include <string_view>

namespace pg {

inline constexpr const char kStatusRunning[] = "运行中";
inline constexpr const char kStatusRestarting[] = "正在重新启动";
inline constexpr const char kStatusCannotRestart[] = "无法重新启动";
inline constexpr const char kStatusNotResponding[] = "未响应";
inline constexpr const char kStatusErrorShown[] = "发生错误";
inline constexpr const char kStatusWindowMissing[] = "窗口未找到";
// ASCII parentheses.
inline constexpr const char kStatusWindowMissingTwice[] = "窗口未找到(需管理员操作)";

// Captions of 按钮1.
inline constexpr const char kCaptionMonitor[] = "监视";
inline constexpr const char kCaptionStop[] = "停止";

// Three lines joined by CR LF, with full-width colons; `path` is the row path.
std::string CannotRestartBody(std::string_view path);
std::string WindowMissingBody(std::string_view path);

}  // namespace pg
