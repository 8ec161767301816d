#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Image/Image.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// A request's target: records every callback in arrival order.
struct RequestRecorder {
    struct Result {
        Value value;
        HVPlayer* player;
    };
    std::vector<Result> results;
    std::vector<Result> feedback;
    std::vector<Value> messages;
    std::vector<std::shared_ptr<Image>> images;
    int imageCalls = 0;
    std::vector<std::string> errors;
    std::vector<HVJSONRPCRequest*> errorRequests;

    void result(const Value& value, HVPlayer* player) { results.push_back({value, player}); }
    void reply(const Value& value, HVPlayer* player) { feedback.push_back({value, player}); }
    void message(const Value& value) { messages.push_back(value); }
    void image(const std::shared_ptr<Image>& image) {
        ++imageCalls;
        images.push_back(image);
    }
    void error(const std::string& text, HVJSONRPCRequest* request) {
        errors.push_back(text);
        errorRequests.push_back(request);
    }

    size_t calls() const {
        return results.size() + feedback.size() + messages.size() + size_t(imageCalls) + errors.size();
    }
    HVResultSelector resultSelector() { return HV_SELECTOR(this, RequestRecorder, result); }
    HVResultSelector feedbackSelector() { return HV_SELECTOR(this, RequestRecorder, reply); }
    HVMessageSelector messageSelector() { return HV_SELECTOR(this, RequestRecorder, message); }
    HVImageSelector imageSelector() { return HV_SELECTOR(this, RequestRecorder, image); }
    HVErrorSelector errorSelector() { return HV_SELECTOR(this, RequestRecorder, error); }
};

// A fake music server and a server object for it that opens no streaming
// connection, so that what the fake records is the requests' alone.
class RequestTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        server = HVServer::dummyServer(fake.baseURL());
        ASSERT_TRUE(server);
    }
    void TearDown() override {
        ServerTest::TearDown();
        fake.stop();
    }

    std::vector<FakeHttpRequest> requestsTo(const std::string& path) const {
        std::vector<FakeHttpRequest> found;
        for (const FakeHttpRequest& request : fake.requests())
            if (request.path == path) found.push_back(request);
        return found;
    }
    // Answers every request on the path with these bytes, as a 200 response.
    void answer(const std::string& path, const std::string& body, int status = 200) {
        fake.scriptRawResponse(path, FakeMusicServer::httpResponse(status, "application/json", body));
    }
    // Turns the main loop until nothing is ready: what a request would still
    // deliver after its exchange has ended has arrived by then.
    void settle() {
        for (int turn = 0; turn < 3; ++turn) RunLoop::main().drain();
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    RequestRecorder recorder;
};

}  // namespace hv
