#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIMultiPlayer.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/app/PlayersPageScreens.h"
#include "Classes/appstate/AppState.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeAccountService.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// The set-up windows the account service asks to be presented.
struct SetupWindows : HVSqueezeNetwork::SetupWindowPresenter {
    std::vector<std::string> titles;
    bool presentsModalScreen() const override { return false; }
    void presentModally(const HVSqueezeNetwork::SetupWindow& window) override { titles.push_back(window.title); }
};

// The players page in a window, reaching the settings screens through the
// shell's hook; a music server on the fake music server and the online
// account service on the fake account service, both subscribed.
class PlayersPageScreensTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        AppState::add(Value("1.0"), Value(MultiPlayerScreens::kHelpKey));
        ASSERT_TRUE(fake.start());
        ASSERT_TRUE(account.start());
        savedLive = HVSqueezeNetwork::liveSite();
        std::string domain = "127.0.0.1:" + std::to_string(account.port());
        HVSqueezeNetwork::setLiveSite({"127.0.0.1", account.port(), domain, "localhost"});
        music = HVServer::initWithURLString(fake.baseURL());
        service = HVSqueezeNetwork::init();
        ASSERT_TRUE(music && service);
        ASSERT_TRUE(runUntil([&] { return subscribed(*music) && subscribed(*service); }));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        driver.reset();
        window.reset();
        ServerTest::TearDown();
        HVSqueezeNetwork::setLiveSite(savedLive);
        account.stop();
        fake.stop();
    }
    static bool subscribed(HVServer& server) {
        return server.notificationStream()->sState() == HVNotificationStream::StateSubscribed;
    }
    // The page of the current server shown, its header's button tapped:
    // the screens on the page's stack then.
    std::vector<std::shared_ptr<ViewController>> afterConfiguring(HVServer& current) {
        HVServer::setCurrentServer(&current);
        auto page = std::make_shared<NPUIMultiPlayer>();
        auto navigation = std::make_shared<NavigationController>(page);
        navigation->view().setFrame({0, 0, 347, 600});
        window->addSubview(navigation->viewPointer());
        window->layoutIfNeeded();
        advance(0.5);
        View* button = driver->findByLabel("Configure Music Source");
        EXPECT_TRUE(button && driver->tap(*button)) << driver->problem();
        advance(0.5);
        navigation->view().removeFromSuperview();
        return navigation->viewControllers();
    }

    FakeMusicServer fake;
    FakeAccountService account;
    HVSqueezeNetwork::Site savedLive;
    std::shared_ptr<HVServer> music;
    std::shared_ptr<HVServer> service;
    SetupWindows windows;
    Registration presenter = HVSqueezeNetwork::setSetupWindowPresenter(&windows);
    Registration hook = PlayersPageScreens::installShared();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::unique_ptr<ViewDriver> driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
};

// A music server's settings open on the page's stack; the account service,
// which has none, asks the user to register the device instead.
TEST_F(PlayersPageScreensTest, ConfigureMusicSourceOpensTheServersSettingsOrTheAccountsSetUpWindow) {
    auto shown = afterConfiguring(*music);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<HVServerConfig>(shown.back()));
    EXPECT_TRUE(windows.titles.empty());

    EXPECT_EQ(afterConfiguring(*service).size(), 1u);
    EXPECT_EQ(windows.titles, std::vector<std::string>{"Squeezebox Account"});
}

}  // namespace
}  // namespace hv
