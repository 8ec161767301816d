// The paged layout's page container and front page.

#include "Classes/nowplaying/MPRootView.h"
#include "Classes/nowplaying/NPUIFrontPageController.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A root that goes back within itself once, then no more.
class EditablePage : public ViewController, public HVNowPlayingPage {
public:
    std::string pageName() const override { return "Playlist"; }
    std::string pageTitle() const override { return "Current Playlist"; }
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }
    bool answersToggleEdit() const override { return true; }
    void doToggleEdit() override { editing = !editing; }
    std::optional<std::string> getEditLabel() const override { return editing ? "Done" : "Edit"; }
    // A filled optional means the page answers for itself; here it tells whether the inner level
    // is still open.
    std::optional<bool> canGoBack() const override { return innerLevel; }
    // The exchange hands back the old flag and clears it, so the first call reports true and later
    // ones false.
    std::optional<bool> goBackAnimated(bool) override { return std::exchange(innerLevel, false); }

    bool editing = false;
    bool innerLevel = true;
};

class MPRootViewTest : public UITest {};

// With two screens pushed, going back takes one off and going home the other, which leaves the
// root alone. From then on the container passes the question to the page, whose single inner level
// answers true once and then false.
TEST_F(MPRootViewTest, APushedScreenGoesBackFirstThenTheRootDecides) {
    auto page = std::make_shared<EditablePage>();
    MPRootView container(page);
    container.pushViewController(std::make_shared<ViewController>(), false);
    container.pushViewController(std::make_shared<ViewController>(), false);
    EXPECT_EQ(container.canGoBack(), true);
    EXPECT_EQ(container.goBackAnimated(false), true);
    EXPECT_EQ(container.goHomeAnimated(false), true);
    EXPECT_EQ(container.viewControllers().size(), 1u);
    EXPECT_EQ(container.goBackAnimated(false), true);  // the page's own inner level
    EXPECT_EQ(container.canGoBack(), false);
    EXPECT_EQ(container.goBackAnimated(false), false);
    EXPECT_EQ(container.goHomeAnimated(false), false);  // the page does not answer
}

TEST_F(MPRootViewTest, EditModeIsTheRootsExactly) {
    auto page = std::make_shared<EditablePage>();
    MPRootView editable(page);
    EXPECT_TRUE(editable.answersToggleEdit());
    editable.doToggleEdit();
    EXPECT_EQ(editable.getEditLabel(), "Done");
    // A plain ViewController is no HVNowPlayingPage, so the container has nobody to ask and must
    // fall back to no editing, no label and an empty name.
    MPRootView plain(std::make_shared<ViewController>());
    EXPECT_FALSE(plain.answersToggleEdit());
    EXPECT_EQ(plain.getEditLabel(), std::nullopt);
    EXPECT_EQ(plain.pageName(), "");
}

TEST_F(MPRootViewTest, EachChangeOfTheTopRelabelsTheBackButton) {
    MPRootView container(std::make_shared<EditablePage>());
    // Loaded before the observer is added, so that the count covers just the push and the pop
    // below.
    container.view();
    int posted = 0;
    Registration observer = NotificationCenter::defaultCenter().addObserver(
        this, "HovraMainMenuButtonChanged", &container, [&](const Notification&) { ++posted; });
    container.pushViewController(std::make_shared<ViewController>(), false);
    container.popViewControllerAnimated(false);
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(container.isNavigationBarHidden());
}

TEST_F(MPRootViewTest, TheFrontPageTitleComesFromTheServerTexts) {
    // The string table is shared by the whole process: it is emptied first so that the built-in
    // title shows, and again at the end so that the German text doesn't reach other tests.
    StringTable::resetForTesting();
    NPUIFrontPageController front;
    EXPECT_EQ(front.pageName(), "Now Playing");
    EXPECT_EQ(front.pageTitle(), "Now Playing");
    StringTable::add(Value::dictionary({{"NOW_PLAYING", "Läuft gerade"}}));
    // The same controller gives the new text, so the title is looked up at each call and not kept
    // from construction.
    EXPECT_EQ(front.pageTitle(), "Läuft gerade");
    EXPECT_EQ(front.universalPageTitle(), std::nullopt);
    StringTable::resetForTesting();
}

}  // namespace
}  // namespace hv
