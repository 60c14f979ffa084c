// The RegXML walk: from the XML text of a file's header metadata to its MxfMetadata.

#include <algorithm>
#include <array>
#include <unordered_set>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "mxf/codec.hpp"
#include "mxf/descriptor.hpp"
#include "mxf/element_tree.hpp"
#include "mxf/records.hpp"
#include "mxf/regxml_text.hpp"
#include "mxf/regxml_tree.hpp"
#include "mxf/timecode.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// Says whether a text is new to it. A file's header holds a few packages and references, compared
// one by one; past a few dozen (a header can carry hundreds of thousands) they are found by hashing.
class SeenTexts {
public:
    // Returns true only the first time a text comes in. The set keeps the view, not a copy, so the
    // characters must stay in place as long as the set is used; walk_packages passes views into
    // the tree it walks.
    bool insert(std::string_view text) {
        if (hashed_.empty()) {
            const auto few_end = few_.begin() + static_cast<std::ptrdiff_t>(few_count_);
            if (std::find(few_.begin(), few_end, text) != few_end) return false;
            if (few_count_ < few_.size()) {
                few_[few_count_++] = text;
                return true;
            }
            // Reached by the 33rd distinct text: the 32 in the array move over together, and since
            // hashed_ is no longer empty, later calls skip the array. Without this step a repeat
            // of one of the first 32 would count as new.
            hashed_.insert(few_.begin(), few_.end());
        }
        return hashed_.insert(text).second;
    }

private:
    std::array<std::string_view, 32> few_{};
    std::size_t few_count_ = 0;
    std::unordered_set<std::string_view> hashed_;
};

// Filled by walk_packages in one pass and then mostly moved into MxfMetadata. The strings are
// copies, but the Elements and the seen texts point into the tree, so the whole must not outlive
// it.
struct PackageFacts {
    std::vector<std::string> names;
    std::optional<std::string> material_id;
    std::optional<std::string> material_modified;
    // Unlike names and referenced_ids, this list is not checked for repeats: two source packages
    // with the same ID give two entries.
    std::vector<std::string> source_ids;
    std::vector<std::string> referenced_ids;
    std::optional<std::string> essence_id;
    std::optional<std::string> essence_modified;
    Element essence_package;  // the last source package that describes the file's own essence

    // What the other parts of the walk look for in the whole document, found on the way: the
    // first OperationalPattern element, the first own essence's descriptor set (the first element
    // child of the first EssenceDescription that describes own essence) and the package elements
    // of each kind, in document order.
    Element operational_pattern;
    Element essence_descriptor;
    std::vector<Element> material_packages;
    std::vector<Element> source_packages;

    // What `names` and `referenced_ids` already hold, as views into the document.
    SeenTexts seen_names;
    SeenTexts seen_references;
};

// Copies a view into the tree to a string of its own, as the metadata is returned after the tree
// is gone.
std::optional<std::string> owned(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// A reference whose text after the last ":" is only zeros and dots (or nothing) points nowhere.
bool is_null_reference(std::string_view reference) {
    // "urn:x:0000.0000" leaves the tail "0000.0000", which is null; "urn:x:0000.0001" is not. A
    // text without a colon is judged whole, and an empty one counts as null because all_of holds
    // for an empty range.
    const std::size_t colon = reference.rfind(':');
    const std::string_view tail = colon == std::string_view::npos ? reference : reference.substr(colon + 1);
    return std::ranges::all_of(tail, [](char c) { return c == '0' || c == '.'; });
}

// Assigns rather than fills in, so with several material packages the last one decides both
// values, and clears them when it has none.
void read_material_package(const Element& package, PackageFacts& facts) {
    facts.material_id = owned(find_text(package, "PackageID"));
    facts.material_modified = owned(find_text(package, "PackageLastModified"));
    for (Element child = package.first_child(); child; child = child.next_sibling()) {
        for_each_element(child, [&](const Element& node) {
            if (local_name(node) != "SourcePackageID") return true;
            const auto text = element_text(node);
            if (!text) return true;
            // Trimmed before the null test and the repeat test, so that surrounding white space
            // neither hides a null reference nor makes one ID look like two.
            const std::string_view reference = trim_unicode(*text);
            if (is_null_reference(reference)) return true;
            if (facts.seen_references.insert(reference)) facts.referenced_ids.emplace_back(reference);
            return true;
        });
    }
}

bool holds_own_essence_description(const Element& package) {
    bool found = false;
    for (Element child = package.first_child(); child && !found; child = child.next_sibling()) {
        for_each_element(child, [&](const Element& node) {
            // The visit stops at the first match. Going on would overwrite found with the answer
            // for a later node, which is also why the outer loop tests it.
            found = local_name(node) == "EssenceDescription" && describes_own_essence(node);
            return !found;
        });
    }
    return found;
}

// Notes the ID of every source package, then goes on only for one that describes the file's own
// essence. A later such package replaces essence_package, so the last one stands.
void read_source_package(const Element& package, PackageFacts& facts) {
    const std::optional<std::string_view> id = find_text(package, "PackageID");
    if (id) facts.source_ids.emplace_back(*id);
    if (!holds_own_essence_description(package)) return;
    if (id) facts.essence_id = std::string(*id);
    facts.essence_modified = owned(find_text(package, "PackageLastModified"));
    facts.essence_package = package;
}

PackageFacts walk_packages(const Element& root) {
    PackageFacts facts;
    for_each_element(root, [&](const Element& node) {
        const std::string_view name = local_name(node);
        // The first match is kept by testing that the field is still empty. For the descriptor the
        // same test also spares calling describes_own_essence once one is found.
        if (!facts.operational_pattern && name == "OperationalPattern") facts.operational_pattern = node;
        if (!facts.essence_descriptor && name == "EssenceDescription" && describes_own_essence(node)) {
            facts.essence_descriptor = first_element_child(node);
        }
        const bool material = name == "MaterialPackage";
        if (!material && name != "SourcePackage") return true;
        // Material and source packages share one set of seen names, so a name used by both appears
        // once, at the place of its first use.
        if (const auto package_name = find_text(node, "PackageName")) {
            if (facts.seen_names.insert(*package_name)) facts.names.emplace_back(*package_name);
        }
        if (material) {
            facts.material_packages.push_back(node);
            read_material_package(node, facts);
        } else {
            facts.source_packages.push_back(node);
            read_source_package(node, facts);
        }
        // Continues into the package instead of skipping it, as the essence descriptions looked
        // for above lie inside source packages.
        return true;
    });
    return facts;
}

// "2024-05-06T10:30:15Z" becomes "2024-05-06 10:30:15.000".
std::string normalise_last_modified(std::string text) {
    while (text.ends_with('Z')) text.pop_back();
    // Only the first "T" is replaced. A time that already has a fraction keeps it as written:
    // "2024-05-06T10:30:15.25Z" becomes "2024-05-06 10:30:15.25".
    if (const std::size_t t = text.find('T'); t != std::string::npos) text[t] = ' ';
    if (text.find('.') == std::string::npos) text += ".000";
    return text;
}

std::string join_names(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        // An empty result can stand for "no name yet" because find_text never yields an empty
        // name.
        if (!joined.empty()) joined += " / ";
        joined += name;
    }
    return joined;
}

