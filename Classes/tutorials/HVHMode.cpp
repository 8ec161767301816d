/*
 * Supplies the script of the play-mode tutorial, which HVHBase plays. Pages of text alternate with
 * two acted-out taps that change the mode icon, from play to add and from add to add-next. A tap
 * is a pair of steps, built by touch and release, and the first of the pair is marked always, so
 * the second follows even after the user has taken over with Next. The two halves are timed to
 * meet, so their delays and the wait between them have to change together.
 */
#include "HVHMode.h"

namespace hv {

HVHMode::HVHMode() : HVHBase("HVHModePad", &script()) {}

const TutorialScript& HVHMode::script() {
    using S = TutorialScript;
    // The hand taps the mode icon: the rings come, the icon changes.
    auto touch = [](const char* from, const char* to, std::vector<TutorialScript::Change> alsoAtTheRings) {
        // Both icons stand at half strength while the rings show, the midpoint of a cross-fade
        // that release completes by hiding the old icon and showing the new one.
        std::vector<TutorialScript::Change> rings{S::show({"imgCircle3"}), S::fade({from, to}, 0.5)};
        // Extra changes share the rings' block and so start at 1.8: showAddNext swaps its texts
        // here, at the moment the icon changes.
        rings.insert(rings.end(), alsoAtTheRings.begin(), alsoAtTheRings.end());
        // The hand reaches 297 by 0.5, rests until 1.0, and arrives on the icon at 254 by 1.5,
        // just as the first ring begins to show.
        return std::vector<TutorialScript::Block>{S::over(0, 0.5, {S::at({"imgHand"}, 297, 66.5)}),
                                                  S::over(1.0, 0.5, {S::at({"imgHand"}, 254, 66.5)}),
                                                  S::over(1.5, 0.3, {S::show({"imgCircle2"})}),
                                                  S::over(1.8, 0.3, std::move(rings))};
    };
    // Second half of a tap, to be given the same two icons as the touch before it. The steps using
    // touch wait 1.8, so this begins as the second ring starts to appear; its icon block, delayed
    // by 0.3, then starts at 2.1, exactly when the half fade of 1.8 to 2.1 has ended.
    auto release = [](const char* from, const char* to, std::vector<TutorialScript::Change> alsoAtTheEnd) {
        std::vector<TutorialScript::Change> end{S::hide({"imgCircle2"})};
        // The last step uses this to hide the Next button together with the remaining ring, 0.6
        // into the release.
        end.insert(end.end(), alsoAtTheEnd.begin(), alsoAtTheEnd.end());
        return std::vector<TutorialScript::Block>{S::over(0, 0.5, {S::at({"imgHand"}, 297, 66.5)}),
                                                  S::over(0.3, 0.3, {S::hide({"imgCircle3", from}), S::show({to})}),
                                                  S::over(0.6, 0.3, std::move(end))};
    };
    // Built once, on the first call, and kept for the rest of the run, since the base class holds
    // a pointer to it. The blocks that touch and release return are stored in it as values, so the
    // table does not depend on those two local lambdas afterwards. With animations at speed 1 and
    // no button pressed, the first tap starts 26 seconds after loading: 1, then waits of 7, 8 and
    // 10.
    static const TutorialScript table{
        .texts =
            {
                {"textIntro",
                 "To effectively play Albums and Playlists, Hovra uses so called MODES.\nWhen you are viewing an Album "
                 "or Playlist, you can see the active Mode in Hovra's top bar."},
                {"textIntro1", "The Mode determines, what happens when you select a Song from the Album or Playlist"},
                {"textPlay",
                 "This is the PLAY mode. It's the default when you start Hovra the first time.\nIf PLAY is active and "
                 "you select a Song, Hovra will\n - clear the current playlist\n - play the whole album/playlist\n - "
                 "start playback immediately"},
                {"textIntro2", "You can change the Mode by tapping the Mode icon."},
                {"textAdd",
                 "The + symbol shows Hovra is in ADD mode.\nIf ADD is active, Hovra will\n - not clear the current "
                 "playlist\n - add only the Song you select\n - add the Song to the end of the current playlist"},
                {"textAddNext",
                 "This is the PLAY NEXT mode.\nIf PLAY NEXT is active, Hovra will\n - not clear the current "
                 "playlist\n - add only the Song you select\n - add the Song as the next one after the currently "
                 "playing song."},
            },
        .setUp =
            {
                S::hide({"imgHand", "backButton", "textIntro", "textIntro1", "textPlay", "textIntro2", "textAdd",
                         "textAddNext", "imgCircle2", "imgCircle3", "imgIconAdd", "imgIconAddNext"}),
                S::show({"imgIconPlay", "nextButton"}),
            },
        .steps =
            {
                {.name = "showIntroPage",
                 .blocks = {S::over(0, 0.5,
                                    {S::hide({"backButton", "textIntro1", "textPlay", "textIntro2", "textAdd",
                                              "textAddNext", "imgCircle2", "imgCircle3", "imgIconAdd",
                                              "imgIconAddNext", "imgHand"}),
                                     S::show({"nextButton", "textIntro", "imgIconPlay"}),
                                     S::at({"imgHand"}, 297, 66.5)}),
                            S::over(4.5, 1.0, {S::show({"imgHand"})})},
                 .next = "showIntro1",
                 .wait = 7.0},
                {.name = "showIntro1",
                 .blocks = {S::over(0, 0.5, {S::hide({"textIntro"}), S::show({"textIntro1", "backButton"})}),
                            S::over(4.0, 0.5, {S::hide({"imgHand"}), S::at({"imgHand"}, 397, 66.5)})},
                 .next = "showPlay",
                 .wait = 8.0},
                {.name = "showPlay",
                 .blocks = {S::over(0, 0.5, {S::hide({"textIntro", "textIntro1", "imgHand"}), S::show({"textPlay"})}),
                            S::over(0, 0.4, {S::fade({"imgCircle2"}, 0.7)}),
                            S::over(0.4, 0.5, {S::hide({"imgCircle2"})})},
                 .next = "showTouch",
                 .wait = 10.0},
                {.name = "showTouch",
                 .blocks = [&] {
                     // Passes no extra changes for the rings, because this page changes its text
                     // at the start of the tap and not when the icon changes.
                     auto blocks = touch("imgIconPlay", "imgIconAdd", {});
                     // showPlay has hidden the hand, so it must fade in again while it moves to
                     // its starting place. These additions join block 0, the one with no delay,
                     // and so run over the same 0.5 seconds.
                     blocks[0].changes.push_back(S::show({"imgHand"}));
                     blocks[0].changes.push_back(S::hide({"textPlay"}));
                     blocks[0].changes.push_back(S::show({"textIntro2"}));
                     return blocks;
                 }(),
                 .next = "showTouch1",
                 .wait = 1.8,
                 .always = true},
                {.name = "showTouch1",
                 .blocks = release("imgIconPlay", "imgIconAdd", {}),
                 .next = "showAdd",
                 .wait = 4.0},
                {.name = "showAdd",
                 .blocks = {S::now({S::show({"imgHand"})}),
                            S::over(0, 0.5, {S::hide({"textIntro2"}), S::show({"textAdd"})})},
                 .next = "showAddNext",
                 .wait = 10.0},
                {.name = "showAddNext",
                 .blocks = touch("imgIconAdd", "imgIconAddNext", {S::hide({"textAdd"}), S::show({"textAddNext"})}),
                 .next = "showAddNext1",
                 .wait = 1.8,
                 .always = true},
                {.name = "showAddNext1",
                 .blocks = release("imgIconAdd", "imgIconAddNext", {S::hide({"nextButton"})}),
                 .last = true},
            },
    };
    return table;
}

}  // namespace hv
