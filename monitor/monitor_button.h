// The handler of 按钮1 on the main window: switches monitoring on and off.
#pragma once

namespace pg {

void ToggleMonitoring();

}  // namespace pg
