#include "web_view/diff.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "web_view/view_text.hpp"
#include "web_view/windowed_list.hpp"

namespace web_view {

namespace {

// The diff's cursor and output.
struct Diff {
    IdSource& ids;
    const ReportedValues& reported;
    WindowStates* windows = nullptr;
    std::vector<NodeId>* windowed = nullptr;
    // Set when the caller gave up the old tree (see diff.hpp): memoized children and subtrees are
    // then moved, not copied or walked.
    bool consume_old = false;
    std::vector<Operation> ops;

    void make_children(Node& node);
    bool keep_memo_children(const Node& old, Node& fresh);

    void create(NodeId parent, NodeId before, Node& node);
    void update(const Node& old, Node& fresh);
    void children(NodeId parent, const std::vector<Node>& old, std::vector<Node>& fresh);
    void properties(const Node* old, const Node& fresh);
};

constexpr std::size_t unmatched = static_cast<std::size_t>(-1);

// For each fresh child, the index of the old child it keeps, or `unmatched`.
std::vector<std::size_t> match_children(const std::vector<Node>& old, const std::vector<Node>& fresh) {
    std::vector<std::size_t> match(fresh.size(), unmatched);
    std::vector<char> used(old.size(), 0);

    bool keyed = false;
    for (const auto& node : fresh) keyed = keyed || !node.key.empty();
    if (keyed) {
        // First by key: only the first old node with a key can be found by it, and only the
        // first fresh node with that key looks for it.
        std::unordered_map<std::string_view, std::size_t> first_old;
        first_old.reserve(old.size());
        for (std::size_t j = 0; j < old.size(); ++j) {
            if (!old[j].key.empty()) first_old.try_emplace(old[j].key, j);
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const auto& node = fresh[i];
            if (node.key.empty() || !seen.insert(node.key).second) continue;
            auto found = first_old.find(node.key);
            if (found == first_old.end()) continue;
            const std::size_t j = found->second;
            if (!used[j] && old[j].tag == node.tag) {
                match[i] = j;
                used[j] = 1;
            }
        }
    }
    // Then by position, for unkeyed nodes and later duplicates: the same tag and the same key.
    for (std::size_t i = 0; i < fresh.size() && i < old.size(); ++i) {
        if (match[i] != unmatched || used[i]) continue;
        if (old[i].tag == fresh[i].tag && old[i].key == fresh[i].key) {
            match[i] = i;
            used[i] = 1;
        }
    }
    return match;
}

// Marks the fresh children whose old indices form the longest increasing run: they stay put and
// the other matched children move around them.
std::vector<char> longest_increasing_run(const std::vector<std::size_t>& match) {
    std::vector<std::size_t> tails;        // index into `match` of the smallest tail per length
    std::vector<std::size_t> previous(match.size(), unmatched);
    for (std::size_t i = 0; i < match.size(); ++i) {
        if (match[i] == unmatched) continue;
        auto at = std::lower_bound(tails.begin(), tails.end(), match[i],
                                   [&](std::size_t t, std::size_t value) { return match[t] < value; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<char> stays(match.size(), 0);
    for (std::size_t i = tails.empty() ? unmatched : tails.back(); i != unmatched; i = previous[i]) stays[i] = 1;
    return stays;
}

bool same_listeners(const std::vector<Listener>& a, const std::vector<Listener>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].options.prevent_default != b[i].options.prevent_default ||
            a[i].options.stop_propagation != b[i].options.stop_propagation) {
            return false;
        }
    }
    return true;
}

// Called at most once per render of the node, once it has its id; the functions are dropped
// afterwards, so the kept tree holds no closure over what a component saw during that render.
void Diff::make_children(Node& node) {
    if (node.windowed) {
        WindowState none;
        WindowState& state = windows != nullptr ? (*windows)[node.id] : none;
        // What is drawn for a part the page has not reported is a guess: the first report draws
        // the window for the real part, and only a stretch drawn for a reported part is kept.
        if (state.visible) {
            state.drawn = stretch_for(*node.windowed, *state.visible, state.drawn);
            node.children = stretch_children(*node.windowed, *state.drawn);
        } else {
            node.children = windowed_children(*node.windowed, unreported_part);
        }
        node.windowed = nullptr;
        if (windowed != nullptr) windowed->push_back(node.id);
        return;
    }
    if (!node.make_children) return;
    node.children = node.make_children();
    node.make_children = nullptr;
}

// The old node drew the same memo number: its children are taken over with their ids, unbuilt
// and undiffed (MemoChildren tests).
bool Diff::keep_memo_children(const Node& old, Node& fresh) {
    if (fresh.children_memo == 0 || fresh.children_memo != old.children_memo) return false;
    if (consume_old) {
        // Only the rvalue entry point sets consume_old: the old tree is not const there.
        fresh.children = std::move(const_cast<Node&>(old).children);
    } else {
        fresh.children = old.children;
    }
    return true;
}

void Diff::create(NodeId parent, NodeId before, Node& node) {
    node.id = ids.take();
    make_children(node);
    ops.push_back(op::Create{node.id, parent, before, node.tag, view_text(node.text), view_text(node.key)});
    if (node.is_text()) return;
    for (const auto& [name, value] : node.attributes) ops.push_back(op::SetAttribute{node.id, name, view_text(value)});
    if (!node.listeners.empty()) ops.push_back(op::SetListeners{node.id, listener_spec(node.listeners)});
    for (auto& child : node.children) create(node.id, 0, child);
    // After the children: a select's value needs its options.
    properties(nullptr, node);
}

void Diff::properties(const Node* old, const Node& fresh) {
    const std::string* page = nullptr;
    if (old != nullptr) {
        auto found = reported.find(old->id);
        if (found != reported.end()) page = &found->second;
    }
    if (fresh.value && (old == nullptr || old->value != fresh.value) && (page == nullptr || *page != *fresh.value)) {
        ops.push_back(op::SetProperty{fresh.id, "value", view_text(*fresh.value)});
    }
    if (fresh.checked) {
        const std::string text = *fresh.checked ? "true" : "false";
        if ((old == nullptr || old->checked != fresh.checked) && (page == nullptr || *page != text)) {
            ops.push_back(op::SetProperty{fresh.id, "checked", text});
        }
    }
    if (old != nullptr && old->value && !fresh.value) ops.push_back(op::SetProperty{fresh.id, "value", std::nullopt});
    if (old != nullptr && old->checked && !fresh.checked) ops.push_back(op::SetProperty{fresh.id, "checked", std::nullopt});
}

void Diff::update(const Node& old, Node& fresh) {
    if (consume_old && fresh.memo_key != 0 && fresh.memo_key == old.memo_key) {
        // The component promised the same subtree: the node keeps its fresh fields (equal to the
        // old ones) and takes the old descendants, ids and all. `old` is ours to take (see
        // diff_children taking it by rvalue), so the cast only undoes our own const. A swap: the
        // fresh descendants are freed with the old tree, never inside the diff.
        fresh.id = old.id;
        std::swap(fresh.children, const_cast<Node&>(old).children);
        return;
    }
    fresh.id = old.id;
    if (fresh.is_text()) {
        if (old.text != fresh.text) ops.push_back(op::SetText{fresh.id, view_text(fresh.text)});
        return;
    }
    // Attributes: remove the ones that are gone, then write the ones that changed. Most renders
    // build them in the same order with the same values, which one pass settles.
    if (old.attributes != fresh.attributes) {
        for (const auto& [name, value] : old.attributes) {
            if (fresh.attribute(name) == nullptr) ops.push_back(op::RemoveAttribute{fresh.id, name});
        }
        for (const auto& [name, value] : fresh.attributes) {
            const std::string* before = old.attribute(name);
            if (before == nullptr || *before != value) ops.push_back(op::SetAttribute{fresh.id, name, view_text(value)});
        }
    }
    if (!same_listeners(old.listeners, fresh.listeners)) {
        ops.push_back(op::SetListeners{fresh.id, listener_spec(fresh.listeners)});
    }
    if (!keep_memo_children(old, fresh)) {
        make_children(fresh);
        children(fresh.id, old.children, fresh.children);
    }
    properties(&old, fresh);
}

void Diff::children(NodeId parent, const std::vector<Node>& old, std::vector<Node>& fresh) {
    // The common case, a list whose siblings kept their places (a progress render, one changed
    // text): the same tags and keys pairwise match exactly as the full rules would, so no table
    // is built (BM_DiffOneChangedTextAmong10000Rows).
    bool same_places = old.size() == fresh.size();
    for (std::size_t i = 0; same_places && i < old.size(); ++i) {
        same_places = old[i].tag == fresh[i].tag && old[i].key == fresh[i].key;
    }
    if (same_places) {
        for (std::size_t i = fresh.size(); i-- > 0;) update(old[i], fresh[i]);
        return;
    }

    const auto match = match_children(old, fresh);

    bool moved = false;
    std::size_t last = 0;
    bool any = false;
    for (std::size_t j : match) {
        if (j == unmatched) continue;
        if (any && j < last) moved = true;
        last = j;
        any = true;
    }
    std::vector<char> stays;
    if (moved) stays = longest_increasing_run(match);

    // From the end, so that the sibling each node is placed before is already in its place.
    NodeId next = 0;
    for (std::size_t i = fresh.size(); i-- > 0;) {
        if (match[i] == unmatched) {
            create(parent, next, fresh[i]);
        } else {
            update(old[match[i]], fresh[i]);
            if (moved && !stays[i]) ops.push_back(op::Move{fresh[i].id, parent, next});
        }
        next = fresh[i].id;
    }

    std::vector<char> kept(old.size(), 0);
    for (std::size_t j : match) {
        if (j != unmatched) kept[j] = 1;
    }
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (!kept[j]) ops.push_back(op::Remove{old[j].id});
    }
}

}  // namespace

std::vector<Operation> diff_children(NodeId parent, const std::vector<Node>& old, std::vector<Node>& fresh,
                                     IdSource& ids, const ReportedValues& reported) {
    Diff diff{ids, reported, nullptr, nullptr, false, {}};
    diff.children(parent, old, fresh);
    return std::move(diff.ops);
}

std::vector<Operation> diff_children(NodeId parent, std::vector<Node>&& old, std::vector<Node>& fresh, IdSource& ids,
                                     const ReportedValues& reported) {
    return diff_children(parent, std::move(old), fresh, ids, PageReports{.values = &reported});
}

std::vector<Operation> diff_children(NodeId parent, std::vector<Node>&& old, std::vector<Node>& fresh, IdSource& ids,
                                     PageReports page) {
    static const ReportedValues none;
    Diff diff{ids, page.values != nullptr ? *page.values : none, page.windows, page.windowed, true, {}};
    diff.children(parent, old, fresh);
    return std::move(diff.ops);
}

}  // namespace web_view
