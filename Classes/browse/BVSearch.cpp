/*
 * Turns the search bar's text into a table of matching artists, albums, genres and tracks, and
 * acts on its rows. Text goes to the HVSearch list, whose index elements, one per section, supply
 * the row counts, and whose entries supply the cells, element strings and screens. A section with
 * two or more matches gets an extra row 0, so code that reads a row must rule that one out first.
 * Commands for all matches use the text the list was searched with. The section number also
 * selects the HVSearch category and goes unchanged to the player's search command, so the order of
 * the kinds must agree everywhere.
 */
#include "BVSearch.h"

#include <algorithm>

#include "BVAlbumsPad.h"
#include "BVArtists.h"
#include "BVContextMenu.h"
#include "BVTracksPad.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVSearch.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// Positions in kSearchKinds. These two kinds show cover, artist and a detail line; artists (0) and
// genres (2) show one line of text.
constexpr int kSearchAlbumSection = 1;
constexpr int kSearchTrackSection = 3;
// Sort orders handed to the screens that rows open. For an artist's albums the "albumsortAlbum"
// setting picks one of the last two.
constexpr int kSearchAlbumTracksSort = 64;
constexpr int kSearchGenreArtistsSort = 32;
constexpr int kSearchAlbumNameSort = 1;
constexpr int kSearchYearAlbumSort = 0x100000;

// One kind of match: its header, the element key of its rows, the key the
// server plays all its matches by, and what its menu calls all of them.
struct SearchKind {
    const char* headerToken;
    const char* header;
    // The key that element strings carry, which may differ from the key in the row: an artist's id
    // is read from "contributor_id" but goes out as "artist_id:7".
    const char* elementKey;
    const char* searchKey;
    const char* allToken;
    const char* all;
};

// The index is the section number. Reordering entries also means changing the section constants
// above and the cases in screenFor.
const SearchKind kSearchKinds[BVSearch::kSections] = {
    {"ARTISTS", "Artists", "artist_id", "contributor.namesearch", "ALL_ARTISTS", "All Artists"},
    {"ALBUMS", "Albums", "album_id", "album.titlesearch", "ALL_ALBUMS", "All Albums"},
    {"GENRES", "Genres", "genre_id", "genre.namesearch", "GENRESMATCHING", "Matching Genres"},
    {"TRACK", "Tracks", "track_id", "track.titlesearch", "ALL_SONGS", "All Songs"},
};

// Guards the plain array kSearchKinds, which does no bounds check of its own.
bool searchSectionInRange(int section) { return section >= 0 && section < BVSearch::kSections; }

bool searchShowsDetails(int section) { return section == kSearchAlbumSection || section == kSearchTrackSection; }

// The section must be in range; callers check it or loop over kSections.
std::string searchHeader(int section) {
    const SearchKind& kind = kSearchKinds[section];
    return StringTable::text(kind.headerToken, kind.header);
}

// The first three characters, whole (a header in any language).
std::string searchIndexTitle(const std::string& header) {
    size_t end = 0;
    // Steps by whole UTF-8 characters, so none is cut in half: "Künstler" gives "Kün", which is
    // four bytes. A header of fewer than three characters comes back whole.
    for (int characters = 0; characters < 3 && end < header.size(); ++characters)
        end += utf8StepAt(header.data() + end, header.data() + header.size()).length;
    return header.substr(0, end);
}

std::string searchTrimmed(const std::string& text) { return std::string(trimmedBlanks(text)); }

// Missing, null and empty all count as no value, so callers need a single test before they build
// an element or look for a cover.
bool searchHasValue(const Value& value) { return value && !value.isNull() && !value.stringValue().empty(); }

// The value as text; "" for none.
std::string searchTextOf(const Value& value) { return searchHasValue(value) ? value.stringValue() : std::string(); }

// The row's id of its kind ("contributor_id", "album_id", ...; a track's
// "track_id", else its "id"); nil without one.
Value searchRowId(const Value& row, int section) {
    std::optional<std::string> category = HVSearch::searchCategory(section);
    if (!category || !row) return Value();
    Value id = row.objectForKey(*category + "_id");
    // Only tracks fall back to the plain "id". A row of another kind without its own key has no
    // id, and so neither an element nor a screen.
    if (!searchHasValue(id) && section == kSearchTrackSection) id = row.objectForKey("id");
    return searchHasValue(id) ? id : Value();
}

}  // namespace

BVSearch::BVSearch(const std::string& title, const Value&) {
    std::string shown = title.empty() ? StringTable::text("SEARCH", "Search") : title;
    setTitle(shown);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(shown, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    // Covers load after the rows are shown. The image event fills in single cells, the completion
    // event redraws the results.
    artwork_ = HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded | ListEventComplete);
    makeList();
}

