// The save-playlist dialog pushed in a popover's navigation stack, on the
// current player of a server on the fake music server: the default name,
// the duplicate check and the save as they go over the wire, and what the
// user sees when they fail.

#include <string>
#include <vector>

#include "Classes/nowplaying/NPDlgSavePlaylist.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/views/HVBanner.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/server/QuietClient.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

const std::string kRenameWarning =
    "The name you chose is already taken. Please choose another name for your playlist, or check 'confirm "
    "overwrite' to replace your existing playlist.";

// The first view under the root (itself included) with the accessibility label.
template <class V>
V* labelledView(View& root, const std::string& label) {
    if (root.accessibilityLabel() == label) return dynamic_cast<V*>(&root);
    for (auto& child : root.subviews())
        if (V* found = labelledView<V>(*child, label)) return found;
    return nullptr;
}

bool lies(View* view, View& inside) {
    for (; view; view = view->superview())
        if (view == &inside) return true;
    return false;
}

// Nothing on its way up hides it, and it is in the window.
bool visibleIn(const View& view, const Window& window) {
    const View* step = &view;
    for (; step && step != &window; step = step->superview())
        if (step->isHidden()) return false;
    return step == &window;
}

class NPDlgSavePlaylistTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        kitchen.playlist = FakePlayer::sampleAlbum();
        fake.playerModel().addPlayer(kitchen);
        fake.library().activate();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed(); }));
        HVPlayer::setCurrentPlayer(HVPlayer::HVPlayerWithID(kitchen.id, server.get()));
        window->makeKeyAndVisible();
        navigation->view().setFrame({0, 0, 480, 424});
        window->addSubview(navigation->viewPointer());
    }
    void TearDown() override {
        advance(1);
        dialog.reset();
        driver.reset();
        navigation.reset();
        window.reset();
        ServerTest::TearDown();
        fake.stop();
    }
    void advance(TimeInterval seconds) { ServerTest::advance(seconds, 0.05); }
    bool quiet() { return waitUntilQuiet(fake, *server); }

    // Pushed as the playlist popover pushes it, its name query answered.
    void open() {
        dialog = std::make_shared<NPDlgSavePlaylist>();
        navigation->pushViewController(dialog, false);
        ASSERT_TRUE(quiet());
    }
    void savedPlaylists(const std::vector<std::string>& names) {
        fake.library().changeContent([&](FakeLibraryContent& content) {
            content.playlists.clear();
            for (const std::string& name : names)
                content.playlists.push_back({int(content.playlists.size()) + 100, name, "file:///p.m3u", {}});
        });
    }
    TextField& nameField() { return *labelledView<TextField>(dialog->view(), "Playlist Name"); }
    Button& confirmBox() { return *labelledView<Button>(dialog->view(), "Confirm Overwrite"); }
    // Topmost in the dialog: the overlay that covers it while the check runs.
    bool overlayShown() { return !dialog->view().subviews().back()->isHidden(); }
    // Types the name (nothing: the field left empty) and taps Save.
    void saveAs(const std::string& name) {
        if (!name.empty()) {
            ASSERT_TRUE(driver->tap(nameField()));
            ASSERT_TRUE(driver->typeText(name));
        }
        ASSERT_TRUE(driver->tap(*labelledView<Button>(dialog->view(), "Save")));
        ASSERT_TRUE(quiet());
    }
    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& words : fake.commandTextsFor(kitchen.id))
            if (words.rfind(prefix, 0) == 0) matching.push_back(words);
        return matching;
    }
    // What the explanation under the check box says while it shows.
    std::string explanation() {
        View* text = driver->findByText(kRenameWarning);
        if (!text) text = driver->findByText(NPDlgSavePlaylist::saveErrorText());
        return text && shown(*text) ? text->displayedText() : "";
    }
    bool shown(const View& view) const { return visibleIn(view, *window); }
    bool isOnTop() const { return navigation->topViewController() == dialog.get(); }

    FakePlayer kitchen = FakePlayer::kitchen();
    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<NavigationController> navigation =
        std::make_shared<NavigationController>(std::make_shared<ViewController>());
    std::unique_ptr<ViewDriver> driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    std::shared_ptr<NPDlgSavePlaylist> dialog;
};

