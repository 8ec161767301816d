// The screen saver's playlist and lyrics pages: the rows, the double tap,
// the playing track's row, the covers; the lyrics' sources, insets and
// scrolling with the song; on the fake music server and the driven clock.

#include <atomic>
#include <cmath>

#include "Classes/nowplaying/HVNPSaverLyrics.h"
#include "Classes/nowplaying/HVNPSaverPlaylist.h"
#include "Classes/nowplaying/NPUIProgressSlider.h"
#include "Classes/nowplaying/NPUISliderPad.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/nowplaying/SaverTestSupport.h"

namespace hv {
namespace {

class HVNPSaverPagesTest : public SaverTest {
protected:
    // The pages are found by position: 1 is the playlist, 2 the lyrics. The cast is to a
    // reference, so a change of order throws std::bad_cast instead of handing out a wrong page.
    HVNPSaverPlaylist& playlist(HVNowPlayingScreenSaver& saver) {
        return dynamic_cast<HVNPSaverPlaylist&>(*saver.pageViewControllers()[1]);
    }
    HVNPSaverLyrics& lyrics(HVNowPlayingScreenSaver& saver) {
        return dynamic_cast<HVNPSaverLyrics&>(*saver.pageViewControllers()[2]);
    }
    // The saver on its playlist page, the row in the middle of the page.
    TableViewCell& showRow(HVNowPlayingScreenSaver& saver, int row) {
        // Swipes only when the playlist is not already shown, because one more swipe to the left
        // would leave it. That makes a second call in the same test harmless.
        if (saver.pageControl()->currentPage() != 1) {
            EXPECT_TRUE(driver->swipe(*saver.scrollView(), SwipeLeft));
            advance(1);
        }
        TableView& table = *playlist(saver).tableView();
        table.scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
        // The scroll is not animated, and the layout is forced here so that the row's cell exists
        // when it is asked for on the next line.
        table.layoutIfNeeded();
        TableViewCell* cell = table.cellForRowAtIndexPath(IndexPath{1, row});
        EXPECT_TRUE(cell) << "row " << row;
        // The failure is already recorded above. Some visible cell is returned in its place
        // because the caller needs a reference.
        return cell ? *cell : *table.visibleCells().front();
    }
    std::string shownLyrics(HVNowPlayingScreenSaver& saver) { return lyrics(saver).textView()->text(); }
    // The player goes on to its track n, on the server and here.
    void playTrack(int n) {
        // The server's player and the local one are both moved, so that a later status from the
        // server does not contradict the track set here.
        fake.playerModel().changePlayer(kKitchen, [n](FakePlayer& kitchen) { kitchen.index = n; });
        player->setCurrentTrack(track(n));
    }
};

// ---- the playlist page

TEST_F(HVNPSaverPagesTest, ADoubleTapPlaysTheTrackOnceAndSlowTapsOnlyHighlight) {
    HVNowPlayingScreenSaver& saver = present();
    TableViewCell& seventh = showRow(saver, 7);
    // Lets the traffic of presenting the saver finish before the records are cleared, so that what
    // is counted below comes from the taps alone.
    ASSERT_TRUE(quiet());
    fake.clearRecords();

    ASSERT_TRUE(driver->tap(seventh));
    EXPECT_TRUE(seventh.isSelected());
    // 0.2 s is short enough for the second tap to count as a double tap; the 0.6 s used for row 9
    // is too long. The limit lies between the two.
    advance(0.2);
    ASSERT_TRUE(driver->tap(seventh));
    advance(1);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sent("playlist index"), (std::vector<std::string>{"playlist index 7"}));
    // Playing the track also takes the highlight away, as the wait does after a single tap.
    EXPECT_FALSE(seventh.isSelected());

