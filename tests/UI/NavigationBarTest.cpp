#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ViewRenderer.h"

namespace hv {
namespace {

struct Drawn {
    std::string text;
    Rect rect;  // in the bar
};

// Every text the bar's views drew last, where it lies in the bar.
void collectDrawn(const View& view, const View& bar, std::vector<Drawn>& found) {
    for (const DrawnString& drawn : view.drawnStrings())
        found.push_back({drawn.text, view.convertRectTo(drawn.rect, &bar)});
    for (const auto& sub : view.subviews())
        if (!sub->isHidden()) collectDrawn(*sub, bar, found);
}

struct BarCase {
    const char* what;
    double width;
    const char* title;
    const char* backTitle;
    const char* right;    // the right item's title; none when null
    const char* backShown;
    bool centred;         // the title in the bar's middle
};

// The title keeps between the side items; a back title too long for its
// side gives way to "Back". No two texts overlap, and each lies in the bar.
TEST(NavigationBarTest, TheTitleKeepsBetweenTheSideItemsAndALongBackTitleShowsBack) {
    const BarCase cases[] = {
        {"a popover's bar", 347, "Kitchen", "MultiPlayer Control", nullptr, "Back", true},
        {"the main column's bar", 784, "Sine Studies", "Albums", "Edit", "Albums", true},
        {"a title shifted clear of a wide right item", 500, "Sine Studies and Square Moods", "", "Show in list view",
         nullptr, false},
        {"a long title cut between both items", 400, "The Complete Recordings of the Peer Tone Ensemble", "Albums",
         "Edit", "Back", false},
        {"a title alone", 320, "Settings", "", nullptr, nullptr, true},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = std::make_shared<NavigationBar>(Rect{0, 0, c.width, NavigationBar::kHeight});
        NavigationItem item;
        item.setTitle(c.title);
        if (c.right)
            item.setRightBarButtonItem(std::make_shared<BarButtonItem>(c.right, BarButtonItemStyle::Bordered, bar.get(),
                                                                       [](BarButtonItem&) {}));
        bar->showItem(&item, c.backTitle, [] {});
        bar->layoutIfNeeded();
        ViewRenderer::renderToImage(*bar);
        std::vector<Drawn> drawn;
        collectDrawn(*bar, *bar, drawn);
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(bar->bounds().intersection(drawn[i].rect), drawn[i].rect) << drawn[i].text;
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].rect.intersects(drawn[j].rect)) << drawn[i].text << " over " << drawn[j].text;
        }
        auto find = [&](const std::string& text) {
            return std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.text == text; });
        };
        if (c.backShown) {
            EXPECT_NE(find(c.backShown), drawn.end()) << c.backShown;
        }
        auto title = find(c.title);
        ASSERT_NE(title, drawn.end());
        EXPECT_EQ(std::abs(title->rect.midX() - c.width / 2) < 1, c.centred) << title->rect.midX();
    }
}

}  // namespace
}  // namespace hv
