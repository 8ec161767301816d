// The playlist as the iPad's popover shows it: covers, colours, the
// popover's size, the toolbar's enabling, the screens it pushes, the rows'
// drawing, and the page keeping the playing track in view.

#include <functional>
#include <map>
#include <optional>

#include "PlaylistTestSupport.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/nowplaying/HVNPSaverCellContent.h"
#include "Classes/nowplaying/NPBigPlaylistCellContent.h"
#include "Classes/nowplaying/NPDlgSavePlaylist.h"
#include "Classes/nowplaying/NPPlaylistTrackArtwork.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewRenderer.h"

namespace hv {
namespace {

class NPUIPlaylistPadTest : public PlaylistTest {
protected:
    void TearDown() override {
        partyMode(false, false);
        PlaylistTest::TearDown();
        HVAlbums::resetClassStateForTesting();
    }
    ImageView* coverOf(int index) {
        return dynamic_cast<ImageView*>(cellAt(index)->contentView().viewWithTag(NPUIPlaylistPad::kArtworkTag));
    }
    const Image* coverImageOf(int index) {
        ImageView* cover = coverOf(index);
        return cover && cover->image() ? cover->image()->image().get() : nullptr;
    }
    static Value trackWith(int index, std::initializer_list<Value::Entry> entries) {
        Value track = Value::dictionary({{"title", "T" + std::to_string(index)}});
        for (const auto& [key, value] : entries) track.setObject(value, key);
        return track;
    }
    static void partyMode(bool blockPlay, bool blockPlaylist) {
        AppState::add(Value(blockPlay || blockPlaylist ? 1 : 0), Value("partyModeEnabled"));
        AppState::add(Value(blockPlay ? 0 : 1), Value("PartyModeKidsMode"));
        AppState::add(Value(blockPlaylist ? 1 : 0), Value("PartyModeBlockPlaylistManagement"));
    }
};

// Covers: by "album_id", else by "artwork_url" made absolute (an address
// with either web scheme stays as it is), else the placeholder. An arriving
// cover reaches only the visible rows it belongs to.
TEST_F(NPUIPlaylistPadTest, CoversByAlbumThenAddressThenThePlaceholder) {
    Value tracks = Value::array({trackWith(0, {{"album_id", 3}}),
                                 trackWith(1, {{"artwork_url", "imageproxy/radio/image.png"}}),
                                 trackWith(2, {{"artwork_url", "https://covers.example/big.jpg"}}),
                                 trackWith(3, {}),
                                 trackWith(4, {{"album_id", "3"}})});
    kitchenPlays(tracks, 0);
    struct Address {
        const char* artworkUrl;
        std::string absolute;
    } addresses[] = {
        {"imageproxy/radio/image.png", fake.baseURL() + "imageproxy/radio/image.png"},
        {"/music/7/cover.jpg", fake.baseURL() + "music/7/cover.jpg"},
        {"http://covers.example/big.jpg", "http://covers.example/big.jpg"},
        {"https://covers.example/big.jpg", "https://covers.example/big.jpg"},
    };
    for (const Address& address : addresses)
        EXPECT_EQ(NPPlaylistTrackArtwork::absoluteArtworkAddress(address.artworkUrl), address.absolute);
    // A track with an address shows the fetched picture's stand-in, one with neither the placeholder.
    EXPECT_NE(coverImageOf(1), HVAlbums::coverImage().get());
    EXPECT_EQ(coverImageOf(0), HVAlbums::coverImage().get());
    EXPECT_EQ(coverImageOf(3), HVAlbums::coverImage().get());

    auto album = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 90));
    HVAlbums::notifyImage(album, 0, Value(3));
    EXPECT_EQ(coverImageOf(0), album.get());
    EXPECT_EQ(coverImageOf(4), album.get());
    EXPECT_NE(coverImageOf(3), album.get());

    auto fetchedCover = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    page->announceImageLoaded(fetchedCover, -1, Value(fake.baseURL() + "imageproxy/radio/image.png"));
    EXPECT_EQ(coverImageOf(1), fetchedCover.get());
    EXPECT_NE(coverImageOf(2), fetchedCover.get());
    EXPECT_EQ(coverImageOf(0), album.get());
    page->announceImageLoaded(fetchedCover, 0, Value(0));
    EXPECT_EQ(coverImageOf(0), album.get());
}

