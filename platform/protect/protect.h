// Secrets kept for the current user only (the system's data protection, DPAPI).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pg {

// The protected form of `secret`; nullopt when the system refuses.
std::optional<std::string> ProtectForUser(std::string_view secret);
// The secret back; nullopt when the data is not a protected blob of this user.
std::optional<std::string> UnprotectForUser(std::string_view blob);

}  // namespace pg
