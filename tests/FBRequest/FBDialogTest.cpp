// The web dialog: its place over the window, its parts, the bounce and
// fade, the redirects that end it, links, rotation and its look.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/FBRequest/FBDialog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TouchGlowView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/FBRequest/FBDialogTestSupport.h"

namespace hv {
namespace {

// Opens dialogs straight on a path of the fake site, without going through the Facebook object,
// and has them report to the fixture's recorder.
class FBDialogTest : public FacebookUITest {
protected:
    std::shared_ptr<FBDialog> showDialog(const std::string& path, Value params = Value::dictionary()) {
        auto dialog = std::make_shared<FBDialog>(site.baseAddress() + path, params, dialogDelegate);
        dialog->show();
        return dialog;
    }
};

TEST_F(FBDialogTest, SitsCentredAboveABackgroundThatTakesEveryTouch) {
    auto dialog = showDialog("/");
    advance(1.0);
    // Centred in the 1024 by 768 window: (1024 - 594) / 2 is 215 and (768 - 440) / 2 is 164.
    EXPECT_EQ(dialog->frame(), (Rect{215, 164, 594, 440}));
    const auto& layers = window->subviews();
    // The last subview lies in front, so the background must come directly before the dialog to
    // cover everything else and leave the dialog free.
    ASSERT_GE(layers.size(), 2u);
    EXPECT_EQ(layers.back().get(), dialog.get()) << "above everything";
    EXPECT_EQ(layers[layers.size() - 2].get(), &dialog->modalBackgroundView());
    EXPECT_EQ(dialog->modalBackgroundView().frame(), window->frame());
    // The last point is one to the left of the dialog's edge at 215, so the background must take
    // touches right up to the dialog.
    for (Point outside : {Point{5, 5}, Point{1000, 700}, Point{214, 400}})
        EXPECT_EQ(window->hitTest(outside), &dialog->modalBackgroundView()) << outside.x << "," << outside.y;
    EXPECT_EQ(dialog->webView().frame().origin, (Point{11, 10 + dialog->titleLabel().frame().size.height}));

    // Upright, the window is 768 by 1024 and the dialog's sides swap, which swaps the two margins
    // as well. TearDown turns the screen back.
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    auto upright = showDialog("/");
    advance(1.0);
    EXPECT_EQ(upright->frame(), (Rect{164, 215, 440, 594}));
}

TEST_F(FBDialogTest, BouncesInShowingThePageSnapshotAndFadesOutWhenClosed) {
    auto dialog = showDialog("/");
    // A tenth of a second is still inside the bounce, so the transform has not settled.
    advance(0.1);
    EXPECT_FALSE(dialog->presentationTransform().isIdentity());
    EXPECT_FALSE(dialog->webView().nativeMayShow()) << "a growing page shows as its snapshot";
    ASSERT_TRUE(waitForPage(*dialog, "Facebook"));
    advance(1.0);
    EXPECT_TRUE(dialog->presentationTransform().isIdentity());
    EXPECT_TRUE(dialog->webView().nativeMayShow()) << "at rest the page itself shows";

    EXPECT_EQ(driver->findByText("Facebook"), &dialog->titleLabel()) << "the page is titled so too";
    View* close = driver->findByLabel(FBDialog::kCloseLabel);
    ASSERT_EQ(close, &dialog->closeButton());
    // The press is held without a release, because the glow has to be seen before the release
    // closes the dialog.
    ASSERT_TRUE(driver->press(*close));
    EXPECT_TRUE(std::ranges::any_of(close->subviews(), [](const auto& view) {
        return dynamic_cast<TouchGlowView*>(view.get()) != nullptr;
    })) << "the held button shows the touch";
    driver->release();
    // Closing tells the delegate twice, first by the call that takes a URL, here without one, and
    // then by the plain call.
    EXPECT_EQ(dialogDelegate->events, (std::vector<std::string>{"not complete with none", "not complete"}));
    // This catches the fade partway; gone() then advances far enough for it to finish.
    advance(0.1);
    EXPECT_LT(dialog->presentationAlpha(), 1.0);
    EXPECT_FALSE(dialog->webView().nativeMayShow()) << "a fading page shows as its snapshot";
    EXPECT_TRUE(gone(*dialog));
    dialog->cancel();
    EXPECT_EQ(dialogDelegate->events.size(), 2u) << "a dismissed dialog tells nothing more";
}

TEST_F(FBDialogTest, FeedDialogCarriesTheSessionAndEndsByItsRedirects) {
    // The token given here is the one the dialog's request must carry as access_token below.
    facebook->fbDialogLogin("T/1", kFacebookDistantFuture);
    // Each round opens a new dialog and ends it with one button, paired with the two events its
    // redirect should cause.
    for (const auto& [button, events] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             // The Location as the headless engine resolves it: with a path.
             {"Share", {"complete with fbconnect://success/?post_id=1", "complete"}},
             {"Cancel", {"not complete with fbconnect://cancel/", "not complete"}}}) {
        // The recorder is shared by the rounds, so the events of the first would otherwise count
        // in the second.
        dialogDelegate->events.clear();
        // The message must reach the site unchanged, while display is given a value that the
        // client has to overwrite.
        facebook->dialog("feed", Value::dictionary({{"message", "Now playing"}, {"display", "page"}}), dialogDelegate);
        auto dialog = facebook->fbDialog();
        ASSERT_TRUE(waitForPage(*dialog, "Post to Your Wall"));
        EXPECT_EQ(site.lastParam("/dialog/feed", "message"), "Now playing");
        EXPECT_EQ(site.lastParam("/dialog/feed", "display"), "touch") << "the client's values replace the caller's";
        EXPECT_EQ(site.lastParam("/dialog/feed", "app_id"), "482915730046621");
        EXPECT_EQ(site.lastParam("/dialog/feed", "access_token"), "T/1");
        EXPECT_EQ(site.lastParam("/dialog/feed", "redirect_uri"), "fbconnect://success");
        EXPECT_EQ(site.lastParam("/dialog/feed", "sdk"), "2");

        ASSERT_TRUE(dialog->webView().activateElement(button));
        // A redirect tells both the URL call and the plain call, so the wait is for two events;
        // the count after it rules out a third.
        ASSERT_TRUE(waitFor([&] { return dialogDelegate->events.size() >= 2; }));
        ASSERT_EQ(dialogDelegate->events.size(), 2u);
        EXPECT_EQ(dialogDelegate->events[0], events[0]);
        EXPECT_EQ(dialogDelegate->events[1], events[1]);
        EXPECT_TRUE(gone(*dialog));
    }
}

TEST_F(FBDialogTest, CancelRedirectWithAnErrorCodeFailsTheDialog) {
    // The event is only the beginning of the expected line, since the engine may put a slash and
    // the query after what is written here.
    struct Case {
        std::string redirect;
        std::string event;
    };
    // An error_code in the cancel address makes it a failure, and a missing error_msg leaves the
    // text empty after the code. A query without error_code is a plain cancel. The last address
    // has no slashes and is no cancel, so it completes.
    const std::vector<Case> cases = {
        {"fbconnect://cancel?error_code=190&error_msg=Token%20expired", "fail facebookErrDomain 190 Token expired"},
        {"fbconnect://cancel?error_code=4", "fail facebookErrDomain 4 "},
        {"fbconnect://cancel?reason=none", "not complete with fbconnect://cancel"},
        {"fbconnect:ok", "complete with fbconnect:ok"},
    };
    for (const Case& each : cases) {
        dialogDelegate->events.clear();
        // The redirect has to be scripted before the login button is pressed, as the press is what
        // brings it.
        site.scriptLoginRedirect(each.redirect);
        auto dialog = showDialog("/dialog/oauth");
        ASSERT_TRUE(waitForPage(*dialog, "Log In"));
        ASSERT_TRUE(dialog->webView().activateElement("Log In"));
        ASSERT_TRUE(waitFor([&] { return !dialogDelegate->events.empty(); })) << each.redirect;
        EXPECT_TRUE(dialogDelegate->events.front().starts_with(each.event)) << dialogDelegate->events.front();
        EXPECT_TRUE(gone(*dialog)) << each.redirect;
    }
}

TEST_F(FBDialogTest, TappedLinkOpensOutsideUnlessRefusedAndTheDialogStays) {
    auto dialog = showDialog("/dialog/oauth");
    ASSERT_TRUE(waitForPage(*dialog, "Log In"));
    // The list of opened addresses belongs to the shared application and may hold earlier ones, so
    // the case compares with the count before the tap.
    size_t opened = SharedApplication::shared().openedURLs().size();
    ASSERT_TRUE(dialog->webView().activateElement("Help Center"));
    ASSERT_EQ(SharedApplication::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(SharedApplication::shared().openedURLs().back(), "http://127.0.0.1:9/help");

    // The delegate is still asked, as its last event shows, but its refusal keeps the list of
    // opened addresses as it was.
    dialogDelegate->opensOutside = false;
    ASSERT_TRUE(dialog->webView().activateElement("Help Center"));
    EXPECT_EQ(SharedApplication::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(dialogDelegate->events.back(), "open outside http://127.0.0.1:9/help");
    EXPECT_EQ(dialog->window(), window.get());
    EXPECT_EQ(dialog->title(), "Log In") << "the page stays";
}

TEST_F(FBDialogTest, RotationWhileTypingLeavesTheDialogAsItIs) {
    auto dialog = showDialog("/");
    advance(1.0);
    auto& center = NotificationCenter::defaultCenter();
    // The notification is posted by hand, so no real keyboard is needed to put the dialog in its
    // typing state.
    center.post(Keyboard::kWillShow);
    EXPECT_TRUE(dialog->isShowingKeyboard());
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    advance(1.0);
    // The frame is still the landscape one although the window is now upright; only the background
    // follows the rotation.
    EXPECT_EQ(dialog->frame(), (Rect{215, 164, 594, 440}));
    EXPECT_EQ(dialog->modalBackgroundView().frame(), window->frame()) << "the background still covers the window";

    // With the keyboard hidden the next rotation counts again. Upside down is upright too, so the
    // dialog takes the same frame as in portrait.
    center.post(Keyboard::kWillHide);
    Screen::mainScreen().rotate(InterfaceOrientation::PortraitUpsideDown);
    advance(1.0);
    EXPECT_EQ(dialog->frame(), (Rect{164, 215, 440, 594}));
    EXPECT_EQ(dialog->webView().scripts().back(), "document.body.removeAttribute('orientation');");
}

TEST_F(FBDialogTest, DrawsItsFrameOverTheScreenBelow) {
    auto below = std::make_shared<Label>(Rect{0, 0, 1024, 768});
    below->setBackgroundColor(Color::whiteColor());
    below->setText("The screen below");
    // Index 0 puts the label behind everything else, so the dialog is drawn over it.
    window->insertSubview(below, 0);
    auto dialog = showDialog("/dialog/oauth");
    ASSERT_TRUE(waitForPage(*dialog, "Log In"));
    // The bounce must be over, or the pixels below would be read from a dialog not yet at its full
    // size and place.
    advance(1.0);
    auto picture = ViewRenderer::renderToImage(*window);
    ASSERT_TRUE(picture->writePNG(FileSystem::joinPath(FileSystem::temporaryDirectory(), "fbdialog.png")));
    // The dialog covers 215 to 809 across and 164 to 604 down, so this point lies 31 below its top
    // edge, clear of the label's white.
    expectColorNear(picture->pixel(760, 195), Color::rgb(0.42578125, 0.515625, 0.703125));
    // Four points in from the left edge, outside the web view, which starts eleven points in.
    Color rim = picture->pixel(219, 400);
    EXPECT_LT(rim.red, 0.5) << "the grey rim";
    // This point is outside the dialog, where the background must let the white label through
    // undimmed.
    expectColorNear(picture->pixel(100, 100), Color::whiteColor());
}

}  // namespace
}  // namespace hv
