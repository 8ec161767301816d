/*
 * Turns one server-menu item into a drawn table row. Drawing first records the item, its list and
 * its screen in elements_ and sets the state flags; the accessory, the icon, the title layout and
 * the spoken label are then worked out from that record, so the order of the calls matters. An
 * image source may be an image object, a server path or a track id, and the link finally asked for
 * replaces it in the record. Artwork that arrives later is compared with the same record to tell
 * whether the row was waiting for it. The screen is watched weakly, so the helpers lock it when
 * they need it and fall back or do nothing once it is gone.
 */
#include "SBCellBase.h"

#include <algorithm>

#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVMenu.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/links/LinkPattern.h"
#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/appstate/StringTable.h"
#include "MenuCellScreen.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

// Stands in for "{resizeParams}" while a path is made absolute: braces make
// no link.
constexpr const char* kSBCellBaseResizeMark = "_0x0_f";

// Made once for all cells.
const std::shared_ptr<Font>& sbCellBaseTitleFont12() {
    // The pointer is never deleted, so the reference handed out stays valid even while other
    // statics are destroyed at exit.
    static auto* font = new std::shared_ptr<Font>(Font::boldSystemFontOfSize(12));
    return *font;
}

const std::shared_ptr<Font>& sbCellBaseTitleFont19() {
    static auto* font = new std::shared_ptr<Font>(Font::boldSystemFontOfSize(19));
    return *font;
}

// A key that holds an explicit null counts as missing, and so does any key of a value that is not
// a dictionary. Callers can therefore pass nil fields without a check of their own.
bool sbCellBaseHasValue(const Value& dictionary, const char* key) {
    Value value = dictionary.isDictionary() ? dictionary.objectForKey(key) : Value();
    return value && !value.isNull();
}

Value sbCellBaseValue(const Value& dictionary, const char* key) {
    return sbCellBaseHasValue(dictionary, key) ? dictionary.objectForKey(key) : Value();
}

// Both levels must be dictionaries: an "actions" entry whose "do" is a string or null does not
// count as an action.
bool sbCellBaseHasActionDictionary(const Value& fields, const char* word) {
    Value actions = fields.isDictionary() ? fields.objectForKey("actions") : Value();
    return actions.isDictionary() && actions.objectForKey(word).isDictionary();
}

std::string sbCellBaseReplacing(const std::string& text, const char* pattern, const char* replacement) {
    return stringByReplacingOccurrencesOfRegex(Value(text), Value(pattern), Value(replacement)).string();
}

}  // namespace

SBCellBase::SBCellBase(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

SBCellBase::~SBCellBase() = default;

std::shared_ptr<SBCellBase> SBCellBase::produceCell() {
    return std::make_shared<SBCellBase>(TableViewCellStyle::Default, cellIdentifier());
}

// The type is tested, not just the presence: a "homeMenuText" that is not a string falls through
// to "text", and a numeric "text" gives an empty title.
std::string SBCellBase::itemText(const Value& item) {
    if (!item.isDictionary()) return "";
    Value text = item.objectForKey("homeMenuText");
    if (!text.isString()) text = item.objectForKey("text");
    return text.isString() ? text.string() : "";
}

std::vector<std::string> SBCellBase::splitLines(const std::string& text) {
    if (text.empty()) return {};
    return componentsSeparatedBy(text, "\n");
}

std::string SBCellBase::resolvedOnServer(const std::string& path) {
    HVServer* server = HVServer::currentServer();
    std::optional<URL> url = server ? URL::create(path, server->baseURL()) : std::nullopt;
    return url ? url->absoluteString() : "";
}

// Images are compared by identity, not by content: an equal picture in another Image object gets a
// new drawable.
std::shared_ptr<DrawableImage> SBCellBase::drawable(const std::shared_ptr<Image>& image,
                                                   const std::shared_ptr<DrawableImage>& shown) {
    if (!image) return nullptr;
    return shown && shown->image() == image ? shown : std::make_shared<DrawableImage>(image);
}

// ---- drawing

void SBCellBase::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                          const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    Label& title = textLabel();
    title.setTextColor(menu->bvTextColor());
    title.setMinimumFontSize(12);
    title.setAdjustsFontSizeToFitWidth(true);
    title.setLineBreakMode(LineBreakMode::MiddleTruncation);
    std::string text = itemText(item);
    title.setText(text);
    // Must come before the steps below: the accessory reads hasIndex_ and hasItems_, the icon
    // reads the dataset, and menu() answers for this screen only once the record holds it.
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    drawMenuImage4Item(item);
    setImageSlotWidth(menu->rowsShowMenuIcons() ? kMenuIconSlot : 0);
    // Runs after the accessory is settled, because an accessory takes 30 points from the title's
    // width.
    layoutTitle(text);
    // Last, since the label includes the track number that the accessory step may have put at the
    // right.
    setAccessibilityLabel(spokenLabel());
}

