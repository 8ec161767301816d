/*
 * Fills a menu from one of three sources: a server command loaded in pages, data already at hand,
 * or nodes of the shared main-menu tree. Server pages pass through popCometdList, which applies
 * window and base fields, cleans and extends the rows, and lets the first page settle sort mode
 * and layout flags before popList hands it to HVTrackList. Node menus refill from the tree when
 * one of their nodes is announced as changed. The first delivery of given data or node rows waits
 * one turn in a single slot, nextTurnWork_. indexMake then derives sections and, section by
 * section, the rows laid out as plain.
 */
#include "Classes/library/HVMenu.h"

#include <algorithm>
#include <set>

#include "Classes/server/HVCometdLoader.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/StringComparison.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

constexpr int kMenuChunk = 25;
constexpr int kMenuLongChunk = 50;
constexpr int kLongMenuRows = 1000;
constexpr const char* kDeviceModelName = "iPad";

// Returns a whole UTF-8 character and not a byte, so a two-byte letter such as "Ä" is not cut in
// half.
std::string firstCharacter(std::string_view text) {
    if (text.empty()) return std::string();
    return std::string(text.substr(0, utf8StepAt(text.data(), text.data() + text.size()).length));
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Turns the two characters backslash and n, as they stand in the text, into one real line break.
std::string withLineBreaks(const std::string& text) { return replaceAll(text, "\\n", "\n"); }

// Counts breaks plus one: "a\nb" gives 2 and an empty text gives 1.
int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')) + 1; }

bool hasKey(const Value& entry, const char* key) { return bool(entry.objectForKey(key)); }

bool hasIcon(const Value& entry) { return hasKey(entry, "icon") || hasKey(entry, "icon-id"); }

// A key on the entry itself wins over one inside its "params".
Value textkeyOf(const Value& entry) {
    if (Value key = entry.objectForKey("textkey")) return key;
    Value params = entry.objectForKey("params");
    return params.isDictionary() ? params.objectForKey("textkey") : Value();
}

// A custom item whose weight is 0 (a number or a numeric text) goes first.
bool weighsNothing(const Value& item) {
    // The kind of value is tested before its number, so that a missing weight does not pass for 0.
    Value weight = item.objectForKey("weight");
    return (weight.isNumber() || isNumberOrDecimalText(weight)) && weight.doubleValue() == 0;
}

bool containsText(const Value& entries, const Value& text) {
    for (const Value& entry : entries.items())
        if (entry.isDictionary() && entry.objectForKey("text").isEqual(text)) return true;
    return false;
}

// Accepts a single node name or an array of them; elements that are not text are dropped.
std::vector<std::string> nodeList(const Value& nodes) {
    std::vector<std::string> list;
    if (nodes.isString()) list.push_back(nodes.string());
    for (const Value& node : nodes.items())
        if (node.isString()) list.push_back(node.string());
    return list;
}

}  // namespace

// The work is taken out of its slot before it runs, so it may itself call doOnNextTurn without
// being overwritten or run twice.
HVMenu::HVMenu() : nextTurn_([this] { std::exchange(nextTurnWork_, nullptr)(); }), subscribeTimer_([this] { subscribeMainMenu(); }),
                   queryTimer_([this] { sendMenuQuery(); }), checkTimer_([this] { _checkMainMenuFound(); }) {
    setCompareOptions(kMenuCompareOptions);
}

// Takes back what was registered with this object as its target, so that the stream does not call
// a destroyed menu.
HVMenu::~HVMenu() { forgetSubscription(); }

// ---- creation

void HVMenu::beginCommand(const Value& command, const std::string& nodeId, int sort, const void* target,
                          ListAction action, int capacity) {
    setOwner(Value(), sort, target, std::move(action));
    // preprocessList puts the tree entries of this node on top of the first page.
    if (!nodeId.empty()) customNodes_ = {nodeId};
    if (command.isDictionary()) {
        // The command and its "params" are both copied before keys are added, so the caller's
        // dictionaries stay as they were.
        cmd_ = command.copy();
        if (Value params = cmd_.objectForKey("params"); params.isDictionary()) {
            Value ours = params.copy();
            ours.setObject(1, "useContextMenu");
            ours.setObject("Hovra", "userInterfaceIdiom");
            cmd_.setObject(ours, "params");
        }
    } else {
        cmd_ = command;
    }
    loadCommand(capacity);
}