    fake.clearRecords();
    TableViewCell& ninth = showRow(saver, 9);
    // Both taps must behave as first taps: each highlights the row, the highlight is gone 0.6 s
    // later, and no play command is sent.
    for (int tap = 0; tap < 2; ++tap) {
        ASSERT_TRUE(driver->tap(ninth));
        EXPECT_TRUE(ninth.isSelected());
        advance(0.6);
        EXPECT_FALSE(ninth.isSelected());
    }
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(sent("playlist index").empty());
}

TEST_F(HVNPSaverPagesTest, TheRowsStandBetweenSpacersAndThePlayingOneIsTallAndSaysSo) {
    HVNowPlayingScreenSaver& saver = present();
    TableViewCell& playing = showRow(saver, kPlaying);
    TableView& table = *playlist(saver).tableView();
    // The tracks are in section 1. Sections 0 and 2 hold two empty rows each, which give the first
    // and the last track room to stand in the middle of the page.
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_EQ(table.numberOfRowsInSection(1), kTracks);
    EXPECT_EQ(table.numberOfRowsInSection(2), 2);
    EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath{0, 1}).height(), 85);
    EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath{1, kPlaying}).height(), 160);
    EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath{1, kPlaying + 1}).height(), 85);
    // The spoken number is the row's index plus one, so the track at index 2 is read out as 3.
    EXPECT_EQ(playing.accessibilityLabel(), "Now Playing. 3. Study 2. Peer Tone Ensemble from Sine Studies. 0:17");
    EXPECT_EQ(playing.reuseIdentifier(), "SaverListCellDbl");
    auto* duration = dynamic_cast<Label*>(playing.contentView().viewWithTag(HVNPSaverPlaylist::kDurationTag));
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->text(), "0:17");
    // The row's texts are drawn: number, title, album and artist.
    View* content = playing.contentView().viewWithTag(HVNPSaverPlaylist::kContentTag);
    ASSERT_TRUE(content);
    // Rendering makes the content view draw; its record of drawn strings is read after that. The
    // expected list also fixes the order: title, number, album, artist.
    ViewRenderer::renderToImage(playing);
    std::vector<std::string> drawn;
    for (const DrawnString& string : content->drawnStrings()) drawn.push_back(string.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Study 2", "3", "Sine Studies", "Peer Tone Ensemble"}));
    TableViewCell& next = showRow(saver, kPlaying + 1);
    // A row that is not playing leaves the first part of the label empty but keeps the full stop
    // after it, so the text begins with ". ".
    EXPECT_EQ(next.accessibilityLabel(), ". 4. Study 3. Peer Tone Ensemble from Sine Studies. 0:18");
    // Stripes on the even rows only.
    EXPECT_EQ(next.viewWithTag(HVNPSaverPlaylist::kStripeTag)->backgroundColor(), Color::clear());
    EXPECT_NE(playing.viewWithTag(HVNPSaverPlaylist::kStripeTag)->backgroundColor(), Color::clear());
}

