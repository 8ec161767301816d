/*
 * Shows one level of a server-side tree of items and lets the user walk down it, search it and
 * play from it. Rows come from a HVXML list as dictionaries whose type, id, audio flag and items
 * flag decide how a cell looks and what a tap does. Going deeper pushes another screen of the same
 * class with the item's id as criterion and the same command. With the offset item on, the level
 * is a playlist: it gains a special row and a play mode, and taps play by that mode. Images come
 * by address and are filled into visible cells on arrival.
 */
#include "BVXML.h"

#include <cmath>

#include "BVContextMenu.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVXML.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

constexpr int kXMLCapacity = 100;
constexpr int kXMLRowsWithDisclosure = 25;
constexpr double kXMLRowHeightWithImages = 66;
constexpr double kXMLPlainRowHeight = 44;
constexpr double kXMLHeadlineRowHeight = 75;
constexpr double kXMLSpecialRowHeight = 45;
constexpr double kXMLTextFontSize = 15;
constexpr double kXMLTextRowWidth = 285;
constexpr const char* kXMLSearchCellPrefix = "XMLSearchCell:";

// A value of the row that is text; nil for anything else.
Value xmlText(const Value& row, const char* key) {
    // Anything that is not a dictionary, such as the nil row of rowAt(), counts as having no text
    // at all, so callers need not check the row first.
    Value value = row.isDictionary() ? row.objectForKey(key) : Value();
    return value.isString() ? value : Value();
}

bool xmlIsType(const Value& row, const char* type) { return xmlText(row, "type").str() == type; }
bool xmlIsAudio(const Value& row) { return row.objectForKey("isaudio").boolValue(); }
bool xmlHasItems(const Value& row) { return row.objectForKey("hasitems").boolValue(); }

bool xmlHasId(const Value& row) {
    // The id need not be text, so only its presence counts; a null from the server is the same as
    // none.
    Value identifier = row.objectForKey("id");
    return identifier && !identifier.isNull();
}

// "name", else "title"; nil when neither is text.
Value xmlNameOf(const Value& row) {
    if (row.isDictionary() && row.objectForKey("name")) return xmlText(row, "name");
    return xmlText(row, "title");
}

std::string xmlNameText(const Value& row) {
    Value name = xmlNameOf(row);
    return name ? name.string() : std::string();
}

