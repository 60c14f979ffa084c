/*
 * Builds the dictionary from XML registers and answers lookups by label. Each register is parsed
 * and read into a container of definitions, then an index maps labels to positions in that
 * container. Once elements, groups and types are all indexed, their references to one another are
 * resolved into pointers; labels come last and link to nothing. All state sits in one
 * heap-allocated Tables, so moving a Dictionary moves no definition and leaves the source with
 * null tables, which the public methods check for.
 */
#include "smpte/dictionary.hpp"

#include <atomic>
#include <deque>
#include <utility>

#include "register_document.hpp"
#include "register_entries.hpp"
#include "ul_index.hpp"

namespace smpte {
namespace {

// Byte positions (0-based) that a lookup sets aside.
constexpr int version_byte = 7;
// The header counts bytes from one: its byte 8 is position 7 here, and its byte 6 is position 5.
constexpr int set_coding_byte = 5;

// Fills `index` with the position of every definition, the first of two equal labels winning.
template <typename Definitions>
void index_all(const Definitions& definitions, detail::UlIndex& index, std::size_t first = 0) {
    index.reserve(definitions.size());
    // Starting at `first` skips what is indexed already: with 10 labels held and 5 added, only
    // positions 10 to 14 are inserted.
    for (std::size_t i = first; i < definitions.size(); ++i) {
        index.insert(definitions[i].id, static_cast<std::uint32_t>(i));
    }
}

// Turns the position found in the index into a pointer into the container, or null when nothing
// matches. The pointer is only as lasting as the element's place in that container.
template <typename Definitions>
auto* lookup(const Definitions& definitions, const detail::UlIndex& index, const UL& id) noexcept {
    using Definition = typename Definitions::value_type;
    // The cast gives `auto*` a pointer type to deduce, which a bare nullptr would not.
    if (definitions.empty()) return static_cast<const Definition*>(nullptr);
    const auto found = index.find(id);
    return found ? &definitions[*found] : static_cast<const Definition*>(nullptr);
}

// The first call returns 1, which leaves 0 free to mean a dictionary moved from. Relaxed order is
// enough because the number only has to be unique and publishes no other data.
std::uint64_t next_serial() noexcept {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Parses one register and passes its entries to `read`, putting the register's name before either
// step's error, as in "Groups register: {why}". The parsed document ends with this call, so the
// definitions must own their text, as their std::string members do.
template <typename Read>
auto read_register(std::string_view register_name, std::string_view root_name, std::string_view xml, Read read)
    -> decltype(read(pugi::xml_node{})) {
    auto document = detail::RegisterDocument::parse(xml, root_name);
    if (!document) return std::unexpected(std::string(register_name) + " register: " + document.error());
    auto definitions = read(document->entries());
    if (!definitions) return std::unexpected(std::string(register_name) + " register: " + definitions.error());
    return definitions;
}

}  // namespace

struct Dictionary::Tables {
    // The definitions never move once built (labels are added to a deque, which keeps the earlier
    // ones where they are), so the pointers handed out stay valid for the dictionary's life.
    std::vector<ElementDefinition> elements;
    std::vector<GroupDefinition> groups;
    std::vector<TypeDefinition> types;
    std::deque<LabelDefinition> labels;

    detail::UlIndex element_index{version_byte};
    detail::UlIndex group_index{set_coding_byte, version_byte};
    detail::UlIndex type_index{version_byte};
    detail::UlIndex label_index{version_byte};

