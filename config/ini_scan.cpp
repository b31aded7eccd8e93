#include "config/ini_scan.h"

#include <cstring>

namespace pg::ini {

size_t TextStart(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Bom ? 3 : 0; }

Line LineAt(std::string_view bytes, size_t pos) {
    Line line;
    line.start = pos;
    const char* base = bytes.data();
    const size_t size = bytes.size();
    // Fast path: the line ends at the next LF unless a bare CR comes first.
    const void* lf = std::memchr(base + pos, '\n', size - pos);
    size_t limit = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : size;
    const void* cr = std::memchr(base + pos, '\r', limit - pos);
    if (cr) {
        // The line ends at this CR, alone or followed by the LF.
        size_t at = static_cast<size_t>(static_cast<const char*>(cr) - base);
        line.content_end = at;
        line.next = (at + 1 < size && base[at + 1] == '\n') ? at + 2 : at + 1;
        return line;
    }
    line.content_end = limit;
    line.next = lf ? limit + 1 : size;
    return line;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool HeaderName(std::string_view line, std::string_view& name) {
    if (line.empty() || line[0] != '[') return false;
    for (size_t i = 1; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == ']') {
            name = Trim(line.substr(1, i - 1));
            return true;
        }
        if (c >= 0x80) ++i;
    }
    return false;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80) {
            if (x != y) return false;
            ++i;
            if (i < a.size() && a[i] != b[i]) return false;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

namespace {
// The key of a trimmed non-header line: the bytes before its "=", trimmed.
std::string_view KeyOf(std::string_view line, size_t& equals) {
    // "=" (0x3D) is never the second byte of a GBK character, so a plain search is exact.
    equals = line.find('=');
    return equals == std::string_view::npos ? line : Trim(line.substr(0, equals));
}
}  // namespace

Location Locate(std::string_view bytes, std::string_view section, std::string_view key) {
    Location loc;
    bool in_section = false;
    for (size_t pos = TextStart(bytes); pos < bytes.size();) {
        Line line = LineAt(bytes, pos);
        pos = line.next;
        std::string_view text = Trim(bytes.substr(line.start, line.content_end - line.start));
        if (text.empty()) continue;
        std::string_view name;
        if (HeaderName(text, name)) {
            if (in_section) break;  // the first matching section is the one
            if (NamesEqual(name, section)) {
                in_section = true;
                loc.section_found = true;
                loc.insert_at = line.next;
            }
            continue;
        }
        if (!in_section) continue;
        loc.insert_at = line.next;
        size_t eq;
        std::string_view line_key = KeyOf(text, eq);
        if (NamesEqual(line_key, key)) {
            loc.key_found = true;
            loc.key_line = line;
            if (eq != std::string_view::npos)
                loc.equals = static_cast<size_t>(text.data() - bytes.data()) + eq;
            break;
        }
    }
    return loc;
}

std::string_view ValueOf(std::string_view bytes, const Location& loc) {
    if (!loc.key_found || loc.equals == std::string_view::npos) return {};
    std::string_view v = Trim(bytes.substr(loc.equals + 1, loc.key_line.content_end - loc.equals - 1));
    size_t nul = v.find('\0');
    if (nul != std::string_view::npos) v = v.substr(0, nul);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string_view SkipLeadingControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) >= 0x01 && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    return s;
}

std::string_view NormalizeName(std::string_view name) {
    name = SkipLeadingControls(name);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    return name;
}

bool IsWritableSection(std::string_view s) {
    // Line breaks count wherever they stand, even after a lead byte.
    if (s.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ']') return false;
        if (c >= 0x80 && ++i == s.size()) return false;
    }
    return true;
}

bool IsWritableKey(std::string_view k) {
    if (k.empty() || k.front() == '[') return false;
    return k.find_first_of(std::string_view("\0\r\n=", 4)) == std::string_view::npos;
}

void CompleteLastLine(std::string& text) {
    if (text.size() <= TextStart(text) || text.back() == '\n') return;
    text += text.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace pg::ini
