/*
 * Names the items of a plug-in's nested lists by id and turns one item into a menu row. Ids are
 * worked out anew on each call instead of being stored: children names one level, find searches
 * the levels depth first through it, and level and playable build on both. Nodes carry raw
 * pointers into the plug-in's item lists and the tree keeps a reference to the plug-in, so the
 * plug-in must outlive both, with its lists unchanged while nodes are in use.
 */
#include "tests/support/FakePluginTree.h"

#include "tests/support/FakeLibraryText.h"

namespace hv {

std::vector<FakePluginTree::Node> FakePluginTree::children(const std::string& parentId,
                                                           const std::vector<FakePluginItem>& items) const {
    std::vector<Node> nodes;
    for (size_t i = 0; i < items.size(); ++i) {
        // An item without an id is named by its place behind its parent's id: index 0 at the top
        // is "0", index 2 below "1" is "1.2". An id of its own replaces the whole path, so an
        // unnamed first child of "abc" is "abc.0".
        std::string place = (parentId.empty() ? "" : parentId + ".") + std::to_string(i);
        nodes.push_back({items[i].id.empty() ? place : items[i].id, &items[i]});
    }
    return nodes;
}

std::optional<FakePluginTree::Node> FakePluginTree::find(const std::string& itemId, const std::string& parentId,
                                                         const std::vector<FakePluginItem>& items) const {
    for (const Node& node : children(parentId, items)) {
        if (node.id == itemId) return node;
        // A whole subtree is searched before the next sibling, so of duplicate ids the first in
        // that order wins. Passing node.id keeps the prefix equal to the one level uses.
        if (auto found = find(itemId, node.id, node.item->items)) return found;
    }
    return std::nullopt;
}

std::optional<std::vector<FakePluginTree::Node>> FakePluginTree::level(const std::string& itemId,
                                                                       const std::string& term) const {
    if (itemId.empty()) return children("", plugin_.items);
    auto parent = find(itemId, "", plugin_.items);
    if (!parent) return std::nullopt;
    std::vector<Node> nodes = children(parent->id, parent->item->items);
    // For other item types, and for the top level above, the term is ignored.
    if (parent->item->type == "search" && !term.empty())
        std::erase_if(nodes, [&](const Node& node) { return !FakeLibraryText::matches(node.item->name, term); });
    return nodes;
}

std::vector<const FakePluginItem*> FakePluginTree::playable(const std::string& itemId) const {
    auto item = itemId.empty() ? std::nullopt : find(itemId, "", plugin_.items);
    if (item && item->item->isaudio && !item->item->hasItems()) return {item->item};
    std::vector<const FakePluginItem*> audio;
    // An unknown id ends as an empty list. The collected pointers outlive these temporary nodes
    // because they point into the plug-in.
    for (const Node& node : level(itemId).value_or(std::vector<Node>()))
        if (node.item->isaudio && !node.item->hasItems()) audio.push_back(node.item);
    return audio;
}

Value FakePluginTree::menuRow(const Node& node) const {
    const FakePluginItem& item = *node.item;
    Value row = Value::dictionary({{"text", item.name.empty() ? item.title : item.name}});
    if (item.type == "text") {
        row.setObject("itemNoAction", "style");
        row.setObject("text", "type");
        return row;
    }
    Value actions = Value::dictionary();
    auto itemParams = [&] { return Value::dictionary({{"item_id", node.id}}); };
    if (item.isaudio)
        for (const auto& [name, verb] :
             {std::pair{"play", "play"}, std::pair{"add", "add"}, std::pair{"add-hold", "insert"}})
            actions.setObject(Value::dictionary({{"player", 0},
                                                 {"cmd", Value::array({plugin_.command, "playlist", verb})},
                                                 {"params", itemParams()}}),
                              name);
    if (item.hasItems()) {
        // A fresh dictionary, so that "menu" and "search" stay out of the play actions'
        // parameters.
        Value params = itemParams();
        params.setObject(plugin_.command, "menu");
        if (item.type == "search") {
            params.setObject("__TAGGEDINPUT__", "search");
            row.setObject(Value::dictionary({{"len", 1}, {"processingPopup", Value::dictionary()}}), "input");
        }
        actions.setObject(
            Value::dictionary({{"player", 0}, {"cmd", Value::array({plugin_.command, "items"})}, {"params", params}}),
            "go");
    }
    row.setObject(actions, "actions");
    if (!item.type.empty()) row.setObject(item.type, "type");
    if (!item.image.empty()) row.setObject(item.image, "icon");
    return row;
}

}  // namespace hv
