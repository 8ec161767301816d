#pragma once

#include "SBCellBase.h"

namespace hv {

class HVTimeInput;
class Label;
class TextField;

// A server-menu row that takes typed input ("input"): its title over a
// field for text, an e-mail address, a password, a network address or a
// time of day (edited with the time picker, stored as seconds since
// midnight). What is typed is kept in the item's "input" as its
// "initialText" when editing ends, unless Escape cancelled it; the Send key
// also sends the row's action with it. A time that does not read as one
// keeps the old value.
// Main thread only.
class SBCellInput : public SBCellBase {
public:
    static constexpr double kCellHeight = 75;
    static constexpr int kFieldTag = -3;

    SBCellInput();
    std::string className() const override { return "SBCellInput"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellInput"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    void willDisplayCellforRowAtIndexPath(const IndexPath& path) override;
    void layoutSubviews() override;
    std::string spokenLabel() const override;

    // Keeps the field's value in the item's input (unless the screen's
    // list is being replaced).
    void processEntry(TextField& field);

    Label& titleLabel() const { return *title_; }
    HVTimeInput& textField() const { return *field_; }
    const Value& inputElement() const { return inputElement_; }
    const std::string& inputStyle() const { return inputStyle_; }

private:
    void makeParts();
    void showInput(const Value& input);
    void chooseKeyboard(const Value& input);
    double partWidth() const;
    Rect titleFrame() const;
    Rect fieldFrame() const;

    std::shared_ptr<Label> title_;
    std::shared_ptr<HVTimeInput> field_;
    Value inputElement_;
    std::string inputStyle_;
    // The room the title and the field leave at the row's sides.
    double left_ = 11;
    double right_ = 11;
};

}  // namespace hv
