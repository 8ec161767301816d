// The follow-up windows that run when a sent command's reply arrives, and
// where a screen opened from a popover goes.

#include "Classes/tablescreen/MPRootIpad.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

// The kinds of navigation stack an acting screen can stand in. stack() builds them and the window
// cases name them, because one window acts differently in each: "home" at depth 3 leaves one
// screen in a column, but takes a modal column away altogether.
enum class Place { Column, Popover, Modal };

// The switch has no default, so a compiler can warn when a new Place is not named here. The return
// after it covers a value outside the enum.
const char* placeName(Place place) {
    switch (place) {
    case Place::Column: return "column";
    case Place::Popover: return "popover";
    case Place::Modal: return "modal";
    }
    return "";
}

// Builds the stacks the tests act on and keeps a hold on their screens. A test that builds several
// stacks in a loop has to clear made and reset opener between them, since opener points into what
// made holds.
class BVMenuWindowsTest : public MenuScreenTest {
protected:
    // Makes a one-row menu from data, titled by its index, with no command behind it. A window,
    // when given, becomes the reply's own window, which is how a level gets a windowId. The screen
    // is also stored in made, so popping it does not destroy it.
    std::shared_ptr<BVMenuPad> level(int index, const Value& window = Value()) {
        Value extra = window ? Value::dictionary({{"window", window}}) : Value();
        auto screen = BVMenu::initWithData<BVMenuPad>("L" + std::to_string(index),
                                                      menuData(words({item({{"text", "row"}})}), extra),
                                                      BVMenu::kCommandSort);
        made.push_back(screen);
        return screen;
    }
    // `depth` menu screens; the top one acts. In a popover the column
    // holds the opener and the popover the `depth` screens; a modal column
    // is presented over the tabs.
    BVMenuPad& stack(int depth, Place place) {
        // Level 0 is the bottom of the column or of the modal stack; for a popover it is the
        // opener and not part of the counted depth.
        auto root = level(0);
        if (place == Place::Modal) {
            auto navigation = std::make_shared<NavigationController>(root);
            navigations.push_back(navigation);
            tabs().presentModalViewController(navigation, false);
        } else {
            showInTab(root);
        }
        opener = root.get();
        // The column is looked up after the branch above has put a navigation controller in place.
        // A popover case then swaps it for the popover's own controller, so the pushes below land
        // there.
        NavigationController* navigation = &column();
        int first = 1;
        if (place == Place::Popover) {
            auto inPopover = level(1);
            root->showContextMenu(inPopover, std::nullopt);
            navigation = inPopover->navigationController();
            first = 2;
        }
        // The levels still to push. A column of depth 3 starts at 1 and stops before 3, giving L0,
        // L1 and L2. A popover of depth 2 starts at 2 and stops before 3, giving L1 and L2 over
        // the opener L0; at depth 1 nothing is pushed, as L1 is already there.
        for (int index = first; index < depth + (place == Place::Popover ? 1 : 0); ++index)
            navigation->pushViewController(level(index), false);
        // Time passes before the top screen is taken, so that the pushes and the popover have
        // settled.
        advance(0.5);
        auto* acting = dynamic_cast<BVMenuPad*>(navigation->topViewController());
        if (place == Place::Modal) acting->setIsModal(true);
        // Its rows are sorted off the main thread; their late arrival would
        // clear the commands the test is about to wait for.
        EXPECT_TRUE(loaded(*acting));
        return *acting;
    }
    // False when no stack has been built, when the opener has no popover, and when it has one that
    // is not on screen.
    bool popoverShown() const {
        PopoverController* popover = opener ? opener->contextMenuPopover() : nullptr;
        return popover && popover->isPopoverVisible();
    }

    // Shared ownership of the screens level() made. A test that wants a popped screen to be gone
    // has to clear this first.
    std::vector<std::shared_ptr<BVMenuPad>> made;
    // Points to level 0 without owning it, so it is valid while made or a navigation stack holds
    // that screen.
    BVMenuPad* opener = nullptr;
};

struct WindowCase {
    const char* window;
    // Screens in the acting screen's own stack, with that screen on top. The opener under a
    // popover is not counted.
    int depth;
    Place place;
    size_t depthAfter;  // of the acting screen's stack; 0 once it has gone
    bool popoverAfter;
};