// A title that fits one line of bold 12 in the room left shows in bold 19
// (shrinking to fit); a longer one takes two lines of bold 12.
void SBCellBase::layoutTitle(const std::string& title) {
    // On a table 320 wide the title gets 280 points, or 250 beside an accessory. Without a screen
    // the table width is 0 and the result negative, which is why the measuring below uses at least
    // 1.
    double width = tableWidth() - (hasAccessory() ? 30 : 0) - 40;
    // A cell drawn before the table has placed it takes its class's height.
    double height = frame().height() > 0 ? frame().height() : cellHeight();
    Size measured = sizeWithFont(title, *sbCellBaseTitleFont12(), {std::max(width, 1.0), height}, LineBreakMode::WordWrap);
    // The limit of 18 points lies between the height of one line of bold 12 and that of two. An
    // empty title counts as one line whatever it measures.
    bool oneLine = title.empty() || measured.height < 18;
    textLabel().setFont(oneLine ? sbCellBaseTitleFont19() : sbCellBaseTitleFont12());
    textLabel().setNumberOfLines(oneLine ? 1 : 2);
}

double SBCellBase::tableWidth() const {
    auto screen = menu();
    return screen ? screen->cellTableView().bounds().width() : 0;
}

bool SBCellBase::hasAccessory() const {
    return accessoryType() != TableViewCellAccessoryType::None || accessoryView() != nullptr;
}

// The row count is checked before the list is asked, so rowForIndexPath gets no path past the
// section's end. The parity is that of the row number the list returns, not of the row within its
// section: list row 3 is white, list row 4 takes the screen's background. Without a screen the
// colour is white; without a list it is the screen's background.
Color SBCellBase::rowColor(const IndexPath& path) const {
    auto screen = menu();
    if (!screen) return Color::whiteColor();
    auto list = elements_.list.lock();
    if (list && path[1] < screen->rowsInSection(path[0]) && list->rowForIndexPath(path, screen->offsetItem()) % 2 == 1)
        return Color::whiteColor();
    return screen->bvBackgroundColor();
}

void SBCellBase::paintRow(const Color& color) {
    setBackgroundColor(color);
    contentView().setBackgroundColor(color);
    // The track number label is given the screen's background when it is made ready, so on a white
    // row it would stand out as a block if it were not painted here.
    if (accessoryView()) accessoryView()->setBackgroundColor(color);
}

void SBCellBase::willDisplayCellforRowAtIndexPath(const IndexPath& path) { paintRow(rowColor(path)); }

// ---- states

void SBCellBase::makeStatesForItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                                   const std::shared_ptr<MenuCellScreen>& menu) {
    makeStatesForElements(elements_, item, list, menu);
}

