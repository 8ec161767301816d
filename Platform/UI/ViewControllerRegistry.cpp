/*
 * Keeps three tables from class name to maker, one for each kind of argument list, and makes
 * screens by looking a name up in the table that fits the call. Registration and lookup go through
 * two shared templates, enter and make, over one set of tables that lives as long as the program.
 */
#include "ViewControllerRegistry.h"

#include <map>

#include "Platform/Foundation/Value.h"
#include "ViewController.h"

namespace hv {

namespace {

// The tables are independent, so one class name may have a maker of each kind, and replacing or
// removing one leaves the others alone.
struct Makers {
    std::map<std::string, ViewControllerRegistry::RootMaker> root;
    std::map<std::string, ViewControllerRegistry::DataMaker> data;
    std::map<std::string, ViewControllerRegistry::CriterionMaker> criterion;
};

Makers& makers() {
    // Built on the first call, so a library that registers from a static initializer finds the
    // tables ready whatever the initialization order.
    static Makers registered;
    return registered;
}

// An empty maker takes the name's maker away.
template <class Maker>
void enter(std::map<std::string, Maker>& table, const std::string& className, Maker maker) {
    if (maker) {
        table[className] = std::move(maker);
    } else {
        table.erase(className);
    }
}

// The maker is copied out first: a maker may register makers while it runs.
template <class Maker, class... Args>
std::shared_ptr<ViewController> make(const std::map<std::string, Maker>& table, const std::string& className,
                                     const Args&... args) {
    auto found = table.find(className);
    if (found == table.end()) return nullptr;
    Maker maker = found->second;
    // The arguments go on in the order given, so each caller must list them as its maker type
    // does. A maker may itself return nullptr, which looks the same as an unknown name.
    return maker(args...);
}

}  // namespace

void ViewControllerRegistry::registerRootMaker(const std::string& className, RootMaker maker) {
    enter(makers().root, className, std::move(maker));
}

void ViewControllerRegistry::registerDataMaker(const std::string& className, DataMaker maker) {
    enter(makers().data, className, std::move(maker));
}

void ViewControllerRegistry::registerCriterionMaker(const std::string& className, CriterionMaker maker) {
    enter(makers().criterion, className, std::move(maker));
}

std::shared_ptr<ViewController> ViewControllerRegistry::makeWithRootTitle(const std::string& className,
                                                                          const std::string& title,
                                                                          const Value& command) {
    return make(makers().root, className, title, command);
}

std::shared_ptr<ViewController> ViewControllerRegistry::makeWithData(const std::string& className, const Value& data) {
    return make(makers().data, className, data);
}

std::shared_ptr<ViewController> ViewControllerRegistry::makeWithCriterion(const std::string& className,
                                                                          const std::string& title,
                                                                          const Value& criterion, int sortOrder) {
    return make(makers().criterion, className, title, criterion, sortOrder);
}

// True does not mean that every make function works for the name: with just a data maker,
// makeWithRootTitle still returns nullptr.
bool ViewControllerRegistry::knows(const std::string& className) {
    return makers().root.contains(className) || makers().data.contains(className) ||
           makers().criterion.contains(className);
}

// Empties all three tables at once; screens already made are not affected.
void ViewControllerRegistry::resetForTesting() { makers() = Makers(); }

}  // namespace hv
