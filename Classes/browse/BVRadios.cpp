/*
 * Shows the radio and music service entry points as a table and opens the one selected. rowAt
 * supplies the row for drawing and selection, from the list when it holds rows and from
 * additionalItems otherwise. configureCell gets a picture through iconFor; one asked for by
 * address may come later, and the cell's tag then tells announceImageLoaded which row it belongs
 * to. Selection reads the typed text if the row has a field, and targetFor picks the screen.
 * Static tables keyed by command word and by link type serve the icons and play buttons.
 */
#include "BVRadios.h"

#include <unordered_map>

#include "BVContextMenu.h"
#include "BVMenuPad.h"
#include "BVXML.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVRadios.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"

namespace hv {

namespace {

constexpr int kRadiosCapacity = 50;
constexpr const char* kRadiosTuneInPrefixes[] = {"plugins/RadioTime", "plugins/TuneIn"};

using RadiosNameTable = std::unordered_map<std::string, std::string>;
using RadiosImageTable = std::unordered_map<std::string, std::shared_ptr<DrawableImage>>;

// Each picture loaded once, for the run.
RadiosImageTable radiosLoadedTable(const RadiosNameTable& names) {
    RadiosImageTable table;
    for (const auto& [key, name] : names) table[key] = DrawableImage::imageNamed(name);
    return table;
}

// Keys are matched exactly. Besides command words they include types that createLinkShareData
// looks up, such as "spotifyNative" and "url". Keys may share a file: "lfm" and "lastfm" both give
// "lastfm.png".
const RadiosNameTable& radiosCommandIconNames() {
    static const RadiosNameTable table = {
        {"webcaster_absolute", "absoluteradio.png"}, {"webcaster_accuradio", "accuradio.png"},
        {"alien", "alien.png"},                      {"webcaster_bbc", "bbc.png"},
        {"bbciplayer", "iPlayer.png"},               {"bbciplayerextra", "iPlayer.png"},
        {"classical", "classical.png"},              {"deezer", "deezer66.png"},
        {"lma", "LMA50.png"},                        {"lfm", "lastfm.png"},
        {"lastfm", "lastfm.png"},                    {"live365", "live365.png"},
        {"mediafly", "mediafly.png"},                {"mp3tunes", "mp3tunes.png"},
        {"myradio", "myradio.png"},                  {"napster", "napster.png"},
        {"npr", "nprradio.png"},                     {"pandora", "pandora.png"},
        {"picks", "picks.png"},                      {"radioio", "radioio.png"},
        {"radiode", "radiode66.png"},                {"local", "radiolocal66.png"},
        {"moreradio", "radioproviders66.png"},       {"music", "radiomusic66.png"},
        {"search", "radiosearch66.png"},             {"sports", "radiosports66.png"},
        {"talk", "radiotalk66.png"},                 {"world", "radioworld66.png"},
        {"radiotime", "tunein50.png"},               {"tunein", "tunein50.png"},
        {"rhapsodydirect", "rhapsody.png"},          {"rteplayer", "rte.png"},
        {"shoutcast", "shoutcast.png"},              {"slacker", "slacker.png"},
        {"sirius", "sirius.png"},                    {"siriusTopMenu", "siriusPlugin.png"},
        {"webcaster_somafm", "somafm.png"},          {"spotify", "spotify.png"},
        {"spotifyNative", "SpotifyLogi50.png"},      {"url", "enterURL.png"},
        {"xmradio", "xmradio.png"},                  {"xmradioplay", "xmradio.png"},
        {"youtube", "YouTube50.png"},
    };
    return table;
}

// The keys are link types, a different vocabulary from the command words above: Rhapsody is
// "rhapsody" here and "rhapsodydirect" there.
const RadiosNameTable& radiosPlayButtonNames() {
    static const RadiosNameTable table = {
        {"bbc", "play_button_bbc.png"},           {"deezer", "play_button_deezer.png"},
        {"lastfm", "play_button_lastfm.png"},     {"mediafly", "play_button_mediafly.png"},
        {"mp3tunes", "play_button_mp3tunes.png"}, {"napster", "play_button_napster.png"},
        {"npr", "play_button_npr.png"},           {"pandora", "play_button_pandora.png"},
        {"radiotime", "play_button_tunein.png"},  {"tunein", "play_button_tunein.png"},
        {"rhapsody", "play_button_rhapsody.png"}, {"slacker", "play_button_slacker.png"},
        {"spotify", "play_button_spotify.png"},   {"soundcloud", "play_button_soundcloud.png"},
        {"unknown", "play_button_unknown.png"},   {"wimp", "play_button_wimp.png"},
        {"youtube", "play_button_youtube.png"},
    };
    return table;
}

const RadiosImageTable& radiosCommandIcons() {
    static const RadiosImageTable table = radiosLoadedTable(radiosCommandIconNames());
    return table;
}

const RadiosImageTable& radiosPlayButtons() {
    static const RadiosImageTable table = radiosLoadedTable(radiosPlayButtonNames());
    return table;
}

template <class Table>
typename Table::mapped_type radiosLookUp(const Table& table, const std::string& key) {
    auto found = table.find(key);
    return found == table.end() ? typename Table::mapped_type() : found->second;
}

bool radiosIsTuneInPath(const std::string& path) {
    for (const char* prefix : kRadiosTuneInPrefixes)
        if (path.rfind(prefix, 0) == 0) return true;
    return false;
}

// An empty tail is refused, or a row without an icon would match any address in
// announceImageLoaded. The size test must precede the subtraction, which would wrap for a tail
// longer than the text.
bool radiosEndsWith(const std::string& text, const std::string& tail) {
    return !tail.empty() && text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The row's text under the key; "" for anything that is not text.
std::string radiosText(const Value& row, const char* key) {
    Value text = row.isDictionary() ? row.objectForKey(key) : Value();
    return text.isString() ? text.string() : std::string();
}

// A row with a field to type into: the own link row, a radio's search.
bool radiosIsEntry(const Value& row) { return radiosText(row, "type") == "xmlbrowser_search"; }

}  // namespace

BVRadios::BVRadios(const std::string& title, const Value&) {
    std::string shown = title.empty() ? StringTable::text("RADIO", "Internet Radio") : title;
    setTitle(shown);
    navigationItem().setTitle(shown);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(shown, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(kServerOrderSort);
    makeList();
}

std::shared_ptr<DrawableImage> BVRadios::commandIcon(const std::string& command) {
    return radiosLookUp(radiosCommandIcons(), command);
}

std::shared_ptr<DrawableImage> BVRadios::playButtonImage(const std::string& linkType) {
    return radiosLookUp(radiosPlayButtons(), linkType);
}

std::string BVRadios::commandIconName(const std::string& command) {
    return radiosLookUp(radiosCommandIconNames(), command);
}

std::string BVRadios::playButtonName(const std::string& linkType) {
    return radiosLookUp(radiosPlayButtonNames(), linkType);
}

// "type" gives this row its text field, and "cmd" has a double use: "url" finds the icon
// "enterURL.png" and sends the typed text to the link menu in targetFor.
Value BVRadios::additionalItems() {
    return Value::array({Value::dictionary({{"id", "0"},
                                            {"isaudio", "1"},
                                            {"hasitems", "1"},
                                            {"name", StringTable::text("RADIO_TUNEIN", "Tune In URL")},
                                            {"type", "xmlbrowser_search"},
                                            {"cmd", "url"}})});
}

void BVRadios::makeList() {
    // The own row goes into the list itself, so once the list holds rows, rowAt and
    // numberOfRowsInSection must not add it again.
    setList(HVBaseList::initWithCriterion<HVRadios>(Value(), kServerOrderSort, this, listAction(), kRadiosCapacity,
                                                    additionalItems()));
}

void BVRadios::viewWillAppear(bool animated) {
    if (!list()) makeList();
    BVBase::viewWillAppear(animated);
}

// ---- rows

int BVRadios::numberOfRowsInSection(TableView&, int section) {
    if (section != 0) return 0;
    // This fallback and the one in rowAt must agree: with an empty list one row is counted, and
    // row 0 is then the own row.
    return count() > 0 ? count() : int(additionalItems().count());
}

Value BVRadios::rowAt(int row) const {
    // A negative row is turned away before it can reach entryForRow or the cast to size_t. Entries
    // that are not dictionaries also give nil, which callers test with !row.
    if (row < 0) return Value();
    Value entry = count() > 0 ? list()->entryForRow(row)
                              : (size_t(row) < additionalItems().count() ? additionalItems().objectAtIndex(size_t(row))
                                                                        : Value());
    return entry.isDictionary() ? entry : Value();
}

std::string BVRadios::getElementForIndexPath(const IndexPath& path) { return radiosText(rowAt(path[1]), "cmd"); }

// ---- cells

std::shared_ptr<TableViewCell> BVRadios::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    bool entry = radiosIsEntry(rowAt(path[1]));
    // An entry in row 0 gets "RadiosEntry:0"; the row number in the identifier keeps a cell with
    // half-typed text from being reused for another row. Plain rows share one identifier.
    return rowCell(table, path, entry ? "RadiosEntry:" + std::to_string(path[1]) : cellIdentifier());
}

std::shared_ptr<TableViewCell> BVRadios::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(bvBackgroundColor());
    cell->setOpaque(true);
    // Label, entry field and search mark are all made here, and configureCell shows those the row
    // needs. With a row height of 53, the parts 42 and 26 high start at 5.5 and 17.5, the second 4
    // below its centred place.
    BVXML::addEntryParts(*cell, *this, {70, (kRowHeight - 42) / 2, 285, 42}, {70, (kRowHeight - 26) / 2 + 4, 175, 26},
                         {250, kRowHeight / 2 + 4});
    auto icon = std::make_shared<ImageView>(Rect{5, (kRowHeight - 50) / 2, 50, 50});
    icon->setTag(kIconTag);
    icon->setContentMode(ContentMode::ScaleAspectFit);
    cell->contentView().addSubview(icon);
    return cell;
}

// Tries, in order, the built-in icon of the command, the TuneIn icon for that plug-in's paths, and
// the picture at the row's address. "radioicon.png" stands in when there is no path, no server or
// no valid address. byAddress becomes true only for a picture requested by address.
std::shared_ptr<DrawableImage> BVRadios::iconFor(const Value& row, bool& byAddress) {
    byAddress = false;
    if (auto known = commandIcon(radiosText(row, "cmd"))) return known;
    std::string path = radiosText(row, "icon");
    if (radiosIsTuneInPath(path)) return commandIcon("tunein");
    HVServer* server = HVServer::currentServer();
    std::optional<URL> url = !path.empty() && server ? URL::create(path, server->baseURL()) : std::nullopt;
    if (!url) return DrawableImage::imageNamed("radioicon.png");
    // The listener is registered once, on first need, and before the request below, so an
    // announcement that follows the request finds it.
    if (!imageLoader_) {
        artwork_ = HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded);
        imageLoader_ = true;
    }
    byAddress = true;
    std::shared_ptr<Image> image = HVAlbums::getArtworkWithIDorURL(Value(url->absoluteString()), true, true, true);
    // nullptr leaves the image view empty for now; byAddress is already true, so the cell gets its
    // tag and announceImageLoaded can fill the picture in.
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

void BVRadios::configureCell(TableViewCell& cell, const IndexPath& path) {
    cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    Value row = rowAt(path[1]);
    auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag));
    auto* field = dynamic_cast<TextField*>(cell.viewWithTag(kEntryFieldTag));
    View* mark = cell.viewWithTag(kSearchMarkTag);
    auto* icon = dynamic_cast<ImageView*>(cell.viewWithTag(kIconTag));
    if (!label || !field || !mark || !icon) return;
    std::string name = radiosText(row, "name");
    cell.setAccessibilityLabel(name);
    bool entry = radiosIsEntry(row);
    double width = tableView().bounds().size.width;
    label->setText(name);
    label->setHidden(!row || entry);
    field->setHidden(!row || !entry);
    mark->setHidden(!row || !entry);
    icon->setHidden(!row);
    // Clears the row number left by the cell's previous use; otherwise announceImageLoaded could
    // take the cell for one that waits for a picture.
    cell.setTag(-1);
    if (!row) return;
    if (entry) {
        field->setPlaceholder(name);
        Rect frame = field->frame();
        // At a table width of 320 the field is 320 - 145 = 175 wide, from 70 to 245, and the mark
        // starts at 240; the vertical positions stay as built.
        field->setFrame({70, frame.origin.y, width - 145, frame.size.height});
        Rect markFrame = mark->frame();
        mark->setFrame({width - 80, markFrame.origin.y, markFrame.size.width, markFrame.size.height});
    }
    bool byAddress = false;
    icon->setImage(iconFor(row, byAddress));
    if (byAddress) cell.setTag(path[1]);
}

