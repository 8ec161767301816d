#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/UI/Geometry.h"

namespace hv {

// A tutorial as data: its texts, how its pictures start, and its table of
// steps, which HVHBase plays. Outlets are named as the interface file
// names them.
class TutorialScript {
public:
    // Fades outlets to an alpha, or moves their centres to a point.
    struct Change {
        std::vector<std::string> outlets{};
        std::optional<double> alpha{};
        std::optional<Point> center{};
    };
    // Changes made together: animated over the duration after the delay,
    // or at once when both are 0.
    struct Block {
        double delay = 0;
        double duration = 0;
        std::vector<Change> changes{};
    };
    struct Step {
        std::string name{};
        // Steps armed earlier that this one cancels.
        std::vector<std::string> cancels{};
        std::vector<Block> blocks{};
        // The step armed after this one's wait: always (a sub-step), or only
        // while the user has not taken over (a page).
        std::string next{};
        double wait = 0;
        bool always = false;
        // What Next shows from here, when the table says more than that a
        // page leads to its next page and a sub-step leaves it as it was.
        std::optional<std::string> nextAction{};
        // The last page: "Exit" on the exit button.
        bool last = false;
    };
    struct Text {
        std::string outlet;
        std::string text;
    };

    // The texts in the order the accessibility label joins them.
    std::vector<Text> texts{};
    // How the pictures stand when the tutorial loads.
    std::vector<Change> setUp{};
    std::vector<Step> steps{};

    const Step* step(const std::string& name) const;

    // The table's words.
    static Change show(std::initializer_list<const char*> outlets) { return {names(outlets), 1.0, {}}; }
    static Change hide(std::initializer_list<const char*> outlets) { return {names(outlets), 0.0, {}}; }
    static Change fade(std::initializer_list<const char*> outlets, double alpha) { return {names(outlets), alpha, {}}; }
    static Change at(std::initializer_list<const char*> outlets, double x, double y) {
        return {names(outlets), {}, Point{x, y}};
    }
    static Block now(std::vector<Change> changes) { return {0, 0, std::move(changes)}; }
    static Block over(double delay, double duration, std::vector<Change> changes) {
        return {delay, duration, std::move(changes)};
    }

private:
    static std::vector<std::string> names(std::initializer_list<const char*> outlets) {
        return {outlets.begin(), outlets.end()};
    }
};

}  // namespace hv