std::string xmlLastPathComponent(const std::string& path) {
    // "icons/bbc.png" gives "bbc.png"; a path without a slash is returned whole.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool xmlEndsWith(const std::string& text, const std::string& tail) {
    // An empty tail matches nothing; otherwise a row with an empty image link would take any
    // picture that arrives.
    return !tail.empty() && text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string xmlSpacedTitle(const std::string& text, const std::string& name) { return text + " - " + name; }

// Text with no characters at all is blank too, since the search then also finds nothing.
bool xmlIsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

// ---- making

BVXML::BVXML(const std::string& title, const std::string& command, int sortOrder) : cmd_(command), isRoot_(true) {
    setTitle(title);
    navigationItem().setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(sortOrder);
}

BVXML::BVXML(const std::string& title, const std::string& command, const Value& criterion, int sortOrder,
             const std::optional<std::string>& search)
    : cmd_(command) {
    setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(sortOrder);
    setCriterion(criterion);
    // A lower level starts its list at once, and a search level can only do so here: makeList()
    // passes no search text.
    setList(HVXML::initWithCommand(cmd_, criterion, sortOrder, search, this, listAction(), kXMLCapacity));
}

std::shared_ptr<BVXML> BVXML::initSubmenu(const std::string& title, const std::string& command,
                                          const Value& criterion, bool asPlaylist,
                                          const std::optional<std::string>& imagePath) {
    auto screen = std::make_shared<BVXML>(title, command, criterion, kServerOrderSort, std::nullopt);
    // The offset item is what makes a level a playlist: the special row, the play modes and the
    // meaning of a tap on an audio row all hang on it.
    screen->setOffsetItem(asPlaylist);
    screen->headlineImage_ = imagePath;
    return screen;
}

std::string BVXML::resourceLogoFor(const std::string& lastPathComponent) {
    static const std::unordered_map<std::string, std::string> logos = {
        {"absolute.png", "absoluteradio65.png"}, {"accuradio.png", "accuradio65.png"},
        {"bbc.png", "bbc65.png"},                {"live365.png", "live36565.png"},
        {"shoutcast.png", "shoutcast65.png"},    {"somafm.png", "somafm65.png"},
        {"skyfm.png", "sky.fm.png"},             {"difm.png", "difm65.png"},
        {"radiofeeds.png", "radiofeeds66.png"},
    };
    // An empty name means there is no bundled logo, and imageFor() goes on to the address.
    auto found = logos.find(lastPathComponent);
    return found == logos.end() ? std::string() : found->second;
}

// Absolute links of any scheme stay as they are.
std::string BVXML::imageAddress(const std::string& link) {
    HVServer* server = HVServer::currentServer();
    // A relative link is resolved against the current server, so "/a/b.png" gets that server's
    // address in front. Without a server only a link that is complete in itself can work; one that
    // cannot be parsed gives an empty string.
    std::optional<URL> url = server ? URL::create(link, server->baseURL()) : URL::create(link);
    return url ? url->absoluteString() : std::string();
}

void BVXML::makeList() {
    setList(HVXML::initWithCommand(cmd_, criterion(), sortOrder(), std::nullopt, this, listAction(), kXMLCapacity));
}

// Null while there is no list, which is why callers fall back on cmd_ or on the plain layout.
HVXML* BVXML::level() const { return dynamic_cast<HVXML*>(list()); }

bool BVXML::isMenuStyle() const { return level() && level()->isMenuStyle(); }

Value BVXML::rowAt(const IndexPath& path) const {
    // The special row has no entry behind it, and an entry that is no dictionary is treated as
    // absent. Callers get either a usable row or nil.
    if (isSpecialRow(path) || !list()) return Value();
    Value row = list()->entryForIndexPath(path, offsetItem());
    return row.isDictionary() ? row : Value();
}

// A nil mode (a level without the play-all row) is no word at all.
std::string BVXML::modeWord() const { return playMode().isString() ? playMode().string() : std::string(); }

// The item this level was opened with, used to play the level as a whole; the root has none.
Value BVXML::levelItemId() const { return criterion().isDictionary() ? criterion().objectForKey("item_id") : Value(); }

void BVXML::viewWillAppear(bool animated) {
    // Only when none exists, so coming back from a lower level keeps the rows already there.
    if (!list()) makeList();
    BVBase::viewWillAppear(animated);
}

// New rows reload the table at the row height they call for; a search row
// being typed into keeps its cell, its text and the keyboard, and the
// table its scroll position.
void BVXML::announceListNew(HVBaseList* list) {
    // Whether the level has images is known only from its rows, so the height is set before the
    // base class handles the new list. Lists other than the current one are ignored.
    if (list && list == this->list() && hasTableView()) tableView().setRowHeight(bvRowHeight());
    BVBase::announceListNew(list);
}

double BVXML::bvRowHeight() const {
    // One height for the whole level: a single image makes all ordinary rows 66 points high, so
    // that names stay aligned.
    return level() && level()->hasImages() ? kXMLRowHeightWithImages : kXMLPlainRowHeight;
}

double BVXML::bvSpecialRowHeight() const { return headlineImage_ ? kXMLHeadlineRowHeight : kXMLSpecialRowHeight; }

int BVXML::numberOfSectionsInTableView(TableView&) {
    int sections = list() ? int(list()->indexes().size()) : 0;
    // The special row takes a section of its own in front, so three list sections make four. At
    // least one section is reported even while the list is missing or empty.
    return std::max(offsetItem() ? sections + 1 : sections, 1);
}

std::string BVXML::titleForHeaderInSection(TableView&, int section) {
    if (offsetItem() && section == 0) return {};
    // From table section to list section: on a playlist level table section 1 is list section 0.
    int k = offsetItem() ? section - 1 : section;
    if (k == 0) return isRoot_ ? std::string() : title();
    HVXML* rows = level();
    if (!rows || k < 0 || size_t(k) >= rows->indexes().size()) return {};
    // In server order the section's own key is its header. For the name sorts the header is the
    // index letter at the same position, and only if the list has a section for it; other sorts
    // show none.
    if (rows->sort() == kServerOrderSort) return rows->indexes()[size_t(k)]->key().value_or(std::string());
    const auto& letters = indexElements();
    bool lettered = rows->sort() == SortName || rows->sort() == SortTitleIndexOnly;
    if (!lettered || size_t(k) >= letters.size() || !rows->hasSectionForKey(letters[size_t(k)])) return {};
    return letters[size_t(k)];
}

// ---- heights

bool BVXML::hasRowHeights(TableView&) { return offsetItem() || isMenuStyle(); }

double BVXML::imageWidthOf(const Value& row) const {
    // The image is a square as high as the row, so a row with one gives up 66 points of text width
    // on a level with images.
    return xmlText(row, "image") ? std::floor(bvRowHeight()) : 0;
}

double BVXML::textRowHeight(const Value& row) const {
    std::string text = xmlNameText(row);
    // Just the margin that measured text gets as well; there is nothing to measure.
    if (text.empty()) return 10;
    double width = kXMLTextRowWidth - imageWidthOf(row);
    // The same text wraps differently beside an image, so the width is part of the key: 285 points
    // without one, 219 beside a 66-point image. Measuring is slow and heights are asked for
    // repeatedly, hence the cache.
    std::string key = std::to_string(width) + '\n' + text;
    if (auto known = textHeights_.find(key); known != textHeights_.end()) return known->second;
    // The height limit is far beyond any real text, so the whole text is measured and not cut off.
    Size size = sizeWithFont(text, *Font::systemFontOfSize(kXMLTextFontSize), Size{width, 1e6}, LineBreakMode::WordWrap);
    return textHeights_[key] = size.height + 10;
}

double BVXML::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    if (isSpecialRow(path)) return bvSpecialRowHeight();
    Value row = rowAt(path);
    // Only a menu-style level shows texts whole in the list; elsewhere a text row has the common
    // height and its full text opens on a page.
    if (isMenuStyle() && xmlIsType(row, "text")) return textRowHeight(row);
    return bvRowHeight();
}

