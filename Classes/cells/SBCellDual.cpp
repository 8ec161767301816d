#include "SBCellDual.h"

#include "MenuCellScreen.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace hv {

SBCellDual::SBCellDual() : SBCellBase(TableViewCellStyle::Subtitle, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellDual::produceCell() { return std::make_shared<SBCellDual>(); }

// The text's first line is the title, its second the detail; a reused cell
// keeps no line of its last row.
void SBCellDual::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                          const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    Label& title = textLabel();
    Label& detail = *detailTextLabel();
    title.setTextColor(menu->bvTextColor());
    detail.setTextColor(menu->bvLightTextColor());
    title.setMinimumFontSize(13);
    title.setAdjustsFontSizeToFitWidth(true);
    title.setLineBreakMode(LineBreakMode::MiddleTruncation);
    std::vector<std::string> lines = splitLines(itemText(item));
    title.setText(lines.empty() ? "" : lines[0]);
    detail.setText(lines.size() < 2 ? "" : lines[1]);
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    imageView().setImage(nullptr);
    setNeedsLayout();
    setAccessibilityLabel(spokenLabel());
}

}  // namespace hv
