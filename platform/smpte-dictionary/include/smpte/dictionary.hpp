#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "smpte/identifiers.hpp"

namespace smpte {

// The metadata dictionary built from the SMPTE registers of elements (ST 335), groups (ST 395),
// types (ST 2003) and labels (ST 400). Read-only once built; safe to share between threads.
//
// Lookups compare universal labels the way MXF does: the version byte (byte 8) is ignored for every
// kind, a register byte of 0x7f matches any byte, and for groups byte 6 (the set or pack coding)
// is ignored as well. An exact entry always wins over a wildcard entry, and a wildcard entry with
// fewer 0x7f bytes over one with more. When a register lists the same label twice (after the
// ignored bytes are set aside), the first entry is kept and the later ones are dropped.
//
// NODE entries (the registers' headings) are not definitions and are left out of elements, groups
// and types; the Labels register keeps them, since files do write family labels such as the one
// of an operational pattern.

enum class TypeKind {
    Integer,
    Character,
    String,
    Enumeration,
    Record,
    FixedArray,
    VariableArray,
    Set,
    StrongReference,
    WeakReference,
    Indirect,
    Opaque,
    Rename,
    Stream,
};

struct GroupDefinition;

// Where a definition names another one by label, the dictionary also links it to that definition
// once built (the `*_definition` pointers, null when it has none): the same definition a lookup of
// the label gives, without the lookup. They point into the dictionary that built them.

struct TypeDefinition {
    struct Member {  // a record member, in register order
        std::string symbol;
        UL type;
        const TypeDefinition* type_definition = nullptr;
    };
    struct Value {  // an enumeration value: its symbol and its register text ("1", "urn:smpte:ul:...")
        std::string symbol;
        std::string value;
    };

    UL id;
    std::string symbol;
    std::string name_space;
    TypeKind kind = TypeKind::Opaque;
    std::uint32_t size = 0;            // TypeSize: bytes of an integer or character, elements of a fixed array
    bool is_signed = false;            // integers
    std::optional<UL> base_type;       // BaseType: element type, renamed type, enumeration base, referenced group
    std::vector<Member> members;       // records
    std::vector<Value> values;         // enumerations
    std::vector<UL> target_path;       // weak references: the register's target set path
    std::string qualifiers;            // TypeQualifiers, as written
    // A TypeKind that this dictionary does not know is read as Opaque.

    const TypeDefinition* base_type_definition = nullptr;    // base_type looked up as a type
    const GroupDefinition* base_group_definition = nullptr;  // base_type looked up as a group (a reference's target)
};

struct ElementDefinition {
    UL id;
    std::string symbol;
    std::string name_space;
    std::optional<UL> type;
    const TypeDefinition* type_definition = nullptr;
};

struct GroupDefinition {
    struct Item {  // one property of the group, in register order
        UL element;
        std::optional<std::uint16_t> local_tag;
        bool is_unique_id = false;
        bool is_optional = true;
        const ElementDefinition* element_definition = nullptr;
    };

    UL id;
    std::string symbol;
    std::string name_space;
    std::optional<UL> parent;
    bool is_concrete = false;
    std::string klv_syntax;  // KLVSyntax as written ("06 53" for a local set with 2-byte tags and lengths)
    std::vector<Item> items;
    const GroupDefinition* parent_definition = nullptr;
};

struct LabelDefinition {
    UL id;
    std::string symbol;
    std::string name_space;
};

class Dictionary {
public:
    // Builds the dictionary from the Elements, Groups and Types registers given as XML texts. The
    // error text says which register failed and why.
    static std::expected<Dictionary, std::string> from_registers(std::string_view elements_xml,
                                                                std::string_view groups_xml,
                                                                std::string_view types_xml);

    // Adds the Labels register.
    std::expected<void, std::string> add_labels(std::string_view labels_xml);

    // The whole dictionary from all four registers: "loading SMPTE registers: {why}" when the
    // Elements, Groups or Types register fails, "loading SMPTE labels: {why}" when the Labels one does.
    static std::expected<Dictionary, std::string> from_all_registers(std::string_view elements_xml,
                                                                    std::string_view groups_xml,
                                                                    std::string_view types_xml,
                                                                    std::string_view labels_xml);

    const ElementDefinition* element(const UL& id) const noexcept;
    const GroupDefinition* group(const UL& id) const noexcept;
    const TypeDefinition* type(const UL& id) const noexcept;
    const LabelDefinition* label(const UL& id) const noexcept;

    // The symbol of a label of the Labels register, or nothing.
    std::optional<std::string_view> label_symbol(const UL& id) const noexcept;

    // A number that no other dictionary of this process had or will have, and that changes when
    // labels are added: a cache of lookups kept across uses tells dictionaries apart by it, even
    // one built where another was freed. Zero for a dictionary moved from.
    std::uint64_t serial() const noexcept;

    // The number of definitions of each kind held.
    struct Counts {
        std::size_t elements = 0;
        std::size_t groups = 0;
        std::size_t types = 0;
        std::size_t labels = 0;
    };
    Counts counts() const noexcept;

    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

private:
    struct Tables;
    explicit Dictionary(std::unique_ptr<Tables> tables);
    void link_definitions();
    std::unique_ptr<Tables> tables_;
};

}  // namespace smpte
