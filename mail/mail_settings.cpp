/*
 * Loads, presets and saves the five mail fields of the main window against one section of the
 * configuration file, all driven by the kFields table that pairs each control with its key and
 * preset text. Only the password row is transformed. On save, PasswordToStored protects it for the
 * current user and stores the marker followed by the protected bytes as uppercase hex. On load,
 * PasswordFromStored reverses this, or returns an unmarked value as it stands. A failure in either
 * direction yields an empty text, never the clear password or the raw blob.
 */
#include "mail/mail_settings.h"

#include "app/main_window_controls.h"
#include "config/config_path.h"
#include "config/profile.h"
#include "platform/protect/protect.h"
#include "platform/ui/ui.h"

namespace pg {

namespace {

constexpr char kSection[] = "发信参数";
constexpr char kPasswordKey[] = "密码";

// One table row: the control's name, its key in the section, and the text ApplyMailPreset puts
// into it.
struct MailField {
    const char* control;
    const char* key;
    const char* preset;
};

// The row order is the order in which fields are loaded, preset and written.
constexpr MailField kFields[] = {
    {main_window::kServerField, "SMTP服务器", "smtp.qq.com"},
    {main_window::kPortField, "服务器端口", "587"},
    {main_window::kUserField, "用户名", "你的QQ邮箱完整的地址"},
    {main_window::kPasswordField, kPasswordKey, "生成的授权码"},
    {main_window::kMailboxField, "收信邮箱", "填写发信邮箱,可自发自收"},
};

ui::Control Field(const MailField& f) { return ui::Find(kMainWindow, f.control); }

// Compares the key's characters, so the password row is found by its key text alone.
bool IsPassword(const MailField& f) { return std::string_view(f.key) == kPasswordKey; }

constexpr char kHex[] = "0123456789ABCDEF";

// Gives -1 for any byte outside 0-9, A-F and a-f, which PasswordFromStored takes as a damaged
// value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string PasswordToStored(std::string_view password) {
    // Nothing to hide in an empty field; the empty value stays readable as such.
    if (password.empty()) return {};
    auto blob = ProtectForUser(password);
    if (!blob) return {};  // never the clear text
    std::string stored = kProtectedPasswordMarker;
    // Each byte becomes two digits, high nibble first: 0x3F gives "3F", so the stored text is the
    // marker plus twice the blob's length.
    for (unsigned char b : *blob) {
        stored += kHex[b >> 4];
        stored += kHex[b & 0xF];
    }
    return stored;
}

std::string PasswordFromStored(std::string_view stored) {
    std::string_view marker = kProtectedPasswordMarker;
    // An unmarked value is the older plain form and is returned unchanged.
    if (stored.substr(0, marker.size()) != marker) return std::string(stored);
    std::string_view hex = stored.substr(marker.size());
    // An odd count of digits cannot be paired back into bytes.
    if (hex.size() % 2 != 0) return {};
    std::string blob;
    blob.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        // For the pair '3','F': 3 << 4 | 15 = 63 = 0x3F, the byte PasswordToStored wrote.
        blob += static_cast<char>(hi << 4 | lo);
    }
    // Protected for another user or damaged: the field stays empty rather than
    // showing the blob as if it were the password.
    return UnprotectForUser(blob).value_or(std::string());
}

void LoadMailSettings() {
    for (const MailField& f : kFields) {
        std::string value = ReadProfileValue(ConfigPath(), kSection, f.key);
        ui::SetText(Field(f), IsPassword(f) ? PasswordFromStored(value) : value);
    }
}

void ApplyMailPreset() {
    // Only the controls change; the file keeps its values until SaveMailSettings runs.
    for (const MailField& f : kFields) ui::SetText(Field(f), f.preset);
}

void SaveMailSettings() {
    for (const MailField& f : kFields) {
        std::string text = ui::GetText(Field(f));
        if (IsPassword(f)) {
            std::string stored = PasswordToStored(text);
            // Refused protection: the file keeps what it had rather than the clear text.
            if (stored.empty() && !text.empty()) continue;
            text = stored;
        }
        WriteProfileValue(ConfigPath(), kSection, f.key, text);
    }
}

}  // namespace pg
