#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AVCellList.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class Control;
class Font;
class GestureRecognizer;
class Label;
class TableView;

// A row of the cover grid: a run of consecutive albums of the list, each
// as its cover with the album and the artist below. A tap on a cover opens
// the album as a tap on its list row would; a press held 0.6 s opens its
// context menu. The covers' side is one class-wide size (75 to 300
// points, 150 at first) shared by every grid. Main thread only.
class AVCellCovers : public AVCellList {
public:
    static constexpr int kDefaultCoverSize = 150;
    static constexpr int kSmallestCoverSize = 75;
    static constexpr int kLargestCoverSize = 300;

    explicit AVCellCovers(std::string reuseIdentifier = cellIdentifier());
    std::string className() const override { return "AVCellCovers"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "AVCellCovers"; }

    static int coverSize();
    // Sizes from 75 to 300 only; others leave the size as it is.
    static void setCoverSize(int size);

    // The grid of a table as wide as given: at least one item per row,
    // however narrow the table (never a division by zero).
    static Size itemSize(double tableWidth);
    static int itemsPerRow(double tableWidth);
    static Size itemSize(const TableView& table);
    static int itemsPerRow(const TableView& table);
    // The height of a grid row (without the screens' extra point).

    // Shows count albums from the list's row first on, in a row laid out
    // for the screen's table.
    virtual void drawItems(int count, int first, const std::shared_ptr<HVBaseList>& list,
                           const std::shared_ptr<MenuCellScreen>& screen);
    // The arrived cover for a slot whose album has that id (compared as
    // text); whether one took it.
    virtual bool tryImage(const std::shared_ptr<Image>& image, int row, const Value& id);
    // The slot's cover frame in the cell; the cell's frame past the slots.
    Rect itemFrame(int slot) const;

    int numItems() const { return numItems_; }
    const std::vector<std::shared_ptr<HVImageControl>>& coverImages() const { return covers_; }
    const std::vector<std::shared_ptr<Label>>& albumLabels() const { return albumLabels_; }
    const std::vector<std::shared_ptr<Label>>& artistLabels() const { return artistLabels_; }

    void layoutSubviews() override;

protected:
    virtual double shadowSize() const { return 4; }
    virtual bool useShadowPath() const { return false; }
    virtual std::shared_ptr<Font> textFont() const;
    // Keeps which albums the row shows and clears the cell's own row; the
    // covers a row of the screen's table holds.
    int beginRow(int count, int first, const std::shared_ptr<HVBaseList>& list,
                 const std::shared_ptr<MenuCellScreen>& screen);
    // Makes or removes slots to hold count and places them for the size.
    void layoutItems(int count, Size size, const Color& background);
    void createShadowForCover(HVImageControl& cover, const std::shared_ptr<DrawableImage>& image);
    // The content path of the slot's list row; nil outside the list.
    std::optional<IndexPath> contentPathOfSlot(int slot) const;

private:
    void addSlot();
    void removeSlot(size_t index);
    void placeSlot(size_t index, Size size);
    void artworkPlay(Control& cover);
    void contextMenu(GestureRecognizer& press);
    void openContextMenu();

    std::vector<std::shared_ptr<HVImageControl>> covers_;
    std::vector<std::shared_ptr<Label>> artistLabels_;
    std::vector<std::shared_ptr<Label>> albumLabels_;
    int numItems_ = 0;
    int firstItem_ = 0;
    // The cover held down, until its menu opens (or the press ends first).
    int pressedSlot_ = -1;
    TimerEvent pendingMenu_;
};

}  // namespace hv
