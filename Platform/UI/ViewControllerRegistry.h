#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class Value;
class ViewController;

// Screens made by class name, as the server's menus name them: each screen's
// library registers its makers at start-up, and the menus make screens
// without knowing their classes. A root maker makes a screen from a title and
// the menu command that leads to it; a data maker makes a screen that is
// presented modally with its data; a criterion maker makes a library screen
// for a menu's parameters ({"genre_id": ...}) in a sort mode. Registering a name again replaces its
// maker; registering an empty maker removes it. Main thread only.
class ViewControllerRegistry {
public:
    using RootMaker = std::function<std::shared_ptr<ViewController>(const std::string& title, const Value& command)>;
    using DataMaker = std::function<std::shared_ptr<ViewController>(const Value& data)>;
    using CriterionMaker = std::function<std::shared_ptr<ViewController>(const std::string& title,
                                                                         const Value& criterion, int sortOrder)>;

    static void registerRootMaker(const std::string& className, RootMaker maker);
    static void registerDataMaker(const std::string& className, DataMaker maker);
    static void registerCriterionMaker(const std::string& className, CriterionMaker maker);
    // nullptr for a class name without its kind of maker.
    static std::shared_ptr<ViewController> makeWithRootTitle(const std::string& className, const std::string& title,
                                                             const Value& command);
    static std::shared_ptr<ViewController> makeWithData(const std::string& className, const Value& data);
    static std::shared_ptr<ViewController> makeWithCriterion(const std::string& className, const std::string& title,
                                                             const Value& criterion, int sortOrder);
    // Whether a maker of either kind is registered for the name.
    static bool knows(const std::string& className);
    static void resetForTesting();
};

}  // namespace hv
