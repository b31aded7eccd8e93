#include "monitor/fragment.h"

namespace pg {

bool FragmentFound(std::string_view text, std::string_view fragment) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i + fragment.size() <= text.size();) {
        if (text.compare(i, fragment.size(), fragment) == 0) return true;
        i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    }
    return false;
}

}  // namespace pg