BVSearch::~BVSearch() = default;

void BVSearch::makeList() { setList(HVSearch::initWithTarget(this, listAction())); }

// The base holds the list under its general type. The result is null while there is no HVSearch,
// so callers test it.
HVSearch* BVSearch::search() const { return dynamic_cast<HVSearch*>(list()); }

std::string BVSearch::shownSearchText() const { return search() ? search()->sCriterion() : std::string(); }

int BVSearch::matches(int section) const {
    // The negative test must come before the cast, which would turn -1 into a huge index. A
    // missing list or element, or a count below zero, reads as no matches.
    if (!list() || section < 0 || size_t(section) >= list()->indexes().size()) return 0;
    const auto& element = list()->indexes()[size_t(section)];
    return element ? std::max(element->count(), 0) : 0;
}

// For a single match the extra row would only repeat it. One match gives one row, two matches give
// three.
bool BVSearch::hasAllRow(int section) const { return matches(section) >= 2; }

// ---- typing and the search button

void BVSearch::searchBarTextDidChange(SearchBar& bar, const std::string&) {
    std::string text = searchTrimmed(bar.text());
    // Compares trimmed texts, so a blank typed after "abba" starts no new search.
    if (text == searchString_) return;
    searchString_ = text;
    // Counts UTF-16 units, so one character outside the basic plane, such as an emoji, counts as
    // two and is enough to search.
    size_t characters = utf16Length(text);
    if (characters >= 2) {
        if (HVSearch* list = search()) list->startLoading(text, false);
    } else if (characters == 0) {
        // A single character does neither: going from "ab" to "a" leaves the results of "ab" on
        // screen, and only an empty field clears them.
        clearResults();
    }
}

void BVSearch::searchBarSearchButtonClicked(SearchBar& bar) {
    bar.resignFirstResponder();
    searchFor(searchTrimmed(bar.text()));
}

void BVSearch::searchBarHandedOver(SearchBar& bar) { searchFor(searchTrimmed(bar.text())); }

void BVSearch::searchFor(const std::string& text) {
    // There is no comparison with the old text here, so the button runs the full search even when
    // typing has already run the short one for the same words.
    searchString_ = text;
    HVSearch* list = search();
    if (list && utf16Length(text) >= 2) {
        list->startLoading(text, true);
    } else {
        // Unlike typing, an explicit search for one character clears the earlier results.
        clearResults();
    }
}

void BVSearch::clearResults() {
    if (HVSearch* list = search()) {
        // Without the cancel, a reply still under way could fill the list again after it was
        // emptied.
        list->cancelLoading();
        list->clearList();
    }
    // Text can arrive before the table has been made, so the reload depends on it.
    if (hasTableView()) tableView().reloadData();
}

void BVSearch::hitNotification(const TouchList& touches) {
    BVBase::hitNotification(touches);
    // The bar is held weakly and may be gone. Testing for editing keeps ordinary touches in the
    // table from searching again.
    if (auto bar = searchBar_.lock(); bar && bar->isEditing()) searchBarSearchButtonClicked(*bar);
}

// A cover is found by its album's row in the album master: results
// showing albums or tracks make sure there is one, and show their covers
// again once it is complete.
void BVSearch::announceListNew(HVBaseList* results) {
    // The album master is asked for only when this screen's own list reports rows that carry
    // covers; artists and genres alone do not need it.
    if (results && results == list() && (matches(kSearchAlbumSection) > 0 || matches(kSearchTrackSection) > 0))
        HVAlbums::albumsMaster();
    BVBase::announceListNew(results);
}

void BVSearch::announceListComplete(HVBaseList* completed) {
    // A list other than this screen's own, such as the album catalogue's that the constructor
    // registers for, leads to a redraw instead of the base's handling.
    if (completed == list()) return BVBase::announceListComplete(completed);
    redrawView();
}

void BVSearch::notifyServerChange(const Notification& notification) {
    BVBase::notifyServerChange(notification);
    // The old results belong to the previous server, so a new list takes their place once the base
    // has handled the change.
    makeList();
}

// ---- sections

int BVSearch::numberOfRowsInSection(TableView&, int section) {
    int count = matches(section);
    return hasAllRow(section) ? count + 1 : count;
}

std::string BVSearch::titleForHeaderInSection(TableView&, int section) {
    // A kind without matches keeps its section number but shows no header, so the other sections
    // do not move.
    return searchSectionInRange(section) && matches(section) != 0 ? searchHeader(section) : std::string();
}

