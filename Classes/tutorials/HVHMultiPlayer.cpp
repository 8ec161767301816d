/*
 * Supplies the script of the multi-player tutorial, the one here with the most sub-steps, and sets
 * a popover size when it is shown inside an MPRootIpad. Its pages act out edit mode, dragging a
 * player onto another player and onto a source, and selecting several players. Many pages are
 * split into a main step and sub-steps marked always, so the motion of a page finishes even after
 * the user has pressed Next or Back. The state the pages start from is built by one function, used
 * for both the set-up and the first page.
 */
#include "HVHMultiPlayer.h"

#include "Classes/tablescreen/MPRootIpad.h"

namespace hv {

namespace {

using S = TutorialScript;

// The picture before anything has moved, applied at once by the set-up and faded to by the intro
// step. Back can come from any page, so this has to undo what the steps do: an outlet that a new
// step shows, hides or moves needs its starting state here too, or it stays as the later page left
// it. For example, showMoveSource2 moves imgSource from y 315 to 298, and the entry below brings
// it back to 315. imgCircle2 is the exception, as the intro step places it.
std::vector<TutorialScript::Change> multiPlayerStartState() {
    return {S::show({"imgiPhonePlay", "imgEditOff", "imgPlayerPlay1", "imgPlayerPlay2", "imgSource", "nextButton"}),
            S::hide({"imgiPhoneEdit", "imgHandRight", "imgHandBottom", "imgEditOn", "imgPlayerEdit1", "imgPlayerEdit2",
                     "imgPlayerEmpty1", "imgPlayerMove1", "imgPlayerSynced", "imgSourcePlayer", "imgCircle2",
                     "imgCircle3", "imgCheck1", "imgCheck2", "imgSyncButton", "imgUnSyncButton", "imgSwitchPlayer",
                     "textIntro", "textEditButton", "textEditToggle", "textDnDMS", "textMoveHandle", "textMoveSync",
                     "textMoveToSource", "textMultiSelect", "textMSSync", "textMSSwitch", "backButton"}),
            S::at({"imgHandRight"}, 308, 202),
            S::at({"imgHandBottom"}, 267, 376),
            S::at({"imgSource"}, 160, 315),
            S::at({"imgPlayerMove1"}, 160, 245),
            S::at({"imgPlayerEdit2"}, 160, 274)};
}

}  // namespace

// The table comes from a static function, so taking its address is possible before the base class
// exists, and the pointer stays good after construction.
HVHMultiPlayer::HVHMultiPlayer() : HVHBase("HVHMultiPlayerPad", &script()) {}

void HVHMultiPlayer::viewDidLoad() {
    // Runs first so that the outlets are set up and the first page armed by the base class; the
    // size below does not depend on the pages.
    HVHBase::viewDidLoad();
    // The cast gives null both for another kind of navigation controller and for none at all, and
    // the size is then left alone. The controller therefore has to be on its navigation stack
    // before its view loads, as the check is made just this once.
    if (dynamic_cast<MPRootIpad*>(navigationController())) setPopoverSizeForContent();
}

// How main steps and sub-steps fit together: showEditMode arms showEditMode1 after 5 seconds but
// sets nextAction to showDnD. Left to play, showEditMode1 and showEditMode2 act out the change to
// edit mode and showDnD follows. If Next is pressed early, showDnD runs at once, cancels both
// sub-steps and uses its undelayed block to put the pictures where they would have ended. Without
// the cancels, the skipped motion would play over the new page. showMoveSync, showMoveSource and
// showMultiSelect cancel the sub-step before them in the same way.
const TutorialScript& HVHMultiPlayer::script() {
    // Built once and kept for the rest of the run, as the base class stores a pointer to it. In
    // the selection chain each wait equals the end of the step's last block, so the motions join
    // without a gap: showSelection ends at 1.0 + 0.3 = 1.3, showSelection2 at 0.6 + 0.6 = 1.2 and
    // showSelection3 at 0.3. At animation speed 1, showSelection4 thus starts 2.8 seconds after
    // showSelection. It is not marked always, so after a press of Next or Back the chain stops
    // there and showMSSync waits for the button.
    static const TutorialScript table{
        .texts =
            {
                {"textIntro",
                 "This is the MultiPlayer screen.\nHere you\n - select players\n - view and change player settings\n "
                 "- change synchronization states \n - select music sources"},
                {"textEditButton",
                 "To make changes to synchronization assignments or to move players between sources you have to "
                 "enable the EDIT mode."},
                {"textEditToggle", "\n\n\n\nYou can toggle the Edit mode using the button in the top right corner."},
                {"textDnDMS", "You have two ways of modifying player assignments: Drag and Drop or Multiple Selection."},
                {"textMoveHandle", "Drag and Drop\n\nUse the handle on the right side to move a player."},
                {"textMoveSync", "Drag and Drop\n\nJust drop a player onto another player for synchronization."},
                {"textMoveToSource",
                 "Drag and Drop\n\nOr drop it onto another source to change the Music Source for the player."},
                {"textMultiSelect",
                 "Multiple Selection\n\nIn Edit mode, you can select one or more players by tapping them. They will "
                 "show a mark when selected."},
                {"textMSSync",
                 "Multiple Selection\n\nYou can then synchronize or un-synchronize selected players using the \"sync\" "
                 "buttons at the bottom of the screen."},
                {"textMSSwitch",
                 "Multiple Selection\n\nOr you can connect the selected players to a different server using the action "
                 "button."},
            },
        .setUp = multiPlayerStartState(),
        .steps =
            {
                {.name = "showIntroPage",
                 .blocks = {S::over(0, 0.5,
                                    [] {
                                        // Each call returns a new vector, so what is added here
                                        // belongs to the intro step and does not reach the set-up,
                                        // where the intro text has to stay hidden until the first
                                        // page fades it in.
                                        auto changes = multiPlayerStartState();
                                        // Must come after the start state, which hides this same
                                        // outlet: changes are applied in order and the later alpha
                                        // stands.
                                        changes.push_back(S::show({"textIntro"}));
                                        // The ring's place for the tap on the edit button in
                                        // showEditMode1. The selection steps move it to (160, 246)
                                        // and then (160, 284), so a return to the first page has
                                        // to put it back before edit mode is acted out again.
                                        changes.push_back(S::at({"imgCircle2"}, 202, 202));
                                        return changes;
                                    }())},
                 .next = "showEditMode",
                 .wait = 8.5},
                {.name = "showEditMode",
                 .blocks = {S::over(0, 0.5, {S::show({"backButton", "textEditButton"}), S::hide({"textIntro"})}),
                            S::over(1.0, 1.0, {S::show({"imgHandRight"})})},
                 .next = "showEditMode1",
                 .wait = 5.0,
                 .always = true,
                 .nextAction = "showDnD"},
                {.name = "showEditMode1",
                 .blocks = {S::over(0, 1.0, {S::show({"textEditToggle"}), S::at({"imgHandRight"}, 257, 202)}),
                            S::over(1.0, 0.3, {S::show({"imgCircle2"})}),
                            S::over(1.3, 0.3, {S::show({"imgCircle3"}), S::fade({"imgEditOn", "imgEditOff"}, 0.5)}),
                            S::over(1.0, 0.9,
                                    {S::show({"imgiPhoneEdit", "imgPlayerEdit1", "imgPlayerEdit2"}),
                                     S::hide({"imgiPhonePlay", "imgPlayerPlay1", "imgPlayerPlay2"})})},
                 .next = "showEditMode2",
                 .wait = 1.6,
                 .always = true},
                {.name = "showEditMode2",
                 .blocks = {S::over(0, 0.3, {S::hide({"imgCircle2", "imgCircle3", "imgEditOff"}), S::show({"imgEditOn"})}),
                            S::over(0, 1.5, {S::at({"imgHandRight"}, 308, 202), S::hide({"imgHandRight"})})},
                 .next = "showDnD",
                 .wait = 6.0},
                {.name = "showDnD",
                 .cancels = {"showEditMode1", "showEditMode2"},
                 .blocks = {S::now({S::show({"imgiPhoneEdit", "imgPlayerEdit1", "imgPlayerEdit2", "imgEditOn"}),
                                    S::hide({"imgiPhonePlay", "imgPlayerPlay1", "imgPlayerPlay2", "imgHandRight",
                                             "imgCircle2", "imgCircle3", "imgEditOff"}),
                                    S::at({"imgHandRight"}, 308, 202), S::at({"imgHandBottom"}, 267, 376)}),
                            S::over(0, 0.5, {S::hide({"textEditToggle", "textEditButton"}), S::show({"textDnDMS"})}),
                            S::over(2.0, 0.5, {S::show({"imgHandBottom"})})},
                 .next = "showDnD2",
                 .wait = 4.5,
                 .always = true,
                 .nextAction = "showMoveSync"},
                {.name = "showDnD2",
                 .blocks = {S::over(0, 1.0, {S::at({"imgHandBottom"}, 200, 302)}),
                            S::over(0.5, 0.5, {S::hide({"textDnDMS"}), S::show({"textMoveHandle"})})},
                 .next = "showMoveSync",
                 .wait = 5.0},
                {.name = "showMoveSync",
                 .cancels = {"showDnD2"},
                 .blocks = {S::now({S::hide({"textEditToggle"}), S::at({"imgHandBottom"}, 200, 302),
                                    S::hide({"textDnDMS", "imgPlayerSynced"}), S::show({"imgHandBottom"}),
                                    S::at({"imgPlayerMove1"}, 160, 246)}),
                            S::over(0, 0.5,
                                    {S::hide({"textMoveHandle", "imgPlayerEdit1"}),
                                     S::show({"textMoveSync", "imgPlayerEmpty1", "imgPlayerMove1"})})},
                 .next = "showMoveSync2",
                 .wait = 1.5,
                 .always = true,
                 .nextAction = "showMoveSource"},
                {.name = "showMoveSync2",
                 .blocks = {S::over(0, 1.5,
                                    {S::at({"imgPlayerMove1"}, 160, 269.5), S::at({"imgHandBottom"}, 200, 326.5),
                                     S::hide({"imgPlayerEdit2"}), S::show({"imgPlayerSynced"})}),
                            S::over(1.5, 0.5, {S::hide({"imgPlayerMove1"})})},
                 .next = "showMoveSource",
                 .wait = 5.0},
                {.name = "showMoveSource",
                 .cancels = {"showMoveSync2"},
                 .blocks = {S::now({S::at({"imgPlayerMove1"}, 160, 269.5), S::at({"imgHandBottom"}, 200, 326.5),
                                    S::hide({"imgPlayerEdit2"}), S::show({"imgPlayerSynced"}),
                                    S::at({"imgPlayerEdit2"}, 160, 261)}),
                            S::over(0, 0.5, {S::show({"imgPlayerMove1", "textMoveToSource"}), S::hide({"textMoveSync"})})},
                 .next = "showMoveSource2",
                 .wait = 1.0,
                 .always = true,
                 .nextAction = "showMultiSelect"},
                {.name = "showMoveSource2",
                 .blocks = {S::now({S::hide({"textMoveSync"})}),
                            S::over(0, 1.5,
                                    {S::show({"imgPlayerEdit2"}), S::hide({"imgPlayerSynced"}),
                                     S::at({"imgPlayerMove1"}, 160, 319.5), S::at({"imgSource"}, 160, 298),
                                     S::at({"imgHandBottom"}, 200, 375.5)}),
                            S::over(1.5, 0.5, {S::hide({"imgPlayerMove1", "imgSource"}), S::show({"imgSourcePlayer"})})},
                 .next = "showMultiSelect",
                 .wait = 6.0},
                {.name = "showMultiSelect",
                 .cancels = {"showMoveSource2"},
                 .blocks = {S::now({S::hide({"textMoveSync"})}),
                            S::over(0, 0.5,
                                    {S::show({"imgPlayerEdit1", "imgPlayerEdit2", "imgSource", "imgSyncButton",
                                              "imgUnSyncButton", "imgSwitchPlayer", "textMultiSelect"}),
                                     S::hide({"imgPlayerEmpty1", "imgPlayerMove1", "imgPlayerSynced", "imgSourcePlayer",
                                              "textMoveToSource"}),
                                     S::at({"imgSource"}, 160, 315), S::at({"imgPlayerEdit2"}, 160, 274)}),
                            S::over(0, 1.0, {S::at({"imgHandBottom"}, 160, 394)})},
                 .next = "showSelection",
                 .wait = 4.0},
                {.name = "showSelection",
                 .blocks = {S::now({S::hide({"textMoveToSource"}), S::at({"imgCircle2"}, 160, 246)}),
                            S::over(0, 1.0, {S::at({"imgHandBottom"}, 160, 299)}),
                            S::over(1.0, 0.3, {S::fade({"imgCircle2"}, 0.8), S::show({"imgCheck1"})})},
                 .next = "showSelection2",
                 .wait = 1.3,
                 .always = true,
                 .nextAction = "showMSSync"},
                {.name = "showSelection2",
                 .blocks = {S::now({S::show({"imgCheck1"})}), S::over(0, 0.3, {S::hide({"imgCircle2"})}),
                            S::over(0.6, 0.6, {S::at({"imgCircle2"}, 160, 284), S::at({"imgHandBottom"}, 160, 336)})},
                 .next = "showSelection3",
                 .wait = 1.2,
                 .always = true},
                {.name = "showSelection3",
                 .blocks = {S::over(0, 0.3, {S::fade({"imgCircle2"}, 0.8), S::show({"imgCheck2"})})},
                 .next = "showSelection4",
                 .wait = 0.3,
                 .always = true},
                {.name = "showSelection4",
                 .blocks = {S::now({S::show({"imgCheck2"})}), S::over(0, 0.3, {S::hide({"imgCircle2"})})},
                 .next = "showMSSync",
                 .wait = 0.6},
                {.name = "showMSSync",
                 .blocks = {S::now({S::show({"imgCheck1", "imgCheck2"})}),
                            S::over(0, 0.6, {S::hide({"textMultiSelect"}), S::show({"textMSSync"})}),
                            S::over(0, 1.5, {S::at({"imgHandBottom"}, 160, 425)})},
                 .next = "showMSSwitch",
                 .wait = 7.0},
                {.name = "showMSSwitch",
                 .blocks = {S::over(0, 0.6,
                                    {S::at({"imgHandBottom"}, 209, 425), S::hide({"textMSSync", "nextButton"}),
                                     S::show({"textMSSwitch"})})},
                 .last = true},
            },
    };
    return table;
}

}  // namespace hv
