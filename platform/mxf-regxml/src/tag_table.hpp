#pragma once

// The element and type of each local tag that a primer pack lists, looked up once per tag. Every
// property of every set asks, and a header uses a few hundred tags at most. Files written by one
// program share their primer pack, so each thread keeps its table for the next conversion: a file
// with the same primer pack, converted with the same dictionary, needs no lookup at all.

#include <cstdint>
#include <utility>
#include <vector>

#include "header_metadata.hpp"
#include "smpte/dictionary.hpp"
#include "thread_loan.hpp"

namespace mxf_regxml::detail {

struct TagDefinitions {
    const smpte::ElementDefinition* element = nullptr;
    const smpte::TypeDefinition* type = nullptr;
    const smpte::UL* static_label = nullptr;  // a tag the primer pack does not list: the group's label for it
    bool known = false;                       // the primer pack or the group's static tags name the tag
    bool leaf = false;                        // values of the type are leaves, which never hold a set
    // What a sink that answers by name alone (DocumentSink::answers_by_name) takes of the
    // property's element, once that sink was asked.
    mutable const void* answered_for = nullptr;
    mutable bool takes_text = false;
    mutable bool takes_empty = false;
};

class TagTable {
public:
    using Primer = std::vector<std::pair<std::uint16_t, smpte::UL>>;

    // Whether the definitions held are those of this primer pack and dictionary.
    bool holds(const Primer& primer, std::uint64_t dictionary_serial) const;
    // Empties the table for another primer pack or dictionary.
    void reset(const Primer& primer, std::uint64_t dictionary_serial);

    // The definitions of a listed tag, or null before they were added.
    const TagDefinitions* find(std::uint16_t tag) const {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = index(tag, mask); slots_[i].used; i = (i + 1) & mask) {
            if (slots_[i].tag == tag) return &slots_[i].definitions;
        }
        return nullptr;
    }
    // Adds the definitions of a listed tag that find() does not hold.
    const TagDefinitions& add(std::uint16_t tag, const TagDefinitions& definitions);

    // What a value of a listed tag needs when it is read but not written, by the tag itself:
    // not_worked_out until the caller stores it. Most properties of a header's Dictionary hold leaf
    // values that need nothing at all, and its hundreds of sets are passed over at a byte a property.
    static constexpr std::uint8_t not_worked_out = 0;
    static constexpr std::uint8_t nothing_to_check = 1;
    static constexpr std::uint8_t to_check = 2;
    std::uint8_t* unwritten_needs() {
        if (unwritten_needs_.empty()) unwritten_needs_.assign(std::size_t{1} << 16, not_worked_out);
        return unwritten_needs_.data();
    }

private:
    struct Slot {
        std::uint16_t tag = 0;
        bool used = false;
        TagDefinitions definitions;
    };
    static std::size_t index(std::uint16_t tag, std::size_t mask) { return (tag * 0x9e37u >> 4) & mask; }
    void grow();

    Primer primer_;
    std::uint64_t dictionary_serial_ = 0;
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
    std::vector<std::uint8_t> unwritten_needs_;  // by tag, once a value was read without being written
};

// Lends the calling thread's table to one conversion, emptied first unless it holds this primer
// pack and dictionary. A conversion started while the thread's table is lent (from inside a sink)
// gets a table of its own.
class TagTableLease {
public:
    TagTableLease(const TagTable::Primer& primer, const smpte::Dictionary& dictionary);

    TagTable& table() { return *table_; }

private:
    ThreadLoan<TagTable> table_;
};

}  // namespace mxf_regxml::detail
