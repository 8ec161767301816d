// The menu screen's row actions: what selecting a row does, how an action
// is resolved and completed, and what goes to the player.

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/browse/BVMusicFolder.h"
#include "Classes/browse/BVTextView.h"
#include "Classes/browse/BVTracksMenuPad.h"
#include "Classes/browse/BrowseScreens.h"
#include "Classes/library/HVSlideshowMenu.h"
#include "Classes/views/HVSplashImage.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

// The "params" key is left out altogether when no parameters are given, so an action built from
// command words alone reaches the screen without any parameter dictionary.
Value command(std::initializer_list<Value> cmd, const Value& params = Value()) {
    Value action = Value::dictionary({{"cmd", Value::array(cmd)}});
    if (params) action.setObject(params, "params");
    return action;
}
Value actions(std::initializer_list<Value::Entry> entries) { return Value::dictionary({{"actions", Value::dictionary(entries)}}); }
// Lays further keys over a dictionary, replacing one already there. Cases use it to add row keys
// such as "style" beside the "actions" block, and once to turn a command's "cmd" array into a
// plain text.
Value with(Value dictionary, std::initializer_list<Value::Entry> more) {
    for (const auto& [key, value] : more) dictionary.setObject(value, key);
    return dictionary;
}

std::vector<Value> none() { return {}; }

// What a selection left on screen: the kind of screen on top of the
// column, in a popover or presented modally; "" when the level stays.
std::string kindOf(ViewController* screen) {
    if (!screen) return "";
    // A dynamic_cast also succeeds for a derived class, so a class has to be asked for before any
    // base of it. Keep that order when adding a kind, or the derived screen is reported under its
    // base's name.
    if (dynamic_cast<BVContextMenu*>(screen)) return "BVContextMenu";
    // A slideshow is told apart by the list the menu screen holds, as the screen class is
    // BVMenuPad in both cases.
    if (auto* menu = dynamic_cast<BVMenuPad*>(screen))
        return dynamic_cast<HVSlideshowMenu*>(menu->list()) ? "slideshow BVMenuPad" : "BVMenuPad";
    if (dynamic_cast<HVSplashImage*>(screen)) return "HVSplashImage";
    if (dynamic_cast<StubScreen*>(screen)) return "StubScreen";
    if (dynamic_cast<BVArtists*>(screen)) return "BVArtists";
    if (dynamic_cast<BVMusicFolder*>(screen)) return "BVMusicFolder";
    if (dynamic_cast<BVTracksMenuPad*>(screen)) return "BVTracksMenuPad";
    if (dynamic_cast<BVTracksMenu*>(screen)) return "BVTracksMenu";
    if (dynamic_cast<BVTextView*>(screen)) return "BVTextView";
    if (dynamic_cast<BVAlbumsPad*>(screen)) return "BVAlbumsPad";
    // A screen of no listed kind must not read as "", which stands for no new screen; a case
    // expecting "" would otherwise pass with a stray screen on top.
    return "other";
}

class BVMenuActionsTest : public MenuScreenTest {
protected:
    // Registers the real browse screens and two stubs, so that a row's "class" text can be turned
    // into a screen. "NoSuchScreen" is deliberately absent from the names added here: its case
    // needs the lookup to fail and the selection to go on to the row's "do" action.
    void SetUp() override {
        MenuScreenTest::SetUp();
        BrowseScreens::registerAll();
        // Root makers get a title and a command; the row with HovraItemType 128 is the one that
        // names this stub.
        ViewControllerRegistry::registerRootMaker("StubScreen", [](const std::string& title, const Value& cmd) {
            return std::make_shared<StubScreen>(title, cmd);
        });
        // Data makers get the row's data and no title, hence the fixed one. The row with
        // HovraItemType 256 names this stub and expects it presented modally.
        ViewControllerRegistry::registerDataMaker("StubModal", [](const Value& data) {
            return std::make_shared<StubScreen>("modal", data);
        });
    }
    // Looks in the popover first, then for a modal screen, then at the top of the column, and the
    // prefix says where the screen was found. So "popover BVContextMenu" is a context menu in a
    // popover, while plain "BVContextMenu" is one pushed onto the column.
    std::string shownAfterSelecting(BVMenuPad& screen) {
        if (ViewController* inPopover = popoverScreen(screen)) return "popover " + kindOf(inPopover);
        if (tabs().modalViewController()) return "modal " + kindOf(tabs().modalViewController().get());
        return top() == &screen ? "" : kindOf(top());
    }
};