TEST_F(NPUIPlaylistPadTest, RowColoursAlternateByTrackIndexAcrossSections) {
    kitchenPlays(generatedPlaylist(30), 0);
    EXPECT_EQ(cellAt(23)->backgroundColor(), Color::rgb255(23, 59, 102, 0.6));
    EXPECT_EQ(cellAt(24)->backgroundColor(), Color::rgb255(0, 29, 96, 0.5));
    EXPECT_EQ(cellAt(25)->backgroundColor(), Color::rgb255(23, 59, 102, 0.6));
    EXPECT_NE(NPUIPlaylist::pathOf(24)[0], NPUIPlaylist::pathOf(25)[0]);
}

// The popover is 480 wide and as high as its rows and both bars, up to
// 1100: on a standing screen two and ten rows show whole, the last one above
// the toolbar.
TEST_F(NPUIPlaylistPadTest, ThePopoverShowsItsRowsWholeAboveTheToolbarUpTo1100) {
    window->setFrame({0, 0, 768, 1024});
    const double bars = NavigationBar::kHeight + NavigationController::kToolbarHeight;
    kitchenPlays(generatedPlaylist(2), 0);
    for (int tracks : {2, 10}) {
        serverChangesPlaylist([&](FakePlayer& kitchen) { kitchen.playlist = generatedPlaylist(tracks); });
        ASSERT_TRUE(loadedAll(tracks));
        advance(0.5, 0.05);
        window->layoutIfNeeded();
        double rows = table().contentSize().height;
        EXPECT_GE(rows, tracks * 75) << tracks;
        EXPECT_EQ(page->contentSizeForViewInPopover(), (Size{480, rows})) << tracks;
        EXPECT_EQ(wrapper->contentSizeForViewInPopover(), (Size{480, rows + bars})) << tracks;
        Rect shown = table().convertRectTo(table().bounds(), nullptr);
        Rect toolbar = wrapper->toolbar().convertRectTo(wrapper->toolbar().bounds(), nullptr);
        EXPECT_FALSE(wrapper->toolbar().isHidden());
        EXPECT_EQ(shown.height(), rows) << tracks << " tracks: a row cut";
        EXPECT_LE(shown.maxY(), toolbar.minY()) << tracks << " tracks: a row under the toolbar";
        EXPECT_LE(toolbar.maxY(), window->bounds().maxY()) << tracks;
    }

    serverChangesPlaylist([](FakePlayer& kitchen) { kitchen.playlist = generatedPlaylist(40); });
    ASSERT_TRUE(loadedAll(40));
    advance(0.1, 0.05);
    EXPECT_EQ(page->contentSizeForViewInPopover(), (Size{480, 1100}));
    EXPECT_EQ(wrapper->contentSizeForViewInPopover(), (Size{480, 1100}));
}

TEST_F(NPUIPlaylistPadTest, TheToolbarFollowsPartyModeAndEditing) {
    struct Case {
        const char* what;
        bool blockPlay, blockPlaylist;
        bool selectAll, save, trash, editButton;
        bool trashWhileEditing, trashAfterEditing;
    } cases[] = {
        {"no party mode", false, false, true, true, true, true, true, true},
        {"plays blocked", true, false, false, false, false, true, true, false},
        {"the playlist blocked", false, true, false, false, false, false, true, true},
    };
    kitchenPlays(generatedPlaylist(4), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        partyMode(c.blockPlay, c.blockPlaylist);
        page->viewWillAppear(false);
        EXPECT_EQ(page->selectAllItem()->isEnabled(), c.selectAll);
        EXPECT_EQ(page->saveItem()->isEnabled(), c.save);
        EXPECT_EQ(page->trashItem()->isEnabled(), c.trash);
        EXPECT_FALSE(page->unselectAllItem()->isEnabled());
        EXPECT_EQ(page->navigationItem().rightBarButtonItem() != nullptr, c.editButton);
        page->setEditing(true, false);
        advance(0.1, 0.05);
        EXPECT_TRUE(page->unselectAllItem()->isEnabled());
        EXPECT_EQ(page->selectAllItem()->isEnabled(), !c.blockPlay);
        EXPECT_EQ(page->trashItem()->isEnabled(), c.trashWhileEditing);
        EXPECT_EQ(page->editButtonItem()->accessibilityLabel(), "Done Editing");
        page->setEditing(false, false);
        advance(0.5, 0.05);
        EXPECT_FALSE(page->selectAllItem()->isEnabled());
        EXPECT_FALSE(page->unselectAllItem()->isEnabled());
        EXPECT_EQ(page->trashItem()->isEnabled(), c.trashAfterEditing);
        EXPECT_EQ(page->editButtonItem()->accessibilityLabel(), "Edit Playlist");
    }
}

