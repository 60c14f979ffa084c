/*
 * Turns the <Entry> children of a register into element, group, type or label definitions. The
 * four public readers share `read_entries`, which walks the entries, gathers each one's child
 * nodes with `collect`, checks the common identity and then hands both to a callback that reads
 * the fields of its own register. Errors travel as texts in `std::expected`, and the first one
 * ends the walk, so a caller gets either the complete list or no list. Texts are viewed in place
 * in the XML tree and copied into strings when stored, so the tree must live until the reader
 * returns.
 */
#include "register_entries.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "register_document.hpp"

namespace smpte::detail {
namespace {

using Failure = std::unexpected<std::string>;

// The children of one <Entry> that any register uses, found in one pass over the entry.
struct EntryFields {
    // A field whose element is absent stays a null node, which tests false and reads as empty
    // text. The readers use this to tell a missing element from an empty one.
    pugi::xml_node symbol, ul, name_space, kind;
    pugi::xml_node type;                                        // Elements
    pugi::xml_node parent, is_concrete, klv_syntax, contents;   // Groups
    pugi::xml_node type_kind, type_size, base_type, facets, qualifiers;  // Types
};

// Works for every register alike: elements with other names are skipped, and a field that the
// current register does not use is simply left unread.
EntryFields collect(const pugi::xml_node& entry) {
    EntryFields fields;
    for (const pugi::xml_node child : entry.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = local_name(child);
        pugi::xml_node* slot = nullptr;
        // Choosing by first letter leaves at most four names to compare. The empty check is needed
        // because `front` on an empty view is undefined.
        switch (name.empty() ? '\0' : name.front()) {
            case 'B': if (name == "BaseType") slot = &fields.base_type; break;
            case 'C': if (name == "Contents") slot = &fields.contents; break;
            case 'F': if (name == "Facets") slot = &fields.facets; break;
            case 'I': if (name == "IsConcrete") slot = &fields.is_concrete; break;
            case 'K':
                if (name == "Kind") slot = &fields.kind;
                else if (name == "KLVSyntax") slot = &fields.klv_syntax;
                break;
            case 'N': if (name == "NamespaceName") slot = &fields.name_space; break;
            case 'P': if (name == "Parent") slot = &fields.parent; break;
            case 'S': if (name == "Symbol") slot = &fields.symbol; break;
            case 'T':
                if (name == "Type") slot = &fields.type;
                else if (name == "TypeKind") slot = &fields.type_kind;
                else if (name == "TypeSize") slot = &fields.type_size;
                else if (name == "TypeQualifiers") slot = &fields.qualifiers;
                break;
            case 'U': if (name == "UL") slot = &fields.ul; break;
            default: break;
        }
        if (slot != nullptr && !*slot) *slot = child;  // the first of a repeated field counts
    }
    return fields;
}

// What every entry has: its place for error texts, its identity and whether it is a heading.
struct Identity {
    UL id;
    std::string symbol;
    std::string name_space;
    bool is_node = false;
};

// Builds the start of every error text about an entry: number 7 with symbol "Title" gives "entry 7
// (Title)", and without a symbol just "entry 7".
std::string describe(std::size_t number, std::string_view symbol) {
    std::string text = "entry " + std::to_string(number);
    if (!symbol.empty()) text += " (" + std::string(symbol) + ")";
    return text;
}

// Tells a missing element from a malformed one. An element that is present but blank counts as
// malformed and is reported with empty quotes.
std::expected<UL, std::string> required_ul(const pugi::xml_node& node, std::string_view field,
                                           const std::string& where) {
    if (!node) return Failure(where + ": no " + std::string(field));
    const std::string_view text = trimmed_text(node);
    if (const auto ul = read_ul(text)) return *ul;
    return Failure(where + ": " + std::string(field) + " '" + std::string(text) + "' is no universal label");
}

// Has three outcomes: an error for a malformed label, an empty optional for no label, and the
// label itself. Callers must test the outer `expected` before they use the inner optional.
std::expected<std::optional<UL>, std::string> optional_ul(const pugi::xml_node& node, std::string_view field,
                                                          const std::string& where) {
    // A blank element counts as absent here, so that it does not reach `required_ul`, which would
    // reject it.
    if (!node || trimmed_text(node).empty()) return std::optional<UL>{};
    auto ul = required_ul(node, field, where);
    if (!ul) return Failure(std::move(ul.error()));
    return std::optional<UL>{*ul};
}

std::expected<Identity, std::string> read_identity(const EntryFields& fields, std::size_t number) {
    Identity identity;
    // The symbol is read before anything else because `where` needs it, so that later errors can
    // name the entry.
    identity.symbol = std::string(trimmed_text(fields.symbol));
    const std::string where = describe(number, identity.symbol);
    if (identity.symbol.empty()) return Failure(where + ": no Symbol");
    auto id = required_ul(fields.ul, "UL", where);
    if (!id) return Failure(std::move(id.error()));
    identity.id = *id;
    identity.name_space = std::string(trimmed_text(fields.name_space));
    const std::string_view kind = trimmed_text(fields.kind);
    // The comparison is exact, and a missing Kind reads as empty text, so it fails in the branch
    // below instead of defaulting to LEAF.
    if (kind == "NODE") {
        identity.is_node = true;
    } else if (kind != "LEAF") {
        return Failure(where + ": Kind '" + std::string(kind) + "' is neither LEAF nor NODE");
    }
    return identity;
}

// Calls `read(fields, identity, where)` for every entry that is a definition, in register order.
template <typename Definition, typename Read>
std::expected<std::vector<Definition>, std::string> read_entries(const pugi::xml_node& entries, bool keep_nodes,
                                                                 std::size_t expected_count, Read read) {
    std::vector<Definition> definitions;
    // The expected count only saves reallocations; a register with more entries still grows the
    // vector as usual.
    definitions.reserve(expected_count);
    std::size_t number = 0;
    for (const pugi::xml_node entry : entries.children()) {
        if (entry.type() != pugi::node_element || local_name(entry) != "Entry") continue;
        // Headings are counted too, so the number in an error text is the entry's place among all
        // <Entry> elements, starting at 1. If a heading and one good definition come first, a bad
        // third entry is reported as "entry 3".
        ++number;
        const EntryFields fields = collect(entry);
        auto identity = read_identity(fields, number);
        if (!identity) return Failure(std::move(identity.error()));
        // This test comes after `read_identity`, so a heading with a bad UL or no Symbol still
        // fails the register even when headings are left out.
        if (identity->is_node && !keep_nodes) continue;
        // `where` must be built before the next statement, which moves the identity and its symbol
        // away. It is a string of its own and stays valid during the callback.
        const std::string where = describe(number, identity->symbol);
        auto definition = read(fields, std::move(*identity), where);
        if (!definition) return Failure(std::move(definition.error()));
        definitions.push_back(std::move(*definition));
    }
    // Only a register without any <Entry> is an error. One that holds nothing but headings
    // succeeds with an empty list when headings are not kept.
    if (number == 0) return Failure("the register holds no entries");
    return definitions;
}

// Gives one item for each <Record>, in register order. A group without <Contents> has an empty
// list, which is no error.
std::expected<std::vector<GroupDefinition::Item>, std::string> read_group_items(const pugi::xml_node& contents,
                                                                               const std::string& where) {
    std::vector<GroupDefinition::Item> items;
    if (!contents) return items;
    for (const pugi::xml_node record : contents.children()) {
        if (record.type() != pugi::node_element || local_name(record) != "Record") continue;
        GroupDefinition::Item item;
        // The element label alone can't show whether a UL was read, so this flag does. It also
        // makes the first UL count: a second one matches no branch below and is ignored without
        // being checked.
        bool has_ul = false;
        for (const pugi::xml_node field : record.children()) {
            if (field.type() != pugi::node_element) continue;
            const std::string_view name = local_name(field);
            const std::string_view text = trimmed_text(field);
            if (name == "UL" && !has_ul) {
                const auto ul = read_ul(text);
                if (!ul) return Failure(where + ": item UL '" + std::string(text) + "' is no universal label");
                item.element = *ul;
                has_ul = true;
            } else if (name == "LocalTag") {
                // There is no first-one-counts rule here or for the flags below: each repeat is
                // checked, and the last one stays.
                const auto tag = read_local_tag(text);
                if (!tag) return Failure(where + ": LocalTag '" + std::string(text) + "' is no 16-bit hex number");
                item.local_tag = *tag;
            } else if (name == "IsUniqueID" || name == "IsOptional") {
                const auto flag = read_bool(text);
                if (!flag) {
                    return Failure(where + ": " + std::string(name) + " '" + std::string(text) +
                                   "' is neither true nor false");
                }
                (name == "IsUniqueID" ? item.is_unique_id : item.is_optional) = *flag;
            }
        }
        // This can be decided only after all fields are seen, since UL may stand anywhere in the
        // record.
        if (!has_ul) return Failure(where + ": an item without UL");
        items.push_back(item);
    }
    return items;
}

std::optional<TypeKind> read_type_kind(std::string_view text) noexcept {
    // The array size must match the number of rows. A larger size would add a row with an empty
    // name, and an empty text would then match it instead of giving nothing.
    static constexpr std::array<std::pair<std::string_view, TypeKind>, 14> kinds{{
        {"Integer", TypeKind::Integer},
        {"Character", TypeKind::Character},
        {"String", TypeKind::String},
        {"Enumeration", TypeKind::Enumeration},
        {"Record", TypeKind::Record},
        {"FixedArray", TypeKind::FixedArray},
        {"VariableArray", TypeKind::VariableArray},
        {"Set", TypeKind::Set},
        {"StrongReference", TypeKind::StrongReference},
        {"WeakReference", TypeKind::WeakReference},
        {"Indirect", TypeKind::Indirect},
        {"Opaque", TypeKind::Opaque},
        {"Rename", TypeKind::Rename},
        {"Stream", TypeKind::Stream},
    }};
    for (const auto& [name, kind] : kinds) {
        if (name == text) return kind;
    }
    return std::nullopt;
}

// Compares whole words split at white space, so "isSigned" is not found inside "isSignedValue".
// Two separators in a row only produce an empty word, which matches no real one.
bool has_word(std::string_view text, std::string_view word) noexcept {
    while (!text.empty()) {
        // For the last word `space` is npos, and `substr` then takes the whole rest, so the word
        // is compared before the loop ends.
        const auto space = text.find_first_of(" \t\r\n");
        if (text.substr(0, space) == word) return true;
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return false;
}

// Reads each facet according to `type.kind`, so the caller must have set the kind first. Results
// are appended to `type` in register order, and after a failure it may hold part of them.
std::expected<void, std::string> read_facets(const pugi::xml_node& facets, TypeDefinition& type,
                                             const std::string& where) {
    if (!facets) return {};
    for (const pugi::xml_node facet : facets.children()) {
        if (facet.type() != pugi::node_element || local_name(facet) != "Facet") continue;
        pugi::xml_node symbol, member_type, value;
        for (const pugi::xml_node field : facet.children()) {
            if (field.type() != pugi::node_element) continue;
            const std::string_view name = local_name(field);
            if (name == "Symbol" && !symbol) symbol = field;
            else if (name == "Type" && !member_type) member_type = field;
            else if (name == "Value" && !value) value = field;
        }
        switch (type.kind) {
            case TypeKind::Record: {
                // A member needs both a type label and a name. The label is checked first, so a
                // facet lacking both is reported for its missing type.
                auto member = required_ul(member_type, "member Type", where);
                if (!member) return Failure(std::move(member.error()));
                const std::string_view member_symbol = trimmed_text(symbol);
                if (member_symbol.empty()) return Failure(where + ": a record member without Symbol");
                type.members.push_back({std::string(member_symbol), *member});
                break;
            }
            case TypeKind::Enumeration:
                // Only the presence of <Value> is checked. Its text is kept as written and not
                // converted to a number, and a missing symbol is stored as an empty name.
                if (!value) return Failure(where + ": an enumeration value without Value");
                type.values.push_back({std::string(trimmed_text(symbol)), std::string(trimmed_text(value))});
                break;
            case TypeKind::WeakReference: {
                // Each facet adds one label to the path, so the order of the facets is the order
                // of the steps.
                auto step = required_ul(value, "target path Value", where);
                if (!step) return Failure(std::move(step.error()));
                type.target_path.push_back(*step);
                break;
            }
            default:
                break;  // facets mean nothing for the other kinds
        }
    }
    return {};
}

}  // namespace

std::expected<std::vector<ElementDefinition>, std::string> read_element_entries(const pugi::xml_node& entries) {
    // Headings are dropped. The type label is optional, so an element without one is kept with an
    // empty type, while a malformed label fails the register.
    return read_entries<ElementDefinition>(
        entries, false, 4096,
        [](const EntryFields& fields, Identity identity,
           const std::string& where) -> std::expected<ElementDefinition, std::string> {
            auto type = optional_ul(fields.type, "Type", where);
            if (!type) return Failure(std::move(type.error()));
            return ElementDefinition{identity.id, std::move(identity.symbol), std::move(identity.name_space), *type};
        });
}

std::expected<std::vector<GroupDefinition>, std::string> read_group_entries(const pugi::xml_node& entries) {
    return read_entries<GroupDefinition>(
        entries, false, 512,
        [](const EntryFields& fields, Identity identity,
           const std::string& where) -> std::expected<GroupDefinition, std::string> {
            GroupDefinition group;
            group.id = identity.id;
            group.symbol = std::move(identity.symbol);
            group.name_space = std::move(identity.name_space);
            auto parent = optional_ul(fields.parent, "Parent", where);
            if (!parent) return Failure(std::move(parent.error()));
            group.parent = *parent;
            // Without <IsConcrete> the group keeps its default. An element that is present but
            // blank fails, because `read_bool` accepts only "true" and "false".
            if (fields.is_concrete) {
                const std::string_view text = trimmed_text(fields.is_concrete);
                const auto concrete = read_bool(text);
                if (!concrete) return Failure(where + ": IsConcrete '" + std::string(text) + "' is neither true nor false");
                group.is_concrete = *concrete;
            }
            group.klv_syntax = std::string(trimmed_text(fields.klv_syntax));
            auto items = read_group_items(fields.contents, where);
            if (!items) return Failure(std::move(items.error()));
            // The items are moved in only after the whole list was read without error.
            group.items = std::move(*items);
            return group;
        });
}

std::expected<std::vector<TypeDefinition>, std::string> read_type_entries(const pugi::xml_node& entries) {
    return read_entries<TypeDefinition>(
        entries, false, 512,
        [](const EntryFields& fields, Identity identity,
           const std::string& where) -> std::expected<TypeDefinition, std::string> {
            TypeDefinition type;
            type.id = identity.id;
            type.symbol = std::move(identity.symbol);
            type.name_space = std::move(identity.name_space);
            // A missing <TypeKind> reads as empty text, which matches no known kind and so ends up
            // as Opaque as well.
            const std::string_view kind_text = trimmed_text(fields.type_kind);
            // A kind this reader does not know is kept as opaque bytes rather than failing the whole
            // dictionary: the values of such a type can still be written, just not interpreted.
            type.kind = read_type_kind(kind_text).value_or(TypeKind::Opaque);
            // An absent size keeps the default; a blank, negative or too large one is an error.
            if (fields.type_size) {
                const std::string_view text = trimmed_text(fields.type_size);
                const auto size = read_decimal_u32(text);
                if (!size) return Failure(where + ": TypeSize '" + std::string(text) + "' is no unsigned number");
                type.size = *size;
            }
            auto base = optional_ul(fields.base_type, "BaseType", where);
            if (!base) return Failure(std::move(base.error()));
            type.base_type = *base;
            type.qualifiers = std::string(trimmed_text(fields.qualifiers));
            // The flag is derived from the qualifier text stored just above, so both stem from the
            // same trimmed string.
            type.is_signed = has_word(type.qualifiers, "isSigned");
            // This must stay after the kind is set, since `read_facets` chooses by it what a facet
            // means.
            if (auto facets = read_facets(fields.facets, type, where); !facets) return Failure(std::move(facets.error()));
            return type;
        });
}

std::expected<std::vector<LabelDefinition>, std::string> read_label_entries(const pugi::xml_node& entries) {
    // Passing true keeps the NODE entries, and nothing in the result marks which labels were
    // headings. A label has no fields beyond its identity, so this callback can't fail; errors
    // come from `read_entries` alone.
    return read_entries<LabelDefinition>(
        entries, true, 4096,
        [](const EntryFields&, Identity identity, const std::string&) -> std::expected<LabelDefinition, std::string> {
            return LabelDefinition{identity.id, std::move(identity.symbol), std::move(identity.name_space)};
        });
}

}  // namespace smpte::detail
