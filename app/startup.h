// The start-up sequence: the process entry calls it; it returns the exit code.
#pragma once

namespace pg {

int RunStartup();

}  // namespace pg
