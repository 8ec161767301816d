/*
 * Lays out and fills one row of the cover grid and turns touches on its covers into calls on the
 * menu screen. drawItems() records which list rows the cell shows, makes as many slots as the
 * table's width holds, then fills or hides each. A slot is a cover and two labels at the same
 * index of three vectors, and its list row is firstItem_ plus that index. Covers that arrive later
 * come in through tryImage(), and taps and presses find their row again from the cover's tag.
 */
#include "AVCellCovers.h"

#include <algorithm>
#include <cmath>

#include "Classes/library/HVAlbums.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "MenuCellScreen.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

// The table's margins beside the grid, the least pitch of an item, the
// room between covers, and the labels' places below a cover.
constexpr float kAVCellCoversMargins = 33;
constexpr float kAVCellCoversLeastPitch = 125;
constexpr float kAVCellCoversGap = 15;
// The artist line starts 31 points below the cover's height and is 16 high, so it ends at 47 and
// leaves 6 of these 53 free.
constexpr float kAVCellCoversTextRoom = 53;
constexpr double kAVCellCoversTop = 10;
constexpr double kAVCellCoversLabelInset = 5;
constexpr double kAVCellCoversLabelHeight = 16;
constexpr double kAVCellCoversArtistLine = 31;
// A press begins after 0.3 s and opens the menu 0.3 s later; a finger may
// move this far meanwhile.
constexpr double kAVCellCoversPressDuration = 0.3;
constexpr double kAVCellCoversMenuDelay = 0.3;
constexpr double kAVCellCoversPressMovement = 15;
constexpr size_t kAVCellCoversSlotCapacity = 5;

// One size for the whole class: a change reaches a cell already on screen at its next layout or
// drawing.
int& avCellCoversSize() {
    static int size = AVCellCovers::kDefaultCoverSize;
    return size;
}

// At least a point, whatever width a table reports.
float avCellCoversUsableWidth(double tableWidth) {
    float usable = float(tableWidth) - kAVCellCoversMargins;
    return usable >= 1 ? usable : 1;
}

}  // namespace

AVCellCovers::AVCellCovers(std::string reuseIdentifier)
    : AVCellList(std::move(reuseIdentifier)), pendingMenu_([this] { openContextMenu(); }) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    contentView().layer().shouldRasterize = true;
}

std::shared_ptr<SBCellBase> AVCellCovers::produceCell() { return std::make_shared<AVCellCovers>(); }

int AVCellCovers::coverSize() { return avCellCoversSize(); }

void AVCellCovers::setCoverSize(int size) {
    if (size >= kSmallestCoverSize && size <= kLargestCoverSize) avCellCoversSize() = size;
}

// Single precision, as the grid has always been computed.
Size AVCellCovers::itemSize(double tableWidth) {
    // The width left after the margins is shared out evenly among as many items as fit. A table
    // 768 wide leaves 735; covers of 150 need a pitch of 165, so 4 fit and each item is 183.75 by
    // 203. Covers of 75 would need only 90, but the least pitch of 125 holds, which gives 5 items
    // of 147.
    float usable = avCellCoversUsableWidth(tableWidth);
    float cover = float(coverSize());
    float pitch = std::max(cover + kAVCellCoversGap, kAVCellCoversLeastPitch);
    int perRow = std::max(int(usable / pitch), 1);
    return {double(usable / float(perRow)), double(cover + kAVCellCoversTextRoom)};
}

int AVCellCovers::itemsPerRow(double tableWidth) {
    float usable = avCellCoversUsableWidth(tableWidth);
    // Gets the count back from the item's width, so both follow one calculation: 735 / 183.75 is
    // 4.
    return std::max(int(usable / float(itemSize(tableWidth).width)), 1);
}

Size AVCellCovers::itemSize(const TableView& table) { return itemSize(table.bounds().width()); }

int AVCellCovers::itemsPerRow(const TableView& table) { return itemsPerRow(table.bounds().width()); }

std::shared_ptr<Font> AVCellCovers::textFont() const {
    // Made once and never destroyed, so that cells may still use it while the program ends.
    static auto* font = new std::shared_ptr<Font>(Font::systemFontOfSize(14));
    return *font;
}

// ---- slots

