#pragma once

#include "TableViewTypes.h"
#include "View.h"

namespace hv {

// The drawn accessories of a table's rows: the disclosure indicator (a grey
// chevron) and the checkmark (blue); both white on a highlighted row. Taps
// pass through to the row.
class TableCellAccessory : public View {
public:
    // Disclosure indicator or checkmark.
    explicit TableCellAccessory(TableViewCellAccessoryType type);
    std::string className() const override { return "TableCellAccessory"; }
    TableViewCellAccessoryType type() const { return type_; }
    void setHighlighted(bool highlighted);

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    TableViewCellAccessoryType type_;
    bool highlighted_ = false;
};

}  // namespace hv
