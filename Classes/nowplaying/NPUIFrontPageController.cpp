#include "NPUIFrontPageController.h"

#include "Classes/shell/state/StringTable.h"

namespace hv {

std::string NPUIFrontPageController::pageTitle() const { return StringTable::text("NOW_PLAYING", "Now Playing"); }

}  // namespace hv