// The save dialog and a track's context menu open inside the popover.
TEST_F(NPUIPlaylistPadTest, SaveAndTheContextMenuArePushedIntoThePopover) {
    std::vector<std::string> menus;
    Registration maker = NowPlayingViewController::setContextMenuMaker(
        [&](const std::string&, const Value&, const Value&, const Value& track) -> std::shared_ptr<ViewController> {
            menus.push_back(track["title"].stringValue());
            return std::make_shared<ViewController>();
        });
    kitchenPlays(generatedPlaylist(4), 0);
    page->viewWillAppear(false);
    ASSERT_TRUE(page->saveItem()->isEnabled());
    page->saveItem()->trigger();
    advance(0.5, 0.05);
    ASSERT_EQ(wrapper->viewControllers().size(), 2u);
    EXPECT_TRUE(dynamic_cast<NPDlgSavePlaylist*>(wrapper->topViewController()));
    // The dialog leaves out the playlist's toolbar, which would be an empty strip.
    EXPECT_TRUE(wrapper->isToolbarHidden());
    EXPECT_EQ(wrapper->contentSizeForViewInPopover(), (Size{480, 380 + NavigationBar::kHeight}));
    wrapper->popToRootViewControllerAnimated(false);
    EXPECT_FALSE(wrapper->isToolbarHidden());

    ASSERT_TRUE(driver->longPress(*cellAt(2))) << driver->problem();
    advance(1.5, 0.05);
    EXPECT_EQ(menus, std::vector<std::string>{"Track 3"});
    EXPECT_EQ(wrapper->viewControllers().size(), 2u);
}

// A row draws the title in bold 17 shrinking to 14, the number right-aligned
// beside it (bold 14 once it is wider than its column), the artist in light
// gray and the album below, and the playing mark.
TEST_F(NPUIPlaylistPadTest, ARowDrawsItsTrack) {
    Value tracks = generatedPlaylist(101);
    tracks.objectAtIndex(100).setObject(std::string(80, 'W'), "title");
    kitchenPlays(tracks, 100);
    auto* content =
        dynamic_cast<NPBigPlaylistCellContent*>(cellAt(100)->contentView().viewWithTag(NPUIPlaylistPad::kContentTag));
    ASSERT_TRUE(content);
    ViewRenderer::renderToImage(*content);
    std::map<std::string, DrawnString> drawn;
    for (const DrawnString& string : content->drawnStrings()) drawn[string.text] = string;
    ASSERT_EQ(drawn.size(), 4u);
    const DrawnString& title = drawn[std::string(80, 'W')];
    EXPECT_EQ(title.fontSize, 14);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.rect.minX(), 45);
    EXPECT_LE(title.rect.maxX(), content->bounds().width());
    const DrawnString& number = drawn["101"];
    EXPECT_EQ(number.fontSize, 14);
    EXPECT_LE(number.rect.maxX(), 25);
    EXPECT_EQ(drawn["Artist 1"].color, Color::white(2.0 / 3));
    EXPECT_EQ(drawn["Artist 1"].rect.minY(), 28);
    EXPECT_EQ(drawn["Album 3"].rect.minY(), 48);
    EXPECT_TRUE(content->current());

    auto* small =
        dynamic_cast<NPBigPlaylistCellContent*>(cellAt(8)->contentView().viewWithTag(NPUIPlaylistPad::kContentTag));
    ViewRenderer::renderToImage(*small);
    for (const DrawnString& string : small->drawnStrings()) {
        if (string.text == "9") {
            EXPECT_EQ(string.fontSize, 17);
        }
    }
}

