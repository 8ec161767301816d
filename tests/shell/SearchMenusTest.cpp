#include <gtest/gtest.h>

#include "Classes/browse/BrowseScreens.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "StandInSearchScreens.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeAccountService.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// Holds a delegate of its own without launching it, so a test decides when the search menus are
// made. The delegate is built with the fixture, before SetUp runs.
class SearchMenusTest : public ServerTest {
protected:
    // The delegate goes first and the main loop is drained after it, so work still queued there is
    // done before the registered screen classes are reset and the server fixture is taken down.
    void TearDown() override {
        delegate.reset();
        RunLoop::main().drain();
        ViewControllerRegistry::resetForTesting();
        ServerTest::TearDown();
    }
    // The screen the bar's typing goes to now.
    SearchBarDelegate* barTarget() { return delegate->searchBar()->delegate().lock().get(); }

    std::shared_ptr<Hovra4iPadAppDelegate> delegate = std::make_shared<Hovra4iPadAppDelegate>();
};

TEST_F(SearchMenusTest, EachSearchScreenIsMadeByClassNameAsTheRootOfItsOwnTintedSearchTab) {
    registerStandInSearchScreens();
    // A translation unlike the key shows that the titles come from the string table.
    StringTable::add(Value::dictionary({{"SEARCH", "Suchen"}}));
    delegate->initSearchMenus();
    const std::pair<std::shared_ptr<ViewController>, const char*> screens[] = {
        {delegate->standardSearchVC(), "BVSearchPad"}, {delegate->globalSearchVC(), "BVGlobalSearchPad"}};
    for (const auto& [screen, className] : screens) {
        StandInSearchScreen* made = standIn(screen);
        ASSERT_NE(made, nullptr) << className;
        EXPECT_EQ(made->madeAs, className);
        EXPECT_EQ(made->title, "Suchen");
        EXPECT_TRUE(made->command.isNil()) << made->command.description();
        auto* navigation = screen->navigationController();
        ASSERT_NE(navigation, nullptr) << className;
        // The screen is the bottom of its stack, so going back to the root always ends at the
        // search.
        EXPECT_EQ(navigation->viewControllers().front(), screen);
        EXPECT_EQ(navigation->tabBarItem().title, "Suchen");
        EXPECT_EQ(navigation->tabBarItem().image, nullptr);
        EXPECT_EQ(navigation->tabBarItem().tag, 1);
        EXPECT_EQ(navigation->navigationBar().tintColor(), Color::rgb255(145, 181, 225));
    }
    // Each search has a navigation controller of its own; with a shared one, the two screens could
    // not both be roots.
    EXPECT_NE(delegate->standardSearchVC()->navigationController(), delegate->globalSearchVC()->navigationController());
}

// Three servers on loopback: one that searches globally, one that cannot,
// and the account service, each subscribed with its capabilities known.
class SearchBarRoutingTest : public SearchMenusTest {
protected:
    // Order matters here: what a server can do is set before it starts and is asked, and the live
    // site points at the fake account service before the account server is made. The account
    // server is subscribed last and is left as the current one, so each test picks its own.
    void SetUp() override {
        SearchMenusTest::SetUp();
        can.playerModel().activate();
        cannot.playerModel().activate();
        account.server().playerModel().activate();
        // Denies the query for global search on this fake only; the other two keep their default
        // answer, which the routing test checks first.
        cannot.playerModel().setCan({"globalsearch", "items"}, false);
        ASSERT_TRUE(can.start());
        ASSERT_TRUE(cannot.start());
        ASSERT_TRUE(account.start());
        savedLive = HVSqueezeNetwork::liveSite();
        HVSqueezeNetwork::setLiveSite(
            {"127.0.0.1", account.port(), "127.0.0.1:" + std::to_string(account.port()), "localhost"});
        canServer = subscribed(HVServer::initWithURLString(can.baseURL()));
        cannotServer = subscribed(HVServer::initWithURLString(cannot.baseURL()));
        accountServer = subscribed(HVSqueezeNetwork::init());
        registerStandInSearchScreens();
        delegate->initSearchMenus();
    }
    // The delegate is released by the base before the live site is put back and the fakes stop, in
    // the reverse order of their start.
    void TearDown() override {
        SearchMenusTest::TearDown();
        HVSqueezeNetwork::setLiveSite(savedLive);
        account.stop();
        cannot.stop();
        can.stop();
    }
    // Makes the server current and waits until it is subscribed and has no capability query left
    // open. The dictionary check comes first so that a value not yet set, whose count could also
    // be zero, does not pass for an empty one.
    std::shared_ptr<HVServer> subscribed(std::shared_ptr<HVServer> server) {
        HVServer::setCurrentServer(server.get());
        EXPECT_TRUE(runUntil([&] {
            return server->notificationStream()->isSubscribed() && server->canQueries().isDictionary() &&
                   server->canQueries().count() == 0;
        }));
        return server;
    }
    // A nil mode removes the key instead of storing nil, which gives the state of a user who has
    // never chosen.
    static void storeMode(const Value& mode) {
        if (mode.isNil()) HovraAppAppDelegate::removeAppStateForKey("HovraSearchMode");
        else HovraAppAppDelegate::addAppState(mode, "HovraSearchMode");
    }