// A server menu is made for the current player: the server refuses many
// of them without one, and answers others with the player's own rows.
void HVMenu::loadCommand(int capacity) {
    // A negative capacity becomes 0; cast directly to size_t it would turn into a huge number.
    rows() = Value::arrayWithCapacity(size_t(std::max(capacity, 0)));
    setNewRequest(true);
    prepareLoader();
    if (!playerChange_.isHeld()) playerChange_ = HVPlayer::registerPlayerNotifier(this, PlayerEventChange);
    requestor()->startLoading();
}

// The rows were the old player's: the menu loads anew, a page on its way
// dropped, and the new rows replace the old whatever their number.
void HVMenu::announcePlayerChange(HVPlayer*) {
    // Menus made from a command have a requestor. The main menu registers for player changes too
    // but has none, and subscribes anew instead.
    if (!requestor()) return resubscribeMainMenu();
    requestor()->cancel();
    refreshList(1);
}

void HVMenu::beginData(const Value& data, int sort, const void* target, ListAction action, int capacity) {
    setOwner(Value(), sort, target, std::move(action));
    rows() = Value::arrayWithCapacity(size_t(std::max(capacity, 0)));
    setNewRequest(true);
    base_ = data.objectForKey("base");
    Value window = data.objectForKey("window");
    isFullscreen_ = window.isDictionary() && (window.objectForKey("textArea") || window.objectForKey("textarea"));
    Value entries = arrayForKey(data, loopIdentifier());
    if (entries) {
        Value shared = data;
        if (int correction = preprocessList(entries)) fixupDictCount(shared, correction);
        analyzeList(entries);
    }
    // Put off one turn, so the owner is not called back before the creating call has returned.
    deliverLater(data);
}

std::shared_ptr<HVMenu> HVMenu::initWithNodes(const Value& nodes, const void* target, ListAction action) {
    std::shared_ptr<HVMenu> menu(new HVMenu());
    menu->setOwner(Value(), SortNodeWeight, target, std::move(action));
    menu->setNewRequest(true);
    // Makes the main menu if there is none, since it is what fills the tree. Entries that arrive
    // afterwards reach this menu through announceMenuChanged.
    menusMaster();
    menu->menuListener_ = menuListeners().registerNotifier(menu.get(), ListEventMenuChanged);
    menu->nodes_ = nodeList(nodes);
    menu->fillFromNodes(StateMenu);
    // The owner hears of the rows from the sort, on a later turn.
    menu->doOnNextTurn([menu = menu.get()] { menu->sortList(); });
    return menu;
}

void HVMenu::fillFromNodes(int state) {
    rows() = menuForNodes(nodes_);
    setState(state);
    preprocessList(rows());
    analyzeList(rows());
    // Set last, because preprocessList may have dropped or added rows. All rows are present here,
    // so the number held is the total and the correction it returns is not needed.
    setNumentries(count());
}

void HVMenu::announceMenuChanged(const Value& changed) {
    for (const Value& node : changed.items()) {
        if (!node.isString() || std::find(nodes_.begin(), nodes_.end(), node.string()) == nodes_.end()) continue;
        // One refill covers all nodes of the menu, so the first match ends the search.
        fillFromNodes(StateComplete);
        sortList();
        return;
    }
}

void HVMenu::deliverLater(const Value& data) {
    doOnNextTurn([this, data] { popList(data); });
}

// There is one slot: work handed in before the earlier work has run replaces it.
void HVMenu::doOnNextTurn(std::function<void()> work) {
    nextTurnWork_ = std::move(work);
    nextTurn_.schedule();
}

