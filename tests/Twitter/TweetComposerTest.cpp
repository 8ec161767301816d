/*
 * Tests the tweet composer from its proposed text to the status that reaches the fake service. The
 * rule behind most numbers is a limit of 140 UTF-16 units; a link that is switched on takes its
 * own length plus one unit for the line break before it. The composer is opened through the
 * registry as a form sheet, with the shortener faked so that a short link comes when a test
 * scripts or passes one. Posts are read after outstanding work has settled, so a tweet sent by
 * mistake would be seen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/TweetViewController.h"
#include "Classes/Twitter/TwitterScreens.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/Twitter/LoggedInTwitter.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The sign and the space take one UTF-16 unit each, so every proposal starts with 2 units used. In
// UTF-8 the same text is 4 bytes, which is why lengths here go through units() and not size().
const std::string kNote = "\u266A ";

// A web address of exactly that many characters.
std::string linkOfLength(size_t length) {
    // This start has 21 characters, so the length asked for must be at least 21: below that the
    // unsigned subtraction wraps round. For 30, nine letters are added.
    std::string link = "http://radio.example/";
    return link + std::string(length - link.size(), 'a');
}

// Gives a signed int, so that room minus text can be calculated and printed without unsigned
// wrap-around.
int units(const std::string& text) { return int(utf16Length(text)); }

// The composer presented as a form sheet over a window, logged in to the
// fake Twitter service, its links shortened by the fake shortener.
class TweetComposerTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        ASSERT_TRUE(twitter.start());
        ASSERT_TRUE(web.start());
        // Sends shortening requests to the local server. The returned registration is kept in a
        // member so that it lasts as long as the fixture.
        shortener = ServiceAddresses::setAddress(ServiceRole::Shortener, web.baseAddress());
        // By default no short link arrives, so the long one counts unless a test scripts a success
        // or passes a short link in itself.
        web.scriptShortener(FakeShortenerReply::Dropped);
        presenter = std::make_shared<ViewController>();
        presenter->view().setFrame(window->bounds());
        window->addSubview(presenter->viewPointer());
    }
    void TearDown() override {
        // The composer is released before the page that presented it, and both servers keep
        // running until outstanding work has settled.
        composer.reset();
        presenter.reset();
        LoggedInTwitter::settle();
        DrivenUITest::TearDown();
        twitter.stop();
        web.stop();
    }

    // The composer for the item, the one shown before closed first.
    TweetViewController& open(const Value& item) {
        if (composer) composer->dismissMe();
        advance(0.5);
        // The registry can make the composer by name only once the screens are registered, so this
        // comes before makeWithData().
        TwitterScreens::registerAll();
        // The registry returns a general view controller. The cast gives null for another class,
        // which the check below reports.
        composer = std::dynamic_pointer_cast<TweetViewController>(
            ViewControllerRegistry::makeWithData("TweetViewController", item));
        EXPECT_TRUE(composer);
        composer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        presenter->presentModalViewController(composer, true);
        advance(0.5);
        return *composer;
    }
    std::string text() { return composer->textView()->text(); }
    std::string counter() { return composer->charCount()->text(); }
    bool switchOn() { return composer->urlSwitch()->mode() == Value("on"); }
    std::vector<std::string> posted() {
        // A post travels asynchronously, so the list is read after settling. Read earlier, an
        // empty list would prove nothing.
        LoggedInTwitter::settle();
        return twitter.service.postedStatuses();
    }
    bool closed() { return presenter->modalViewController() == nullptr; }

    LoggedInTwitter twitter;
    FakeWebServices web;
    Registration shortener;
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<TweetViewController> composer;
};

TEST_F(TweetComposerTest, TheProposalFitsTheItemIntoTheRoomTheLinkLeaves) {
    const std::string longTitle(200, 'x');
    const std::string link30 = linkOfLength(30);
    // The room is what the text may use in total, note included; the counter shows the room less
    // the text. The last flag tells whether the person may still turn the link on or off.
    struct Case {
        const char* name;
        Value item;
        std::string proposal;
        bool linkShown;
        bool on;
        int room;
        bool switchable;
    };
    // With a link of 30 the room is 140 - 30 - 1 = 109, so 107 letters follow the note. A link of
    // 137 leaves 2, just enough for the note. A link of 138 would leave 1, so it stays off and its
    // switch is locked. With a remote title the link would fit but starts switched off, and the
    // person may turn it on.
    const Case cases[] = {
        {"text alone", Value::dictionary({{"text", "Hear this"}, {"title", "Song"}, {"artist", "Band"}}),
         kNote + "Hear this", false, false, 140, false},
        {"title and artist", Value::dictionary({{"title", "Song"}, {"artist", "Band"}}), kNote + "Song - Band", false,
         false, 140, false},
        {"long title, no artist", Value::dictionary({{"title", longTitle}, {"artist", "Band"}}),
         kNote + std::string(138, 'x'), false, false, 140, false},
        {"remote title: link off",
         Value::dictionary({{"title", "Live"}, {"remote_title", "Radio One"}, {"url", link30}}),
         kNote + "Live, Radio One", true, false, 140, true},
        {"link of 30", Value::dictionary({{"title", longTitle}, {"url", link30}}), kNote + std::string(107, 'x'), true,
         true, 109, true},
        {"link of 137", Value::dictionary({{"title", "Song"}, {"url", linkOfLength(137)}}), kNote, true, true, 2, true},
        {"link of 138: off", Value::dictionary({{"title", longTitle}, {"url", linkOfLength(138)}}),
         kNote + std::string(137, 'x'), true, false, 140, false},
    };
    for (const Case& c : cases) {
        open(c.item);
        EXPECT_EQ(text(), c.proposal) << c.name;
        EXPECT_EQ(!composer->urlLabel()->isHidden(), c.linkShown) << c.name;
        EXPECT_EQ(switchOn(), c.on) << c.name;
        // For "Song - Band" the text takes 2 + 11 = 13 units, so the counter shows 127; a title
        // cut to fill the room gives 0.
        EXPECT_EQ(counter(), std::to_string(c.room - units(c.proposal))) << c.name;
        EXPECT_EQ(composer->charCount()->accessibilityValue(), counter()) << c.name;
        EXPECT_EQ(composer->urlSwitch()->isEnabled(), c.switchable) << c.name;
    }
}

// Characters beyond the basic plane take two units; a cut never leaves half of one.
TEST_F(TweetComposerTest, ACutCountsUtf16UnitsAndKeepsCharactersWhole) {
    std::string faces;
    // Each face lies beyond the basic plane and takes two units, so the title has 200 and must be
    // cut.
    for (int n = 0; n < 100; ++n) faces += "\U0001F600";
    open(Value::dictionary({{"title", faces}, {"url", linkOfLength(30)}}));
    std::string proposal = text();
    EXPECT_TRUE(isValidUtf8(proposal));
    // The link leaves 109 units and the note takes 2. The odd number 107 would split the 54th
    // face, so 53 are kept, and the unit left over is the 1 on the counter.
    EXPECT_EQ(units(proposal), 2 + 106) << "107 units of room hold 53 faces";
    EXPECT_EQ(counter(), "1");
}

TEST_F(TweetComposerTest, TheLengthRuleRefusesTextBeyondTheRoomAndLocksTheSwitchOnceTheLinkNoLongerFits) {
    open(Value::dictionary({{"title", "Song"}, {"url", linkOfLength(100)}}));
    // Room with the link: 39; "♪ Song" takes 6.
    ASSERT_TRUE(switchOn());
    // Fills the room exactly: 39 units less the 6 already there leave 33.
    ASSERT_TRUE(driver->typeText(std::string(33, 'a')));
    EXPECT_EQ(counter(), "0");
    EXPECT_TRUE(composer->changed());
    // The typing itself succeeds, since the key reaches the text view. The refusal shows in the
    // unchanged length and counter.
    EXPECT_TRUE(driver->typeText("b"));
    EXPECT_EQ(units(text()), 39) << "refused";
    EXPECT_EQ(counter(), "0");

    ASSERT_TRUE(driver->tap(*composer->urlSwitch()));
    EXPECT_FALSE(switchOn());
    // Without the link the whole 140 is available again, and 140 - 39 = 101.
    EXPECT_EQ(counter(), "101");
    // The 40th unit is allowed now that the link is off, but it exceeds the 39 the link would
    // leave, so the link cannot be turned back on.
    ASSERT_TRUE(driver->typeText("c"));
    EXPECT_FALSE(composer->urlSwitch()->isEnabled()) << "the link no longer fits";
    composer->textView()->setText(std::string(10, 'd'));
    // The text was set from code, so the test runs the length rule itself with the new length. Ten
    // units leave space for the link, which unlocks the switch but does not turn it on: the
    // counter is 140 - 10 = 130.
    EXPECT_TRUE(composer->checkText(10));
    EXPECT_TRUE(composer->urlSwitch()->isEnabled());
    EXPECT_EQ(counter(), "130");
}

TEST_F(TweetComposerTest, AShortLinkBeforeAnEditGivesANewProposalAfterAnEditOnlyMoreRoom) {
    const std::string longTitle(200, 'x');
    const std::string link = linkOfLength(100);
    open(Value::dictionary({{"title", longTitle}, {"url", link}}));
    EXPECT_EQ(text(), kNote + std::string(37, 'x'));

    // The second argument names the long link that was shortened. It differs from the composer's
    // own link, so the answer must change nothing.
    composer->processShortyURL("http://bit.ly/other", linkOfLength(90));
    EXPECT_EQ(text(), kNote + std::string(37, 'x')) << "another link's short form is ignored";
    EXPECT_EQ(counter(), "0");

    composer->processShortyURL("http://bit.ly/abc", link);
    // The short link has 17 characters, which leaves 140 - 17 - 1 = 122 units. Less the note, that
    // is 120 letters of the title instead of 37.
    EXPECT_EQ(text(), kNote + std::string(137 - 17, 'x'));
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(composer->urlLabel()->text(), link) << "the label keeps the long link";

    open(Value::dictionary({{"title", longTitle}, {"url", link}}));
    // This counts as an edit by the person. From here on the text belongs to them, and a late
    // short link may no longer replace it.
    composer->addHash();
    std::string edited = text();
    composer->processShortyURL("http://bit.ly/abc", link);
    EXPECT_EQ(text(), edited);
    // The counter still gains from the shorter link: 139 is the limit less the line break, from
    // which the 17 of the link and the edited text are taken.
    EXPECT_EQ(counter(), std::to_string(139 - 17 - units(edited)));
}

TEST_F(TweetComposerTest, TweetSendsTheTextAndTheShortLinkOnItsOwnLineOnce) {
    web.scriptShortener(FakeShortenerReply::Success, "http://bit.ly/hovra1");
    open(Value::dictionary({{"title", "Song"}, {"artist", "Band"}, {"url", "http://radio.example/live.mp3"}}));
    // The short link arrives after the page is open. Tweeting before it is there would send the
    // long link instead.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return !composer->linkShareData()["shortyUrl"].string().empty(); }, kPatience));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Tweet")));
    // A second request right after the tap must send nothing more; the single entry in the list
    // below proves it.
    composer->tweet();
    EXPECT_EQ(posted(), std::vector<std::string>{kNote + "Song - Band\nhttp://bit.ly/hovra1"});
    advance(0.5);
    EXPECT_TRUE(closed());
}

TEST_F(TweetComposerTest, WithoutAShortLinkTheLongOneIsSentAndASwitchedOffLinkIsNot) {
    open(Value::dictionary({{"title", "Song"}, {"url", "http://radio.example/live.mp3"}}));
    // Gives the dropped shortening request time to end, so the composer tweets knowing that no
    // short link came.
    LoggedInTwitter::settle();
    composer->tweet();
    // Opening the next composer closes the one before, and the list at the end collects the posts
    // of both in order.
    open(Value::dictionary({{"title", "Other"}, {"url", "http://radio.example/live.mp3"}}));
    ASSERT_TRUE(driver->tap(*composer->urlSwitch()));
    composer->tweet();
    EXPECT_EQ(posted(), (std::vector<std::string>{kNote + "Song\nhttp://radio.example/live.mp3", kNote + "Other"}));
}

// Only "Tweet" posts. Escape, which ends the editing on the desktop, keeps
// the draft on the page; a page closed by Cancel or from outside sends
// nothing.
TEST_F(TweetComposerTest, OnlyTheTweetButtonPostsEscapeAndLeavingThePageDoNot) {
    // A way to leave the draft, and whether the page closes by it.
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool closes;
    };
    // The actions capture by reference and run after open(), so they work on the composer of their
    // own round.
    const Case cases[] = {
        {"Escape", [&] { window->endEditing(false); }, false},
        {"Cancel", [&] { ASSERT_TRUE(driver->tap(*driver->findByLabel("Cancel"))); }, true},
        {"closed from outside", [&] { presenter->dismissModalViewControllerAnimated(true); }, true},
    };
    for (const Case& c : cases) {
        open(Value::dictionary({{"title", "Draft"}}));
        ASSERT_TRUE(driver->typeText(" unsent")) << c.name;
        c.leave();
        advance(0.5);
        EXPECT_EQ(closed(), c.closes) << c.name;
        // The fixture still holds the composer after it has closed, so its draft can be read in
        // all three cases.
        EXPECT_EQ(text(), kNote + "Draft unsent") << c.name;
        EXPECT_TRUE(posted().empty()) << c.name;
    }

    open(Value::dictionary({{"title", "Song"}}));
    // Ends the editing first and then tweets, to show that Escape neither posts nor prevents the
    // later post.
    window->endEditing(false);
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Tweet")));
    EXPECT_EQ(posted(), std::vector<std::string>{kNote + "Song"});
    advance(0.5);
    EXPECT_TRUE(closed());
}

TEST_F(TweetComposerTest, AnEmptyTweetIsRefusedWithAnAlert) {
    open(Value());
    // Clears the field completely, so that not even the proposed note is left to send.
    composer->textView()->setText("");
    composer->tweet();
    advance(0.5);
    EXPECT_NE(driver->findByText("Your tweet is empty!"), nullptr);
    // The page closes even though nothing is sent, and the alert remains to tell the person why.
    EXPECT_TRUE(closed());
    EXPECT_TRUE(posted().empty());
}

}  // namespace
}  // namespace hv
