#include "app/pending_handlers.h"

namespace pg {

void ToggleMonitoring() {}
void OpenAddProgramDialog() {}
void ToggleSmtpSession() {}
void SendTestMail() {}

}  // namespace pg
