#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Control.h"

namespace hv {

class DrawableImage;

// The plain look, or the bar style of navigation bars and toolbars: 30
// points high, in the tint colour.
enum class SegmentedControlStyle { Plain, Bar };

// The platform's segmented control: segments side by side, each showing a
// title or an image (centred), one selected and drawn darker; a tap selects
// the segment under it and sends ValueChanged (a momentary control's
// selection is the tapped segment while its actions run, none after). Each segment is a subview that carries the
// segment's accessibility label, so a driver finds a segment by its label
// and its tap reaches the control. Selecting from code sends nothing unless
// the process-wide switch says so. Main thread only.
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const std::vector<std::string>& items, const Rect& frame = {});
    std::string className() const override { return "SegmentedControl"; }
    std::string displayedText() const override;
    static constexpr int kNoSegment = -1;
    static constexpr double kBarHeight = 30;

    int numberOfSegments() const { return int(segments_.size()); }
    // A segment shows a title or an image: setting one takes the other away.
    const std::string& titleForSegment(int index) const { return segments_.at(size_t(index)).title; }
    void setTitle(const std::string& title, int index);
    std::shared_ptr<DrawableImage> imageForSegment(int index) const;
    void setImage(std::shared_ptr<DrawableImage> image, int index);
    // The index is clamped to the ends; a selection at or after it moves
    // along with its segment. The new segment shows at once.
    void insertSegmentWithImage(std::shared_ptr<DrawableImage> image, int index, bool animated);
    std::string accessibilityLabelForSegment(int index) const;
    void setAccessibilityLabelForSegment(const std::string& label, int index);

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    void setMomentary(bool momentary) { momentary_ = momentary; }
    bool isEnabledForSegment(int index) const;
    void setEnabledForSegment(bool enabled, int index);
    // The segment's rectangle in the bounds.
    Rect segmentRect(int index) const;

    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    // The bar style takes its height (the top edge stays).
    void setSegmentedControlStyle(SegmentedControlStyle style);
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& tint);

    // For tests: setSelectedSegmentIndex from code sends ValueChanged when
    // the selection changes, as later versions of the platform did. Off by
    // default.
    static void setSendsValueChangedForProgrammaticSelection(bool sends);
    static bool sendsValueChangedForProgrammaticSelection();

    void layoutSubviews() override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<DrawableImage> image;
        bool enabled = true;
        // Takes the segment's touches to the control and carries its label.
        std::shared_ptr<View> view;
    };
    bool isSegment(int index) const { return index >= 0 && index < numberOfSegments(); }
    void insertSegment(std::string title, std::shared_ptr<DrawableImage> image, int index);
    // Whether the selection changed.
    bool select(int index);
    void drawSegment(GraphicsContext& context, int index);

    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    Color tint_;
};

}  // namespace hv
