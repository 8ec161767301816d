#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hv
