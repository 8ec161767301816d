#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/pickers/HVPicker.h"

namespace hv {

class PickerView;
class Value;

// A picker of one text among options: an array's elements, or a
// dictionary's titles (its values) standing for its keys. The view is the
// interface file "OptionsPickerPad"; it slides in at the full width of the
// key window, which the tab bar controller's view fills, and stays at its
// bottom when the screen turns. The caller adds the view to a superview (or
// makes it an input view). Main thread only.
class HVOptionsPicker : public HVPicker {
public:
    static constexpr double kComponentWidth = 400;

    // One row: the key returned and the title shown (the same for an array).
    struct Option {
        std::string key;
        std::string title;
    };

    static std::weak_ptr<HVOptionsPicker> initWithArray(const std::vector<std::string>& options);
    // A dictionary of key -> string, rows in its keys' order; values that are
    // no strings show their text.
    static std::weak_ptr<HVOptionsPicker> initWithDictionary(const Value& options);
    // The array's elements or the dictionary's titles (a dictionary for a
    // dictionary, else an array of strings).
    static std::weak_ptr<HVOptionsPicker> initWithOptions(const Value& options);

    PickerView& picker();
    bool isDictionary() const { return dictionary_; }
    const std::vector<Option>& options() const { return options_; }
    // The selected row's key (dictionary) or element (array); none when no
    // row is selected.
    std::optional<std::string> value();
    // Selects the row whose title is the text; nothing when no row shows it.
    void setValue(const std::string& title, bool animated = false);
    // The selected row; -1 for none.
    int row();

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

    HVOptionsPicker(std::vector<Option> options, bool dictionary);

private:
    class Rows;

    std::vector<Option> options_;
    bool dictionary_;
    std::shared_ptr<PickerView> picker_;
    std::shared_ptr<Rows> rows_;
    // The panel follows the screen's turns.
    Registration rotation_;
};

}  // namespace hv
