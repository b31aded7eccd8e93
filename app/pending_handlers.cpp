#include "app/pending_handlers.h"

namespace pg {

void ToggleMonitoring() {}
void OpenAddProgramDialog() {}

}  // namespace pg
