/*
 * Builds the entries behind an item's context menu, either from a server reply or from entries
 * made locally. A reply passes through popCometdList, which on the first page recognises the
 * playback entries, adds the ones not found when the menu is a legacy one, drops what party mode
 * forbids and hands the page to popList. Generated menus assemble their array first and give it to
 * deliverLater under the loop key. itemsFound_ links the steps: addPlaybackIcons sets its bits and
 * the addPlaybackCommands methods skip each entry whose bit is set, so on a server page the icons
 * must come first.
 */
#include "Classes/library/HVContextMenu.h"

#include <algorithm>

#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Image/Image.h"

namespace hv {

namespace {

// An entry's command: the words and the "params" of its "do", else "go",
// else "play" action (under "actions", else "action").
struct EntryCommand {
    Value words;
    std::string paramsCmd;
    bool has(const char* word) const { return words.containsObject(Value(word)); }
    // The verb may be one of the command words or the "cmd" parameter: ["playlist", "play"] and
    // ["playlistcontrol"] with "cmd": "load" are both matched by this.
    bool names(const char* word) const { return has(word) || paramsCmd == word; }
};

std::optional<EntryCommand> commandOf(const Value& entry) {
    Value container = dictionaryForKey(entry, "actions");
    if (!container) container = dictionaryForKey(entry, "action");
    Value action;
    for (const char* name : {"do", "go", "play"}) {
        action = container.objectForKey(name);
        // The first action present wins, even when it has no "cmd" array; the entry then counts as
        // having no command and the later names are not tried.
        if (action) break;
    }
    Value words = arrayForKey(action, "cmd");
    if (!words) return std::nullopt;
    return EntryCommand{words, dictionaryForKey(action, "params").objectForKey("cmd").stringValue()};
}

// Play, Add to end, Play next or none (0), by the server's command words.
int playbackKind(const Value& entry) {
    std::optional<EntryCommand> command = commandOf(entry);
    if (!command) return 0;
    // The word that means "play" depends on the command family, while "add" and "insert" are
    // common to both. For example ["playlist", "add"] sets playWord to "play", fails that test and
    // returns FoundAdd, 2.
    const char* playWord = command->has("playlistcontrol") ? "load" : command->has("playlist") ? "play" : nullptr;
    if (!playWord) return 0;
    if (command->names(playWord)) return HVContextMenu::FoundPlay;
    if (command->names("add")) return HVContextMenu::FoundAdd;
    if (command->names("insert")) return HVContextMenu::FoundPlayNext;
    return 0;
}

// What party mode takes away: starting playback, and deleting anything (a
// saved playlist, a track of the current one).
bool wouldPlayOrDelete(const Value& entry) {
    std::optional<EntryCommand> command = commandOf(entry);
    if (!command) return false;
    // Tested before the command family, so a delete of any family is caught. Adding and inserting
    // stay allowed, as neither matches the tests below.
    if (command->names("delete")) return true;
    if (command->has("playlistcontrol")) return command->names("load");
    return command->has("playlist") && command->names("play");
}

Value iconValue(const std::shared_ptr<Image>& image) { return image ? Value::object(image) : Value(); }

// The three playback entries, in the order they are offered.
struct PlaybackRow {
    int flag;
    const char* actionName;  // in an item's "actions"
    const char* actionType;  // the item's key naming where the entry files it
    const char* token;
    const char* text;
    const char* commandWord;  // "playlistcontrol" "cmd"
    const char* menuIconID;
    const char* nextWindow;
    std::shared_ptr<Image> (*image)();
};

const std::vector<PlaybackRow>& playbackRows() {
    // Allocated once and never freed, so references to the rows stay valid until the process ends.
    // The order here is the order in which generated entries appear.
    static const auto* rows = new std::vector<PlaybackRow>{
        {HVContextMenu::FoundPlay, "play", "playAction", "PLAY", "Play", "load", "play", "nowPlaying",
         &HVContextMenu::playImage},
        {HVContextMenu::FoundPlayNext, "add-hold", "addHoldAction", "PLAY_NEXT", "Play next", "insert", "insert",
         "playNextParent", &HVContextMenu::playNextImage},
        {HVContextMenu::FoundAdd, "add", "addAction", "ADD_TO_END", "Add to end", "add", "add", "parent",
         &HVContextMenu::addImage},
    };
    return *rows;
}

const PlaybackRow& rowOf(int flag) {
    const auto& rows = playbackRows();
    // The flag must be exactly one of the three Playback bits: the search result is dereferenced
    // unchecked, so 0 or a combination of bits would read past the end.
    return *std::find_if(rows.begin(), rows.end(), [&](const PlaybackRow& row) { return row.flag == flag; });
}

}  // namespace

std::shared_ptr<Image> HVContextMenu::playImage() { return Image::imageNamed("barplayblack.png"); }

std::shared_ptr<Image> HVContextMenu::addImage() { return Image::imageNamed("barplusblack.png"); }

std::shared_ptr<Image> HVContextMenu::playNextImage() { return Image::imageNamed("barplaynextblack.png"); }

std::shared_ptr<Image> HVContextMenu::playAllImage() { return Image::imageNamed("barplayallblack.png"); }

// ---- creation

std::shared_ptr<HVContextMenu> HVContextMenu::legacyMenuWithTitle(const std::string& title, const Value& item,
                                                                  const void* target, ListAction action) {
    // Works on a copy so that the added "menu" parameter does not show up in the caller's item,
    // which is kept unchanged as menuItem_ below.
    Value params = item.isDictionary() ? item.copy() : Value::dictionary();
    params.setObject(1, "menu");
    auto menu = init4LegacyMenuWithCommand(
        Value::dictionary({{"cmd", Value::array({"contextmenu"})}, {"params", params}}), target, std::move(action));
    // Set only after loading has started, so this relies on no page being handled inside that
    // call: without menuItem_, addPlaybackCommands adds nothing.
    menu->menuItem_ = item;
    menu->setTitle(title);
    return menu;
}

std::shared_ptr<HVContextMenu> HVContextMenu::init4LegacyMenuWithCommand(const Value& command, const void* target,
                                                                         ListAction action) {
    std::shared_ptr<HVContextMenu> menu(new HVContextMenu());
    menu->setOwner(Value(), SortUnsorted, target, std::move(action));
    menu->isLegacyMenu_ = true;
    menu->setCmd(command);
    menu->loadCommand(kGeneratedCapacity);
    return menu;
}

void HVContextMenu::beginGenerated(const std::string& title, const Value& item, const void* target,
                                   ListAction action) {
    setOwner(Value(), SortUnsorted, target, std::move(action));
    setNumentries(-1);
    setTitle(title);
    menuItem_ = item;
    // Lets popCometdList treat a generated menu like a legacy one if its entries pass through
    // there.
    isLegacyMenu_ = true;
    rows() = Value::arrayWithCapacity(kGeneratedCapacity);
    setNewRequest(true);
}

std::shared_ptr<HVContextMenu> HVContextMenu::initGeneratedMenuWithItem(const std::string& title, const Value& item,
                                                                        const void* target, ListAction action) {
    std::shared_ptr<HVContextMenu> menu(new HVContextMenu());
    menu->beginGenerated(title, item, target, std::move(action));
    Value entries = Value::array();
    // No bits are set yet, so every playback entry the item and party mode permit is added. The
    // icon pass that follows records them in itemsFound_, which keeps a later addPlaybackCommands
    // call from adding the recognised ones twice.
    menu->addPlaybackCommands(entries);
    menu->addPlaybackIcons(entries);
    menu->deliverLater(Value::dictionary({{menu->loopIdentifier(), entries}}));
    return menu;
}

std::shared_ptr<HVContextMenu> HVContextMenu::initGeneratedMenuWithMenu(const std::string& title, const Value& entries,
                                                                        const void* target, ListAction action) {
    std::shared_ptr<HVContextMenu> menu(new HVContextMenu());
    menu->beginGenerated(title, Value(), target, std::move(action));
    // Copied because addPlaybackIcons changes the array in place; anything but an array gives an
    // empty menu. With no menuItem_, no playback entries can be added to it later.
    Value rows = entries.isArray() ? entries.copy() : Value::array();
    menu->addPlaybackIcons(rows);
    menu->deliverLater(Value::dictionary({{menu->loopIdentifier(), rows}}));
    return menu;
}

Value HVContextMenu::playAllCommand(const Value& action) {
    if (BVSPartyMode::blockPlay()) return Value();
    return Value::dictionary({{"actions", Value::dictionary({{"do", action}})},
                              {"text", StringTable::text("JIVE_PLAY_ALL_SONGS", "Play All Songs")},
                              {"menuIcon", iconValue(playAllImage())},
                              {"nextWindow", "nowPlaying"},
                              {"weight", 0}});
}

// ---- playback entries

void HVContextMenu::addPlaybackIcons(Value& entries) {
    for (Value& entry : entries.mutableItems()) {
        if (!entry.isDictionary()) continue;
        int kind = playbackKind(entry);
        if (!kind) continue;
        const PlaybackRow& row = rowOf(kind);
        // Replaces whatever icon and follow-up window the entry came with. Entries with no
        // recognised playback command are left as they were.
        entry.setObject(iconValue(row.image()), "menuIcon");
        entry.setObject(row.nextWindow, "nextWindow");
        itemsFound_ |= kind;
    }
}

void HVContextMenu::addPlaybackCommands(Value& entries) {
    if (!menuItem_) return;
    if (dictionaryForKey(menuItem_, "actions")) {
        addPlaybackCommandsFromActions(entries);
        return;
    }
    // Counts only the entries inserted, so they stand in table order ahead of those already there.
    // If the server sent just Play, Play next goes to 0, Add to end to 1, and the server's entries
    // follow.
    size_t at = 0;
    for (const PlaybackRow& row : playbackRows()) {
        if (itemsFound_ & row.flag) continue;
        if (row.flag == FoundPlay && BVSPartyMode::blockPlay()) continue;
        // The item itself holds the parameters here; each entry gets its own copy, as "cmd"
        // differs from row to row.
        Value params = menuItem_.isDictionary() ? menuItem_.copy() : Value::dictionary();
        params.setObject(row.commandWord, "cmd");
        Value action = Value::dictionary(
            {{"nextWindow", row.nextWindow}, {"cmd", Value::array({"playlistcontrol"})}, {"params", params}});
        Value entry = Value::dictionary({{"text", StringTable::text(row.token, row.text)},
                                         {"actions", Value::dictionary({{"do", action}})}});
        if (Value icon = iconValue(row.image())) entry.setObject(icon, "menuIcon");
        entries.insertObject(entry, at++);
    }
}

void HVContextMenu::addPlaybackCommandsFromActions(Value& entries) {
    Value actions = dictionaryForKey(menuItem_, "actions");
    size_t at = 0;
    for (const PlaybackRow& row : playbackRows()) {
        if (row.flag == FoundPlay && BVSPartyMode::blockPlay()) continue;
        if (itemsFound_ & row.flag) continue;
        Value action = dictionaryForKey(actions, row.actionName);
        // An item offers only the playback actions it defines itself; none is made up for a
        // missing one.
        if (!action) continue;
        // The item may name the key its action is filed under: with "playAction" set to "go" the
        // play action lands in "actions" under "go", and without it under "do". The item's own
        // "nextWindow" likewise takes precedence over the row's.
        Value filedUnder = stringForKey(menuItem_, row.actionType);
        Value ownNext = stringForKey(menuItem_, "nextWindow");
        Value entry = Value::dictionary(
            {{"actions", Value::dictionary({{filedUnder ? filedUnder.string() : std::string("do"), action}})},
             {"text", StringTable::text(row.token, row.text)},
             {"menuIconID", row.menuIconID},
             {"nextWindow", ownNext ? ownNext : Value(row.nextWindow)}});
        entries.insertObject(entry, at++);
    }
}

// While party mode blocks playing, whatever would play goes.
int HVContextMenu::preprocessList(Value& entries) {
    // The result is the number of entries removed, which the caller uses to correct the page's
    // count. If the base removes none and five entries include one that plays and one that
    // deletes, three remain and 2 is returned.
    int correction = HVMenu::preprocessList(entries);
    if (!BVSPartyMode::blockPlay()) return correction;
    auto& items = entries.mutableItems();
    size_t before = items.size();
    std::erase_if(items, [](const Value& entry) { return entry.isDictionary() && wouldPlayOrDelete(entry); });
    return correction + int(before - items.size());
}

void HVContextMenu::popCometdList(const Value& message, HVPlayer*) {
    Value data = takeReplyData(message);
    if (!data) return;
    // Later pages, and every page of a fullscreen menu, go to popList as they are.
    if (isFirstPage() && !isFullscreen()) {
        processBaseFields(data);
        Value entries = arrayForKey(data, loopIdentifier());
        if (!entries) {
            // No entries is no error here: the menu shows what it generates.
            entries = Value::array();
            data.setObject(entries, loopIdentifier());
            // A count the server did send is kept, even when it sent no entries.
            if (!data.objectForKey("count")) data.setObject(0, "count");
        }
        addPlaybackIcons(entries);
        // Must follow the icon pass, which finds out what the server already offers, and precede
        // preprocessList, so that added entries are filtered too.
        if (isLegacyMenu_) addPlaybackCommands(entries);
        // The count is corrected before popList sees the page, so that removed entries are not
        // still expected.
        if (int correction = preprocessList(entries)) fixupDictCount(data, correction);
        analyzeList(entries);
    }
    popList(data);
}

}  // namespace hv
