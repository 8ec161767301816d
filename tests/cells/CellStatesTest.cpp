#include "CellTestSupport.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/cells/MenuCellRegistry.h"
#include "Classes/cells/SBCellDual.h"
#include "Classes/cells/SBCellImage.h"
#include "Classes/cells/SBCellImageText.h"
#include "Classes/cells/SBSpecialCell.h"
#include "Classes/pickers/HVPicker.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/UI/ImageView.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Label.h"

namespace hv {
namespace {

Value json(const char* text) { return JSONValue(text); }

using CellStatesTest = CellTest;

// One table of items to what the row shows at its right and what the
// cell worked out: whether it leads somewhere, its action word, its loop.
TEST_F(CellStatesTest, TheItemDecidesTheAccessoryTheActionAndTheLoop) {
    using Type = TableViewCellAccessoryType;
    struct Case {
        const char* item;
        Type accessory;
        bool hasItems;
        Value action;
        bool hasLoop;
    };
    const Case cases[] = {
        {R"({"text":"Albums","actions":{"go":{"cmd":["albums"]}}})", Type::DisclosureIndicator, true, "go", false},
        {R"({"text":"Next","actions":{"go":{}},"nextWindow":"parent"})", Type::None, false, "go", false},
        {R"({"text":"Play","actions":{"do":{"cmd":["play"]}}})", Type::None, false, "do", false},
        {R"({"text":"Odd","action":7})", Type::None, false, "none", false},
        {R"({"text":"Named","action":"go"})", Type::DisclosureIndicator, true, "go", false},
        {R"({"text":"Loop","item_loop":[{"text":"inner"}]})", Type::DisclosureIndicator, true, Value(), true},
        {R"({"text":"Empty loop","item_loop":[]})", Type::None, false, Value(), false},
        {R"({"text":"Loop of wrong type","item_loop":{"text":"x"}})", Type::None, false, Value(), false},
        {R"({"text":"Own screen","HovraItemType":128})", Type::DisclosureIndicator, true, Value(), false},
        {R"({"text":"Own action","HovraItemType":256})", Type::None, false, Value(), false},
        {R"({"text":"Node","isANode":1})", Type::DisclosureIndicator, true, Value(), false},
        {R"({"text":"Checked","radio":1})", Type::Checkmark, false, Value(), false},
        {R"({"text":"Unchecked","radio":0})", Type::None, false, Value(), false},
        {R"({"text":"Playable","executeURL":"spotify:track:1"})", Type::DisclosureIndicator, true, Value(), false},
        {R"({"text":"Not a link","executeURL":null})", Type::None, false, Value(), false},
        {R"({"text":"Web","weblink":"http://example.com/a"})", Type::DisclosureIndicator, true, Value(), false},
    };
    auto list = menuOf(Value::array());
    for (const Case& c : cases) {
        auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), json(c.item), list);
        EXPECT_EQ(cell->accessoryType(), c.accessory) << c.item;
        EXPECT_EQ(cell->hasItems(), c.hasItems) << c.item;
        EXPECT_EQ(cell->elements().action, c.action) << c.item;
        EXPECT_EQ(cell->hasLoop(), c.hasLoop) << c.item;
    }
    auto withBase = menuOf(Value::array(), json(R"({"base":{"actions":{"do":{"cmd":["x"]}}}})"));
    EXPECT_EQ(SBCellBase::findActionInItem(json(R"({"text":"t"})"), withBase.get()), Value("do"));
    EXPECT_EQ(SBCellBase::findActionInItem(json(R"({"text":"t","actions":{"go":{}}})"), withBase.get()), Value("go"));
}

// From 26 rows the screen shows a letter index and no row a disclosure;
// a list that forbids the index (radio rows) never gets one.
TEST_F(CellStatesTest, TheIndexFlagFollowsTheRowCountAndTheListAndHidesTheDisclosure) {
    Value go = json(R"({"text":"Albums","actions":{"go":{}}})");
    struct Case {
        int rows;
        bool radioList;
        bool hasIndex;
    };
    for (const Case& c : {Case{25, false, false}, Case{26, false, true}, Case{26, true, false}}) {
        screen->rows = c.rows;
        auto list = menuOf(c.radioList ? Value::array({json(R"({"text":"r","radio":0})")}) : Value::array());
        auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), go, list);
        EXPECT_EQ(cell->hasIndex(), c.hasIndex) << c.rows;
        EXPECT_EQ(cell->accessoryType() == TableViewCellAccessoryType::DisclosureIndicator, !c.hasIndex) << c.rows;
    }
}

