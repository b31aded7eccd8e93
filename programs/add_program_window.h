// The add-program dialog AddProgramWindow: its layout, its events, and the call
// that opens it.
#pragma once

#include <span>

#include "platform/ui/layout.h"
#include "programs/add_program_controls.h"

namespace pg {
// RCDATA resource of the exe: FinderCursorImage, a 32 x 32 cursor file.
inline constexpr char kFinderCursorResource[] = "FINDER";

const ui::WindowLayout& AddProgramWindowLayout();
std::span<const ui::EventBinding> AddProgramWindowEvents();

// The menu item "添加": runs the dialog modally (the other windows disabled) and
// returns once it has closed.
void OpenAddProgramDialog();

}  // namespace pg
