#include "app/pending_handlers.h"

namespace pg {

void ToggleMonitoring() {}

}  // namespace pg