// Fills whichever record it is given, but hasItems_, hasLoop_ and hasIndex_ belong to the cell: a
// call for a second record overwrites what the first one set.
void SBCellBase::makeStatesForElements(SBCElementContainer& elements, const Value& item,
                                       const std::shared_ptr<HVMenu>& list,
                                       const std::shared_ptr<MenuCellScreen>& menu) {
    elements.dataset = item;
    elements.list = list;
    elements.menu = menu;
    // Cells are reused, so what the previous row left is cleared before the early return for an
    // item that is not a dictionary.
    hasItems_ = hasLoop_ = false;
    elements.loopItem = Value();
    elements.executeURL.clear();
    // The limit is inclusive: with a minimum of 20, a screen of 20 rows has an index and one of 19
    // has none. A missing list does not rule the index out.
    hasIndex_ = menu && menu->count() >= menu->minRowsForIndex() && !(list && list->noIndex());
    elements.radio = item.isDictionary() ? item.objectForKey("radio") : Value();
    elements.action = findActionInItem(item, list.get());
    if (!item.isDictionary()) return;

    Value dataset = item;
    // Neither key present means that the text has not been searched yet. The search leaves one of
    // them behind either way: "weblink" for a link found, a null "executeURL" for none.
    if (menu && !item.objectForKey("executeURL") && !item.objectForKey("weblink")) recogniseLink(dataset, *menu);
    Value executeURL = item.objectForKey("executeURL");
    // The null mark left for a text without a link is not a string, so it does not make the row
    // lead anywhere.
    if (executeURL.isString()) {
        hasItems_ = true;
        elements.executeURL = executeURL.string();
    } else if (item.objectForKey("weblink")) {
        hasItems_ = true;
    }
    // The list's window fields replace the item's "window" as a whole; the two are not merged.
    Value window = list && list->windowFields() ? list->windowFields() : item.objectForKey("window");
    elements.windowFields = window.isDictionary() ? window : Value();
    // A "go" action counts only when the item has no "nextWindow"; a "do" action does not count by
    // itself.
    if (!hasItems_ && elements.action == Value("go") && !item.objectForKey("nextWindow")) hasItems_ = true;
    Value loop = item.objectForKey("item_loop");
    if (loop.isArray() && loop.count() > 0) {
        hasItems_ = hasLoop_ = true;
        elements.loopItem = loop.objectAtIndex(0);
    }
    if (!hasItems_ && item.objectForKey("HovraItemType") == Value(128)) hasItems_ = true;
    if (!hasItems_ && item.objectForKey("isANode")) hasItems_ = true;
}

// The first link in the text is checked once; an item without one is
// marked so that its text is not searched again.
void SBCellBase::recogniseLink(Value& item, MenuCellScreen& menu) {
    Value text = item.objectForKey("text");
    Value links = text.isString() ? componentsMatchedByRegex(text, Value(kLinkPattern)) : Value();
    if (!links.isArray() || links.count() == 0) {
        // A text that is missing or not a string ends here too, as it yields no matches.
        item.setObject(Value::null(), Value("executeURL"));
        return;
    }
    std::string link = links.objectAtIndex(0).string();
    menu.queueLinkCheck(link, item);
    item.setObject(Value(link), Value("weblink"));
    // Only "itemNoAction" is changed to "urlAction"; an item with another style, or with none,
    // keeps it.
    if (item.objectForKey("style") == Value("itemNoAction")) item.setObject(Value("urlAction"), Value("style"));
}

// An explicit "action" wins, and one that is not a string, a null included, gives "none".
// Otherwise the item is searched before the list's base fields, and "do" before "go" within each.
// An item with only a "go" under a list with a "do" therefore gives "go": the item's pass returns
// before the base fields are reached.
Value SBCellBase::findActionInItem(const Value& item, const HVMenu* list) {
    if (item.isDictionary() && item.objectForKey("action")) {
        Value action = item.objectForKey("action");
        return action.isString() ? action : Value("none");
    }
    for (const Value& fields : {item, list ? list->baseFields() : Value()}) {
        if (sbCellBaseHasActionDictionary(fields, "do")) return Value("do");
        if (sbCellBaseHasActionDictionary(fields, "go")) return Value("go");
    }
    return Value();
}

// ---- images

void SBCellBase::findImageForItem(const Value& item, const HVMenu* list) { findImageForElements(elements_, item, list); }

// Reads the record's window fields, so makeStatesForElements must have filled the same record
// first. The first source found is kept, in this order: the item's "icon-id", the item's "icon",
// then the window's "icon-id" and "icon". A list without images leaves the source nil.
void SBCellBase::findImageForElements(SBCElementContainer& elements, const Value& item, const HVMenu* list) {
    elements.imagePath = Value();
    if (!list || !list->hasImages()) return;
    for (const Value& fields : {item, elements.windowFields}) {
        for (const char* key : {"icon-id", "icon"}) {
            if (!elements.imagePath && sbCellBaseHasValue(fields, key)) elements.imagePath = fields.objectForKey(key);
        }
    }
}

