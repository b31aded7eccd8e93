#include "config/profile_text.h"

#include <algorithm>

#include "config/config_path.h"
#include "config/ini_scan.h"
#include "config/profile_lock.h"
#include "config/section_names.h"
#include "platform/files/files.h"
#include "text/text.h"

namespace pg {

namespace {

std::string_view DropBom(std::string_view first_line) {
    return first_line.substr(0, 3) == ini::kUtf8Bom ? first_line.substr(3) : first_line;
}

// Every byte of the file, read with sharing open to all as the line reader opens it.
bool ReadShared(std::string_view path, std::string& bytes) {
    SharedFileReader reader(path);
    if (!reader.IsOpen()) return false;
    char buffer[65536];
    while (size_t got = reader.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
    return true;
}

// The file is read once and its lines taken from memory: the same lines as
// ReadTextLine gives, without a call per line.
void ReadSectionNamesUnlocked(std::string_view path, std::vector<std::string>& names) {
    if (!FileExists(path)) return;
    std::string bytes;
    ReadShared(path, bytes);
    names = SectionNamesOfBytes(bytes);
}

// The number a section name stands for: plain decimal digits without a leading zero.
int ProgramNumberOf(std::string_view name) {
    if (name.empty() || name.size() > 9 || name[0] == '0') return 0;
    int n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

void AddSectionName(std::string_view line, std::string& joined) {
    if (line.empty() || line[0] != '[') return;
    int p = FindText(line, "]", 1);
    if (p == -1) return;
    std::string name = TextMid(line, 2, p - 2);
    if (joined.empty()) {
        joined = name;
    } else {
        joined += '|';
        joined += name;
    }
}

std::vector<std::string> SectionNamesOfBytes(std::string_view bytes) {
    std::string joined;
    size_t pos = 0;
    bool first = true;
    // The same lines as ReadTextLine gives: LF ends a line, NUL or Ctrl-Z ends the text.
    while (pos < bytes.size() && bytes[pos] != '\0' && bytes[pos] != '\x1A') {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0' && bytes[end] != '\x1A') ++end;
        std::string_view line = bytes.substr(pos, end - pos);
        pos = (end < bytes.size() && bytes[end] == '\n') ? end + 1 : end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        AddSectionName(first ? DropBom(line) : line, joined);
        first = false;
    }
    return SplitText(joined, "|");
}

void ReadSectionNames(std::string_view path, std::vector<std::string>& names) {
    std::lock_guard<std::mutex> hold(ProfileFileLock());
    ReadSectionNamesUnlocked(path, names);
}

bool SectionExists(std::string_view name) {
    std::vector<std::string> names;
    ReadSectionNames(ConfigPath(), names);
    return std::find(names.begin(), names.end(), name) != names.end();
}

int NextFreeProgramNumber() {
    std::string bytes;
    {
        std::lock_guard<std::mutex> hold(ProfileFileLock());
        if (!FileExists(ConfigPath()) || !ReadShared(ConfigPath(), bytes)) return 1;
    }
    std::vector<bool> taken;
    auto take = [&taken](std::string_view name) {
        int n = ProgramNumberOf(name);
        if (n <= 0 || n > 10000000) return;
        if (taken.size() <= static_cast<size_t>(n)) taken.resize(static_cast<size_t>(n) + 1);
        taken[static_cast<size_t>(n)] = true;
    };
    for (const std::string& name : SectionNamesOfBytes(bytes)) take(name);
    // Sections the keyed operations see but the lister does not (after a NUL or
    // Ctrl-Z, behind blanks) are taken too: a new program must never be written
    // into an existing section.
    for (size_t pos = ini::TextStart(bytes); pos < bytes.size();) {
        ini::Line line = ini::LineAt(bytes, pos);
        pos = line.next;
        std::string_view name;
        if (ini::HeaderName(ini::Trim(std::string_view(bytes).substr(line.start, line.content_end - line.start)), name))
            take(name);
    }
    int n = 1;
    while (static_cast<size_t>(n) < taken.size() && taken[static_cast<size_t>(n)]) ++n;
    return n;
}

void DeleteProfileKey(std::string_view path, std::string_view section, std::string_view key) {
    section = ini::NormalizeName(section);
    key = ini::NormalizeName(key);
    if (section.empty() || key.empty()) return;

    std::lock_guard<std::mutex> hold(ProfileFileLock());
    if (!FileExists(path)) return;
    std::string bytes;
    if (ReadWholeFile(path, bytes) != ReadStatus::kOk) return;
    ini::Location loc = ini::Locate(bytes, section, key);
    std::string text;
    if (loc.key_found) {
        // The key's line and its own line end go; every other byte stays. A last line
        // without a line end takes the LF above it along and leaves that line's CR, the
        // bytes the marker cut has always left.
        size_t from = loc.key_line.start;
        // Only a key line that a CR LF precedes is cut (as the keyed write leaves every
        // line it writes); in a file with other line ends nothing is cut.
        if (from < 2 || bytes[from - 1] != '\n' || bytes[from - 2] != '\r') return;
        if (loc.key_line.content_end == bytes.size() && from >= 2 && bytes[from - 1] == '\n' &&
            bytes[from - 2] == '\r') {
            from -= 1;
        }
        text.reserve(bytes.size());
        text.append(bytes, 0, from);
        text.append(bytes, loc.key_line.next, std::string::npos);
    } else if (!loc.section_found) {
        // As the marker write would have left it: the section's header, now empty, at the end.
        if (!ini::IsWritableSection(section) || !ini::IsWritableKey(key)) return;
        text = bytes;
        ini::CompleteLastLine(text);
        text.append("[").append(section).append("]\r\n");
    } else {
        return;
    }
    WriteWholeFile(path, text);
}

void DeleteProfileSection(std::string_view path, std::string_view section) {
    std::lock_guard<std::mutex> hold(ProfileFileLock());
    if (!FileExists(path)) return;
    std::string bytes;
    if (ReadWholeFile(path, bytes) != ReadStatus::kOk) return;
    const std::string header = "[" + std::string(section) + "]";
    std::string_view all(bytes);
    // The header counts only at the start of a line, so text inside a value never does.
    size_t pos = ini::TextStart(all);
    size_t cut_start = std::string_view::npos;
    while (pos < all.size()) {
        ini::Line line = ini::LineAt(all, pos);
        pos = line.next;
        if (all.compare(line.start, header.size(), header) == 0) {
            cut_start = line.start;
            break;
        }
    }
    if (cut_start == std::string_view::npos) return;
    // The cut ends before the next line that begins with "[" (blanks before it allowed,
    // as the keyed operations read such a line as a header).
    size_t cut_end = all.size();
    while (pos < all.size()) {
        ini::Line line = ini::LineAt(all, pos);
        size_t first = line.start;
        while (first < line.content_end && ini::IsBlank(all[first])) ++first;
        if (first < line.content_end && all[first] == '[') {
            cut_end = line.start;
            break;
        }
        pos = line.next;
    }
    std::string text;
    text.reserve(all.size() - (cut_end - cut_start));
    text.append(all.substr(0, cut_start));
    text.append(all.substr(cut_end));
    WriteWholeFile(path, text);
}

}  // namespace pg
