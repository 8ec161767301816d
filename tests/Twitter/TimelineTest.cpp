/*
 * Checks the timeline page without a service: the tests build records by hand and pass them to the
 * page as if a reply had arrived. From there they follow paging and the loading state, the look of
 * the rows, and the later arrival of link verdicts and pictures for rows already shown. Time moves
 * only through advance(), which makes the one-second delay after a later page testable. The page's
 * counter decides whether a reply replaces or extends the rows, so the order of pulling,
 * refreshing and updating matters throughout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/ImageLoadResult.h"
#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TimelineViewController.h"
#include "Classes/Twitter/TweetViewController.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// The link state a record is built with. The defaults describe a tweet without a link, and the
// fields follow the progress of a check: done or not, music or not, where the link led, and
// whether the check failed.
struct Tweet {
    std::string link;
    bool checked = false;
    bool music = false;
    std::string finalUrl;
    bool failed = false;
};

std::shared_ptr<LinkDataTwitter> record(int n, const Tweet& tweet = {}) {
    auto record = std::make_shared<LinkDataTwitter>();
    record->setAuthor("Author " + std::to_string(n));
    record->setMessage("Tweet number " + std::to_string(n));
    // Sends the tweets one minute apart, so record 2 is 120 seconds later than record 0.
    record->setDateSent(1300000000.0 + n * 60);
    // Three picture addresses are shared in turn: records 1 and 4 both name user1.png, which lets
    // a test deliver one picture for several rows.
    record->setAuthorPicture("http://127.0.0.1:9/user" + std::to_string(n % 3) + ".png");
    record->setContentUrl(tweet.link);
    record->setUrlChecked(tweet.checked);
    record->setMusicUrl(tweet.music);
    // An empty final address means the link led nowhere else, so the link itself is used.
    record->setFinalUrl(tweet.finalUrl.empty() ? tweet.link : tweet.finalUrl);
    // A failed check leaves an error on the record besides the checked flag. The code -1001 is the
    // timeout of the URL loading system.
    if (tweet.failed) record->setCheckError(std::make_shared<Error>("NSURLErrorDomain", -1001));
    return record;
}

// Numbers run on from the first, so page(25, 25) holds records 25 to 49 and can follow page(0, 25)
// without a repeat.
TimelineViewController::Records page(int first, int count) {
    TimelineViewController::Records records;
    for (int n = first; n < first + count; ++n) records.push_back(record(n));
    return records;
}

class TimelineTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        timeline = TimelineViewController::initWithRootTitle("Twitter", Value("ignored"));
        navigation = showInNavigation(*window, timeline);
    }
    void TearDown() override {
        // The delegate is a single shared instance that outlives the test, so it must forget the
        // timeline before the timeline is released.
        LocalTwitterUIDelegate::getInstance()->setTimelineController(nullptr);
        navigation.reset();
        timeline.reset();
        DrivenUITest::TearDown();
    }

    BVTableView& table() { return timeline->tableView(); }
    TableViewCell& cellAt(int row) {
        // A table has cells only for rows in view, so a row scrolled out fails here instead of
        // giving a cell.
        TableViewCell* cell = table().cellForRowAtIndexPath({0, row});
        EXPECT_NE(cell, nullptr) << "row " << row << " is in view";
        return *cell;
    }
    template <class Kind>
    Kind& tagged(int row, int tag) {
        // A missing tag and a view of another class both end as null, so the check covers the kind
        // of view as well as its presence.
        auto* view = dynamic_cast<Kind*>(cellAt(row).viewWithTag(tag));
        EXPECT_NE(view, nullptr) << "tag " << tag;
        return *view;
    }
    void show(const TimelineViewController::Records& records) {
        // Takes the place of a reply from the service. The layout afterwards is needed because the
        // tests read frames and cells straight away.
        timeline->updateTimeline(records);
        window->layoutIfNeeded();
    }
    // A pull up past the bottom: the next page is asked for.
    void pullUp() {
        // Starts from the lowest resting position, the content height less the visible height.
        // Dragging 60 points further and letting go is what triggers the next page.
        table().setContentOffset({0, table().contentSize().height - table().frame().height()});
        table().pull(-60);
        table().endPull();
    }

    std::shared_ptr<TimelineViewController> timeline;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(TimelineTest, PageOneReplacesTheRowsALaterPageAppendsAndStopsLoadingASecondLater) {
    EXPECT_EQ(timeline->pageCounter(), 1);
    show(page(0, 25));
    ASSERT_EQ(timeline->items().size(), 25u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 25);

    // The counter already moves to 2 when the page is asked for, before any records arrive. That
    // is how the update below is taken as a later page and appended.
    pullUp();
    EXPECT_EQ(timeline->pageCounter(), 2);
    EXPECT_TRUE(timeline->isLoading());
    show(page(25, 25));
    EXPECT_EQ(timeline->items().size(), 50u);
    EXPECT_EQ(timeline->items()[25]->author(), "Author 25");
    // The two steps, 0.9 and then 0.2 seconds, lie on either side of the one-second delay: still
    // loading at 0.9, finished by 1.1.
    advance(0.9);
    EXPECT_TRUE(timeline->isLoading()) << "the footer still says it loads";
    advance(0.2);
    EXPECT_FALSE(timeline->isLoading());

    timeline->refresh(false);
    EXPECT_EQ(timeline->pageCounter(), 1);
    // Starting at 100 makes the new rows differ from the earlier ones, so finding Author 100 in
    // front proves a replacement, which the count alone would not.
    show(page(100, 25));
    ASSERT_EQ(timeline->items().size(), 25u) << "page 1 drops the pages pulled up";
    EXPECT_EQ(timeline->items()[0]->author(), "Author 100");
    EXPECT_FALSE(timeline->isLoading()) << "page 1 ends the loading at once";
}

// The page shown again after pulling up pages starts from page 1, so its
// reply replaces the rows instead of appending the last page a second time.
TEST_F(TimelineTest, AReappearanceAfterPulledUpPagesStartsAgainFromPageOne) {
    show(page(0, 25));
    pullUp();
    show(page(25, 25));
    // Passes the one-second delay of the second page, so the page is no longer loading when it
    // appears again.
    advance(1.1);
    // The appearance calls are made by hand, as they would come when a page above this one is
    // closed.
    timeline->viewWillAppear(false);
    timeline->viewDidAppear(false);
    EXPECT_EQ(timeline->pageCounter(), 1);
    show(page(0, 25));
    EXPECT_EQ(timeline->items().size(), 25u) << "no row twice";
}

TEST_F(TimelineTest, AFailedRequestEndsTheLoadingAndKeepsTheRows) {
    show(page(0, 25));
    pullUp();
    ASSERT_TRUE(timeline->isLoading());
    // The failure path ends the loading at once, without the delay a later page has, and leaves
    // the rows as they were.
    timeline->stopProgress();
    EXPECT_FALSE(timeline->isLoading());
    EXPECT_EQ(timeline->items().size(), 25u);
}

TEST_F(TimelineTest, TheAccessoryTellsTheLinkVerdict) {
    // One row of the table below: the state of the link, and what its cell has to show for it.
    struct Case {
        Tweet tweet;
        const char* accessoryImage;  // nullptr: no accessory view
        TableViewCellAccessoryType type;
        TableViewCellSelectionStyle selection;
        const char* hint;
    };
    // The cases follow a link through its check: no link, not yet checked, checked with an error,
    // then music on two services. A failed check looks like an unchecked one, because the link can
    // still be opened in the browser. Both music links start at t.example, so the icon must be
    // chosen by the final address and not by the link in the tweet.
    const Case cases[] = {
        {{}, nullptr, TableViewCellAccessoryType::None, TableViewCellSelectionStyle::None, ""},
        {{"http://news.example/a", false, false, "", false},
         nullptr,
         TableViewCellAccessoryType::DisclosureIndicator,
         TableViewCellSelectionStyle::Blue,
         "contains browsable link"},
        {{"http://news.example/a", true, false, "", true},
         nullptr,
         TableViewCellAccessoryType::DisclosureIndicator,
         TableViewCellSelectionStyle::Blue,
         "contains browsable link"},
        {{"http://t.example/1", true, true, "http://open.spotify.com/track/6rqhFgbbKwnb9MLmUQDhG6", false},
         "play_button_spotify.png",
         TableViewCellAccessoryType::None,
         TableViewCellSelectionStyle::Blue,
         "contains playable link"},
        {{"http://t.example/2", true, true, "http://www.last.fm/music/x", false},
         "playDisclosure.png",
         TableViewCellAccessoryType::None,
         TableViewCellSelectionStyle::Blue,
         "contains playable link"},
    };
    TimelineViewController::Records records;
    // The position in the array becomes the row, so a failure message with a number points
    // straight to its case.
    for (size_t n = 0; n < std::size(cases); ++n) records.push_back(record(int(n), cases[n].tweet));
    show(records);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        TableViewCell& cell = cellAt(int(n));
        auto* accessory = dynamic_cast<ImageView*>(cell.accessoryView().get());
        if (c.accessoryImage) {
            ASSERT_NE(accessory, nullptr) << n;
            // Compares the images inside the wrappers, because imageNamed() is asked a second time
            // here and the wrapper need not be the same object.
            EXPECT_EQ(accessory->image()->image(), DrawableImage::imageNamed(c.accessoryImage)->image()) << n;
        } else {
            EXPECT_EQ(cell.accessoryView(), nullptr) << n;
            EXPECT_EQ(cell.accessoryType(), c.type) << n;
        }
        EXPECT_EQ(cell.selectionStyle(), c.selection) << n;
        EXPECT_EQ(cell.accessibilityHint(), c.hint) << n;
    }
}

TEST_F(TimelineTest, ARowShowsAuthorTextAndPlaceholderWithTheDateEightPointsInsideTheRightEdge) {
    show(page(0, 3));
    EXPECT_EQ(tagged<Label>(1, TimelineViewController::kAuthorTag).text(), "Author 1");
    EXPECT_EQ(tagged<Label>(1, TimelineViewController::kMessageTag).text(), "Tweet number 1");
    EXPECT_EQ(cellAt(1).accessibilityLabel(), "Tweet number 1") << "the row a person taps";
    Label& date = tagged<Label>(1, TimelineViewController::kDateTag);
    EXPECT_FALSE(date.text().empty());
    // Measured against the width of the page, not a fixed number, so the check holds for whatever
    // window the fixture provides.
    EXPECT_EQ(date.frame().maxX(), timeline->view().frame().width() - 8);
    for (int tag : {TimelineViewController::kAuthorTag, TimelineViewController::kMessageTag}) {
        const View& text = tagged<Label>(1, tag);
        EXPECT_LE(text.frame().maxX(), text.superview()->bounds().width()) << "tag " << tag << " wraps inside the row";
    }
    ImageView& picture = tagged<ImageView>(1, TimelineViewController::kPictureTag);
    EXPECT_EQ(picture.image()->image(), DrawableImage::imageNamed("twitter user image.png")->image())
        << "not loaded yet";
    EXPECT_EQ(picture.layer().cornerRadius, 6);

    // The test resizes the window and the navigation view itself and then calls the rotation hook,
    // since no device turns here. At a width of 1024 the date has to end at 1016.
    window->setFrame({0, 0, 1024, 768});
    navigation->view().setFrame(window->bounds());
    window->layoutIfNeeded();
    timeline->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_EQ(tagged<Label>(1, TimelineViewController::kDateTag).frame().maxX(), 1024 - 8) << "follows the turn";
}

TEST_F(TimelineTest, RowsAlternateWhiteAndLightBlueWithoutSeparators) {
    show(page(0, 4));
    EXPECT_EQ(table().separatorStyle(), TableViewCellSeparatorStyle::None);
    auto image = ViewRenderer::renderToImage(*window);
    for (int row = 0; row < 4; ++row) {
        // Takes the cell's bounds to window coordinates, because the pixels come from an image of
        // the whole window.
        Rect frame = cellAt(row).convertRectTo(cellAt(row).bounds(), window.get());
        Color expected = row % 2 ? Color::whiteColor() : Color::rgb255(243, 247, 252);
        // Samples four points in from the left and lower edges, a spot meant to show background
        // and not text or picture. Even rows are light blue and odd rows white, so row 0 starts
        // with the blue.
        expectColorNear(image->pixel(int(frame.minX()) + 4, int(frame.maxY()) - 4), expected);
    }
}

// Only the visible row of the record takes the verdict; a row out of view
// keeps its record, which the checker filled in place.
TEST_F(TimelineTest, ALinkVerdictUpdatesOnlyTheVisibleRowOfItsRecord) {
    TimelineViewController::Records records;
    for (int n = 0; n < 40; ++n)
        records.push_back(record(n, {"http://t.example/" + std::to_string(n), false, false, "", false}));
    show(records);
    std::vector<IndexPath> visible = table().indexPathsForVisibleRows();
    // Makes sure some rows really are out of view. If all 40 fitted, row 39 would be visible and
    // the last check would have no meaning.
    ASSERT_LT(visible.size(), 40u);

    auto verdict = [&](int row) {
        auto filled = record(row, {"http://t.example/x", true, true, "http://www.last.fm/music/x", false});
        // The verdict arrives as a separate record that carries the id of the one in the row. The
        // id is what ties the two together; the changed link does not matter.
        filled->setTheId(records[size_t(row)]->theId());
        return filled;
    };
    auto shownVerdict = verdict(1);
    timeline->updateTweetLinkInTimeline(shownVerdict);
    // Compares pointers: the visible row now holds the very record that was passed in.
    EXPECT_EQ(timeline->items()[1], shownVerdict);
    EXPECT_NE(dynamic_cast<ImageView*>(cellAt(1).accessoryView().get()), nullptr) << "the play icon";

    timeline->updateTweetLinkInTimeline(verdict(39));
    // Also a pointer comparison. Row 39 still has its first record, although a verdict with the
    // matching id was delivered.
    EXPECT_EQ(timeline->items()[39], records[39]) << "out of view: untouched";
}

TEST_F(TimelineTest, APictureGoesToTheVisibleRowsOfItsAuthorOnly) {
    show(page(0, 6));
    auto picture = solidImage(200, 0, 0);
    // Delivers the picture as the loader would, named by its address alone. The page has to find
    // the rows whose author uses that address, here rows 1 and 4 of the six.
    timeline->getImageLoadResult(ImageLoadResult(*URL::create("http://127.0.0.1:9/user1.png"), picture));
    for (int row = 0; row < 6; ++row) {
        bool author1 = row % 3 == 1;
        ImageView& shown = tagged<ImageView>(row, TimelineViewController::kPictureTag);
        // Checks both directions at once: the author's rows must have the picture, and the other
        // four must not.
        EXPECT_EQ(shown.image() == picture, author1) << row;
    }
}

TEST_F(TimelineTest, ALongPressOnATweetDoesNothing) {
    show(page(0, 3));
    // The three checks at the end cover the ways a press could show something: a pushed page, a
    // menu, or a modal page.
    size_t screens = navigation->viewControllers().size();
    ASSERT_TRUE(driver->longPress(cellAt(0)));
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), screens);
    EXPECT_EQ(timeline->contextMenuPopover(), nullptr);
    EXPECT_EQ(timeline->modalViewController().get(), nullptr);
}

TEST_F(TimelineTest, AMusicLinkShowsItsLinkMenuFromItsRow) {
    show(page(0, 3));
    auto music =
        record(9, {"http://t.example/9", true, true, "http://open.spotify.com/track/6rqhFgbbKwnb9MLmUQDhG6", false});
    // Still page 1, so these two records replace the three rows. The music record has to be in a
    // row, since the menu is shown from there.
    show({timeline->items()[0], music});
    timeline->playMusic(music);
    EXPECT_NE(timeline->contextMenuPopover(), nullptr);
}

// The composer comes for the track the current player plays.
TEST_F(TimelineTest, TheComposeButtonOpensTheComposerForTheCurrentTrack) {
    std::shared_ptr<HVServer> server = HVServer::initWithURLString("127.0.0.1:1");
    // The player is given a plain pointer to the server, so the shared pointer above has to stay
    // in scope while the player is in use.
    HVPlayer* player = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", server.get());
    ASSERT_NE(player, nullptr);
    player->setCurrentTrack(Value::dictionary({{"title", "Blue in Green"}, {"artist", "Miles Davis"}}));
    HVPlayer::setCurrentPlayer(player);

    BarButtonItem* compose = timeline->navigationItem().rightBarButtonItem().get();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->accessibilityLabel(), "Create New Tweet");
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Create New Tweet")));
    // Lets the presentation finish before the modal page is looked up. It is found on the
    // navigation controller, not on the timeline.
    advance(1);
    auto* composer = dynamic_cast<TweetViewController*>(navigation->modalViewController().get());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    // The text begins with the note sign, followed by title and artist of the track set above,
    // joined by a dash.
    EXPECT_EQ(composer->textView()->text(), "\u266A Blue in Green - Miles Davis");
    composer->dismissMe();
    advance(1);
    // Players, servers and the current player are kept in class-wide state. Without the reset,
    // later tests in the same process would begin with this player still current.
    HVPlayer::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
}

}  // namespace
}  // namespace hv
