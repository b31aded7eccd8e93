// Starting programs through the shell, and the COM apartment the shell asks of the
// thread that calls it.
#pragma once

#include <string_view>

namespace pg::platform {

// ShellExecuteW(no owner, the default verb, file, no parameters, directory,
// SW_SHOWNORMAL), the GBK texts converted from code page 936 whatever the ANSI code
// page is. An empty text is passed as an empty text. True when the shell reports success.
bool OpenWithShell(std::string_view file, std::string_view directory);

// COM initialised apartment-threaded on the calling thread for the owner's lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // False when COM could not be initialised (or was, in another mode, already).
    bool ok() const { return initialised_; }

private:
    bool initialised_ = false;
};

}  // namespace pg::platform