std::vector<std::string> BVSearch::sectionIndexTitlesForTableView(TableView&) {
    // Built on the first call and kept for the run, with the header texts of that moment. The
    // blanks at both ends make six titles for four sections.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> made{" "};
        for (int section = 0; section < kSections; ++section) made.push_back(searchIndexTitle(searchHeader(section)));
        made.push_back(" ");
        return made;
    }();
    return titles;
}

int BVSearch::sectionForSectionIndexTitle(TableView&, const std::string&, int index) {
    // The leading blank shifts the titles by one: index 1 is section 0 and index 4 is section 3.
    // The blanks, 0 and 5, would give -1 and 4 and are clamped to 0 and 3.
    return std::clamp(index - 1, 0, kSections - 1);
}

// ---- cells

std::shared_ptr<TableViewCell> BVSearch::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    bool all = isAllRow(path);
    // The two cell layouts hold different subviews, so each has its own reuse identifier. A shared
    // one could hand configureCell a cell without the labels it looks up.
    std::string identifier = all ? "SpecialCell" : cellIdentifier();
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = all ? specialTableviewCellWithReuseIdentifier(identifier) : tableviewCellWithReuseIdentifier(identifier);
    configureCell(*cell, path);
    return cell;
}

namespace {

std::shared_ptr<Label> searchCellLabel(int tag, const Rect& frame, std::shared_ptr<Font> font, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    // The tag is how configureCell and willDisplayCell find the label again in a reused cell.
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setHighlightedTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Left);
    label->setLineBreakMode(LineBreakMode::MiddleTruncation);
    return label;
}

}  // namespace

std::shared_ptr<TableViewCell> BVSearch::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->contentView().setBackgroundColor(bvBackgroundColor());
    cell->setOpaque(true);
    // The text starts at 75 to clear the 65 point cover. The width of 220 is only a start, as
    // configureCell sets it from the table's width.
    auto name = searchCellLabel(kNameTag, {75, 3, 220, 26}, Font::boldSystemFontOfSize(15), Color::black());
    name->setMinimumFontSize(13);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setAutoresizingMask(FlexibleRightMargin);
    cell->contentView().addSubview(name);
    auto artist = searchCellLabel(kArtistTag, {75, 26, 220, 16}, Font::systemFontOfSize(13), Color::darkGray());
    artist->setOpaque(true);
    cell->contentView().addSubview(artist);
    auto detail = searchCellLabel(kDetailTag, {75, 42, 220, 16}, Font::systemFontOfSize(13), Color::black());
    detail->setOpaque(true);
    cell->contentView().addSubview(detail);
    auto artwork = std::make_shared<HVImageControl>(Rect{0, 0, 65, 65});
    artwork->setTag(kArtworkTag);
    // The cover is a control and would take touches itself; with interaction off, a tap on it
    // reaches the row.
    artwork->setUserInteractionEnabled(false);
    cell->contentView().addSubview(artwork);
    return cell;
}

Value BVSearch::rowAt(const IndexPath& path) const {
    // The size test comes before isAllRow, which reads both parts of the path.
    if (!list() || path.size() < 2 || isAllRow(path)) return Value();
    // The flag tells the list that an extra row stands in front of this section's matches.
    return list()->entryForIndexPath(path, hasAllRow(path[0]));
}

std::string BVSearch::rowText(const Value& row, int section) {
    std::optional<std::string> category = HVSearch::searchCategory(section);
    Value text = category ? row.objectForKey(*category) : Value();
    if (!searchHasValue(text)) text = row.objectForKey("title");
    return searchTextOf(text);
}

void BVSearch::showDetailLabels(TableViewCell& cell, bool shown) const {
    // All sections share the "SearchCell" cells, so the detail views are hidden for artists and
    // genres and shown again when the cell is reused for an album or track.
    for (int tag : {kNameTag, kArtistTag, kDetailTag, kArtworkTag})
        if (View* view = cell.viewWithTag(tag)) view->setHidden(!shown);
}