// The grandparent cases show the arithmetic: two screens go, so 3 becomes 1 and 4 becomes 2. With
// just two screens in a column there is no grandparent and both stay, while in a popover the same
// request closes the popover. A popover that still has screens left, as from 4 to 2, stays open.
// An unknown name moves nothing.
TEST_F(BVMenuWindowsTest, EachWindowMovesTheStackItsOwnWay) {
    const WindowCase cases[] = {
        {"home", 3, Place::Column, 1, false},
        {"home", 2, Place::Popover, 0, false},
        {"home", 3, Place::Modal, 0, false},
        {"parent", 2, Place::Column, 1, false},
        {"parent", 1, Place::Popover, 0, false},
        {"grandparent", 2, Place::Column, 2, false},
        {"grandparent", 2, Place::Popover, 0, false},
        {"grandparent", 3, Place::Column, 1, false},
        {"grandparent", 4, Place::Column, 2, false},
        {"grandparent", 4, Place::Popover, 2, true},
        {"refresh", 2, Place::Column, 1, false},
        {"nowPlaying", 2, Place::Popover, 0, false},
        {"no such window", 3, Place::Column, 3, false},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " at depth " + std::to_string(c.depth) + " in " + placeName(c.place));
        BVMenuPad& acting = stack(c.depth, c.place);
        // Held weakly, because a popover's navigation controller may be destroyed along with its
        // popover. A shared pointer would keep it alive and hide that; a failed lock counts as 0
        // screens below.
        std::weak_ptr<ViewController> navigation = acting.navigationController()->weak_from_this();
        acting.performNextWindow(c.window);
        advance(1);
        if (c.place == Place::Modal) {
            EXPECT_FALSE(tabs().modalViewController());
        } else {
            auto still = std::dynamic_pointer_cast<NavigationController>(navigation.lock());
            EXPECT_EQ(still ? still->viewControllers().size() : 0u, c.depthAfter);
        }
        EXPECT_EQ(popoverShown(), c.popoverAfter);
        // The popover is dismissed while its opener still exists. Then the tabs, the navigation
        // controllers and made let go of the screens, and opener is cleared because it no longer
        // points to anything this case owns.
        if (opener && opener->contextMenuPopover()) opener->contextMenuPopover()->dismissPopoverAnimated(false);
        tabs().setViewControllers({});
        navigations.clear();
        made.clear();
        opener = nullptr;
        // Lets delayed work of the old screens run out before the next case builds its stack.
        advance(1);
    }
}

TEST_F(BVMenuWindowsTest, AWindowIdReturnsToTheScreenOfThatId) {
    auto root = level(0);
    showInTab(root);
    // The window id comes from this level's window. With L0, L1, L2 and L3 in the column, going to
    // "settings" drops L2 and L3 and leaves two screens.
    column().pushViewController(level(1, item({{"windowId", "settings"}})), false);
    column().pushViewController(level(2), false);
    auto acting = level(3);
    column().pushViewController(acting, false);
    advance(0.5);
    acting->performNextWindow("settings");
    advance(1);
    EXPECT_EQ(column().viewControllers().size(), 2u);
}

// Going to the grandparent that is the now-playing controller shows now
// playing, where the platform's stack would have popped to it.
TEST_F(BVMenuWindowsTest, AGrandparentThatIsNowPlayingShowsNowPlaying) {
    showInTab(level(0));
    column().pushViewController(shared.nowPlaying, false);
    column().pushViewController(level(2), false);
    auto acting = level(3);
    column().pushViewController(acting, false);
    advance(0.5);
    acting->performNextWindow("grandparent");
    advance(1);
    EXPECT_EQ(shared.nowPlaying->screenSavers, 1);
    // The controller is the second of four, so an ordinary pop would have left two. The unchanged
    // four, with one call counted on the now-playing stub, show that the other path was taken.
    EXPECT_EQ(column().viewControllers().size(), 4u);
}