struct SelectionCase {
    const char* name;
    Value item;
    std::string shown;
    // The requests expected from the one selection, in order; an empty vector demands that nothing
    // is sent.
    std::vector<Value> sent;
    bool partyMode = false;
};

// Each case selects the only row of a fresh menu and checks both what was sent and what was shown.
// Rows that fit several rules pin the order: one with inline rows, a node mark and a context
// window must open BVContextMenu and send nothing, so the node rule was not reached.
TEST_F(BVMenuActionsTest, ARowSelectionTakesTheFirstRuleThatApplies) {
    Value showArtwork = rowWithText(capturedResult("jsonrpc-trackinfo-items.json")["item_loop"], "Show Artwork");
    // Stops here if the captured reply has no such row, since the first case would otherwise
    // select an empty item.
    ASSERT_TRUE(showArtwork);
    // Parameters are expected on the wire as "name:value" words after the command words, so this
    // action is sent as jivefavorites, add, title:T.
    Value favorite = command({"jivefavorites", "add"}, item({{"title", "T"}}));
    Value play = command({"playlistcontrol"}, item({{"cmd", "load"}, {"track_id", 4}}));
    // The expected words differ by what the command is for. A "do" or "play" command goes out as
    // it stands. One that opens a menu level gets the page 0, 100 after its command words, then
    // its parameters, then the context menu and idiom words. The context menu of an itemplay row
    // gets xmlBrowseInterimCM:1 in place of those two. Library screens build their own request:
    // artists with genre_id 2 sends tags:s and genre_id:2, without the action's "menu" parameter.
    SelectionCase cases[] = {
        {"the captured big artwork", showArtwork, "HVSplashImage", {words({"artwork", 4})}},
        {"a picture-only row", item({{"text", "Cover"}, {"style", "itemNoAction"}, {"icon", "/music/2/cover.png"}}),
         "HVSplashImage", none()},
        {"a picture-only row without a picture falls on",
         with(actions({{"do", favorite}}), {{"style", "itemNoAction"}, {"icon", 7}}), "",
         {words({"jivefavorites", "add", "title:T"})}},
        {"inline rows in a context window win over a node",
         item({{"text", "More"}, {"isANode", 1}, {"window", item({{"isContextMenu", 1}})},
               {"item_loop", words({item({{"text", "Inner"}})})}}),
         "BVContextMenu", none()},
        {"inline rows", item({{"text", "More"}, {"item_loop", words({item({{"text", "Inner"}})})}}), "BVMenuPad", none()},
        {"a node", item({{"text", "My Music"}, {"isANode", 1}, {"id", "myMusic"}}), "BVMenuPad", none()},
        {"an own screen", item({{"text", "Own"}, {"HovraItemType", 128}, {"class", "StubScreen"}}), "StubScreen", none()},
        {"an own screen without its class falls on",
         with(actions({{"do", favorite}}), {{"HovraItemType", 128}, {"class", "NoSuchScreen"}}), "",
         {words({"jivefavorites", "add", "title:T"})}},
        {"an own modal screen", item({{"text", "Own"}, {"HovraItemType", 256}, {"class", "StubModal"}}),
         "modal StubScreen", none()},
        {"itemplay with more opens the context menu",
         with(actions({{"play", play}, {"more", command({"trackinfo", "items"}, item({{"track_id", 4}}))}}),
              {{"style", "itemplay"}}),
         "popover BVContextMenu", {words({"trackinfo", "items", 0, 100, "track_id:4", "xmlBrowseInterimCM:1"})}},
        {"do", actions({{"do", favorite}}), "", {words({"jivefavorites", "add", "title:T"})}},
        {"go", with(actions({{"go", command({"myapps", "items"}, item({{"menu", "myapps"}}))}}), {{"text", "My Apps"}}),
         "BVMenuPad",
         {words({"myapps", "items", 0, 100, "menu:myapps", "useContextMenu:1", "userInterfaceIdiom:Hovra"})}},
        {"a slideshow by the item's type",
         with(actions({{"go", command({"flickr", "items"}, item({{"id", "p1"}}))}}), {{"type", "slideshow"}}),
         "slideshow BVMenuPad", {words({"flickr", "items", 0, 100, "id:p1", "useContextMenu:1", "userInterfaceIdiom:Hovra"})}},
        {"a slideshow by its parameters",
         actions({{"go", command({"flickr", "items"}, item({{"type", "slideshow"}}))}}), "slideshow BVMenuPad",
         {words({"flickr", "items", 0, 100, "type:slideshow", "slideshow:1", "useContextMenu:1",
                "userInterfaceIdiom:Hovra"})}},
        {"a known command opens its library screen",
         actions({{"go", command({"artists"}, item({{"genre_id", 2}, {"menu", "artists"}}))}}), "BVArtists",
         {words({"artists", 0, 100, "tags:s", "genre_id:2"})}},
        // The criterion's list follows the album master, made at once.
        {"albums open the album screen", actions({{"go", command({"albums"}, item({{"genre_id", 2}, {"menu", "albums"}}))}}),
         "BVAlbumsPad",
         {words({"albums", 0, 100, "sort:album", "tags:ljywags"}),
          words({"albums", 0, 100, "sort:album", "tags:ljywags", "genre_id:2"})}},
        {"the music folder's command opens its screen",
         actions({{"go", command({"musicfolder"}, item({{"folder_id", 12}, {"menu", "musicfolder"}}))}}),
         "BVMusicFolder", {words({"musicfolder", 0, 100, "tags:s", "folder_id:12"})}},
        {"an album level opens a track menu",
         with(actions({{"go", command({"browselibrary", "items"}, item({{"album_id", 2}, {"menu", "1"}}))}}),
              {{"type", "album"}}),
         "BVTracksMenu",
         {words({"browselibrary", "items", 0, 100, "album_id:2", "menu:1", "useContextMenu:1",
                 "userInterfaceIdiom:Hovra"})}},
        {"a playlist level with a cover opens the tablet's track menu",
         with(actions({{"go", command({"browselibrary", "items"}, item({{"playlist_id", 9}, {"menu", "1"}}))}}),
              {{"type", "playlist"}, {"icon-id", "9a"}}),
         "BVTracksMenuPad",
         {words({"browselibrary", "items", 0, 100, "playlist_id:9", "menu:1", "useContextMenu:1",
                 "userInterfaceIdiom:Hovra"})}},
        {"action none plays", with(actions({{"do", favorite}, {"play", play}}), {{"action", "none"}}), "",
         {words({"playlistcontrol", "cmd:load", "track_id:4"})}},
        {"an action that is no text plays", with(actions({{"do", favorite}, {"play", play}}), {{"action", 3}}), "",
         {words({"playlistcontrol", "cmd:load", "track_id:4"})}},
        {"party mode keeps play from being sent", with(actions({{"play", play}}), {{"action", "play"}}), "", none(),
         true},
        {"a text area opens its page", item({{"text", "Notes"}, {"textarea", "Long notes"}}), "BVTextView", none()},
        {"a text area in any letter case", item({{"text", "Notes"}, {"TextArea", "Long notes"}}), "BVTextView",
         none()},
        {"a text area that is no text opens nothing", item({{"text", "Notes"}, {"textarea", 3}}), "", none()},
        {"a text area opens its page and plays the row", with(actions({{"play", play}}), {{"textarea", "Notes"}}),
         "BVTextView", {words({"playlistcontrol", "cmd:load", "track_id:4"})}},
        {"a text area under a play block opens its page alone", with(actions({{"play", play}}), {{"textarea", "Notes"}}),
         "BVTextView", none(), true},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Party mode is set before the menu is made and the row selected, so the whole case runs
        // under it.
        if (c.partyMode) AppState::add(Value(1), Value("partyModeEnabled"));
        auto screen = shownMenu(words({c.item}));
        ASSERT_TRUE(screen);
        // The selection happens inside sentBy, so this line has to come before the check of what
        // is shown.
        EXPECT_EQ(sentBy([&] { select(*screen, 0); }), c.sent);
        EXPECT_EQ(shownAfterSelecting(*screen), c.shown);
        // Modal screens and popovers are dismissed on their own, as shownAfterSelecting looks at
        // both before the column and would report a leftover one for the next case.
        if (tabs().modalViewController()) tabs().dismissModalViewControllerAnimated(false);
        if (PopoverController* popover = screen->contextMenuPopover()) popover->dismissPopoverAnimated(false);
        // Removed after every case, set or not. Left behind, it would keep play from being sent in
        // the later case whose text area row must also send playlistcontrol.
        AppState::remove(Value("partyModeEnabled"));
        // The screens go before their animations end: a genre of one artist
        // would go on to its albums and make the album master the next case
        // expects to be asked for.
        tabs().setViewControllers({});
        navigations.clear();
        // Time moves on only after the screens are gone, so pending work ends here and not within
        // the next case's sentBy.
        advance(0.5);
    }
}

