#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MPBase.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVPlayer;
class NPUIMultiPlayer;
class View;

// What the players page's pickers share: the checked players they were
// handed (the very dictionary, so the page may clear its own marks), the
// page that pushed them, held weakly since it may close first, their
// header text above the table, and leaving the navigation stack again.
// Main thread only.
class MPAVSelectBase : public MPBase {
public:
    void viewDidLoad() override;

    // Pops the picker off its navigation controller, animated.
    void dismissMe();

    // The header view: the text measured in bold 14 within 300 x 120 and
    // the view 20 points higher, or 140 once the text reaches 120.
    static std::shared_ptr<View> headerViewWithText(const std::string& text);

protected:
    // The header's text is shown once the view loads.
    MPAVSelectBase(Value selections, NPUIMultiPlayer& multiplayer, const std::string& title, std::string headerText);

    // The name the headers give the current server ("" without one).
    static std::string currentServerName();
    // The page, or nullptr once it is gone.
    NPUIMultiPlayer* multiplayer() const;
    // The known players of the ids checked now, in the dictionary's order;
    // ids of players gone meanwhile are skipped.
    std::vector<HVPlayer*> checkedPlayers() const;
    // The page hears the players were rearranged, then the picker leaves.
    void announceAndDismiss();

private:
    std::weak_ptr<ViewController> multiplayer_;
    std::string headerText_;
};

}  // namespace hv