std::shared_ptr<Image> SBCellBase::getImage() { return getImageForElements(elements_); }

std::shared_ptr<Image> SBCellBase::getImageForElements(SBCElementContainer& elements) {
    hasArtwork_ = true;
    // A reference into the record: the assignments below change what awaitsTrackImage and
    // awaitsLinkedImage compare with later.
    Value& path = elements.imagePath;
    if (auto image = path.objectAs<Image>()) return image;
    auto screen = elements.menu.lock();
    if (path.isString()) {
        path = Value(trimmedWhitespace(path.str()));
        // A slash tells a server path from a track id; a string without one is handled below in
        // the same way as a number.
        if (path.str().find('/') != std::string_view::npos) {
            if (screen) screen->setImageLoader(true);
            std::string link = resolvedOnServer(sbCellBaseReplacing(path.string(), R"(\{resizeParams\})", kSBCellBaseResizeMark));
            if (link.empty()) return nullptr;
            // The placeholder is put back once the link is absolute, so the artwork service
            // receives it intact.
            path = Value(sbCellBaseReplacing(link, kSBCellBaseResizeMark, "{resizeParams}"));
            return HVAlbums::getArtworkWithIDorURL(path, true, true, scaleImage());
        }
    } else if (!path.isNumber()) {
        hasArtwork_ = false;
        return nullptr;
    }
    if (screen) screen->setImageLoader(true);
    Value params = elements.dataset.isDictionary() ? elements.dataset.objectForKey("params") : Value();
    // The album the item names comes first, then the album known for the track. In both cases the
    // source stays the track id, so the row can still be matched by id when the artwork arrives.
    for (const char* key : {"album_id", "album"}) {
        if (sbCellBaseHasValue(params, key)) return HVAlbums::getArtworkWithID(params.objectForKey(key));
    }
    if (Value album = HVAlbums::getAlbum4Track(path); album && !album.isNull()) return HVAlbums::getArtworkWithID(album);
    // With no album known, the track's own cover is asked for: track 42 becomes
    // "/music/42/cover.png" on the current server, and that link replaces the id in the record.
    std::string link = resolvedOnServer("/music/" + path.description() + "/cover.png");
    if (link.empty()) return nullptr;
    path = Value(link);
    return HVAlbums::getArtworkWithIDorURL(path, true, true, scaleImage());
}

std::shared_ptr<Image> SBCellBase::getMenuImage() {
    if (auto screen = menu()) screen->setImageLoader(true);
    // Stays false unless a link is really asked for, so a source that is not a string or cannot be
    // resolved leaves the row without artwork.
    hasArtwork_ = false;
    Value& path = elements_.imagePath;
    if (!path.isString()) return nullptr;
    std::string link = resolvedOnServer(path.string());
    if (link.empty()) return nullptr;
    path = Value(link);
    hasArtwork_ = true;
    return HVAlbums::getArtworkWithIDorURL(path, true, false, false);
}

// Makes the same choice as drawMenuImage4Item but starts no request and needs no cell, so it can
// be asked about rows that are not drawn.
bool SBCellBase::showsMenuIcon(const Value& item) {
    return knownMenuIcon(item) || sbCellBaseHasValue(item, "menuIcon");
}

// The icon the row names itself, else the home menu's icon under the name
// or under the row's id, else the one at its "menuIcon" path.
bool SBCellBase::drawMenuImage4Item(const Value& item) {
    std::shared_ptr<Image> icon = knownMenuIcon(item);
    Value menuIcon = icon ? Value() : sbCellBaseValue(item, "menuIcon");
    if (!icon && !menuIcon) {
        // Removes the icon a reused cell still shows from its previous row.
        imageView().setImage(nullptr);
        setNeedsLayout();
        return false;
    }
    if (!icon) icon = menuIcon.objectAs<Image>();
    if (!icon) {
        // The path goes into the record because getMenuImage reads it there, and because the
        // arriving image is matched against it.
        elements_.imagePath = Value(menuIcon.description());
        icon = getMenuImage();
    }
    // The icon may still be null here while its request is under way. That clears the old picture,
    // and the result is true all the same.
    setImage(icon);
    return true;
}