// A scroll holds the list for 15 s: the 21 s re-centring skips a tick that
// comes sooner and centres the playing track on the next one.
// The now playing screens' play times over the same inputs: the progress
// slider (and the panel's elapsed and duration labels, which show its text)
// takes hours only past a whole hour, the playlist's rows and the saver's
// clock and rows never do. A null is an input the place cannot be given.
TEST_F(HVNPSaverPagesTest, EachPlayTimeKeepsItsOwnHourRule) {
    struct Case {
        Value seconds;
        const char* slider;
        const char* playlistRow;
        const char* saverClock;
        const char* saverRow;
    };
    // 3600 still reads "60:00" on the slider and 3601 is the first to read "1:00:01". -61 gives
    // "-1:-1" because division and remainder both round towards zero, but the playlist's row shows
    // "0:00" for it. The text "130" counts as seconds in the playlist's row and as 0 in the
    // saver's.
    const Case cases[] = {
        {Value(0), "0:00", "0:00", "0:00", "0:00"},
        {Value(59), "0:59", "0:59", "0:59", "0:59"},
        {Value(60), "1:00", "1:00", "1:00", "1:00"},
        {Value(3599), "59:59", "59:59", "59:59", "59:59"},
        {Value(3600), "60:00", "60:00", "60:00", "60:00"},
        {Value(3601), "1:00:01", "60:01", "60:01", "60:01"},
        {Value(86400), "24:00:00", "1440:00", "1440:00", "1440:00"},
        {Value(59.9), "0:59", "0:59", nullptr, "0:59"},
        {Value(-61), "-1:-1", "0:00", "-1:-1", "-1:-1"},
        {Value(std::nan("")), "0:00", "0:00", nullptr, "0:00"},
        {Value("130"), nullptr, "2:10", nullptr, "0:00"},
        {Value("long"), nullptr, "0:00", nullptr, "0:00"},
    };
    HVNowPlayingScreenSaver& saver = present();
    Value loop = Value::array();
    for (const Case& c : cases) {
        // The count before the entry is added is its row number, so track, playlist index and
        // position in the loop agree.
        Value entry = track(int(loop.count()));
        entry.setObject(c.seconds, Value("duration"));
        entry.setObject(Value(int(loop.count())), Value("playlist index"));
        loop.addObject(entry);
    }
    // Hands the rows straight to the playlist page, in the shape of a server's reply. The saver's
    // table is then read for the same rows, so one set of entries serves both places.
    page().popTracks(Value::dictionary(
        {{"playlist_tracks", int(loop.count())}, {"playlist_cur_index", 0}, {"playlist_timestamp", 2.0}, {"playlist_loop", loop}}));
    TableView& table = *playlist(saver).tableView();

    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.description());
        if (c.slider) {
            EXPECT_EQ(NPUIProgressSlider::timeText(c.seconds.doubleValue()), c.slider);
        }
        EXPECT_EQ(page().durationText(loop.objectAtIndex(size_t(row))), c.playlistRow);
        if (c.saverClock) {
            // The clock takes whole seconds as an int, which is why the rows with a fraction, a
            // NaN or a text have no expectation for it.
            saver.update_elapsed(c.seconds.intValue());
            EXPECT_EQ(saver.elapsed()->text(), c.saverClock);
        }
        if (c.saverRow) {
            // The cell is asked of the page itself, not of the table, so a row can be checked
            // without being scrolled into view. The shared pointer keeps the cell alive while its
            // label is read.
            std::shared_ptr<TableViewCell> cell = playlist(saver).cellForRowAtIndexPath(table, IndexPath{1, row});
            auto* duration = dynamic_cast<Label*>(cell->contentView().viewWithTag(HVNPSaverPlaylist::kDurationTag));
            ASSERT_TRUE(duration);
            EXPECT_EQ(duration->text(), c.saverRow);
        }
        ++row;
    }
}

TEST_F(HVNPSaverPagesTest, AScrollHoldsTheListUntilATickAfterFifteenSeconds) {
    HVNowPlayingScreenSaver& saver = present();
    TableView& table = *playlist(saver).tableView();
    // Puts the scroll shortly before the first re-centring at 21 s. The swipe in showRow adds a
    // second, so the scroll comes at about 15 s, and the tick some 6 s later falls inside the 15 s
    // hold.
    advance(14);
    showRow(saver, 20);
    double held = table.contentOffset().y;
    advance(8);
    EXPECT_EQ(table.contentOffset().y, held);
    // Reaches the next tick, at about 42 s. The scroll is then some 27 s old, the hold is over,
    // and the list moves.
    advance(21);
    Rect playing = table.rectForRowAtIndexPath(IndexPath{1, kPlaying});
    EXPECT_NE(table.contentOffset().y, held);
    // The view now begins above the playing row's top edge, as it must when the row stands further
    // down in the middle.
    EXPECT_LT(table.contentOffset().y, playing.minY());
}

// While the saver shows its playlist, a track after the playing one
// deleted in the playlist popover leaves the page, and the player's volume
// moves the saver's slider.
TEST_F(HVNPSaverPagesTest, ThePlaylistPageAndTheVolumeSliderFollowThePlayer) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    showRow(saver, kPlaying);
    TableView& table = *playlist(saver).tableView();
    View* playlistButton = driver->findByLabel("Playlist");
    ASSERT_TRUE(playlistButton && driver->tap(*playlistButton)) << driver->problem();
    page().setEditing(true, false);
    advance(0.5);
    const int deleted = kPlaying + 1;
    // The row is ticked first and then trashed: doTrashItems is given no row and works on what is
    // checked.
    page().doSetCheckStatus(true, NPUIPlaylist::pathOf(deleted));
    page().doTrashItems();
    // Network replies and timers can set each other off, so the two are let run in turn a few
    // times before the result is looked at.
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(quiet());
        advance(0.5);
    }
    ASSERT_TRUE(fake.received(kKitchen, Value::array({"playlist", "delete", deleted})));
    panel->showPlaylistScreen();
    advance(0.5);
    // The saver's table must have lost the row as well. Index 3 now holds Study 4 but is still
    // read out as number 4, since the number follows the position and not the track.
    EXPECT_EQ(table.numberOfRowsInSection(1), kTracks - 1);
    TableViewCell* next = table.cellForRowAtIndexPath(IndexPath{1, deleted});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->accessibilityLabel(), ". 4. Study 4. Peer Tone Ensemble from Sine Studies. 0:19");

    // Only the server's player is changed. The local player has to learn of the 40 by itself
    // before the slider can follow.
    fake.playerModel().changePlayer(kKitchen, [](FakePlayer& kitchen) { kitchen.volume = 40; });
    ASSERT_TRUE(runUntil([&] { return player->volume() == 40; }));
    advance(0.5);
    EXPECT_EQ(saver.volumeSlider()->value(), 40);
    // The slider runs to 100, so its value is the player's volume unscaled.
    EXPECT_EQ(saver.volumeSlider()->maximumValue(), 100);
}

