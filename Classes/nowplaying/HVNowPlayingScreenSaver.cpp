#include "HVNowPlayingScreenSaver.h"

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace hv {

void HVNowPlayingScreenSaver::loadView() {
    auto backdrop = std::make_shared<View>(Screen::mainScreen().bounds());
    backdrop->setBackgroundColor(Color::black());
    backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (!cover_) cover_ = std::make_shared<ImageView>();
    cover_->setFrame(backdrop->bounds().insetBy(40, 40));
    cover_->setContentMode(ContentMode::ScaleAspectFit);
    cover_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backdrop->addSubview(cover_);
    Selector<void()> leave([this] { dismissModalViewControllerAnimated(true); }, watch(this));
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([leave](GestureRecognizer&) { leave(); });
    backdrop->addGestureRecognizer(tap);
    setView(backdrop);
}

void HVNowPlayingScreenSaver::setImage(std::shared_ptr<DrawableImage> image) {
    if (!cover_) cover_ = std::make_shared<ImageView>();
    cover_->setImage(std::move(image));
}

}  // namespace hv
