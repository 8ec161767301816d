#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVSqueezeNetwork.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The server-menu screen in its iPad form: a table of the items a server
// menu query answers, topped by custom items of our own. Until the browsing
// views exist it holds what its makers give it, so that the code opening it
// (the account service's set-up window) can be followed. Main thread only.
class BVMenuPad {
public:
    // The list capacity the screen's menu is made with.
    static constexpr int kMenuCapacity = 100;

    // A screen for the query {"cmd": [words...]} (window fields may be nil);
    // nullptr when the query holds no command words, as no menu can be asked
    // for then. Window fields holding "setupWindow" make the screen modal.
    static std::shared_ptr<BVMenuPad> initWithTitle(const std::string& title, const Value& command,
                                                    const Value& windowFields, const Value& menuId, int sortOrder);

    // The modal screen of the account service's set-up window, with its custom items.
    static std::shared_ptr<BVMenuPad> initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window);

    const std::string& title() const { return title_; }
    // The back button names the screen it leads back to.
    const std::string& backButtonTitle() const { return title_; }
    const Value& command() const { return command_; }
    const Value& windowFields() const { return windowFields_; }
    const Value& menuId() const { return menuId_; }
    int sortOrder() const { return sortOrder_; }
    int capacity() const { return kMenuCapacity; }

    bool isModal() const { return isModal_; }
    void setIsModal(bool modal) { isModal_ = modal; }

    // The items shown before the server's; an empty array clears them.
    void addCustomItems(const Value& items);
    const Value& customItems() const { return customItems_; }

private:
    BVMenuPad(std::string title, Value command, Value windowFields, Value menuId, int sortOrder);

    std::string title_;
    Value command_;
    Value windowFields_;
    Value menuId_;
    int sortOrder_;
    bool isModal_ = false;
    Value customItems_;
};

}  // namespace hv