// The page may know a playing track past the rows it has loaded; a later
// change of track then reloads only rows that exist.
TEST_F(HVNPSaverPagesTest, APlayingTrackChangeReloadsOnlyRowsThatExist) {
    Value loop = Value::array();
    for (int n = 0; n < 30; ++n) {
        Value entry = track(n);
        entry.setObject(Value(n), Value("playlist index"));
        loop.addObject(entry);
    }
    HVNowPlayingScreenSaver& saver = present();
    HVNPSaverPlaylist& list = playlist(saver);
    // Claims 100 tracks with number 40 playing but brings only rows 0 to 29, so the playing track
    // has no row in the table.
    page().popTracks(Value::dictionary(
        {{"playlist_tracks", 100}, {"playlist_cur_index", 40}, {"playlist_timestamp", 2.0}, {"playlist_loop", loop}}));
    EXPECT_EQ(list.myCurrentTrack(), 40);

    // The change leaves row 40 and enters row 5. Of these only row 5 is in the table, and its
    // height of 160 below shows that it was laid out anew as the playing one.
    page().updateCurrentTrack(5);
    EXPECT_EQ(list.myCurrentTrack(), 5);
    EXPECT_EQ(list.tableView()->numberOfRowsInSection(1), 30);
    EXPECT_EQ(list.tableView()->rectForRowAtIndexPath(IndexPath{1, 5}).height(), 160);
}

TEST_F(HVNPSaverPagesTest, CoversComeByAlbumOrAddressAndAnHttpsAddressIsTakenAsItIs) {
    // The server's playlist too, so that a reload brings the same rows.
    Value tracks = Value::array(), loop = Value::array();
    // The three ways to name a cover: a full https address, a path on the music server, and none,
    // in which case the entry gets album id 7 instead.
    const char* artwork[] = {"https://covers.example/a.jpg", "/music/5/cover.jpg", nullptr};
    for (int n = 0; n < 3; ++n) {
        Value entry = track(n);
        if (artwork[n]) entry.setObject(Value(artwork[n]), Value("artwork_url"));
        else entry.setObject(Value(7), Value("album_id"));
        // The server's entry is a deep copy taken before the playlist index is added, so the later
        // change to entry does not reach the server's playlist.
        tracks.addObject(entry.deepCopy());
        entry.setObject(Value(n), Value("playlist index"));
        loop.addObject(entry);
    }
    fake.playerModel().changePlayer(kKitchen, [&](FakePlayer& kitchen) {
        kitchen.playlist = tracks;
        kitchen.index = 0;
    });
    HVNowPlayingScreenSaver& saver = present();
    page().popTracks(Value::dictionary(
        {{"playlist_tracks", 3}, {"playlist_cur_index", 0}, {"playlist_timestamp", 3.0}, {"playlist_loop", loop}}));
    showRow(saver, 1);
    ASSERT_TRUE(quiet());
    // The requests recorded here are those that reached the music server. The https address must
    // not appear in one, neither whole nor wrapped in a path of the server's own.
    for (const FakeHttpRequest& request : fake.requests())
        EXPECT_EQ(request.target.find("covers.example"), std::string::npos) << request.target;

    HVNPSaverPlaylist& list = playlist(saver);
    // Each announcement brings a cover of a size of its own.
    auto coverSizeOf = [&](int row) {
        // Gives an empty size when the row has no cell, no artwork view or no image, so a missing
        // cover never equals an announced one.
        TableViewCell* cell = list.tableView()->cellForRowAtIndexPath(IndexPath{1, row});
        View* tagged = cell ? cell->contentView().viewWithTag(HVNPSaverPlaylist::kArtworkTag) : nullptr;
        auto* view = dynamic_cast<ImageView*>(tagged);
        return view && view->image() ? view->image()->size() : Size{};
    };
    // The first two ids are addresses and come with row -1. The last is the album id with row 4,
    // which this list of three does not have, so the cover can reach row 2 by its id alone. A
    // server path matches once it is joined to the base address.
    struct Announcement {
        int row;
        Value id;
        int matches;
    } announcements[] = {
        {-1, Value("https://covers.example/a.jpg"), 0},
        {-1, Value(fake.baseURL() + "music/5/cover.jpg"), 1},
        {4, Value(7), 2},
    };
    int side = 2;
    for (const Announcement& a : announcements) {
        SCOPED_TRACE(a.id.description());
        ++side;
        // The sides are 3, 4 and 5, with four bytes to a pixel, so the first image has 36 bytes.
        // As no size repeats, a cover left from an earlier round cannot pass for the new one.
        list.announceImageLoaded(std::make_shared<Image>(side, side, std::vector<uint8_t>(size_t(side * side * 4), 9)),
                                 a.row, a.id);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(coverSizeOf(row) == (Size{double(side), double(side)}), row == a.matches) << "row " << row;
    }
}

