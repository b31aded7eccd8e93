// The pass's rows and configuration reads over the system's own: the program table
// behind 超级列表框1 and the configuration file at ConfigPath.
#pragma once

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

// Read afresh at every use; the file is never cached.
class ProfileConfig : public MonitorConfig {
public:
    std::string Read(std::string_view section, std::string_view key) override;
};

}  // namespace pg