// The captured albums level and an album's tracks: default actions of the
// level completed through the row's own parameters.
TEST_F(BVMenuActionsTest, DefaultActionsAreCompletedThroughTheRowsParameters) {
    Value albums = capturedResult("jsonrpc-browselibrary-albums-menu1.json");
    // The level's "base" block is handed over beside the rows; it holds the default actions that
    // rows without actions of their own rely on.
    auto level = shownMenu(albums["item_loop"], Value::dictionary({{"base", albums["base"]}}));
    ASSERT_TRUE(level);
    // -1 marks a row not found, and the assertion after the loop keeps it from being used as a row
    // number.
    int sine = -1;
    for (int row = 0; row < level->count(); ++row)
        if (level->itemAt({0, row})["text"].stringValue().starts_with("Sine Studies")) sine = row;
    ASSERT_GE(sine, 0);
    // Asks for "go" on a row that leaves it to the level. The result must be one finished action:
    // the row's parameters are merged into "params".
    Value go = level->findAction("go", level->itemAt({0, sine}), IndexPath{0, sine});
    EXPECT_EQ(go["cmd"], words({"browselibrary", "items"}));
    EXPECT_EQ(go["params"], item({{"mode", "tracks"}, {"menu", 1}, {"album_id", "2"}}));
    // "itemsParams" names the row's dictionary to merge. Once that is done the key has no place in
    // the action and must be gone.
    EXPECT_FALSE(go["itemsParams"]);
    // A row without the dictionary the default action names has no action.
    EXPECT_FALSE(level->findAction("go", item({{"text", "bare"}}), std::nullopt));

    Value tracks = capturedResult("jsonrpc-browselibrary-album-tracks-menu1.json");
    auto album = shownMenu(tracks["item_loop"], Value::dictionary({{"base", tracks["base"]}}));
    ASSERT_TRUE(album);
    Value study = rowWithText(tracks["item_loop"], "Study in A");
    // The row sends its "go" to another action through "goAction". The assertion makes sure the
    // captured row really does so, else the checks below would test the plain "go".
    ASSERT_EQ(study["goAction"], Value("playControl"));
    Value control = album->findAction("go", study, std::nullopt);
    EXPECT_EQ(control["cmd"], words({"browselibrary", "items"}));
    EXPECT_EQ(control["params"]["xmlbrowserPlayControl"], Value("0"));
    EXPECT_EQ(control["params"]["album_id"], Value("2"));
    // The play control action is marked as a context action, which lets a caller open it as a
    // context menu and not as a further level.
    EXPECT_EQ(control["isContextMenu"], Value::boolean(true));
}

