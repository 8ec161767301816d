#include "CellTestSupport.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/cells/SBCellDual.h"
#include "Classes/cells/SBCellImage.h"
#include "Classes/cells/SBCellImageText.h"
#include "Classes/cells/SBSpecialCell.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextLayout.h"

namespace hv {
namespace {

// The short image row of the small-image track lists.
class ShortImageCell : public SBCellImage {
public:
    double cellHeight() const override { return 50; }
    static std::shared_ptr<SBCellBase> produceCell() {
        auto cell = std::make_shared<ShortImageCell>();
        cell->addParts();
        return cell;
    }
};

// An item with its own picture, so the row shows artwork without a server.
Value itemWithArtwork(const char* text) {
    Value item = JSONValue(text);
    item.setObject(Value::object(std::make_shared<Image>(75, 75, std::vector<uint8_t>(75 * 75 * 4, 200))),
                   Value("icon"));
    return item;
}

class ImageCellTest : public CellTest {
protected:
    // The lines the row's text view drew, placed in the cell.
    std::vector<DrawnString> drawnLines(SBCellImage& cell) {
        ViewRenderer::renderToImage(cell);
        std::vector<DrawnString> lines = cell.textView().drawnStrings();
        Point origin = cell.textView().frame().origin;
        for (DrawnString& line : lines) line.rect = line.rect.offsetBy(origin.x, origin.y);
        return lines;
    }
    // What an image row showing only this text drew of it.
    std::vector<DrawnString> stringsDrawnForText(const char* text) {
        Value item = JSONValue("{}");
        item.setObject(Value(text), Value("text"));
        auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), item, imageList);
        ViewRenderer::renderToImage(*cell);
        return cell->textView().drawnStrings();
    }
    std::shared_ptr<HVMenu> imageList = menuOf(Value::array({JSONValue(R"({"text":"x","icon":"/a.png"})")}));
};

// The text starts at x 11, or beside the artwork at 86; the accessory and
// the index take their width from it.
TEST_F(ImageCellTest, TheTextStandsBesideTheArtworkInTheWidthLeft) {
    struct Case {
        const char* what;
        Value item;
        int rows;
        Rect textFrame;
    };
    const Case cases[] = {
        {"no source", JSONValue(R"({"text":"Sine Studies"})"), 10, {11, 8, 378, 59}},
        {"artwork", itemWithArtwork(R"({"text":"Sine Studies"})"), 10, {86, 8, 303, 59}},
        {"disclosure", itemWithArtwork(R"({"text":"Sine Studies","actions":{"go":{}}})"), 10, {86, 8, 288, 59}},
        {"index", itemWithArtwork(R"({"text":"Sine Studies"})"), 30, {86, 8, 294, 59}},
    };
    for (const Case& c : cases) {
        screen->rows = c.rows;
        auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), c.item, imageList);
        EXPECT_EQ(cell->textView().frame(), c.textFrame) << c.what;
        EXPECT_EQ(cell->artwork().isHidden(), c.textFrame.minX() == 11) << c.what;
        std::vector<DrawnString> lines = drawnLines(*cell);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].rect.minX(), c.textFrame.minX()) << c.what;
        EXPECT_EQ(cell->textLabel().text(), "");
        EXPECT_EQ(cell->displayedText(), "Sine Studies");
    }
    screen->rows = 10;
    Value item = itemWithArtwork(R"({"text":"Study in A","playlistIndex":4})");
    screen->touchToPlay = true;
    auto numbered = drawn<SBCellImage>(SBCellImage::produceCell(), item, imageList);
    EXPECT_EQ(numbered->textView().frame().width(), 303 - 20) << "a number label 20 points wide";
    auto artwork = numbered->contentView().viewWithTag(SBCellImage::kArtworkTag);
    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->frame(), (Rect{0, 0, 75, 75}));
}