// ---- the play-mode control

void BVXML::createRightBarButton() {
    NPUISegmentedControl& control = makePlayModeButton(0);
    Rect frame = control.frame();
    // Each segment gets the same width, so the control grows with the number of modes offered.
    frame.size.width = kSegmentWidth * control.numberOfSegments();
    control.setFrame(frame);
}

void BVXML::addPlayModes() { addSpecialRowPlayModes(); }

void BVXML::togglePlayMode(Control& control) {
    BVBase::togglePlayMode(control);
    // The special row's text and shuffle mark depend on the mode, so they must follow the change.
    reconfigureSpecialRow();
}

// ---- cells

void BVXML::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    BVBase::willDisplayCell(table, cell, path);
    // Runs after the base class has coloured the cell, as the label and the search field copy that
    // colour.
    for (int tag : {kLabelTag, kSearchFieldTag})
        if (View* part = cell.viewWithTag(tag)) part->setBackgroundColor(cell.backgroundColor());
}

std::shared_ptr<TableViewCell> BVXML::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    Value row = rowAt(path);
    if (!xmlIsType(row, "search")) return BVBase::cellForRowAtIndexPath(table, path);
    // A search cell gets an identifier with its list row in it, such as "XMLSearchCell:3". It is
    // then reused for that row alone, and text typed into it cannot turn up in another row.
    return rowCell(table, path, kXMLSearchCellPrefix + std::to_string(list()->rowForIndexPath(path, offsetItem())));
}

