#include "app/pending_handlers.h"

namespace pg {

void OpenAddProgramDialog() {}

}  // namespace pg
