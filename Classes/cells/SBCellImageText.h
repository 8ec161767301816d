#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Highlightable.h"
#include "Platform/UI/View.h"

namespace hv {

class SBCellImage;

// The text of an image row: up to three lines placed for the cell's
// height (a 75-point row as drawn, a shorter one scaled down and without a
// third line), the first line shrinking to fit, all white while the row is
// highlighted. Main thread only.
class SBCellImageText : public View, public Highlightable {
public:
    explicit SBCellImageText(const Rect& frame = {});
    std::string className() const override { return "SBCellImageText"; }
    std::string displayedText() const override;

    // Watched: the cell whose screen, height and artwork flag the drawing uses.
    void setCell(std::weak_ptr<SBCellImage> cell) { cell_ = std::move(cell); }
    const std::vector<std::string>& textLines() const { return textLines_; }
    void setTextLines(std::vector<std::string> lines);
    bool isHighlighted() const override { return highlighted_; }
    void setHighlighted(bool highlighted) override;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    // One line too long for one line of bold 13 is drawn wrapped over the view.
    bool drawWrapped(GraphicsContext& context, const std::string& line);

    std::weak_ptr<SBCellImage> cell_;
    std::vector<std::string> textLines_;
    bool highlighted_ = false;
};

}  // namespace hv
