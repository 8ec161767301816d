#pragma once

#include <memory>
#include <string>

#include "Classes/appstate/SettingsRow.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TableViewTypes.h"

namespace hv {

class BVFundament;
class TableViewCell;
class TextField;
class ViewController;

// What the settings screens' switch rows share: the switch and label the
// row is made with and their places, the info button, the row's spoken
// label and the help page. Main thread only.
class SettingsRowViews {
public:
    static constexpr int kFieldTag = -2;
    static constexpr int kSwitchTag = -3;
    static constexpr int kLabelTag = -4;
    static constexpr int kButtonTag = -5;
    // Where a row's text field starts; one across the row keeps as much
    // room on its right.
    static constexpr double kFieldLeft = 6;

    // The switch (tag -3, its value changes sent to the action) and the
    // label (tag -4, in the given font and line settings) of a new row.
    template <class Target>
    static void addSwitchAndLabel(TableViewCell& cell, double rowHeight, Target* target,
                                  void (Target::*changed)(Control&), double fontSize, bool wraps) {
        addSwitchAndLabel(cell, rowHeight, fontSize, wraps).addTarget(target, changed, ValueChanged);
    }
    // The label gets the row's text over the width left of the switch, the
    // switch the stored state of the row's key; tall labels fill the row.
    static void configureSwitchRow(TableViewCell& cell, const SettingsRow& row, double rowHeight, bool tallLabel);
    // "Text. On" or "Text. Off": the row as it is spoken.
    static void setSpokenState(TableViewCell& cell, bool on);
    // The info button of a row ("infoDisclosure.png"), spoken as the row's
    // text with "Information".
    template <class Target>
    static std::shared_ptr<Button> infoButton(Target* target, void (Target::*tapped)(Control&)) {
        auto button = makeInfoButton();
        button->addTarget(target, tapped, TouchUpInside);
        return button;
    }
    static std::string infoLabel(const std::string& text);
    // Pushes the row's help page (the interface file "Text") onto the
    // screen's navigation stack.
    static void pushHelpPage(ViewController& screen, const SettingsRow& row, bool readOnly);
    // A hidden text field (tag -2) for a row, without correction or
    // capitalisation, whose editing the screen hears as its own while the
    // screen exists.
    static TextField& addField(TableViewCell& cell, double rowHeight, double width, BVFundament& screen);
    // Where a row's text field stands, over the width, in a row of that height.
    static Rect fieldFrame(double rowHeight, double width);
    // A white cell at the platform's first size, 320 wide and a row high,
    // laid out: the views placed in it then follow it as the table sizes it.
    static std::shared_ptr<TableViewCell> newCell(TableViewCellStyle style, const std::string& identifier,
                                                  double rowHeight);
    // The stored switch of a key (or its registered default).
    static bool storedSwitch(const std::string& key);

private:
    static Control& addSwitchAndLabel(TableViewCell& cell, double rowHeight, double fontSize, bool wraps);
    static std::shared_ptr<Button> makeInfoButton();
};

}  // namespace hv
