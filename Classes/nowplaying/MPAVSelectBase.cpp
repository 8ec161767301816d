/*
 * Gives the pickers pushed from the players page their common ground: a table under a block of
 * explanatory text, a dictionary from player id to checked state, and a weak link back to the
 * page. A derived picker passes these to the constructor, and viewDidLoad later turns the kept
 * text into the table's header. To act on the choice, a picker turns the ticked ids into live
 * players with checkedPlayers, then leaves through dismissMe or announceAndDismiss.
 */
#include "MPAVSelectBase.h"

#include <algorithm>

#include "NPUIMultiPlayer.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/StringDrawing.h"
#include "Classes/tablescreen/BVTableView.h"

namespace hv {

namespace {

constexpr double kMPAVHeaderTextWidth = 300;
constexpr double kMPAVHeaderTextMaxHeight = 120;
constexpr double kMPAVHeaderMaxHeight = 140;
constexpr double kMPAVHeaderUnbounded = 1e6;

}  // namespace

// The page must already be owned by a shared_ptr here; otherwise weak_from_this yields an empty
// link and multiplayer() returns nullptr from the start.
MPAVSelectBase::MPAVSelectBase(Value selections, NPUIMultiPlayer& multiplayer, const std::string& title,
                               std::string headerText)
    : multiplayer_(multiplayer.weak_from_this()), headerText_(std::move(headerText)) {
    selections_ = std::move(selections);
    navigationItem().setTitle(title);
}

void MPAVSelectBase::viewDidLoad() {
    MPBase::viewDidLoad();
    view().setBackgroundColor(cellBackgroundColor());
    tableView().setBackgroundColor(Color::clear());
    tableView().setTableHeaderView(headerViewWithText(headerText_));
}

void MPAVSelectBase::dismissMe() {
    if (NavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::string MPAVSelectBase::currentServerName() {
    HVServer* current = HVServer::currentServer();
    return current ? current->name() : std::string();
}

// The cast holds because the constructor accepts nothing but an NPUIMultiPlayer. The pointer does
// not keep the page alive, so use it at once and do not store it.
NPUIMultiPlayer* MPAVSelectBase::multiplayer() const {
    return static_cast<NPUIMultiPlayer*>(multiplayer_.lock().get());
}

std::vector<HVPlayer*> MPAVSelectBase::checkedPlayers() const {
    std::vector<HVPlayer*> players;
    if (!selections_.isDictionary()) return players;
    for (const auto& [playerID, checked] : selections_.entries()) {
        // An unticked player can stay in the dictionary with a false value, so a key alone does
        // not mean checked.
        if (!checked.boolValue()) continue;
        if (HVPlayer* player = HVPlayer::findPlayer(playerID.stringValue())) players.push_back(player);
    }
    return players;
}

void MPAVSelectBase::announceAndDismiss() {
    if (NPUIMultiPlayer* page = multiplayer()) page->announcePlayersReordered();
    dismissMe();
}

std::shared_ptr<View> MPAVSelectBase::headerViewWithText(const std::string& text) {
    auto font = Font::boldSystemFontOfSize(14);
    // Measured unbounded: the platform's bounded measure stops at the last
    // whole line that fits, which would never reach the bound itself.
    double textHeight = text.empty() ? 0
                                     : sizeWithFont(text, *font, {kMPAVHeaderTextWidth, kMPAVHeaderUnbounded},
                                                    LineBreakMode::WordWrap)
                                           .height;
    // Text 54 points high gives a label of 54 in a header of 74, with 10 points free above and
    // below. Text 200 high is held to a label of 120 in a header of 140, which keeps the same
    // margins; empty text leaves a header of 20.
    double height = textHeight >= kMPAVHeaderTextMaxHeight ? kMPAVHeaderMaxHeight : textHeight + 20;
    auto header = std::make_shared<View>(Rect{0, 0, 320, height});
    auto label = std::make_shared<Label>();
    label->setFrame({10, 10, kMPAVHeaderTextWidth, std::min(textHeight, kMPAVHeaderTextMaxHeight)});
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setTextColor(Color::whiteColor());
    castTextShadow(*label, Color::darkGray());
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setText(text);
    header->addSubview(label);
    return header;
}

}  // namespace hv
