#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIProgressSlider.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// Truncated parts; the hour form only past 3600 s.
TEST(NPUIProgressSliderTest, PlayTimeTextTruncatesEachPart) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{3725, "1:02:05"}, {3600, "60:00"}, {3601, "1:00:01"}, {59.9, "0:59"}, {0, "0:00"}}) {
        EXPECT_EQ(NPUIProgressSlider::timeText(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace hv
