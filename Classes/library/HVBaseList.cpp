/*
 * Loads a server list page by page, sorts it off the main thread and cuts it into index sections.
 * beginQuery shows rows already at hand and starts the loader; each reply passes through
 * popCometdList to popList, which keeps, replaces or extends the rows. From there sortList orders
 * keys on a worker thread and rejoinList puts the result back, or finalizeInit takes the rows as
 * they stand; both paths rebuild the sections and call the owner. A derived list skips the loader
 * and copies its master's rows. numentries_ holds the expected total, with -1 for not yet known.
 */
#include "Classes/library/HVBaseList.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/RunningTasks.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringComparison.h"
#include "Platform/Foundation/WorkerThreads.h"

namespace hv {

namespace {

// Numbered sections hold 25 rows up to and including 1000 rows, and 50 beyond that. Both sizes
// divide 100, so a section starts at every full hundred, which numberedSections needs for its
// titles.
constexpr int kChunk = 25;
constexpr int kLongChunk = 50;
constexpr int kLongListRows = 1000;

// Raised on the thread that calls sortList and lowered on the sort thread, hence atomic.
std::atomic<int> unfinishedSorts{0};

}  // namespace

// A sort running on its own thread: cancelled when the list goes, clears its
// rows or is cancelled, so that nothing stale comes back. The thread orders
// copies of the rows' keys; the rows themselves, as they were when the sort
// began, stay here for the main thread to arrange.
struct HVBaseList::SortJob {
    // Read by the sort thread while it compares, and set from outside it, hence atomic.
    std::atomic<bool> cancelled{false};
    Value rows;  // main thread only
};

HVBaseList::HVBaseList() = default;

HVBaseList::~HVBaseList() {
    // The sort's closure and the loader both hold a plain pointer to this list, so both must be
    // cancelled before the members go.
    cancelSort();
    if (requestor_) requestor_->cancel();
    removeRunningTask();
    HVJSONRPCRequest::cancelGarbage(this);
}

// To be called before beginQuery, which reads the sort mode and, through prepareLoader, the
// criterion. The target is only compared, in unregisterNotifiersForTarget; what gets called is the
// action.
void HVBaseList::setOwner(const Value& criterion, int sort, const void* target, ListAction action) {
    criterion_ = criterion;
    sort_ = sort;
    target_ = target;
    action_ = std::move(action);
}

// ---- creation

bool HVBaseList::beginQuery(int capacity, const Value& givenRows) {
    Value rows = storedCopyOf(givenRows);
    numentries_ = -1;
    // Rows from a query compare with other options than rows copied from a master, see
    // followMaster.
    compareOptions_ = kQueryCompareOptions;
    indexes_.clear();
    trackIndexArray_.clear();
    if (rows.isArray()) {
        // A copy, because paging and sorting change theList_ in place.
        theList_ = rows.mutableCopy();
        numentries_ = int(theList_.count());
    } else {
        theList_ = Value::arrayWithCapacity(size_t(std::max(capacity, 0)));
    }
    if (!theList_.isArray()) return false;
    // Makes the first reply compare its total with the rows shown meanwhile, instead of appending
    // to them.
    newRequest_ = true;
    prepareLoader();
    // Stored rows of another server must not be shown. clearList(true) drops them and binds the
    // list to the current server, and the total goes back to unknown.
    if (bindsStoredCopy() && !isBoundToCurrentServer()) {
        clearList(true);
        numentries_ = -1;
    }
    if (count() > 0) {
        state_ = StateAdded;
        // Probing comes before finalizeInit because the sections depend on the sort mode the probe
        // may change. With 3 rows, row 2 is probed; from 6 rows on, row 5.
        if (sort_ != SortServerIndexed) probeServerIndex(std::min(5, count() - 1));
        finalizeInit();
    }
    addRunningTask();
    requestor_->startLoading();
    return true;
}

// Creates the loader once and then reuses it; the command, increments and callbacks are set anew
// on each call.
void HVBaseList::prepareLoader() {
    if (!requestor_) {
        HVServer* server = HVServer::currentServer();
        requestor_ = loaderFollowsPlayer() ? HVCometdLoader::initWithServer(server, HVPlayer::currentPlayer())
                                           : HVCometdLoader::initWithServer(server);
    }
    Value query = cmdLoadDict();
    // Criteria are merged into the command's params, and a name the command already sets wins:
    // params {tags: s} with criteria {tags: x, year: 1990} become {tags: s, year: 1990}.
    if (criterion_.isDictionary() && query.isDictionary()) {
        Value params = query["params"].isDictionary() ? query["params"] : Value::dictionary();
        for (const Value& name : criterion_.allKeys())
            if (!params.objectForKey(name)) params.setObject(criterion_.objectForKey(name), name);
        query.setObject(params, "params");
    }
    requestor_->setJiveCommand(query);
    setIncrements();
    requestor_->setCountKey("count", loopIdentifier());
    requestor_->setTarget(this, HV_SELECTOR(this, HVBaseList, popCometdList), HV_SELECTOR(this, HVBaseList, popError));
}

void HVBaseList::setIncrements() {
    requestor_->setStartIncrement(HVCometdLoader::kDefaultStartIncrement, HVCometdLoader::kDefaultIncrement);
}

// Compares the server identity that clearList(true) saved under the list's store name. Without a
// current server or a saved identity the list counts as unbound.
bool HVBaseList::isBoundToCurrentServer() const {
    HVServer* server = HVServer::currentServer();
    Value binding = AppState::get(Value(listStoreFileName()));
    return server && binding.isString() && binding.string() == server->urlIdentity();
}

// Copies the master's rows and sorts the copy, so the master keeps its own order. The registration
// is held in masterFollow_, and each later ListEventNew arrives in announceListNew, which takes a
// fresh copy.
void HVBaseList::followMaster(HVBaseList& master) {
    numentries_ = -1;
    theList_ = master.theList().mutableCopy();
    if (Listeners* listeners = masterNotifiers()) masterFollow_ = listeners->registerNotifier(this, ListEventNew);
    numentries_ = count();
    state_ = StateAdded;
    compareOptions_ = kDerivedCompareOptions;
    sortList();
}

// A master that failed keeps the rows it had: so does the derived list.
void HVBaseList::announceListNew(HVBaseList* master) {
    if (!master || master == this || (master->state() & StateFailed)) return;
    theList_ = master->theList().mutableCopy();
    numentries_ = count();
    state_ = StateAdded;
    sortList();
}

// ---- rows

bool HVBaseList::isLoading() const { return requestor_ && requestor_->busy(); }

// A loader still waiting for the streaming connection has sent nothing: a
// new start only changes what it will ask for.
bool HVBaseList::isExchanging() const { return isLoading() && !requestor_->waitsForStream(); }

Value HVBaseList::entryForRow(int row) const {
    if (row < 0 || row >= count()) return Value();
    return theList_.objectAtIndex(size_t(row));
}

int HVBaseList::rowForIndexPath(const IndexPath& path, bool offset) const {
    // A path needs a section and a row; with an offset, section 0 belongs to the caller and the
    // list's sections start at 1.
    if (numentries_ <= 0 || count() == 0 || path.size() < 2) return -1;
    int section = path[0] - (offset ? 1 : 0);
    if (section < 0 || size_t(section) >= indexes_.size()) return -1;
    // Compared before adding: a path may name a row far past any list (a header's).
    int first = indexes_[size_t(section)]->first();
    // The bounds apply to the whole list, not to the section: with first 50 and 120 rows, path
    // rows -50 to 69 are accepted and give rows 0 to 119.
    if (path[1] < -first || path[1] >= count() - first) return -1;
    return first + path[1];
}

Value HVBaseList::entryForIndexPath(const IndexPath& path, bool offset) const {
    int row = rowForIndexPath(path, offset);
    return row < 0 ? Value() : entryForRow(row);
}

std::optional<IndexPath> HVBaseList::indexPathForRow(int row, bool offset) const {
    for (size_t section = 0; section < indexes_.size(); ++section) {
        const HVIndexElement& element = *indexes_[section];
        if (row >= element.first() && row < element.first() + element.count())
            return IndexPath{int(section) + (offset ? 1 : 0), row - element.first()};
    }
    return std::nullopt;
}

// A linear scan in which the first row with an equal id wins; a null Value means there is none.
Value HVBaseList::entryForID(const Value& itemID) const {
    for (const Value& row : theList_.items())
        if (row.objectForKey("id").isEqual(itemID)) return row;
    return Value();
}

const std::vector<std::string>& HVBaseList::letterIndex() {
    // Allocated once and never deleted, so references to it stay valid until the program ends.
    static const auto* titles = new std::vector<std::string>{"#", "A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                             "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
                                                             "T", "U", "V", "W", "X", "Y", "Z"};
    return *titles;
}

std::vector<std::string> HVBaseList::indexArray() const {
    return isNumberedMode(sort_) ? trackIndexArray_ : letterIndex();
}

// Relies on sections standing in the order of the titles. letterSections stops at the last row's
// letter, so a later letter has no section at all; a short list has one section, which answers to
// "#".
bool HVBaseList::hasSectionForKey(const std::string& letter) const {
    const std::vector<std::string>& titles = letterIndex();
    auto at = std::find(titles.begin(), titles.end(), letter);
    if (at == titles.end()) return false;
    size_t section = size_t(at - titles.begin());
    return section < indexes_.size() && indexes_[section]->count() > 0;
}

std::vector<std::string> HVBaseList::ignoredarticles() const {
    std::vector<std::string> articles;
    HVServer* server = HVServer::currentServer();
    if (!server) return articles;
    for (const Value& article : server->ignoredarticles().items())
        if (article.isString()) articles.push_back(article.string());
    return articles;
}

// ---- load control

void HVBaseList::cancel() {
    cancelSort();
    if (requestor_) requestor_->cancel();
    target_ = nullptr;
    action_ = nullptr;
}

// Cleared rows take a running sort with them: its copy is stale.
void HVBaseList::clearList(bool bind) {
    cancelSort();
    sortWaiting_ = false;
    theList_.removeAllObjects();
    sectionWords_.clear();
    // Binding ties the emptied list to the current server, which isBoundToCurrentServer checks
    // later. Without a server nothing is written.
    if (!bind) return;
    if (HVServer* server = HVServer::currentServer())
        AppState::add(Value(server->urlIdentity()), Value(listStoreFileName()));
}

// The mode matters in popList when the total is unchanged: 1 reloads everything, 2 overwrites the
// leading rows with the page's and keeps the rest, other values keep the rows as they are.
void HVBaseList::refreshList(int mode) {
    if (!requestor_ || isExchanging()) return;
    newRequest_ = true;
    isRefresh_ = mode;
    setIncrements();
    requestor_->startLoading();
}

void HVBaseList::notifyCacheInvalidated(const Notification& notification) {
    auto* server = notification.objectAs<HVServer>();
    // Reloads only if the server's invalid bits include one of this list's: bits 6 concern a list
    // with 2, but not one with 8.
    if (!server || !(server->cacheInfo() & cacheInfo()) || !requestor_ || isExchanging()) return;
    clearList(false);
    newRequest_ = true;
    isRefresh_ = 1;
    setIncrements();
    requestor_->startLoading();
    addRunningTask();
}

// Stops only the load; the rows and the owner stay.
void HVBaseList::notifyServerChange(const Notification&) {
    if (requestor_) requestor_->cancel();
}

// ---- listeners

Registration HVBaseList::registerMasterNotifier(ListListener* target, unsigned mask) {
    Listeners* listeners = masterNotifiers();
    if (!listeners) return Registration();
    return listeners->registerNotifier(target, mask);
}

void HVBaseList::unregisterNotifiersForTarget(const void* target) {
    // An owner that goes away must not be called by a later tellOwner.
    if (target == target_) {
        target_ = nullptr;
        action_ = nullptr;
    }
    if (Listeners* listeners = masterNotifiers())
        listeners->unregisterNotifier(static_cast<ListListener*>(const_cast<void*>(target)));
}

void HVBaseList::tellOwner() {
    if (action_) action_(this);
}

void HVBaseList::addRunningTask() {
    runningTask_ = true;
    RunningTasks::add(this);
}

void HVBaseList::removeRunningTask() {
    // The flag makes a second removal harmless: completion, failure and the destructor can each
    // get here.
    if (!runningTask_) return;
    runningTask_ = false;
    RunningTasks::remove(this);
}

// ---- pages

void HVBaseList::popCometdList(const Value& message, HVPlayer*) {
    if (!message.isDictionary() || !message["data"].isDictionary()) return;
    popList(message["data"]);
}

void HVBaseList::keepUnchanged() {
    newRequest_ = false;
    state_ = StateUnchanged;
    // The first page has settled the matter, so the remaining pages are not fetched.
    if (requestor_) requestor_->cancel();
    tellOwner();
    removeRunningTask();
}

// Takes a page but leaves sorting and telling the owner to the caller. False means the held rows
// were kept and the owner has already been told.
bool HVBaseList::takeRowsWithID(const Value& reply) {
    failedBefore_ = false;
    Value page = arrayForKey(reply, loopIdentifier());
    Value kept = Value::array();
    int dropped = 0;
    for (const Value& row : page.items()) {
        if (row.objectForKey("id")) {
            kept.addObject(row);
        } else {
            ++dropped;
        }
    }
    // Dropped rows lower the expected total, or the list would never complete: a count of 50 whose
    // single page has 2 rows without an id gives 48, which the 48 kept rows reach.
    int total = listNumberForKey(reply, "count").value_or(0) - dropped;
    if (newRequest_ && count() > 0) {
        if (total == count()) {
            keepUnchanged();
            return false;
        }
        clearList(false);
    }
    setNumentries(total);
    newRequest_ = false;
    for (const Value& row : kept.items()) theList_.addObject(row);
    if (count() < total) {
        state_ = StateAdded;
    } else {
        state_ = StateComplete;
        removeRunningTask();
    }
    return true;
}

void HVBaseList::popList(const Value& reply) {
    Value page = arrayForKey(reply, loopIdentifier());
    int pageRows = page ? int(page.count()) : 0;
    // A missing or too small count is raised to the page's size, so a page of 30 rows without a
    // count makes a complete list of 30.
    int total = std::max(listNumberForKey(reply, "count").value_or(0), pageRows);
    failedBefore_ = false;
    if (newRequest_) {
        // A first page has arrived, so this list's invalid bits are cleared on the server object.
        if (HVServer* server = HVServer::currentServer()) server->setCacheInfo(server->cacheInfo() & ~cacheInfo());
        if (count() > 0) {
            // An equal total is taken as an unchanged list. With 500 rows held and 500 announced,
            // the first page ends the load unless the mode is 1.
            if (total == count()) {
                if (isRefresh_ == 2) {
                    for (int i = 0; i < pageRows && i < count(); ++i)
                        theList_.replaceObjectAtIndex(size_t(i), page.objectAtIndex(size_t(i)));
                }
                if (isRefresh_ != 1) {
                    keepUnchanged();
                    return;
                }
            }
            clearList(false);
            numentries_ = total;
        }
    }
    newRequest_ = false;
    if (page) {
        for (const Value& row : page.items()) theList_.addObject(row);
    }
    if (sort_ != SortServerIndexed && count() > 0) probeServerIndex(std::min(3, count() - 1));
    setNumentries(total);
    if (count() < total) {
        state_ = StateAdded;
    } else {
        state_ = StateComplete;
        isRefresh_ = 0;
        removeRunningTask();
    }
    // Rows the server has indexed keep its order and go straight to the sections.
    if (sort_ == SortServerIndexed) {
        finalizeInit();
    } else {
        sortList();
    }
}

// The list's own row: a subclass may show other rows in its place (the
// albums in artist order show the album master's, which may not have come yet).
void HVBaseList::probeServerIndex(int row) {
    Value probed = HVBaseList::entryForRow(row);
    // A textkey on the probed row marks the list as indexed by the server, so it is not sorted
    // here. Numbered modes keep the order they were asked for.
    if (probed.isDictionary() && probed.objectForKey("textkey") && !isNumberedMode(sort_)) sort_ = SortServerIndexed;
}

// A failed page is tried once more where it failed: the rows already there
// stay, and no page comes twice.
void HVBaseList::popError(const std::string& text, HVJSONRPCRequest*) {
    // Errors starting with "[LIST]" fail at once. For others failedBefore_ allows one retry, and
    // since an arriving page resets it, each page gets its own.
    bool final = text.rfind("[LIST]", 0) == 0;
    if (!final && !failedBefore_) {
        failedBefore_ = true;
        if (requestor_) requestor_->retryPage();
        return;
    }
    failedBefore_ = false;
    removeRunningTask();
    state_ = StateFailed;
    // Turns an unknown total into an empty list, so that a failed first load no longer looks
    // pending.
    if (numentries_ < 0) numentries_ = 0;
    tellOwner();
}

// ---- sorting

ListSortContext HVBaseList::sortContext() const { return ListSortContext{ignoredarticles(), sortArray(), compareOptions_}; }

namespace {

// What the sort thread works on: its own copy of what the comparison reads
// of each row, with the row's position.
using SortableRows = std::vector<std::pair<Value, size_t>>;

SortableRows sortableRows(const Value& rows, const std::vector<std::string>& keys) {
    SortableRows sortable;
    sortable.reserve(rows.count());
    for (const Value& row : rows.items())
        sortable.emplace_back(keys.empty() ? Value() : sortableCopy(row, keys), sortable.size());
    return sortable;
}

// The rows' positions in the context's order (as they are without keys to
// compare); a set flag cuts the sort short.
std::vector<size_t> sortedOrder(SortableRows sortable, const ListSortContext& context,
                                const std::atomic<bool>* cancelled = nullptr) {
    if (!context.keys.empty()) {
        // Stable, so rows that compare equal keep the order they had.
        std::stable_sort(sortable.begin(), sortable.end(), [&](const auto& a, const auto& b) {
            return compareListRows(a.first, b.first, context, cancelled) < 0;
        });
    }
    // Sorted pairs (A, 2), (B, 0), (C, 1) give the order 2, 0, 1: arranged then puts the former
    // row 2 first.
    std::vector<size_t> order;
    order.reserve(sortable.size());
    for (const auto& row : sortable) order.push_back(row.second);
    return order;
}

Value arranged(const Value& rows, const std::vector<size_t>& order) {
    Value result = Value::arrayWithCapacity(order.size());
    for (size_t position : order) result.addObject(rows.objectAtIndex(position));
    return result;
}

}  // namespace

// Sorts on the calling thread and returns when done, with the same keys and comparison as
// sortList. Without keys, or if rows is no array, nothing changes.
void HVBaseList::unthreadedSortList(Value& rows) const {
    ListSortContext context = sortContext();
    if (context.keys.empty() || !rows.isArray()) return;
    Value sorted = arranged(rows, sortedOrder(sortableRows(rows, context.keys), context));
    std::swap(rows.mutableItems(), sorted.mutableItems());
}

void HVBaseList::sortList() {
    if (sort_ == SortUnsorted || count() == 0) {
        finalizeInit();
        return;
    }
    // One sort runs at a time. Requests made meanwhile collapse into this flag, and rejoinList
    // starts a single new sort for them.
    if (sortJob_) {
        sortWaiting_ = true;
        return;
    }
    sortWaiting_ = false;
    auto job = std::make_shared<SortJob>();
    sortJob_ = job;
    // The order coming back consists of positions in this copy; theList_ may have gained rows by
    // then.
    job->rows = theList_.mutableCopy();
    ListSortContext context = sortContext();
    SortableRows sortable = sortableRows(theList_, context.keys);
    // Counted before the thread starts, so sortsUnfinished cannot miss it. The thread takes it
    // back at its end, or the last line here does if no thread starts.
    ++unfinishedSorts;
    auto sort = [this, job, sortable = std::move(sortable), context]() mutable {
        std::vector<size_t> order = sortedOrder(std::move(sortable), context, &job->cancelled);
        // The list is there as long as its job is not cancelled, and both are
        // looked at on the main thread only.
        if (!job->cancelled) {
            // The order is lent by reference, so the thread must not leave this scope before the
            // main thread has used it. The flag is tested again there because cancelSort may run
            // in between.
            RunLoop::performOnMain(
                [this, job, &order] {
                    if (!job->cancelled) rejoinList(job, order);
                },
                true);
        }
        // Whoever waits for the sorts to end looks again.
        --unfinishedSorts;
        RunLoop::wakeAll();
    };
    // The program's end cuts the sort short, its result going nowhere; once
    // the end has begun the rows stay in the order they came.
    auto cutShort = [job = std::weak_ptr<SortJob>(job)] {
        // Held weakly, so this handler does not keep a finished job and its rows alive.
        if (std::shared_ptr<SortJob> held = job.lock()) held->cancelled = true;
    };
    if (!WorkerThreads::shared().start("list sort", std::move(sort), cutShort)) --unfinishedSorts;
}

int HVBaseList::sortsUnfinished() { return unfinishedSorts; }

// The sort's rows go on the main thread, whenever its thread ends.
void HVBaseList::cancelSort() {
    if (!sortJob_) return;
    sortJob_->cancelled = true;
    sortJob_->rows = Value();
    // The thread shares ownership of the job, so it can still read the flag after this.
    sortJob_.reset();
}

void HVBaseList::rejoinList(const std::shared_ptr<SortJob>& job, const std::vector<size_t>& order) {
    // Taking the rows out of the job releases them here, not on the sort thread, which still holds
    // the job.
    Value sorted = arranged(std::exchange(job->rows, Value()), order);
    // Must precede the sortList call below, which would otherwise only set the waiting flag again.
    if (sortJob_ == job) sortJob_.reset();
    if (sortWaiting_) {
        if (count() > 0 && size_t(count()) >= sorted.count()) {
            // Pages append, so the sorted rows still stand first. If a sort began with 100 rows
            // and a page made them 600, rows 0 to 99 are overwritten in sorted order and the next
            // sort covers all 600.
            for (size_t i = 0; i < sorted.count(); ++i) theList_.replaceObjectAtIndex(i, sorted.objectAtIndex(i));
        }
        sortList();
    } else {
        theList_ = std::move(sorted);
    }
    indexMake();
    tellOwner();
}

bool HVBaseList::finalizeInit() {
    indexMake();
    tellOwner();
    return true;
}

// ---- sections

// A short list is one section of the rows it holds: a total the server
// claimed without sending the rows makes no empty rows.
void HVBaseList::indexMake() {
    if (numentries_ <= kShortList || isNumberedMode(sort_)) sectionWords_.clear();
    if (numentries_ <= kShortList) {
        // While the total is unknown, at -1, the section is empty.
        indexes_ = {std::make_shared<HVIndexElement>(0, std::min(std::max(numentries_, 0), count()), std::string())};
        if (isNumberedMode(sort_)) trackIndexArray_ = {"0"};
        return;
    }
    if (isNumberedMode(sort_)) {
        numberedSections(" .", true);
        return;
    }
    letterSections(sort_ == SortServerIndexed ? std::vector<std::string>() : ignoredarticles());
}

// With 120 rows, everyHundred set and side title " .", sections start at 0, 25, 50, 75 and 100,
// titled "0", " .", " .", " .", "1"; the last holds 20 rows.
void HVBaseList::numberedSections(const std::string& sideTitle, bool everyHundred) {
    trackIndexArray_.clear();
    indexes_.clear();
    int rows = count();
    if (rows == 0) return;
    int chunk = rows <= kLongListRows ? kChunk : kLongChunk;
    for (int start = 0; start < rows; start += chunk) {
        bool hundred = everyHundred && start % 100 == 0;
        trackIndexArray_.push_back(hundred ? std::to_string(start / 100) : sideTitle);
        indexes_.push_back(std::make_shared<HVIndexElement>(start, std::min(chunk, rows - start), std::to_string(start)));
    }
}

// One pass over the rows: a section for "#" and each letter up to the last
// row's; letters without rows share the empty section.
void HVBaseList::letterSections(const std::vector<std::string>& articles) {
    const std::vector<std::string> titles = indexArray();
    sectionWords_.beginPass(indexKey(), articles, titles);
    indexes_.clear();
    const Value::Items& list = theList_.items();
    int rows = int(list.size());
    // next is the title whose section has not begun, and run counts the rows of the one still
    // open. For 10cc, 2 Unlimited, Abba, Cream: Abba closes "#" with rows 0 and 1, Cream closes
    // "A" with row 2 and adds an empty "B", and the end closes "C" with row 3.
    size_t next = 1;
    int run = 0;
    for (int r = 0; r < rows; ++r) {
        const SectionWords::Word& word = sectionWords_.wordOf(size_t(r), list[size_t(r)]);
        if (r > 0 && word.hasTitle) {
            while (next < titles.size() && compareStrings(word.text, titles[next], compareOptions_) >= 0) {
                if (run == 0 || r < 2) {
                    indexes_.push_back(HVIndexElement::emptySection());
                } else {
                    indexes_.push_back(std::make_shared<HVIndexElement>(r - run, run));
                    run = 0;
                }
                // Once the last title is reached, all remaining rows belong to it and need no
                // comparison.
                if (next == titles.size() - 1) {
                    indexes_.push_back(std::make_shared<HVIndexElement>(r - run, rows - r + run));
                    sectionWords_.endPass(size_t(r) + 1);
                    return;
                }
                ++next;
            }
        }
        ++run;
    }
    sectionWords_.endPass(size_t(rows));
    // The section still open when the rows run out; titles after it get none.
    indexes_.push_back(std::make_shared<HVIndexElement>(rows - run, run));
}

}  // namespace hv