// ---- pages

Value HVMenu::takeReplyData(const Value& message) {
    // Returns an empty Value once the failure has been reported, which tells the caller to stop.
    setFailedBefore(false);
    Value data = message.isDictionary() ? message.objectForKey("data") : Value();
    if (!data.isDictionary()) {
        popError("", nullptr);
        return Value();
    }
    if (Value title = data.objectForKey("title"); title.isString()) title_ = title.string();
    processWindowFields(data);
    return data;
}

void HVMenu::popCometdList(const Value& message, HVPlayer*) {
    // The window fields are applied in here, before the entries are fetched below, as they may
    // create the list of entries.
    Value data = takeReplyData(message);
    if (!data) return;
    Value entries = arrayForKey(data, loopIdentifier());
    if (entries) {
        if (int correction = preprocessList(entries)) fixupDictCount(data, correction);
    }
    // Base fields, sort mode and layout come from the first page, so later pages leave them alone.
    // A page that its window text made fullscreen skips this as well.
    if (isFirstPage() && !isFullscreen_) {
        processBaseFields(data);
        if (entries) analyzeList(entries);
    }
    popList(data);
}

void HVMenu::processWindowFields(Value& data) {
    Value window = data.objectForKey("window");
    if (!window.isDictionary()) return;
    winFields_ = window;
    Value textarea = objectForCaseInsensitiveKey(window, "textarea");
    if (!textarea) return;
    // The text becomes the first row. If the reply has no list, a list with this one row is made,
    // so the text is shown through the same path as other rows.
    isFullscreen_ = true;
    Value row = Value::dictionary({{"textarea", textarea}});
    breakLines(row);
    Value entries = arrayForKey(data, loopIdentifier());
    if (entries) {
        entries.insertObject(row, 0);
    } else {
        data.setObject(Value::array({row}), loopIdentifier());
    }
}

void HVMenu::processBaseFields(Value& data) {
    Value base = nonNullObjextForKey(data, "base");
    base_ = base;
    Value window = base.isDictionary() ? base.objectForKey("window") : Value();
    if (!window.isDictionary()) return;
    isModal_ = bool(nonNullObjextForKey(window, "setupWindow"));
    // Overrides the title that takeReplyData took from the reply itself.
    if (Value text = window.objectForKey("text"); text.isString()) title_ = text.string();
    Value textarea = stringForCaseInsensitiveKey(window, "textarea");
    if (!textarea) return;
    // Line breaks are restored first, then the wording is adapted for set-up pages.
    std::string text = withLineBreaks(textarea.string());
    // A set-up page speaks of the device the user holds.
    if (isModal_) text = replaceAll(text, "This Squeezebox", "This " + std::string(kDeviceModelName));
    Value row = Value::dictionary({{"textarea", text}});
    Value entries = arrayForKey(data, loopIdentifier());
    if (entries) {
        entries.insertObject(row, 0);
    } else {
        data.setObject(Value::array({row}), loopIdentifier());
    }
}

// The correction is rows removed less rows added. With a count of 40, three removed and one added
// give 2 and leave 38; a correction of -2 raises 40 to 42. A missing count is read as 0, and the
// result does not fall below 0.
void HVMenu::fixupDictCount(Value& data, int correction) {
    data.setObject(std::max(0, listNumberForKey(data, "count").value_or(0) - correction), "count");
}

void HVMenu::breakLines(Value& entry) {
    for (const char* key : {"text", "textarea"}) {
        Value text = entry.objectForKey(key);
        if (text.isString()) entry.setObject(withLineBreaks(text.string()), key);
    }
}

