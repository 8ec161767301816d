#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Image/Image.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/UI/ThemeIcons.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

std::shared_ptr<Image> drawnPicture(const std::string& name) {
    return Image::imageWithContentsOfFile(Bundle::resourcePath(name));
}

int alphaAt(const Image& image, int x, int y) { return image.pixels()[(size_t(y) * size_t(image.width()) + size_t(x)) * 4 + 3]; }

// Within rounding of the ink, wherever the pixel shows at all.
bool inInk(const Image& image, int x, int y) {
    const uint8_t* pixel = &image.pixels()[(size_t(y) * size_t(image.width()) + size_t(x)) * 4];
    Color ink = ThemeIcons::ink();
    auto near = [](uint8_t channel, double wanted) { return std::abs(int(channel) - int(wanted * 255 + 0.5)) <= 2; };
    return near(pixel[0], ink.red) && near(pixel[1], ink.green) && near(pixel[2], ink.blue);
}

// Each mapped picture is the theme's icon (made without a display), at the
// picture's size, in the ink, and no longer the drawn stand-in: its
// outline differs from the drawn shape's.
TEST(ThemeIconsTest, EachMappedPictureIsTheThemesIconInkedAtItsSize) {
    ScopedEnvironment headless({{"DISPLAY", std::nullopt}});
    ASSERT_FALSE(ThemeIcons::mappings().empty());
    for (const auto& mapping : ThemeIcons::mappings()) {
        SCOPED_TRACE(std::string(mapping.imageName) + " as " + mapping.iconName);
        std::shared_ptr<Image> icon = ThemeIcons::imageNamed(mapping.imageName);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width(), mapping.pixelSize);
        EXPECT_EQ(icon->height(), mapping.pixelSize);
        std::shared_ptr<Image> drawn = drawnPicture(mapping.imageName);
        ASSERT_TRUE(drawn) << "no drawn picture to fall back on";
        int shown = 0;
        int unlikeDrawn = 0;
        for (int y = 0; y < icon->height(); ++y) {
            for (int x = 0; x < icon->width(); ++x) {
                int alpha = alphaAt(*icon, x, y);
                if (alpha == 0) continue;
                ++shown;
                // Faint edge pixels carry the rounding of premultiplied drawing.
                if (alpha > 128) {
                    EXPECT_TRUE(inInk(*icon, x, y)) << "pixel " << x << "," << y;
                }
                if (x < drawn->width() && y < drawn->height() && std::abs(alpha - alphaAt(*drawn, x, y)) > 128)
                    ++unlikeDrawn;
            }
        }
        int area = icon->width() * icon->height();
        EXPECT_GT(shown, area / 10) << "hardly a shape";
        EXPECT_LT(shown, area * 9 / 10) << "no outline";
        EXPECT_GT(unlikeDrawn, area / 20) << "the drawn shape's outline";
    }
}

// Image::imageNamed asks the theme first while the source is installed; a
// picture the theme has no icon for stays the drawn one.
TEST(ThemeIconsTest, NamedPicturesComeFromTheThemeWhereItHasThemElseDrawn) {
    EXPECT_EQ(ThemeIcons::imageNamed("featured.png"), nullptr);
    {
        Registration source = ThemeIcons::installAsNamedImageSource();
        EXPECT_EQ(Image::imageNamed("settings.png"), ThemeIcons::imageNamed("settings.png"));
        EXPECT_EQ(Image::imageNamed("shuffle_list_icon.png"), ThemeIcons::imageNamed("shuffle_list_icon.png"));
        std::shared_ptr<Image> stores = Image::imageNamed("featured.png");
        ASSERT_TRUE(stores);
        EXPECT_EQ(stores->pixels(), drawnPicture("featured.png")->pixels());
    }
    std::shared_ptr<Image> settings = Image::imageNamed("settings.png");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->pixels(), drawnPicture("settings.png")->pixels()) << "the source outlived its registration";
}

// The drawn menu pictures show on the same pale column as the theme's: one
// shape in the same ink, and nothing in the frame around it (where a
// corner mark once sat).
TEST(ThemeIconsTest, DrawnMenuPicturesAreOneInkedShapeWithoutMarks) {
    constexpr int kFrame = 3;
    for (const char* name : {"radioicon.png", "extras.png", "zzz.png", "trackstat.png", "iNewWhite.png", "twitterbw.png",
                             "hovraapp_icon.png", "settings.png", "ListIconAlbums.png", "featured.png"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<Image> drawn = drawnPicture(name);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->width(), 30);
        int marks = 0;
        int offInk = 0;
        for (int y = 0; y < drawn->height(); ++y) {
            for (int x = 0; x < drawn->width(); ++x) {
                if (alphaAt(*drawn, x, y) == 0) continue;
                bool inFrame = x < kFrame || y < kFrame || x >= drawn->width() - kFrame || y >= drawn->height() - kFrame;
                marks += inFrame;
                offInk += !inInk(*drawn, x, y);
            }
        }
        EXPECT_EQ(marks, 0) << "pixels in the frame";
        EXPECT_EQ(offInk, 0) << "pixels not in the ink";
    }
}

}  // namespace
}  // namespace hv
