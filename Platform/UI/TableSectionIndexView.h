#pragma once

#include <string>
#include <vector>

#include "View.h"

namespace hv {

// A table's section index: its titles in small bold letters, a column
// centred at the right edge. A finger on it (touching, or dragging along it)
// jumps to the title under it, the index darkened meanwhile; it reaches the
// table it belongs to, its superview.
class TableSectionIndexView : public View {
public:
    static constexpr double kWidth = 30;

    TableSectionIndexView();
    std::string className() const override { return "TableSectionIndexView"; }
    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(const std::vector<std::string>& titles);
    // Where a title is drawn, in the index's coordinates; empty for none.
    Rect rectForTitle(size_t index) const;
    // The title under a height of the index (the nearest one off the column); -1 for none.
    int titleAt(double y) const;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    double slotHeight() const;
    double columnTop() const;
    // Titles closer together than a line would print over each other: one
    // in so many is drawn, spread evenly; a finger still reaches every one.
    size_t drawnEvery() const;
    void touch(const TouchList& touches);
    void setTracking(bool tracking);

    std::vector<std::string> titles_;
    int touched_ = -1;
};

}  // namespace hv
