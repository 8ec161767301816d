/*
 * Checks the two cells that show albums, one album to a list row and several covers to a grid row,
 * and also the menu row that shows covers. The fixture makes a cell, prepares the fake screen and
 * draws the items, after which the tests read the cell's labels, frames and images. Grid rows take
 * their number of slots from the width of the screen's table and from a cover size shared by the
 * whole class, so a test sets the table's frame before drawing. Covers that arrive later are
 * matched to slots by id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CellTestSupport.h"
#include "Classes/cells/AVCellCovers.h"
#include "Classes/cells/AVCellList.h"
#include "Classes/cells/SBCellCovers.h"
#include "Classes/cells/SBCellImageText.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Label.h"

namespace hv {
namespace {

// A null pointer or an empty Value leaves its key out of the row altogether, which is how the
// tests build albums with missing fields.
Value album(const Value& id, const char* title, const char* artist, const Value& year) {
    Value row = Value::dictionary();
    if (id) row.setObject(id, Value("id"));
    if (title) row.setObject(Value(title), Value("album"));
    if (artist) row.setObject(Value(artist), Value("artist"));
    if (year) row.setObject(year, Value("year"));
    return row;
}

// Ten albums, ids 1 to 10, every one by "Artist".
Value tenAlbums() {
    Value rows = Value::array();
    for (int id = 1; id <= 10; ++id)
        rows.addObject(album(Value(id), ("Album " + std::to_string(id)).c_str(), "Artist", Value(2000 + id)));
    return rows;
}

class AlbumCellsTest : public CellTest {
protected:
    // The cover size is static and would otherwise carry over into the next test, where the
    // expected slot counts and frames assume the default of 150.
    void TearDown() override {
        AVCellCovers::setCoverSize(AVCellCovers::kDefaultCoverSize);
        CellTest::TearDown();
    }
    // The row count and the frame are set before drawing, because the cell decides there whether
    // to leave room for a letter index and how wide its text may be.
    std::shared_ptr<AVCellList> listRow(const Value& row, int rows) {
        screen->rows = rows;
        auto cell = std::static_pointer_cast<AVCellList>(AVCellList::produceCell());
        cell->setFrame({0, 0, 400, cell->cellHeight()});
        cell->drawAlbum(row, nullptr, screen);
        return cell;
    }
    // Draws count items of the list, starting at index first. The cell is given no frame here; the
    // tests size screen->table instead.
    std::shared_ptr<AVCellCovers> gridRow(int count, int first, const std::shared_ptr<HVBaseList>& list) {
        auto cell = std::static_pointer_cast<AVCellCovers>(AVCellCovers::produceCell());
        cell->drawItems(count, first, list, screen);
        return cell;
    }
};

// In these cases the item width is (width - 33) / perRow: (768 - 33) / 4 = 183.75, and (158 - 33)
// / 1 = 125. The height is the cover plus 53 points for the texts and margins.
TEST_F(AlbumCellsTest, TheGridFollowsTheTableWidthAndTheCoverSize) {
    struct Case {
        double width;
        int cover;
        int perRow;
        double itemWidth;
    } cases[] = {
        {768, 150, 4, 183.75}, {768, 100, 5, 147}, {784, 150, 4, 187.75}, {768, 300, 2, 367.5},
        {158, 150, 1, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, covers " + std::to_string(c.cover));
        AVCellCovers::setCoverSize(c.cover);
        EXPECT_EQ(AVCellCovers::itemsPerRow(c.width), c.perRow);
        EXPECT_DOUBLE_EQ(AVCellCovers::itemSize(c.width).width, c.itemWidth);
        EXPECT_DOUBLE_EQ(AVCellCovers::itemSize(c.width).height, c.cover + 53);
    }
    AVCellCovers::setCoverSize(150);
    screen->table->setFrame({0, 0, 768, 600});
    auto list = menuOf(tenAlbums());
    auto cell = gridRow(4, 0, list);
    std::vector<double> xs;
    for (const auto& cover : cell->coverImages()) xs.push_back(cover->frame().minX());
    // Items are 183.75 wide and a cover of 150 is centred in its item, which leaves 16.875 on
    // either side. The second cover therefore starts at 183.75 + 16.875 = 200.625. These values
    // are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(xs, (std::vector<double>{16.875, 200.625, 384.375, 568.125}));
    EXPECT_EQ(cell->coverImages()[1]->frame(), (Rect{200.625, 10, 150, 150}));
    // The label is inset by 5 points on both sides of its item: 183.75 + 5 = 188.75, and 183.75 -
    // 10 = 173.75. It starts 5 points below the cover, which ends at 160, and the artist follows
    // directly at 165 + 16 = 181.
    EXPECT_EQ(cell->albumLabels()[1]->frame(), (Rect{188.75, 165, 173.75, 16}));
    EXPECT_EQ(cell->artistLabels()[1]->frame(), (Rect{188.75, 181, 173.75, 16}));
}

// However narrow the table, a row holds one cover: nothing divides by zero.
TEST_F(AlbumCellsTest, ATableTooNarrowForACoverStillHoldsOnePerRow) {
    // A width of 33 leaves nothing once the 33 points are taken off, and smaller ones leave a
    // negative rest. NaN is listed because it compares false with any number and so can slip past
    // a plain lower limit.
    for (double width : {157.0, 33.0, 20.0, 0.0, -40.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(AVCellCovers::itemsPerRow(width), 1);
        Size item = AVCellCovers::itemSize(width);
        EXPECT_TRUE(std::isfinite(item.width) && item.width > 0);
    }
}

TEST_F(AlbumCellsTest, CoverSizesOutsideTheirRangeAreIgnored) {
    // The accepted range is 75 to 300 with both ends included; 74 and 301 lie just outside it. A
    // refused size leaves the current one in place, which is still the default here.
    for (int size : {74, 301, 0, -150, 100000}) {
        AVCellCovers::setCoverSize(size);
        EXPECT_EQ(AVCellCovers::coverSize(), 150) << size;
    }
    AVCellCovers::setCoverSize(75);
    EXPECT_EQ(AVCellCovers::coverSize(), 75);
    AVCellCovers::setCoverSize(300);
    EXPECT_EQ(AVCellCovers::coverSize(), 300);
}

// The year is spoken only if it is shown, so a year of 0 drops the whole ", from" part. Album and
// artist have no such rule: without them the sentence keeps its frame and reads ", by ". Values of
// the wrong kind count as missing.
TEST_F(AlbumCellsTest, AnAlbumRowShowsAlbumArtistAndYearAndSaysThem) {
    struct Case {
        const char* name;
        Value row;
        std::vector<std::string> lines;
        std::string spoken;
    } cases[] = {
        {"whole", album(Value(2), "Sine Studies", "Peer Tone Ensemble", Value("2019")),
         {"Sine Studies", "Peer Tone Ensemble", "2019"}, "Sine Studies, by Peer Tone Ensemble, from 2019"},
        {"year 0", album(Value(2), "Sine Studies", "Peer Tone Ensemble", Value("0")),
         {"Sine Studies", "Peer Tone Ensemble", ""}, "Sine Studies, by Peer Tone Ensemble"},
        {"a numeric year", album(Value("7"), "Seven", "Someone", Value(1999)), {"Seven", "Someone", "1999"},
         "Seven, by Someone, from 1999"},
        {"no id, album or artist", album(Value(), nullptr, nullptr, Value()), {"", "", ""}, ", by "},
        {"values of the wrong kind", album(Value::array(), nullptr, nullptr, Value::dictionary()), {"", "", ""},
         ", by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = listRow(c.row, 3);
        EXPECT_EQ(cell->textView().textLines(), c.lines);
        EXPECT_EQ(cell->accessibilityLabel(), c.spoken);
        // The three lines are drawn by the text view, so the cell's built-in label has to stay
        // empty or its text would appear as well.
        EXPECT_EQ(cell->textLabel().text(), "");
    }
}

TEST_F(AlbumCellsTest, MoreThan25AlbumsLeaveTheRightEdgeToTheIndex) {
    // The limit lies between 25 and 26 rows. At 25 the text is 288 points wide, and at 26, without
    // the indicator, it is 294.
    auto few = listRow(album(Value(1), "A", "B", Value()), 25);
    EXPECT_EQ(few->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    auto many = listRow(album(Value(1), "A", "B", Value()), 26);
    EXPECT_EQ(many->accessoryType(), TableViewCellAccessoryType::None);
    EXPECT_TRUE(many->hasIndex());
    // The text takes the room the indicator leaves.
    EXPECT_EQ(few->textView().frame().width(), 400 - 22 - 75 - 15);
    EXPECT_EQ(many->textView().frame().width(), 400 - 22 - 75 - 9);
}

TEST_F(AlbumCellsTest, TheLastGridRowShowsOnlyTheAlbumsLeft) {
    screen->table->setFrame({0, 0, 768, 600});
    auto list = menuOf(tenAlbums());
    // The row starts at index 8, so it shows albums 9 and 10. At 768 points it still has four
    // slots; the two left over are hidden, not removed.
    auto cell = gridRow(2, 8, list);
    ASSERT_EQ(cell->coverImages().size(), 4u);
    for (size_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        bool shown = slot < 2;
        EXPECT_EQ(!cell->coverImages()[slot]->isHidden(), shown);
        EXPECT_EQ(!cell->albumLabels()[slot]->isHidden(), shown);
        EXPECT_EQ(!cell->artistLabels()[slot]->isHidden(), shown);
    }
    EXPECT_EQ(cell->albumLabels()[1]->text(), "Album 10");
    EXPECT_EQ(cell->coverImages()[0]->accessibilityLabel(), "Album 9, by Artist");
    // A narrower table takes slots away again.
    screen->table->setFrame({0, 0, 400, 600});
    // The same cell is drawn again, as happens when a table reuses it, and the slots are counted
    // anew from the width.
    cell->drawItems(2, 8, list, screen);
    EXPECT_EQ(cell->coverImages().size(), 2u);
}

// Replies mix 2 and "2": a cover arrives whichever way its id was written.
TEST_F(AlbumCellsTest, ACoverReachesItsSlotWhateverTypeItsIdHas) {
    screen->table->setFrame({0, 0, 768, 600});
    // One id is text, one is a number and one is absent, and the checks below ask for the first
    // two in the other form too.
    Value rows = Value::array({album(Value("1"), "One", "A", Value()), album(Value(2), "Two", "A", Value()),
                               album(Value(), "None", "A", Value())});
    auto list = menuOf(rows);
    auto cell = gridRow(3, 0, list);
    auto image = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    EXPECT_TRUE(cell->tryImage(image, 0, Value(2)));
    EXPECT_EQ(cell->coverImages()[1]->image()->image(), image);
    EXPECT_TRUE(cell->tryImage(image, 0, Value("2")));
    EXPECT_TRUE(cell->tryImage(image, 0, Value(1)));
    EXPECT_EQ(cell->coverImages()[0]->image()->image(), image);
    // The third album has no id, so its position does not make it album 3. An empty id matches
    // nothing either, not even the album that lacks one.
    EXPECT_FALSE(cell->tryImage(image, 0, Value(3)));
    EXPECT_FALSE(cell->tryImage(image, 0, Value()));
}

// A menu's cover row takes a track's or an album's cover only for the whole
// id its items wait for: the slot of track 23 never shows track 1123's.
TEST_F(AlbumCellsTest, AMenuCoverReachesOnlyTheItemsOfItsWholeId) {
    screen->table->setFrame({0, 0, 768, 600});
    // Both items involve the number 23 in different roles: the first waits for track 23, while the
    // second waits for album 23 because its album_id counts before its icon-id.
    Value items = Value::array({Value::dictionary({{"text", "Track 23"}, {"icon-id", 23}}),
                                Value::dictionary({{"text", "Album 23"},
                                                   {"icon-id", 5},
                                                   {"params", Value::dictionary({{"album_id", "23"}})}})});
    auto list = menuOf(items);
    auto cell = std::static_pointer_cast<SBCellCovers>(SBCellCovers::produceCell());
    cell->drawItems(2, 0, list, screen);
    // The album of track 23 becomes known only after the row is drawn, and album 7's cover must
    // still reach slot 0, so the link is looked up when a cover arrives.
    HVAlbums::setTrackToAlbum(23, 7);
    struct Case {
        bool track;
        Value id;
        std::vector<size_t> slots;
    };
    // The ids 1123, 123 and 17 end in the digits of an awaited id, so they would be taken by a
    // comparison of endings only.
    for (const Case& c : {Case{true, Value("23"), {0}}, Case{true, Value(23), {0}}, Case{true, Value("1123"), {}},
                          Case{false, Value("23"), {1}}, Case{false, Value("123"), {}}, Case{false, Value(7), {0}},
                          Case{false, Value("17"), {}}}) {
        SCOPED_TRACE((c.track ? "track " : "album ") + c.id.stringValue());
        // A new image for each case keeps a slot that still shows an earlier one from being
        // counted, since the check below compares pointers.
        auto image = std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, 90));
        c.track ? cell->tryTrackImage(image, c.id, Value()) : cell->tryImage(image, 0, c.id);
        std::vector<size_t> took;
        for (size_t slot = 0; slot < 2; ++slot) {
            auto shown = cell->coverImages()[slot]->image();
            if (shown && shown->image() == image) took.push_back(slot);
        }
        EXPECT_EQ(took, c.slots);
    }
}

}  // namespace
}  // namespace hv
