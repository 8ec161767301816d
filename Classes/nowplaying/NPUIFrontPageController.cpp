/*
 * Looks up the front page's title at each call.
 */
#include "NPUIFrontPageController.h"

#include "Classes/appstate/StringTable.h"

namespace hv {

std::string NPUIFrontPageController::pageTitle() const { return StringTable::text("NOW_PLAYING", "Now Playing"); }

}  // namespace hv
