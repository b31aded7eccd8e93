// A plain model of the profile text routines, built from the text and file
// operations alone, step by step as the routines are described. On files that the
// keyed write makes (CR LF lines, whole double-byte characters, no NUL, no "[" but at
// the start of a line, no marker text) the routines must give the model's bytes.
#pragma once

#include <string>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "platform/files/files.h"
#include "text/files.h"
#include "text/text.h"

namespace pg::model {

inline const std::string kMarker = "Mark2928198601074334";

// The file as one text: its bytes up to the first NUL.
inline std::string WholeText(const std::string& path) {
    std::string t = ReadWholeFile(path);
    return t.substr(0, t.find('\0'));
}

inline std::vector<std::string> SectionNames(const std::string& path, std::vector<std::string> names) {
    if (!FileExists(path)) return names;
    TextFile file(path);
    std::string joined;
    while (!AtFileEnd(file)) {
        std::string line = ReadTextLine(file);
        if (TextLeft(line, 1) != "[") continue;
        int p = FindText(line, "]", 1);
        if (p == -1) continue;
        std::string name = TextMid(line, 2, p - 2);
        joined = joined.empty() ? name : joined + "|" + name;
    }
    return SplitText(joined, "|");
}

inline bool SectionExists(const std::string& name) {
    for (const std::string& n : SectionNames(ConfigPath(), {}))
        if (n == name) return true;
    return false;
}

inline int NextFreeProgramNumber() {
    int n = 1;
    while (SectionExists(std::to_string(n))) ++n;
    return n;
}

// False when the cut's assumptions fail (no marker found, no CR LF above it); the
// file then holds what the marker write left.
inline bool DeleteKey(const std::string& path, const std::string& section, const std::string& key) {
    if (!FileExists(path)) return true;
    WriteProfileValue(path, section, key, kMarker);
    std::string t = WholeText(path);
    int l = static_cast<int>(t.size());
    int m = FindText(t, kMarker, 1);
    int p = FindTextReverse(t, "\r\n", m);
    if (m == -1 || p == -1) return false;
    int e = FindText(t, "\r\n", m);
    if (e == -1) e = l;
    WriteWholeFile(path, TextLeft(t, p) + TextRight(t, l - e));
    return true;
}

inline void DeleteSection(const std::string& path, const std::string& section) {
    if (!FileExists(path)) return;
    std::string t = WholeText(path);
    int l = static_cast<int>(t.size());
    int s = FindText(t, "[" + section + "]", 1);
    if (s == -1) return;
    int n = FindText(t, "[", s + static_cast<int>(section.size()) + 1);
    n = n == -1 ? l : n - 1;
    WriteWholeFile(path, TextLeft(t, s - 1) + TextRight(t, l - n));
}

}  // namespace pg::model