// ---- the lyrics page

TEST_F(HVNPSaverPagesTest, TheTracksOwnLyricsWinOverTheLookUpWhichSaysWhenItFindsNone) {
    // The fields are the track, its own lyrics, the looked-up text and its provider, and what the
    // page shows. Track 3 has both texts and shows its own. A provider is added after three line
    // breaks unless it is empty. Track 7 is found with an empty text, which stays empty and is not
    // reported as missing.
    struct Case {
        int track;
        const char* own;
        const char* found;
        const char* provider;
        std::string shown;
    } cases[] = {
        {3, "Own words", "Found words", "Provider", "Own words"},
        {4, nullptr, "Found words", "Provider", "Found words\n\n\nProvider"},
        {5, nullptr, "Found words", "", "Found words"},
        {6, nullptr, nullptr, "", "No Lyrics Available"},
        {7, nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        if (c.found) fake.playerModel().setSongLyrics(std::to_string(100 + c.track), c.found, c.provider);
        if (c.own) {
            // The whole playlist is built anew here, so a second case with lyrics of its own would
            // wipe out those of the first.
            fake.playerModel().changePlayer(kKitchen, [&](FakePlayer& kitchen) {
                Value tracks = Value::array();
                for (int n = 0; n < kTracks; ++n) {
                    Value entry = track(n);
                    if (n == c.track) entry.setObject(Value(c.own), Value("lyrics"));
                    tracks.addObject(entry);
                }
                kitchen.playlist = tracks;
            });
        }
    }
    HVNowPlayingScreenSaver& saver = present();
    for (const Case& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track));
        playTrack(c.track);
        lyrics(saver).requestLyrics();
        // Read before any reply is let in: requestLyrics must replace the previous track's text at
        // once, not when the answer comes.
        EXPECT_EQ(shownLyrics(saver), "Searching for Lyrics...");
        ASSERT_TRUE(quiet());
        advance(0.1);
        EXPECT_EQ(shownLyrics(saver), c.shown);
    }
}