TEST_F(BVMenuActionsTest, ResolvingMarksContextActionsAddsTheContextAndFallsBackForItemplay) {
    auto screen = shownMenu(words({item({{"text", "x"}})}));
    ASSERT_TRUE(screen);
    // The mark is read from the parameter "IsContextMenu" with the number 1 and written on the
    // action itself as the boolean "isContextMenu"; note the different first letter.
    Value marked = screen->findAction(
        "go", actions({{"go", command({"artistinfo", "items"}, item({{"IsContextMenu", 1}}))}}), std::nullopt);
    EXPECT_EQ(marked["isContextMenu"], Value::boolean(true));

    // The action has no parameters of its own, so the expected "params" holds the menu's context
    // and nothing else. The context belongs to the screen and would join later lookups too, hence
    // the reset after the check.
    screen->setMenuContext(item({{"playlist_index", 3}}));
    Value withContext = screen->findAction("do", actions({{"do", command({"x"})}}), std::nullopt);
    EXPECT_EQ(withContext["params"], item({{"playlist_index", 3}}));
    screen->setMenuContext(Value());

    // An itemplay row with only a "go" action still answers a request for "play": the "go" command
    // is taken and "nextWindow" set to nowPlaying.
    Value itemplay = with(actions({{"go", command({"playlistcontrol"}, item({{"cmd", "load"}}))}}),
                          {{"style", "itemplay"}});
    Value played = screen->findAction("play", itemplay, std::nullopt);
    EXPECT_EQ(played["cmd"], words({"playlistcontrol"}));
    EXPECT_EQ(played["nextWindow"], Value("nowPlaying"));
    // The same request on a row without the itemplay style finds nothing, so the fallback hangs on
    // the style and not on the missing "play" alone.
    EXPECT_FALSE(screen->findAction("play", actions({{"go", command({"x"})}}), std::nullopt));

    // An "actions" value that is a text or an array counts as no actions at all, in both ways of
    // looking one up.
    for (const Value& wrong : {Value("actions"), Value::array({1})}) {
        EXPECT_FALSE(screen->findAction("go", item({{"actions", wrong}}), std::nullopt)) << wrong.description();
        EXPECT_FALSE(screen->findDoGoAction(item({{"actions", wrong}})));
    }
}

