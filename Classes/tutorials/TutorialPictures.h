#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Geometry.h"

namespace hv {

class DrawableImage;

// The tutorials' pictures, drawn: the hand, the rings that mark a touch,
// excerpts of the screens and devices they explain, check marks and typed
// letters. Each is drawn at twice its size in points. Main thread only.
class TutorialPictures {
public:
    enum class Pointing { Up, Left };
    enum class PlayMode { Play, Add, AddNext };
    enum class PlayerRow { Playing, Editing, Empty, Moving, Synced };
    enum class NowPlayingPage { Players, Cover, Playlist };

    // A hand and forearm, the finger's tip at the middle of the edge it
    // points to, the length from there to the opposite edge.
    static std::shared_ptr<DrawableImage> hand(Pointing pointing, double length);
    static std::shared_ptr<DrawableImage> ring(double diameter);
    // A translucent mark over the part of the screen a finger touches.
    static std::shared_ptr<DrawableImage> touchArea(Size size);
    // The whole tablet in landscape, its menu column on the left (12 points
    // in from the frame, 190 wide) showing the header bar over the column,
    // the current title at the column's bottom (88 high, the cover's place at
    // its left), or the search bar across the top (the field 25 points in
    // and 17 down, 170 x 30).
    static constexpr Size kTabletSize{300, 225};
    enum class TabletScreen { HeaderBar, CurrentTitle, Search };
    static std::shared_ptr<DrawableImage> tablet(TabletScreen shown);
    static std::shared_ptr<DrawableImage> searchField(Size size, const std::string& typed);
    // A list of rows under a title: a table, a popover, a context menu.
    static std::shared_ptr<DrawableImage> list(Size size, const std::string& title, const std::vector<std::string>& rows,
                                               bool popover);
    static std::shared_ptr<DrawableImage> badge(const std::string& text);
    static std::shared_ptr<DrawableImage> cover(Size size);
    // A phone's frame around a list under a title bar, greyed while it edits.
    static std::shared_ptr<DrawableImage> phone(Size size, const std::string& title, bool editing);
    static std::shared_ptr<DrawableImage> modeIcon(PlayMode mode);
    static std::shared_ptr<DrawableImage> playerRow(const std::string& name, PlayerRow row);
    static std::shared_ptr<DrawableImage> sourceRow(const std::string& name);
    static std::shared_ptr<DrawableImage> check();
    static std::shared_ptr<DrawableImage> barButton(const std::string& title, bool highlighted);
    static std::shared_ptr<DrawableImage> nowPlayingPage(NowPlayingPage page, bool current);
};

}  // namespace hv
