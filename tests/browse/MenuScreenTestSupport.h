#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVMenuPad.h"
#include "Classes/browse/MenuContextScreens.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/server/QuietClient.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/TestData.h"
#include "tests/tablescreen/ListScreenTestSupport.h"

namespace hv {

inline Value words(std::initializer_list<Value> items) { return Value::array(items); }
inline Value item(std::initializer_list<Value::Entry> entries) { return Value::dictionary(entries); }
// A name of that many characters, each the given one (of any script).
inline std::string repeated(const std::string& character, int times) {
    std::string text;
    for (int n = 0; n < times; ++n) text += character;
    return text;
}

// A screen the test registers by class name, to stand for the system's own screens.
class StubScreen : public ViewController {
public:
    StubScreen(std::string title, Value argument) : title(std::move(title)), argument(std::move(argument)) {}
    std::string title;
    Value argument;
};

// Menu screens in the tab container, the fake server's player "Kitchen"
// current, the real context-menu screens installed; the commands the
// screens send are read back from the wire.
class MenuScreenTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        if (HasFatalFailure()) return;
        menusHook = MenuContextScreens::installShared();
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() != nullptr; }));
    }
    void TearDown() override {
        // The screens a test registered by class name, its stand-ins and
        // the browse screens, go with it.
        ViewControllerRegistry::resetForTesting();
        ListScreenTest::TearDown();
    }

    static Value menuData(const Value& items, const Value& extra = Value()) {
        Value data = Value::dictionary({{"count", int(items.count())}, {"offset", 0}, {"item_loop", items}});
        if (extra.isDictionary()) data.addEntriesFromDictionary(extra);
        return data;
    }
    // A data menu of the items shown in a tab, its rows delivered.
    std::shared_ptr<BVMenuPad> shownMenu(const Value& items, const Value& extra = Value()) {
        auto screen = BVMenu::initWithData<BVMenuPad>("Level", menuData(items, extra), BVMenu::kCommandSort);
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    // The reply of a recorded exchange in tests/data.
    static Value capturedResult(const std::string& name) { return readTestJSON(name)["reply"]["result"]; }

    static Value rowWithText(const Value& rows, const std::string& text) {
        for (const Value& row : rows.items())
            if (row["text"].stringValue() == text) return row;
        return Value();
    }

    NavigationController& column() { return *navigations.back(); }
    ViewController* top() { return column().topViewController(); }
    static void select(BVMenu& screen, int row) { screen.didSelectRowAtIndexPath(screen.tableView(), IndexPath{0, row}); }
    // The screen shown in the popover the screen opened; nullptr without one.
    static ViewController* popoverScreen(BVBase& screen) {
        PopoverController* popover = screen.contextMenuPopover();
        if (!popover || !popover->isPopoverVisible()) return nullptr;
        auto* wrapper = dynamic_cast<NavigationController*>(popover->contentViewController().get());
        return wrapper ? wrapper->topViewController() : nullptr;
    }

    // The screen's context menu shows in a popover pointing left at the
    // view; the popover is then closed.
    void expectMenuPointingLeftAt(BVBase& screen, View& anchor) {
        PopoverController* popover = screen.contextMenuPopover();
        ASSERT_TRUE(popover && popover->isPopoverVisible());
        EXPECT_EQ(popover->arrowDirection(), PopoverArrowLeft);
        EXPECT_EQ(popover->anchorRect(), anchor.convertRectTo(anchor.bounds(), nullptr));
        popover->dismissPopoverAnimated(false);
        popover->tellDidDismiss();
        advance(0.1);
    }

    // The commands (their words) the action sent to the current player, but
    // the status, preference and main-menu queries made by the model itself.
    // Each command travels in a POST of its own, and POSTs may reach the
    // server in any order: the action's are the ones numbered before a
    // marker sent right after it, and all have arrived once every exchange
    // started since has ended. What the model asks once the server answered
    // is numbered after the marker.
    std::vector<Value> sentBy(const std::function<void()>& action) {
        EXPECT_TRUE(quiet());  // what the model asks by itself has gone
        fake.clearRecords();
        const size_t held = URLConnection::unfinishedOnCurrentThread();
        action();
        const int marker = HVPlayer::currentPlayer()->requestCMD(words({"marker"}));
        EXPECT_TRUE(fake.waitFor([&] { return exchangesEnded(held); }));
        std::vector<std::pair<int, Value>> numbered;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            int id = message.message["id"].intValue();
            if (message.channel != "/slim/request" || id >= marker) continue;
            Value command = message.message["data"]["request"].objectAtIndex(1);
            std::string first = command.objectAtIndex(0).stringValue();
            if (first != "status" && first != "serverstatus" && first != "menu" && first != "playerpref")
                numbered.emplace_back(id, command);
        }
        std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Value> sent;
        for (auto& [id, command] : numbered) sent.push_back(std::move(command));
        return sent;
    }

    FakeMenus fakeMenus{fake};
};

}  // namespace hv