void AVCellCovers::addSlot() {
    int index = int(covers_.size());
    auto cover = std::make_shared<HVImageControl>();
    // The tag is how artworkPlay() and contextMenu() learn which slot was touched, so it must stay
    // equal to the index in covers_.
    cover->setTag(index);
    cover->addTarget(this, &AVCellCovers::artworkPlay, TouchUpInside);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->setMinimumPressDuration(kAVCellCoversPressDuration);
    press->setAllowableMovement(kAVCellCoversPressMovement);
    // The handler uses the cell only while it is alive. The weak pointer is empty until a
    // shared_ptr owns the cell, so slots made in the constructor would ignore presses.
    std::weak_ptr<View> cell = weak_from_this();
    press->addTarget([this, cell](GestureRecognizer& recognizer) {
        if (cell.lock()) contextMenu(recognizer);
    });
    cover->addGestureRecognizer(press);
    cover->setContentMode(ContentMode::ScaleAspectFit);
    contentView().addSubview(cover);
    covers_.push_back(cover);
    for (auto* labels : {&albumLabels_, &artistLabels_}) {
        auto label = std::make_shared<Label>();
        label->setTag(index);
        label->setFont(textFont());
        label->setTextAlignment(TextAlignment::Center);
        label->setLineBreakMode(LineBreakMode::MiddleTruncation);
        label->setTextColor(labels == &albumLabels_ ? Color::black() : Color::white(2.0 / 3));
        label->setHighlightedTextColor(Color::whiteColor());
        // The labels go into the cell itself, behind its other views, while the covers go into the
        // content view. placeSlot() uses the same x for both, so they line up only while the
        // content view starts at the cell's left edge.
        addSubview(label);
        sendSubviewToBack(label.get());
        labels->push_back(label);
    }
}

// The slots after the index move down but keep their tags. layoutItems() therefore removes only at
// the wanted count, again and again until nothing is left there, and the slots it keeps are not
// renumbered.
void AVCellCovers::removeSlot(size_t index) {
    covers_[index]->removeFromSuperview();
    albumLabels_[index]->removeFromSuperview();
    artistLabels_[index]->removeFromSuperview();
    covers_.erase(covers_.begin() + long(index));
    albumLabels_.erase(albumLabels_.begin() + long(index));
    artistLabels_.erase(artistLabels_.begin() + long(index));
}

void AVCellCovers::placeSlot(size_t index, Size size) {
    double cover = coverSize();
    double x = size.width * double(index);
    // The cover is centred in its item. With items 183.75 wide and covers of 150, slot 1 starts at
    // 183.75 and its cover at 200.625; the album line is then at 165 and the artist line at 181.
    covers_[index]->setFrame({x + (size.width - cover) / 2, kAVCellCoversTop, cover, cover});
    for (auto* labels : {&albumLabels_, &artistLabels_}) {
        Label& label = *(*labels)[index];
        double y = cover + (labels == &albumLabels_ ? kAVCellCoversGap : kAVCellCoversArtistLine);
        // A label that is already taller than 16 points keeps its height.
        double height = std::max(label.frame().height(), kAVCellCoversLabelHeight);
        label.setFrame({x + kAVCellCoversLabelInset, y, size.width - 2 * kAVCellCoversLabelInset, height});
    }
}

void AVCellCovers::layoutItems(int count, Size size, const Color& background) {
    count = std::max(count, 0);
    // Room set aside, not a limit: a wide table with small covers may take more slots.
    covers_.reserve(kAVCellCoversSlotCapacity);
    while (covers_.size() < size_t(count)) addSlot();
    while (covers_.size() > size_t(count)) removeSlot(size_t(count));
    for (size_t index = 0; index < covers_.size(); ++index) {
        albumLabels_[index]->setBackgroundColor(background);
        artistLabels_[index]->setBackgroundColor(background);
        placeSlot(index, size);
    }
}

void AVCellCovers::layoutSubviews() {
    if (auto screen = menu()) {
        // Passing the present number of slots only places them anew, for a changed table width or
        // cover size; the number itself changes in drawItems(). Without a screen there is no table
        // to measure, and the slots stay where they are.
        layoutItems(int(covers_.size()), itemSize(screen->cellTableView()), backgroundColor());
        for (auto& cover : covers_) createShadowForCover(*cover, cover->image());
    }
    AVCellList::layoutSubviews();
}

// The shadow follows the fitted picture, a little smaller across.
void AVCellCovers::createShadowForCover(HVImageControl& cover, const std::shared_ptr<DrawableImage>& image) {
    double s = shadowSize();
    Rect box{0, 0, cover.bounds().width(), cover.bounds().height()};
    Size picture = image ? image->size() : Size{};
    // A square or missing picture keeps the cover's full bounds. Otherwise the box shrinks to the
    // fitted picture: with a shadow size of 4, a 300 by 200 picture in a cover of 150 is fitted
    // 100 high, and the box is 2 less, 98, starting at 26.
    if (picture.width > 0 && picture.height > 0 && picture.width != picture.height) {
        if (picture.width > picture.height) {
            double height = 2 * (3 - s) + picture.height * (box.width() / picture.width);
            box = {0, (box.height() - height) / 2, box.width(), height};
        } else {
            double width = 2 * (3 - s) + picture.width * (box.height() / picture.height);
            box = {(box.width() - width) / 2, 0, width, box.height()};
        }
    }
    LayerStyle& layer = cover.layer();
    layer.shadowOpacity = 0.8;
    layer.shadowOffset = {0, 2};
    layer.shadowRadius = s;
    layer.shadowPath = useShadowPath() ? std::nullopt : std::optional<Rect>(box);
    cover.setNeedsDisplay();
}

