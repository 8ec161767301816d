#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableViewCell.h"
#include "SBCElementContainer.h"

namespace hv {

class DrawableImage;
class HVMenu;
class Image;
class Label;
class MenuCellScreen;

// The cell of a server-menu row. From the row's item alone it works out
// whether the row leads somewhere (its accessory), whether the screen shows
// a letter index, the row's action word, its image and where the image
// comes from, how the title is laid out and what the row says to
// accessibility; it recognises a playable link in the item's text and has
// the screen check it. The image and two-line cells build on it. Every
// change it triggers goes to the screen, which it watches: once the screen
// is gone the cell asks nothing. Main thread only.
class SBCellBase : public TableViewCell {
public:
    static constexpr double kCellHeight = 50;
    // The room of a row's menu icon: the home menu's pictures are 30 points.
    static constexpr double kMenuIconSlot = 30;

    SBCellBase(TableViewCellStyle style, std::string reuseIdentifier);
    ~SBCellBase() override;
    std::string className() const override { return "SBCellBase"; }

    // A new cell in the default style under the class's identifier.
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellBase"; }
    // The row height of the cell's class.
    virtual double cellHeight() const { return kCellHeight; }

    // Draws the row of the item; each cell class draws its own.
    virtual void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                          const std::shared_ptr<MenuCellScreen>& menu);
    // The row's background just before it is shown: odd list rows white,
    // even ones and rows beyond the screen's count the screen's background.
    virtual void willDisplayCellforRowAtIndexPath(const IndexPath& path);

    void makeStatesForItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                           const std::shared_ptr<MenuCellScreen>& menu);
    void makeStatesForElements(SBCElementContainer& elements, const Value& item, const std::shared_ptr<HVMenu>& list,
                               const std::shared_ptr<MenuCellScreen>& menu);
    // "do", "go", "none" (an "action" that is not a string) or nil.
    static Value findActionInItem(const Value& item, const HVMenu* list);
    virtual void findImageForItem(const Value& item, const HVMenu* list);
    void findImageForElements(SBCElementContainer& elements, const Value& item, const HVMenu* list);
    // The image for the row's source: cached artwork at once, else the
    // artwork service's placeholder while it loads; nil without a source.
    virtual std::shared_ptr<Image> getImage();
    std::shared_ptr<Image> getImageForElements(SBCElementContainer& elements);
    // The image of a server icon path, asked for unscaled and without a
    // placeholder.
    std::shared_ptr<Image> getMenuImage();
    // Whether artwork is asked for scaled to the cell.
    virtual bool scaleImage() const { return true; }
    // Chooses and shows the row's menu icon; false when the row has none.
    // A row keeps the icon's room whenever a row of its screen shows one.
    bool drawMenuImage4Item(const Value& item);
    // Whether the item's row shows a menu icon (shown, or on its way).
    static bool showsMenuIcon(const Value& item);
    // Shows an image that arrived for the row.
    virtual void setImage(const std::shared_ptr<Image>& image);
    virtual void configureAccessoryForItem(const Value& item, const HVMenu* list, MenuCellScreen& menu);
    // The screen selects this cell's row, as a tap would.
    void directPlay();
    // What the row says to accessibility; the cell's label after each draw.
    virtual std::string spokenLabel() const;

    bool hasItems() const { return hasItems_; }
    bool hasIndex() const { return hasIndex_; }
    bool hasLoop() const { return hasLoop_; }
    bool hasBigArtwork() const { return hasBigArtwork_; }
    bool hasRadio() const { return hasRadio_; }
    bool hasArtwork() const { return hasArtwork_; }
    const SBCElementContainer& elements() const { return elements_; }
    const Value& dataset() const { return elements_.dataset; }
    std::shared_ptr<MenuCellScreen> menu() const { return elements_.menu.lock(); }
    // The image source as text (a number as its digits); empty for none.
    std::string currentArtworkString() const;

    // Whether the cell waits for the artwork that arrived: a track's image
    // and an album's match their ids exactly ("23" never takes the cover of
    // "1123"); an image loaded by link matches a source that ends the link.
    bool awaitsTrackImage(const Value& trackId) const { return awaitsTrackImage(elements_, trackId); }
    bool awaitsAlbumImage(const Value& albumId) const { return awaitsAlbumImage(elements_, albumId); }
    bool awaitsLinkedImage(const Value& link) const { return awaitsLinkedImage(elements_, link); }
    // The same for any record, such as one of a grid row's items.
    static bool awaitsTrackImage(const SBCElementContainer& elements, const Value& trackId);
    static bool awaitsAlbumImage(const SBCElementContainer& elements, const Value& albumId);
    static bool awaitsLinkedImage(const SBCElementContainer& elements, const Value& link);

    // The title of an item: its "homeMenuText", else its "text"; empty for
    // none.
    static std::string itemText(const Value& item);
    // The text's lines (split at "\n"); none for an empty text.
    static std::vector<std::string> splitLines(const std::string& text);
    // A server path as an absolute link on the current server; empty when
    // there is no server or the path makes no link.
    static std::string resolvedOnServer(const std::string& path);
    // The image ready to draw: what is shown when it shows that image
    // already (its pixels are made drawable once), else a new one.
    static std::shared_ptr<DrawableImage> drawable(const std::shared_ptr<Image>& image,
                                                   const std::shared_ptr<DrawableImage>& shown);

protected:
    void setHasArtwork(bool has) { hasArtwork_ = has; }
    void setHasItems(bool has) { hasItems_ = has; }
    void setHasIndex(bool has) { hasIndex_ = has; }
    void setHasLoop(bool has) { hasLoop_ = has; }
    void setHasBigArtwork(bool has) { hasBigArtwork_ = has; }
    void setHasRadio(bool has) { hasRadio_ = has; }
    SBCElementContainer& mutableElements() { return elements_; }
    // The colour willDisplayCellforRowAtIndexPath gives the row.
    Color rowColor(const IndexPath& path) const;
    void paintRow(const Color& color);
    // The cell has an accessory type or view.
    bool hasAccessory() const;
    // The table's width, 0 without a screen.
    double tableWidth() const;
    // The title of a control row (input, slider, switch), added to the
    // content view: bold 19 shrinking down to 15, left aligned, middle
    // truncated, one line.
    std::shared_ptr<Label> addControlTitle(const Rect& frame);
    // The row's colour on the cell, its content view and the view that
    // carries its text.
    void paintControlRow(const Color& color, View& textView);
    // The control row's title in the screen's colours, at the frame.
    void drawControlTitle(Label& title, const Rect& frame, const Value& item, MenuCellScreen& menu);
    // The row's title for accessibility: the item's text, else "empty".
    std::string spokenTitle() const;
    // The cell's row in the screen's table; none when it shows no row.
    std::optional<IndexPath> indexPathInTable() const;

private:
    void recogniseLink(Value& item, MenuCellScreen& menu);
    // The icon the item carries, or the home menu's icon under its
    // "menuIconID", else under its "id"; nullptr for none.
    static std::shared_ptr<Image> knownMenuIcon(const Value& item);
    void layoutTitle(const std::string& title);
    void showTrackNumber(const Value& index, MenuCellScreen& menu);

    bool hasItems_ = false;
    bool hasIndex_ = false;
    bool hasLoop_ = false;
    bool hasBigArtwork_ = false;
    bool hasRadio_ = false;
    bool hasArtwork_ = false;
    SBCElementContainer elements_;
};

}  // namespace hv
