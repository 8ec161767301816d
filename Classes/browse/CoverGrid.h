#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Platform/Foundation/IndexPath.h"

namespace hv {

class GestureRecognizer;
class PinchGestureRecognizer;
class TableView;

// What the screens with a cover grid share: the view-mode control (a list
// and a covers segment), the pinch recogniser present exactly in cover
// mode, and the pinch that resizes the covers (kept under
// "coverViewCoverSize"). One per screen class: the pinch's start size and
// its anchor are the class's. Main thread only.
class CoverGrid {
public:
    static constexpr const char* kCoverSizeKey = "coverViewCoverSize";

    // The two segments, each with its image, its spoken label and the action.
    template <class Screen>
    static void addViewModes(NPUISegmentedControl& control, Screen* screen, void (Screen::*action)(Control&),
                             const std::string& listMode, const std::string& coverMode) {
        auto run = [screen, action](Control& sender) { (screen->*action)(sender); };
        control.addStateWithMode(Value(listMode), screen, run, listImage());
        control.addStateWithMode(Value(coverMode), screen, run, coverImage());
        labelViewModes(control, listMode, coverMode);
    }
    // A stored cover size (a number) becomes the covers' size when it is
    // one they take.
    static void restoreCoverSize();
    // Adds the pinch recogniser when asked and the table has none; removes
    // the table's otherwise.
    static void showPinchRecognizer(TableView& table, bool wanted, std::function<void(GestureRecognizer&)> action);

    struct PinchHooks {
        // Covers per row now.
        std::function<int()> itemsPerRow;
        // The count changed: the table is reloaded (with its index minimum).
        std::function<void()> reload;
        // Scrolls to a row on the next turn.
        std::function<void(const IndexPath&)> scrollLater;
    };
    // One step of a pinch on the table: the covers take the start size
    // times the scale; with the count per row unchanged the visible rows are
    // laid out again in one update, else the table reloads and keeps the
    // pinched album in view.
    void pinch(PinchGestureRecognizer& recognizer, TableView& table, const PinchHooks& hooks);

    const std::optional<IndexPath>& anchor() const { return anchor_; }

private:
    static std::shared_ptr<DrawableImage> listImage();
    static std::shared_ptr<DrawableImage> coverImage();
    static void labelViewModes(NPUISegmentedControl& control, const std::string& listMode, const std::string& coverMode);

    double startSize_ = 150;
    std::optional<IndexPath> anchor_;
};

}  // namespace hv
