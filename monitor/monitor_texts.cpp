/*
 * Builds the two notice bodies by splicing the row path between a fixed type line and a fixed
 * remedy line, CR LF apart.
 */
#include "monitor/monitor_texts.h"

namespace pg {

std::string CannotRestartBody(std::string_view path) {
    std::string body = "异常类型：无法重新启动\r\n文件路径：";
    body.append(path);
    body += "\r\n解决方法：尝试手动重新启动";
    return body;
}

std::string WindowMissingBody(std::string_view path) {
    std::string body = "异常类型：窗口未找到\r\n文件路径：";
    body.append(path);
    body += "\r\n解决方法：手动加载到当时记录的窗口";
    return body;
}

}  // namespace pg
