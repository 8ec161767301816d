#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/library/CatalogueMaster.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/server/HVCometdLoader.h"

namespace hv {

// What tells one catalogue class from another: its query, reply key, page
// sizes, master mode and capacity, stored copy and cache bit.
struct CatalogueSpec {
    std::vector<std::string> cmd;
    // The query's params; a "sort" entry here stands for the mode's server sort.
    std::vector<std::pair<std::string, std::string>> params;
    const char* loop;
    int firstPage;
    int furtherPage;
    int masterMode;
    int masterCapacity;
    const char* storeFile;
    int cacheBit;
};

// A catalogue list class: the list and its class side (the master with its
// listeners and stored copy). Derived gives `static const CatalogueSpec& spec()`;
// Base is the list class it refines. Main thread only.
template <class Derived, class Base = HVBaseList>
class CatalogueList : public Base {
public:
    // The master, made on first use from the stored copy.
    static std::shared_ptr<HVBaseList> master() {
        return catalogue().master([](const Value& stored) -> std::shared_ptr<HVBaseList> {
            const CatalogueSpec& spec = Derived::spec();
            return HVBaseList::initWithCriterion<Derived>(Value(), spec.masterMode, &catalogue(),
                                                          HVBaseList::ListAction("notify", &CatalogueMaster::notify),
                                                          spec.masterCapacity, stored);
        }, Derived::usesStoredRows());
    }
    static HVBaseList* masterList() { return catalogue().masterList(); }
    static void releaseMaster() { catalogue().releaseMaster(); }
    static bool storeList() { return catalogue().storeList(); }
    static Value reloadList() { return catalogue().reloadList(); }
    static CatalogueMaster& catalogue() {
        static auto* shared = new CatalogueMaster(Derived::spec().storeFile, Derived::spec().cacheBit);
        return *shared;
    }
    // Whether a new master may start from the stored copy.
    static bool usesStoredRows() { return true; }

    Value cmdLoadDict() const override {
        const CatalogueSpec& spec = Derived::spec();
        Value words = Value::array();
        for (const std::string& word : spec.cmd) words.addObject(word);
        Value params = Value::dictionary();
        for (const auto& [name, value] : spec.params)
            params.setObject(name == "sort" ? Value(this->sortKey()) : Value(value), Value(name));
        return Value::dictionary({{"cmd", words}, {"params", params}});
    }
    std::string loopIdentifier() const override { return Derived::spec().loop; }
    void setIncrements() override {
        this->requestor()->setStartIncrement(Derived::spec().firstPage, Derived::spec().furtherPage);
    }
    std::string listStoreFileName() const override { return Derived::spec().storeFile; }
    int cacheInfo() const override { return catalogue().masterList() == this ? Derived::spec().cacheBit : 0; }
    HVBaseList::Listeners* masterNotifiers() const override { return &catalogue().listeners(); }
    // Only the master binds the class's stored copy to a server.
    bool bindsStoredCopy() const override { return catalogue().isMakingMaster(); }

protected:
    CatalogueList() = default;
};

}  // namespace hv
