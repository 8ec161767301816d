#pragma once

#include "SBCellImage.h"

namespace hv {

// The first row of a track menu: the cover of the whole menu with "Play
// all" (or "Play shuffled", "Add All") and the number of playable tracks,
// and the shuffle mark when the player shuffles the other tracks. Main
// thread only.
class SBSpecialCell : public SBCellImage {
public:
    static constexpr int kShuffleMarkTag = -10;

    SBSpecialCell();
    std::string className() const override { return "SBSpecialCell"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBSpecialCell"; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    // The item's own "icon-id", else its "icon"; the list is not asked.
    void findImageForItem(const Value& item, const HVMenu* list) override;
    void configureAccessoryForItem(const Value& item, const HVMenu* list, MenuCellScreen& menu) override;
    std::string spokenLabel() const override;
    // The play-all text as drawn, with the number of playable tracks.
    std::string specialText() const;

private:
    std::string specialText(MenuCellScreen& menu, const HVMenu* list) const;
};

}  // namespace hv
