/*
 * Checks how a context menu is composed from the server's entries and from playback entries made
 * locally, and how party mode thins it out. A case registers the fake server's answer if it needs
 * one, builds the menu as a legacy menu, a generated menu or a plain command menu, waits for the
 * owner's callback and then compares columns of the rows. The owner belongs to the fixture and
 * records its calls, so a case that builds a second menu replaces it first.
 */
#include <gtest/gtest.h>

#include "Classes/library/HVContextMenu.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Image/Image.h"
#include "MenuTestSupport.h"

namespace hv {
namespace {

class ContextMenuTest : public MenuTest {
protected:
    static Value album() { return Value::dictionary({{"album_id", 2}}); }
    static void partyMode() { AppState::add(Value(1), Value("partyModeEnabled")); }
    // The words of the last "contextmenu" query the server received.
    Value lastQueryWords() const {
        // The second element of a request holds its words, and the first word names the command.
        // Each match overwrites the one before, so the last remains; without a match the result is
        // a default Value.
        Value last;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            Value words = message.message["data"]["request"].objectAtIndex(1);
            if (words.objectAtIndex(0).stringValue() == "contextmenu") last = words;
        }
        return last;
    }
    std::shared_ptr<HVContextMenu> legacy(const Value& data) {
        // The answer has to be registered before the menu is made, since making it sends the
        // query.
        menus.serveMenu({"contextmenu"}, data);
        auto menu = HVContextMenu::legacyMenuWithTitle("Sine Studies", album(), &owner, owner.action());
        // Waiting here hands callers a finished menu. EXPECT is used because the ASSERT macros
        // work only in functions returning void.
        EXPECT_TRUE(ownerHeard(1));
        return menu;
    }
    static Value doAction(const Value& row) { return row["actions"]["do"]; }
};

// The server left out Play and Play next: they are made, on top, in that
// order; its own Add entry gets the system's icon and follow-up.
TEST_F(ContextMenuTest, LegacyMenuGainsTheMissingPlaybackEntries) {
    auto menu = legacy(reply("legacy"));

    EXPECT_TRUE(menu->isLegacyMenu());
    EXPECT_EQ(menu->title(), "Sine Studies");
    EXPECT_EQ(column(*menu, "text"), (std::vector<std::string>{"Play", "Play next", "Add to playlist",
                                                               "Remove from Favorites", "Album Info"}));
    EXPECT_EQ(menu->numentries(), 5);
    // Only the server's own Add is flagged. The Play and Play next put in here are not, unlike in
    // a fully generated menu, where all three flags are set.
    EXPECT_EQ(menu->itemsFound(), HVContextMenu::FoundAdd);
    Value play = menu->entryForRow(0);
    EXPECT_EQ(doAction(play)["cmd"], Value::array({"playlistcontrol"}));
    // The item's parameters are merged with the playback word: album_id 2 plus "load" for Play.
    // Play next has "insert" in the same place.
    EXPECT_EQ(doAction(play)["params"], Value::dictionary({{"album_id", 2}, {"cmd", "load"}}));
    EXPECT_EQ(doAction(play)["nextWindow"].stringValue(), "nowPlaying");
    EXPECT_EQ(play["menuIcon"].objectAs<Image>(), HVContextMenu::playImage());
    EXPECT_EQ(doAction(menu->entryForRow(1))["params"]["cmd"].stringValue(), "insert");
    // For this server entry the follow-up is set on the row itself, while the Play made above
    // carries it inside its "do" action.
    Value add = menu->entryForRow(2);
    EXPECT_EQ(add["menuIcon"].objectAs<Image>(), HVContextMenu::addImage());
    EXPECT_EQ(add["nextWindow"].stringValue(), "parent");
    // Without this check, two null images would compare equal above and the icon test would prove
    // nothing.
    EXPECT_NE(HVContextMenu::addImage(), nullptr);

    Value words = lastQueryWords();
    // Parameters travel as "key:value" words, so album_id 2 becomes "album_id:2".
    EXPECT_TRUE(words.containsObject("menu:1"));
    EXPECT_TRUE(words.containsObject("album_id:2"));
    EXPECT_FALSE(words.containsObject("useContextMenu:1"));  // the command goes as given
}

// An answer without entries is no error here: the generated entries alone.
TEST_F(ContextMenuTest, LegacyMenuWithoutServerEntriesShowsThePlaybackEntries) {
    // The answer has neither a count nor an item loop. As Add is missing too, all three entries
    // are made, and numentries counts them.
    auto menu = legacy(Value::dictionary());
    EXPECT_FALSE(menu->isError());
    EXPECT_EQ(column(*menu, "text"), (std::vector<std::string>{"Play", "Play next", "Add to end"}));
    EXPECT_EQ(menu->numentries(), 3);
}

// While party mode blocks playing, whatever would play or delete goes.
TEST_F(ContextMenuTest, PartyModeRemovesPlayingAndDeletingEntries) {
    partyMode();
    Value data = reply("legacy");
    // The added entries state their command in different ways. This one has it in the command
    // words, under an action named "play".
    data["item_loop"].addObject(Value::dictionary(
        {{"text", "Play this song"}, {"actions", Value::dictionary({{"play", Value::dictionary({{"cmd", Value::array({"playlist", "play", "file:///x.flac"})}})}})}}));
    // The command word alone does not tell playing from queueing; the "load" parameter does. Play
    // next, with "insert", stays in the menu.
    data["item_loop"].addObject(Value::dictionary(
        {{"text", "Play album"}, {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", Value::array({"playlistcontrol"})}, {"params", Value::dictionary({{"cmd", "load"}})}})}})}}));
    // This entry and the next both have "delete" as second word, one after "playlists" and one
    // after "playlist", and both have to go.
    data["item_loop"].addObject(Value::dictionary(
        {{"text", "Delete playlist"}, {"actions", Value::dictionary({{"do", Value::dictionary({{"cmd", Value::array({"playlists", "delete"})}, {"params", Value::dictionary({{"playlist_id", 7}})}})}})}}));
    data["item_loop"].addObject(Value::dictionary(
        {{"text", "Remove from playlist"}, {"actions", Value::dictionary({{"do", Value::dictionary({{"cmd", Value::array({"playlist", "delete"})}, {"params", Value::dictionary({{"index", 3}})}})}})}}));
    // The count has to agree with the item loop: three entries of the recorded answer plus the
    // four added make seven.
    data.setObject(7, "count");
    auto menu = legacy(data);

    // Of the seven, the four added ones and Remove from Favorites go, which leaves two. The
    // generated Play next makes three, and no Play is generated. The total follows the rows left,
    // not the server's count.
    EXPECT_EQ(column(*menu, "text"), (std::vector<std::string>{"Play next", "Add to playlist", "Album Info"}));
    EXPECT_EQ(menu->numentries(), 3);

    // A fresh owner forgets the first menu's call, which would otherwise satisfy the next wait
    // before the second menu is ready.
    owner = ListOwner();
    auto generated = HVContextMenu::initGeneratedMenuWithItem("Track", Value::dictionary({{"track_id", 4}}), &owner,
                                                              owner.action());
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(column(*generated, "text"), (std::vector<std::string>{"Play next", "Add to end"}));
    // In party mode the command for playing all yields an empty Value instead of an entry, so
    // callers have to check it.
    EXPECT_FALSE(HVContextMenu::playAllCommand(Value::dictionary()));
}

// A menu made here calls its owner back on a later turn, with the three
// entries for an item given by its parameters.
TEST_F(ContextMenuTest, GeneratedMenuForItemParameters) {
    // Replaces one text and leaves the others, so the mixed column below shows that each entry
    // looks up its own text. It has to be in the table before the menu is made.
    StringTable::add(Value::dictionary({{"PLAY_NEXT", "Als Nächstes"}}));
    auto menu = HVContextMenu::initGeneratedMenuWithItem("Track", Value::dictionary({{"track_id", 4}}), &owner,
                                                         owner.action());
    // A callback during the call would reach the owner before it holds the returned menu.
    EXPECT_TRUE(owner.states.empty());
    ASSERT_TRUE(ownerHeard(1));

    EXPECT_EQ(column(*menu, "text"), (std::vector<std::string>{"Play", "Als Nächstes", "Add to end"}));
    std::vector<std::string> commands;
    for (const Value& row : menu->theList().items()) commands.push_back(doAction(row)["params"]["cmd"].stringValue());
    EXPECT_EQ(commands, (std::vector<std::string>{"load", "insert", "add"}));
    EXPECT_EQ(doAction(menu->entryForRow(1))["params"]["track_id"].intValue(), 4);
    // Here the follow-up is on the row, not inside the action as with the Play added to a legacy
    // menu.
    EXPECT_EQ(menu->entryForRow(1)["nextWindow"].stringValue(), "playNextParent");
    EXPECT_EQ(menu->itemsFound(), HVContextMenu::FoundPlay | HVContextMenu::FoundAdd | HVContextMenu::FoundPlayNext);
    EXPECT_EQ(menu->numentries(), 3);
}

// An item with actions: its own actions, filed where it says, in the fixed
// order Play, Play next, Add to end; its own follow-up wins.
TEST_F(ContextMenuTest, GeneratedMenuFromTheItemsActions) {
    // The word passed in marks each action, so the comparisons show which of the item's actions
    // ended up in which row.
    auto actionOf = [](const char* word) {
        return Value::dictionary({{"cmd", Value::array({"randomplay", word})}, {"player", 0}});
    };
    // There is no "add-hold" action, so no Play next is made and the menu has two rows.
    // "playAction" names the key under which the play action is filed.
    Value item = Value::dictionary({{"text", "Song Mix"},
                                    {"actions", Value::dictionary({{"add", actionOf("add")},
                                                                   {"play", actionOf("tracks")}})},
                                    {"playAction", "go"},
                                    {"nextWindow", "refresh"}});
    auto menu = HVContextMenu::initGeneratedMenuWithItem("Song Mix", item, &owner, owner.action());
    ASSERT_TRUE(ownerHeard(1));

    ASSERT_EQ(menu->count(), 2);
    Value play = menu->entryForRow(0);
    // The action given as "play" arrives under "go", as the item asked. The add action has no such
    // wish and is filed under "do".
    EXPECT_EQ(play["actions"], Value::dictionary({{"go", actionOf("tracks")}}));
    EXPECT_EQ(play["menuIconID"].stringValue(), "play");
    EXPECT_EQ(play["nextWindow"].stringValue(), "refresh");
    Value add = menu->entryForRow(1);
    EXPECT_EQ(add["actions"], Value::dictionary({{"do", actionOf("add")}}));
    EXPECT_EQ(add["text"].stringValue(), "Add to end");

    owner = ListOwner();
    // "play" feeds Play, "add-hold" feeds Play next and "add" feeds Add to end. The rows follow
    // that order although "add" is listed first here.
    item.setObject(Value::dictionary({{"add", actionOf("add")}, {"add-hold", actionOf("insert")}, {"play", actionOf("tracks")}}),
                   "actions");
    // Without the item's own follow-up, each entry falls back to its own: "nowPlaying",
    // "playNextParent" and "parent".
    item.removeObjectForKey(Value("nextWindow"));
    auto all = HVContextMenu::initGeneratedMenuWithItem("Song Mix", item, &owner, owner.action());
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(column(*all, "menuIconID"), (std::vector<std::string>{"play", "insert", "add"}));
    EXPECT_EQ(column(*all, "nextWindow"), (std::vector<std::string>{"nowPlaying", "playNextParent", "parent"}));
}

// The server's own context menu gains nothing, but its playback entries
// get the system's icons and follow-ups.
TEST_F(ContextMenuTest, ServersContextMenuKeepsItsEntries) {
    menus.serveMenu({"contextmenu"}, readTestJSON("jsonrpc-contextmenu-menu-album.json")["reply"]["result"]);
    Value query = Value::dictionary({{"cmd", Value::array({"contextmenu"})},
                                     {"params", Value::dictionary({{"menu", "album"}, {"album_id", 2}})}});
    // Built through the general menu route and not through legacyMenuWithTitle, so the menu is not
    // a legacy one and no entries are put on top.
    auto menu = HVMenu::initWithCommand<HVContextMenu>(query, "", SortUnsorted, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));

    EXPECT_FALSE(menu->isLegacyMenu());
    EXPECT_EQ(menu->count(), 8);
    EXPECT_EQ(menu->title(), "Sine Studies");
    // The server's order stays: add, play next, play. The five entries after them are no playback
    // entries and get no follow-up.
    EXPECT_EQ(column(*menu, "nextWindow"), (std::vector<std::string>{"parent", "playNextParent", "nowPlaying", "",
                                                                     "", "", "", ""}));
    EXPECT_EQ(menu->entryForRow(1)["menuIcon"].objectAs<Image>(), HVContextMenu::playNextImage());
    EXPECT_EQ(menu->itemsFound(), HVContextMenu::FoundPlay | HVContextMenu::FoundAdd | HVContextMenu::FoundPlayNext);
}

TEST_F(ContextMenuTest, PlayAllSongsEntry) {
    Value action = Value::dictionary({{"cmd", Value::array({"playlistcontrol"})}});
    Value entry = HVContextMenu::playAllCommand(action);
    // The given action is wrapped unchanged under "do"; the text, icon, weight and follow-up are
    // added around it.
    EXPECT_EQ(entry["actions"], Value::dictionary({{"do", action}}));
    EXPECT_EQ(entry["text"].stringValue(), "Play All Songs");
    EXPECT_EQ(entry["nextWindow"].stringValue(), "nowPlaying");
    EXPECT_EQ(entry["weight"], Value(0));
    EXPECT_EQ(entry["menuIcon"].objectAs<Image>(), HVContextMenu::playAllImage());
    EXPECT_NE(HVContextMenu::playAllImage(), nullptr);
}

}  // namespace
}  // namespace hv
