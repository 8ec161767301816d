/*
 * Tests the stored bookmark list and the screen that shows it, both as an editor in the tab
 * container and as a picker in a popover. Each test gets a temporary home directory, usually
 * stores a list first and then opens the screen, because the screen takes its bookmarks from that
 * store. Taps go through the driver, and results are read from the screen, from AppState or from
 * the defaults file on disk. In the table, section 0 offers the page being shown, if there is one,
 * and section 1 holds the bookmarks.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVMenu.h"
#include "Classes/server/HVServer.h"
#include "Classes/sharing/HVBookmarkSelector.h"
#include "Classes/sharing/SharingScreens.h"
#include "Classes/sharing/WebBookmarks.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/Image/Image.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/support/FakeImages.h"
#include "tests/tablescreen/ListScreenTestSupport.h"

namespace hv {
namespace {

// Has neither "iconUrl" nor "inMyApps", so a test that needs one of them has to add it or bring it
// about.
Value bookmark(const std::string& title, const std::string& url) {
    return Value::dictionary({{"title", title}, {"url", url}});
}

// Comparing titles checks the number and order of entries at once while ignoring their other keys.
std::vector<std::string> titlesOf(const Value& list) {
    std::vector<std::string> titles;
    for (const Value& entry : list.items()) titles.push_back(entry["title"].stringValue());
    return titles;
}

// What the page that opened the picker heard.
class ChosenBookmarks : public HVBookmarkSelectorDelegate {
public:
    void bookmarkSelectorBookmarkSelected(HVBookmarkSelector&, const std::string& url) override { chosen.push_back(url); }
    std::vector<std::string> chosen;
};

// The bookmark screens over a home of their own (a first start's empty
// user defaults), on the fake music server, which also serves the icons.
class BookmarksTest : public ListScreenTest {
protected:
    // The home is switched and the user defaults reloaded before the base class sets up, so
    // nothing is read from an earlier home. mkdtemp writes the final name into home_ itself, which
    // is the path TearDown later removes.
    void SetUp() override {
        home_ = FileSystem::temporaryDirectory() + "/hovra-bookmarks-XXXXXX";
        ASSERT_NE(mkdtemp(home_.data()), nullptr);
        FileSystem::setHomeDirectory(home_);
        UserDefaults::standard().reload();
        HVBookmarkSelector::resetClassStateForTesting();
        ListScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here.
        if (HasFatalFailure()) return;
        SharingScreens::registerAll();
    }
    // The screens go first, then the class state and the home. The directory is deleted only after
    // the defaults were reloaded elsewhere, and the error_code overload keeps a failed removal
    // from throwing.
    void TearDown() override {
        ListScreenTest::TearDown();
        ViewControllerRegistry::resetForTesting();
        HVMenu::resetClassStateForTesting();
        HVBookmarkSelector::resetClassStateForTesting();
        FileSystem::setHomeDirectory("");
        UserDefaults::standard().reload();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    static void storeList(const Value& list, bool withVersion = true) {
        AppState::add(list, Value(WebBookmarks::kListKey));
        if (withVersion) {
            AppState::add(Value("1.0"), Value(WebBookmarks::kVersionKey));
        } else {
            // Removed rather than just not written: a load in an earlier case leaves a version
            // behind, which would hide the case without one.
            AppState::remove(Value(WebBookmarks::kVersionKey));
        }
    }
    // Read through AppState, so it can be compared with storedOnDisk(), which parses the written
    // file.
    static Value stored() { return AppState::get(Value(WebBookmarks::kListKey)); }
    // The list as the defaults file on disk holds it.
    static Value storedOnDisk() {
        auto bytes = FileSystem::readFile(FileSystem::defaultsFilePath());
        return bytes ? PropertyList::valueFromData(*bytes)[WebBookmarks::kListKey] : Value();
    }

    // The editor as the home menu opens it.
    std::shared_ptr<HVBookmarkSelector> showEditor() {
        // The cast gives null if the registry made another class. The expectation does not stop
        // the test, so callers check the returned pointer themselves.
        auto editor = std::dynamic_pointer_cast<HVBookmarkSelector>(
            ViewControllerRegistry::makeWithRootTitle("HVBookmarkSelector", "WebApps Setup", Value()));
        EXPECT_TRUE(editor);
        if (editor) showInTab(editor);
        return editor;
    }
    // The picker as the browser page opens it: in a popover wrapper whose
    // parent is the page's column.
    std::shared_ptr<HVBookmarkSelector> showPicker(const Value& record) {
        auto page = std::make_shared<ViewController>();
        auto column = showInTab(page);
        auto picker = std::make_shared<HVBookmarkSelector>(record);
        picker->setDelegate(page_);
        auto wrapper = std::make_shared<MPRootIpad>(picker);
        wrapper->setParentNavigationController(column.get());
        // Popover and wrapper need each other: the popover is built around the wrapper, and the
        // wrapper is then told its popover, all before it is presented. The fixture's member keeps
        // the popover for the test to inspect.
        popover = std::make_shared<PopoverController>(wrapper);
        wrapper->setPopoverController(popover);
        popover->presentPopoverFromRect({100, 0, 300, 44}, page->view(), PopoverArrowAny, false);
        advance(0.5);
        return picker;
    }
    std::string rowText(HVBookmarkSelector& screen, const IndexPath& path) {
        window->layoutIfNeeded();
        TableViewCell* cell = screen.tableView().cellForRowAtIndexPath(path);
        // The placeholder makes a missing row readable in a failed comparison.
        return cell ? cell->textLabel().text() : "<no row>";
    }
    // Null means either no such row or a row without an image.
    std::shared_ptr<const Image> iconAt(HVBookmarkSelector& screen, const IndexPath& path) {
        window->layoutIfNeeded();
        TableViewCell* cell = screen.tableView().cellForRowAtIndexPath(path);
        return cell && cell->imageView().image() ? cell->imageView().image()->image() : nullptr;
    }
    // An icon the fake serves: its address.
    std::string serveIcon(const std::string& path, int width) {
        // The image is square, with width used for both sides. The base address already ends in a
        // slash, so the path's own is dropped: "/icons/wide.png" becomes the base followed by
        // "icons/wide.png".
        fake.serveFile(path, "image/png", FakeImages::encode(FakeImageFormat::Png, width, width, {40, 90, 200}));
        return fake.baseURL() + path.substr(1);
    }

    std::shared_ptr<ChosenBookmarks> page_ = std::make_shared<ChosenBookmarks>();
    std::shared_ptr<PopoverController> popover;

private:
    std::string home_;
};

TEST_F(BookmarksTest, AFirstStartWritesTheNineDefaultsInOrderAndBothKeys) {
    auto editor = showEditor();
    ASSERT_TRUE(editor);
    const std::vector<std::string> defaults = {"SoundCloud", "The Hype Machine", "Google+", "AUPEO!", "Stereogum",
                                               "AllMusic", "Mixed Tape", "Pretty Much Amazing",
                                               "What are you listening to right now?"};
    EXPECT_EQ(titlesOf(editor->allBookmarks()), defaults);
    EXPECT_EQ(titlesOf(storedOnDisk()), defaults);
    EXPECT_EQ(AppState::get(Value(WebBookmarks::kVersionKey)), Value(DeviceIdentity::bundleVersion()));
    // Kept in a variable because a loop directly over stored().items() could refer into a
    // temporary that is already gone.
    Value list = stored();
    for (const Value& entry : list.items()) {
        EXPECT_FALSE(entry["inMyApps"]) << entry["title"].stringValue();
        EXPECT_TRUE(entry["url"].string().starts_with("http")) << entry.description();
    }
    EXPECT_EQ(stored().objectAtIndex(0)["iconUrl"], Value("http://m.soundcloud.com/assets/images/home-icon.png"));
    // An icon is optional: the fifth default, at index 4, has none.
    EXPECT_FALSE(stored().objectAtIndex(4)["iconUrl"]);
}

struct StoredListCase {
    const char* name;
    Value list;
    bool withVersion;
    std::vector<std::string> titles;
};

// What a stored value becomes, read twice (as two openings of the screen).
TEST_F(BookmarksTest, TheStoredListIsReadSkippingWhatIsNoBookmarkAndGainsTheForumOnce) {
    Value forum = WebBookmarks::forumBookmark();
    const std::string forumTitle = forum["title"].string();
    // The forum is recognised by its address, not its title: the second case stores it as "Forum"
    // and gains nothing. Entries that are no dictionaries are dropped one by one, so "text" and 3
    // go and "Kept" stays. A value that is no array at all, even a single bookmark's dictionary,
    // is replaced by the defaults.
    const StoredListCase cases[] = {
        {"no version: the forum joins once", Value::array({bookmark("Mine", "http://mine.example/")}), false,
         {"Mine", forumTitle}},
        {"no version, the forum's address there", Value::array({bookmark("Forum", forum["url"].string())}), false,
         {"Forum"}},
        {"entries that are no dictionaries", Value::array({Value("text"), bookmark("Kept", "http://kept/"), Value(3)}),
         true, {"Kept"}},
        {"an empty list stays", Value::array({}), true, {}},
        {"no array: the defaults", Value("broken"), true, titlesOf(WebBookmarks::defaults())},
        {"a dictionary: the defaults", bookmark("One", "http://one/"), false, titlesOf(WebBookmarks::defaults())},
    };
    for (const StoredListCase& c : cases) {
        storeList(c.list, c.withVersion);
        EXPECT_EQ(titlesOf(WebBookmarks::load()), c.titles) << c.name;
        // The first load must leave a version behind, otherwise the second would add the forum
        // again to a list whose owner removed it.
        EXPECT_EQ(titlesOf(WebBookmarks::load()), c.titles) << c.name << ", read again";
        EXPECT_TRUE(AppState::get(Value(WebBookmarks::kVersionKey))) << c.name;
    }
}

TEST_F(BookmarksTest, TheEditorDeletesRowsAndTheLastDeletedLeavesAnEmptyListThatStays) {
    storeList(Value::array({bookmark("One", "http://one.example/"), bookmark("Two", "http://two.example/")}));
    auto editor = showEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isEditing());
    // The editor was opened without a page, so the section that would offer one is empty and the
    // bookmarks start at {1, 0}.
    EXPECT_EQ(editor->numberOfRowsInSection(editor->tableView(), 0), 0);
    EXPECT_EQ(rowText(*editor, {1, 1}), "Two");
    for (const char* title : {"One", "Two"}) {
        // Deleting takes two taps: the row's own control first, then the confirming "Delete" that
        // appears.
        View* control = driver->findByNamePath({title, "Delete"});
        ASSERT_NE(control, nullptr) << title;
        ASSERT_TRUE(driver->tap(*control)) << driver->problem();
        View* confirm = driver->findByLabel("Delete");
        ASSERT_NE(confirm, nullptr) << title;
        ASSERT_TRUE(driver->tap(*confirm)) << driver->problem();
        advance(0.5);
    }
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(1), 0);
    // An empty array has to be written, not a missing key: a missing list counts as a first start
    // and brings the defaults back.
    EXPECT_EQ(storedOnDisk(), Value::array({}));
    // Covers the editor and returns to it, so that reappearing cannot refill the emptied list.
    editor->navigationController()->pushViewController(std::make_shared<ViewController>(), false);
    editor->navigationController()->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(editor->allBookmarks(), Value::array({}));
}

// A delete for a row the list no longer has (it changed meanwhile) takes
// nothing away, neither from the list nor from the table.
TEST_F(BookmarksTest, ADeleteOutsideTheListDeletesNothing) {
    storeList(Value::array({bookmark("Kept", "http://kept.example/"), bookmark("Gone", "http://gone.example/")}));
    auto editor = showEditor();
    ASSERT_TRUE(editor);
    TableView& table = editor->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(1), 2);
    // The list the screen holds loses its last bookmark behind the table's back.
    Value held = editor->allBookmarks();
    // The copy shares its contents with the screen's list, as the check for "Kept" below confirms,
    // so this shortens the list while the table still counts two rows.
    held.removeObjectAtIndex(1);
    // With one bookmark left, row 1 is just past the end and row -1 lies before the start. {0, 0}
    // is in the other section: its row number alone would fit the list, so a delete that ignored
    // the section would take "Kept".
    for (const IndexPath& outside : {IndexPath{1, 1}, IndexPath{1, -1}, IndexPath{0, 0}}) {
        editor->commitEditingStyle(table, TableViewCellEditingStyle::Delete, outside);
        advance(0.5);
        EXPECT_EQ(table.numberOfRowsInSection(1), 2) << outside[0] << "." << outside[1];
        EXPECT_EQ(titlesOf(editor->allBookmarks()), std::vector<std::string>{"Kept"});
    }
}

// The home menu takes the choice once the editor is left, when the shell
// rebuilds it on the current server's change.
TEST_F(BookmarksTest, AMyAppsChoiceReachesTheHomeMenuWhenTheEditorIsLeft) {
    storeList(Value::array({bookmark("News", "http://news.example/"), bookmark("Maps", "http://maps.example/")}));
    int rebuilds = 0;
    // The observer writes to rebuilds, which is declared before it and therefore outlives the
    // registration.
    Registration heard = NotificationCenter::defaultCenter().addObserver(
        this, HVServer::kCurrentServerChanged, nullptr, [&](const Notification&) { ++rebuilds; });
    auto editor = showEditor();
    ASSERT_TRUE(editor);
    auto* button = dynamic_cast<Button*>(driver->findByNamePath({"Maps", "Show in MyApps"}));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isSelected());
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    EXPECT_TRUE(button->isSelected());
    // The button changes at once but the store does not: the choice is written when the editor is
    // left.
    EXPECT_FALSE(stored().objectAtIndex(1)["inMyApps"].boolValue()) << "stored before the editor was left";
    EXPECT_EQ(rebuilds, 0);
    // Pushing another screen counts as leaving. It has to store the choice and announce the change
    // exactly once.
    editor->navigationController()->pushViewController(std::make_shared<ViewController>(), false);
    advance(0.1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(storedOnDisk().objectAtIndex(1)["inMyApps"].boolValue());
    // Builds the menu from the stored list, as the shell would on the announcement.
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::kLaunchMask);
    // Menu entries are numbered by chosen bookmarks, not by position in the list: "Maps" is at
    // index 1 but, as the only one chosen, becomes "hvwebapp0", and there is no "hvwebapp1".
    Value app = HVMenu::allMenus()["hvwebapp0"];
    EXPECT_EQ(app["text"], Value("Maps"));
    EXPECT_EQ(app["classCMD"], Value("http://maps.example/"));
    EXPECT_FALSE(HVMenu::allMenus()["hvwebapp1"]);
    // Left again without a change: nothing to rebuild.
    editor->navigationController()->popViewControllerAnimated(false);
    // The editor was shown again and is now left untouched, so the count has to stay at 1.
    editor->navigationController()->pushViewController(std::make_shared<ViewController>(), false);
    advance(0.1);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(BookmarksTest, ThePickerAddsTheShownPageAndClosesItsPopover) {
    storeList(Value::array({bookmark("Old", "http://old.example/")}));
    Value page = Value::dictionary({{"title", "Loopback Page"}, {"url", "http://127.0.0.1/page.html"}});
    auto picker = showPicker(page);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_FALSE(picker->isEditing());
    EXPECT_EQ(picker->navigationItem().rightBarButtonItem(), picker->editButtonItem());
    EXPECT_EQ(rowText(*picker, {0, 0}), "Add bookmark: Loopback Page");
    // Its edit button edits the bookmarks, never the page offered.
    EXPECT_EQ(picker->getEditLabel(), "Edit Bookmark List");
    // Editing is switched on directly, and the wait lets the change finish before the delete
    // controls are looked up.
    picker->setEditing(true, false);
    advance(0.5);
    EXPECT_EQ(picker->getEditLabel(), "Done Editing");
    EXPECT_TRUE(driver->findByNamePath({"Old", "Delete"}));
    EXPECT_FALSE(driver->findByNamePath({"Add bookmark: Loopback Page", "Delete"}));
    picker->setEditing(false, false);
    advance(0.5);
    View* add = driver->findByText("Add bookmark: Loopback Page");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(driver->tap(*add)) << driver->problem();
    advance(0.5);
    EXPECT_FALSE(popover->isPopoverVisible());
    // Adding the page is not choosing a bookmark: the popover closes, but the delegate hears
    // nothing.
    EXPECT_TRUE(page_->chosen.empty());
    // The new bookmark goes to the end, and it is already on disk once the popover has closed.
    EXPECT_EQ(titlesOf(storedOnDisk()), (std::vector<std::string>{"Old", "Loopback Page"}));
}

TEST_F(BookmarksTest, AChosenBookmarkReachesThePageAndWithoutAPageNothingHappens) {
    storeList(Value::array({bookmark("Old", "http://old.example/")}));
    // An empty record means no page to offer, so section 0 has no rows and only the stored
    // bookmarks can be tapped.
    auto picker = showPicker(Value());
    EXPECT_EQ(picker->numberOfRowsInSection(picker->tableView(), 0), 0);
    ASSERT_TRUE(driver->tap(*driver->findByText("Old"))) << driver->problem();
    advance(0.5);
    EXPECT_EQ(page_->chosen, std::vector<std::string>{"http://old.example/"});
    EXPECT_FALSE(popover->isPopoverVisible());
    // The editor has no page to tell: it stays as it was.
    auto editor = showEditor();
    ASSERT_TRUE(editor);
    // Selects the row by a direct call. The editor was given no delegate, so nobody is told and it
    // must not leave the screen.
    editor->didSelectRowAtIndexPath(editor->tableView(), {1, 0});
    advance(0.5);
    // Still the one address from the picker above, since the fixture's page is shared by both
    // halves.
    EXPECT_EQ(page_->chosen.size(), 1u);
    EXPECT_EQ(editor->navigationController()->topViewController(), editor.get());
}

// Of a page's candidate icons the widest loaded stays, also against one
// arriving later; what is no image leaves the row without one.
TEST_F(BookmarksTest, TheWiderIconStaysAndWhatIsNoImageShowsNone) {
    std::string narrow = serveIcon("/icons/narrow.png", 57);
    std::string wide = serveIcon("/icons/wide.png", 114);
    // Served with an image type but HTML contents, so only a failed decoding can show that it is
    // no image.
    fake.serveFile("/icons/broken.png", "image/png", "<html>not an image</html>");
    std::string broken = fake.baseURL() + "icons/broken.png";
    storeList(Value::array({Value::dictionary({{"title", "Broken"}, {"url", "http://broken/"}, {"iconUrl", broken}})}));
    Value page = Value::dictionary({{"title", "Page"},
                                    {"url", "http://127.0.0.1/page.html"},
                                    {"allIcons", Value::array({narrow, wide})}});
    auto picker = showPicker(page);
    // The two icons may arrive in either order, so the wait is for the 114 wide one to show, not
    // for the first image.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            std::shared_ptr<const Image> shown = iconAt(*picker, {0, 0});
            return shown && shown->width() == 114;
        },
        patience()));
    EXPECT_EQ(picker->newBookmark()["iconUrl"], Value(wide));
    // Without waiting for the request and for the network to fall quiet, a missing icon could
    // simply mean that it had not loaded yet.
    ASSERT_TRUE(fake.waitForRequest([](const FakeHttpRequest& request) { return request.path == "/icons/broken.png"; }));
    ASSERT_TRUE(quiet());
    // 60 by 60 pixels at four bytes each make 14400 bytes. At 60 it is wider than the 57 first
    // served under that address but narrower than 114, so it has to lose to the icon shown, not to
    // its own predecessor.
    auto later = std::make_shared<Image>(60, 60, std::vector<uint8_t>(60 * 60 * 4, 255));
    // Delivers the image directly under the narrow icon's address, in place of a late download.
    HVAlbums::notifyImage(later, -1, Value(narrow));
    EXPECT_EQ(iconAt(*picker, {0, 0})->width(), 114);
    EXPECT_EQ(picker->newBookmark()["iconUrl"], Value(wide));
    EXPECT_FALSE(iconAt(*picker, {1, 0}));
    // Added, the page keeps its widest icon in the list.
    ASSERT_TRUE(driver->tap(*driver->findByText("Add bookmark: Page"))) << driver->problem();
    advance(0.5);
    // Index 1, because the page is added behind "Broken".
    EXPECT_EQ(stored().objectAtIndex(1)["iconUrl"], Value(wide));
}

}  // namespace
}  // namespace hv
