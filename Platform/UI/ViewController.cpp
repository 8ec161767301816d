#include "ViewController.h"

#include "InterfaceFile.h"
#include "View.h"

namespace hv {

ViewController::ViewController(std::string interfaceFileName) : interfaceFileName_(std::move(interfaceFileName)) {}

ViewController::~ViewController() = default;

View& ViewController::view() { return *viewPointer(); }

const std::shared_ptr<View>& ViewController::viewPointer() {
    if (!view_) {
        loadView();
        if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    if (!interfaceFileName_.empty()) {
        auto top = InterfaceFile::load(interfaceFileName_, *this);
        if (!view_) view_ = top;
    }
}

void ViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "view") view_ = view;
}

}  // namespace hv