// A refresh reloads a command menu from the server; a node menu stays.
TEST_F(BVMenuWindowsTest, RefreshReloadsACommandMenuAndLeavesANodeMenu) {
    fakeMenus.serveMenu({"radios"}, menuData(words({item({{"text", "Radio One"}})})));
    auto radios = BVMenu::initWithTitle<BVMenuPad>("Radio", Value::dictionary({{"cmd", words({"radios"})}}), Value(),
                                                   Value(), BVMenu::kCommandSort);
    showInTab(radios);
    // The first load has to be over before sending is recorded, or its own command would be
    // counted with the refresh.
    ASSERT_TRUE(loaded(*radios));
    std::vector<Value> sent = sentBy([&] { radios->performNextWindow("refresh"); });
    ASSERT_EQ(sent.size(), 1u);
    // The first word is compared alone, so the test does not tie down what else the request
    // carries.
    EXPECT_EQ(sent[0].objectAtIndex(0), Value("radios"));

    auto nodes = BVMenu::initWithNodeTitle<BVMenuPad>("My Music", Value("myMusic"), Value());
    showInTab(nodes);
    EXPECT_EQ(sentBy([&] { nodes->performNextWindow("refresh"); }), std::vector<Value>{});
}

// setting is the stored "playNext" preference, mode and tracks are the player's state on the
// server, acted is what nextWindowplayNext() returns, and sent is the playing commands expected
// from it.
struct PlayNextCase {
    const char* name;
    bool setting;
    const char* mode;
    bool tracks;
    bool acted;
    std::vector<Value> sent;
};

TEST_F(BVMenuWindowsTest, PlayNextStartsAStoppedPlayerOnly) {
    // Both conditions have to hold: the preference is on and the player is stopped. Then the
    // tracks decide the command: an empty playlist is started at index 0, one with tracks gets
    // jump_fwd.
    const PlayNextCase cases[] = {
        {"setting off", false, "stop", true, false, {}},
        {"playing", true, "play", true, false, {}},
        {"stopped and empty", true, "stop", false, true, {words({"playlist", "index", 0})}},
        {"stopped with tracks", true, "stop", true, true, {words({"button", "jump_fwd"})}},
    };
    auto screen = shownMenu(words({item({{"text", "row"}})}));
    ASSERT_TRUE(screen);
    for (const PlayNextCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppState::add(Value(c.setting ? 1 : 0), Value("playNext"));
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [&](FakePlayer& kitchen) {
            kitchen.playlist = c.tracks ? FakePlayer::sampleAlbum() : Value::array();
            kitchen.mode = c.mode;
        });
        HVPlayer* player = HVPlayer::currentPlayer();
        // The change was made on the fake server, and the client's player learns of it later.
        // Without this wait nextWindowplayNext() would decide by the state the previous case left.
        ASSERT_TRUE(runUntil([&] { return player->mode() == c.mode && (player->playlist_tracks() > 0) == c.tracks; }));
        bool acted = false;
        // What the player asks once its track changes is left out.
        std::vector<Value> playing;
        // sentBy runs the call as well as recording it, so acted is set before the loop sees its
        // first command.
        for (const Value& command : sentBy([&] { acted = screen->nextWindowplayNext(); })) {
            std::string first = command.objectAtIndex(0).stringValue();
            if (first == "playlist" || first == "button") playing.push_back(command);
        }
        EXPECT_EQ(playing, c.sent);
        EXPECT_EQ(acted, c.acted);
    }
}

TEST_F(BVMenuWindowsTest, PlayNextParentFallsBackToTheParent) {
    BVMenuPad& acting = stack(2, Place::Column);
    // With the preference off the play-next half declines, and the window acts like "parent": two
    // screens become one.
    AppState::add(Value(0), Value("playNext"));
    acting.performNextWindow("playNextParent");
    advance(1);
    EXPECT_EQ(column().viewControllers().size(), 1u);
}

