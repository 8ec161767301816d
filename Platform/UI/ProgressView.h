#pragma once

#include "View.h"

namespace hv {

// The platform's progress bar: a track filled from the left to the progress
// (0 to 1).
class ProgressView : public View {
public:
    explicit ProgressView(const Rect& frame = {});
    std::string className() const override { return "ProgressView"; }
    double progress() const { return progress_; }
    void setProgress(double progress);
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    double progress_ = 0;
};

}  // namespace hv
