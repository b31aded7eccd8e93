// Folders the system asks the shell for.
#pragma once

#include <string>

namespace pg {

// The current user's documents folder as GBK text, ending with a backslash; the
// empty text when the shell cannot give it.
std::string DocumentsFolder();

}  // namespace pg