// Adds the name, the search field and the search mark to a cell, each found again by its tag. The
// field and the mark start hidden, and configuring the cell decides which parts show. The mark
// begins at markCentre.x and is centred vertically on markCentre.y.
void BVXML::addEntryParts(TableViewCell& cell, BVFundament& screen, const Rect& label, const Rect& field,
                          const Point& markCentre) {
    auto name = std::make_shared<Label>(label);
    name->setTag(kLabelTag);
    name->setFont(Font::boldSystemFontOfSize(19));
    name->setMinimumFontSize(15);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setTextAlignment(TextAlignment::Left);
    name->setLineBreakMode(LineBreakMode::MiddleTruncation);
    name->setNumberOfLines(0);
    name->setTextColor(Color::black());
    name->setHighlightedTextColor(Color::whiteColor());
    cell.contentView().addSubview(name);
    auto entry = std::make_shared<TextField>(field);
    entry->setTag(kSearchFieldTag);
    entry->setHidden(true);
    entry->setUpAsSearchEntry("");
    entry->setDelegate(screen.cellFieldDelegate());
    cell.contentView().addSubview(entry);
    auto mark = std::make_shared<ImageView>(DrawableImage::imageNamed("SearchMore.png"));
    mark->setTag(kSearchMarkTag);
    Size size = mark->frame().size;
    mark->setFrame({markCentre.x, markCentre.y - size.height / 2, size.width, size.height});
    mark->setHidden(true);
    cell.contentView().addSubview(mark);
}

std::shared_ptr<TableViewCell> BVXML::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    // The frames are worked out from the level's row height: at 44 points the 42-point label
    // starts at 1 and the 26-point field at 10. configureCell() lays them out again for the
    // table's real width.
    double height = bvRowHeight();
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setAutoresizingMask(FlexibleHeight);
    cell->setBackgroundColor(bvBackgroundColor());
    cell->setOpaque(true);
    addEntryParts(*cell, *this, {11, (height - 42) / 2, 285, 42}, {11, (height - 26) / 2 + 1, 225, 26},
                  {250, height / 2});
    auto image = std::make_shared<HVImageControl>(Rect{0, 0, height, height});
    image->setTag(kItemImageTag);
    image->setHidden(true);
    image->addTarget(this, [this](Control& sender) { artworkPlay(sender); }, TouchUpInside);
    cell->contentView().addSubview(image);
    return cell;
}

std::shared_ptr<DrawableImage> BVXML::imageFor(const std::string& link) {
    std::string logo = resourceLogoFor(xmlLastPathComponent(link));
    // Known logos come from the app's own images and need neither a server nor a download.
    if (!logo.empty()) return DrawableImage::imageNamed(logo);
    std::string resolved = imageAddress(link);
    if (resolved.empty()) return nullptr;
    // The screen registers for arriving artwork once, and only when it first needs an image by
    // address. This must come before the request, so that the arrival is not missed.
    if (!imageLoader_) {
        artwork_ = HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded);
        imageLoader_ = true;
    }
    // Null when the picture is not at hand; announceImageLoaded() puts it into the cell when it
    // comes.
    std::shared_ptr<Image> image = HVAlbums::getArtworkWithIDorURL(Value(resolved), true);
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

void BVXML::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    bool play = modeWord() == "load";
    HVPlayer* player = currentPlayer();
    // The shuffle mark shows only when a tap on this row would really shuffle, the same test as in
    // specialItemActionForIndexPath(). An existing mark is kept rather than made anew.
    if (play && player && player->playothertracks()) {
        if (!cell.accessoryView()) cell.setAccessoryView(std::make_shared<ImageView>(shuffleImage()));
    } else {
        cell.setAccessoryView(nullptr);
    }
    std::string text = specialItemTrackText(play);
    cell.setAccessibilityLabel(text);
    double width = tableView().bounds().size.width;
    // Centres the 30-point label in the row less one point: y is 7 in the 45-point row and 22 in
    // the 75-point row with a headline image.
    double y = (bvSpecialRowHeight() - 1 - 30) / 2;
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(text);
        label->setFrame(headlineImage_ ? Rect{85, y, width - 120, 30} : Rect{10, y, width - 45, 30});
    }
    auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag));
    if (!image) return;
    image->setImage(headlineImage_ ? imageFor(*headlineImage_) : nullptr);
    // Cells are reused, so the image is cleared and hidden as well as set.
    image->setHidden(!headlineImage_);
}