// ---- filling

// A grid row has no row of its own: no item, no accessory.
int AVCellCovers::beginRow(int count, int first, const std::shared_ptr<HVBaseList>& list,
                           const std::shared_ptr<MenuCellScreen>& screen) {
    numItems_ = count;
    firstItem_ = first;
    // Replaces the element container, so nothing of a row drawn earlier stays in a reused cell,
    // and keeps the list for tryImage() and the touches. The screen must not be null here;
    // drawItems() checks that first.
    makeAlbumStates(Value(), list, screen);
    setHasItems(false);
    setAccessoryType(TableViewCellAccessoryType::None);
    setAccessoryView(nullptr);
    return itemsPerRow(screen->cellTableView());
}

void AVCellCovers::drawItems(int count, int first, const std::shared_ptr<HVBaseList>& list,
                             const std::shared_ptr<MenuCellScreen>& screen) {
    if (!screen) return;
    int perRow = beginRow(count, first, list, screen);
    layoutItems(perRow, itemSize(screen->cellTableView()), screen->bvBackgroundColor());
    std::string by = StringTable::text("BY", "by");
    for (int slot = 0; slot < perRow; ++slot) {
        HVImageControl& cover = *covers_[size_t(slot)];
        Label& album = *albumLabels_[size_t(slot)];
        Label& artist = *artistLabels_[size_t(slot)];
        Value row = slot < count && list ? list->entryForRow(first + slot) : Value();
        // The last row may be short. With 10 albums, 4 to a row, the third row has first 8 and
        // count 2: slots 2 and 3 are hidden but stay in place for the cell's next use.
        bool shown = slot < count;
        cover.setHidden(!shown);
        album.setHidden(!shown);
        artist.setHidden(!shown);
        if (!shown) continue;
        album.setText(rowText(row, "album"));
        artist.setText(rowText(row, "artist"));
        cover.setAccessibilityLabel(rowText(row, "album") + ", " + by + " " + rowText(row, "artist"));
        Value id = row.isDictionary() ? numericalForKey(row, "id") : Value();
        // An album without an id clears the picture; otherwise a reused cell would go on showing
        // the former album's cover.
        cover.setImage(id ? drawable(HVAlbums::getArtworkWithID(id), cover.image()) : nullptr);
        createShadowForCover(cover, cover.image());
    }
}

bool AVCellCovers::tryImage(const std::shared_ptr<Image>& image, int, const Value& id) {
    auto list = albumList();
    std::string wanted = idText(id);
    // An empty id is turned away, as it would match the rows that have no id.
    if (!list || wanted.empty()) return false;
    for (int slot = 0; slot < numItems_ && size_t(slot) < covers_.size(); ++slot) {
        int row = firstItem_ + slot;
        // The list is read again at this moment and may have become shorter since the row was
        // drawn.
        if (row < 0 || row >= list->count()) continue;
        if (idText(numericalForKey(list->entryForRow(row), "id")) != wanted) continue;
        HVImageControl& cover = *covers_[size_t(slot)];
        cover.setImage(drawable(image, cover.image()));
        createShadowForCover(cover, cover.image());
        // The first matching slot takes the picture, and later slots with the same id are not
        // looked at.
        return true;
    }
    return false;
}

Rect AVCellCovers::itemFrame(int slot) const {
    if (slot < 0 || size_t(slot) >= covers_.size()) return frame();
    return covers_[size_t(slot)] ? covers_[size_t(slot)]->frame() : Rect{};
}

// ---- touches

std::optional<IndexPath> AVCellCovers::contentPathOfSlot(int slot) const {
    auto list = albumList();
    auto screen = menu();
    if (!list || !screen) return std::nullopt;
    return list->indexPathForRow(firstItem_ + slot, screen->offsetItem());
}

void AVCellCovers::artworkPlay(Control& cover) {
    auto screen = menu();
    // The row is worked out at the tap, so a reused cell opens the album it shows now.
    std::optional<IndexPath> path = contentPathOfSlot(cover.tag());
    if (screen && path) screen->selectContentRow(*path);
}

// Began after 0.3 s: the menu opens 0.3 s later unless the press moves,
// ends or is cancelled first.
void AVCellCovers::contextMenu(GestureRecognizer& press) {
    if (press.state() == GestureState::Began && press.view()) {
        pressedSlot_ = press.view()->tag();
        pendingMenu_.schedule(kAVCellCoversMenuDelay);
        return;
    }
    pendingMenu_.cancel();
    pressedSlot_ = -1;
}

void AVCellCovers::openContextMenu() {
    // The slot is cleared before the screen is called, so no pressed slot is left over whatever
    // the screen then does with the cell.
    int slot = std::exchange(pressedSlot_, -1);
    auto screen = menu();
    std::optional<IndexPath> path = contentPathOfSlot(slot);
    if (screen && path) screen->contextMenuForContentRow(*path);
}

}  // namespace hv