// Typed text goes into the command, as a word of its own or under its
// parameter's name; a number the input holds (a time picked, in seconds)
// goes as its decimal text. An action still holding a placeholder it has no
// text for is not sent.
TEST_F(BVMenuActionsTest, TypedInputFillsThePlaceholdersOrStopsTheCommand) {
    auto screen = shownMenu(words({item({{"text", "x"}})}));
    ASSERT_TRUE(screen);
    // The two placeholders are filled differently. __TAGGEDINPUT__ keeps its parameter, so "time"
    // becomes "30600".
    Value tagged = command({"alarm", "add"}, item({{"time", "__TAGGEDINPUT__"}, {"enabled", 1}}));
    // __INPUT__ moves the text to the end of the command and drops its parameter: with 25200
    // typed, "search" becomes search, 25200 and only "menu" stays in "params".
    Value untagged = command({"search"}, item({{"term", "__INPUT__"}, {"menu", "1"}}));
    auto row = [&](const Value& action, const Value& input) {
        return with(actions({{"do", action}}), {{"input", input}});
    };
    // Inputs that may be sent, with the command and parameters expected after filling. The real
    // 30600.0 must come out as "30600", without a decimal part, and an empty text is accepted as
    // long as no "len" is given.
    struct Filled {
        const char* name;
        Value item;
        Value cmd;
        Value params;
    } filled[] = {
        {"a number under its name", row(tagged, item({{"initialText", 30600}, {"len", 1}})), words({"alarm", "add"}),
         item({{"time", "30600"}, {"enabled", 1}})},
        {"a whole number held as a real", row(tagged, item({{"initialText", 30600.0}, {"len", 1}})),
         words({"alarm", "add"}), item({{"time", "30600"}, {"enabled", 1}})},
        {"a string of digits under its name", row(tagged, item({{"initialText", "32400"}, {"len", 1}})),
         words({"alarm", "add"}), item({{"time", "32400"}, {"enabled", 1}})},
        {"a number as a word", row(untagged, item({{"initialText", 25200}})), words({"search", "25200"}),
         item({{"menu", "1"}})},
        {"a text as a word", row(untagged, item({{"initialText", "abc"}, {"len", 3}})), words({"search", "abc"}),
         item({{"menu", "1"}})},
        {"an empty text where no length is asked", row(tagged, item({{"initialText", ""}})), words({"alarm", "add"}),
         item({{"time", ""}, {"enabled", 1}})},
    };
    for (const Filled& c : filled) {
        // The row's path is passed on purpose: without one, typed input is not filled in, as the
        // "no row" case below shows.
        Value sent = screen->findAction("do", c.item, IndexPath{0, 0});
        EXPECT_EQ(sent["cmd"], c.cmd) << c.name;
        EXPECT_EQ(sent["params"], c.params) << c.name;
    }

    // Inputs that must yield no action. "len" is a least length: "ab" with 3 is refused here,
    // while "abc" with 3 is filled above.
    struct Case {
        const char* name;
        Value item;
        std::optional<IndexPath> path;
    } unsent[] = {
        {"shorter than its least length", row(untagged, item({{"initialText", "ab"}, {"len", 3}})), IndexPath{0, 0}},
        {"empty where one character is asked", row(tagged, item({{"initialText", ""}, {"len", 1}})), IndexPath{0, 0}},
        {"no text where one character is asked", row(tagged, item({{"len", 1}})), IndexPath{0, 0}},
        {"neither text nor number", row(tagged, item({{"initialText", item({{"time", 1}})}, {"len", 1}})),
         IndexPath{0, 0}},
        {"no input", actions({{"do", untagged}}), IndexPath{0, 0}},
        {"no row", row(untagged, item({{"initialText", "abc"}})), std::nullopt},
        {"a command that is no array", row(untagged, item({{"initialText", "abc"}})).copy(), IndexPath{0, 0}},
    };
    // Index 6 is the last entry, the command that is no array; its "cmd" becomes the plain text
    // "search", leaving no list to append the typed word to. An entry added before it shifts this
    // index.
    unsent[6].item.setObject(Value::dictionary({{"do", with(untagged.copy(), {{"cmd", "search"}})}}), "actions");
    for (const Case& c : unsent) EXPECT_FALSE(screen->findAction("do", c.item, c.path)) << c.name;
}