    FakeMusicServer can;
    FakeMusicServer cannot;
    FakeAccountService account;
    HVSqueezeNetwork::Site savedLive;
    std::shared_ptr<HVServer> canServer;
    std::shared_ptr<HVServer> cannotServer;
    std::shared_ptr<HVServer> accountServer;
};

TEST_F(SearchBarRoutingTest, TheModeAndTheServerChooseTheButtonAndWhereTheBarTypes) {
    // These three answers are what the table below rests on; if one were wrong, its rows would
    // test nothing.
    ASSERT_TRUE(canServer->canGlobalsearch());
    ASSERT_FALSE(cannotServer->canGlobalsearch());
    ASSERT_TRUE(accountServer->canGlobalsearch());
    struct Case {
        Value mode;
        HVServer* server;
        bool global;
    };
    // The mode decides only where the server leaves a choice. With nothing stored, a capable
    // server gets the global search; "local" turns it off there but not on the account service;
    // and "global" falls back to the local search on a server that cannot, or with no server at
    // all.
    const Case cases[] = {
        {Value(), canServer.get(), true},         {Value("global"), canServer.get(), true},
        {Value("local"), canServer.get(), false}, {Value("local"), accountServer.get(), true},
        {Value("global"), cannotServer.get(), false}, {Value("global"), nullptr, false},
    };
    for (const Case& c : cases) {
        storeMode(c.mode);
        HVServer::setCurrentServer(c.server);
        delegate->setGlobalSearchButton();
        std::string name = c.mode.description() + (c.server ? " on " + c.server->urlIdentity() : " without a server");
        // The button looks pressed, as Done, exactly when the bar types into the global search.
        EXPECT_EQ(delegate->globalSearchButton()->style(),
                  c.global ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered) << name;
        EXPECT_EQ(barTarget(), standIn(c.global ? delegate->globalSearchVC() : delegate->standardSearchVC())) << name;
    }
}

// On a server that searches globally each toggle switches; on the account
// service the global search stays, so each toggle stores "local" again.
TEST_F(SearchBarRoutingTest, EachToggleStoresTheOtherModeAndTheBarFollowsWhatTheServerAllows) {
    struct Case {
        HVServer* server;
        std::vector<std::pair<const char*, bool>> toggles;  // stored, then global
    };
    // A toggle stores the opposite of the search in use, not of the stored word. With nothing
    // stored, the server that cannot search globally is using the local search, so "global" is
    // stored; the search stays local, so the next toggle stores "global" again.
    const Case cases[] = {
        {canServer.get(), {{"local", false}, {"global", true}, {"local", false}}},
        {accountServer.get(), {{"local", true}, {"local", true}}},
        {cannotServer.get(), {{"global", false}, {"global", false}}},
    };
    for (const Case& c : cases) {
        // Each server starts with no stored mode, so the last one's toggles do not carry over.
        storeMode(Value());
        HVServer::setCurrentServer(c.server);
        delegate->setGlobalSearchButton();
        for (const auto& [stored, global] : c.toggles) {
            delegate->toggleGlobalSearchButton();
            EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("HovraSearchMode").stringValue(), stored)
                << c.server->urlIdentity();
            EXPECT_EQ(barTarget(), standIn(global ? delegate->globalSearchVC() : delegate->standardSearchVC()))
                << c.server->urlIdentity() << " " << stored;
        }
    }
}

// A mode changed under a typed text hands the bar over to the other
// search once, with the text: that search comes to the front where the one
// it replaces showed, and stays behind while another screen shows.
TEST_F(SearchBarRoutingTest, TheOtherModesSearchTakesTheTypedTextAndShowsWhereTheSearchShowed) {
    HVServer::setCurrentServer(canServer.get());
    // The mode and button are settled on local before the text is set, so the first toggle below
    // is a change to global under a typed text.
    storeMode(Value("local"));
    delegate->setGlobalSearchButton();
    delegate->searchBar()->setText("Кино");
    HVUINoTabBarController& tabs = delegate->tabBarController();
    // A controller that belongs to neither search stands for any other screen the user may be on.
    auto elsewhere = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    // The two toggles of a pass end in local mode again, so the second pass starts from the same
    // state as the first.
    for (bool searchShows : {true, false}) {
        SCOPED_TRACE(searchShows ? "the search shows" : "another screen shows");
        // Local, then global, then local again.
        const std::shared_ptr<ViewController> turns[] = {delegate->globalSearchVC(), delegate->standardSearchVC()};
        tabs.setSelectedViewController(searchShows ? delegate->standardSearchVC()->navigationController()->shared_from_this()
                                                   : elsewhere);
        for (const std::shared_ptr<ViewController>& taking : turns) {
            // Cleared before each toggle, so the list below holds only what this turn handed over.
            standIn(taking)->heard.clear();
            delegate->toggleGlobalSearchButton();
            // A menu change keeps the mode: nothing is handed over again.
            delegate->setGlobalSearchButton();
            // Exactly one entry is expected: a second one would mean that the repeated button
            // update had handed the text over again.
            EXPECT_EQ(standIn(taking)->heard, std::vector<std::string>{"handed Кино"}) << standIn(taking)->madeAs;
            // With the search showing, the front moves to the navigation controller of the search
            // taking over; otherwise the other screen must still be in front.
            EXPECT_EQ(tabs.shownViewController(), searchShows ? taking->navigationController() : elsewhere.get())
                << standIn(taking)->madeAs;
        }
    }
}