std::shared_ptr<Image> SBCellBase::knownMenuIcon(const Value& item) {
    Value iconId = sbCellBaseValue(item, "menuIconID");
    if (auto icon = iconId.objectAs<Image>()) return icon;
    if (auto icon = MainMenuIcons::icon(iconId)) return icon;
    return MainMenuIcons::icon(sbCellBaseValue(item, "id"));
}

// A node menu's rows are the home menu's entries: an icon they show is
// kept for the home menu under the row's id.
void SBCellBase::setImage(const std::shared_ptr<Image>& image) {
    auto screen = menu();
    auto ready = image ? std::make_shared<DrawableImage>(image) : nullptr;
    imageView().setImage(screen && ready ? screen->bvMenuImage(ready) : ready);
    // The plain image is kept, not the variant bvMenuImage returned for this screen's colours.
    if (screen && screen->isMenu() && image)
        MainMenuIcons::setIcon(Value::object(image), sbCellBaseValue(elements_.dataset, "id"));
    setNeedsLayout();
    setNeedsDisplay();
}

std::string SBCellBase::currentArtworkString() const { return idText(elements_.imagePath); }

// The test for an empty text keeps a row without a source from matching an empty id.
bool SBCellBase::awaitsTrackImage(const SBCElementContainer& elements, const Value& trackId) {
    std::string waited = idText(elements.imagePath);
    return !waited.empty() && idText(trackId) == waited;
}

bool SBCellBase::awaitsAlbumImage(const SBCElementContainer& elements, const Value& albumId) {
    std::string id = idText(albumId);
    // Without this, an empty id would equal the empty text of a track whose album is unknown.
    if (id.empty()) return false;
    Value params = sbCellBaseValue(elements.dataset, "params");
    Value album = sbCellBaseHasValue(params, "album_id") ? params.objectForKey("album_id")
                                                         : sbCellBaseValue(params, "album");
    if (album && idText(album) == id) return true;
    // Read from the dataset rather than from imagePath, which may by now hold a link instead of
    // the track id. If "icon-id" is 42 and track 42 is known to be on album 7, the arrival of
    // album 7 matches.
    Value iconId = sbCellBaseValue(elements.dataset, "icon-id");
    return iconId && idText(HVAlbums::getAlbum4Track(Value(idText(iconId)))) == id;
}

bool SBCellBase::awaitsLinkedImage(const SBCElementContainer& elements, const Value& link) {
    // An empty source has to be refused first, since every text ends with the empty string.
    if (!elements.imagePath.isString() || elements.imagePath.str().empty()) return false;
    std::string text = idText(link);
    if (text.ends_with(elements.imagePath.str())) return true;
    std::string album = idText(HVAlbums::getAlbum4Track(elements.imagePath));
    // The source may also be a track id, in which case the link is compared with the id of that
    // track's album; an unknown album is refused for the same reason as an empty source.
    return !album.empty() && text.ends_with(album);
}

// ---- accessory

