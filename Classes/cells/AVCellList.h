#pragma once

#include <memory>
#include <string>

#include "SBCellImage.h"

namespace hv {

class HVBaseList;

// One album of an album list: its cover at the left (the cached one, or
// the placeholder while it loads), beside it the album, the artist and the
// year. A list of more than 25 albums shows its letter index at the right
// instead of the disclosure indicators. Main thread only.
class AVCellList : public SBCellImage {
public:
    // Albums in a list longer than this leave the right edge to the index.
    static constexpr int kRowsWithoutIndex = 25;

    explicit AVCellList(std::string reuseIdentifier = cellIdentifier());
    std::string className() const override { return "AVCellList"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "AVCellList"; }

    // Draws the album row (a dictionary as the server sent it) of the list.
    void drawAlbum(const Value& row, const std::shared_ptr<HVBaseList>& list,
                   const std::shared_ptr<MenuCellScreen>& screen);
    // The album's cover by its id; the placeholder while it loads.
    std::shared_ptr<Image> getImage() override;
    // "album, by artist, from year"; without the year part when it is
    // missing or "0".
    std::string spokenLabel() const override;

    // A row's value as text: "" for a missing or non-text one, a number as
    // its digits.
    static std::string rowText(const Value& row, const char* key);
    // The shown year: "" for "0".
    static std::string yearText(const Value& row);

protected:
    // The element container and flags for the row (nil for a grid row).
    void makeAlbumStates(const Value& row, const std::shared_ptr<HVBaseList>& list,
                         const std::shared_ptr<MenuCellScreen>& screen);
    std::shared_ptr<HVBaseList> albumList() const { return albums_.lock(); }

private:
    void configureAlbumAccessory(MenuCellScreen& screen);

    std::weak_ptr<HVBaseList> albums_;
};

}  // namespace hv
