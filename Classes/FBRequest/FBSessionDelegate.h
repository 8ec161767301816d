#pragma once

namespace hv {

// What the Facebook session tells about log-in and log-out; every call is
// optional.
class FBSessionDelegate {
public:
    virtual ~FBSessionDelegate() = default;
    virtual void fbDidLogin() {}
    virtual void fbDidNotLogin(bool /*cancelled*/) {}
    virtual void fbDidLogout() {}
};

}  // namespace hv
