// The maps a monitor pass builds and drops: keys compared exactly (byte for byte for
// texts), and only two ways in, whose rules the pass relies on.
#pragma once

#include <map>
#include <utility>

namespace pg {

template <typename Key, typename Value>
class PassMap {
public:
    // A key already present keeps its first value.
    void Add(const Key& key, Value value) { entries_.try_emplace(key, std::move(value)); }
    // Replaces the value of a present key; an absent key is not added.
    void Set(const Key& key, Value value) {
        if (auto it = entries_.find(key); it != entries_.end()) it->second = std::move(value);
    }
    // The value, or nullptr when the key is absent.
    const Value* Find(const Key& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Has(const Key& key) const { return entries_.count(key) != 0; }
    // Every entry, in key order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& [key, value] : entries_) visit(key, value);
    }
    std::size_t Size() const { return entries_.size(); }

private:
    std::map<Key, Value> entries_;
};

}  // namespace pg
