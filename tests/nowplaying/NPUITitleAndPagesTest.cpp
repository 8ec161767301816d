/*
 * Checks the accessibility side of three now-playing views by building each one directly, without
 * a window, filling it and comparing the text or elements it then reports.
 */
#include <memory>
#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIPageControl.h"
#include "Classes/nowplaying/NPUIPagesView.h"
#include "Classes/nowplaying/NPUITitle.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewController.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

using NPUITitleAndPagesTest = UITest;

// A page that tells its title, or only its name.
struct Page : ViewController, HVNowPlayingPage {
    std::string name, title;
    Page(std::string n, std::string t) : name(std::move(n)), title(std::move(t)) {}
    // The page control speaks this only when pageTitle() is empty, as for "list" below.
    std::string pageName() const override { return name; }
    std::string pageTitle() const override { return title; }
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }
};

// The title speaks its labels as one; the page control the page shown.
TEST_F(NPUITitleAndPagesTest, TitleAndPageControlSpeakWhatTheyShow) {
    NPUITitle title(Rect{0, 0, 300, 60});
    title.setArtist(std::make_shared<Label>());
    title.setTrack(std::make_shared<Label>());
    title.setAlbum(std::make_shared<Label>());
    title.artist()->setText("Kitchen Band");
    title.track()->setText("Study in A");
    // With the album label still empty, neither the album nor the joining word is spoken.
    EXPECT_EQ(title.accessibilityLabel(), "Kitchen Band. Study in A");
    // Replaces the joining word looked up under "FROM", so the next label reads "aus" before the
    // album.
    StringTable::add(Value::dictionary({{"FROM", "aus"}}));
    title.album()->setText("Sine Studies");
    EXPECT_EQ(title.accessibilityLabel(), "Kitchen Band. Study in A aus Sine Studies");
    // The string table is shared by the whole process; left in place, "aus" would reach later
    // tests.
    StringTable::resetForTesting();

    NPUIPageControl dots(Rect{0, 0, 100, 20});
    dots.setNumberOfPages(3);
    // Two controllers for three pages, so that the last page has none to name it.
    dots.setPageViewControllers({std::make_shared<Page>("cover", "Now Playing"), std::make_shared<Page>("list", "")});
    EXPECT_EQ(dots.accessibilityLabel(), "Page 1 of 3, Now Playing");
    dots.setCurrentPage(1);
    EXPECT_EQ(dots.accessibilityLabel(), "Page 2 of 3, list");
    // Pages count from 0 but are spoken from 1: index 2 is "Page 3", past the two controllers,
    // hence "undefined".
    dots.setCurrentPage(2);
    EXPECT_EQ(dots.accessibilityLabel(), "Page 3 of 3, undefined");

    NPUIPagesView pages(Rect{0, 0, 320, 400});
    auto element = std::make_shared<View>();
    EXPECT_EQ(pages.accessibilityElementCount(), 0u);
    pages.setAccessibleElements({element});
    EXPECT_EQ(pages.indexOfAccessibilityElement(element.get()), 0u);
    // One element makes 0 the last valid index; 1 gives null.
    EXPECT_EQ(pages.accessibilityElementAtIndex(1), nullptr);
}

}  // namespace
}  // namespace hv