// A link in the text is checked once, the first of two; the row then
// leads somewhere, and a row shown as a picture becomes a link row. A text
// without a link is marked so that it is never searched again.
TEST_F(CellStatesTest, ALinkInTheTextIsCheckedOnceAndMarksTheItem) {
    auto list = menuOf(Value::array());
    Value item = json(R"({"text":"Hear https://open.example.com/track/1 or http://b.example.org/2","style":"itemNoAction"})");
    auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), item, list);
    EXPECT_EQ(screen->checkedLinks, (std::vector<std::string>{"https://open.example.com/track/1"}));
    EXPECT_EQ(item["weblink"], Value("https://open.example.com/track/1"));
    EXPECT_EQ(item["style"], Value("urlAction"));
    EXPECT_TRUE(cell->hasItems());
    cell->drawItem(item, list, screen);
    EXPECT_EQ(screen->checkedLinks.size(), 1u) << "drawn again, nothing more is checked";

    Value plain = json(R"({"text":"Just words"})");
    cell->drawItem(plain, list, screen);
    EXPECT_TRUE(plain["executeURL"].isNull());
    EXPECT_FALSE(cell->hasItems());
    EXPECT_EQ(screen->checkedLinks.size(), 1u);
}

// Where a row's artwork comes from: a path with "{resizeParams}" is made
// absolute on the current server and keeps the mark; a number with album
// params asks for that album's cover; a track whose album is known asks
// for the album's; any other id asks for its cover path on the server.
TEST_F(CellStatesTest, TheImageSourceDecidesWhatArtworkIsAskedFor) {
    useServer();
    struct Case {
        const char* item;
        Value imagePath;              // after the lookup
        std::vector<Value> queued;    // links asked for
        bool albumPlaceholder;        // an album cover was asked for
    };
    const Case cases[] = {
        {R"({"text":"a","icon":" /imageproxy/x/image{resizeParams}.png "})",
         "http://127.0.0.1:9/imageproxy/x/image{resizeParams}.png",
         {Value("http://127.0.0.1:9/imageproxy/x/image{resizeParams}.png")}, false},
        {R"({"text":"b","icon-id":17,"params":{"album_id":2}})", 17, {}, true},
        {R"({"text":"c","icon-id":"17","params":{"album":"Sine Studies"}})", "17", {}, true},
        {R"({"text":"d","icon-id":41})", 41, {}, true},
        {R"({"text":"e","icon-id":99})", "http://127.0.0.1:9/music/99/cover.png",
         {Value("http://127.0.0.1:9/music/99/cover.png")}, false},
        {R"({"text":"f","icon-id":null,"icon":"html/images/radio.png"})", "http://127.0.0.1:9/html/images/radio.png",
         {Value("http://127.0.0.1:9/html/images/radio.png")}, false},
    };
    HVAlbums::setTrackToAlbum(41, 3);
    for (const Case& c : cases) {
        HVAlbums::resetClassStateForTesting();
        HVAlbums::setTrackToAlbum(41, 3);
        Value item = json(c.item);
        auto list = menuOf(Value::array({item}));
        ASSERT_TRUE(list->hasImages()) << c.item;
        auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), item, list);
        EXPECT_EQ(cell->elements().imagePath, c.imagePath) << c.item;
        EXPECT_EQ(HVAlbums::queuedKeys(), c.queued) << c.item;
        EXPECT_TRUE(cell->hasArtwork()) << c.item;
        EXPECT_EQ(cell->artwork().image() && cell->artwork().image()->image() == HVAlbums::coverImage(),
                  c.albumPlaceholder)
            << c.item;
    }
    EXPECT_GT(screen->imageLoaderCalls, 0);

    auto noImages = menuOf(Value::array({json(R"({"text":"x"})")}));
    auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), json(R"({"text":"x","icon":"a/b.png"})"), noImages);
    EXPECT_FALSE(cell->hasArtwork()) << "the list has no images";
    EXPECT_TRUE(cell->artwork().isHidden());
}

