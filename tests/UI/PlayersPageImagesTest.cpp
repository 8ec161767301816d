#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Image/Image.h"

namespace hv {
namespace {

// The players page sizes its rows and buttons by these images (a closing
// row is as high as its image), and shows a state by which image of a pair
// it draws: each must be there at its size, and the two of a pair must
// differ.
TEST(PlayersPageImagesTest, EachStatePairIsThereAtItsSizeAndTellsItsStatesApart) {
    struct Case {
        const char* first;
        const char* second;
        int width;
        int height;
    };
    const Case cases[] = {
        {"MPserverhead.png", "MPserverhead_ohne_player.png", 347, 0},
        {"MPEplayer_inaktiv.png", "player_aktiv_01.png", 347, 64},
        {"MPein_pixel_abstand.png", "MPabschlusszelle.png", 347, 0},
        {"redChecked.png", "unchecked.png", 28, 28},
        {"DetailsUp.png", "DetailsDown.png", 24, 24},
        {"defaultOn.png", "defaultOff.png", 30, 30},
        {"smallOn.png", "smallOff.png", 30, 28},
        {"play50.png", "pause50.png", 32, 20},
        {"checkBarTop.png", "checkBarBottom.png", 28, 28},
        {"checkBarBoth.png", "unCheckBar.png", 28, 28},
        {"checkBar.png", "checkBarTop.png", 28, 28},
        {"linkedChain.png", "dissolvedChain.png", 28, 28},
        {"voldownButton.png", "voldownButtonPressed.png", 32, 32},
        {"volupButton.png", "volupButtonPressed.png", 32, 32},
        {"voldownButton.png", "volupButton.png", 32, 32},
        {"bell.png", "zzzsmall.png", 14, 14},
        {"MPserverhead_blauer_hg.png", "MPhg_blau_verlauf4.png", 347, 0},
        {"MPtitel.png", "MPplayer_unconnected.png", 347, 0},
    };
    for (const auto& c : cases) {
        auto first = Image::imageNamed(c.first);
        auto second = Image::imageNamed(c.second);
        ASSERT_TRUE(first && second) << c.first << " " << c.second;
        for (const auto& image : {first, second}) {
            EXPECT_EQ(image->width(), c.width) << c.first;
            if (c.height) {
                EXPECT_EQ(image->height(), c.height) << c.first;
            }
        }
        EXPECT_NE(first->pixels(), second->pixels()) << c.first << " looks like " << c.second;
    }
    const std::pair<const char*, int> rowHeights[] = {
        {"MPserverhead.png", 37}, {"MPserverhead_ohne_player.png", 38}, {"MPabschlusszelle.png", 13},
        {"MPein_pixel_abstand.png", 2}, {"MPtitel.png", 24}, {"MPplayer_unconnected.png", 53},
        {"MPserverhead_blauer_hg.png", 36}, {"MPhg_blau_verlauf4.png", 39}, {"switch_source.png", 28},
        {"volumeRamp.png", 16},
    };
    for (const auto& [name, height] : rowHeights) {
        auto image = Image::imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->height(), height) << name;
    }
}

// Relative luminance of an 8-bit sRGB pixel, and the contrast of two such
// luminances as accessibility guidelines count it (1 none, 21 black on white).
double luminanceAt(const Image& image, int x, int y) {
    const uint8_t* p = &image.pixels()[size_t(4 * (y * image.width() + x))];
    auto linear = [](uint8_t c) {
        double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The current player's row is blue and its volume wears the dark skin:
// the filled part of its track stands out from the row (3:1, as a
// control's parts should) along the lines the row's slider covers.
TEST(PlayersPageImagesTest, TheDarkSkinsFilledTrackStandsOutFromTheCurrentPlayersRow) {
    auto track = Image::imageNamed("slider_smallblue_inv.png");
    auto row = Image::imageNamed("player_aktiv_01.png");
    ASSERT_TRUE(track && row);
    double filled = luminanceAt(*track, track->width() / 2, track->height() / 2);
    for (int y = 33; y < 33 + 22; ++y)
        EXPECT_GE(contrast(filled, luminanceAt(*row, row->width() / 2, y)), 3.0) << "row line " << y;
}

}  // namespace
}  // namespace hv