// The window runs when the reply of the command arrives, on the screen
// that sent it; an error or a reply without an id runs nothing.
TEST_F(BVMenuWindowsTest, TheReplyRunsTheWindowAndAnErrorRunsNothing) {
    fake.scriptCommand({"jivefavorites"}, Value::dictionary({{"count", 1}}));
    BVMenuPad& acting = stack(3, Place::Column);
    // The window is named on the row and not on the action, so the row has to travel with the
    // command until its reply arrives.
    Value row = item({{"nextWindow", "home"}});
    Value action = item({{"cmd", words({"jivefavorites", "add"})}, {"params", item({{"title", "T"}})}});
    acting.makeNextWindowCmd(41, row, action);
    // These replies do not answer command 41: an empty one, one whose id is an array, one for
    // command 40, and a bare "41" that is not a dictionary.
    for (const Value& reply : {Value::dictionary(), item({{"id", Value::array()}}), item({{"id", 40}}), Value("41")})
        acting.cmdCompleted(reply);
    // The error comes first and ends the wait for 41, so the good reply with the same id that
    // follows finds no window to run, and the column keeps its three screens.
    acting.cmdError(item({{"id", "41"}}));
    acting.cmdCompleted(item({{"id", "41"}}));
    EXPECT_EQ(column().viewControllers().size(), 3u);

    ASSERT_EQ(acting.doAction(action, row, false), 0);
    ASSERT_EQ(acting.activeCmds().size(), 1u);
    // The command leaves activeCmds when its reply has been handled. The further second gives the
    // move to "home" time to finish before the screens are counted.
    ASSERT_TRUE(runUntil([&] { return acting.activeCmds().empty(); }));
    advance(1);
    EXPECT_EQ(column().viewControllers().size(), 1u);
}

TEST_F(BVMenuWindowsTest, AGoActionInAPopoverOpensInTheColumnAndAContextActionStaysInThePopover) {
    stack(1, Place::Column);
    Value go = item({{"cmd", words({"radios"})}});
    // The isContextMenu parameter is what sets this action apart from the plain go above: its
    // result is again a context menu and belongs in the popover.
    Value contextGo = item({{"cmd", words({"trackinfo", "items"})}, {"params", item({{"isContextMenu", 1}})}});
    auto context = BVContextMenu::initWithData(
        "Context", menuData(words({item({{"text", "Radio"}, {"actions", item({{"go", go}})}}),
                                   item({{"text", "Info"}, {"actions", item({{"go", contextGo}})}})})),
        BVMenu::kCommandSort);
    opener->showContextMenu(context, std::nullopt);
    ASSERT_TRUE(loaded(*context));
    NavigationController* wrapper = context->navigationController();
    ASSERT_TRUE(dynamic_cast<MPRootIpad*>(wrapper));

    // Row 1 goes first because its result leaves the popover open. Row 0 closes it, so the other
    // order would leave nothing to choose from.
    select(*context, 1);
    advance(0.5);
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(wrapper->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<BVContextMenu*>(wrapper->topViewController()), nullptr);

    // Returns to the first context menu, whose rows the next selection acts on.
    wrapper->popViewControllerAnimated(false);
    advance(0.5);
    select(*context, 0);
    advance(0.5);
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(column().viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<BVMenuPad*>(top()), nullptr);
    EXPECT_NE(top(), opener);
}

// A popover opened from no column (the now-playing panel's) or whose pages
// return to their own list (the players page) has no opener to show a
// result in: the selected tab shows it, and the popover closes.
TEST_F(BVMenuWindowsTest, AGoActionInAPopoverWithoutAnOpenerColumnOpensInTheSelectedTab) {
    Value go = item({{"cmd", words({"radios"})}});
    for (bool ownParent : {false, true}) {
        SCOPED_TRACE(ownParent ? "its own parent" : "no parent");
        stack(1, Place::Column);
        auto context = BVContextMenu::initWithData(
            "Context", menuData(words({item({{"text", "Radio"}, {"actions", item({{"go", go}})}})})),
            BVMenu::kCommandSort);
        auto wrapper = std::make_shared<MPRootIpad>(context);
        // Here the wrapper is its own parent, so asking for the parent leads back into the popover
        // and to no column outside it.
        if (ownParent) wrapper->setParentNavigationController(wrapper.get());
        auto popover = std::make_shared<PopoverController>(wrapper);
        // showContextMenu is not used here, so the test ties wrapper and popover together itself;
        // the wrapper can then reach the popover that has to close.
        wrapper->setPopoverController(popover);
        popover->presentPopoverFromRect({0, 0, 10, 10}, *window, PopoverArrowAny, false);
        ASSERT_TRUE(loaded(*context));

        select(*context, 0);
        advance(0.5);
        EXPECT_FALSE(popover->isPopoverVisible());
        // Still one screen: the result did not go into the popover's own stack. The column's two
        // screens below show where it went.
        EXPECT_EQ(wrapper->viewControllers().size(), 1u);
        ASSERT_EQ(column().viewControllers().size(), 2u);
        EXPECT_NE(dynamic_cast<BVMenuPad*>(top()), nullptr);
        EXPECT_NE(top(), opener);
    }
}

