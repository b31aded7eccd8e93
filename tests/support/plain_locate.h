// The keyed lookup done the plain way: every line in turn, trimmed, checked for a
// header, then for the key. The fast scan in config/ must find exactly what this finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/ini_scan.h"
#include "text/gbk.h"

namespace pg::plain {

inline bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

inline std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

// Every line of the text: a line ends at its first CR or LF, and CR LF is one line end.
inline std::vector<ini::Line> Lines(std::string_view bytes) {
    std::vector<ini::Line> lines;
    size_t pos = bytes.substr(0, 3) == ini::kUtf8Bom ? 3 : 0;
    while (pos < bytes.size()) {
        ini::Line line;
        line.start = pos;
        size_t at = pos;
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
        line.content_end = at;
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            line.next = at + 2;
        else
            line.next = at < bytes.size() ? at + 1 : at;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// The header name of a trimmed line: up to the first "]" that is no second byte of a
// double-byte character.
inline bool Header(std::string_view text, std::string_view& name) {
    if (text.empty() || text[0] != '[') return false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ']') {
            name = Trimmed(text.substr(1, i - 1));
            return true;
        }
        if (gbk::IsLeadByte(text[i])) ++i;
    }
    return false;
}

inline ini::Location Locate(std::string_view bytes, std::string_view section, std::string_view key) {
    ini::Location loc;
    bool in_section = false;
    for (const ini::Line& line : Lines(bytes)) {
        std::string_view text = Trimmed(bytes.substr(line.start, line.content_end - line.start));
        if (text.empty()) continue;
        std::string_view name;
        if (Header(text, name)) {
            if (in_section) break;
            if (ini::NamesEqual(name, section)) {
                in_section = loc.section_found = true;
                loc.insert_at = line.next;
            }
            continue;
        }
        if (!in_section) continue;
        loc.insert_at = line.next;
        size_t eq = text.find('=');
        std::string_view line_key = eq == std::string_view::npos ? text : Trimmed(text.substr(0, eq));
        if (ini::NamesEqual(line_key, key)) {
            loc.key_found = true;
            loc.key_line = line;
            if (eq != std::string_view::npos) loc.equals = static_cast<size_t>(text.data() - bytes.data()) + eq;
            break;
        }
    }
    return loc;
}

// The names of all header lines, in file order.
inline std::vector<std::string> HeaderNames(std::string_view bytes) {
    std::vector<std::string> names;
    for (const ini::Line& line : Lines(bytes)) {
        std::string_view name;
        if (Header(Trimmed(bytes.substr(line.start, line.content_end - line.start)), name))
            names.emplace_back(name);
    }
    return names;
}

inline bool SameLocation(const ini::Location& a, const ini::Location& b) {
    return a.section_found == b.section_found && a.insert_at == b.insert_at && a.key_found == b.key_found &&
           a.key_line.start == b.key_line.start && a.key_line.content_end == b.key_line.content_end &&
           a.key_line.next == b.key_line.next && a.equals == b.equals;
}

}  // namespace pg::plain
