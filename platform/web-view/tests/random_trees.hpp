#pragma once

// Random node trees for the reference checks: keys from a small pool (so duplicates, moves and
// replacements all occur), mixed keyed and unkeyed siblings, text nodes (some empty), attributes,
// properties and listeners. The same seed gives the same trees.

#include <random>
#include <string>
#include <vector>

#include "web_view/node.hpp"

namespace web_view::testing {

class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : random_(seed) {}

    std::vector<Node> tree() { return children(0); }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    std::vector<Node> children(int depth) {
        std::vector<Node> out;
        const int count = depth >= 3 ? 0 : pick(depth == 0 ? 4 : 9);
        for (int i = 0; i < count; ++i) out.push_back(node(depth));
        return out;
    }

    Node node(int depth) {
        static const char* const tags[] = {"div", "span", "li", "input"};
        static const char* const words[] = {"a", "b", "c", "<b>", "", "caf\xC3\xA9"};
        if (pick(5) == 0) return text(words[pick(6)]);
        Node n = element(tags[pick(4)]);
        if (pick(3) != 0) n.with_key("k" + std::to_string(pick(6)));  // a small pool: duplicates happen
        if (pick(2) == 0) n.cls(words[pick(6)]);
        if (pick(3) == 0) n.attr("title", words[pick(6)]);
        if (pick(4) == 0) n.attr_if(true, "disabled");
        if (n.tag == "input") {
            if (pick(2) == 0) n.with_value(words[pick(6)]);
            if (pick(3) == 0) n.with_checked(pick(2) == 0);
        }
        if (pick(3) == 0) n.on(EventType::Click, nullptr, {pick(2) == 0, pick(2) == 0});
        if (pick(4) == 0) n.on(EventType::DragOver, nullptr, {true, false});
        if (n.tag != "input") n.add(children(depth + 1));
        return n;
    }

    std::mt19937 random_;
};

}  // namespace web_view::testing
