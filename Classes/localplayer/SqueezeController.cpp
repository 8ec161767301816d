#include "SqueezeController.h"

#include "Classes/server/HVPlayer.h"
#include "Platform/Foundation/Log.h"

namespace hv {

SqueezeController& SqueezeController::sharedSqueezeController() {
    static SqueezeController controller;
    return controller;
}

void SqueezeController::installAsLocalPlayer() { HVPlayer::setLocalPlayer(&sharedSqueezeController()); }

bool SqueezeController::initSingleton(const std::string& serverAddress, bool isLossless) {
    serverAddress_ = serverAddress;
    lossless_ = isLossless;
    // The player protocol client is not part of this build: the device
    // announces no player of its own.
    static bool told = false;
    if (!told) HVLog("Local player not available; not joining %s", serverAddress.c_str());
    told = true;
    return false;
}

void SqueezeController::disconnect() {
    connected_ = false;
    playing_ = false;
}

}  // namespace hv
