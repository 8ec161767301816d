/*
 * Drives the iPad track list, whose left table shows covers and whose right table shows tracks,
 * against a fake library. Most tests first change the library, then open a screen through the
 * fixture's helpers, and then question that screen as the data source of both tables or act on it
 * by scrolling, tapping and delivering a cover. The expected heights and row counts follow from
 * one layout: a cover header of 200 points stands beside a track header of 50 and three rows of
 * 50. Both tables must therefore agree on the height of a section and on the scroll offset. The
 * play time tests need no screen, since they call static functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/tablescreen/TVHeaderCell.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "TrackScreenTestSupport.h"
#include "tests/support/FakeImages.h"

namespace hv {
namespace {

// The iPad track list: covers in the left table, tracks in the right.
class TracksPadTest : public TrackScreensTest {
protected:
    // Album 2 holds these tracks (ids from 100) in place of its three.
    void giveSineStudies(const std::vector<double>& durations) {
        // Both callers run this before they open the screen, so that the list it loads already
        // holds the new tracks. Durations may have fractions;
        // AShortAlbumFillsItsSectionWithEmptyRows relies on that.
        fake.library().changeContent([&](FakeLibraryContent& content) {
            // The album's own tracks go first; left in place, they would add to the row counts and
            // the total time that the tests expect.
            std::erase_if(content.tracks, [](const FakeTrack& track) { return track.albumId == 2; });
            for (size_t i = 0; i < durations.size(); ++i) {
                // Track numbers count from 1 while the index counts from 0, so the first track
                // gets number 1 and id 99 + 1 = 100.
                int number = int(i) + 1;
                content.tracks.push_back({99 + number, "Study " + std::to_string(number), 2, number, durations[i],
                                          "file:///srv/media/music/study" + std::to_string(number) + ".flac", "flc"});
            }
        });
    }
    static TableView& covers(BVTracksPad& screen) { return *screen.coverView(); }
    // Gives a readable marker instead of dereferencing null when the table has no cell at the
    // path, or the cell has no detail label, so that a failed comparison says what was absent.
    static std::string detailText(TableView& table, const IndexPath& path) {
        TableViewCell* cell = table.cellForRowAtIndexPath(path);
        return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : "<no cell>";
    }
    // Opens album 2 alone, which makes one section.
    std::shared_ptr<BVTracksPad> shownAlbum() { return shown<BVTracksPad>("Sine Studies", sineStudies(), 64); }
    // Opens the songs of artist 4 grouped by album: section 0 is "Sine Studies" and section 1 is
    // "Square Moods". Tests that must tell one section's album from another's start here.
    std::shared_ptr<BVTracksPad> shownArtistSongs() {
        return shown<BVTracksPad>("Peer Tone Ensemble", item({{"artist_id", 4}}), BVTracks::kGroupedByAlbumSort);
    }
};

// The cover header takes the height of the track header and the first three rows, 50 + 3 * 50 =
// 200, so the left table has rows only for the tracks after those: 12 - 3 = 9.
TEST_F(TracksPadTest, AnAlbumOfTwelveTracksNumbersTheRowsBelowItsCover) {
    giveSineStudies(std::vector<double>(12, 20.0));
    auto screen = shownAlbum();
    EXPECT_EQ(screen->heightForHeaderInSection(covers(*screen), 0), 200);
    EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), 0), 50);
    ASSERT_EQ(screen->numberOfRowsInSection(covers(*screen), 0), 9);
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 12);
    // Row 0 of the left table stands beside row 3 of the right one and so carries track number 4;
    // by the same shift, row 8 carries number 12.
    EXPECT_EQ(detailText(covers(*screen), {0, 0}), "4");
    // The last row is scrolled into view and laid out before its cell is asked for, because
    // detailText can only read a cell that the table has at that moment.
    covers(*screen).scrollToRowAtIndexPath({0, 8}, TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    EXPECT_EQ(detailText(covers(*screen), {0, 8}), "12");
    View* header = covers(*screen).headerViewForSection(0);
    ASSERT_TRUE(header);
    // Twelve tracks of 20 seconds make 240 seconds, which is 4:00.
    EXPECT_EQ(label(*header, -4)->text(), "12 Songs - 4:00");
    EXPECT_EQ(label(*header, -4)->shadowColor(), Color::lightGray());
    EXPECT_EQ(label(*header, -4)->shadowOffset(), (Size{0, 1}));
}

// Sections start level in both tables, however few tracks they hold.
TEST_F(TracksPadTest, AShortAlbumFillsItsSectionWithEmptyRows) {
    // The fractions add up to more than a second: 200.7 + 100.6 = 301.3 would read "5:01" if they
    // were dropped only after summing.
    giveSineStudies({200.7, 100.6});
    auto screen = shownAlbum();
    // Two tracks fit beside the cover, so the left table needs no rows, while the right one is
    // filled up to three. Both sections then measure 200: the cover header alone, and 50 + 3 * 50.
    EXPECT_EQ(screen->numberOfRowsInSection(covers(*screen), 0), 0);
    ASSERT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 3);
    // Rows 0 and 1 hold the two tracks, so row 2 is the first filler. It is known by its own reuse
    // identifier.
    TableViewCell* filler = screen->tableView().cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->reuseIdentifier(), BVTracksPad::kEmptyCell);
    EXPECT_EQ(covers(*screen).rectForSection(0).height(), 200);
    EXPECT_EQ(screen->tableView().rectForSection(0).height(), 200);
    // Whole seconds are summed: 200 + 100.
    View* header = covers(*screen).headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(label(*header, -4)->text(), "2 Songs - 5:00");
}

TEST_F(TracksPadTest, AnEmptyListShowsThreeEmptyRowsAndNoHeaders) {
    // No album has the id 99, so the list loads with nothing in it. The tables still get one
    // section, which gives the three empty rows a place.
    auto screen = shown<BVTracksPad>("Nothing", item({{"album_id", 99}}), 64);
    ASSERT_EQ(screen->numberOfSectionsInTableView(screen->tableView()), 1);
    EXPECT_EQ(screen->numberOfRowsInSection(covers(*screen), 0), 0);
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 3);
    // The cast gives both entries of the braced list the same pointer type, which the loop needs
    // to deduce the list's type.
    for (TableView* table : {&covers(*screen), static_cast<TableView*>(&screen->tableView())}) {
        EXPECT_EQ(screen->heightForHeaderInSection(*table, 0), 0);
        EXPECT_FALSE(table->headerViewForSection(0));
    }
    // A tap on an empty row plays nothing.
    EXPECT_TRUE(sentBy([&] { screen->didSelectRowAtIndexPath(screen->tableView(), {0, 1}); }).empty());
}

// The cases sit on both sides of the change at 3600 seconds. From there the minutes are padded to
// two digits: 3725 = 1 * 3600 + 2 * 60 + 5 gives "1:02:05".
TEST(TracksPadTotalTime, MinutesUnderAnHourHoursFromThen) {
    const std::pair<int, const char*> cases[] = {{0, "0:00"}, {300, "5:00"}, {3599, "59:59"}, {3600, "1:00:00"},
                                                 {3725, "1:02:05"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(BVTracksPad::totalTimeText(seconds), text) << seconds;
}

// The browse screens' play times over the same inputs: a track's duration
// stays in minutes however long, an album's total takes hours from a whole
// hour on. A null is an input the place cannot be given (it takes an int).
TEST(TracksPlayTimes, EachPlaceKeepsItsOwnHourRule) {
    struct Case {
        Value seconds;
        const char* trackDuration;
        const char* albumTotal;
    };
    // The minus sign shows up in both parts of -61 because integer division and remainder round
    // towards zero in C++: -61 / 60 is -1 and -61 % 60 is -1. A value that is not a number gives
    // "0:00", and text gives an empty string.
    const Case cases[] = {
        {Value(0), "0:00", "0:00"},           {Value(59), "0:59", "0:59"},
        {Value(60), "1:00", "1:00"},          {Value(3599), "59:59", "59:59"},
        {Value(3600), "60:00", "1:00:00"},    {Value(3601), "60:01", "1:00:01"},
        {Value(86400), "1440:00", "24:00:00"}, {Value(-61), "-1:-1", "-1:-1"},
        {Value(std::nan("")), "0:00", nullptr}, {Value("long"), "", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BVTracks::durationText(c.seconds), c.trackDuration) << c.seconds.description();
        if (c.albumTotal) {
            EXPECT_EQ(BVTracksPad::totalTimeText(c.seconds.intValue()), c.albumTotal) << c.seconds.description();
        }
    }
}

TEST_F(TracksPadTest, TheAlbumBarNamesAlbumArtistAndYearOfZeroAsNothing) {
    // The index is a position in the list, not an album id: the entry changed here is "Square
    // Moods", which has id 3. The change comes before the master list is requested, so that it
    // loads with the year already 0.
    fake.library().changeContent([](FakeLibraryContent& content) { content.albums[2].year = 0; });
    HVAlbums::albumsMaster();
    // A complete list may still be sorting, so both conditions are awaited before the screen
    // opens.
    ASSERT_TRUE(hv::loadUntil(fake, *server, *clock, [] {
        HVBaseList* master = HVAlbums::catalogue().masterList();
        return master && master->state() == HVBaseList::StateComplete && !master->isSorting();
    }));
    auto screen = shownArtistSongs();
    struct Bar {
        int section;
        const char* album;
        const char* year;
    };
    for (const Bar& bar : {Bar{0, "Sine Studies", "2019"}, Bar{1, "Square Moods", ""}}) {
        View* header = screen->tableView().headerViewForSection(bar.section);
        ASSERT_TRUE(header) << bar.album;
        EXPECT_EQ(label(*header, -1)->text(), bar.album);
        EXPECT_EQ(label(*header, -2)->text(), "Peer Tone Ensemble");
        EXPECT_EQ(label(*header, -6)->text(), bar.year);
        // Only the title is engraved into the bar.
        EXPECT_EQ(label(*header, -1)->shadowColor(), Color::darkGray());
        // The title's dark shadow lies one point above the text, whereas the summary under a cover
        // has a light one a point below.
        EXPECT_EQ(label(*header, -1)->shadowOffset(), (Size{0, -1}));
        EXPECT_TRUE(label(*header, -2)->shadowColor().isClear());
    }
}

// Either table moves the other by exactly as much, and the copy does not
// come back to move the first again.
TEST_F(TracksPadTest, TheTablesScrollTogether) {
    // Sixty albums make both tables tall enough to reach the offsets 300 and 600 used below.
    fake.library().changeContent([](FakeLibraryContent& content) { content = FakeLibraryContent::generated(60); });
    auto screen = shown<BVTracksPad>("All Songs", Value(), BVTracks::kGroupedByAlbumSort);
    TableView& tracks = screen->tableView();
    tracks.setContentOffset({0, 300});
    EXPECT_EQ(covers(*screen).contentOffset().y, 300);
    EXPECT_EQ(tracks.contentOffset().y, 300);
    // The second move starts from the other table and goes to a new offset, so a table that had
    // merely kept its 300 would be noticed.
    covers(*screen).setContentOffset({0, 600});
    EXPECT_EQ(tracks.contentOffset().y, 600);
    EXPECT_EQ(covers(*screen).contentOffset().y, 600);
}

// 10,000 songs and more in 3,334 albums: the two tables stay together through
// letter jumps and a scroll to the very end, where the last album's cover
// and its tracks show side by side.
TEST_F(TracksPadTest, TenThousandSongsScrollToTheEndInBothTablesTogether) {
    fake.library().changeContent([](FakeLibraryContent& content) { content = FakeLibraryContent::generated(3334); });
    auto screen = shown<BVTracksPad>("All Songs", Value(), BVTracks::kGroupedByAlbumSort);
    TableView& tracks = screen->tableView();
    int sections = screen->numberOfSectionsInTableView(tracks);
    ASSERT_EQ(sections, 3334);
    int rows = 0;
    // With at least three rows in a section, 3,334 sections come to 10,002 rows or more.
    for (int section = 0; section < sections; ++section) rows += screen->numberOfRowsInSection(tracks, section);
    EXPECT_GE(rows, 10000);
    // The letters are not in alphabetical order, so the jumps go backwards as well as forwards, as
    // from "Z" to "C".
    for (const char* letter : {"M", "#", "Z", "C"}) {
        ASSERT_TRUE(driver->touchIndexTitle(tracks, letter)) << letter;
        EXPECT_EQ(covers(*screen).contentOffset().y, tracks.contentOffset().y) << letter;
    }
    // The distance is the height of the whole content, which is enough to reach the end from
    // wherever the last letter jump left the table.
    ASSERT_TRUE(driver->scrollBy(tracks, tracks.contentSize().height));
    EXPECT_EQ(covers(*screen).contentOffset().y, tracks.contentOffset().y);
    ASSERT_FALSE(tracks.indexPathsForVisibleRows().empty());
    EXPECT_EQ(tracks.indexPathsForVisibleRows().back()[0], sections - 1);
    EXPECT_TRUE(covers(*screen).headerViewForSection(sections - 1));
}

TEST_F(TracksPadTest, ACoverOpensItsAlbumsMenuBesideIt) {
    // Menu requests are recorded in menus from here on, so the test can count them and read the
    // item each one was made for.
    menusHook = ContextMenuScreens::install(&menus);
    auto screen = shownArtistSongs();
    for (bool longPress : {false, true}) {
        SCOPED_TRACE(longPress ? "long press" : "tap");
        // Requests of the previous pass are dropped, so that the count of one below belongs to
        // this gesture alone.
        menus.requests.clear();
        // Section 1 is used because its album differs from the first one: the menu's item must
        // carry the screen's own artist_id together with the album_id of the section that was
        // touched.
        View* header = covers(*screen).headerViewForSection(1);
        ASSERT_TRUE(header);
        View* cover = header->viewWithTag(-5);
        ASSERT_TRUE(cover);
        ASSERT_TRUE(longPress ? driver->longPress(*cover) : driver->tap(*cover));
        ASSERT_EQ(menus.requests.size(), 1u);
        EXPECT_EQ(menus.requests[0].item, item({{"artist_id", 4}, {"album_id", "3"}}));
        expectMenuPointingLeftAt(*screen, *cover);
    }
}

TEST_F(TracksPadTest, ACoverWithoutACurrentPlayerOpensNothing) {
    menusHook = ContextMenuScreens::install(&menus);
    auto screen = shownAlbum();
    // The screen opens while a player is still there. The player is then removed, and the test
    // waits until the app has noticed, since a tap made earlier would still find a current player.
    fake.playerModel().removePlayer(FakePlayer::kitchen().id);
    ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() == nullptr; }));
    View* header = covers(*screen).headerViewForSection(0);
    ASSERT_TRUE(header);
    driver->tap(*header->viewWithTag(-5));
    EXPECT_TRUE(menus.requests.empty());
    EXPECT_FALSE(screen->contextMenuPopover());
}

// The header pools serve every screen: a cover reaches the headers of the
// screen whose album it is, never a header another screen shows for a
// section of the same number.
TEST_F(TracksPadTest, ACoverReachesOnlyTheHeadersOfItsOwnScreen) {
    // Both screens show a single album, so both covers stand in a section numbered 0 and only the
    // album id can tell them apart.
    auto sine = shownAlbum();
    auto square = shown<BVTracksPad>("Square Moods", item({{"album_id", 3}}), 64);
    auto* squareCover = dynamic_cast<ImageView*>(covers(*square).headerViewForSection(0)->viewWithTag(-5));
    auto* sineCover = dynamic_cast<ImageView*>(covers(*sine).headerViewForSection(0)->viewWithTag(-5));
    ASSERT_TRUE(squareCover && sineCover);
    // What the other cover shows beforehand is kept and compared afterwards, so the check holds
    // whether it was empty or had a picture.
    auto before = squareCover->image();
    // Four by four pixels of four bytes each make the 64 bytes.
    auto image = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    sine->announceImageLoaded(image, 0, Value("2"));
    ASSERT_TRUE(sineCover->image());
    EXPECT_EQ(sineCover->image()->image(), image);
    EXPECT_EQ(squareCover->image(), before);
}

}  // namespace
}  // namespace hv