void BVXML::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (isSpecialRow(path)) return configureSpecialCell(cell, path);
    Value row = rowAt(path);
    bool text = xmlIsType(row, "text");
    bool search = xmlIsType(row, "search");
    bool audio = xmlIsAudio(row);
    bool playlistAudio = audio && offsetItem();
    bool menuText = text && isMenuStyle();
    // The arrow promises that a tap leads to another screen. Audio on a playlist level plays
    // instead, and a menu-style text is already shown whole, so neither gets one. Levels of more
    // than 25 rows go without arrows altogether.
    bool disclosure = count() <= kXMLRowsWithDisclosure && (xmlHasItems(row) || text) && !playlistAudio && !menuText;
    cell.setAccessoryType(disclosure ? TableViewCellAccessoryType::DisclosureIndicator
                                     : TableViewCellAccessoryType::None);
    // The tag holds the list row, by which announceImageLoaded() finds the entry of a visible
    // cell; -1 marks a cell without a list.
    cell.setTag(list() ? list()->rowForIndexPath(path, offsetItem()) : -1);
    auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag));
    auto* field = dynamic_cast<TextField*>(cell.viewWithTag(kSearchFieldTag));
    View* mark = cell.viewWithTag(kSearchMarkTag);
    auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kItemImageTag));
    if (!label) return;
    double width = tableView().bounds().size.width;
    double height = bvRowHeight();
    double w = imageWidthOf(row);
    std::string name = xmlNameText(row);
    cell.setAccessibilityLabel(name);
    label->setFrame({w + 11, (height - 42) / 2, width - 35 - w, 42});
    if (!row) {
        label->setText("");
        label->setLineBreakMode(LineBreakMode::TailTruncation);
    }
    // A search row shows the field in place of the label, with the name as its placeholder. The
    // field's text is left alone, so configuring the cell again does not wipe what was typed.
    if (search && field && mark) {
        field->setPlaceholder(name);
        field->setFrame({11, (height - 26) / 2 + 1, width - 95, 26});
        field->setHidden(false);
        Rect markFrame = mark->frame();
        mark->setFrame({width - 70, (height - markFrame.size.height) / 2, markFrame.size.width, markFrame.size.height});
        mark->setHidden(false);
        label->setHidden(true);
    } else {
        double tenth = std::floor(w / 10);
        // A rough limit of one character per 11 points, less a tenth of the image width. At a
        // table width of 320, a name wraps from 30 UTF-16 units on, or from 24 beside a 66-point
        // image; shorter ones stay on one line in the larger font.
        bool multiLine = text || double(utf16Length(name)) > width / 11 - tenth;
        if (multiLine) {
            label->setLineBreakMode(LineBreakMode::WordWrap);
            label->setFont(text ? Font::systemFontOfSize(kXMLTextFontSize) : Font::boldSystemFontOfSize(kXMLTextFontSize));
            label->setNumberOfLines(0);
            double labelHeight = height - 1;
            if (menuText) {
                // Measured in the font it is drawn in, since the row may be much higher than the
                // common height. The label is then made 15 points wider than measured, so the text
                // needs no more lines than were counted.
                Size measured = sizeWithFont(name, *Font::systemFontOfSize(kXMLTextFontSize), Size{width - 35 - w, 1e6},
                                             LineBreakMode::WordWrap);
                labelHeight = (name.empty() ? 0 : measured.height) + 9;
                cell.setAccessoryType(TableViewCellAccessoryType::None);
            }
            label->setFrame({w + 11, 0, menuText ? width - 20 - w : width - 35 - w, labelHeight});
        } else {
            // Font, line count and break mode are all set back here, because the reused cell may
            // last have shown a wrapped text.
            label->setLineBreakMode(LineBreakMode::TailTruncation);
            label->setFont(Font::boldSystemFontOfSize(19));
            label->setNumberOfLines(1);
        }
        label->setText(name);
        label->setHidden(false);
        if (field) {
            field->setHidden(true);
        }
        if (mark) mark->setHidden(true);
    }
    // Marks rows that neither lead further nor are texts or searches, and only where no image
    // takes the space at the left. Audio gets the mark even when it has items.
    bool playMark = w == 0 && !text && !search && (audio || (!xmlHasItems(row) && !xmlIsType(row, "link")));
    cell.imageView().setImage(playMark ? DrawableImage::imageNamed("rightarrowSmall.png") : nullptr);
    // Makes room for the mark by starting the label at 30 instead of 11. It has to follow the
    // branches above, which set the label's frame for rows without the mark.
    if (playMark && !search) label->setFrame({w + 30, (height - 42) / 2, width - 55 - w, 42});
    if (!image) return;
    Value link = xmlText(row, "image");
    image->setFrame({0, 0, height, height});
    image->setImage(link ? imageFor(link.string()) : nullptr);
    image->setHidden(!link);
}