// The entry field wears the row's colour too.
void BVRadios::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    BVBase::willDisplayCell(table, cell, path);
    for (int tag : {kLabelTag, kEntryFieldTag})
        if (View* part = cell.viewWithTag(tag)) part->setBackgroundColor(cell.backgroundColor());
}

// Only icons loaded by their address (row -1) are the rows'.
void BVRadios::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& key) {
    if (row != -1 || !image || !hasTableView()) return;
    std::string url = key.stringValue();
    for (TableViewCell* cell : tableView().visibleCells()) {
        if (cell->tag() < 0) continue;
        if (!radiosEndsWith(url, radiosText(rowAt(cell->tag()), "icon"))) continue;
        if (auto* icon = dynamic_cast<ImageView*>(cell->viewWithTag(kIconTag)))
            icon->setImage(std::make_shared<DrawableImage>(image));
    }
}

// ---- selection

std::shared_ptr<ViewController> BVRadios::targetFor(const std::string& command, const std::string& title,
                                                    const std::optional<std::string>& typed) const {
    HVServer* server = HVServer::currentServer();
    if (command == "siriusTopMenu") {
        Value menu = Value::dictionary({{"cmd", Value::array({"siriusTopMenu"})},
                                        {"params", Value::dictionary({{"menu", "siriusTopMenu"}})}});
        return BVMenu::initWithTitle<BVMenuPad>(title, menu, Value(), Value(), BVMenu::kCommandSort);
    }
    // Spotify on a server below 7.5, or with no server, skips the context menu branch and opens in
    // the plug-in browser, even if the server reports context menus.
    bool oldSpotify = command == "spotify" && (!server || server->versionIsBelow("7.5"));
    if (command == "url") {
        if (!typed || typed->empty()) return nullptr;
        // addHTTP gives nullopt only for an empty text, which the line above has excluded, so the
        // dereference holds. The menu is nullptr for a link that cannot be played.
        return urlContextMenu(*addHTTP(*typed, true));
    }
    if (!oldSpotify && server && server->canContextMenu()) {
        // Typing "jazz" into the field of "shoutcast" asks for the command ["shoutcast", "items"]
        // with menu "shoutcast" and search "jazz"; without typed text "search" is left out.
        Value params = Value::dictionary({{"menu", command}});
        if (typed && !typed->empty()) params.setObject(*typed, "search");
        Value menu = Value::dictionary({{"cmd", Value::array({command, "items"})}, {"params", params}});
        return BVMenu::initWithTitle<BVMenuPad>(title, menu, Value(), Value(), BVMenu::kCommandSort);
    }
    bool searched = typed && !typed->empty();
    return std::make_shared<BVXML>(title, command, Value(), kServerOrderSort, searched ? typed : std::nullopt);
}

