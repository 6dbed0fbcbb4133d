#pragma once
// A multiset of 32-bit URL hashes: how many bookmarks have each hash. One flat
// open-addressing table (linear probing, at most half full), so a question
// touches one or two neighbouring slots instead of a chain of heap nodes
// spread over memory; that is what keeps a 100000-row crawl's look-ups fast.

#include <cstddef>
#include <cstdint>
#include <vector>

class TUrlHashCounts {
public:
    void Add(std::int32_t hash);
    // One count less; a hash that is not held is ignored.
    void Remove(std::int32_t hash);
    bool Contains(std::int32_t hash) const;

private:
    // count 0 marks a free slot.
    struct TSlot {
        std::int32_t hash = 0;
        std::int32_t count = 0;
    };

    std::size_t HomeSlot(std::int32_t hash) const;
    // The slot that holds hash, or the free slot where the probe ended.
    std::size_t Find(std::int32_t hash) const;
    void Grow();

    std::vector<TSlot> slots_;
    std::size_t used_ = 0;
    int shift_ = 64;
};
