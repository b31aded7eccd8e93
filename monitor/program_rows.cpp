/*
 * Adapts the program table to the pass's rows and caches the configuration file for
 * ProfileConfig::Read, which rereads it only when stale or when ConfigPath changes.
 */
#include "monitor/program_rows.h"

#include <chrono>
#include <utility>

#include "config/config_path.h"
#include "config/profile.h"

namespace pg {

std::vector<MonitorRow> ProgramTableRows::Rows() {
    std::vector<MonitorRow> rows;
    for (GuardedProgram& program : table_.Snapshot()) {
        rows.push_back({program.id, std::move(program.number), program.RowPath()});
    }
    return rows;
}

ProfileConfig::ProfileConfig(Clock now_ms) : now_ms_(std::move(now_ms)) {}

std::uint32_t ProfileConfig::SteadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string ProfileConfig::Read(std::string_view section, std::string_view key) {
    const std::uint32_t now = now_ms_();
    const std::string& path = ConfigPath();
    // Unsigned subtraction keeps staleness right across the clock's wrap: read at 4294967290 and
    // now 10 gives 16, under 100, so the cached bytes stay.
    if (!read_ || now - read_at_ > kConfigFreshMs || path != path_) {
        bytes_ = ReadProfileFile(path);
        path_ = path;
        read_at_ = now;
        read_ = true;
    }
    return ProfileValueIn(bytes_, section, key);
}

}  // namespace pg
