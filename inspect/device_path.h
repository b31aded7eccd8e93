// Turning an image name in NT device form into the drive-letter form the user sees.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pg {

// What QueryDosDeviceW reports for a drive letter: all characters it stored, the
// NUL after each device name and the NUL ending the list included; empty for none.
using DosDeviceAnswer = std::function<std::wstring(wchar_t letter)>;

// Replaces the device prefix of `image` (\Device\HarddiskVolume3\Tools\app.exe) by
// the first drive letter, A to Z, whose device it is (C:\Tools\app.exe). Asks for
// the letters in order and stops at the first match; empty when no letter matches.
// A device name must be followed by a backslash in the image, so HarddiskVolume1 is
// not taken for HarddiskVolume10. An answer shorter than three characters names no
// device; of an answer that lists several device names only the first (current) counts.
std::wstring DeviceToDrivePath(std::wstring_view image, const DosDeviceAnswer& answer_for);

// Asks `live` once for every letter, A to Z, and answers from that record afterwards:
// one look at the drive letters that many conversions share (a monitor pass).
DosDeviceAnswer RecordDosDevices(const DosDeviceAnswer& live);

}  // namespace pg