void BVRadios::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    Value row = rowAt(path[1]);
    std::string command = radiosText(row, "cmd");
    if (!row || command.empty()) return;
    std::string name = radiosText(row, "name");
    std::string title = name;
    std::optional<std::string> typed;
    if (radiosText(row, "type") == "xmlbrowser_search") {
        TableViewCell* cell = table.cellForRowAtIndexPath(path);
        auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(kEntryFieldTag)) : nullptr;
        // A missing cell or field counts as an empty text, which opens nothing for "url" and means
        // no search for other commands.
        typed = field ? field->text() : std::string();
        title = *typed + " - " + name;
    }
    // targetFor can wait on a link check while the main loop turns, and this screen may be
    // released meanwhile; the weak pointer tells, and must be tested before a member is used
    // again. The screen has to be owned by a shared_ptr, or the pointer is empty and nothing
    // opens.
    std::weak_ptr<ViewController> alive = weak_from_this();
    std::shared_ptr<ViewController> target = targetFor(command, title, typed);
    if (!target || alive.expired()) return;
    // A link menu is shown from this screen, with its row deselected; other targets are pushed,
    // and without a navigation controller nothing opens.
    if (std::dynamic_pointer_cast<BVContextMenu>(target)) {
        table.deselectRowAtIndexPath(path, true);
        return showContextMenu(target, path);
    }
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(target, true);
}

}  // namespace hv
