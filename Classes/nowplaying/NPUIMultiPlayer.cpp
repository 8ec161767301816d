#include "NPUIMultiPlayer.h"

#include "Platform/UI/NavigationItem.h"

namespace hv {

NPUIMultiPlayer::NPUIMultiPlayer() { navigationItem().setTitle(pageTitle()); }

}  // namespace hv