// Artwork that arrives reaches the cells that wait for it: a track's and an
// album's by their exact ids ("23" never takes the cover of "1123", nor of
// album "123"); an image loaded by link by the end of the link.
TEST_F(CellStatesTest, ArrivingArtworkMatchesIdsExactlyAndLinksByTheirEnd) {
    auto list = menuOf(Value::array({json(R"({"text":"t","icon-id":23})")}));
    auto track = drawn<SBCellImage>(SBCellImage::produceCell(), json(R"({"text":"t","icon-id":23})"), list);
    // Without a current server the cover path makes no link: the id stays.
    EXPECT_EQ(track->currentArtworkString(), "23");
    EXPECT_TRUE(track->awaitsTrackImage(Value(23)));
    EXPECT_TRUE(track->awaitsTrackImage(Value("23")));
    EXPECT_FALSE(track->awaitsTrackImage(Value("1123")));

    auto album = drawn<SBCellImage>(SBCellImage::produceCell(),
                                    json(R"({"text":"a","icon-id":5,"params":{"album_id":"23"}})"), list);
    EXPECT_TRUE(album->awaitsAlbumImage(Value(23)));
    EXPECT_FALSE(album->awaitsAlbumImage(Value("123")));
    HVAlbums::setTrackToAlbum(23, 7);
    EXPECT_TRUE(track->awaitsAlbumImage(Value("7")));
    EXPECT_FALSE(track->awaitsAlbumImage(Value("17")));

    useServer();
    auto linked = drawn<SBCellImage>(SBCellImage::produceCell(), json(R"({"text":"l","icon":"/icons/a.png"})"),
                                     menuOf(Value::array({json(R"({"text":"l","icon":"/icons/a.png"})")})));
    EXPECT_TRUE(linked->awaitsLinkedImage(Value("http://127.0.0.1:9/icons/a.png")));
    EXPECT_FALSE(linked->awaitsLinkedImage(Value("http://127.0.0.1:9/icons/b.png")));
    EXPECT_FALSE(linked->awaitsTrackImage(Value("a.png")));
}

// A track menu's row shows its number at the right unless the title begins
// with it; a number of three digits is shown whole, its font shrunk.
TEST_F(CellStatesTest, ATrackRowShowsItsWholeNumberUnlessTheTitleBeginsWithIt) {
    screen->touchToPlay = true;
    auto list = menuOf(Value::array());
    struct Case {
        const char* item;
        const char* number;  // nullptr: no number label
    };
    const Case cases[] = {
        {R"({"text":"4. Study in A","playlistIndex":4})", nullptr},
        {R"({"text":"4 Study in A","playlistIndex":4})", nullptr},
        {R"({"text":"Study in A","playlistIndex":4})", "4"},
        {R"({"text":"Study in A","playlistIndex":123})", "123"},
    };
    for (const Case& c : cases) {
        auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), json(c.item), list);
        auto label = std::dynamic_pointer_cast<Label>(cell->accessoryView());
        if (!c.number) {
            EXPECT_FALSE(cell->accessoryView()) << c.item;
            continue;
        }
        ASSERT_TRUE(label) << c.item;
        EXPECT_EQ(label->text(), c.number);
        EXPECT_EQ(label->frame().size, (Size{20, 30}));
        EXPECT_EQ(cell->accessibilityLabel(), std::string(c.number) + ". Study in A");
        ViewRenderer::renderToImage(*label);
        ASSERT_EQ(label->drawnStrings().size(), 1u);
        EXPECT_EQ(label->drawnStrings()[0].text, c.number);
        EXPECT_LE(label->drawnStrings()[0].rect.width(), 20);
    }
}

// Odd list rows are white, even ones and rows past the count take the
// screen's background, on the cell, its content and its accessory.
TEST_F(CellStatesTest, RowsAlternateTheirBackground) {
    screen->rows = 3;
    auto list = menuOf(Value::array({json(R"({"text":"0"})"), json(R"({"text":"1"})"), json(R"({"text":"2"})")}));
    auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), json(R"({"text":"r","radio":1})"), list);
    for (auto [row, color] : {std::pair{0, TestMenuScreen::kBackground}, std::pair{1, Color::whiteColor()},
                              std::pair{2, TestMenuScreen::kBackground}, std::pair{3, TestMenuScreen::kBackground}}) {
        cell->willDisplayCellforRowAtIndexPath({0, row});
        EXPECT_EQ(cell->backgroundColor(), color) << row;
        EXPECT_EQ(cell->contentView().backgroundColor(), color) << row;
    }
}

