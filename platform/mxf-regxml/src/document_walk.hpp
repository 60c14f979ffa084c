#pragma once

// The walk that write_document (document_writer.hpp) runs: one object per conversion, which writes
// the sets from the Preface down and reads each property it does not write to its end, so that it
// fails where a written one would. Its parts, a file each:
//   document_writer.cpp   the written document: sets, properties and their values
//   unwritten_values.cpp  the properties that are read but not written (Options::unwritten_properties)
//   set_identifiers.cpp   the identifier that names a set in a weak reference and in its uid
// What every part asks of every value (its depth, the output's limit, which names the output takes,
// a tag's definitions) is answered here, inline: those are the walk's commonest questions.

#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "definition_lookups.hpp"
#include "header_metadata.hpp"
#include "leaf_text.hpp"
#include "mxf_regxml/converter.hpp"
#include "name_answers.hpp"
#include "pointer_cache.hpp"
#include "smpte/dictionary.hpp"
#include "tag_table.hpp"

namespace mxf_regxml::detail {

// How a value that is read but not written is checked: only sets, and the values that hold them,
// can fail there, so the common shapes are checked without walking every item.
enum class UnwrittenCheck : std::uint8_t {
    Walk,       // walked as a written value is, into a sink that drops it
    Set,        // a strong reference
    SetArray,   // an array of strong references
    LeafArray,  // an array of leaf values: its header and its first item decide
};

// Takes the place of the caller's sink inside the values that are not written.
class DiscardingSink final : public DocumentSink {
public:
    void start_element(std::string_view, std::string_view, std::size_t, std::span<const Attribute>) override {}
    void empty_element(std::string_view, std::string_view, std::size_t) override {}
    void text(std::string_view) override {}
    void end_element(std::string_view, std::string_view, std::size_t) override {}
    void comment(std::string_view, std::size_t) override {}
    std::size_t size() const override { return 0; }
    std::size_t mark() override { return 0; }
    void rewind(std::size_t) override {}
};

// Where the items of an array value lie.
struct ArrayLayout {
    std::uint64_t count = 0;
    std::uint64_t item_size = 0;
    Bytes items;
};

class DocumentWalk {
public:
    DocumentWalk(const HeaderMetadata& header, const smpte::Dictionary& dictionary, const Options& options,
                 DocumentSink& output)
        : header_(header), lookups_(dictionary), tags_(header.primer, dictionary), names_(output, dictionary),
          options_(options), output_(output), xml_(&output), comments_(output.takes_comments()),
          answers_key_(output.answers_by_name()), state_(header.sets.size(), State::Unseen) {
        for (const smpte::UL& property : options.unwritten_properties) {
            if (const smpte::ElementDefinition* element = dictionary.element(property)) unwritten_.push_back(element);
        }
    }

    std::expected<void, ConvertError> run();

private:
    enum class State : std::uint8_t { Unseen, Open, Done };
    // Where identifier_items_ holds a set without an identifier item.
    static constexpr std::uint8_t no_identifier_item = 0;

    // What the output takes of the elements of one name, when the caller knows it already.
    struct Choices {
        bool text = false;
        bool empty = false;
    };

    static std::unexpected<ConvertError> fail(std::string message) {
        return std::unexpected(ConvertError{std::move(message)});
    }

    // ---- The written document (document_writer.cpp) ----
    std::unexpected<ConvertError> output_cap() const;
    std::expected<void, ConvertError> write_set(std::size_t index, std::size_t depth);
    [[gnu::cold]] std::unexpected<ConvertError> reached_again(std::size_t index) const;
    // Inlined into the loop over a set's properties, the commonest path of the walk; only that file
    // calls it (walk_property is the way in from elsewhere), so only that file defines it.
    [[gnu::always_inline]] inline std::expected<void, ConvertError> write_property(const smpte::GroupDefinition* group,
                                                                                   std::uint16_t tag, Bytes item,
                                                                                   std::size_t depth);
    std::expected<void, ConvertError> walk_property(const smpte::GroupDefinition* group, std::uint16_t tag, Bytes item,
                                                    std::size_t depth);
    void unknown_property(std::string_view key, Bytes item, std::size_t depth);
    Leaf value_text(const smpte::TypeDefinition* type, Bytes bytes, bool little, std::string* text);
    std::expected<bool, ConvertError> write_value(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name, std::size_t depth,
                                                  bool little, const Choices* choices = nullptr);
    std::expected<bool, ConvertError> write_record(const smpte::TypeDefinition* type, Bytes bytes,
                                                   std::string_view name_space, std::string_view name,
                                                   std::size_t depth, bool little);
    std::expected<std::optional<ArrayLayout>, ConvertError> array_layout(const smpte::TypeDefinition* type,
                                                                         const smpte::TypeDefinition* element,
                                                                         Bytes bytes, std::string_view name);
    std::expected<bool, ConvertError> write_array(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name, std::size_t depth,
                                                  bool little);
    std::expected<bool, ConvertError> write_indirect(Bytes bytes, std::string_view name_space, std::string_view name,
                                                     std::size_t depth);
    std::expected<void, ConvertError> write_reference(Bytes id_bytes, std::size_t depth);
    TagDefinitions definitions_of(const smpte::ElementDefinition* element);