// A share entry presents its screen over the tabs: the popover it was chosen
// in (a browse screen's, the panel's with no opener, the players page's)
// closes, and whoever opened it hears so.
TEST_F(BVMenuWindowsTest, AScreenPresentedFromAPopoverClosesThePopover) {
    // The row names its screen by the class "StubModal"; this maker is what that name leads to,
    // and it is handed the data for the new screen.
    ViewControllerRegistry::registerDataMaker(
        "StubModal", [](const Value& data) { return std::make_shared<StubScreen>("modal", data); });
    Value byStub = item({{"text", "Share by Stub"}, {"HovraItemType", 256}, {"class", "StubModal"},
                         {"modalData", item({{"title", "Song"}})}});
    // Sharing takes two steps. Choosing this row opens its item_loop as a second context menu
    // inside the same popover, and the entry in that menu presents the screen.
    Value share = item({{"text", "Share this..."}, {"window", item({{"isContextMenu", 1}})},
                        {"item_loop", words({byStub})}});
    enum class Opener { Column, None, Itself };
    for (Opener from : {Opener::Column, Opener::None, Opener::Itself}) {
        SCOPED_TRACE(int(from));
        stack(1, Place::Column);
        auto context = BVContextMenu::initWithData("Context", menuData(words({share})), BVMenu::kCommandSort);
        std::shared_ptr<PopoverController> popover;
        // Counts the dismissals the popover reports. The expected 1 means its owner hears of the
        // closing, and hears it once.
        int told = 0;
        if (from == Opener::Column) {
            opener->showContextMenu(context, std::nullopt);
        } else {
            auto wrapper = std::make_shared<MPRootIpad>(context);
            if (from == Opener::Itself) wrapper->setParentNavigationController(wrapper.get());
            popover = std::make_shared<PopoverController>(wrapper);
            wrapper->setPopoverController(popover);
            popover->setDidDismissHandler(this, [&told](PopoverController&) { ++told; });
            popover->presentPopoverFromRect({0, 0, 10, 10}, *window, PopoverArrowAny, false);
        }
        ASSERT_TRUE(loaded(*context));
        select(*context, 0);
        advance(0.5);
        auto* shareMenu = dynamic_cast<BVMenu*>(context->navigationController()->topViewController());
        ASSERT_TRUE(shareMenu && shareMenu != context.get());
        ASSERT_TRUE(loaded(*shareMenu));

        select(*shareMenu, 0);
        advance(0.5);
        EXPECT_NE(dynamic_cast<StubScreen*>(tabs().modalViewController().get()), nullptr);
        if (from == Opener::Column) {
            EXPECT_FALSE(popoverShown());
            // The opener has to let go of the popover as well, not merely hide it.
            EXPECT_EQ(opener->contextMenuPopover(), nullptr);
        } else {
            EXPECT_FALSE(popover->isPopoverVisible());
            EXPECT_EQ(told, 1);
        }
        // A modal screen left standing would satisfy the next case's check for a StubScreen even
        // if nothing new were presented.
        tabs().dismissModalViewControllerAnimated(false);
        tabs().setViewControllers({});
        navigations.clear();
        made.clear();
        opener = nullptr;
        advance(1);
    }
}