// The real search screens behind the bar: what is typed reaches the
// server as the local search's query or as its global search, as the mode
// and the server say.
class SearchScreensRoutingTest : public SearchBarRoutingTest {
protected:
    void SetUp() override {
        SearchBarRoutingTest::SetUp();
        if (HasFatalFailure()) return;
        BrowseScreens::registerAll();
        delegate->initSearchMenus();
    }
    // The first word of a command the server got since its records were
    // cleared, waited for up to the timeout.
    static bool got(FakeMusicServer& server, const std::string& first,
                    TimeInterval timeout = patience()) {
        return server.waitForCometdMessage(
            [&](const FakeBayeuxMessage& message) {
                // The second element of a request is the command as a list of words, and the first
                // of those is the command's name, such as "search".
                return message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == first;
            },
            timeout);
    }
};

TEST_F(SearchScreensRoutingTest, TypingAndSearchReachTheLocalOrTheGlobalSearchAsTheModeAndTheServerSay) {
    struct Case {
        Value mode;
        FakeMusicServer* fake;
        HVServer* server;
        const char* sent;
    };
    const Case cases[] = {
        {Value(), &can, canServer.get(), "globalsearch"},
        {Value("local"), &can, canServer.get(), "search"},
        {Value("global"), &cannot, cannotServer.get(), "search"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.description() + " on " + c.server->urlIdentity());
        storeMode(c.mode);
        HVServer::setCurrentServer(c.server);
        delegate->setGlobalSearchButton();
        // The screens hear of the server change.
        runUntil([] { return false; }, 0.2);
        // Cleared after the wait, so commands sent because of the server change are not taken for
        // those of the typing.
        c.fake->clearRecords();
        SearchBar& bar = *delegate->searchBar();
        // Emptied first, because the bar still holds "Study" from the case before and the same
        // text again might not count as a change.
        bar.setText("");
        bar.setText("Study");
        // The bar holds its delegate weakly, so a screen already gone would show here and not as a
        // null call on the next line.
        ASSERT_TRUE(bar.delegate().lock());
        bar.delegate().lock()->searchBarSearchButtonClicked(bar);
        EXPECT_TRUE(got(*c.fake, c.sent));
        // The other search must stay silent; this wait runs its full two seconds when the test
        // passes, hence the short timeout. The comparison goes through std::string to compare the
        // words and not the pointers.
        EXPECT_FALSE(got(*c.fake, std::string(c.sent) == "search" ? "globalsearch" : "search", 2.0));
    }
}

// A text typed before the mode changes is searched in the new mode, without
// the search button: the local search's query, or the global search.
TEST_F(SearchScreensRoutingTest, ATextTypedBeforeTheModeChangesIsSearchedInTheNewMode) {
    struct Case {
        const char* mode;
        const char* typed;
        const char* sent;
        const char* carrying;
    };
    // Each row names the mode typed in and what the switch must then send. "Study" typed in local
    // mode is toggled to global and goes out as "globalsearch" with "search:Study"; "Peer" typed
    // in global mode goes out as "search" with "term:Peer".
    const Case cases[] = {
        {"local", "Study", "globalsearch", "search:Study"},
        {"global", "Peer", "search", "term:Peer"},
    };
    HVServer::setCurrentServer(canServer.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed in the ") + c.mode + " mode");
        storeMode(Value(c.mode));
        delegate->setGlobalSearchButton();
        SearchBar& bar = *delegate->searchBar();
        bar.setText("");
        bar.setText(c.typed);
        // Cleared between typing and toggling, so that only commands sent from the switch on can
        // satisfy the wait.
        can.clearRecords();
        delegate->toggleGlobalSearchButton();
        EXPECT_TRUE(can.waitForCometdMessage([&](const FakeBayeuxMessage& message) {
            Value words = message.message["data"]["request"].objectAtIndex(1);
            // Name and text have to be in the same command; a search for something else does not
            // count.
            return words.objectAtIndex(0).stringValue() == c.sent && words.containsObject(Value(c.carrying));
        }));
    }
}

}  // namespace
}  // namespace hv
