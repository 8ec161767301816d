/*
 * Shows key and title pairs on a single wheel and gives back the key of the selected row. The
 * makers turn their input into rows, build the picker, hand the wheel its data source, park the
 * panel below the window and only then make the picker own itself. The selection is not stored
 * here: reading and setting it both go to the wheel. A rotation notification puts the panel at the
 * window's bottom again.
 */
#include "HVOptionsPicker.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/PickerView.h"

namespace hv {

namespace {

// A string as it is, null as nothing, anything else its text.
std::string optionText(const Value& value) {
    if (value.isNil()) return {};
    return value.isString() ? value.stringValue() : value.description();
}

}  // namespace

// The picker's one wheel over the options.
class HVOptionsPicker::Rows : public PickerViewDataSource {
public:
    // Refers to the picker's own vector and copies nothing, so this source is valid only as long
    // as that picker.
    explicit Rows(const std::vector<Option>& options) : options_(options) {}
    int numberOfRowsInComponent(PickerView&, int) override { return int(options_.size()); }
    std::string titleForRow(PickerView&, int row, int) override { return options_[size_t(row)].title; }
    double widthForComponent(PickerView&, int) override { return kComponentWidth; }

private:
    const std::vector<Option>& options_;
};

// The tab bar controller's view fills the key window: the panels slide at
// the window's full width.
HVOptionsPicker::HVOptionsPicker(std::vector<Option> options, bool dictionary)
    : HVPicker("OptionsPickerPad"), options_(std::move(options)), dictionary_(dictionary),
      rows_(std::make_shared<Rows>(options_)),
      rotation_(NotificationCenter::defaultCenter().addObserver(this, Screen::kDidRotateNotification, nullptr,
                                                                [this](const Notification&) {
          // The method ignores both arguments and reads the window's size afresh.
          willAnimateRotationToInterfaceOrientation(Screen::mainScreen().orientation(), 0);
      })) {}

std::weak_ptr<HVOptionsPicker> HVOptionsPicker::initWithArray(const std::vector<std::string>& options) {
    std::vector<Option> rows;
    for (const std::string& option : options) rows.push_back({option, option});
    auto picker = std::make_shared<HVOptionsPicker>(std::move(rows), false);
    // The view loads here and not in the constructor: the Done button's action takes
    // weak_from_this, which is empty until a shared pointer owns the picker.
    picker->picker().setDataSource(picker->rows_);
    picker->placeBelow(keyWindowSize(), true);
    return ownedBySelf(std::move(picker));
}

// Each key stays with its title: the rows are made from the pairs.
std::weak_ptr<HVOptionsPicker> HVOptionsPicker::initWithDictionary(const Value& options) {
    std::vector<Option> rows;
    for (const auto& [key, title] : options.entries()) rows.push_back({optionText(key), optionText(title)});
    auto picker = std::make_shared<HVOptionsPicker>(std::move(rows), true);
    picker->picker().setDataSource(picker->rows_);
    picker->placeBelow(keyWindowSize(), true);
    return ownedBySelf(std::move(picker));
}

std::weak_ptr<HVOptionsPicker> HVOptionsPicker::initWithOptions(const Value& options) {
    if (options.isDictionary()) return initWithDictionary(options);
    std::vector<std::string> elements;
    // A nil element becomes an empty row instead of being skipped, so row numbers stay the array's
    // indexes.
    for (size_t index = 0; index < options.count(); ++index) elements.push_back(optionText(options.objectAtIndex(index)));
    return initWithArray(elements);
}

PickerView& HVOptionsPicker::picker() {
    // Loading the view connects the "picker" outlet, so this call has to come before picker_ is
    // used.
    view();
    return *picker_;
}

void HVOptionsPicker::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "picker") picker_ = std::dynamic_pointer_cast<PickerView>(view);
    else HVPicker::connectOutlet(name, view);
}

int HVOptionsPicker::row() { return picker().selectedRowInComponent(0); }

std::optional<std::string> HVOptionsPicker::value() {
    int selected = row();
    // The sign is tested first, since -1 cast to size_t would be a huge number.
    if (selected < 0 || size_t(selected) >= options_.size()) return std::nullopt;
    return options_[size_t(selected)].key;
}

void HVOptionsPicker::setValue(const std::string& title, bool animated) {
    for (size_t index = 0; index < options_.size(); ++index) {
        // The first match wins: with titles A, B, A, the text A selects row 0, even if the third
        // row's key was meant.
        if (options_[index].title == title) return picker().selectRow(int(index), 0, animated);
    }
}

void HVOptionsPicker::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    Size host = keyWindowSize();
    Rect frame = view().frame();
    // Height and left edge stay, the width becomes the window's. A panel 260 high in a window 768
    // high gets its top at 508.
    view().setFrame({frame.minX(), host.height - frame.height(), host.width, frame.height()});
}

}  // namespace hv
