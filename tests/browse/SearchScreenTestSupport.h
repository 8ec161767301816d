#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/UI/SearchBar.h"
#include "TrackScreenTestSupport.h"

namespace hv {

// A search screen shown in a tab, the delegate of a search bar on the
// window; the queries it sends are read back from the wire.
template <class Screen>
class SearchScreenTest : public TrackScreensTest {
protected:
    void SetUp() override {
        TrackScreensTest::SetUp();
        if (HasFatalFailure()) return;
        bar->setFrame({0, 0, 300, SearchBar::kHeight});
        window->addSubview(bar);
        screen = makeScreen();
        bar->setDelegate(screen);
        showInTab(screen);
    }
    void TearDown() override {
        bar->removeFromSuperview();
        TrackScreensTest::TearDown();
    }
    virtual std::shared_ptr<Screen> makeScreen() = 0;

    // The commands beginning with one of the words sent since the last
    // call, once that many have come and the screen's list is complete
    // (a moment later, so that nothing more is on its way).
    std::vector<Value> sentSince(const std::set<std::string>& firstWords, size_t expected) {
        std::vector<Value> sent;
        auto arrived = [&] {
            advance(0.1);
            sent.clear();
            for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
                if (message.channel != "/slim/request") continue;
                Value command = message.message["data"]["request"].objectAtIndex(1);
                if (firstWords.count(command.objectAtIndex(0).stringValue())) sent.push_back(command);
            }
            HVBaseList* list = screen->list();
            return sent.size() >= expected && (expected == 0 || (list && list->state() == HVBaseList::StateComplete));
        };
        EXPECT_TRUE(runUntil(arrived));
        runUntil([] { return false; }, 0.2);
        arrived();
        fake.clearRecords();
        window->layoutIfNeeded();
        return sent;
    }

    std::shared_ptr<SearchBar> bar = std::make_shared<SearchBar>();
    std::shared_ptr<Screen> screen;
};

}  // namespace hv
