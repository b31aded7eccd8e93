/*
 * Reports a match whenever FindText returns anything other than -1.
 */
#include "monitor/fragment.h"

#include "text/text.h"

namespace pg {

bool FragmentFound(std::string_view text, std::string_view fragment) {
    return FindText(text, fragment, 1) != -1;
}

}  // namespace pg
