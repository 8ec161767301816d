/*
 * Draws a row whose text comes from the screen's play mode and the list's track count, not from
 * the item. The item supplies the image source. drawItem sets the accessory before it works out
 * the width, because the width depends on it, and builds the text last. The spoken label builds
 * the same text again from the cell's current screen and list.
 */
#include "SBSpecialCell.h"

#include "Classes/library/HVMenu.h"
#include "Classes/server/HVPlayer.h"
#include "MenuCellScreen.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"

namespace hv {

SBSpecialCell::SBSpecialCell() : SBCellImage(cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBSpecialCell::produceCell() {
    auto cell = std::make_shared<SBSpecialCell>();
    cell->addParts();
    return cell;
}

std::string SBSpecialCell::specialText(MenuCellScreen& menu, const HVMenu* list) const {
    // A list with 12 playable tracks adds " (12) " to the text; no list, or a count of 0, adds
    // nothing.
    std::string text = menu.specialItemTrackText(menu.playMode() == Value("load"));
    int tracks = list ? list->playableTracks() : 0;
    return tracks ? text + " (" + std::to_string(tracks) + ") " : text;
}

std::string SBSpecialCell::specialText() const {
    auto screen = menu();
    return screen ? specialText(*screen, elements().list.lock().get()) : "";
}

void SBSpecialCell::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                             const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    findImageForItem(item, list.get());
    // A 320-point table gives 298, then 283 with an accessory or 289 with an index. The accessory
    // decides when the row has both.
    double width = tableWidth() - 22;
    if (hasAccessory()) {
        width -= 15;
    } else if (hasIndex()) {
        width -= 9;
    }
    showArtworkAndText(splitLines(specialText(*menu, list.get())), width, *menu);
}

void SBSpecialCell::findImageForItem(const Value& item, const HVMenu*) {
    SBCElementContainer& elements = mutableElements();
    // Cleared first, so a reused cell does not keep the previous row's image. The loop then takes
    // "icon" just when "icon-id" is missing or null.
    elements.imagePath = Value();
    for (const char* key : {"icon-id", "icon"}) {
        Value source = item.isDictionary() ? item.objectForKey(key) : Value();
        if (!elements.imagePath && source && !source.isNull()) elements.imagePath = source;
    }
}

void SBSpecialCell::configureAccessoryForItem(const Value&, const HVMenu*, MenuCellScreen& menu) {
    HVPlayer* player = HVPlayer::currentPlayer();
    bool shuffles = menu.playMode() == Value("load") && player && player->playothertracks() && menu.usePlayShuffled();
    // Taking the mark off matters for a reused cell, which may still carry it from an earlier
    // drawing.
    if (!shuffles) return setAccessoryView(nullptr);
    // The tag identifies a mark already in place, so a redraw does not make another image view.
    if (accessoryView() && accessoryView()->tag() == kShuffleMarkTag) return;
    auto mark = std::make_shared<ImageView>(DrawableImage::imageNamed("shuffle_list_icon.png"));
    mark->setTag(kShuffleMarkTag);
    setAccessoryView(mark);
}

// The row's title label stays empty (its text view draws): the item's
// label, then the text as drawn.
std::string SBSpecialCell::spokenLabel() const { return SBCellBase::spokenLabel() + ". " + specialText(); }

}  // namespace hv