// The title's layout and the spoken label: a short title on one line in
// bold 19, a long one on two lines in bold 12; a row without text says
// "empty".
TEST_F(CellStatesTest, TheTitleTakesOneLargeOrTwoSmallLines) {
    auto list = menuOf(Value::array());
    auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), json(R"({"text":"Random Albums"})"), list);
    EXPECT_EQ(cell->textLabel().text(), "Random Albums");
    EXPECT_EQ(cell->textLabel().font()->pointSize(), 19);
    EXPECT_EQ(cell->textLabel().numberOfLines(), 1);
    Value longTitle = Value::dictionary({{"text", "A title so long that it needs more than one line of the bold "
                                                  "twelve point font in the width of the row, as menus sometimes have"}});
    cell->drawItem(longTitle, list, screen);
    EXPECT_EQ(cell->textLabel().font()->pointSize(), 12);
    EXPECT_EQ(cell->textLabel().numberOfLines(), 2);
    auto unplaced = SBCellBase::produceCell();
    unplaced->drawItem(longTitle, list, screen);
    EXPECT_EQ(unplaced->textLabel().numberOfLines(), 2) << "drawn before the table placed it";
    cell->drawItem(json(R"({"homeMenuText":"Home text","text":"Other"})"), list, screen);
    EXPECT_EQ(cell->accessibilityLabel(), "Home text");
    cell->drawItem(json(R"({"id":"x"})"), list, screen);
    EXPECT_EQ(cell->accessibilityLabel(), "empty");
    EXPECT_EQ(cell->textLabel().numberOfLines(), 1);
}

// The menu icon: an image the item carries, else its icon path on the
// server; without either the row shows no image.
TEST_F(CellStatesTest, AMenuIconComesFromTheItemOrItsPath) {
    useServer();
    auto list = menuOf(Value::array());
    auto icon = std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, 255));
    Value item = json(R"({"text":"Radio"})");
    item.setObject(Value::object(icon), Value("menuIconID"));
    auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), item, list);
    ASSERT_TRUE(cell->imageView().image());
    EXPECT_EQ(cell->imageView().image()->image(), icon);

    cell->drawItem(json(R"({"text":"Radio","menuIcon":"html/images/radio.png"})"), list, screen);
    EXPECT_EQ(HVAlbums::queuedKeys(), (std::vector<Value>{Value("http://127.0.0.1:9/html/images/radio.png")}));
    EXPECT_TRUE(cell->hasArtwork());
    EXPECT_FALSE(cell->imageView().image()) << "asked for without a placeholder";

    EXPECT_FALSE(cell->drawMenuImage4Item(json(R"({"text":"Plain"})")));
    EXPECT_FALSE(cell->imageView().image());
}

// The home menu's icons: the row's "menuIconID" names one (a number by its
// digits), else its "id" does; a name that finds none falls to the id, and
// a row that finds neither shows what its "menuIcon" path loads.
TEST_F(CellStatesTest, AMenuIconIsTheHomeMenusIconByItsNameElseByTheRowsId) {
    useServer();
    MainMenuIcons::create();
    auto numbered = std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, 90));
    MainMenuIcons::setIcon(numbered, "7");
    struct Case {
        const char* item;
        std::shared_ptr<Image> icon;
    };
    const Case cases[] = {
        {R"({"text":"Play","menuIconID":"play"})", Image::imageNamed("barplayblack.png")},
        {R"({"text":"Web Browser","id":"hovrabrowser"})", Image::imageNamed("worldbw.png")},
        {R"({"text":"Browser","id":"hovrabrowser","menuIconID":"hovragoogle"})", Image::imageNamed("google.png")},
        {R"({"text":"Settings","id":"settings","menuIconID":"noSuchIcon"})", Image::imageNamed("settings.png")},
        {R"({"text":"Seven","menuIconID":7})", numbered},
    };
    auto list = menuOf(Value::array());
    for (const Case& c : cases) {
        ASSERT_TRUE(c.icon) << c.item;
        auto cell = drawn<SBCellBase>(SBCellBase::produceCell(), json(c.item), list);
        ASSERT_TRUE(cell->imageView().image()) << c.item;
        EXPECT_EQ(cell->imageView().image()->image(), c.icon) << c.item;
    }
    drawn<SBCellBase>(SBCellBase::produceCell(), json(R"({"text":"Radio","id":"unknown","menuIcon":"html/images/radio.png"})"),
                      list);
    EXPECT_EQ(HVAlbums::queuedKeys(), (std::vector<Value>{Value("http://127.0.0.1:9/html/images/radio.png")}));
}

