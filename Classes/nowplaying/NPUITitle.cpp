/*
 * Composes the spoken text from the labels at each call; an unset label counts as empty, so the ".
 * " stays even with no artist or track.
 */
#include "NPUITitle.h"

#include "Classes/appstate/StringTable.h"
#include "Platform/UI/Label.h"

namespace hv {

NPUITitle::NPUITitle(const Rect& frame) : View(frame) {}

std::string NPUITitle::accessibilityLabel() const {
    auto textOf = [](const std::shared_ptr<Label>& label) { return label ? label->text() : std::string(); };
    std::string spoken = textOf(artist_) + ". " + textOf(track_);
    if (album_ && !album_->text().empty()) spoken += " " + StringTable::text("FROM", "from") + " " + album_->text();
    return spoken;
}

}  // namespace hv