// A row's number shows whole whatever the playlist's length: its room grows
// to the playlist's last number and every row's texts move right by as
// much, standing in line; where the numbers fit, the rows keep their places
// (the title 45 points in, 50 in the screen saver's rows). The popover's
// rows and the screen saver's, the playing row among them.
TEST(PlaylistRowNumberTest, EveryRowsNumberShowsWholeAndTheTextsStandInLine) {
    struct RowKind {
        const char* name;
        std::function<std::shared_ptr<NPSmallPlaylistCellContent>()> make;
        double fittingTitleX;
        // From the number's right edge to the title.
        double gap;
    };
    const RowKind kinds[] = {
        {"popover", [] { return std::make_shared<NPBigPlaylistCellContent>(Rect{75, 0, 337, 75}); }, 45, 20},
        {"saver", [] { return std::make_shared<HVNPSaverCellContent>(Rect{160, 5, 500, 150}); }, 50, 10},
    };
    struct Case {
        int lastNumber;
        bool fits;
    };
    const Case cases[] = {{30, true}, {101, true}, {1000, false}, {16687, false}, {99999, false}, {1234567, false}};
    const Value track = Value::dictionary({{"title", "Title"}, {"artist", "Artist"}, {"album", "Album"}});
    for (const RowKind& kind : kinds) {
        for (const Case& c : cases) {
            std::optional<double> titleX;
            for (int number : {1, 999, 1578, 16680, c.lastNumber}) {
                if (number > c.lastNumber) continue;
                for (bool playing : {false, true}) {
                    std::string where = std::string(kind.name) + " row " + std::to_string(number) + " of " +
                                        std::to_string(c.lastNumber) + (playing ? " playing" : "");
                    auto row = kind.make();
                    row->setDataset(track);
                    row->setRow(number - 1);
                    row->setLastNumber(c.lastNumber);
                    row->setCurrent(playing);
                    ViewRenderer::renderToImage(*row);
                    std::map<std::string, DrawnString> drawn;
                    for (const DrawnString& string : row->drawnStrings()) drawn[string.text] = string;
                    const DrawnString& shown = drawn[std::to_string(number)];
                    ASSERT_TRUE(shown.layout) << where;
                    EXPECT_EQ(shown.layout->shownLines(), std::vector<std::string>{std::to_string(number)}) << where;
                    double x = drawn["Title"].rect.minX();
                    EXPECT_LE(shown.rect.maxX() + kind.gap, x + 0.01) << where;
                    if (!titleX) titleX = x;
                    EXPECT_EQ(x, *titleX) << where;
                    EXPECT_EQ(drawn["Album"].rect.minX(), x) << where;
                    EXPECT_EQ(drawn["Artist"].rect.minX(), x) << where;
                }
            }
            EXPECT_EQ(*titleX == kind.fittingTitleX, c.fits) << kind.name << " " << c.lastNumber << ": " << *titleX;
        }
    }
}

// The playing track is kept in view: a scroll of the user's holds it out
// for 15 s, the 21 s timer brings it back, an enforced scroll goes at once;
// suspended, the timer stops. Followers hear both notifications.
TEST_F(NPUIPlaylistPadTest, ThePlayingTrackIsKeptInView) {
    RecordingPlaylistListener listener;
    Registration following =
        NPUIPlaylist::registerPlaylistNotifier(&listener, NPUIPlaylist::kPlaylistChanged | NPUIPlaylist::kCurrentTrackChanged);
    kitchenPlays(generatedPlaylist(100), 0);
    EXPECT_GE(listener.take(), (std::vector<std::string>{"changed", "changed", "changed", "changed"}));
    auto playingInMiddle = [&] {
        Rect row = table().rectForRowAtIndexPath(NPUIPlaylist::pathOf(page->currentTrack()));
        Rect shown = table().bounds();
        return std::abs(row.midY() - (shown.minY() + shown.height() / 2)) < 2;
    };
    // Paused, so that the track does not change as the clock goes on.
    serverChangesPlaylist([](FakePlayer& kitchen) {
        kitchen.index = 80;
        kitchen.mode = "pause";
    });
    ASSERT_TRUE(runUntil([&] { return page->currentTrack() == 80; }));
    std::vector<std::string> heard = listener.take();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "track"), 1);
    advance(0.5, 0.05);
    EXPECT_TRUE(playingInMiddle());

    table().setContentOffset({0, 0}, false);
    TimeInterval scrolled = clock->now();
    EXPECT_EQ(page->lastScroll(), scrolled);
    advance(10, 0.5);
    page->scrollHome();
    advance(0.5, 0.05);
    EXPECT_EQ(table().contentOffset().y, 0);
    page->scrollHomeAnimated(true, true);
    advance(0.5, 0.05);
    EXPECT_TRUE(playingInMiddle());
    // Its own animated scroll counts as a movement too.
    EXPECT_GT(*page->lastScroll(), scrolled);

    table().setContentOffset({0, 0}, false);
    advance(14, 0.5);
    EXPECT_EQ(table().contentOffset().y, 0);
    // The first tick 15 s or more after the scroll comes within 36 s.
    advance(23, 0.5);
    EXPECT_TRUE(playingInMiddle());

    page->suspend();
    EXPECT_FALSE(page->updateTimerRuns());
    table().setContentOffset({0, 0}, false);
    advance(45, 1);
    EXPECT_EQ(table().contentOffset().y, 0);
    page->wakeup();
    EXPECT_TRUE(page->updateTimerRuns());
    advance(23, 0.5);
    EXPECT_TRUE(playingInMiddle());
}

}  // namespace
}  // namespace hv