void BVSearch::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (isAllRow(path)) return configureSpecialCell(cell, path);
    int section = path[0];
    Value row = rowAt(path);
    std::string text = row ? rowText(row, section) : std::string();
    cell.setAccessibilityLabel(text);
    if (!row || !searchShowsDetails(section)) {
        showDetailLabels(cell, false);
        cell.textLabel().setText(text);
        // Tag 0 means no album, so announceImageLoaded passes this cell over.
        cell.setTag(0);
        return;
    }
    // 75 points on the left for the cover and 25 on the right stay free: a table 320 wide gives
    // labels of 220.
    double w = tableView().bounds().width() - 100;
    // A reused cell may still hold an artist's or genre's name here, which would show behind the
    // detail labels.
    cell.textLabel().setText("");
    Value albumId = row.objectForKey("album_id");
    // The tag lets a cover that arrives later find its cell. The detail views have negative tags,
    // so a positive album id cannot be taken for one of them in viewWithTag.
    cell.setTag(albumId.intValue());
    auto fill = [&](int tag, const Rect& frame, const std::string& shown) {
        if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(tag))) {
            label->setFrame(frame);
            label->setText(shown);
        }
    };
    fill(kNameTag, {75, 3, w, 26}, text);
    fill(kArtistTag, {75, 26, w, 16}, searchTextOf(row.objectForKey("artist")));
    fill(kDetailTag, {75, 42, w, 16}, searchTextOf(row.objectForKey(section == kSearchTrackSection ? "album" : "year")));
    showDetailLabels(cell, true);
    if (auto* artwork = dynamic_cast<HVImageControl*>(cell.viewWithTag(kArtworkTag))) {
        std::shared_ptr<Image> cover = searchHasValue(albumId) ? HVAlbums::getArtworkWithID(albumId) : nullptr;
        // Without a cover the image is set to null, or a reused cell would go on showing another
        // album's until announceImageLoaded brings the right one.
        artwork->setImage(cover ? std::make_shared<DrawableImage>(cover) : nullptr);
    }
}

void BVSearch::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    std::string text = StringTable::text("JIVE_PLAY_ALL_SONGS", "Play All Songs");
    cell.setAccessibilityLabel(text);
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(text);
        // Centres the 30 point label with one point of the row left out: a row height of 66 puts
        // it at 17.5.
        label->setFrame({10, (tableView().rowHeight() - 1 - 30) / 2, tableView().bounds().width() - 45, 30});
    }
    if (auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag))) {
        image->setImage(nullptr);
        image->setHidden(true);
    }
    if (cell.accessoryView()) cell.setAccessoryView(nullptr);
}

// Rows alternate by their place in the whole list, the all row counted.
void BVSearch::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    int first = 0;
    if (list() && size_t(path[0]) < list()->indexes().size()) first = std::max(list()->indexes()[size_t(path[0])]->first(), 0);
    // If a section's first() is 5, its row 0 is odd and white, and its row 1 gets the background
    // colour.
    Color color = (first + path[1]) % 2 == 1 ? Color::whiteColor() : bvBackgroundColor();
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
    std::vector<int> tags{kLabelTag};
    // These labels lie over the content view, two of them opaque, so they must take the row's
    // colour or they would show as boxes.
    if (searchShowsDetails(path[0])) tags = {kNameTag, kArtistTag, kDetailTag};
    for (int tag : tags)
        if (View* label = cell.viewWithTag(tag)) label->setBackgroundColor(color);
}

void BVSearch::announceImageLoaded(const std::shared_ptr<Image>& image, int, const Value& albumId) {
    if (!hasTableView() || !image) return;
    int album = albumId.intValue();
    for (TableViewCell* cell : tableView().visibleCells()) {
        // Several visible tracks may share one album, so the loop goes on after a match. Album 0
        // is refused because artist and genre cells carry that tag.
        if (cell->tag() != album || album == 0) continue;
        if (auto* artwork = dynamic_cast<HVImageControl*>(cell->viewWithTag(kArtworkTag)))
            artwork->setImage(std::make_shared<DrawableImage>(image));
    }
}

// ---- elements

std::string BVSearch::getElementForIndexPath(const IndexPath& path) {
    if (!searchSectionInRange(path[0])) return {};
    // The all row and rows without an id give a nil id and so an empty string, which
    // didSelectRowAtIndexPath takes as nothing to offer.
    Value id = searchRowId(rowAt(path), path[0]);
    return id ? std::string(kSearchKinds[path[0]].elementKey) + ":" + id.stringValue() : std::string();
}

std::string BVSearch::getAlbumElementForIndexPath(const IndexPath& path) {
    // An album row names itself and a track row the album it is on; artists and genres have none.
    if (!searchShowsDetails(path[0])) return {};
    Value albumId = rowAt(path).objectForKey("album_id");
    return searchHasValue(albumId) ? "album_id:" + albumId.stringValue() : std::string();
}

Value BVSearch::itemName4IndexPath(const IndexPath& path) {
    Value row = rowAt(path);
    return row ? Value(rowText(row, path[0])) : Value();
}

// ---- selection

