#pragma once

#include <string>

namespace hv {

// The one clear line of a streaming connection's failure: what went wrong
// (the server cannot be reached, answers with an error status, asks for a
// user name and password, refuses them, or does not answer), written once
// when the failure begins or changes, not at every retry. Main thread only.
class StreamFailureLog {
public:
    explicit StreamFailureLog(std::string server) : server_(std::move(server)) {}

    void cannotConnect(const std::string& reason);
    void httpStatus(int status);
    void credentialsWanted();
    void credentialsRefused();
    void noAnswer(int seconds);
    // The connection works: the next failure is written again.
    void clear() { last_.clear(); }

private:
    void report(const std::string& what);

    std::string server_;
    std::string last_;
};

}  // namespace hv
