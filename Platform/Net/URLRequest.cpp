/*
 * Builds a request from its URL and idle limit; the rest starts from the defaults in the class.
 */
#include "URLRequest.h"

namespace hv {

URLRequest::URLRequest(URL url, TimeInterval timeoutInterval)
    : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

}  // namespace hv