// A level whose only row opens an album opens the album at once, unless
// "inhibitPushout" is set; any other single row is shown, and so is one
// that plays when opened or opens a menu of what to do with it: nothing
// pops up.
TEST_F(BVMenuWindowsTest, ALevelOfOneAlbumOpensItAtOnce) {
    Value album = item({{"text", "Sine Studies"}, {"type", "album"},
                        {"actions", item({{"go", item({{"cmd", words({"browselibrary", "items"})},
                                                       {"params", item({{"mode", "tracks"}, {"album_id", "2"}})}})}})}});
    Value other = item({{"text", "Radio"}, {"actions", item({{"go", item({{"cmd", words({"radios"})}})}})}});
    // The variants start from deep copies, so the nested changes below stay out of the plain album
    // row that other cases use.
    Value audio = album.deepCopy();
    audio.addEntriesFromDictionary(item({{"isaudio", 1}, {"hasitems", 0}}));
    Value playing = album.deepCopy();
    playing["actions"]["go"].setObject("nowPlaying", "nextWindow");
    Value offering = album.deepCopy();
    offering["actions"].setObject(item({{"cmd", words({"contextmenu"})},
                                        {"params", item({{"menu", "album"}, {"album_id", "2"}, {"isContextMenu", 1}})}}),
                                  "go");
    struct Case {
        const char* name;
        Value row;
        bool inhibit;
        // 2 is the level with the opened album above it; 1 is the level alone.
        size_t depth;
    } cases[] = {{"an album", album, false, 2},
                 {"inhibited", album, true, 1},
                 {"another level", other, false, 1},
                 {"an audio item", audio, false, 1},
                 {"a go that shows now playing", playing, false, 1},
                 {"a go that opens a context menu", offering, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inhibit) AppState::add(Value(1), Value("inhibitPushout"));
        auto screen = shownMenu(words({c.row}));
        ASSERT_TRUE(screen);
        advance(0.5);
        EXPECT_EQ(column().viewControllers().size(), c.depth);
        EXPECT_EQ(popoverScreen(*screen), nullptr);
        // Removed after every case, so the preference set for "inhibited" does not hold back the
        // cases after it.
        AppState::remove(Value("inhibitPushout"));
        tabs().setViewControllers({});
        navigations.clear();
        advance(1);
    }
}

// Coming back from the album a one-album level opened goes past that level
// too, 0.1 s after it shows again.
TEST_F(BVMenuWindowsTest, ComingBackFromAPushedOutAlbumStepsPastItsLevel) {
    Value album = item({{"text", "Sine Studies"}, {"type", "album"},
                        {"actions", item({{"go", item({{"cmd", words({"browselibrary", "items"})},
                                                       {"params", item({{"mode", "tracks"}, {"album_id", "2"}})}})}})}});
    showInTab(level(0));
    auto single = BVMenu::initWithData<BVMenuPad>("One", menuData(words({album})), BVMenu::kCommandSort);
    column().pushViewController(single, false);
    ASSERT_TRUE(loaded(*single));
    advance(0.5);
    // The column now holds L0, the one-album level and the album that it opened by itself.
    ASSERT_EQ(column().viewControllers().size(), 3u);
    column().popViewControllerAnimated(false);
    // At 0.05 s the level is still on top. The next 0.1 s brings the total to 0.15 s, past the
    // delay, and the level is gone too, leaving L0.
    advance(0.05);
    EXPECT_EQ(top(), single.get());
    advance(0.1);
    EXPECT_EQ(column().viewControllers().size(), 1u);
}

// The reply of a command comes after its screen has gone: nothing runs.
TEST_F(BVMenuWindowsTest, AReplyForAScreenThatHasGoneRunsNothing) {
    BVMenuPad& acting = stack(2, Place::Column);
    Value row = item({{"nextWindow", "home"}});
    ASSERT_EQ(acting.doAction(item({{"cmd", words({"playlistcontrol"})}, {"params", item({{"cmd", "load"}})}}), row,
                              false),
              0);
    column().popViewControllerAnimated(false);
    // The pop takes the screen off the column and this drops the other hold on it, so acting must
    // not be used from here on.
    made.clear();
    // A reply sent after the command's comes after it.
    fake.scriptCommand({"after"}, item({{"count", 0}}));
    bool answered = false;
    HVPlayer::currentPlayer()->requestCMD(
        words({"after"}), this,
        HVResultSelector("answered", [&](const Value&, HVPlayer*) { answered = true; }), nullptr);
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(column().viewControllers().size(), 1u);
}

// A failed load shows one error banner, however often it fails.
TEST_F(BVMenuWindowsTest, AFailedLevelShowsOneErrorBanner) {
    auto screen = BVMenu::initWithTitle<BVMenuPad>("Nowhere", item({{"cmd", words({"nosuchmenu", "items"})}}), Value(),
                                                   Value(), BVMenu::kCommandSort);
    showInTab(screen);
    ASSERT_TRUE(loadUntil([&] { return !errorBanners(*screen).empty(); }));
    // Loads again while the first banner is still up. The second failure has to find that banner
    // and not add another.
    screen->refreshView(1);
    advance(1);
    EXPECT_EQ(errorBanners(*screen).size(), 1u);
}

}  // namespace
}  // namespace hv
