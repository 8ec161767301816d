#pragma once

#include <memory>
#include <span>
#include <string>

#include "Color.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

class Image;

// The desktop's icons for the program's pictures that stand for something
// an icon theme carries (settings, search, albums, ...): the icon of GTK's
// own theme, Adwaita, drawn at the picture's size and tinted in one ink.
// The same theme with or without a display, so a headless run shows what
// the window shows. Pictures without such an icon stay the drawn ones of
// the resources. Any thread.
class ThemeIcons {
public:
    struct Mapping {
        const char* imageName;
        const char* iconName;
        int pixelSize;
    };
    // Every picture the theme draws, with its icon and size.
    static std::span<const Mapping> mappings();
    // The ink of the icons: every one of these pictures shows on pale
    // ground (the menu column, list rows).
    static Color ink();

    // The theme's icon for a picture, made once; nullptr for a picture of
    // no mapping, or when the theme lacks the icon.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // Lets Image::imageNamed answer with the theme's icons.
    [[nodiscard]] static Registration installAsNamedImageSource();
};

}  // namespace hv
