#pragma once

#include <string>

#include "TableViewTypes.h"
#include "View.h"

namespace hv {

// The standard header of a table's section: its title in bold on the
// platform's grey-blue bar (plain), or above the group (grouped).
class TableHeaderView : public View {
public:
    static constexpr double kStandardHeight = 22;

    explicit TableHeaderView(TableViewStyle style);
    std::string className() const override { return "TableHeaderView"; }
    std::string displayedText() const override { return title_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void drawBar(GraphicsContext& context) const;

    TableViewStyle style_;
    std::string title_;
};

}  // namespace hv
