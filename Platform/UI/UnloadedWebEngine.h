#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/DeferEvent.h"
#include "WebEngine.h"
#include "WebEngineClient.h"

namespace hv {

// A window's web view when the web engine's module could not load: each
// load starts and fails on the next turn of the main loop, as a page that
// cannot load does, its error saying why the engine is missing. Nothing is
// shown; scripts answer "". Main thread only.
class UnloadedWebEngine : public WebEngine {
public:
    // why: the loader's reason, for the error's failure reason.
    UnloadedWebEngine(WebEngineClient& client, std::string why);

    void load(const URLRequest& request) override;
    void reload() override {}
    void stop() override;
    bool isLoading() const override { return failing_.has_value(); }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}
    std::optional<URLRequest> request() const override { return std::nullopt; }
    std::string title() const override { return ""; }
    int statusCode() const override { return 0; }

    void evaluate(const std::string& script, std::function<void(const std::string&)> result) override;
    void addDocumentStartScript(const std::string&) override {}

    bool activateElement(const std::string&) override { return false; }
    bool selectText(const std::string&) override { return false; }
    void openFromScript(const std::string&) override {}

private:
    void fail();

    WebEngineClient& client_;
    std::string why_;
    // The address of the load that is about to fail.
    std::optional<std::string> failing_;
    DeferEvent failure_;
    std::vector<std::function<void(const std::string&)>> results_;
    DeferEvent answers_;
};

}  // namespace hv