// Where the lines go: one short line at y 20 in bold 19 on a 75-point row
// (about 6.7 on a 50-point row); a long single line wrapped over the view
// in bold 13; two or three lines at 0, 20 and 36, the later ones light;
// never a third on a short row.
TEST_F(ImageCellTest, TheLinesArePlacedForTheRowHeight) {
    struct Line {
        double y;
        double fontSize;
        bool bold;
    };
    struct Case {
        const char* what;
        bool shortRow;
        const char* text;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"one line", false, "Sine Studies", {{20, 19, true}}},
        {"one line, short row", true, "Sine Studies", {{20 * 50.0 / 75 / 2, 19, true}}},
        {"two lines", false, "Sine Studies\nTone Generator", {{0, 15, true}, {20, 13, false}}},
        {"three lines", false, "Sine Studies\nTone Generator\n2009", {{0, 15, true}, {20, 13, false}, {36, 13, false}}},
        {"three lines, short row", true, "Sine Studies\nTone Generator\n2009",
         {{0, 15, true}, {20 * 50.0 / 75, 13, false}}},
        {"four lines", false, "a\nb\nc\nd", {{0, 15, true}, {20, 13, false}, {36, 13, false}}},
    };
    for (const Case& c : cases) {
        Value item = JSONValue("{}");
        item.setObject(Value(c.text), Value("text"));
        auto made = c.shortRow ? ShortImageCell::produceCell() : SBCellImage::produceCell();
        auto cell = drawn<SBCellImage>(made, item, imageList);
        std::vector<DrawnString> drawn = cell->textView().drawnStrings();
        ViewRenderer::renderToImage(*cell);
        drawn = cell->textView().drawnStrings();
        ASSERT_EQ(drawn.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].rect.minY(), c.lines[i].y, 0.01) << c.what << " line " << i;
            EXPECT_EQ(drawn[i].fontSize, c.lines[i].fontSize) << c.what << " line " << i;
            EXPECT_EQ(drawn[i].bold, c.lines[i].bold) << c.what << " line " << i;
            EXPECT_EQ(drawn[i].color, i == 0 ? TestMenuScreen::kText : TestMenuScreen::kLightText) << c.what;
        }
    }
    std::vector<DrawnString> drawn = stringsDrawnForText(
        "A title much too long for one line of the row, so that it has to wrap onto the next one "
        "and perhaps the one after");
    ASSERT_EQ(drawn.size(), 1u);
    const DrawnString& wrapped = drawn[0];
    EXPECT_EQ(wrapped.rect.origin, (Point{0, 0}));
    EXPECT_GT(wrapped.rect.height(), 20);
    EXPECT_EQ(wrapped.fontSize, 13);
}

// A single line longer than the view's lines can hold loses its middle on
// the last line that fits: the row still shows how the text ends.
TEST_F(ImageCellTest, AnOverlongLineLosesItsMiddleOnTheLastLineThatFits) {
    std::vector<DrawnString> drawn = stringsDrawnForText(
        "A title much too long for the lines of the row, as a plug-in's description sometimes "
        "is, going on and on about its programme, its presenters, their guests and the music they "
        "bring along each week, until it ends with the words at the very end");
    ASSERT_EQ(drawn.size(), 1u);
    const DrawnString& wrapped = drawn[0];
    ASSERT_TRUE(wrapped.layout);
    std::vector<std::string> lines = wrapped.layout->shownLines();
    // A line of bold 13 is about 14.5 points high: four fit the 59.
    ASSERT_EQ(lines.size(), 4u);
    for (size_t line = 0; line < 3; ++line) EXPECT_EQ(lines[line].find("\u2026"), std::string::npos) << lines[line];
    EXPECT_NE(lines[3].find("\u2026"), std::string::npos) << lines[3];
    EXPECT_TRUE(lines[3].ends_with("at the very end")) << lines[3];
}

// A row under the finger or selected draws every line white, and its
// colours come back after.
TEST_F(ImageCellTest, AHighlightedRowDrawsAllItsLinesWhite) {
    auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), JSONValue(R"({"text":"One\nTwo\nThree"})"), imageList);
    auto colors = [&] {
        std::vector<Color> shown;
        for (const DrawnString& line : drawnLines(*cell)) shown.push_back(line.color);
        return shown;
    };
    cell->setHighlighted(true, false);
    EXPECT_EQ(colors(), std::vector<Color>(3, Color::whiteColor()));
    cell->setHighlighted(false, false);
    cell->setSelected(true, false);
    EXPECT_EQ(colors(), std::vector<Color>(3, Color::whiteColor()));
    cell->setSelected(false, false);
    EXPECT_EQ(colors(), (std::vector<Color>{TestMenuScreen::kText, TestMenuScreen::kLightText, TestMenuScreen::kLightText}));
}