    // Belongs to the tables, so it travels with them when the dictionary is moved.
    std::uint64_t serial = next_serial();
};

Dictionary::Dictionary(std::unique_ptr<Tables> tables) : tables_(std::move(tables)) {}
// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Tables type.
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

std::expected<Dictionary, std::string> Dictionary::from_registers(std::string_view elements_xml,
                                                                  std::string_view groups_xml,
                                                                  std::string_view types_xml) {
    auto elements = read_register("Elements", "ElementsRegister", elements_xml, detail::read_element_entries);
    if (!elements) return std::unexpected(std::move(elements.error()));
    auto groups = read_register("Groups", "GroupsRegister", groups_xml, detail::read_group_entries);
    if (!groups) return std::unexpected(std::move(groups.error()));
    auto types = read_register("Types", "TypesRegister", types_xml, detail::read_type_entries);
    if (!types) return std::unexpected(std::move(types.error()));

    // Tables are made only after all three registers were read, so a failure above leaves nothing
    // half built.
    auto tables = std::make_unique<Tables>();
    tables->elements = std::move(*elements);
    tables->groups = std::move(*groups);
    tables->types = std::move(*types);
    index_all(tables->elements, tables->element_index);
    index_all(tables->groups, tables->group_index);
    index_all(tables->types, tables->type_index);
    // Wrapped before linking because link_definitions uses the dictionary's own lookups. The
    // containers must already be in their final place, since it stores addresses of their
    // elements.
    Dictionary dictionary(std::move(tables));
    dictionary.link_definitions();
    return dictionary;
}

// Runs once every index is built; labels added later are not definitions that others name.
void Dictionary::link_definitions() {
    const auto type_of = [this](const std::optional<UL>& id) { return id ? type(*id) : nullptr; };
    for (ElementDefinition& element : tables_->elements) element.type_definition = type_of(element.type);
    // Only addresses are stored and none is followed, so types may name each other in a circle or
    // name a later entry.
    for (TypeDefinition& definition : tables_->types) {
        definition.base_type_definition = type_of(definition.base_type);
        // The same label is tried as a type and as a group, because its meaning depends on the
        // kind of type; a lookup that finds nothing leaves null.
        definition.base_group_definition = definition.base_type ? group(*definition.base_type) : nullptr;
        for (TypeDefinition::Member& member : definition.members) member.type_definition = type(member.type);
    }
    for (GroupDefinition& definition : tables_->groups) {
        definition.parent_definition = definition.parent ? group(*definition.parent) : nullptr;
        for (GroupDefinition::Item& item : definition.items) item.element_definition = element(item.element);
    }
}

// Changes the tables without a lock, so it must finish before other threads use the dictionary.
std::expected<void, std::string> Dictionary::add_labels(std::string_view labels_xml) {
    if (!tables_) return std::unexpected(std::string("Labels register: the dictionary was moved from"));
    auto labels = read_register("Labels", "LabelsRegister", labels_xml, detail::read_label_entries);
    if (!labels) return std::unexpected(std::move(labels.error()));
    // Nothing has changed until the whole register was read, so a failure leaves the dictionary as it was.
    const std::size_t first = tables_->labels.size();
    for (LabelDefinition& label : *labels) tables_->labels.push_back(std::move(label));
    index_all(tables_->labels, tables_->label_index, first);
    // A cache may have stored that a label is unknown, which the new labels can make untrue; the
    // new number tells it to start again.
    tables_->serial = next_serial();
    return {};
}

std::expected<Dictionary, std::string> Dictionary::from_all_registers(std::string_view elements_xml,
                                                                      std::string_view groups_xml,
                                                                      std::string_view types_xml,
                                                                      std::string_view labels_xml) {
    auto dictionary = from_registers(elements_xml, groups_xml, types_xml);
    if (!dictionary) return std::unexpected("loading SMPTE registers: " + dictionary.error());
    // A failure here gives up the whole dictionary instead of returning one without labels. The
    // text then names both levels: "loading SMPTE labels: Labels register: {why}".
    if (auto added = dictionary->add_labels(labels_xml); !added) {
        return std::unexpected("loading SMPTE labels: " + added.error());
    }
    return dictionary;
}

const ElementDefinition* Dictionary::element(const UL& id) const noexcept {
    if (!tables_) return nullptr;  // moved from
    return lookup(tables_->elements, tables_->element_index, id);
}

const GroupDefinition* Dictionary::group(const UL& id) const noexcept {
    if (!tables_) return nullptr;  // moved from
    return lookup(tables_->groups, tables_->group_index, id);
}

const TypeDefinition* Dictionary::type(const UL& id) const noexcept {
    if (!tables_) return nullptr;  // moved from
    return lookup(tables_->types, tables_->type_index, id);
}

const LabelDefinition* Dictionary::label(const UL& id) const noexcept {
    if (!tables_) return nullptr;  // moved from
    return lookup(tables_->labels, tables_->label_index, id);
}

// The view points into the dictionary's own string, so it must not outlive the dictionary.
std::optional<std::string_view> Dictionary::label_symbol(const UL& id) const noexcept {
    if (const LabelDefinition* found = label(id)) return std::string_view(found->symbol);
    return std::nullopt;
}

std::uint64_t Dictionary::serial() const noexcept { return tables_ ? tables_->serial : 0; }

Dictionary::Counts Dictionary::counts() const noexcept {
    if (!tables_) return {};
    return {tables_->elements.size(), tables_->groups.size(), tables_->types.size(), tables_->labels.size()};
}

}  // namespace smpte