// "selectedIndex" counts from 1 while the choices count from 0, so the number itself already
// points at the next choice, and is then wrapped to the number of choices. With three choices, 2
// sends the last one; with two, 2 wraps to 0. -1 wraps upwards to 2, and 1000000001 leaves 2 when
// divided by 3. A text counts as 0.
TEST_F(BVMenuActionsTest, TheChoiceAfterTheShownOneIsSentAndStaysWithinTheChoices) {
    // Each choice's last word equals its position, so the sent command tells which choice was
    // taken.
    Value three = words({command({"pref", "repeat", 0}), command({"pref", "repeat", 1}), command({"pref", "repeat", 2})});
    Value two = words({command({"pref", "repeat", 0}), command({"pref", "repeat", 1})});
    struct Case {
        Value choices;
        Value selectedIndex;
        int sent;
    } cases[] = {
        {three, Value(2), 2}, {two, Value(2), 0}, {three, Value(-1), 2},
        {three, Value(1000000001), 2}, {three, Value("one"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedIndex.description());
        Value row = with(actions({{"do", item({{"choices", c.choices}})}}), {{"selectedIndex", c.selectedIndex}});
        auto screen = shownMenu(words({row}));
        ASSERT_TRUE(screen);
        EXPECT_EQ(sentBy([&] { select(*screen, 0); }), std::vector<Value>{words({"pref", "repeat", c.sent})});
    }
    auto screen = shownMenu(words({item({{"text", "x"}})}));
    // Choices that are no array, or an empty one, give -1: there is nothing to pick and no count
    // to wrap by.
    for (const Value& wrong : {Value("choices"), Value::array()})
        EXPECT_EQ(screen->doAction(item({{"choices", wrong}}), item({{"selectedIndex", 1}}), false), -1);
}

TEST_F(BVMenuActionsTest, ACommandWithAFollowUpTellsTheServerItsIdiom) {
    Value favorite = command({"jivefavorites", "add"}, item({{"title", "T"}}));
    // The two rows differ in "nextWindow" alone, so the extra words in the second request can come
    // only from the follow-up.
    auto screen = shownMenu(words({actions({{"do", favorite}}), with(actions({{"do", favorite}}), {{"nextWindow", "parent"}})}));
    ASSERT_TRUE(screen);
    EXPECT_EQ(sentBy([&] { select(*screen, 0); }), std::vector<Value>{words({"jivefavorites", "add", "title:T"})});
    EXPECT_EQ(sentBy([&] { select(*screen, 1); }),
              std::vector<Value>{words({"jivefavorites", "add", "title:T", "useContextMenu:1", "userInterfaceIdiom:Hovra"})});
}

// The artwork a menu in a popover shows, a picture-only row's or an artwork
// item's, sizes the popover to its picture; a tap on it goes back to the menu.
TEST_F(BVMenuActionsTest, ArtworkInAPopoverFitsItsPictureAndATapTakesItAway) {
    fake.library().changeContent([](FakeLibraryContent& content) { content.addCovers(); });
    // The sides differ, 400 by 330, so a popover left square or with its sides swapped would fail
    // the size check.
    std::string picture = "/music/" + FakeLibraryContent::coverIdOf(2) + "/cover_400x330.png";
    // The artwork command is answered with the same picture the first row names as its icon. Both
    // rows thus end at one expected size, though only the second has to ask the server for the
    // address.
    fake.scriptCommand({"artwork"}, item({{"artworkUrl", picture}}));
    const Value rows[] = {
        item({{"text", "Cover"}, {"style", "itemNoAction"}, {"icon", picture}}),
        with(actions({{"do", command({"artwork", 4})}}), {{"text", "Show Artwork"}, {"showBigArtwork", 1}}),
    };
    // One screen serves both rows; its single row is what the popovers are anchored to.
    auto screen = shownMenu(words({item({{"text", "Opener"}})}));
    ASSERT_TRUE(screen);
    for (const Value& row : rows) {
        SCOPED_TRACE(row["text"].stringValue());
        auto menu = BVContextMenu::initWithData("Context", menuData(words({row})), BVMenu::kCommandSort);
        screen->showContextMenu(menu, IndexPath{0, 0});
        ASSERT_TRUE(loaded(*menu));
        // The popover's menu sits in a navigation controller of its own. The artwork is looked for
        // there, not in the column behind it.
        NavigationController* wrapper = menu->navigationController();
        ASSERT_TRUE(wrapper);
        select(*menu, 0);
        auto* artwork = dynamic_cast<HVSplashImage*>(wrapper->topViewController());
        ASSERT_TRUE(artwork);
        // The picture arrives some time after the screen does, so the size is checked only once
        // there is an image and the popover has had time to follow it.
        ASSERT_TRUE(runUntil([&] { return artwork->imageControl().image() != nullptr; }));
        advance(0.5);
        EXPECT_EQ(artwork->view().bounds().size, (Size{400, 330}));
        ASSERT_TRUE(driver->tap(artwork->view())) << driver->problem();
        advance(0.5);
        // The tap must take away the artwork alone: the same menu is on top again and the popover
        // is still open.
        EXPECT_EQ(wrapper->topViewController(), menu.get());
        PopoverController* popover = screen->contextMenuPopover();
        ASSERT_TRUE(popover && popover->isPopoverVisible());
        popover->dismissPopoverAnimated(false);
        // The popover is closed by code, so the test reports the dismissal itself before the next
        // row opens another popover from the same screen.
        popover->tellDidDismiss();
        advance(0.1);
    }
}

}  // namespace
}  // namespace hv
