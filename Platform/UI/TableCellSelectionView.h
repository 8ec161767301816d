#pragma once

#include "TableViewTypes.h"
#include "View.h"

namespace hv {

// What a highlighted or selected row shows behind its content: the
// platform's blue gradient, or a grey one.
class TableCellSelectionView : public View {
public:
    TableCellSelectionView();
    std::string className() const override { return "TableCellSelectionView"; }
    void setStyle(TableViewCellSelectionStyle style);

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    TableViewCellSelectionStyle style_ = TableViewCellSelectionStyle::Blue;
};

}  // namespace hv