// ---- images by address

void BVXML::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& key) {
    // Only announcements with row -1 are taken, and for those the key is the address that the
    // cells are matched by.
    if (row != -1 || !hasTableView() || !image) return;
    std::string url = key.stringValue();
    auto drawable = std::make_shared<DrawableImage>(image);
    // The address that arrives is absolute while the server's link may be relative, so a match at
    // the end is enough: a key ending in "/a/b.png" fits the link "/a/b.png".
    if (offsetItem() && headlineImage_ && xmlEndsWith(url, *headlineImage_)) {
        TableViewCell* special = tableView().cellForRowAtIndexPath(IndexPath{0, 0});
        if (auto* control = special ? dynamic_cast<HVImageControl*>(special->viewWithTag(kImageTag)) : nullptr)
            control->setImage(drawable);
        return;
    }
    for (TableViewCell* cell : tableView().visibleCells()) {
        // The special cell has no list entry, and the tag is checked against the current count
        // because the list may have become shorter since the cell was configured.
        if (cell->reuseIdentifier() == "SpecialCell" || cell->tag() < 0 || cell->tag() >= count()) continue;
        Value link = xmlText(list()->entryForRow(cell->tag()), "image");
        if (!link || !xmlEndsWith(url, link.string())) continue;
        if (auto* control = dynamic_cast<HVImageControl*>(cell->viewWithTag(kItemImageTag))) control->setImage(drawable);
    }
}

// ---- elements

std::string BVXML::getElementForIndexPath(const IndexPath& path) {
    Value row = rowAt(path);
    // An empty string stands for a row without an id.
    return xmlHasId(row) ? row.objectForKey("id").stringValue() : std::string();
}

Value BVXML::itemName4IndexPath(const IndexPath& path) { return xmlNameOf(rowAt(path)); }

// ---- selection

void BVXML::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) { descendInto(rowAt(path)); }

TextField* BVXML::searchFieldAt(const IndexPath& path) {
    TableViewCell* cell = hasTableView() ? tableView().cellForRowAtIndexPath(path) : nullptr;
    auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(kSearchFieldTag)) : nullptr;
    // Ordinary cells carry the field too, only hidden, so a visible field is what tells a search
    // row.
    return field && !field->isHidden() ? field : nullptr;
}

void BVXML::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (isSpecialRow(path)) return specialItemActionForIndexPath(path);
    Value row = rowAt(path);
    if (!row) return;
    bool text = xmlIsType(row, "text");
    // The order of the tests matters. Texts and searches are settled first, since they may carry
    // flags as well. Audio with items opens on an ordinary level but plays on a playlist level,
    // and audio without items gets the context menu outside a playlist. What is left either leads
    // on or is played by the mode.
    if (text && !isMenuStyle()) return pushTextPage(row);
    if (xmlIsType(row, "search")) return runSearch(path, row);
    if (xmlIsAudio(row)) {
        if (xmlHasItems(row) && !offsetItem()) return descendInto(row);
        table.deselectRowAtIndexPath(path, true);
        if (offsetItem()) return playItemWithIndexPath(path);
        return directPlayWithIndexPath(path);
    }
    if (xmlIsType(row, "link") || xmlHasItems(row)) return descendInto(row);
    table.deselectRowAtIndexPath(path, true);
    // A text shown whole in a menu-style list plays like any other row: on a
    // playlist level by its mode, elsewhere (no mode) not at all.
    playItemWithIndexPath(path);
}

