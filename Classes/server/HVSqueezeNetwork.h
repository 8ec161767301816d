#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVServer.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// The online account service, treated as one more music server: it joins
// the registry at a fixed address and keeps a streaming connection, but has
// no local library and no local player, adjusts the main menu its own way,
// names a web host of its own, signs account requests, and asks the user
// once to register the device with it. The service runs a live and a test
// instance; each is made once and then found in the registry. Main thread
// only, except the lookups marked "Any thread", which wait for the main thread.
class HVSqueezeNetwork : public HVServer {
public:
    // Where one instance of the service is reached and the names it goes by.
    struct Site {
        std::string host;         // the current host the service is reached under
        int port = kDefaultPort;
        std::string domain;       // its current domain, also the service's display name
        std::string olderDomain;  // asked for reachability; its "www." host serves the web pages
    };
    static const Site& liveSite();
    static void setLiveSite(Site site);
    static const Site& testSite();
    static void setTestSite(Site site);

    // The colour of the set-up window's navigation bar.
    struct Tint {
        double red;
        double green;
        double blue;
        double alpha;
    };
    static constexpr Tint kSetupBarTint{145 / 255.0, 181 / 255.0, 225 / 255.0, 1.0};

    // The set-up window as it is to be presented: a modal server-menu screen
    // (its title, menu query, menu id, sort order and the custom items shown
    // before the server's) inside a navigation controller of that bar tint,
    // as a form sheet, animated.
    struct SetupWindow {
        std::string title;
        Value query;
        Value menuId;
        int sortOrder;
        Value customItems;
        Tint barTint;
        bool formSheet;
        bool animated;
    };
    // What the set-up window needs of the application's screens, which lie
    // above the server model: the tab controller's modal state, and a
    // presentation (making the screen) from the root view controller of its
    // window.
    class SetupWindowPresenter {
    public:
        virtual ~SetupWindowPresenter() = default;
        virtual bool presentsModalScreen() const = 0;
        virtual void presentModally(const SetupWindow& window) = 0;
    };
    // Not owned; nullptr (the start) when the application has no screens:
    // nothing modal is shown then and the window only leaves a log line.
    [[nodiscard]] static Registration setSetupWindowPresenter(SetupWindowPresenter* presenter);

    // ---- construction and lookup ----

    // The live (test) instance: the server registered under its base URL, or
    // a new service that joins the registry (streaming connection, event
    // 0x200) without loading a configuration or becoming current. Any thread.
    static std::shared_ptr<HVServer> init();
    static std::shared_ptr<HVServer> initTestSN();
    // The instance when the older domain is reachable, else nullptr. Any thread.
    static std::shared_ptr<HVServer> reachableSqueezeNetwork();
    static std::shared_ptr<HVServer> reachableTestSqueezeNetwork();
    // The registered server of the live instance's base URL, else nullptr. Any thread.
    static std::shared_ptr<HVServer> findSqueezeNetwork();
    // Whether a text names the service (either domain of the live instance;
    // a text of the test instance names it too) or its test instance.
    static bool isSqueezeNetwork(const Value& text);
    static bool isTestSN(const Value& text);

    bool didStartSetup() const { return didStartSetup_; }

    // ---- the server-type hooks ----

    // The host players are sent to and share links name: the host of the
    // service's URL when the current server can do context menus, else the
    // web host under the older domain.
    std::string host() const override;
    void signParams(Value& params) const override;
    void initAudioStream() override;
    bool hasMyMusic() const override { return false; }
    Value menuItemIgnoreList() const override;
    int menuItemReplaceHovra(const std::string& itemId) const override;
    void updateNodeforHovra(Value& item) const override;
    int getHovraMenuItems() const override { return 0; }
    bool hasOtherConfigMenu() const override { return false; }
    // The service has no configuration screen: both open the set-up window
    // and answer nullptr.
    std::shared_ptr<Object> activeConfigMenu();
    std::shared_ptr<Object> otherConfigMenu() { return activeConfigMenu(); }

    // The first status that reports a player that must register, while the
    // service is current, opens the set-up window; then the status is
    // handled as any server's.
    void updateServerCallback(const Value& status) override;

    // Asks the user to register the device with the service: a modal
    // server-menu screen of the "register" menu. While another modal screen
    // is shown it tries again every second.
    void launchSetupWindow();

private:
    HVSqueezeNetwork(const URL& baseURL, const URL& url, const std::string& name);
    static std::shared_ptr<HVServer> joinRegistry(const Site& site);
    static std::shared_ptr<HVServer> reachable(const Site& site);

    bool didStartSetup_ = false;
};

}  // namespace hv
