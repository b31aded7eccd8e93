/*
 * Converts an NT device-form image name to drive-letter form by asking, letter by letter, which
 * device each drive stands for. It can also freeze those answers once, so that a whole pass of
 * conversions asks each letter only once.
 */
#include "inspect/device_path.h"

#include <array>
#include <memory>

namespace pg {

std::wstring DeviceToDrivePath(std::wstring_view image, const DosDeviceAnswer& answer_for) {
    if (image.empty()) return {};
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::wstring answer = answer_for(letter);
        // Two characters are the two terminators alone, and a lone backslash
        // prefix would match every image.
        if (answer.size() < 3) continue;
        // Only the text before the first NUL counts, so an answer listing two device names yields
        // just the first.
        const std::wstring_view device = std::wstring_view(answer).substr(0, answer.find(L'\0'));
        if (device.empty()) continue;
        if (image.size() <= device.size() || image.compare(0, device.size(), device) != 0 ||
            image[device.size()] != L'\\') {
            continue;
        }
        // Example: \Device\HarddiskVolume3 is 23 characters, so for
        // \Device\HarddiskVolume3\Tools\app.exe index 23 holds the backslash, and Tools\app.exe is
        // appended after C:\.
        std::wstring path{letter, L':', L'\\'};
        path.append(image.substr(device.size() + 1));
        return path;
    }
    return {};
}

DosDeviceAnswer RecordDosDevices(const DosDeviceAnswer& live) {
    // The table is shared so that every copy of the returned function reads the same record; any
    // letter outside A to Z answers empty.
    auto table = std::make_shared<std::array<std::wstring, 26>>();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) (*table)[letter - L'A'] = live(letter);
    return [table](wchar_t letter) {
        return letter >= L'A' && letter <= L'Z' ? (*table)[letter - L'A'] : std::wstring();
    };
}

}  // namespace pg
