#include "engine/sources/url_hash_counts.h"

namespace {

constexpr std::size_t kFirstSize = 16;

}  // namespace

std::size_t TUrlHashCounts::HomeSlot(std::int32_t hash) const {
    // Fibonacci hashing: the top bits of the product, so hashes that differ
    // only in their low or high bits still spread over the table.
    const std::uint64_t h = static_cast<std::uint32_t>(hash);
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
}

std::size_t TUrlHashCounts::Find(std::int32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = HomeSlot(hash);
    while (slots_[i].count != 0 && slots_[i].hash != hash) i = (i + 1) & mask;
    return i;
}

void TUrlHashCounts::Grow() {
    std::vector<TSlot> old;
    old.swap(slots_);
    const std::size_t size = old.empty() ? kFirstSize : old.size() * 2;
    slots_.assign(size, TSlot{});
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (const TSlot& slot : old)
        if (slot.count != 0) slots_[Find(slot.hash)] = slot;
}

void TUrlHashCounts::Add(std::int32_t hash) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    TSlot& slot = slots_[Find(hash)];
    if (slot.count == 0) {
        slot.hash = hash;
        ++used_;
    }
    ++slot.count;
}

bool TUrlHashCounts::Contains(std::int32_t hash) const {
    return !slots_.empty() && slots_[Find(hash)].count != 0;
}

void TUrlHashCounts::Remove(std::int32_t hash) {
    if (slots_.empty()) return;
    std::size_t hole = Find(hash);
    if (slots_[hole].count == 0 || --slots_[hole].count > 0) return;
    --used_;
    // Backward-shift deletion: move later members of the probe run into the
    // hole when their home slot does not lie between the hole and them, so
    // every probe still reaches its hash without tombstones.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (hole + 1) & mask; slots_[next].count != 0; next = (next + 1) & mask) {
        const std::size_t home = HomeSlot(slots_[next].hash);
        const bool homeInRange = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeInRange) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = TSlot{};
}
