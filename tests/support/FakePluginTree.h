#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryContent.h"

namespace hv {

// The levels of a plug-in application's tree (FakePlugin) as its queries
// name them: by "item_id", the top level without one.
class FakePluginTree {
public:
    // An item with the id its row carries.
    struct Node {
        std::string id;
        const FakePluginItem* item = nullptr;
    };

    explicit FakePluginTree(const FakePlugin& plugin) : plugin_(plugin) {}

    // The items of the level of the item of this id ("" the top level);
    // for a search entry asked with a term, only those that match it.
    // Nothing for an unknown id.
    std::optional<std::vector<Node>> level(const std::string& itemId, const std::string& term = "") const;
    // What a play of the item of this id plays: the item itself when it is
    // an audio item without a level, else the audio items of its level.
    std::vector<const FakePluginItem*> playable(const std::string& itemId) const;
    // The node as a row of the menu form of its level ("menu:" asked): its
    // "text", and actions that open its level ("go", with
    // "search":"__TAGGEDINPUT__" and "input" for a search entry) or play it
    // ("play", "add", "add-hold" with the plug-in's "playlist" command);
    // a text row has none.
    Value menuRow(const Node& node) const;

private:
    std::vector<Node> children(const std::string& parentId, const std::vector<FakePluginItem>& items) const;
    std::optional<Node> find(const std::string& itemId, const std::string& parentId,
                             const std::vector<FakePluginItem>& items) const;

    const FakePlugin& plugin_;
};

}  // namespace hv
