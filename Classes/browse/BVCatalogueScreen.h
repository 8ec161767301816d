#pragma once

#include <memory>
#include <string>

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class CatalogueMaster;

// What tells one catalogue screen from another: its title, the delay of its
// master list's preload, its cells, the row key of the name it shows and
// the element key of a row's id, and its list class.
struct CatalogueScreenSpec {
    const char* titleToken;
    const char* titleText;
    TimeInterval preloadDelay;
    const char* cellIdentifier;
    const char* nameKey;
    const char* elementKey;
    std::shared_ptr<HVBaseList> (*master)();
    void (*releaseMaster)();
    CatalogueMaster& (*catalogue)();
};

// A screen of the library catalogue (artists, genres): at the root it shows
// its class's shared master list, which loads a fixed time after the screen
// is made (or at its first appearance, whichever is first); below a
// criterion it shows a list of its own. Rows show the row's name; with 26
// rows or more they have no disclosure indicator. Main thread only.
class BVCatalogueScreen : public BVBase {
public:
    // The root screen of the catalogue: the given title, else the class's own.
    BVCatalogueScreen(const CatalogueScreenSpec& spec, const std::string& title);

    std::string cellIdentifier() const override { return spec_.cellIdentifier; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath& path) override;
    Value itemName4IndexPath(const IndexPath& path) override;
    void viewWillAppear(bool animated) override;
    void notifyServerChange(const Notification& notification) override;

protected:
    // A screen below a criterion: its own list, made by the subclass.
    BVCatalogueScreen(const CatalogueScreenSpec& spec, const std::string& title, const Value& criterion);
    // The row of a list position; nil for a special row or none.
    Value rowAt(const IndexPath& path) const;
    // The name the row shows: its name when it is text, else "".
    std::string nameOf(const Value& row) const;
    const CatalogueScreenSpec& spec() const { return spec_; }

private:
    void setTitles(const std::string& title);

    const CatalogueScreenSpec& spec_;
    TimerEvent preload_;
};

}  // namespace hv
