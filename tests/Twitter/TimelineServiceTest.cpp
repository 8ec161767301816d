/*
 * Runs the timeline page against a fake Twitter service and a fake web server, so requests,
 * pictures, link checks and alerts take their real asynchronous path. A test first adds statuses
 * or scripts a reply, then shows the page and turns the main run loop until the result is there.
 * What was fetched is judged by the request counts of the two servers, what is shown by the cells
 * and the window's subviews. Statuses must be added before show(), which waits for the first rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/TimelineViewController.h"
#include "Classes/sharing/WebsiteController.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Classes/tablescreen/BVBase.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "tests/Twitter/LoggedInTwitter.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The timeline page shown in a navigation controller, its manager logged
// in to the fake Twitter service; the tweets' links and some pictures on
// the fake web, all on loopback.
class TimelineServiceTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        // Both servers must answer before a page is shown. A fatal failure here makes GoogleTest
        // skip the test body but still run TearDown().
        ASSERT_TRUE(twitter.start());
        ASSERT_TRUE(web.start());
        web.page("/news", "<html><body>News</body></html>");
        web.answer("/missing.png", {404, "text/html", std::nullopt, "", false});
        web.page("/notimage.png", "<html><body>No picture</body></html>");
        // Requests for this path stay open without a reply until answerHeld() is called, which
        // keeps a link check unfinished for as long as a test needs.
        web.silence("/listen");
    }
    void TearDown() override {
        // The screens go first, so no page is left to start requests while the services are being
        // stopped. The web server stops last, after outstanding work has been given time to
        // settle.
        navigation.reset();
        timeline.reset();
        twitter.stop();
        LoggedInTwitter::settle();
        DrivenUITest::TearDown();
        web.stop();
    }

    // The author serves as both display name and screen name, so the same string can later be
    // passed to picturePath() to find that author's picture.
    FakeTweet tweet(const std::string& text, const std::string& author, std::vector<std::string> urls = {}) {
        FakeTweet status;
        status.text = text;
        status.authorName = author;
        status.screenName = author;
        status.urls = std::move(urls);
        return status;
    }
    void show() {
        timeline = TimelineViewController::initWithRootTitle("Twitter", Value());
        navigation = showInNavigation(*window, timeline);
        // Waits for rows instead of a fixed time. With no status on the service the list stays
        // empty, and this fails once the patience runs out.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !timeline->items().empty(); }, kPatience));
        window->layoutIfNeeded();
    }
    TableViewCell& cellAt(int row) {
        TableViewCell* cell = timeline->tableView().cellForRowAtIndexPath({0, row});
        EXPECT_NE(cell, nullptr) << row;
        return *cell;
    }
    ImageView& pictureAt(int row) {
        return *dynamic_cast<ImageView*>(cellAt(row).viewWithTag(TimelineViewController::kPictureTag));
    }
    bool showsPlaceholder(int row) {
        // Compares the underlying images, not the objects that wrap them, so two wrappers around
        // the same placeholder count as equal.
        return pictureAt(row).image()->image() == DrawableImage::imageNamed("twitter user image.png")->image();
    }
    size_t requestsFor(const std::string& path) { return twitter.service.requestsFor(path).size(); }
    // The row of the tweet with that text.
    int rowOf(const std::string& text) {
        for (size_t n = 0; n < timeline->items().size(); ++n)
            if (timeline->items()[n]->message() == text) return int(n);
        // An unknown text is reported as a failure, and row 0 is returned so that the caller still
        // has an index to work with.
        ADD_FAILURE() << text;
        return 0;
    }
    // Looks the record up again on each call, because an update may put another record object in
    // the row.
    LinkDataTwitter& recordOf(const std::string& text) { return *timeline->items()[size_t(rowOf(text))]; }
    bool tapRow(const std::string& text) {
        bool tapped = driver->tap(cellAt(rowOf(text)));
        if (!tapped) ADD_FAILURE() << driver->problem();
        // Gives a pushed page or a menu half a second to finish its animation before the caller
        // looks at the result.
        advance(0.5);
        return tapped;
    }
    // The browser, still loading the link when it was left, offers the
    // music it found there in a menu of its own.
    void dismissTheBrowsersMenu() {
        // Works on a copy of the subviews, because the tap may remove views from the window while
        // the loop is still running.
        for (const auto& view : std::vector<std::shared_ptr<View>>(window->subviews()))
            if (view->className() == "PopoverDismissCatcher") driver->tap(*view);
        advance(0.5);
    }
    std::vector<AlertView*> alerts() {
        std::vector<AlertView*> shown;
        // Alerts are found as direct subviews of the window, in the order in which the window
        // holds them.
        for (const auto& view : window->subviews())
            if (auto* alert = dynamic_cast<AlertView*>(view.get())) shown.push_back(alert);
        return shown;
    }
    size_t banners() {
        size_t count = 0;
        // Looks at whichever page is on top, so a banner counts only while its page is the one
        // shown. The comparison adds 1 for a match and 0 otherwise.
        for (const auto& view : navigation->topViewController()->view().subviews())
            count += view->tag() == BVBase::kErrorBannerTag;
        return count;
    }

    LoggedInTwitter twitter;
    FakeWebServices web;
    std::shared_ptr<TimelineViewController> timeline;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(TimelineServiceTest, EachAuthorsPictureIsFetchedOnceAndShownInTheirRows) {
    // Three authors share the 25 tweets in turn, so rows three apart have the same author: row 3
    // repeats the author of row 0.
    for (int n = 0; n < 25; ++n)
        twitter.service.addStatus(tweet("Status " + std::to_string(n), "author" + std::to_string(n % 3)));
    show();
    ASSERT_EQ(timeline->items().size(), 25u);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            RunLoop::main().drain();
            return !showsPlaceholder(0) && !showsPlaceholder(1) && !showsPlaceholder(2);
        }, kPatience));
    // Configures the rows a second time with the pictures already loaded. A page that did not keep
    // them would ask again, and the counts below would be 2 instead of 1.
    timeline->tableView().reloadData();
    window->layoutIfNeeded();
    LoggedInTwitter::settle();
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(requestsFor(twitter.service.picturePath("author" + std::to_string(n))), 1u) << n;
    EXPECT_FALSE(showsPlaceholder(3)) << "from the cache";
}

// A picture that is no image or does not exist leaves the placeholder and
// is asked for again when its row shows again.
TEST_F(TimelineServiceTest, APictureThatFailsKeepsThePlaceholderAndIsAskedAgain) {
    FakeTweet missing = tweet("Missing", "missing");
    // These pictures live on the web server and not on the Twitter service, so their requests are
    // counted there.
    missing.pictureURL = web.baseAddress() + "/missing.png";
    FakeTweet page = tweet("Page", "page");
    page.pictureURL = web.baseAddress() + "/notimage.png";
    twitter.service.addStatus(missing);
    twitter.service.addStatus(page);
    show();
    LoggedInTwitter::settle();
    EXPECT_TRUE(showsPlaceholder(0));
    EXPECT_TRUE(showsPlaceholder(1));
    timeline->tableView().reloadData();
    window->layoutIfNeeded();
    LoggedInTwitter::settle();
    // One request comes from the first showing and one from the reload. A count of 1 would mean
    // the failure had been remembered, and more than 2 that the page retried by itself.
    EXPECT_EQ(web.requestsFor("/missing.png").size(), 2u);
    EXPECT_EQ(web.requestsFor("/notimage.png").size(), 2u);
}

TEST_F(TimelineServiceTest, RecordsWithoutAuthorDatePictureOrTextStillShowARow) {
    twitter.service.addStatus(tweet("Only one", "someone"));
    show();
    // Handing the records over directly gives the page fields left unset, and a picture address
    // that cannot be fetched.
    auto bare = std::make_shared<LinkDataTwitter>();
    bare->setAuthorPicture("not a link at all");
    timeline->updateTimeline({bare, std::make_shared<LinkDataTwitter>()});
    window->layoutIfNeeded();
    EXPECT_TRUE(showsPlaceholder(0));
    EXPECT_EQ(cellAt(1).accessoryType(), TableViewCellAccessoryType::None);
    ASSERT_TRUE(driver->tap(cellAt(1)));
    // The timeline itself is the single page on the stack, so a count of 1 shows that the tap
    // pushed nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no link: nothing opens";
}

TEST_F(TimelineServiceTest, AFailedOrUnreadablePageEndsTheLoadingAndKeepsTheRows) {
    twitter.service.addStatuses(25);
    show();
    for (FakeTwitterReply reply :
         {FakeTwitterReply::NotJson, FakeTwitterReply::Object, FakeTwitterReply::ServerError}) {
        // Scripted anew in each round, so every kind of bad reply meets a page that still has its
        // 25 rows and has finished the loading before.
        twitter.service.scriptReply(FakeTwitterService::TimelinePath, reply);
        timeline->startLoading(false);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !timeline->isLoading(); }, kPatience)) << int(reply);
        EXPECT_EQ(timeline->items().size(), 25u);
        advance(1);
    }
}

// A pull while the first page still loads sends a second request; when
// both fail (here the service redirects to itself until the connection
// gives up), the failure shows once, and again once it has been closed.
TEST_F(TimelineServiceTest, RequestsFailingTogetherShowOneAlert) {
    twitter.service.scriptReply(FakeTwitterService::TimelinePath, FakeTwitterReply::RedirectLoop);
    timeline = TimelineViewController::initWithRootTitle("Twitter", Value());
    navigation = showInNavigation(*window, timeline);
    // Asks again before the test has waited for the first reply, so two requests are under way
    // when the failures arrive.
    timeline->startLoading(false);
    LoggedInTwitter::settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "A request to Twitter failed!");
    // Closing the alert must let the next failure show one again. The single alert found at the
    // end is therefore a new one, not the old one left standing.
    alerts()[0]->dismissWithClickedButtonIndex(0);
    timeline->startLoading(false);
    LoggedInTwitter::settle();
    EXPECT_EQ(alerts().size(), 1u);
}

// A row tap shows the checker's error once, opens a link whose check still
// runs in the browser, and the link menu once the check found music.
TEST_F(TimelineServiceTest, ARowTapFollowsTheLinkVerdict) {
    twitter.service.addStatus(tweet("Broken", "a", {"http://127.0.0.1:1/gone"}));
    twitter.service.addStatus(tweet("Song", "b", {web.baseAddress() + "/listen"}));
    twitter.service.addStatus(tweet("News", "c", {web.baseAddress() + "/news"}));
    show();
    // The verdict arrives through the run loop after the row is already shown. Tapping before the
    // error is recorded would test the unfinished check instead.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return bool(recordOf("Broken").checkError()); }, kPatience));
    // Remembers how often the timeline was fetched so far, for the comparison at the end.
    size_t pagesAsked = requestsFor(FakeTwitterService::TimelinePath);

    ASSERT_TRUE(tapRow("Broken"));
    ASSERT_TRUE(tapRow("Broken"));
    EXPECT_EQ(banners(), 1u) << "one banner however often";

    // Guards the premise of the next tap: the silent path has kept the check open, so the page
    // cannot know yet that the link is music.
    ASSERT_FALSE(recordOf("Song").urlChecked());
    ASSERT_TRUE(tapRow("Song"));
    EXPECT_NE(dynamic_cast<WebsiteController*>(navigation->topViewController()), nullptr) << "opened while checked";
    navigation->popViewControllerAnimated(false);
    advance(0.5);

    // Each probe the check holds open hears that the link is music.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            // Answering inside the condition repeats it on each turn of the loop. The check may
            // open a further request after the first was answered, and that one would otherwise
            // stay held until the patience ran out.
            web.answerHeld("/listen", {200, "audio/mpeg", 4000000, "", false});
            return recordOf("Song").urlChecked();
        }, kPatience));
    // Lets work already queued on the main loop run, so that the row has taken the verdict before
    // its accessory is read.
    RunLoop::main().drain();
    ASSERT_TRUE(recordOf("Song").musicUrl());
    dismissTheBrowsersMenu();
    EXPECT_NE(dynamic_cast<ImageView*>(cellAt(rowOf("Song")).accessoryView().get()), nullptr) << "the play icon";
    ASSERT_TRUE(tapRow("Song"));
    EXPECT_NE(timeline->contextMenuPopover(), nullptr) << "the link menu";
    // The menu must appear over the timeline. A count of 2 would mean the tap had opened the
    // browser again.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    LoggedInTwitter::settle();
    EXPECT_EQ(requestsFor(FakeTwitterService::TimelinePath), pagesAsked) << "back from the browser: no refetch";
}

}  // namespace
}  // namespace hv
