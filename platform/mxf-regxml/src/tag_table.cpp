/*
 * Keeps tag definitions in an open-addressing table tied to one primer pack and dictionary serial.
 * The lease asks holds() first and calls reset() on a difference, before the conversion gets at
 * the table.
 */
#include "tag_table.hpp"

#include <cstring>

namespace mxf_regxml::detail {
bool TagTable::holds(const Primer& primer, std::uint64_t dictionary_serial) const {
    // An editing system's primer pack lists hundreds of tags: compared as one block of bytes, which
    // the entries are (a tag and a label, with nothing between them).
    static_assert(sizeof(Primer::value_type) == sizeof(std::uint16_t) + sizeof(smpte::UL));
    return dictionary_serial_ == dictionary_serial && primer_.size() == primer.size() &&
           (primer.empty() || std::memcmp(primer_.data(), primer.data(), primer.size() * sizeof(Primer::value_type)) == 0);
}

void TagTable::reset(const Primer& primer, std::uint64_t dictionary_serial) {
    primer_ = primer;
    dictionary_serial_ = dictionary_serial;
    slots_.clear();
    count_ = 0;
    // These were worked out from the old definitions, so they go with them.
    unwritten_needs_.clear();
}

const TagDefinitions& TagTable::add(std::uint16_t tag, const TagDefinitions& definitions) {
    // At least half the slots stay unused, so probing meets a free one and stops: 128 slots take
    // 64 tags, and the 65th doubles them. Growing moves the slots, so references handed out
    // earlier become invalid.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = index(tag, mask);
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = Slot{tag, true, definitions};
    ++count_;
    return slots_[i].definitions;
}

void TagTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 128 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) continue;
        // The mask has changed, so each tag is placed anew.
        std::size_t i = index(slot.tag, mask);
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

TagTableLease::TagTableLease(const TagTable::Primer& primer, const smpte::Dictionary& dictionary) {
    if (!table_->holds(primer, dictionary.serial())) table_->reset(primer, dictionary.serial());
}

}  // namespace mxf_regxml::detail