// What a node menu's row shows is kept for the home menu under the row's
// id; other screens keep nothing.
TEST_F(CellStatesTest, ANodeMenusRowKeepsItsIconForTheHomeMenu) {
    MainMenuIcons::create();
    auto list = menuOf(Value::array());
    for (bool nodeMenu : {false, true}) {
        screen->nodeMenu = nodeMenu;
        auto icon = std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, nodeMenu ? 30 : 60));
        Value item = json(R"({"text":"Podcasts","id":"serverPodcasts"})");
        item.setObject(Value::object(icon), Value("menuIcon"));
        drawn<SBCellBase>(SBCellBase::produceCell(), item, list);
        EXPECT_EQ(MainMenuIcons::icon(Value("serverPodcasts")), nodeMenu ? icon : nullptr) << nodeMenu;
    }
}

// The screen goes before its cells: they ask it nothing more.
TEST_F(CellStatesTest, ACellOutlivingItsScreenReachesNothing) {
    auto list = menuOf(Value::array({json(R"({"text":"t","icon":"/a.png"})")}));
    auto cell = drawn<SBCellImage>(SBCellImage::produceCell(), json(R"({"text":"Sine Studies\nArtist"})"), list);
    screen.reset();
    cell->directPlay();
    cell->setImage(nullptr);
    cell->willDisplayCellforRowAtIndexPath({0, 1});
    ViewRenderer::renderToImage(*cell);
    EXPECT_TRUE(cell->textView().drawnStrings().empty());
    EXPECT_FALSE(cell->menu());
}

// Cells by class name: this library's classes with their identifiers and
// heights; an unknown name makes nothing and draws as the base; a class
// registered later is made and measured by its own rule, and goes again.
TEST_F(CellStatesTest, TheRegistryMakesCellsByClassName) {
    MenuCellRegistry::resetForTesting();
    struct Case {
        const char* name;
        double height;
    };
    for (const Case& c : {Case{"SBCellBase", 50}, Case{"SBCellDual", 53}, Case{"SBCellImage", 75},
                          Case{"SBSpecialCell", 75}, Case{"SBCellInput", 75}, Case{"SBCellSelection", 53}, Case{"SBCellSlider", 89},
                          Case{"SBCellSwitch", 53}}) {
        auto cell = MenuCellRegistry::produceCell(c.name);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->className(), c.name);
        EXPECT_EQ(cell->reuseIdentifier(), c.name);
        EXPECT_EQ(cell->cellHeight(), c.height) << c.name;
        EXPECT_EQ(MenuCellRegistry::cellHeightForItem(c.name, Value(), nullptr, *screen), c.height) << c.name;
    }
    EXPECT_EQ(MenuCellRegistry::produceCell("SBCellUnknown"), nullptr);
    EXPECT_EQ(MenuCellRegistry::classNameOrBase("SBCellUnknown"), "SBCellBase");
    EXPECT_EQ(MenuCellRegistry::classNameOrBase("SBCellDual"), "SBCellDual");

    MenuCellRegistry::registerCellClass(
        "SBCellVar", {[] { return std::make_shared<SBCellBase>(TableViewCellStyle::Default, "SBCellVar"); }, 0,
                      [](const Value& item, const HVMenu*, MenuCellScreen&) { return 20.0 * item.count(); }});
    EXPECT_EQ(MenuCellRegistry::produceCell("SBCellVar")->reuseIdentifier(), "SBCellVar");
    EXPECT_EQ(MenuCellRegistry::cellHeightForItem("SBCellVar", json(R"({"a":1,"b":2})"), nullptr, *screen), 40);
    MenuCellRegistry::registerCellClass("SBCellVar", {});
    EXPECT_FALSE(MenuCellRegistry::knows("SBCellVar"));
    MenuCellRegistry::resetForTesting();
    EXPECT_EQ(MenuCellRegistry::produceCell("SBCellVar")->className(), "SBCellVar");
    MenuCellRegistry::resetForTesting();
    // The input row's time picker goes half a second after the row.
    clock->advance(HVPicker::kReleaseDelay);
    RunLoop::main().drain();
}

}  // namespace
}  // namespace hv
