// Every sample that has a reference RegXML document converts to the same element tree.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/test_dictionary.hpp"

namespace {

namespace fs = std::filesystem;
using mxf_regxml::testing::dictionary;

// Looks for the four characters XML counts as white space. An empty text passes as well.
bool whitespace_only(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\n' && *text != '\r' && *text != '\t') return false;
    }
    return true;
}

// Cuts the prefix off, since two documents may use different prefixes for the same namespace; a
// name without a colon is returned whole.
std::string local_name(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The namespace URI of a prefixed name, found on the node or its ancestors.
std::string namespace_of(pugi::xml_node node, const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    std::string attribute = colon ? "xmlns:" + std::string(qualified, colon) : "xmlns";
    // Walks from the node outwards, so the nearest declaration wins, as XML's scoping demands. A
    // name without a prefix looks for the default namespace, and the result is empty if no
    // declaration is found.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (auto a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

// Writes a name as {uri}local, the form in which names are compared: r0:Preface in one document
// equals a differently prefixed Preface in the other if both prefixes stand for the same URI.
std::string describe(pugi::xml_node node) {
    return "{" + namespace_of(node, node.name()) + "}" + local_name(node.name());
}

// What is compared of an element's content: its child elements in order and its text joined
// together. Where the text stood between the children is not kept.
struct Content {
    std::vector<pugi::xml_node> elements;
    std::string text;
};

Content content_of(pugi::xml_node node) {
    Content c;
    // Comments and processing instructions are passed over, and so is the white space of
    // indentation, so layout and notes don't count as differences.
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) c.elements.push_back(child);
        else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                 !whitespace_only(child.value()))
            c.text += child.value();
    }
    return c;
}

std::vector<std::pair<std::string, std::string>> attributes_of(pugi::xml_node node) {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        // Namespace declarations are skipped because the documents may place them on different
        // elements; their effect is already part of the names.
        if (name == "xmlns" || name.rfind("xmlns:", 0) == 0) continue;
        // An attribute without a prefix belongs to no namespace, even where a default one is
        // declared, so it must not be looked up like an element name.
        std::string ns = std::strchr(a.name(), ':') ? namespace_of(node, a.name()) : std::string();
        out.emplace_back("{" + ns + "}" + local_name(a.name()), a.value());
    }
    // The order of attributes has no meaning in XML; sorting lets the two lists be compared
    // directly.
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when the trees are equal, else the path of the first difference and what differs.
std::string first_difference(pugi::xml_node expected, pugi::xml_node actual, const std::string& path) {
    const std::string here = path + "/" + describe(expected);
    if (describe(expected) != describe(actual)) return here + ": element is " + describe(actual);
    if (attributes_of(expected) != attributes_of(actual)) return here + ": attributes differ";
    Content e = content_of(expected), a = content_of(actual);
    if (e.text != a.text) return here + ": text \"" + a.text + "\", expected \"" + e.text + "\"";
    // Goes through the expected children and stops at the first difference. Each level puts its
    // child index in front of what the level below returned, so a fault in the third child of the
    // second child reads "[1] [2] " and then the path of names.
    for (std::size_t i = 0; i < e.elements.size(); ++i) {
        const std::string child_path = here + "[" + std::to_string(i) + "]";
        if (i >= a.elements.size()) return child_path + ": missing " + describe(e.elements[i]);
        std::string d = first_difference(e.elements[i], a.elements[i], here);
        if (!d.empty()) return "[" + std::to_string(i) + "] " + d;
    }
    // Reached only when every expected child has matched, so the first surplus element is the one
    // right after them.
    if (a.elements.size() > e.elements.size()) {
        return here + ": extra element " + describe(a.elements[e.elements.size()]);
    }
    return {};
}

TEST(Conformance, EverySampleWithAReferenceMatchesItAsAnElementTree) {
    std::string why;
    const fs::path folder = mxf_regxml::testing::samples_folder(why);
    ASSERT_FALSE(folder.empty()) << why;

    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // A sample takes part only if regxml/ holds an .xml file with the same stem; others are
        // left out silently.
        if (entry.path().extension() == ".mxf" && fs::exists(folder / "regxml" / (entry.path().stem().string() + ".xml")))
            samples.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(samples.begin(), samples.end());
    // Without a minimum, an empty folder would let the loop below run zero times and the test
    // pass.
    ASSERT_GE(samples.size(), 4u) << "expected the four samples with reference documents in " << folder;

    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        auto reader = mxf_regxml::FileReader::open(sample.string());
        ASSERT_TRUE(reader) << reader.error();
        std::string xml;
        auto converted = mxf_regxml::convert(*reader, xml, dictionary());
        ASSERT_TRUE(converted) << converted.error().message;

        pugi::xml_document ours, reference;
        auto parsed = ours.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        ASSERT_TRUE(parsed) << "our document: " << parsed.description() << " at " << parsed.offset;
        const fs::path reference_path = folder / "regxml" / (sample.stem().string() + ".xml");
        ASSERT_TRUE(reference.load_file(reference_path.c_str()));

        // Comparison starts at the root elements, so the XML declaration and anything else outside
        // them is ignored. The check after it doesn't end the test, so later samples are still
        // compared.
        const std::string difference = first_difference(reference.document_element(), ours.document_element(), "");
        EXPECT_EQ(difference, "");
    }
}

}  // namespace