    // ---- The properties read but not written (unwritten_values.cpp) ----
    [[gnu::noinline]] std::expected<void, ConvertError> read_unwritten(const smpte::ElementDefinition* element,
                                                                       const smpte::TypeDefinition* type, bool leaf,
                                                                       Bytes item, std::size_t depth);
    UnwrittenCheck unwritten_check(const smpte::ElementDefinition* element, const smpte::TypeDefinition* type);
    std::expected<void, ConvertError> check_unwritten(UnwrittenCheck check, const smpte::ElementDefinition* element,
                                                      const smpte::TypeDefinition* type, Bytes item,
                                                      std::size_t depth);
    std::expected<void, ConvertError> check_reference(Bytes id_bytes, std::size_t depth);
    std::expected<void, ConvertError> check_set(std::size_t index, std::size_t depth);

    // ---- Set identifiers (set_identifiers.cpp) ----
    bool identifier_text(std::size_t index, std::string* text);
    std::optional<std::size_t> find_item(const smpte::GroupDefinition* group, const smpte::ElementDefinition* wanted,
                                         Bytes value);

    // ---- Asked by every part ----
    // A set is walked, written or not, once: entered when it is neither too deep nor reached before,
    // then marked open, or done at once when the dictionary does not know its group (null).
    bool enterable(std::size_t index, std::size_t depth) const {
        return !too_deep(depth) && state_[index] == State::Unseen;
    }
    [[gnu::cold]] std::unexpected<ConvertError> not_enterable(std::size_t index, std::size_t depth) const {
        return too_deep(depth) ? depth_failure() : reached_again(index);
    }
    const smpte::GroupDefinition* enter_set(std::size_t index) {
        const smpte::GroupDefinition* group = lookups_.group_of_set(header_.sets[index]);
        state_[index] = group ? State::Open : State::Done;
        return group;
    }

    // The InstanceUID in a reference's 16 bytes, and the set of this file it names, if any.
    static Uuid instance_id(Bytes sixteen) {
        Uuid id;
        std::memcpy(id.data(), sixteen.data(), id.size());
        return id;
    }
    std::optional<std::size_t> set_named(const Uuid& id) const { return header_.by_instance.find(id); }

    // Asked for every set and value: the message is made only when the limit is passed.
    bool too_deep(std::size_t depth) const { return depth > options_.max_depth; }
    std::unexpected<ConvertError> depth_failure() const {
        return fail("metadata nested deeper than the limit of " + std::to_string(options_.max_depth) + " levels");
    }

    // Inside an unwritten property the output does not grow, so its size is asked once on the way in.
    bool over_output_limit() const {
        return discarding() ? discarded_over_limit_ : output_.size() > options_.max_output_bytes;
    }

    bool discarding() const { return xml_ == &discarding_sink_; }
    // Comments are composed only for a sink that keeps them, and never inside an unwritten property.
    bool comments_taken() const { return comments_ && !discarding(); }

    // Whether the sink takes the elements named `name` (`ask` says which answer), asked once per
    // name and kept in `answers`; never inside an unwritten property.
    bool taken(PointerCache& answers, std::string_view name, bool (DocumentSink::*ask)(std::string_view) const) {
        if (discarding()) return false;
        bool found = false;
        const void*& taken = answers.slot(name.data(), found);
        if (!found) taken = (output_.*ask)(name) ? name.data() : nullptr;
        return taken != nullptr;
    }
    // Whether the text of the elements named `name` is formatted for the sink.
    bool text_taken(std::string_view name) { return taken(names_.answers().text, name, &DocumentSink::takes_text); }
    // Most leaf values of a header are empty elements to a sink that takes no text of them; one
    // that drops them is asked once per name.
    bool empty_taken(std::string_view name) { return taken(names_.answers().empty, name, &DocumentSink::takes_empty); }
    void write_empty(std::string_view name_space, std::string_view name, std::size_t depth) {
        if (empty_taken(name)) xml_->empty_element(name_space, name, depth);
    }

    // The element and type of a local tag: from the primer pack, else from the group's static tags.
    // Every property asks: what the table holds is handed out in place, not copied. The answer
    // lives until the next call.
    const TagDefinitions& tag_definitions(const smpte::GroupDefinition* group, std::uint16_t tag) {
        if (const TagDefinitions* held = tags_.table().find(tag)) [[likely]] return *held;
        if (const smpte::UL* listed = header_.primer_ul(tag)) {
            return tags_.table().add(tag, definitions_of(lookups_.dictionary().element(*listed)));
        }
        const smpte::GroupDefinition::Item* item = DefinitionLookups::static_tag(group, tag);
        unlisted_ = item ? definitions_of(item->element_definition) : TagDefinitions{};
        if (item) unlisted_.static_label = &item->element;
        return unlisted_;
    }

    const HeaderMetadata& header_;
    DefinitionLookups lookups_;
    TagTableLease tags_;
    NameAnswersLease names_;  // what the output takes, by element name
    const Options& options_;
    DocumentSink& output_;
    DocumentSink* xml_;  // the output, or the discarding sink inside an unwritten property
    DiscardingSink discarding_sink_;
    const bool comments_;  // the output keeps comments
    const void* const answers_key_;  // the output's DocumentSink::answers_by_name
    std::vector<const smpte::ElementDefinition*> unwritten_;
    bool discarded_over_limit_ = false;  // the output was past its limit when the unwritten property began
    std::string uid_;
    std::vector<std::size_t> member_sizes_;  // a stack of the sizes of the members of records being written
    std::vector<State> state_;
    // By the address of a set, once looked up: the address of its identifier item in its value. A
    // header of thousands of sets has a few weak references to look them up.
    PointerCache identifier_items_;
    std::string scratch_;
    TagDefinitions unlisted_;  // the answer of tag_definitions for a tag the primer pack does not list
};

}  // namespace mxf_regxml::detail
