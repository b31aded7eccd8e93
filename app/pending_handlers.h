// Handlers bound on the main window whose work is built elsewhere. Until their own
// code is in the tree, each is a stub in pending_handlers.cpp that does nothing.
#pragma once

namespace pg {

void ToggleMonitoring();  // 按钮1

}  // namespace pg