std::shared_ptr<ViewController> BVSearch::screenFor(const Value& row, int section) const {
    Value id = searchRowId(row, section);
    // A row without its id opens nothing, since the criterion of the next screen is built from
    // that id.
    if (!id) return nullptr;
    std::string title = rowText(row, section);
    switch (section) {
        case 0: {
            int sort = AppState::get(Value("albumsortAlbum")).boolValue() ? kSearchAlbumNameSort : kSearchYearAlbumSort;
            return BVAlbums::initWithTitle<BVAlbumsPad>(title, Value::dictionary({{"artist_id", id}}), sort);
        }
        case kSearchAlbumSection:
            return std::make_shared<BVTracksPad>(title, Value::dictionary({{"album_id", id}}), kSearchAlbumTracksSort);
        case 2:
            return std::make_shared<BVArtists>(title, Value::dictionary({{"genre_id", id}}), kSearchGenreArtistsSort);
        default:
            return nullptr;
    }
}

void BVSearch::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // The all row must be handled first, because rowAt returns nil for it and the tap would end
    // there.
    if (isAllRow(path)) return specialItemActionForIndexPath(path);
    Value row = rowAt(path);
    if (!row) return;
    if (path[0] == kSearchTrackSection) {
        // A track opens its menu rather than a screen, and only if it has an id for the menu to
        // act on.
        if (!getElementForIndexPath(path).empty()) directPlayWithIndexPath(path);
        return;
    }
    std::shared_ptr<ViewController> screen = screenFor(row, path[0]);
    if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

// Despite its name this plays nothing itself: it opens the menu of all matches for the all row and
// the row's own context menu otherwise.
void BVSearch::directPlayWithIndexPath(const IndexPath& path) {
    if (isAllRow(path)) return specialItemContextMenu(path);
    contextMenu(path);
}

// ---- all matches of a kind

void BVSearch::specialItemActionForIndexPath(const IndexPath& path) {
    // When party mode blocks playing, the tap leads by way of directPlayWithIndexPath to the menu,
    // which then has no Play entry.
    if (BVSPartyMode::blockPlay()) return directPlayWithIndexPath(path);
    HVPlayer* player = currentPlayer();
    std::string text = shownSearchText();
    // This return stands before the sequence begins, so a sequence that was begun is always
    // committed. The search text is the list's, so what plays matches the rows shown even if the
    // bar has moved on.
    if (!player || text.empty() || !searchSectionInRange(path[0])) return;
    player->beginCommandSequence();
    player->searchAction(path[0], "play", text);
    switchOnPlay();
    player->commitCommandSequence();
}

// The section must be in range, which specialItemContextMenu checks before it calls.
Value BVSearch::searchMenuItems(int section, const std::string& text) const {
    struct Entry {
        const char* token;
        const char* text;
        const char* icon;
        const char* nextWindow;
        const char* command;
    };
    static const Entry entries[] = {
        {"PLAY", "Play", "play", "nowPlaying", "loadtracks"},
        {"PLAY_NEXT", "Play next", "insert", "parent", "inserttracks"},
        {"ADD_TO_END", "Add to end", "add", "parent", "addtracks"},
    };
    Value items = Value::array();
    for (const Entry& entry : entries) {
        if (std::string(entry.icon) == "play" && BVSPartyMode::blockPlay()) continue;
        // The search goes as one "<key>=<text>" word: as a parameter it
        // would be sent as "<key>:<text>", which the server does not search by.
        std::string search = std::string(kSearchKinds[section].searchKey) + "=" + text;
        // For albums matching "abba", Add to end becomes the command playlist, addtracks,
        // "album.titlesearch=abba".
        Value action = Value::dictionary({{"nextWindow", entry.nextWindow},
                                          {"cmd", Value::array({"playlist", entry.command, search})}});
        items.addObject(Value::dictionary({{"text", StringTable::text(entry.token, entry.text)},
                                           {"menuIconID", entry.icon},
                                           {"actions", Value::dictionary({{"do", action}})}}));
    }
    return items;
}

void BVSearch::specialItemContextMenu(const IndexPath& path) {
    std::string text = shownSearchText();
    if (!searchSectionInRange(path[0]) || text.empty()) return;
    const SearchKind& kind = kSearchKinds[path[0]];
    // Puts the searched text above the name of the kind: "abba:", then "All Albums" on the next
    // line.
    std::string itemTitle = text + ":\n" + StringTable::text(kind.allToken, kind.all);
    showContextMenu(BVContextMenu::initGeneratedMenuWithMenu(StringTable::text("SEARCHRESULTS", "Search Results"),
                                                             itemTitle, searchMenuItems(path[0], text)),
                    path);
}

}  // namespace hv