TEST_F(HVNPSaverPagesTest, RepliesForAnEarlierTrackAreNotShownForTheNewOne) {
    HVNowPlayingScreenSaver& saver = present();
    // The look-ups of the track shown at the start must be over before the scripts are set, or
    // they would use up the replies meant for track 10.
    ASSERT_TRUE(quiet());
    // The first look-ups answer the earlier track's lyrics, later ones none.
    auto asked = std::make_shared<std::atomic<int>>(0);
    fake.scriptCommand([](const FakeCommand& command) { return command.startsWith({"songinfoitems", "songlyrics"}); },
                       [asked](const FakeCommand&) {
                           // The counter is raised after it is compared, so the first look-up sees
                           // 0 and gets "Earlier", and later ones get a count of 0. The lambda
                           // holds the counter by shared pointer, so it lives as long as the
                           // script does.
                           if ((*asked)++ > 0) return FakeReply::result(Value::dictionary({{"count", 0}}));
                           Value item = Value::dictionary({{"text", "Earlier"}});
                           Value found = Value::dictionary({{"count", 1}, {"item_loop", Value::array({item})}});
                           return FakeReply::result(found);
                       });
    auto status = std::make_shared<std::atomic<int>>(0);
    fake.scriptCommand([](const FakeCommand& command) { return command.startsWith({"status", "-", "1", "tags:w"}); },
                       [status](const FakeCommand&) {
                           // The status reply follows the same plan: the first one carries lyrics
                           // of the track's own, the later ones just a title.
                           Value entry = (*status)++ > 0 ? Value::dictionary({{"title", "Later"}})
                                                         : Value::dictionary({{"lyrics", "Earlier words"}});
                           return FakeReply::result(Value::dictionary({{"playlist_loop", Value::array({entry})}}));
                       });
    player->setCurrentTrack(track(10));
    lyrics(saver).requestLyrics();
    // Nothing is let run between the two requests, so the first one's replies are still to come
    // when the track changes. If they were taken for track 11, "Earlier words" or "Earlier" would
    // be on the page.
    player->setCurrentTrack(track(11));
    lyrics(saver).requestLyrics();
    ASSERT_TRUE(quiet());
    advance(0.1);
    EXPECT_EQ(shownLyrics(saver), "No Lyrics Available");
}

TEST_F(HVNPSaverPagesTest, AShortTextStandsInTheMiddleAndALongOneHasTheLeastInset) {
    struct Case {
        double height, inset;
    } cases[] = {{268, 250}, {468, 150}, {469, 150}, {0, 384}, {4000, 150}};
    // The inset is half of what the text leaves free of 768, but at least 150. A height of 268
    // leaves 500 and gives 250; 468 gives exactly 150; 469 would give 149.5 and is raised to 150;
    // 4000 would be negative and is raised as well.
    for (const Case& c : cases) EXPECT_EQ(HVNPSaverLyrics::insetForHeight(c.height), c.inset) << c.height;

    fake.playerModel().setSongLyrics(std::to_string(100 + kPlaying), "Two\nlines");
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(quiet());
    advance(0.1);
    TextView& text = *lyrics(saver).textView();
    ASSERT_EQ(text.text(), "Two\nlines");
    EXPECT_EQ(text.contentInset().top, HVNPSaverLyrics::insetForHeight(text.contentSize().height));
    // More than the least inset proves that the two lines are really centred; the line above would
    // also hold for a long text.
    EXPECT_GT(text.contentInset().top, 150);
    EXPECT_EQ(text.contentInset().bottom, text.contentInset().top);
}

TEST_F(HVNPSaverPagesTest, TheTextScrollsWithTheSongAndStaysWithinItsEnds) {
    giveLongLyrics();
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(quiet());
    HVNPSaverLyrics& page = lyrics(saver);
    // Moved by hand: the page's own second-by-second steps stay out.
    page.suspend();
    TextView& text = *page.textView();
    double height = text.contentSize().height;
    // Makes sure that there is something to scroll, so that the start, the quarter and the end are
    // different positions.
    ASSERT_GT(height, 1000);
    // The text's top goes from -150, the inset, to height - 618 over the song. 468 is 768 less the
    // two insets. With a height of 1468, 50 s of 200 gives 1000 * 0.25 - 150 = 100, and the end is
    // at 850. Times outside the song are held at the nearer end.
    struct Case {
        int time;
        double wanted;
    } cases[] = {
        {50, std::round((height - 468) * 0.25 - 150)},
        {0, -150},
        {200, std::round(height - 468 - 150)},
        {300, std::round(height - 468 - 150)},  // past the track's end
        {-20, -150},                             // before the anchor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.time) + " s");
        player->setDuration(200);
        player->setTime(c.time);
        page.scrollHomeAnimated(true, true);
        // The target is known as soon as the call returns. The text itself gets there by
        // animation, so its offset is read after 1.2 s.
        EXPECT_EQ(page.wantedScrollPosition(), c.wanted);
        advance(1.2);
        EXPECT_EQ(text.contentOffset().y, c.wanted);
        // The page's own scrolling must not leave the mark that lastscroll reports.
        EXPECT_FALSE(page.lastscroll());
    }
}

}  // namespace
}  // namespace hv
