#pragma once

#include <utility>

#include "Platform/UI/WebKitModule.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace hv {

// The web engine's module on WebKitGTK: one WebKit context for its pages,
// with the data under the settings' folders. Main thread only.
class WebKitGtkModule : public WebKitModule {
public:
    explicit WebKitGtkModule(Settings settings) : settings_(std::move(settings)) {}
    ~WebKitGtkModule() override;
    WebKitGtkModule(const WebKitGtkModule&) = delete;
    WebKitGtkModule& operator=(const WebKitGtkModule&) = delete;

    std::unique_ptr<WebKitPage> makePage(WebKitPageEvents& events, GtkWidget* container) override;
    void deleteCookies(const std::string& host) override;

private:
    WebKitWebContext* context();

    Settings settings_;
    WebKitWebContext* context_ = nullptr;
};

}  // namespace hv
