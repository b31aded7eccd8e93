#include "app/pending_handlers.h"

namespace pg {

void ToggleMonitoring() {}
void OpenAddProgramDialog() {}

#ifndef PG_MAIL_BUTTONS_BUILT
void ToggleSmtpSession() {}
void SendTestMail() {}
#endif

}  // namespace pg
