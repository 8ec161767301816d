/*
 * Words each kind of failure as one line of text and logs it with the server's name when it
 * differs from the last one, so status 503 after 500 is written but a second 500 is not.
 */
#include "Classes/server/StreamFailureLog.h"

#include "Platform/Foundation/Log.h"

namespace hv {

void StreamFailureLog::cannotConnect(const std::string& reason) { report("cannot connect: " + reason); }

void StreamFailureLog::httpStatus(int status) {
    report("the server answered with HTTP status " + std::to_string(status));
}

void StreamFailureLog::credentialsWanted() {
    report("the server asks for a user name and password, and none is known");
}

void StreamFailureLog::credentialsRefused() { report("the server refused the user name and password"); }

void StreamFailureLog::noAnswer(int seconds) {
    report("the server did not answer within " + std::to_string(seconds) + " s");
}

void StreamFailureLog::report(const std::string& what) {
    // last_ is empty at first and after clear(), and no text built here is empty, so the next
    // failure gets through.
    if (what == last_) return;
    last_ = what;
    HVLog("%s: %s", server_.c_str(), what.c_str());
}

}  // namespace hv
