#pragma once

#include <memory>
#include <optional>
#include <string>

#include "HVBanner.h"

namespace hv {

class HVCacheProgress;
class Label;
class ProgressView;

// Told before a cache-progress banner goes away.
class HVCacheProgressDelegate {
public:
    virtual ~HVCacheProgressDelegate() = default;
    virtual void HVCacheProgressWillDismiss(HVCacheProgress* banner) = 0;
};

// The bar that slides down below the navigation bar while a shared
// catalogue list loads, with its progress; its close button (or its owner)
// dismisses it. Its views come from the interface file "CacheProgressOverlay".
class HVCacheProgress : public HVBanner {
public:
    // Text nullopt shows "Synchronizing Cache..."; y is where it slides to
    // once shown (the navigation bar's height). The banner keeps itself
    // from now on.
    static std::shared_ptr<HVCacheProgress> initWithStringAndOffsetPosition(const std::optional<std::string>& text,
                                                                            double y);
    static constexpr const char* kInterfaceFile = "CacheProgressOverlay";
    static constexpr const char* kDefaultText = "Synchronizing Cache...";

    void setProgressValue(double value);
    // Tells the delegate, slides away and releases the banner 0.7 s later.
    void dismissMe();
    HVCacheProgressDelegate* delegate() const { return delegate_; }
    void setDelegate(HVCacheProgressDelegate* delegate) { delegate_ = delegate; }

    Label* label() const { return label_.get(); }
    ProgressView* progress() const { return progress_.get(); }

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

private:
    HVCacheProgress();

    std::shared_ptr<Label> label_;
    std::shared_ptr<ProgressView> progress_;
    HVCacheProgressDelegate* delegate_ = nullptr;
};

}  // namespace hv
