// The mail fields of the main window (tab "设置") and their keys in the section
// "发信参数" of the configuration file.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// Fills the five fields from the file (at start).
void LoadMailSettings();
// 组合框1's list item chosen: the QQ Mail preset into the five fields; nothing saved.
void ApplyMailPreset();
// 按钮2: writes the five fields to the file, one key at a time, in field order.
void SaveMailSettings();

// The stored form of the password: protected for the current user and marked,
// so the file never holds it in clear. An earlier version stored it plain; such
// a value is taken as it is.
inline constexpr char kProtectedPasswordMarker[] = "DPAPI:";
// Empty for an empty password, and when the system refuses to protect it.
std::string PasswordToStored(std::string_view password);
std::string PasswordFromStored(std::string_view stored);

}  // namespace pg
