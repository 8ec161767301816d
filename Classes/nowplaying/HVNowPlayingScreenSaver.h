#pragma once

#include <memory>

#include "Platform/UI/ViewController.h"

namespace hv {

class DrawableImage;
class ImageView;

// The full-screen screen saver the panel presents from a tap on its cover.
// So far it shows the cover large on black; a tap anywhere returns.
// Main thread only.
class HVNowPlayingScreenSaver : public ViewController {
public:
    void loadView() override;
    void setImage(std::shared_ptr<DrawableImage> image);

private:
    std::shared_ptr<ImageView> cover_;
};

}  // namespace hv
