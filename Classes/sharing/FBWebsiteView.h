#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "WebsiteController.h"

namespace hv {

// The Facebook entry's page: the mobile site's root whenever no page of
// that site is loaded, with a compose button for a post about the current
// track. Main thread only.
class FBWebsiteView : public WebsiteController {
public:
    // Title and command are not used.
    static std::shared_ptr<FBWebsiteView> initWithRootTitle(const std::string& title, const Value& command);

    // What the compose button does (the Facebook side's post dialog for the
    // current track); without it the button does nothing.
    using PostComposer = std::function<void(FBWebsiteView& page)>;
    [[nodiscard]] static Registration setPostComposer(PostComposer composer);
    void createNewPost();

protected:
    void createRightBarButton() override;
};

}  // namespace hv
