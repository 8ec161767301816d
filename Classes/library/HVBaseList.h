#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/library/HVIndexElement.h"
#include "Classes/library/ListListener.h"
#include "Classes/library/ListRowComparator.h"
#include "Classes/library/ListSortMode.h"
#include "Classes/library/SectionWords.h"
#include "Platform/Foundation/Selector.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/NotifierList.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVCometdLoader;
class HVJSONRPCRequest;

// The list behind a table of the library or of a server menu: one server
// query loaded page by page (HVCometdLoader), its rows exactly as the server
// sent them, sorted on a thread of its own, divided into sections with a
// side index, and its owner told of each change by target and action.
// Subclasses give the query and change the page handling and the sections
// through the virtual hooks.
//
// Threads: main thread only, but for the sort, which orders copies of what
// it compares of the rows (made on the main thread, read by no other) on its
// own thread and hands the order back on the main thread.
class HVBaseList : public ListListener, public ServerAnnounce, public std::enable_shared_from_this<HVBaseList> {
public:
    // Load states.
    enum State : int {
        StateAdded = 1,      // rows added, more to come
        StateUnchanged = 2,  // a reload found the same total: the rows stay
        StateComplete = 3,   // rows added and complete
        StateMenu = 19,      // a menu built from the main-menu tree
        StateFailed = 256,
    };
    // String-comparison options: query lists, lists derived from a master,
    // plug-in lists and server menus.
    static constexpr unsigned kQueryCompareOptions = 705;
    static constexpr unsigned kDerivedCompareOptions = 129;
    static constexpr unsigned kMenuCompareOptions = 193;
    static constexpr int kShortList = 25;

    using ListAction = Selector<void(HVBaseList* list)>;
    using Listeners = NotifierList<ListListener>;

    // A query list (rows: a stored copy shown at once, validated by the
    // load); it starts loading at once.
    template <class List>
    static std::shared_ptr<List> initWithCriterion(const Value& criterion, int sort, const void* target,
                                                   ListAction action, int capacity, const Value& rows = Value()) {
        std::shared_ptr<List> list(new List());
        list->setOwner(criterion, sort, target, std::move(action));
        if (!list->beginQuery(capacity, rows)) return nullptr;
        return list;
    }
    // With a criterion, a query list; without, a list of the master's rows in
    // another order that follows the master.
    template <class List>
    static std::shared_ptr<List> initWithMaster(HVBaseList* master, const Value& criterion, int sort,
                                                const void* target, ListAction action, int capacity) {
        if (criterion) return initWithCriterion<List>(criterion, sort, target, std::move(action), capacity);
        std::shared_ptr<List> list(new List());
        list->setOwner(criterion, sort, target, std::move(action));
        list->followMaster(*master);
        return list;
    }
    ~HVBaseList() override;
    HVBaseList(const HVBaseList&) = delete;
    HVBaseList& operator=(const HVBaseList&) = delete;

    // ---- rows
    int count() const { return int(theList_.count()); }
    int numentries() const { return numentries_; }
    virtual void setNumentries(int total) { numentries_ = total; }
    int state() const { return state_; }
    int sort() const { return sort_; }
    unsigned compareOptions() const { return compareOptions_; }
    const std::vector<std::shared_ptr<HVIndexElement>>& indexes() const { return indexes_; }
    const Value& theList() const { return theList_; }
    const Value& criterion() const { return criterion_; }
    void setCriterion(const Value& criterion) { criterion_ = criterion; }
    const Value& lastError() const { return lastError_; }
    void setLastError(const Value& error) { lastError_ = error; }
    bool isLoading() const;
    // Loading, with a page asked for or on its way.
    bool isExchanging() const;
    // A sort runs on its thread, or waits to run again.
    bool isSorting() const { return sortJob_ != nullptr || sortWaiting_; }
    // Sorts of any list, cancelled ones too, still at work on their threads
    // or handing their rows back: with none, nothing more comes back from a
    // sort thread. Any thread.
    static int sortsUnfinished();

    // nil beyond the rows.
    virtual Value entryForRow(int row) const;
    // The row of a table index path, -1 for none; with offset, the table
    // shows one section of its own before the list's.
    virtual int rowForIndexPath(const IndexPath& path, bool offset) const;
    virtual Value entryForIndexPath(const IndexPath& path, bool offset = false) const;
    std::optional<IndexPath> indexPathForRow(int row, bool offset = false) const;
    // The first row whose "id" equals the value.
    virtual Value entryForID(const Value& itemID) const;
    // The side-index titles: the numbered titles in the numbered modes, else
    // the 27 letters.
    virtual std::vector<std::string> indexArray() const;
    // A letter index over the sections (track lists); none here.
    virtual const std::vector<std::shared_ptr<HVIndexElement>>* metaIndex() const { return nullptr; }
    // "#" and "A" to "Z".
    static const std::vector<std::string>& letterIndex();
    // Whether the letter's section exists and has rows.
    bool hasSectionForKey(const std::string& letter) const;
    std::string sortKey() const { return serverSortOf(sort_); }
    std::string indexKey() const { return indexKeyOf(sort_); }
    std::vector<std::string> sortArray() const { return comparatorKeysOf(sort_); }