void BVXML::pushTextPage(const Value& row) {
    NavigationController* navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<ViewController>("Text");
    page->view().setBackgroundColor(bvBackgroundColor());
    if (auto* text = dynamic_cast<TextView*>(&page->view())) {
        text->setEditable(false);
        text->setText(xmlNameText(row));
    }
    navigation->pushViewController(page, true);
}

// Blanks search for nothing.
void BVXML::runSearch(const IndexPath& path, const Value& row) {
    TextField* field = searchFieldAt(path);
    NavigationController* navigation = navigationController();
    // Nothing is pushed without an id to search under or a navigation controller to push on.
    if (!field || !xmlHasId(row) || !navigation || xmlIsBlank(field->text())) return;
    std::string typed = field->text();
    Value criterion = Value::dictionary({{"item_id", row.objectForKey("id")}});
    // The results are a level of their own, with the searched item as criterion and the typed text
    // as search. Typing "jazz" into the row "Stations" gives the title "jazz - Stations".
    navigation->pushViewController(std::make_shared<BVXML>(xmlSpacedTitle(typed, xmlNameText(row)),
                                                           level() ? level()->cmd() : cmd_, criterion,
                                                           kServerOrderSort, typed),
                                   true);
}

void BVXML::descendInto(const Value& item) {
    NavigationController* navigation = navigationController();
    // An item without an id cannot be asked for, so the tap does nothing.
    if (!xmlHasId(item) || !navigation) return;
    bool playlist = xmlIsType(item, "playlist");
    Value image = xmlText(item, "image");
    // Only a playlist has the special row that shows a headline image, so other items do not pass
    // theirs on.
    std::optional<std::string> headline = playlist && image ? std::optional<std::string>(image.string()) : std::nullopt;
    navigation->pushViewController(initSubmenu(xmlNameText(item), level() ? level()->cmd() : cmd_,
                                               Value::dictionary({{"item_id", item.objectForKey("id")}}), playlist,
                                               headline),
                                   true);
}

bool BVXML::pushout() {
    // Opens the first row by itself when it is a playlist. It returns false and changes nothing
    // when that is inhibited, when the rows are not there yet, or when the row has no id; the
    // first entry alone is looked at.
    if (AppState::get("inhibitPushout").intValue() != 0 || !list()) return false;
    Value first = list()->entryForRow(0);
    if (!xmlIsType(first, "playlist") || !xmlHasId(first) || !navigationController()) return false;
    descendInto(first);
    setPopout(true);
    return true;
}

// ---- playing

void BVXML::playItemWithIndexPath(const IndexPath& path) {
    std::string mode = modeWord();
    HVPlayer* player = currentPlayer();
    Value row = rowAt(path);
    // Without a mode there is nothing to do, which is how taps on plain rows outside a playlist
    // end.
    if (mode.empty() || !player || !xmlHasId(row)) return;
    std::string command = level() ? level()->cmd() : cmd_;
    // Modes other than "load" concern the tapped item alone, so its id is sent and what is playing
    // stays in view.
    if (mode != "load") return player->xmlControl(command, mode, row.objectForKey("id"));
    int tapped = list()->rowForIndexPath(path, offsetItem());
    int audioBefore = 0;
    // Loading the level queues its audio rows, so the place of the tapped one is the number of
    // audio rows before it. With a text at row 0 and audio at rows 1 to 3, a tap on row 3 gives 2.
    for (int before = 0; before < tapped; ++before) {
        Value earlier = list()->entryForRow(before);
        // A playlist further up would add an unknown number of tracks and make the count useless,
        // so the tapped row is loaded by itself.
        if (xmlIsType(earlier, "playlist")) {
            player->xmlControl(command, "load", row.objectForKey("id"));
            return switchOnPlay(true);
        }
        if (xmlIsAudio(earlier)) ++audioBefore;
    }
    // The commands go out as one sequence in this order: shuffle mode 0 first, so that the tracks
    // keep the order they were counted in, then the load, and the jump last, as it needs the
    // loaded tracks.
    player->beginCommandSequence();
    player->setShuffleMode(0, Value(), true);
    player->xmlControl(command, "load", levelItemId());
    player->gotoTrack(audioBefore);
    player->commitCommandSequence();
    switchOnPlay(true);
}

