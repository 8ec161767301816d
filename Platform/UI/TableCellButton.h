#pragma once

#include "Control.h"

namespace hv {

// The round buttons of a table's rows: the editing controls at a row's left
// (a red minus that turns upright while the row's Delete button shows, a
// green plus) and the detail disclosure button at its right (blue, with a
// chevron). What a tap does is the row's to say, through its actions.
class TableCellButton : public Control {
public:
    enum class Kind { Delete, Insert, DetailDisclosure };
    // How wide an editing control's place at the left of a row is.
    static constexpr double kEditingControlWidth = 38;
    static constexpr double kDiameter = 22;

    explicit TableCellButton(Kind kind);
    std::string className() const override { return "TableCellButton"; }
    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    // The minus turned upright: the Delete button shows.
    void setTurned(bool turned);
    bool isTurned() const { return turned_; }

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    Color fill() const;
    void drawGlyph(GraphicsContext& context, Point center) const;

    Kind kind_;
    bool turned_ = false;
};

}  // namespace hv
