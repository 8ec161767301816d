#pragma once

namespace hv {

class ViewController;

// What a screen holding pages side by side tells of them: the page shown
// now (nullptr when none). The now-playing screens adopt it.
class NPUIPagesViewDelegate {
public:
    virtual ~NPUIPagesViewDelegate() = default;
    virtual ViewController* getCurrentPage() = 0;
};

}  // namespace hv
