/*
 * Drives the mail form as a user would and checks what leaves it: the links in the shared
 * application's list of opened URLs, and the result its delegate hears. The first fixture prepares
 * a composer with recipients and a subject; each test then presents it and ends it by a tap or a
 * direct call. The second fixture sets up a display and asks whether mail can be sent at all,
 * which depends on the environment, the installed handler and a test override.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DesktopMailHandler.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TextField.h"
#include "UITestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {

namespace {

struct MailFinishRecord : MailComposeViewControllerDelegate {
    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) override {
        results.push_back(result);
        // The composer does not close itself. This call takes the sheet down, so without a living
        // delegate it stays up.
        controller.dismissModalViewControllerAnimated(true);
    }
    std::vector<MailComposeResult> results;
};

class MailComposerTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        presenter = std::make_shared<ViewController>();
        presenter->view().setFrame(window->bounds());
        window->addSubview(presenter->viewPointer());
        composer = std::make_shared<MailComposeViewController>();
        // The fixture holds the only lasting reference to the record, so resetting it there makes
        // the delegate go away.
        composer->setMailComposeDelegate(record);
        composer->setToRecipients({"help@example.org", "second@example.org"});
        composer->setSubject("I Need Help & More?");
        composer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    }
    void TearDown() override {
        composer.reset();
        presenter.reset();
        DrivenUITest::TearDown();
    }
    size_t openedCount() const { return SharedApplication::shared().openedURLs().size(); }

    std::shared_ptr<MailFinishRecord> record = std::make_shared<MailFinishRecord>();
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<MailComposeViewController> composer;
};

TEST_F(MailComposerTest, SendHandsWhatTheFormHoldsToTheDesktopAsOneMailtoLink) {
    // The body mixes three kinds of line end, "\n", "\r\n" and "\r". Each must come out as one
    // %0D%0A in the link.
    ASSERT_TRUE(composer->setMessageBody("Dear Support,\n\r\nline two: 100% sure\rend", false));
    presenter->presentModalViewController(composer, true);
    advance(0.5);

    // Laid out for the sheet: the fields and the message fill its width.
    View* to = driver->findByLabel("To");
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->convertRectTo(to->bounds(), window.get()).maxX(), composer->view().frame().maxX() - 20);
    EXPECT_EQ(driver->findByLabel("Message")->frame().size.width, composer->view().frame().size.width);

    // What the user types joins what the program filled in.
    static_cast<TextField*>(to)->setText("help@example.org, ,third@example.org ");
    size_t before = openedCount();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Send"))) << driver->problem();

    ASSERT_EQ(openedCount(), before + 1);
    // The subject's "&" and "?" must be escaped: a bare "&" would end the subject and start
    // another field.
    EXPECT_EQ(SharedApplication::shared().openedURLs().back(),
              "mailto:help@example.org,third@example.org?subject=I%20Need%20Help%20%26%20More%3F"
              "&body=Dear%20Support%2C%0D%0A%0D%0Aline%20two%3A%20100%25%20sure%0D%0Aend");
    EXPECT_EQ(record->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    // The delegate dismisses with animation, so the clock must run before the sheet counts as
    // gone.
    advance(0.5);
    EXPECT_FALSE(presenter->modalViewController());
}

TEST_F(MailComposerTest, CancelOpensNothingAndAnHtmlBodyIsRefused) {
    EXPECT_FALSE(composer->setMessageBody("<b>bold</b>", true));
    presenter->presentModalViewController(composer, true);
    advance(0.5);
    EXPECT_EQ(driver->findByText("<b>bold</b>"), nullptr);
    size_t before = openedCount();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Cancel"))) << driver->problem();
    EXPECT_EQ(openedCount(), before);
    EXPECT_EQ(record->results, std::vector<MailComposeResult>{MailComposeResult::Cancelled});
}

TEST_F(MailComposerTest, AGoneDelegateHearsNothing) {
    presenter->presentModalViewController(composer, false);
    // From here both ways of ending the form run without a delegate.
    record.reset();
    composer->cancel();
    composer->send();
    EXPECT_TRUE(presenter->modalViewController()) << "nobody left to dismiss it";
}

// The desktop's answer comes from its mailto: handler, as GIO finds it in
// the XDG directories; without a display there is no desktop to ask.
class MailHandlerTest : public testing::Test {
protected:
    // The process's later cases see the display the process began with.
    ScopedEnvironment desktop{{"DISPLAY", ":77"}, {"HOVRA_HEADLESS", std::nullopt}};
};

TEST_F(MailHandlerTest, MailCanBeSentWhereTheDesktopHasAMailtoHandler) {
    DesktopMailHandler handler("true");
    ASSERT_TRUE(handler.isInstalled());
    EXPECT_TRUE(MailComposeViewController::canSendMail());
    // The handler is still installed and DISPLAY still set, so the changed answer shows that the
    // environment is read at each call.
    setenv("HOVRA_HEADLESS", "1", 1);
    EXPECT_FALSE(MailComposeViewController::canSendMail());
    MailComposeViewController::setCanSendMailForTesting(true);
    EXPECT_TRUE(MailComposeViewController::canSendMail());
    // The override is static and would carry over into later tests if it were left set.
    MailComposeViewController::setCanSendMailForTesting(std::nullopt);
}

// The fixture supplies the display, so only the lack of a handler can make this false.
TEST_F(MailHandlerTest, NoMailtoHandlerMeansNoMail) { EXPECT_FALSE(MailComposeViewController::canSendMail()); }

}  // namespace

}  // namespace hv
