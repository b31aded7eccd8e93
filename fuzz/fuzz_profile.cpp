// The keyed operations and the profile text routines on arbitrary file bytes:
// nothing crashes, a written value reads back, and each change stays inside the one
// line (or section) it concerns.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "config/config_path.h"
#include "config/ini_scan.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "config/section_names.h"
#include "tests/support/plain_locate.h"
#include "tests/support/profile_model.h"
#include "text/files.h"
#include "text/gbk.h"
#include "text/text.h"

namespace {

const std::string& Path() {
    static const std::string path = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm) + "/pg-fuzz-" + std::to_string(getpid()) + ".ini";
    }();
    return path;
}

void Put(const std::string& bytes) {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

// What a written value reads back as: one line, blanks around it dropped, matching
// outer quotes dropped, at most 10239 bytes without a broken double-byte character.
std::string ReadsBackAs(std::string v) {
    v = v.substr(0, v.find_first_of(std::string("\0\r\n", 3)));
    while (!v.empty() && Blank(v.front())) v.erase(0, 1);
    while (!v.empty() && Blank(v.back())) v.pop_back();
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return std::string(pg::gbk::PrefixWithin(v, 10239));
}

// The bytes that differ between two texts, after their common head and tail.
struct Change {
    std::string removed, added;
};
Change Diff(const std::string& a, const std::string& b) {
    size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    size_t q = 0;
    while (q < a.size() - p && q < b.size() - p && a[a.size() - 1 - q] == b[b.size() - 1 - q]) ++q;
    return {a.substr(p, a.size() - p - q), b.substr(p, b.size() - p - q)};
}

size_t LineBreaks(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += (c == '\n' || c == '\r');
    return n;
}

// A file as the keyed write makes it: CR LF lines (the last one complete), whole
// double-byte characters, no NUL, Ctrl-Z or byte order mark, "[" only at the start of
// a line, no marker text. There the routines must give the plain model's bytes.
bool MadeByKeyedWrites(const std::string& f) {
    if (!f.empty() && (f.size() < 2 || f.compare(f.size() - 2, 2, "\r\n") != 0)) return false;
    if (f.find(pg::model::kMarker) != std::string::npos || f.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
    for (size_t i = 0; i < f.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(f[i]);
        if (c == 0 || c == 0x1A) return false;
        if (c == '\r' && (i + 1 == f.size() || f[i + 1] != '\n')) return false;
        if (c == '\n' && (i == 0 || f[i - 1] != '\r')) return false;
        if (c == '[' && i > 0 && f[i - 1] != '\n') return false;
        if (pg::gbk::IsLeadByte(f[i])) {
            if (i + 1 == f.size() || static_cast<unsigned char>(f[i + 1]) < 0x40) return false;
            ++i;
        }
    }
    return true;
}

// Names the system could pass: whole double-byte characters, no line break, bracket or "=".
bool PlainName(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0 || c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=') return false;
        if (pg::gbk::IsLeadByte(s[i]) && (++i == s.size() || static_cast<unsigned char>(s[i]) < 0x40)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(12);
    const std::string key = in.ConsumeRandomLengthString(12);
    const std::string value = in.ConsumeRandomLengthString(64);
    const std::string file = in.ConsumeRemainingBytesAsString();

    // The lister gives what a line-by-line walk with ReadTextLine gives.
    Put(file);
    std::vector<std::string> names;
    pg::ReadSectionNames(Path(), names);
    {
        pg::TextFile lines(Path());
        std::string joined;
        bool first = true;
        while (!pg::AtFileEnd(lines)) {
            std::string line = pg::ReadTextLine(lines);
            if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            pg::AddSectionName(line, joined);
            first = false;
        }
        Check(names == pg::SplitText(joined, "|"));
    }
    Check(pg::ReadProfileValue(Path(), section, key).size() <= 10239);

    // The loader's one reading gives, for every listed name, what the keyed reader
    // gives for it and each key (the first names only, for speed).
    {
        const std::string_view keys[] = {key, section, "窗口标题"};
        const std::vector<pg::SectionValues> all = pg::ReadAllSections(Path(), keys);
        Check(all.size() == names.size());
        for (size_t i = 0; i < all.size() && i < 12; ++i) {
            Check(all[i].name == names[i]);
            Check(all[i].values.size() == std::size(keys));
            for (size_t k = 0; k < std::size(keys); ++k)
                Check(all[i].values[k] == pg::ReadProfileValue(Path(), names[i], keys[k]));
        }
    }

    // The scan finds what a plain walk over every line finds, for the given names and
    // for the sections the file holds.
    {
        const std::string_view sec = pg::ini::NormalizeName(section), k = pg::ini::NormalizeName(key);
        if (!sec.empty() && !k.empty())
            Check(pg::plain::SameLocation(pg::ini::Locate(file, sec, k), pg::plain::Locate(file, sec, k)));
        int tried = 0;
        for (const std::string& name : pg::plain::HeaderNames(file)) {
            if (name.empty() || ++tried > 8) continue;
            Check(pg::plain::SameLocation(pg::ini::Locate(file, name, k.empty() ? "k" : k),
                                          pg::plain::Locate(file, name, k.empty() ? "k" : k)));
        }
    }

    // A written value reads back; only its own line changes (or one is added).
    if (pg::WriteProfileValue(Path(), section, key, value)) {
        Check(pg::ReadProfileValue(Path(), section, key) == ReadsBackAs(value));
        Check(LineBreaks(Diff(file, Get()).removed) == 0);
    } else {
        Check(Get() == file);
    }

    // A removed key: one line goes, or an empty section header is added at the end.
    Put(file);
    pg::DeleteProfileKey(Path(), section, key);
    {
        std::string after = Get();
        Change c = Diff(file, after);
        Check(c.added.empty() ? LineBreaks(c.removed) <= 2 : (c.removed.empty() && after.compare(0, file.size(), file) == 0));
    }

    // A removed section: one stretch of the file goes, nothing is added.
    Put(file);
    pg::DeleteProfileSection(Path(), section);
    {
        std::string after = Get();
        Change c = Diff(file, after);
        Check(c.added.empty());
        if (!c.removed.empty()) Check(after.size() < file.size());
    }

    // On files the keyed write makes, both cuts give the plain model's bytes.
    if (MadeByKeyedWrites(file) && PlainName(section) && PlainName(key)) {
        const std::string model_path = Path() + ".model";
        auto model_put = [&model_path](const std::string& bytes) {
            std::ofstream out(model_path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        auto model_get = [&model_path] {
            std::ifstream in(model_path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        Put(file);
        model_put(file);
        pg::DeleteProfileKey(Path(), section, key);
        if (pg::model::DeleteKey(model_path, section, key)) Check(Get() == model_get());
        Put(file);
        model_put(file);
        pg::DeleteProfileSection(Path(), section);
        pg::model::DeleteSection(model_path, section);
        Check(Get() == model_get());
        std::remove(model_path.c_str());
    }

    // A new program always gets a section of its own at the end of the file.
    Put(file);
    pg::SetConfigPath(Path());
    const int n = pg::NextFreeProgramNumber();
    Check(n >= 1);
    pg::WriteProfileValue(Path(), std::to_string(n), "k", "v");
    {
        std::string after = Get();
        Check(after.compare(0, file.size(), file) == 0);
        std::string tail = after.substr(file.size());
        const std::string added = "[" + std::to_string(n) + "]\r\nk=v\r\n";
        Check(tail == added || tail == "\n" + added || tail == "\r\n" + added);
    }
    return 0;
}
