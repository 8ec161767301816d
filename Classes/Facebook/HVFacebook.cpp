#include "HVFacebook.h"

#include "Classes/Twitter/LoginViewController.h"
#include "Classes/appstate/AppState.h"

namespace hv {

namespace {

std::shared_ptr<HVFacebook>& sharedSession() {
    static auto* session = new std::shared_ptr<HVFacebook>();
    return *session;
}

}  // namespace

std::shared_ptr<HVFacebook> HVFacebook::sharedInstance() {
    std::shared_ptr<HVFacebook>& session = sharedSession();
    if (!session) {
        session = std::make_shared<HVFacebook>();
        session->restoreSession();
        // A log-in that comes back by an opened address, before any
        // authorize of this run, is kept as well.
        session->setSessionDelegate(session);
    }
    return session;
}

std::string HVFacebook::HovraAppUrl() { return std::string("fb") + kAppId; }

bool HVFacebook::isEnabled() { return AppState::get(kEnabledKey).boolValue(); }

HVFacebook::HVFacebook() : Facebook(kAppId) {}

// A token alone, or an expiry that is no date (a number of seconds), is
// left where it is: a session is restored whole or not at all.
void HVFacebook::restoreSession() {
    Value token = AppState::get(kTokenKey);
    Value expiry = AppState::get(kExpirationKey);
    bool isDate = expiry.isNumber() && !expiry.isBool();
    if (!token.isString() || !isDate) return;
    setAccessToken(token.string());
    setExpirationDate(expiry.doubleValue());
}

std::weak_ptr<FBSessionDelegate> HVFacebook::self() {
    return std::static_pointer_cast<HVFacebook>(shared_from_this());
}

void HVFacebook::authorize() { Facebook::authorize({"read_stream", "publish_stream", "offline_access"}, self()); }

void HVFacebook::logout() { Facebook::logout(self()); }

void HVFacebook::refreshHomeMenu() { LoginViewController::refreshHomeMenu(); }

void HVFacebook::fbDidLogin() {
    bool wasEnabled = isEnabled();
    if (accessToken()) AppState::add(Value(*accessToken()), kTokenKey);
    if (expirationDate()) AppState::add(Value(*expirationDate()), kExpirationKey, true);
    if (wasEnabled) return;
    AppState::add(Value::boolean(true), kEnabledKey, true);
    refreshHomeMenu();
}

void HVFacebook::fbDidLogout() {
    bool wasEnabled = isEnabled();
    AppState::remove(kTokenKey);
    AppState::remove(kExpirationKey, true);
    if (!wasEnabled) return;
    AppState::add(Value::boolean(false), kEnabledKey, true);
    refreshHomeMenu();
}

void HVFacebook::resetForTesting() { sharedSession().reset(); }

}  // namespace hv
