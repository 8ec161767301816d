#pragma once

#include <string>
#include <vector>

#include "ScrollView.h"

namespace hv {

class PickerView;

// One wheel of a picker view: its rows' titles in a column that scrolls,
// with insets that let the first and last row reach the middle band. A
// drag, a glide or a turn of the mouse wheel ends with the nearest row
// eased into the band. Main thread only.
class PickerWheel : public ScrollView {
public:
    explicit PickerWheel(int component);
    std::string className() const override { return "PickerWheel"; }
    std::string displayedText() const override;

    int component() const { return component_; }
    void setTitles(std::vector<std::string> titles);
    const std::vector<std::string>& titles() const { return titles_; }
    int rowCount() const { return int(titles_.size()); }
    // -1 without rows.
    int selectedRow() const { return selected_; }
    void selectRow(int row, bool animated);
    // The row whose middle is nearest the band's at the offset shown now.
    int rowAtBand() const;

    bool scrollWheel(double dx, double dy, WheelInput input = WheelInput::Smooth) override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void layoutSubviews() override;

private:
    class Snapper;
    double offsetForRow(int row) const;
    void updateInsets();
    // Eases the nearest row into the band and selects it, telling the picker.
    void snap();
    // Selects the row and tells the picker holding the wheel.
    void comeToRest(int row);

    int component_;
    std::vector<std::string> titles_;
    int selected_ = -1;
    std::shared_ptr<Snapper> snapper_;
};

}  // namespace hv
