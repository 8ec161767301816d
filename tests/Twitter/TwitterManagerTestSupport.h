#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/LocalTwitterStorageDelegate.h"
#include "Classes/Twitter/TwitterLoginViewController.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterController.h"
#include "Classes/links/ServiceAddresses.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Net/URLConnection.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/FakeTwitterService.h"
#include "tests/support/Patience.h"

namespace hv {

// What the manager showed, in order, as short texts.
class RecordingTwitterUI : public TwitterUIProtocol {
public:
    void showInfo(const std::string& title, const std::string& message) override {
        calls.push_back("alert " + title + ": " + message);
    }
    void updateLoginState(bool loggedIn) override { calls.push_back(loggedIn ? "status on" : "status off"); }
    void updateAutoLoginState(bool autoLogin) override { calls.push_back(autoLogin ? "menus on" : "menus off"); }
    void showLoginWebView(const std::shared_ptr<ViewController>& page) override {
        calls.push_back("PIN page");
        loginPage = std::dynamic_pointer_cast<SA_OAuthTwitterController>(page);
    }
    void startProgress(bool) override { calls.push_back("cover"); }
    void stopProgress() override { calls.push_back("stop loading"); }
    void updateTimeline(const Tweets& tweets) override {
        calls.push_back("page of " + std::to_string(tweets.size()));
        pages.push_back(tweets);
    }
    void updateTweetLink(const std::shared_ptr<LinkDataTwitter>& record) override { links.push_back(record); }
    void startNetworkActivity() override { calls.push_back("network on"); }
    void stopNetworkActivity() override { calls.push_back("network off"); }
    void handleMusic(const std::shared_ptr<LinkDataTwitter>&, NavigationController*) override {
        calls.push_back("music");
    }
    void handleLinkCheckerError(const LinkData&, NavigationController&) override { calls.push_back("link error"); }

    std::vector<std::string> calls;
    std::shared_ptr<SA_OAuthTwitterController> loginPage;
    std::vector<Tweets> pages;
    std::vector<std::shared_ptr<LinkDataTwitter>> links;
};

// A manager of its own with the application state's storage and a
// recording UI, against the fake service on loopback; time on the driven
// clock.
class TwitterManagerTest : public UITest {
protected:
    using Service = FakeTwitterService;

    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(service.start());
        address = ServiceAddresses::setAddress(ServiceRole::Twitter, service.baseAddress());
        TwitterManager::setOAuthKey(Service::ConsumerKey, Service::ConsumerSecret);
        renew();
    }
    void TearDown() override {
        manager.reset();
        ui.reset();
        UITest::TearDown();
        service.stop();
    }
    // A new run: nothing stored (nor the home switch), a new manager and UI.
    void renew() {
        for (const char* key : {LocalTwitterStorageDelegate::kAccessTokenKey, LocalTwitterStorageDelegate::kAutoLoginKey,
                                TwitterLoginViewController::kOnHomeKey})
            AppState::remove(key, true);
        ui = std::make_shared<RecordingTwitterUI>();
        manager = std::make_shared<TwitterManager>();
        manager->setStorageDelegate(storage);
        manager->setUiDelegate(ui);
    }
    // The access-token reply of an earlier log-in, as stored.
    static std::string storedLogIn() {
        return std::string("oauth_token=") + Service::AccessToken + "&oauth_token_secret=" + Service::AccessSecret +
               "&user_id=12345&screen_name=hovra";
    }
    static void store(const char* key, const Value& value) { AppState::add(value, key, true); }
    static Value stored(const char* key) { return AppState::get(key); }
    // Logged in from a stored log-in; what it showed forgotten.
    void logInFromStore() {
        store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
        manager->logIn();
        ASSERT_TRUE(manager->isLoggedIn());
        ui->calls.clear();
    }
    // The PIN page handed to the UI; what it showed forgotten.
    void openPinPage() {
        manager->logIn();
        ASSERT_TRUE(ui->loginPage);
        ui->calls.clear();
    }
    // Every request has ended and what it delivered has arrived.
    bool settled() {
        return RunLoop::main().runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }, kPatience);
    }
    bool shown(const std::string& call) {
        return RunLoop::main().runUntil(
            [&] { return std::find(ui->calls.begin(), ui->calls.end(), call) != ui->calls.end(); }, kPatience);
    }

    FakeTwitterService service;
    Registration address;
    std::shared_ptr<LocalTwitterStorageDelegate> storage = std::make_shared<LocalTwitterStorageDelegate>();
    std::shared_ptr<RecordingTwitterUI> ui;
    std::shared_ptr<TwitterManager> manager;
};

}  // namespace hv
