/*
 * Checks sharing an item by mail, first the text and then the screen. The body tests call mailBody
 * directly and compare the whole string: opening, description, links, footer. The screen tests go
 * through a menu's share entries to the modal composer and read the resulting mailto: link from
 * the application's list of opened URLs. Whether mail can be sent is forced by a process-wide test
 * setting, which SetUp makes true and TearDown takes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/browse/BVRadios.h"
#include "Classes/sharing/HVShareMailComposer.h"
#include "Classes/sharing/SharingScreens.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/browse/MenuScreenTestSupport.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {

namespace {

const std::string kOpening = "This is what I'm listening to right now:\n\n";
const std::string kFooter = "\n\nSent using Hovra for iPad, " + std::string(HVShareMailComposer::kMakerWebAddress);

// A mailto: body writes its line breaks as CRLF, while mailBody uses "\n". The search resumes at
// at + 2, behind the inserted pair; from at + 1 it would find the same "\n" again and never end.
// "a\nb" has its break at 1, becomes "a\r\nb", and the search goes on from 3. The text must not
// hold CRLF already, or its "\r" would be doubled.
std::string withCrlf(std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\r\n");
    return text;
}

TEST(ShareMailBodyTest, TheBodyDescribesTheItemAndEndsWithTheFooter) {
    struct Case {
        const char* what;
        Value item;
        // No value means that mailBody must return no body at all, not an empty one.
        std::optional<std::string> description;
    };
    // The separators belong to the part they introduce, so an album alone keeps its leading space
    // in " from Kind of Blue". A null title counts as absent, and a url by itself is not enough
    // for a mail.
    const std::vector<Case> cases = {
        {"text verbatim, whatever else", Value::dictionary({{"text", "Radio One & Two"}, {"title", "T"}, {"artist", "A"}}),
         "Radio One & Two"},
        {"artist, title, album", Value::dictionary({{"title", "Mrs Robinson"}, {"artist", "Simon & Garfunkel"}, {"album", "Bookends"}}),
         "Simon & Garfunkel. Mrs Robinson from Bookends"},
        {"a remote title instead of the album",
         Value::dictionary({{"title", "News"}, {"artist", "BBC"}, {"remote_title", "Radio 4"}, {"album", "unused"}}),
         "BBC. News\n Radio 4"},
        {"a title alone", Value::dictionary({{"title", "Alone"}}), "Alone"},
        {"an album alone", Value::dictionary({{"album", "Kind of Blue"}}), " from Kind of Blue"},
        {"a number as a title", Value::dictionary({{"title", 1999}}), "1999"},
        {"nothing to tell", Value::dictionary({{"url", "http://example.org/a.mp3"}, {"title", Value::null()}}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::string> body = HVShareMailComposer::mailBody(c.item);
        // Once both sides agree on having a value, a body guarantees a description, so
        // dereferencing c.description below is valid.
        ASSERT_EQ(body.has_value(), c.description.has_value());
        if (body) {
            EXPECT_EQ(*body, kOpening + *c.description + kFooter);
        }
    }
}

TEST(ShareMailBodyTest, TheLinkFollowsTheDescriptionWithItsHovraFormUnlessItIsOne) {
    Value web = Value::dictionary({{"title", "Song"}, {"url", "http://example.org/song.mp3"}});
    // Comparing the optional itself with a string makes a missing body an ordinary failure instead
    // of a dereference of nothing.
    EXPECT_EQ(HVShareMailComposer::mailBody(web),
              kOpening + "Song\n\nhttp://example.org/song.mp3\nhovra://http://example.org/song.mp3" + kFooter);
    // A link the services cannot show on the web is shared in the program's form alone.
    Value own = Value::dictionary({{"title", "Song"}, {"url", "napster://Tra.123.wma"}});
    EXPECT_EQ(HVShareMailComposer::mailBody(own), kOpening + "Song\n\nhovra://napster://Tra.123.wma" + kFooter);
    // A file has no public link.
    Value file = Value::dictionary({{"title", "Song"}, {"url", "file:///music/song.mp3"}});
    EXPECT_EQ(HVShareMailComposer::mailBody(file), kOpening + "Song" + kFooter);
}

// A menu's share entry opens the composer as a form sheet over the tabs;
// Send hands the mail to the desktop as a mailto: link and the sheet goes.
class ShareMailComposerTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SharingScreens::registerAll();
        // Forced so that the outcome does not depend on a mail program being set up on the machine
        // running the tests.
        MailComposeViewController::setCanSendMailForTesting(true);
    }
    void TearDown() override {
        // This setting and the registry are static and outlive the fixture, so both are put back
        // for the tests that follow.
        MailComposeViewController::setCanSendMailForTesting(std::nullopt);
        ViewControllerRegistry::resetForTesting();
        MenuScreenTest::TearDown();
    }
    // Null when no sheet is up, but also when the modal screen is of another class; tests that
    // expect no sheet therefore ask modalViewController itself.
    HVShareMailComposer* shownComposer() { return dynamic_cast<HVShareMailComposer*>(tabs().modalViewController().get()); }
    // "Share this..." of a menu, then its "Share by Mail".
    void tapShareByMail(const Value& item) {
        // An ASSERT failing in this helper leaves only the helper, which is why the callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        auto menu = shownMenu(Value::array({BVRadios::shareCommandDict(item)}));
        ASSERT_TRUE(menu);
        for (const char* text : {"Share this...", "Share by Mail"}) {
            // The share entries' level fills once its rows are sorted.
            ASSERT_TRUE(runUntil([&] {
                // Time passes only on the driven clock, so each poll has to move it on for delayed
                // work to happen.
                advance(0.1);
                return driver->findByText(text) != nullptr;
            })) << text;
            ASSERT_TRUE(driver->tap(*driver->findByText(text))) << driver->problem();
        }
        advance(0.5);
    }
    // The application object is shared, so tests compare this with a count taken beforehand
    // instead of expecting a fixed number.
    size_t openedCount() const { return SharedApplication::shared().openedURLs().size(); }
};

TEST_F(ShareMailComposerTest, SendHandsTheSubjectAndBodyToTheDesktopAndTheSheetGoes) {
    // The accented letter and the "&" and "=" in the address would break the link if they went
    // into it unescaped.
    Value track = Value::dictionary(
        {{"title", "Caf\u00e9 del Mar"}, {"artist", "Energy 52"}, {"album", "Caf\u00e9 del Mar"}, {"url", "http://example.org/t.mp3?a=1&b=2"}});
    ASSERT_NO_FATAL_FAILURE(tapShareByMail(track));
    HVShareMailComposer* composer = shownComposer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_EQ(composer->navigationBar().tintColor(), Color::rgb255(145, 181, 225));
    EXPECT_NE(driver->findByText("My Music Discovery"), nullptr);

    size_t before = openedCount();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Send"))) << driver->problem();
    // Fatal, because back() below is this test's link only if exactly one was added.
    ASSERT_EQ(openedCount(), before + 1);
    std::string link = SharedApplication::shared().openedURLs().back();
    EXPECT_TRUE(link.starts_with("mailto:?subject=My%20Music%20Discovery&body=")) << link;
    // find_first_of looks for single bytes, so the accented letter, two bytes in UTF-8, makes it
    // catch either of them left raw.
    EXPECT_EQ(link.find_first_of(" \n\r\u00e9"), std::string::npos) << link;
    EXPECT_EQ(percentDecoded(queryField(link, "subject")), "My Music Discovery");
    // A bare "&" from the track's address would end the body field at "a=1", so equality with the
    // full body also proves the escaping.
    EXPECT_EQ(percentDecoded(queryField(link, "body")), withCrlf(*HVShareMailComposer::mailBody(track)));
    advance(0.5);
    EXPECT_FALSE(tabs().modalViewController());
}

TEST_F(ShareMailComposerTest, CancelSendsNothingAndTheSheetGoes) {
    // A text alone is enough for a body, so the composer does open and there is a Cancel to tap.
    ASSERT_NO_FATAL_FAILURE(tapShareByMail(Value::dictionary({{"text", "Radio"}})));
    ASSERT_NE(shownComposer(), nullptr);
    size_t before = openedCount();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Cancel"))) << driver->problem();
    advance(0.5);
    EXPECT_EQ(openedCount(), before);
    EXPECT_FALSE(tabs().modalViewController());
}

TEST_F(ShareMailComposerTest, NothingToShareOrNoMailProgramPresentsNothing) {
    // An item that tells nothing, and no item at all.
    ASSERT_NO_FATAL_FAILURE(tapShareByMail(Value::dictionary({{"url", "http://example.org/a.mp3"}})));
    EXPECT_FALSE(tabs().modalViewController());
    EXPECT_EQ(HVShareMailComposer::initWithData(Value()), nullptr);
    // Having nothing to share is silent; the alert is kept for the case where mail is unavailable.
    EXPECT_EQ(driver->findByText("Mail Error"), nullptr);

    MailComposeViewController::setCanSendMailForTesting(false);
    // This item does have a body, so the null result comes from the mail setting alone. The call
    // also raises the alert checked below.
    EXPECT_EQ(HVShareMailComposer::initWithData(Value::dictionary({{"text", "Radio"}})), nullptr);
    advance(0.5);
    View* title = driver->findByText("Mail Error");
    ASSERT_NE(title, nullptr);
    EXPECT_NE(driver->findByText("Mail is disabled on this device"), nullptr);
    // The alert does not count as the tabs' modal screen, so this still shows that no composer
    // came up.
    EXPECT_FALSE(tabs().modalViewController());
    ASSERT_TRUE(driver->tap(*driver->findByText("OK"))) << driver->problem();
    advance(0.5);
    EXPECT_EQ(driver->findByText("Mail Error"), nullptr);
}

}  // namespace

}  // namespace hv