void SBCellBase::configureAccessoryForItem(const Value& item, const HVMenu*, MenuCellScreen& menu) {
    Value index = sbCellBaseValue(item, "playlistIndex");
    // The number is shown only where no letter index is, and it takes precedence over both the
    // check mark and the disclosure indicator.
    if (index && menu.useTouchToPlay() && !hasIndex_) return showTrackNumber(index, menu);
    if (hasIndex_ || !hasItems_ || hasRadio_) {
        setAccessoryView(nullptr);
        // The check mark is reached only on this branch: a row that leads somewhere, on a screen
        // without an index and with hasRadio_ unset, gets the disclosure indicator even if its
        // "radio" is non-zero.
        bool checked = elements_.radio && elements_.radio.intValue() != 0;
        setAccessoryType(checked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
        return;
    }
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    Value playIcon = sbCellBaseValue(item, "playIcon");
    std::shared_ptr<DrawableImage> icon;
    if (auto image = playIcon.objectAs<Image>()) icon = std::make_shared<DrawableImage>(image);
    if (playIcon.isString()) icon = DrawableImage::imageNamed(playIcon.string());
    // The row's own "playIcon" goes before the screen's accessory view. When neither gives a view,
    // the disclosure type set above is what remains.
    setAccessoryView(icon ? std::make_shared<ImageView>(icon) : menu.bvAccessoryView());
}

// A track's number at the right, unless the title begins with it. The
// whole number shows: a long one shrinks its font.
void SBCellBase::showTrackNumber(const Value& index, MenuCellScreen& menu) {
    std::string number = index.description();
    std::string title = itemText(elements_.dataset);
    setAccessoryType(TableViewCellAccessoryType::None);
    // The character after the number matters: for track 5, "5. Song" and "5 Song" hide the label,
    // while "50 Songs" keeps it, because neither "5." nor "5 " begins that title.
    if (title.starts_with(number + ".") || title.starts_with(number + " ")) return setAccessoryView(nullptr);
    // A label left from an earlier draw is used again; an accessory view of another kind, such as
    // an icon, is replaced.
    auto label = std::dynamic_pointer_cast<Label>(accessoryView());
    if (!label) {
        label = std::make_shared<Label>(Rect{0, 0, 20, 30});
        label->setFont(Font::systemFontOfSize(12));
        label->setMinimumFontSize(10);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextAlignment(TextAlignment::Right);
        label->setLineBreakMode(LineBreakMode::HeadTruncation);
        label->setHighlightedTextColor(Color::whiteColor());
        setAccessoryView(label);
    }
    // Set at each draw and not just on creation, as paintRow may have recoloured a label that is
    // used again.
    label->setTextColor(menu.bvLightTextColor());
    label->setBackgroundColor(menu.bvBackgroundColor());
    label->setText(number);
}

// ---- control rows

std::shared_ptr<Label> SBCellBase::addControlTitle(const Rect& frame) {
    // Each call adds another label to the content view, so a cell should call this once and keep
    // the result for drawControlTitle.
    auto title = std::make_shared<Label>(frame);
    title->setFont(sbCellBaseTitleFont19());
    title->setMinimumFontSize(15);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setTextAlignment(TextAlignment::Left);
    title->setLineBreakMode(LineBreakMode::MiddleTruncation);
    title->setNumberOfLines(1);
    contentView().addSubview(title);
    return title;
}

// Unlike paintRow, this leaves the accessory view's colour alone.
void SBCellBase::paintControlRow(const Color& color, View& textView) {
    setBackgroundColor(color);
    contentView().setBackgroundColor(color);
    textView.setBackgroundColor(color);
}

void SBCellBase::drawControlTitle(Label& title, const Rect& frame, const Value& item, MenuCellScreen& menu) {
    title.setFrame(frame);
    title.setBackgroundColor(menu.bvBackgroundColor());
    title.setTextColor(menu.bvTextColor());
    title.setText(itemText(item));
}

// The table is asked at each call and no path is stored, so a cell that was reused or moved gives
// its present row.
std::optional<IndexPath> SBCellBase::indexPathInTable() const {
    auto screen = menu();
    return screen ? screen->cellTableView().indexPathForCell(*this) : std::nullopt;
}

// ---- actions and accessibility

void SBCellBase::directPlay() {
    auto screen = menu();
    if (!screen) return;
    if (auto path = indexPathInTable()) screen->selectRow(*path);
}

std::string SBCellBase::spokenTitle() const {
    std::string title = itemText(elements_.dataset);
    return title.empty() ? StringTable::text("empty", "empty") : title;
}

std::string SBCellBase::spokenLabel() const {
    std::string label = spokenTitle();
    auto number = std::dynamic_pointer_cast<Label>(accessoryView());
    // Track 5 titled "Song" is spoken as "5. Song". A title that already begins with its number
    // has no label at the right, so the number is not said twice.
    if (number && !number->text().empty()) label = number->text() + ". " + label;
    return label;
}

}  // namespace hv
