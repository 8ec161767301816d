/*
 * Gives the Twitter engine tests a delegate that writes down what the engine tells it, and a
 * fixture that runs a real engine against a fake service on loopback. A test logs in or sends a
 * request, turns the main run loop through settled() or finishes(), and then reads the delegate's
 * events. The delegate also plays the store for the log-in text, so a test can place a text there
 * before the engine asks for it. The service is started and its address set before the engine is
 * built.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterEngine.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/FakeTwitterService.h"
#include "tests/support/Patience.h"

namespace hv {

// One call the engine made to its delegate.
struct EngineEvent {
    std::string name;
    std::string identifier;
    Value payload;  // the delivered array
    std::string errorDomain;
    int64_t errorCode = 0;
};

// The engine's delegate and keeper of the log-in text: every call in order.
class RecordingEngineDelegate : public SA_OAuthTwitterEngineDelegate {
public:
    void record(std::string name, const std::string& identifier, Value payload = Value(),
                const ErrorPtr& error = nullptr) {
        // A null error is recorded as an empty domain and code 0, just as for a call without an
        // error, so the event's name has to tell a failure from a success.
        events.push_back({std::move(name), identifier, std::move(payload), error ? error->domain() : "",
                          error ? error->code() : 0});
        // The event is already in the list when the hook runs. The reference points into the
        // vector and holds only until the next event is recorded.
        if (onEvent) onEvent(events.back());
    }
    void requestSucceeded(const std::string& identifier) override { record("succeeded", identifier); }
    void requestFailed(const std::string& identifier, const ErrorPtr& error) override {
        record("failed", identifier, Value(), error);
    }
    void statusesReceived(const Value& statuses, const std::string& identifier) override {
        record("statuses", identifier, statuses);
    }
    void userInfoReceived(const Value& users, const std::string& identifier) override {
        record("users", identifier, users);
    }
    void connectionFinished(const std::string& identifier) override { record("finished", identifier); }
    // The username is ignored: the one stored text answers for every user.
    std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string&) override { return stored; }
    void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override {
        stored = data;
        storedFor.push_back(username);
    }
    // Kept apart from events, so names() does not list it and onEvent does not run.
    void twitterOAuthConnectionFailedWithData(const ErrorPtr& error) override { exchangeFailures.push_back(error); }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const EngineEvent& event : events) found.push_back(event.name);
        return found;
    }
    bool finished(const std::string& identifier) const {
        for (const EngineEvent& event : events)
            if (event.name == "finished" && event.identifier == identifier) return true;
        return false;
    }

    std::vector<EngineEvent> events;
    // Runs inside each call, after it is recorded: what a delegate may do there.
    std::function<void(const EngineEvent&)> onEvent;
    std::optional<std::string> stored;
    std::vector<std::string> storedFor;
    std::vector<ErrorPtr> exchangeFailures;
};

// The signed engine against the fake service on loopback, its consumer set.
class TwitterEngineTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed start ends SetUp here with the engine still null; TearDown copes, as resetting
        // a null pointer does nothing.
        ASSERT_TRUE(service.start());
        address = ServiceAddresses::setAddress(ServiceRole::Twitter, service.baseAddress());
        engine = std::make_unique<SA_OAuthTwitterEngine>(delegate);
        engine->setConsumerKey(FakeTwitterService::ConsumerKey);
        engine->setConsumerSecret(FakeTwitterService::ConsumerSecret);
    }
    void TearDown() override {
        // The engine goes while the service is still up.
        engine.reset();
        service.stop();
    }
    static std::string storedLogIn() {
        return std::string("oauth_token=") + FakeTwitterService::AccessToken +
               "&oauth_token_secret=" + FakeTwitterService::AccessSecret + "&user_id=12345&screen_name=hovra";
    }
    // Logged in from a stored text, as at a later start.
    void logIn() {
        delegate->stored = storedLogIn();
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(engine->isAuthorized());
    }
    // Every request has ended and what it delivered has arrived.
    bool settled() {
        return RunLoop::main().runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }, kPatience);
    }
    bool finishes(const std::optional<std::string>& identifier) {
        // No identifier means no request was started, so the answer is false at once, without
        // waiting.
        return identifier && RunLoop::main().runUntil([&] { return delegate->finished(*identifier); }, kPatience);
    }

    FakeTwitterService service;
    Registration address;
    std::shared_ptr<RecordingEngineDelegate> delegate = std::make_shared<RecordingEngineDelegate>();
    std::unique_ptr<SA_OAuthTwitterEngine> engine;
};

}  // namespace hv
