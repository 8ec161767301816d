#pragma once

#include <memory>
#include <string>

#include "InterfaceFileOwner.h"
#include "Screen.h"

namespace hv {

class View;

// The platform's view controller, as much as the screens use so far: a view
// made on first use (from the interface file of its name, else a plain
// view), the appearance calls and the interface orientation. Main thread only.
class ViewController : public InterfaceFileOwner, public std::enable_shared_from_this<ViewController> {
public:
    explicit ViewController(std::string interfaceFileName = {});
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View& view();
    const std::shared_ptr<View>& viewPointer();
    bool isViewLoaded() const { return view_ != nullptr; }
    const std::string& interfaceFileName() const { return interfaceFileName_; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const { return Screen::mainScreen().orientation(); }

    // Outlets and actions of the interface file; "view" is the controller's view.
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string&) override { return {}; }

protected:
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

private:
    std::string interfaceFileName_;
    std::shared_ptr<View> view_;
};

}  // namespace hv
