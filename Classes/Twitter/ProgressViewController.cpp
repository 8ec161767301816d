#include "ProgressViewController.h"

#include "TwitterInterfaceFiles.h"
#include "Platform/UI/ActivityIndicatorView.h"

namespace hv {

ProgressViewController::ProgressViewController() : ViewController(kInterfaceFile) {
    TwitterInterfaceFiles::registerAll();
}

void ProgressViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "myActivityIndicator") myActivityIndicator_ = std::dynamic_pointer_cast<ActivityIndicatorView>(view);
    else ViewController::connectOutlet(name, view);
}

void ProgressViewController::viewDidLoad() {
    if (myActivityIndicator_) myActivityIndicator_->startAnimating();
}

void ProgressViewController::viewWillDisappear(bool) {
    if (myActivityIndicator_) myActivityIndicator_->stopAnimating();
}

// The cover comes and goes more than once: each start turns the spinner
// again, each stop ends it as the view's disappearance does.
void ProgressViewController::start(View& view) {
    View& cover = this->view();
    cover.setFrame(view.bounds());
    if (myActivityIndicator_) myActivityIndicator_->startAnimating();
    view.addSubview(viewPointer());
}

void ProgressViewController::stop() {
    if (!isViewLoaded() || !view().superview()) return;
    viewWillDisappear(false);
    view().removeFromSuperview();
}

}  // namespace hv
