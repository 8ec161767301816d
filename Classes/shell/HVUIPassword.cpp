/*
 * Holds a challenge from setServer until the user answers: confirm and cancel reply through the
 * challenge's own sender, then drop it and mark the prompt inactive. setServer does not make the
 * prompt active; that is left to setActive.
 */
#include "HVUIPassword.h"

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Platform/Net/URLConnection.h"

namespace hv {

void HVUIPassword::setServer(HVServer* server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                             std::optional<URLCredential> credential) {
    server_ = server;
    challenge_ = std::move(challenge);
    user_ = credential ? credential->user() : std::string();
    // A credential without a password empties the field, so nothing from an earlier call stays in
    // it.
    password_ = credential && credential->hasPassword() ? credential->password() : std::string();
}

void HVUIPassword::confirm(const std::string& user, const std::string& password) {
    URLCredential credential(user, password, URLCredential::Persistence::Permanent);
    if (challenge_) {
        if (auto sender = challenge_->sender()) sender->useCredential(credential, *challenge_);
    }
    HVServer* current = HVServer::currentServer();
    if (current && current->notificationStream()) current->notificationStream()->setCredentials(credential);
    if (server_) server_->setURLCredential(credential);
    // Dropped once answered, so a second confirm or cancel does not reply to it again.
    challenge_.reset();
    active_ = false;
}

void HVUIPassword::cancel() {
    if (challenge_) {
        if (auto sender = challenge_->sender()) sender->cancelAuthenticationChallenge(*challenge_);
    }
    challenge_.reset();
    active_ = false;
}

}  // namespace hv