// The field offers the playlist's present name, else "Untitled", whatever
// shape the name reply has; an empty field saves under what it offers.
TEST_F(NPDlgSavePlaylistTest, TheDefaultNameIsThePlaylistsPresentNameElseUntitled) {
    struct Case {
        const char* what;
        FakeReply reply;
        std::string placeholder;
    };
    const Case cases[] = {
        {"the server's name", FakeReply::result(Value::dictionary({{"_name", "Sunday Best"}})), "Sunday Best"},
        {"no name", FakeReply::result(Value::dictionary()), "Untitled"},
        {"a name that is no text", FakeReply::result(Value::dictionary({{"_name", Value::array({1})}})), "Untitled"},
        {"data that is no dictionary", FakeReply::result(Value::array({"_name"})), "Untitled"},
        {"a failed query", FakeReply::notDispatchable(), "Untitled"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fake.scriptCommand({"playlist", "name"}, [reply = test.reply](const FakeCommand&) { return reply; });
        savedPlaylists({});
        open();
        EXPECT_EQ(sent("playlist name"), std::vector<std::string>{"playlist name ?"});
        EXPECT_EQ(nameField().placeholder(), test.placeholder);
        EXPECT_EQ(dialog->contentSizeForViewInPopover(), (Size{480, 380}));
        saveAs("");
        EXPECT_EQ(sent("playlist save"), std::vector<std::string>{"playlist save " + test.placeholder});
        EXPECT_FALSE(isOnTop());
        advance(1);
        fake.clearRecords();
    }
}

// Only a saved playlist of exactly the name holds the save back; another
// letter case, a name that merely contains it, or a match the first 50
// results leave out, save at once and close the dialog.
TEST_F(NPDlgSavePlaylistTest, OnlyAnExactMatchAsksToConfirmTheOverwrite) {
    std::vector<std::string> many;
    for (int n = 10; n < 65; ++n) many.push_back("A Zed " + std::to_string(n));
    many.push_back("Zed");
    struct Case {
        std::vector<std::string> saved;
        std::string name;
        bool asks;
    };
    const Case cases[] = {
        {{"Evening", "Morning"}, "Evening", true},
        {{"Evening"}, "evening", false},
        {{"Evening"}, "Even", false},
        {many, "Zed", false},
        {{}, "Evening", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        savedPlaylists(test.saved);
        open();
        saveAs(test.name);
        EXPECT_EQ(sent("playlists"), std::vector<std::string>{"playlists 0 50 search:" + test.name});
        EXPECT_EQ(sent("playlist save").size(), test.asks ? 0u : 1u);
        EXPECT_EQ(isOnTop(), test.asks);
        EXPECT_EQ(shown(confirmBox()), test.asks);
        EXPECT_EQ(explanation(), test.asks ? kRenameWarning : "");
        EXPECT_FALSE(confirmBox().isSelected());
        navigation->popToRootViewControllerAnimated(false);
        fake.clearRecords();
    }
}

// Ticked, the box saves without a second check; the name, quotes and
// backslash and all, reaches the server as typed.
TEST_F(NPDlgSavePlaylistTest, ATickedBoxSavesWithoutCheckingAndTheNameArrivesIntact) {
    const std::string name = "Mix \"Late\" \\ Night";
    savedPlaylists({name});
    open();
    saveAs(name);
    ASSERT_TRUE(shown(confirmBox()));
    ASSERT_TRUE(driver->tap(confirmBox()));
    EXPECT_TRUE(confirmBox().isSelected());
    fake.clearRecords();
    saveAs("");
    EXPECT_EQ(sent("playlists"), std::vector<std::string>{});
    EXPECT_EQ(sent("playlist save"), std::vector<std::string>{"playlist save " + name});
    EXPECT_EQ(fake.playerModel().player(kitchen.id)->playlistName, name);
    EXPECT_FALSE(isOnTop());
}

// Escape drops the name being typed: the field shows what it held, and
// Save then saves under the name the dialog offers.
TEST_F(NPDlgSavePlaylistTest, EscapeDropsTheTypedNameAndSaveUsesTheOneOffered) {
    fake.scriptCommand({"playlist", "name"}, [](const FakeCommand&) {
        return FakeReply::result(Value::dictionary({{"_name", "Sunday Best"}}));
    });
    savedPlaylists({});
    open();
    ASSERT_TRUE(driver->tap(nameField()));
    ASSERT_TRUE(driver->typeText("Mix"));
    window->typeEscape();
    EXPECT_EQ(nameField().text(), "");
    EXPECT_TRUE(isOnTop());
    fake.clearRecords();
    saveAs("");
    EXPECT_EQ(sent("playlist save"), std::vector<std::string>{"playlist save Sunday Best"});
}

// A changed name is another playlist: the tick given for the old one goes,
// and the new name is checked again.
TEST_F(NPDlgSavePlaylistTest, ChangingTheNameTakesTheTickAway) {
    savedPlaylists({"Evening", "Evening Two"});
    open();
    saveAs("Evening");
    ASSERT_TRUE(driver->tap(confirmBox()));
    ASSERT_TRUE(driver->tap(nameField()));
    ASSERT_TRUE(driver->typeText(" Two"));
    EXPECT_FALSE(confirmBox().isSelected());
    EXPECT_FALSE(shown(confirmBox()));
    EXPECT_EQ(explanation(), "");
    fake.clearRecords();
    saveAs("");
    EXPECT_EQ(sent("playlists"), std::vector<std::string>{"playlists 0 50 search:Evening Two"});
    EXPECT_EQ(sent("playlist save"), std::vector<std::string>{});
    EXPECT_TRUE(shown(confirmBox()));
}

// A check that fails, or answers without "data", shows the save error and
// leaves the dialog open for another try.
TEST_F(NPDlgSavePlaylistTest, AFailedCheckShowsTheSaveErrorAndTheDialogStays) {
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"server error", [&] { fake.library().injectFault("playlists", FakeQueryFault::Error, 0); }},
        {"no data", [&] { fake.scriptCommand({"playlists"}, Value()); }},
        {"data no dictionary", [&] { fake.scriptCommand({"playlists"}, Value::array({"Evening"})); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        open();
        test.fault();
        saveAs("Evening");
        EXPECT_EQ(explanation(), NPDlgSavePlaylist::saveErrorText());
        EXPECT_FALSE(shown(confirmBox()));
        EXPECT_FALSE(overlayShown());
        EXPECT_TRUE(isOnTop());
        EXPECT_EQ(sent("playlist save"), std::vector<std::string>{});
        fake.clearScriptedCommands();
        fake.library().clearFaults();
        navigation->popToRootViewControllerAnimated(false);
        fake.clearRecords();
    }
}

// Replies that arrive once the dialog was cancelled change nothing in it
// and save nothing.
TEST_F(NPDlgSavePlaylistTest, RepliesAfterCancelReachNothing) {
    fake.scriptCommand({"playlist", "name"}, Value::dictionary({{"_name", "Sunday Best"}}));
    dialog = std::make_shared<NPDlgSavePlaylist>();
    navigation->pushViewController(dialog, false);
    ASSERT_TRUE(driver->tap(*labelledView<Button>(dialog->view(), "Save")));
    EXPECT_TRUE(overlayShown());
    dialog->dismissMe();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sent("playlists"), std::vector<std::string>{"playlists 0 50 search:Untitled"});
    EXPECT_EQ(nameField().placeholder(), "Untitled");
    EXPECT_EQ(sent("playlist save"), std::vector<std::string>{});
    EXPECT_TRUE(dialog->isClosed());
}

// The dialog has closed when the save goes out; a save the server fails
// shows the error banner over the popover.
TEST_F(NPDlgSavePlaylistTest, AFailedSaveShowsTheErrorBanner) {
    struct Case {
        const char* what;
        FakeReply reply;
    };
    const Case cases[] = {
        {"write error", FakeReply::result(Value::dictionary({{"writeError", 1}}))},
        {"server error", FakeReply::notDispatchable()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fake.scriptCommand({"playlist", "save"}, [reply = test.reply](const FakeCommand&) { return reply; });
        open();
        saveAs("Night");
        EXPECT_FALSE(isOnTop());
        View* banner = driver->findByText(NPDlgSavePlaylist::saveErrorText());
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(lies(banner, navigation->view()));
        advance(20);
        EXPECT_EQ(HVBanner::liveBannerCount(), 0u);
    }
    fake.clearScriptedCommands();
    open();
    saveAs("Night");
    EXPECT_EQ(driver->findByText(NPDlgSavePlaylist::saveErrorText()), nullptr);
}

// A touch on the dialog's background takes the keyboard away.
TEST_F(NPDlgSavePlaylistTest, ATouchOnTheBackgroundDropsTheKeyboard) {
    open();
    ASSERT_TRUE(driver->tap(nameField()));
    ASSERT_TRUE(nameField().isEditing());
    ASSERT_TRUE(driver->tap(dialog->view()));
    EXPECT_FALSE(nameField().isEditing());
}

}  // namespace
}  // namespace hv
