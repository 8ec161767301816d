#include "LinksFromOutside.h"

#include <utility>

#include "Platform/Foundation/Log.h"
#include "Platform/UI/SharedApplication.h"

namespace hv {

void LinksFromOutside::open(const std::string& link) {
    if (settled_) {
        openNow(link);
    } else {
        waiting_.push_back(link);
    }
}

void LinksFromOutside::settle() {
    settled_ = true;
    for (const std::string& link : std::exchange(waiting_, {})) openNow(link);
}

void LinksFromOutside::openNow(const std::string& link) {
    if (!SharedApplication::shared().openURLFromOutside(link)) HVLog("Nothing opens the link handed over.");
}

}  // namespace hv