// The shrinking first line: with artwork it may go down to 13 points,
// without to 15, and then it is truncated.
TEST_F(ImageCellTest, TheFirstLineShrinksToItsMinimumThenTruncates) {
    const char* longTitle = R"({"text":"An Exceedingly Long Album Title For Testing\nArtist"})";
    auto plain = drawn<SBCellImage>(SBCellImage::produceCell(), JSONValue(longTitle), imageList);
    auto withArt = drawn<SBCellImage>(SBCellImage::produceCell(), itemWithArtwork(longTitle), imageList);
    plain->textView().setFrame({11, 8, 200, 59});
    withArt->textView().setFrame({86, 8, 200, 59});
    EXPECT_EQ(drawnLines(*plain)[0].fontSize, 15);
    EXPECT_EQ(drawnLines(*withArt)[0].fontSize, 13);
    EXPECT_LE(drawnLines(*withArt)[0].rect.width(), 200);
}

// A two-line row: the first two lines of the text; a row drawn later into
// the same cell keeps none of them.
TEST_F(ImageCellTest, ADualRowShowsTwoLinesAndAReusedCellKeepsNone) {
    auto list = menuOf(Value::array());
    auto cell = drawn<SBCellDual>(SBCellDual::produceCell(), JSONValue(R"({"text":"Title\nDetail\nMore"})"), list);
    EXPECT_EQ(cell->style(), TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->textLabel().text(), "Title");
    EXPECT_EQ(cell->detailTextLabel()->text(), "Detail");
    EXPECT_EQ(cell->textLabel().textColor(), TestMenuScreen::kText);
    EXPECT_EQ(cell->detailTextLabel()->textColor(), TestMenuScreen::kLightText);
    cell->drawItem(JSONValue(R"({"text":"Only"})"), list, screen);
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    cell->drawItem(JSONValue(R"({"id":1})"), list, screen);
    EXPECT_EQ(cell->textLabel().text(), "");
    EXPECT_FALSE(cell->imageView().image());
}

// The play-all row of a track menu: "%@ (%d) " with the mode's text and
// the playable tracks; the bare text without any; the cover of the item.
TEST_F(ImageCellTest, TheSpecialRowCountsThePlayableTracks) {
    struct Case {
        Value mode;
        int tracks;
        std::string text;
    };
    const Case cases[] = {
        {"load", 12, "Play all (12) "},
        {"add", 12, "Add All (12) "},
        {"load", 0, "Play all"},
    };
    for (const Case& c : cases) {
        screen->mode = c.mode;
        auto list = menuOf<TracksTestMenu>(Value::array());
        list->tracks = c.tracks;
        Value parent = itemWithArtwork(R"({"text":"Sine Studies"})");
        auto cell = drawn<SBSpecialCell>(SBSpecialCell::produceCell(), parent, list);
        EXPECT_EQ(cell->className(), "SBSpecialCell");
        EXPECT_EQ(cell->textView().textLines(), std::vector<std::string>{c.text});
        EXPECT_FALSE(cell->artwork().isHidden()) << "its own icon, whatever the list";
        EXPECT_EQ(cell->textView().frame().minX(), 86);
        EXPECT_EQ(cell->accessibilityLabel(), "Sine Studies. " + c.text);
        EXPECT_FALSE(cell->accessoryView()) << "no current player shuffles";
    }
}

// The shuffle mark shows in Play mode while the current player plays the
// other tracks of a list; drawn again it stays the same view.
TEST_F(ImageCellTest, TheSpecialRowMarksShufflingInPlayMode) {
    useServer();
    HVPlayer* player = HVPlayer::validateNewPlayer(
        JSONValue(R"({"playerid":"00:04:20:12:34:56","name":"Kitchen","playtrackalbum":1})"), server.get());
    ASSERT_TRUE(player);
    HVPlayer::setCurrentPlayer(player);
    auto list = menuOf<TracksTestMenu>(Value::array());
    auto cell = drawn<SBSpecialCell>(SBSpecialCell::produceCell(), JSONValue(R"({"text":"Sine Studies"})"), list);
    auto mark = cell->accessoryView();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->tag(), SBSpecialCell::kShuffleMarkTag);
    EXPECT_EQ(cell->textView().frame(), (Rect{11, 8, 400 - 22 - 15, 59}));
    cell->drawItem(JSONValue(R"({"text":"Sine Studies"})"), list, screen);
    EXPECT_EQ(cell->accessoryView(), mark);
    screen->mode = Value("add");
    cell->drawItem(JSONValue(R"({"text":"Sine Studies"})"), list, screen);
    EXPECT_FALSE(cell->accessoryView());
    player->setPlayothertracks(false);
    screen->mode = Value("load");
    cell->drawItem(JSONValue(R"({"text":"Sine Studies"})"), list, screen);
    EXPECT_FALSE(cell->accessoryView());
}

}  // namespace
}  // namespace hv
