#include "monitor/program_rows.h"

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

std::string ProfileConfig::Read(std::string_view section, std::string_view key) {
    return ReadProfileValue(ConfigPath(), section, key);
}

}  // namespace pg