// Returns the correction for fixupDictCount. Take 10 server rows, 2 tree entries put on top, one
// server row with the text of a tree entry, one blank row and one custom item: 12 rows lose 2, so
// the result is 2 - 2 - 1 = -1, and a count of 10 becomes 11, the number of rows now in the list.
int HVMenu::preprocessList(Value& entries) {
    Value merged = Value::array();
    if (!customNodes_.empty() && isFirstPage()) {
        merged = menuForNodes(customNodes_);
        size_t at = 0;
        for (const Value& entry : merged.items()) entries.insertObject(entry, at++);
    }
    // Compares identity, not text. A tree entry matches its own text in the merged list and would
    // otherwise be erased as its own duplicate.
    auto isMerged = [&](const Value& entry) {
        return std::any_of(merged.items().begin(), merged.items().end(),
                           [&](const Value& ours) { return ours.isIdenticalTo(entry); });
    };
    auto& items = entries.mutableItems();
    size_t before = items.size();
    std::erase_if(items, [&](const Value& entry) {
        if (!entry.isDictionary() || isBlankRow(entry)) return true;
        return containsText(merged, entry.objectForKey("text")) && !isMerged(entry);
    });
    int removed = int(before - items.size());
    for (Value& entry : items) breakLines(entry);
    // Runs after the clean-up, so custom items are compared with the rows that remain. They join
    // the first page only, or they would turn up again with every page.
    int added = isFirstPage() ? addCustomItems(entries) : 0;
    return removed - int(merged.count()) - added;
}

int HVMenu::addCustomItems(Value& entries) {
    int added = 0;
    for (const Value& item : customItems_.items()) {
        // Items are matched by text against the list as it grows, so two custom items with the
        // same text give one row.
        if (!item.isDictionary() || containsText(entries, item.objectForKey("text"))) continue;
        if (weighsNothing(item)) {
            // Each such item goes to the very top, so of two with weight 0 the later one ends up
            // first.
            entries.insertObject(item, 0);
        } else {
            entries.addObject(item);
        }
        ++added;
    }
    return added;
}

void HVMenu::raiseMaxLines(const Value& text) {
    if (text.isString()) maxLines_ = std::max(maxLines_, lineCount(text.string()));
}

void HVMenu::clearLayoutFlags() {
    hasImages_ = false;
    isFullscreen_ = false;
    noIndex_ = false;
}

// Scans the rows once to settle the sort mode and layout flags. The scan stops early at a slider
// row, or once the menu is known to be both server-indexed and with images.
void HVMenu::analyzeList(const Value& entries) {
    clearLayoutFlags();
    std::string previous;
    for (const Value& entry : entries.items()) {
        if (!entry.isDictionary()) continue;
        if (sort() != SortServerIndexed && sort() != SortWeight && sort() != SortUnsorted) {
            // A row without index text starts the order afresh.
            std::string letter = firstCharacter(idText(entry.objectForKey(indexKey())));
            // With "Abba", "Cure", "Beck" the third row compares B with the previous C, so the
            // order is broken and the menu counts as unsorted. Equal letters are in order.
            if (!letter.empty() && compareStrings(previous, letter, compareOptions()) > 0) {
                // The server did not deliver the rows in index order.
                setSort(SortUnsorted);
            } else {
                previous = letter;
            }
        }
        // One row with a textkey is enough, even if the order was found broken before.
        if (sort() != SortServerIndexed && textkeyOf(entry)) {
            setSort(SortServerIndexed);
            if (hasImages_) return;
        }
        if (hasKey(entry, "slider")) return;
        if (hasKey(entry, "radio")) noIndex_ = true;
        // Menus made from nodes leave images and line counts aside, and once an image is found
        // line counts no longer matter.
        if (hasImages_ || !nodes_.empty()) continue;
        if (hasIcon(entry)) {
            hasImages_ = true;
            if (sort() == SortServerIndexed) return;
        }
        raiseMaxLines(entry.objectForKey("text"));
    }
}

// Nothing under the loop key: the first page becomes the error page; a
// later one ends the load with the rows that are there.
void HVMenu::popList(const Value& reply) {
    if (!isFullscreen_ && !arrayForKey(reply, loopIdentifier())) {
        if (isFirstPage() || count() == 0) {
            HVTrackList::popList(errorPage(reply));
            return;
        }
        Value rest = reply.isDictionary() ? reply : Value::dictionary();
        // With 50 of 120 rows loaded the count becomes 50, so the menu has no further rows to
        // expect.
        rest.setObject(count(), "count");
        HVTrackList::popList(rest);
        return;
    }
    HVTrackList::popList(reply);
}