// Document type declarations are refused: a RegXML document never has one.
constexpr unsigned parse_options = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype;

// Looks only at the document's top level, where a type declaration stands. It relies on
// parse_doctype in the parse options, without which pugixml drops the declaration silently and
// nothing would be found.
bool has_doctype(const pugi::xml_document& document) {
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) return true;
    }
    return false;
}

}  // namespace

CoreResult<MxfMetadata> parse_regxml(std::string_view xml, std::uint64_t file_size) {
    // Checked before parsing, because pugixml is told the encoding and does not validate the bytes
    // itself.
    if (auto error = utf8_error(xml)) {
        return std::unexpected(CoreError::mxf_native(fmt::format("RegXML is not UTF-8: {}", *error)));
    }
    pugi::xml_document document;
    // Comments are kept as nodes so that an element starting with a comment has that comment as
    // its first child, and the text after it is not taken for the element's text.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8);
    if (!parsed) {
        return std::unexpected(CoreError::mxf_native(
            fmt::format("RegXML parse: {} at offset {}", parsed.description(), parsed.offset)));
    }
    if (has_doctype(document)) {
        return std::unexpected(CoreError::mxf_native("RegXML parse: document type declarations are not allowed"));
    }
    // The tree copies names and texts, and the metadata copies what it needs from the tree, so
    // both locals may go when this returns.
    const ElementTree tree = ElementTree::from_document(document);
    return metadata_from_tree(tree.root(), file_size);
}

// The common end of both routes: parse_regxml comes here with a tree made from XML text,
// metadata_from_reader with one the converter filled directly.
CoreResult<MxfMetadata> metadata_from_tree(const Element& root, std::uint64_t file_size) {
    if (!root) return std::unexpected(CoreError::mxf_native("RegXML parse: the document has no root element"));

    MxfMetadata metadata;
    PackageFacts packages = walk_packages(root);
    metadata.operational_pattern = operational_pattern_text(trimmed_text(packages.operational_pattern));

    // A package name is required: without one the file gives an error, while absent IDs, dates and
    // descriptors just stay empty.
    if (packages.names.empty()) return std::unexpected(CoreError::missing_field("PackageName"));
    metadata.package_name = join_names(packages.names);
    metadata.material_package_id = std::move(packages.material_id);
    metadata.source_package_ids = std::move(packages.source_ids);
    metadata.referenced_package_ids = std::move(packages.referenced_ids);
    metadata.essence_package_id = std::move(packages.essence_id);

    // The essence facts take the first material package, whereas material_package_id comes from
    // the last; the two differ only when there are several.
    const Element first_material =
        packages.material_packages.empty() ? Element{} : packages.material_packages.front();
    EssenceFacts essence = read_essence_facts(packages.essence_descriptor, first_material, file_size);
    metadata.codec = std::move(essence.codec);
    metadata.picture = essence.picture;
    metadata.bitrate = essence.bitrate;
    metadata.sound_bitrate = essence.sound_bitrate;

    // The material package's date comes first; the essence package's is used only when that is
    // absent.
    std::optional<std::string> modified =
        packages.material_modified ? std::move(packages.material_modified) : std::move(packages.essence_modified);
    if (modified) metadata.last_modified = normalise_last_modified(std::move(*modified));

    // Needs the package lists and essence_package intact, so the moves above must leave these
    // three alone.
    metadata.start_timecode =
        start_timecode(packages.material_packages, packages.source_packages, packages.essence_package);
    return metadata;
}

}  // namespace ovik
