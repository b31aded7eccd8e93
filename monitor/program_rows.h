// The pass's rows and configuration reads over the system's own: the program table
// behind 超级列表框1 and the configuration file at ConfigPath.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "monitor/monitor_round.h"

namespace pg {

class ProgramTableRows : public MonitorRows {
public:
    explicit ProgramTableRows(ProgramTable& table) : table_(table) {}
    std::vector<MonitorRow> Rows() override;
    std::optional<std::string> Status(ProgramId id) override { return table_.Status(id); }
    bool SetStatus(ProgramId id, std::string_view status) override { return table_.SetStatus(id, status); }

private:
    ProgramTable& table_;
};

inline constexpr std::uint32_t kConfigFreshMs = 100;

// Every value from one reading of the file, read again once that reading is older than
// kConfigFreshMs: a quick pass reads the file about once, and a pass that waited (on a
// window, a start, a mail) reads what the file says by then.
class ProfileConfig : public MonitorConfig {
public:
    using Clock = std::function<std::uint32_t()>;  // milliseconds, wrapping around

    explicit ProfileConfig(Clock now_ms = SteadyMilliseconds);
    std::string Read(std::string_view section, std::string_view key) override;

    static std::uint32_t SteadyMilliseconds();

private:
    Clock now_ms_;
    bool read_ = false;
    std::uint32_t read_at_ = 0;
    std::string path_;
    std::string bytes_;
};

}  // namespace pg