// A reply that says nothing of why it has no entries leaves the menu empty.
Value HVMenu::errorPage(const Value& data) {
    std::string text;
    if (Value failure = data.objectForKey("networkerror")) text = failure.description();
    // Read second, so a text under "error" replaces one under "networkerror".
    if (Value failure = data.objectForKey("error")) text = failure.description();
    if (text.empty()) return Value::dictionary({{loopIdentifier(), Value::array()}, {"count", 0}});
    isError_ = true;
    isFullscreen_ = true;
    return Value::dictionary(
        {{loopIdentifier(), Value::array({Value::dictionary({{"text", withLineBreaks(text)}})})}, {"count", 1}});
}

// Menus do not try a failed page again.
void HVMenu::popError(const std::string& text, HVJSONRPCRequest*) {
    setFailedBefore(false);
    removeRunningTask();
    setState(StateFailed);
    setLastError(text.empty() ? Value() : Value(text));
    // A negative number means that the total is not known yet. It becomes 0, while a total from
    // earlier pages is kept. The owner is told last, when state and error are in place.
    if (numentries() < 0) setNumentries(0);
    tellOwner();
}

// Only keys that neither show anything nor act, and no text but an empty one.
bool HVMenu::isBlankRow(const Value& entry) {
    static const std::set<std::string> kInert = {"text", "type", "style", "id", "node", "weight", "textkey"};
    // A row with empty text and a "style" is blank; one more key outside the list, such as
    // "slider", makes it a real row. Text that is not a string keeps the row too.
    Value text = entry.objectForKey("text");
    if (text && !(text.isString() && text.str().empty())) return false;
    for (const Value& key : entry.allKeys())
        if (!key.isString() || !kInert.count(key.string())) return false;
    return true;
}

// ---- sections and the image index

bool HVMenu::isPlainRow(const Value& entry) {
    if (!hasIcon(entry)) return true;
    Value textarea = objectForCaseInsensitiveKey(entry, "textarea");
    if (textarea && !textarea.isNull()) return true;
    for (const char* key : {"slider", "input", "selectedIndex", "checkbox"})
        if (hasKey(entry, key)) return true;
    return false;
}

// With offset set the caller counts one extra section in front: section 1 reads set 0, and section
// 0 gives null. Null also stands for sections whose rows are not loaded yet. The pointer holds
// until indexMake runs again.
const HVMenu::IndexSet* HVMenu::indexSet4Section(int section, bool offset) const {
    if (offset) --section;
    if (section < 0 || size_t(section) >= imageIndex_.size()) return nullptr;
    return &imageIndex_[size_t(section)];
}

void HVMenu::indexMake() {
    imageIndex_.clear();
    sections().clear();
    int total = numentries();
    // The total can be negative while it is unknown, and the rows held can exceed it; both are
    // clamped so that the section code does not read past either.
    int loaded = std::min(count(), std::max(total, 0));
    if (total <= kShortList) {
        shortListSections(total, loaded);
    } else if (isNumberedMode(sort())) {
        if (count() > 0) chunkSections(total, loaded);
    } else {
        // Server-indexed menus stay within the total, lettered ones walk all rows held.
        letterWalk(total, sort() == SortServerIndexed ? loaded : count(), sort() == SortServerIndexed);
    }
}

void HVMenu::shortListSections(int total, int loaded) {
    trackIndexArray() = isNumberedMode(sort()) ? std::vector<std::string>{"0"} : letterIndex();
    sections().push_back(std::make_shared<HVIndexElement>(0, std::max(total, 0), std::string()));
    IndexSet plain;
    for (int row = 0; row < loaded; ++row)
        if (isPlainRow(entryForRow(row))) plain.insert(row);
    imageIndex_.push_back(std::move(plain));
}

