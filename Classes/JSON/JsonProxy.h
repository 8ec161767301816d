#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// An Object that the JSON writer can write through a stand-in value: derive
// from both Object and JsonProxy, and the writer writes proxyForJson() in the
// object's place. proxyForJson() runs on whichever thread the writer runs on.
class JsonProxy {
public:
    virtual ~JsonProxy() = default;
    virtual Value proxyForJson() const = 0;
};

}  // namespace hv
