#include "ViewController.h"

#include "InterfaceFile.h"
#include "NavigationController.h"
#include "View.h"
#include "Window.h"

namespace hv {

namespace {

constexpr Size kFormSheetSize{540, 620};

// The backdrop covers the window (dimmed under a sheet) so that nothing
// under a modal screen takes touches.
std::shared_ptr<View> makeBackdrop(View& host, ModalPresentationStyle style) {
    auto backdrop = std::make_shared<View>(host.bounds());
    backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backdrop->setAccessibilityLabel("ModalBackdrop");
    if (style == ModalPresentationStyle::FormSheet) backdrop->setBackgroundColor(Color::white(0, 0.4));
    return backdrop;
}

Rect modalFrame(const Rect& area, ModalPresentationStyle style) {
    if (style == ModalPresentationStyle::FullScreen) return area;
    return {area.size.width / 2 - kFormSheetSize.width / 2, area.size.height / 2 - kFormSheetSize.height / 2,
            kFormSheetSize.width, kFormSheetSize.height};
}

}  // namespace

ViewController::ViewController(std::string interfaceFileName) : interfaceFileName_(std::move(interfaceFileName)) {}

ViewController::~ViewController() {
    if (modalBackdrop_) modalBackdrop_->removeFromSuperview();
}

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

NavigationController* ViewController::navigationController() const {
    for (ViewController* container = parent_; container; container = container->parent_) {
        if (auto* navigation = dynamic_cast<NavigationController*>(container)) return navigation;
    }
    return nullptr;
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || modal_) return;
    View* host = view_ && view_->window() ? view_->window() : Window::keyWindow();
    if (!host) return;
    modal_ = std::move(controller);
    modal_->presenter_ = this;
    modalBackdrop_ = makeBackdrop(*host, modal_->modalStyle_);
    View& shown = modal_->view();
    shown.setFrame(modalFrame(host->bounds(), modal_->modalStyle_));
    // On the window before it hears it will appear, so that it can take the
    // keyboard then.
    modalBackdrop_->addSubview(modal_->viewPointer());
    host->addSubview(modalBackdrop_);
    modal_->viewWillAppear(animated);
    modal_->viewDidAppear(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    if (!modal_) {
        if (presenter_) presenter_->dismissModalViewControllerAnimated(animated);
        return;
    }
    auto leaving = std::move(modal_);
    auto backdrop = std::move(modalBackdrop_);
    leaving->viewWillDisappear(animated);
    backdrop->removeFromSuperview();
    leaving->view().removeFromSuperview();
    leaving->presenter_ = nullptr;
    leaving->viewDidDisappear(animated);
}

}  // namespace hv