void HVMenu::chunkSections(int total, int loaded) {
    int size = total > kLongMenuRows ? kMenuLongChunk : kMenuChunk;
    trackIndexArray().clear();
    // Sections cover the total, loaded or not. A total of 130 gives starts at 0, 25, 50, 75, 100
    // and 125, the last with 5 rows.
    for (int start = 0; start < total; start += size) {
        trackIndexArray().push_back(".");
        sections().push_back(std::make_shared<HVIndexElement>(start, std::min(size, total - start),
                                                              std::to_string(start)));
    }
    IndexSet plain;
    for (int row = 0; row < loaded; ++row) {
        // Rows are stored relative to their section: with a size of 25, row 27 is entry 2 of the
        // second set. With 60 rows loaded there are three sets, the last one added below for the
        // 10 rows left over.
        if (isPlainRow(entryForRow(row))) plain.insert(row % size);
        if ((row + 1) % size == 0) imageIndex_.push_back(std::exchange(plain, {}));
    }
    if (loaded % size != 0) imageIndex_.push_back(std::move(plain));
}

// Sections by letter: a section for "#" and each letter up to the last
// row's, letters without rows sharing the empty section; from "Z" on the
// rest is one section. Server-indexed menus read each row's "textkey";
// lettered ones the first word of the index text, the first row joining
// the section of the second.
void HVMenu::letterWalk(int total, int rows, bool serverIndexed) {
    const std::vector<std::string>& letters = letterIndex();
    trackIndexArray() = letters;
    // The letter whose start is being looked for. Section 0 belongs to the first letter, so the
    // search begins at 1, and the number of sections made is always current - 1 when a row is
    // compared. That keeps section and letter positions equal.
    size_t current = 1;
    int run = 0;
    IndexSet runSet;
    auto close = [&](int row) {
        sections().push_back(std::make_shared<HVIndexElement>(row - run, run));
        imageIndex_.push_back(std::exchange(runSet, {}));
        run = 0;
    };
    auto addEmpty = [&] {
        sections().push_back(HVIndexElement::emptySection());
        imageIndex_.emplace_back();
    };
    for (int row = 0; row < rows; ++row) {
        Value entry = entryForRow(row);
        std::string text;
        if (serverIndexed) {
            Value key = textkeyOf(entry);
            if (key.isString()) text = key.string();
        } else {
            std::string value = idText(entry.objectForKey(indexKey()));
            text = value.substr(0, value.find(' '));
        }
        // The first row of a lettered menu is not read. With "All", "Beck" the second row adds
        // empty sections for "#" and "A" and does not close the run of one, so both rows end up in
        // the section for "B".
        bool looked = serverIndexed || row > 0;
        if (looked && !text.empty()) {
            std::string first = uppercasedFirstCharacter(text);
            // A text whose first character is not in the index, such as a digit, stays in the
            // current section.
            if (std::find(letters.begin(), letters.end(), first) != letters.end()) {
                // One row can pass several letters. Keys A, A, C give an empty section for "#",
                // then at the third row rows 0 and 1 close as "A", "B" is empty, and the row
                // starts "C".
                while (current < letters.size() && compareStrings(text, letters[current], compareOptions()) >= 0) {
                    if (run > 0 && (serverIndexed || row > 1)) {
                        close(row);
                    } else {
                        addEmpty();
                    }
                    if (current == letters.size() - 1) {
                        // In a server-indexed menu the last section reaches to the total, so it
                        // also covers rows not loaded yet.
                        int end = serverIndexed ? total : rows;
                        sections().push_back(std::make_shared<HVIndexElement>(row - run, end - row + run));
                        imageIndex_.push_back(std::move(runSet));
                        return;
                    }
                    ++current;
                }
            }
        }
        if (isPlainRow(entry)) runSet.insert(run);
        ++run;
    }
    // The last run has no following letter to close it. With no rows at all this leaves one
    // section of length 0.
    close(rows);
}

}  // namespace hv
