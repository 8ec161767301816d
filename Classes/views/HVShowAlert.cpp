/*
 * Builds an alert with an empty list of further buttons, shows it and hands it back to the caller.
 */
#include "HVShowAlert.h"

#include <vector>

#include "Platform/UI/AlertView.h"

namespace hv {

std::shared_ptr<AlertView> HVShowAlert(const std::string& title, const std::string& message,
                                       const std::string& cancelTitle) {
    auto alert = std::make_shared<AlertView>(title, message, cancelTitle, std::vector<std::string>());
    alert->show();
    return alert;
}

}  // namespace hv
