// Texts the mail service shows. GBK at run time (narrow literals are compiled to GBK).
// Error texts are short and name the cause; none ever carries a user name or password.
#pragma once

namespace pg {

// Status line 透明标签6.
inline constexpr const char kStatusWaiting[] = "发信服务：等待连接";
inline constexpr const char kStatusConnected[] = "发信服务：已连接到SMTP服务器!";
inline constexpr const char kStatusDisconnected[] = "发信服务：已断开!";
inline constexpr const char kStatusPrefix[] = "发信服务：";
inline constexpr const char kStatusSent[] = "已发送,请注意查收!";
// While 按钮4 or 按钮3 waits for the server.
inline constexpr const char kStatusConnecting[] = "发信服务：正在连接…";
inline constexpr const char kStatusDisconnecting[] = "发信服务：正在断开…";
inline constexpr const char kStatusSending[] = "发信服务：正在发送…";

// Captions of 按钮4.
inline constexpr const char kCaptionConnect[] = "连接";
inline constexpr const char kCaptionDisconnect[] = "断开";

// The test mail.
inline constexpr const char kNoticeSubject[] = "[进程守护]异常通知";
inline constexpr const char kTestMailBody[] = "这是一条测试邮件";

// Error texts of the mail facility.
inline constexpr const char kErrNotConnected[] = "未连接SMTP服务器";
inline constexpr const char kErrConnectionLost[] = "与SMTP服务器的连接已断开";
inline constexpr const char kErrTimeout[] = "SMTP服务器响应超时";
inline constexpr const char kErrConnectFailed[] = "无法连接SMTP服务器";
inline constexpr const char kErrBadHost[] = "SMTP服务器地址或端口无效";
inline constexpr const char kErrProtocol[] = "SMTP服务器应答无效";
inline constexpr const char kErrGreeting[] = "SMTP服务器拒绝连接:";
inline constexpr const char kErrLoginRefused[] = "登录被拒绝";
inline constexpr const char kErrNoAuthMethod[] = "SMTP服务器不支持PLAIN或LOGIN登录";
inline constexpr const char kErrNoTls[] = "SMTP服务器不提供加密连接,不能发送密码";
inline constexpr const char kErrTlsFailed[] = "加密连接失败";
inline constexpr const char kErrCertUntrusted[] = "服务器证书不受信任";
inline constexpr const char kErrCertExpired[] = "服务器证书已过期";
inline constexpr const char kErrCertWrongHost[] = "服务器证书不属于该主机";
inline constexpr const char kErrMailboxEmpty[] = "收信邮箱为空";
inline constexpr const char kErrMailboxInvalid[] = "收信邮箱格式无效";
// Followed by the server's code and text.
inline constexpr const char kErrSenderRefused[] = "发信人被拒绝:";
inline constexpr const char kErrRecipientRefused[] = "收信人被拒绝:";
inline constexpr const char kErrMailRefused[] = "邮件被拒绝:";

}  // namespace pg
