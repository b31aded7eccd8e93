#include "config/ini_scan.h"

#include <algorithm>
#include <cstring>

#include "text/gbk.h"

namespace pg::ini {

size_t TextStart(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Bom ? 3 : 0; }

namespace {

// Searches a machine word at a time: the C library's byte search is a plain byte loop
// under Wine, and the scan is most of what a keyed read costs.
using Word = size_t;
constexpr Word kOnes = ~Word(0) / 0xFF;  // 0x01 in every byte
constexpr Word kHighs = kOnes << 7;      // 0x80 in every byte

Word LoadWord(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when some byte of `w` is zero.
bool HasZeroByte(Word w) { return ((w - kOnes) & ~w & kHighs) != 0; }

// The first `c` in [p, end), or end.
const char* FindByte(const char* p, const char* end, char c) {
    const Word pattern = kOnes * static_cast<unsigned char>(c);
    while (static_cast<size_t>(end - p) >= sizeof(Word) && !HasZeroByte(LoadWord(p) ^ pattern)) p += sizeof(Word);
    while (p < end && *p != c) ++p;
    return p;
}

// The first CR or LF in [p, end), or end.
const char* FindLineBreak(const char* p, const char* end) {
    const Word crs = kOnes * '\r', lfs = kOnes * '\n';
    while (static_cast<size_t>(end - p) >= sizeof(Word)) {
        Word w = LoadWord(p);
        if (HasZeroByte(w ^ crs) || HasZeroByte(w ^ lfs)) break;
        p += sizeof(Word);
    }
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

unsigned char FoldAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

// Blanks that can stand inside a line (every blank but CR and LF).
bool IsInlineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

}  // namespace

Line LineAt(std::string_view bytes, size_t pos) {
    const char* base = bytes.data();
    const size_t size = bytes.size();
    // A line ends at its first CR or LF; a CR LF pair is one line end.
    const size_t at = static_cast<size_t>(FindLineBreak(base + pos, base + size) - base);
    Line line;
    line.start = pos;
    line.content_end = at;
    if (at == size)
        line.next = size;
    else
        line.next = (base[at] == '\r' && at + 1 < size && base[at + 1] == '\n') ? at + 2 : at + 1;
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
    for (size_t i = 1; i < line.size(); i += gbk::CharLength(line, i)) {
        if (line[i] == ']') {
            name = Trim(line.substr(1, i - 1));
            return true;
        }
    }
    return false;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i += gbk::CharLength(a, i)) {
        if (gbk::CharLength(a, i) == 2) {
            if (a.compare(i, 2, b, i, 2) != 0) return false;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

namespace {
// The key of a trimmed non-header line: the bytes before its "=", trimmed.
std::string_view KeyOf(std::string_view line, size_t& equals) {
    // "=" (0x3D) is never the second byte of a GBK character, so a plain search is exact.
    const char* at = FindByte(line.data(), line.data() + line.size(), '=');
    if (at == line.data() + line.size()) {
        equals = std::string_view::npos;
        return line;
    }
    equals = static_cast<size_t>(at - line.data());
    return Trim(line.substr(0, equals));
}

// The start of the first line from `from` on whose first non-blank byte is "[", or
// npos; `bracket` gets where that "[" stands. Only such a line can be a header.
size_t NextBracketLine(std::string_view bytes, size_t text_start, size_t from, size_t& bracket) {
    const char* base = bytes.data();
    const char* end = base + bytes.size();
    for (const char* p = base + from;; ++p) {
        p = FindByte(p, end, '[');
        if (p == end) return std::string_view::npos;
        // Line breaks are never part of a double-byte character, so only blanks may
        // stand between a line's "[" and the line break (or the text start) before it.
        const char* q = p;
        while (q > base + text_start && IsInlineBlank(q[-1])) --q;
        if (q == base + text_start || q[-1] == '\n' || q[-1] == '\r') {
            bracket = static_cast<size_t>(p - base);
            return static_cast<size_t>(q - base);
        }
    }
}

}  // namespace

Location Locate(std::string_view bytes, std::string_view section, std::string_view key) {
    const size_t text_start = TextStart(bytes);
    // Up to the section only its header matters: go from header to header.
    size_t pos = text_start;
    for (;;) {
        size_t bracket;
        size_t at = NextBracketLine(bytes, text_start, pos, bracket);
        if (at == std::string_view::npos) return {};
        // A header of the section names it first after the "[" and blanks: any other
        // first byte rules the line out without looking for its end.
        size_t first = bracket + 1;
        while (first < bytes.size() && IsInlineBlank(bytes[first])) ++first;
        if (first == bytes.size() || FoldAscii(bytes[first]) != FoldAscii(section[0])) {
            pos = first;
            continue;
        }
        Line line = LineAt(bytes, at);
        pos = line.next;
        std::string_view name;
        if (HeaderName(Trim(bytes.substr(line.start, line.content_end - line.start)), name) &&
            NamesEqual(name, section))
            return LocateKey(bytes, line.next, key);
    }
}

Location LocateKey(std::string_view bytes, size_t body, std::string_view key) {
    Location loc;
    loc.section_found = true;
    loc.insert_at = body;
    // In the section: every line, up to the next header.
    for (size_t pos = body; pos < bytes.size();) {
        Line line = LineAt(bytes, pos);
        pos = line.next;
        std::string_view text = Trim(bytes.substr(line.start, line.content_end - line.start));
        if (text.empty()) continue;
        std::string_view name;
        if (HeaderName(text, name)) break;  // the first matching section is the one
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

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    // The same walk as NamesEqual: a double-byte character stays as it is.
    for (size_t i = 0; i < folded.size(); i += gbk::CharLength(folded, i))
        if (gbk::CharLength(folded, i) == 1) folded[i] = static_cast<char>(FoldAscii(folded[i]));
    return folded;
}

SectionIndex::SectionIndex(std::string_view bytes) {
    const size_t text_start = TextStart(bytes);
    for (size_t pos = text_start;;) {
        size_t bracket;
        size_t at = NextBracketLine(bytes, text_start, pos, bracket);
        if (at == std::string_view::npos) break;
        Line line = LineAt(bytes, at);
        pos = line.next;
        std::string_view name;
        if (HeaderName(Trim(bytes.substr(line.start, line.content_end - line.start)), name))
            bodies_.emplace_back(FoldedName(name), line.next);
    }
    // Sorted by name, headers of one name in file order: the first of each stays.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bodies_.erase(std::unique(bodies_.begin(), bodies_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  bodies_.end());
}

size_t SectionIndex::BodyOf(std::string_view section) const {
    const std::string folded = FoldedName(section);
    auto it = std::lower_bound(bodies_.begin(), bodies_.end(), folded,
                               [](const auto& entry, const std::string& wanted) { return entry.first < wanted; });
    return it != bodies_.end() && it->first == folded ? it->second : std::string_view::npos;
}

std::string_view ValueOf(std::string_view bytes, const Location& loc) {
    if (!loc.key_found || loc.equals == std::string_view::npos) return {};
    std::string_view v = Trim(bytes.substr(loc.equals + 1, loc.key_line.content_end - loc.equals - 1));
    v = v.substr(0, static_cast<size_t>(FindByte(v.data(), v.data() + v.size(), '\0') - v.data()));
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
    for (size_t i = 0; i < s.size(); i += gbk::CharLength(s, i)) {
        if (s[i] == ']') return false;
        if (gbk::IsLeadByte(s[i]) && i + 1 == s.size()) return false;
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
