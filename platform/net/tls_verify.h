// Verification of a server certificate that Schannel handed over unchecked.
#pragma once

#include "platform/net/connection.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace pg::net {

// A chain to a trusted root, every element time-valid and usable for server
// authentication, and `host` named by the certificate.
Status VerifyServerCertificate(PCCERT_CONTEXT cert, const std::wstring& host);

}  // namespace pg::net
