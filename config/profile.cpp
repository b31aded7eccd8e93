/*
 * Reads and writes single values of an INI-style file, the way the Windows profile calls do. Each
 * access to the file is made under one process-wide mutex. Names are normalized, and the whole
 * file is read and searched with ini::Locate. Values read back are cut to kMaxValueBytes. A write
 * rebuilds the text in memory and then writes the whole file back. ReadAllSections reads the file
 * once, indexes its headers, and hands each listed section's values to a callback.
 */
#include "config/profile.h"

#include "config/ini_scan.h"
#include "config/profile_lock.h"
#include "config/section_names.h"
#include "platform/files/files.h"
#include "text/gbk.h"

namespace pg {

namespace {

constexpr size_t kMaxValueBytes = 10239;  // the Windows call's 10240-byte buffer less its NUL

// A value is one line: anything from a line break on would become lines (even
// sections) of its own, so it is cut there.
std::string_view OneLine(std::string_view v) {
    // The value stops at the first NUL, CR or LF. So "1\r\n[x]" is stored as "1" and cannot open a
    // section of its own.
    size_t stop = v.find_first_of(std::string_view("\0\r\n", 3));
    return stop == std::string_view::npos ? v : v.substr(0, stop);
}

}  // namespace

// Held around every file access here, so a write's read, change and write-back is never
// interleaved with another call in this process.
std::mutex& ProfileFileLock() {
    static std::mutex lock;
    return lock;
}

std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key) {
    // Checked first so that empty names return an empty value without reading the file.
    if (ini::NormalizeName(section).empty() || ini::NormalizeName(key).empty()) return {};
    return ProfileValueIn(ReadProfileFile(file), section, key);
}

std::string ReadProfileFile(std::string_view file) {
    file = ini::SkipLeadingControls(file);
    // An empty path or any read that is not kOk gives an empty string, the same as an empty file.
    if (file.empty()) return {};
    std::string bytes;
    std::lock_guard<std::mutex> hold(ProfileFileLock());
    if (ReadWholeFile(file, bytes) != ReadStatus::kOk) return {};
    return bytes;
}

std::string ProfileValueIn(std::string_view bytes, std::string_view section, std::string_view key) {
    section = ini::NormalizeName(section);
    key = ini::NormalizeName(key);
    if (section.empty() || key.empty()) return {};
    ini::Location loc = ini::Locate(bytes, section, key);
    // A missing section or key, or a key line without "=", gives an empty value.
    return std::string(gbk::PrefixWithin(ini::ValueOf(bytes, loc), kMaxValueBytes));
}

bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
    file = ini::SkipLeadingControls(file);
    section = ini::NormalizeName(section);
    key = ini::NormalizeName(key);
    if (file.empty() || section.empty() || key.empty()) return false;
    // Names that would not read back as themselves are refused before the lock is taken.
    if (!ini::IsWritableSection(section) || !ini::IsWritableKey(key)) return false;
    value = OneLine(value);

    std::lock_guard<std::mutex> hold(ProfileFileLock());
    std::string bytes;
    ReadStatus status = ReadWholeFile(file, bytes);
    if (status == ReadStatus::kFailed) return false;  // never overwrite what we could not read

    ini::Location loc = ini::Locate(bytes, section, key);
    std::string text;
    if (loc.key_found) {
        const ini::Line& line = loc.key_line;
        // "Key = old\r\n" keeps "Key =" and the line end, giving "Key =v\r\n". A line "Key" gets
        // "=" added, giving "Key=v".
        size_t keep = loc.equals != std::string_view::npos ? loc.equals + 1 : line.content_end;
        text.reserve(bytes.size() + value.size() + 1);
        text.append(bytes, 0, keep);
        if (loc.equals == std::string_view::npos) text += '=';
        text.append(value);
        text.append(bytes, line.content_end, std::string::npos);
    } else if (loc.section_found) {
        text.reserve(bytes.size() + key.size() + value.size() + 3);
        text.append(bytes, 0, loc.insert_at);
        // Needed when the section's last line is the file's last line and has no break. For
        // example, "[s]\r\na=1" becomes "[s]\r\na=1\r\nb=2\r\n".
        ini::CompleteLastLine(text);
        text.append(key).append("=").append(value).append("\r\n");
        text.append(bytes, loc.insert_at, std::string::npos);
    } else {
        text = bytes;
        ini::CompleteLastLine(text);
        text.append("[").append(section).append("]\r\n");
        text.append(key).append("=").append(value).append("\r\n");
    }
    // Writing an unchanged value skips the write only when the file was read as kOk. A file read
    // with any other status that is not kFailed is always written.
    if (status == ReadStatus::kOk && text == bytes) return true;
    return WriteWholeFile(file, text);
}

}  // namespace pg

namespace pg {

void ReadAllSections(std::string_view file, std::span<const std::string_view> keys,
                     const std::function<void(SectionValues& section, size_t count)>& take) {
    std::string bytes;
    bool values_readable = false;
    {
        std::lock_guard<std::mutex> hold(ProfileFileLock());
        // A missing file calls `take` for no section.
        if (!FileExists(file)) return;
        // The keyed reader opens the file denying other writers, the lister with
        // sharing open to all: while another program writes it, the names are
        // listed and every value reads as missing.
        values_readable = ReadWholeFile(file, bytes) == ReadStatus::kOk;
        if (!values_readable) {
            bytes.clear();
            // The shared read fills `bytes` for listing names only, because values_readable stays
            // false.
            SharedFileReader reader(file);
            char buffer[65536];
            while (size_t got = reader.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
        }
    }
    std::vector<std::string_view> wanted;
    // A key that normalizes to empty keeps an empty value in every section.
    for (std::string_view key : keys) wanted.push_back(ini::NormalizeName(key));
    const ini::SectionIndex index(bytes);
    std::vector<std::string> names = SectionNamesOfBytes(bytes);
    SectionValues section;
    for (std::string& name : names) {
        // Reset for each section, so a key missing here does not carry over the previous section's
        // value.
        section.values.assign(wanted.size(), std::string());
        const std::string_view lookup = ini::NormalizeName(name);
        // An unreadable file, an empty name or a name not in the index leaves every value empty.
        const size_t body = values_readable && !lookup.empty() ? index.BodyOf(lookup) : std::string_view::npos;
        for (size_t k = 0; body != std::string_view::npos && k < wanted.size(); ++k) {
            if (wanted[k].empty()) continue;
            const ini::Location loc = ini::LocateKey(bytes, body, wanted[k]);
            section.values[k] = gbk::PrefixWithin(ini::ValueOf(bytes, loc), kMaxValueBytes);
        }
        section.name = std::move(name);
        // The same `section` object is reused for each name, so `take` may move from it. `count`
        // is the number of listed names.
        take(section, names.size());
    }
}

std::vector<SectionValues> ReadAllSections(std::string_view file, std::span<const std::string_view> keys) {
    std::vector<SectionValues> sections;
    ReadAllSections(file, keys, [&sections](SectionValues& section, size_t count) {
        // Only the first call grows the capacity; later calls find it already reserved.
        sections.reserve(count);
        sections.push_back(std::move(section));
    });
    return sections;
}

}  // namespace pg
