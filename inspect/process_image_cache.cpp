/*
 * Caches image names by process id and checks the creation time on each lookup, so a reused id
 * misses the cache. KeepOnly prunes the entries against each pass's process list.
 */
#include "inspect/process_image_cache.h"

namespace pg {

std::wstring ProcessImageCache::Image(ProcessId id, ProcessStart started, const Ask& ask) {
    if (started != 0) {
        const auto found = known_.find(id);
        if (found != known_.end() && found->second.started == started) return found->second.image;
    }
    ProcessImage answer = ask(id);
    // A differing creation time means the id now belongs to another process, so that answer is
    // returned but not cached.
    if (started == 0 || answer.image.empty() || answer.started != started) return std::move(answer.image);
    ProcessImage& kept = known_[id];
    kept = std::move(answer);
    return kept.image;
}

void ProcessImageCache::KeepOnly(const std::vector<RunningProcess>& running) {
    std::unordered_map<ProcessId, ProcessStart> now;
    now.reserve(running.size());
    for (const RunningProcess& p : running) now.emplace(p.id, p.started);
    for (auto it = known_.begin(); it != known_.end();) {
        const auto found = now.find(it->first);
        // A creation time that no longer matches means the id was reused, so the old entry goes.
        if (found == now.end() || found->second != it->second.started) {
            it = known_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pg