void BVXML::specialItemActionForIndexPath(const IndexPath& path) {
    if (hasTableView()) tableView().deselectRowAtIndexPath(path, true);
    std::string mode = modeWord();
    HVPlayer* player = currentPlayer();
    if (mode.empty() || !player) return;
    std::string command = level() ? level()->cmd() : cmd_;
    // The mode must be set to 1 before the load for the level to start shuffled; the sequence
    // keeps the two together.
    if (mode == "load" && player->playothertracks()) {
        player->beginCommandSequence();
        player->setShuffleMode(1, Value(), true);
        player->xmlControl(command, "load", levelItemId());
        player->commitCommandSequence();
        return switchOnPlay(true);
    }
    player->xmlControl(command, mode, levelItemId());
}

void BVXML::artworkPlay(View& sender) {
    // On a playlist level the artwork does not play by itself; the cell stays null and the method
    // ends.
    TableViewCell* cell = offsetItem() ? nullptr : cellForSubview(&sender);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path) return;
    // While party mode blocks playing, the tap leads to the context menu, which then leaves out
    // its "Play" entry.
    if (BVSPartyMode::blockPlay()) return directPlayWithIndexPath(*path);
    clearRowBackgrounds(*cell);
    tableView().selectRowAtIndexPath(*path, true, TableViewScrollPosition::None);
    Value row = rowAt(*path);
    if (HVPlayer* player = currentPlayer(); player && xmlHasId(row)) {
        player->xmlControl(level() ? level()->cmd() : cmd_, "load", row.objectForKey("id"));
        switchOnPlay(true);
    }
}

void BVXML::directPlayWithIndexPath(const IndexPath& path) {
    if (isSpecialRow(path)) return specialItemActionForIndexPath(path);
    Value row = rowAt(path);
    // On a playlist level an item with items is opened; everything else goes to the context menu,
    // which takes only audio rows with an id.
    if (offsetItem() && xmlHasItems(row)) return descendInto(row);
    contextMenu(path);
}

void BVXML::contextMenu(const IndexPath& path) {
    Value row = rowAt(path);
    NavigationController* navigation = navigationController();
    if (!xmlIsAudio(row) || !xmlHasId(row) || !navigation) return;
    // One menu row: the token and its fallback text, the icon, the playlist verb sent to the
    // server, and the window to show afterwards.
    struct Entry {
        const char* token;
        const char* text;
        const char* icon;
        const char* verb;
        const char* nextWindow;
    };
    static const Entry entries[] = {{"PLAY", "Play", "play", "load", "nowPlaying"},
                                    {"PLAY_NEXT", "Play next", "insert", "insert", "parent"},
                                    {"ADD_TO_END", "Add to end", "add", "add", "parent"}};
    std::string command = level() ? level()->cmd() : cmd_;
    Value params = Value::dictionary({{"item_id", row.objectForKey("id")}});
    Value rows = Value::array();
    for (const Entry& entry : entries) {
        // Blocked playing removes just the entry that would replace what is playing; adding and
        // inserting stay possible.
        if (std::string(entry.verb) == "load" && BVSPartyMode::blockPlay()) continue;
        // Built in the form of a server menu, so BVContextMenu can show it like one that was sent.
        // Each action gets its own copy of the parameters, so a change to one cannot reach the
        // others.
        Value action = Value::dictionary(
            {{"cmd", Value::array({command, "playlist", entry.verb})}, {"params", params.copy()}});
        rows.addObject(Value::dictionary({{"text", StringTable::text(entry.token, entry.text)},
                                          {"menuIconID", entry.icon},
                                          {"nextWindow", entry.nextWindow},
                                          {"actions", Value::dictionary({{"do", action}})}}));
    }
    navigation->pushViewController(BVContextMenu::initGeneratedMenuWithMenu(Value(), xmlNameText(row), rows), true);
}

}  // namespace hv
