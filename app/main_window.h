// The main window: its layout, its events, and the handlers of its own.
#pragma once

#include <span>

#include "app/main_window_controls.h"
#include "platform/ui/layout.h"

namespace pg {

const ui::WindowLayout& MainWindowLayout();
std::span<const ui::EventBinding> MainWindowEvents();

// Handler of the "created" event: ConfigPath, the mail fields, the list bound to the
// program table, the list loader.
void OnMainWindowCreated();
// Right click in 超级列表框1: the menu with the one item that fits the selection.
void OnListRightClick();

}  // namespace pg
