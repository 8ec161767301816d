#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class Control;
class CoverGrid;
class GestureRecognizer;
class NPUISegmentedControl;
class TableView;
class ViewController;

// A screen's side of its cover grid: its table's pinch recogniser, the
// section index's least row count in grid rows, the reload and the scroll
// back to the pinched item on the next turn. Owned by the screen, whose
// answers it asks through the functions given. Main thread only.
class CoverGridTable {
public:
    struct Screen {
        // The screen's table; nullptr before it has one.
        std::function<TableView*()> table;
        std::function<bool()> coverMode;
        std::function<int()> itemsPerRow;
        std::function<int()> minRowsForIndex;
    };
    CoverGridTable(CoverGrid& grid, Screen screen);

    // The mode a view-mode control now shows when it differs from the
    // current one (stored under the key), else nothing.
    static std::optional<std::string> newMode(Control& control, const std::string& current, const char* key);
    // Before the screen shows: the stored cover size and the stored mode
    // (returned, and shown by the control when there is one) when it is one
    // of the screen's two modes. Any other stored value (another version's,
    // a hand edit) names no cell class: it is passed over, and the screen
    // keeps the mode it has.
    static std::optional<std::string> restore(const char* modeKey, const char* listMode, const char* coverMode,
                                              NPUISegmentedControl* control);

    // The pinch recogniser exactly in cover mode; its pinches reach this
    // object while the owner lives.
    void showPinchRecognizer(std::weak_ptr<ViewController> owner);
    void setIndexMinimum();
    void reload();

private:
    void pinch(GestureRecognizer& recognizer);

    CoverGrid& grid_;
    Screen screen_;
    IndexPath anchorRow_;
    TimerEvent scrollToAnchor_;
};

}  // namespace hv
