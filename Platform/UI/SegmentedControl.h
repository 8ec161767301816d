#pragma once

#include <string>
#include <vector>

#include "Control.h"

namespace hv {

// The platform's segmented control: titled segments side by side, one
// selected; a tap selects the segment under it and sends ValueChanged (a
// momentary control sends it without keeping the selection).
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const std::vector<std::string>& items, const Rect& frame = {});
    std::string className() const override { return "SegmentedControl"; }
    std::string displayedText() const override;
    static constexpr int kNoSegment = -1;

    int numberOfSegments() const { return int(titles_.size()); }
    const std::string& titleForSegment(int index) const { return titles_.at(size_t(index)); }
    void setTitle(const std::string& title, int index);
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    void setMomentary(bool momentary) { momentary_ = momentary; }
    bool isEnabledForSegment(int index) const;
    void setEnabledForSegment(bool enabled, int index);
    // The segment's rectangle in the bounds.
    Rect segmentRect(int index) const;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    std::vector<std::string> titles_;
    std::vector<bool> enabled_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
};

}  // namespace hv
