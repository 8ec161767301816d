#pragma once

#include <memory>
#include <string>

namespace hv {

class AlertView;

// Shows a plain alert at once: the title, the message and one button with
// the cancel title that closes it. The window holds the alert while it
// shows, so a caller may drop what is returned. Main thread only.
std::shared_ptr<AlertView> HVShowAlert(const std::string& title, const std::string& message,
                                       const std::string& cancelTitle);

}  // namespace hv