    // ---- load control
    // No further owner callbacks, no sort hand-back, no page.
    virtual void cancel();
    void clearList() { clearList(false); }
    // With bind, the class's stored copy is bound to the current server.
    virtual void clearList(bool bind);
    // 0 keep the rows when the total is unchanged, 1 clear and reload,
    // 2 replace the first page in place when unchanged.
    void refreshList(int mode);
    void notifyCacheInvalidated(const Notification& notification) override;
    void notifyServerChange(const Notification& notification) override;

    // ---- listeners of the class's lists (catalogue classes have them)
    virtual Listeners* masterNotifiers() const { return nullptr; }
    [[nodiscard]] Registration registerMasterNotifier(ListListener* target, unsigned mask);
    // Forgets the owner when it is the target, and the target's record.
    virtual void unregisterNotifiersForTarget(const void* target);
    // A derived list follows its master's new rows.
    void announceListNew(HVBaseList* master) override;

    // ---- the hooks of the query classes
    virtual Value cmdLoadDict() const { return Value(); }
    virtual std::string loopIdentifier() const { return ""; }
    virtual void setIncrements();
    // The stored copy's file name, also the key of its binding.
    virtual std::string listStoreFileName() const { return "Dummy"; }
    // The server's cache-validity bit of this list; 0 for none.
    virtual int cacheInfo() const { return 0; }
    // Whether this list checks and binds its class's stored copy to the
    // current server (a catalogue master does).
    virtual bool bindsStoredCopy() const { return false; }
    // The rows given at creation that are a stored copy to show at once: all
    // of them here (the radio list keeps them as extra rows of its own).
    virtual Value storedCopyOf(const Value& givenRows) { return givenRows; }
    // Whether the list's loader sends the current player's id (the library
    // search loads for the server alone).
    virtual bool loaderFollowsPlayer() const { return true; }
    virtual void popList(const Value& reply);
    virtual void popError(const std::string& text, HVJSONRPCRequest* request);
    virtual void indexMake();
    virtual std::vector<std::string> ignoredarticles() const;

    // ---- sorting
    void sortList();
    // Sorts the rows in place on the calling thread, in the list's mode.
    void unthreadedSortList(Value& rows) const;
    // Sections, then the owner action.
    bool finalizeInit();

    // A loader for the current server (and player): what the list loads with.
    const std::shared_ptr<HVCometdLoader>& requestor() const { return requestor_; }

protected:
    HVBaseList();
    void setOwner(const Value& criterion, int sort, const void* target, ListAction action);
    // The query list's start: false when no row array can be made.
    bool beginQuery(int capacity, const Value& rows);
    void followMaster(HVBaseList& master);
    void setState(int state) { state_ = state; }
    void setSort(int sort) { sort_ = sort; }
    void setCompareOptions(unsigned options) { compareOptions_ = options; }
    Value& rows() { return theList_; }
    std::vector<std::shared_ptr<HVIndexElement>>& sections() { return indexes_; }
    std::vector<std::string>& trackIndexArray() { return trackIndexArray_; }
    const std::vector<std::string>& trackIndexArray() const { return trackIndexArray_; }
    bool newRequest() const { return newRequest_; }
    void setNewRequest(bool fresh) { newRequest_ = fresh; }
    int isRefresh() const { return isRefresh_; }
    void setIsRefresh(int mode) { isRefresh_ = mode; }
    void setFailedBefore(bool failed) { failedBefore_ = failed; }
    // The owner's action with the list.
    void tellOwner();
    void addRunningTask();
    void removeRunningTask();
    // The first page of a reload with rows present found the same total:
    // the rows stay, loading stops, the owner is told.
    void keepUnchanged();
    // A page whose rows count only with an "id" (the others are dropped and
    // the total is less by them), appended in the server's order, with no
    // refresh mode, cache bit or server index: false when it was the first
    // page of a reload that found the total unchanged (the rows stay).
    bool takeRowsWithID(const Value& reply);
    // The letter index over the rows (the base algorithm of letter modes).
    void letterSections(const std::vector<std::string>& articles);
    // Numbered chunks of 25 rows (50 above 1000) keyed by their first row.
    void numberedSections(const std::string& sideTitle, bool everyHundred);
    // Points the list's loader at the current query and keys.
    void prepareLoader();
    // The server already ordered the rows and gives their index text.
    void probeServerIndex(int row);
    // The loader's page: its "data" to popList.
    virtual void popCometdList(const Value& message, HVPlayer* player);

private:
    struct SortJob;
    void rejoinList(const std::shared_ptr<SortJob>& job, const std::vector<size_t>& order);
    void cancelSort();
    ListSortContext sortContext() const;
    bool isBoundToCurrentServer() const;

    int state_ = 0;
    std::vector<std::shared_ptr<HVIndexElement>> indexes_;
    SectionWords sectionWords_;
    std::vector<std::string> trackIndexArray_;
    Value lastError_;
    std::shared_ptr<HVCometdLoader> requestor_;
    Value theList_;
    const void* target_ = nullptr;
    ListAction action_;
    bool newRequest_ = false;
    int isRefresh_ = 0;
    int numentries_ = -1;
    int sort_ = 0;
    unsigned compareOptions_ = kQueryCompareOptions;
    Value criterion_;
    bool failedBefore_ = false;
    std::shared_ptr<SortJob> sortJob_;
    bool sortWaiting_ = false;
    bool runningTask_ = false;
    Registration masterFollow_;
};

}  // namespace hv
