#pragma once

#include <memory>

#include "Platform/UI/ViewController.h"

namespace hv {

class ActivityIndicatorView;

// A dimmed cover with a spinner over a page that waits (the interface file
// "ProgressView"); the spinner turns while the cover shows. Main thread only.
class ProgressViewController : public ViewController {
public:
    static constexpr const char* kInterfaceFile = "ProgressView";

    ProgressViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

    // Covers the view.
    void start(View& view);
    // Takes the cover away.
    void stop();

    ActivityIndicatorView* myActivityIndicator() const { return myActivityIndicator_.get(); }

private:
    std::shared_ptr<ActivityIndicatorView> myActivityIndicator_;
};

}  // namespace hv
