/*
 * Answers through two deferred events: one reports the pending load as started and then failed,
 * the other gives each waiting script an empty string.
 */
#include "UnloadedWebEngine.h"

#include <utility>

#include "Platform/Net/URLError.h"

namespace hv {

UnloadedWebEngine::UnloadedWebEngine(WebEngineClient& client, std::string why)
    : client_(client), why_("The web engine could not be loaded: " + std::move(why)), failure_([this] { fail(); }),
      answers_([this] {
          // The list is emptied first, so a script asked for by a callback does not disturb the
          // walk.
          for (auto& result : std::exchange(results_, {}))
              if (result) result("");
      }) {}

void UnloadedWebEngine::load(const URLRequest& request) {
    failing_ = request.url().absoluteString();
    failure_.schedule();
}

void UnloadedWebEngine::stop() {
    // The two go together: fail() reads the address and must not run without one.
    failing_.reset();
    failure_.cancel();
}

void UnloadedWebEngine::fail() {
    std::string address = *std::exchange(failing_, std::nullopt);
    client_.didStart();
    client_.didFail(*URLError::make(URLError::Unknown, address, why_));
}

void UnloadedWebEngine::evaluate(const std::string&, std::function<void(const std::string&)> result) {
    results_.push_back(std::move(result));
    answers_.schedule();
}

}  // namespace hv
