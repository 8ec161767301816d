#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/UI/AlertView.h"

namespace hv {

class TextField;

// An alert that asks for a secret: a secure field under the title, Cancel
// (button 0) and OK (button 1). Return in the field answers OK. It lives
// while it is on the window. Main thread only.
class HVAlertPrompt : public AlertView {
public:
    HVAlertPrompt(std::string title, std::string message, std::string cancelButton, std::string okButton);
    std::string className() const override { return "HVAlertPrompt"; }

    TextField& textField() const { return *textField_; }
    std::string enteredText() const;
    // Shows the alert; the field takes the keyboard on the next turn.
    void show();
    bool textFieldShouldReturn(TextField& field);

private:
    std::shared_ptr<TextField> textField_;
    DeferEvent focus_;
};

}  // namespace hv
