/*
 * Holds the script of the main-screen tutorial, which walks from the header bar's popovers to the
 * cover and on to the search field. Small helpers build the parts that recur, namely a touch with
 * two rings, the typing of a search and the joining of lists, and script() assembles them into one
 * static table. The constructor passes that table to HVHBase, and the steps follow each other by
 * their next names. Pictures are shared between steps, so a step has to hide or move what an
 * earlier one left behind.
 */
#include "HVHPadMain.h"

namespace hv {

namespace {

using S = TutorialScript;

// What is cleared away once a touch is over: both rings and the marked area. It is built when the
// program starts, not at compile time, so script() must not be called while another file's globals
// are still being initialised.
const std::vector<TutorialScript::Change> kPadMainRingsAndArea{S::hide({"dd_area", "dd_kreis2", "dd_kreis3"})};

// Appends more behind changes and returns the result. The first list is a copy, so it may come
// from a braced list, and the shared kPadMainRingsAndArea passed as the second stays unchanged for
// the next step that uses it.
std::vector<TutorialScript::Change> padMainJoined(std::vector<TutorialScript::Change> changes,
                                                  const std::vector<TutorialScript::Change>& more) {
    changes.insert(changes.end(), more.begin(), more.end());
    return changes;
}

// The rings come where the finger touches.
std::vector<TutorialScript::Block> padMainTouch(double at, std::vector<TutorialScript::Change> withFirstRing) {
    // The first ring goes to the front of the caller's changes, which then run together with it;
    // the second ring follows when the first is done. A touch thus takes 0.6: at 1.0 the rings
    // start at 1.0 and 1.3 and end at 1.6, which is the wait of showMP, showPL and showGS3.
    // Whoever changes these times must change those waits too, and the 3.6 of showSS, whose touch
    // starts at 3.0.
    withFirstRing.insert(withFirstRing.begin(), S::show({"dd_kreis2"}));
    return {S::over(at, 0.3, std::move(withFirstRing)), S::over(at + 0.3, 0.3, {S::show({"dd_kreis3"})})};
}

// The same joining for whole blocks, used to put a touch or the typing behind a step's own opening
// blocks. The times inside the added blocks are not shifted, so they must already count from the
// same start as the first ones.
std::vector<TutorialScript::Block> padMainBlocks(std::vector<TutorialScript::Block> blocks,
                                                 const std::vector<TutorialScript::Block>& more) {
    blocks.insert(blocks.end(), more.begin(), more.end());
    return blocks;
}

// The letters typed into the search field, then the results.
std::vector<TutorialScript::Block> padMainTyping(const char* results) {
    // Each picture shows the whole field with one letter more, and all three stand at the same
    // place, so a later one covers the one before and none is hidden here. Before a second run all
    // three must therefore be hidden, as showGS3 does between the local and the global search. The
    // results start at 1.8 and are complete at 2.8. Their block must stay the last, because
    // showGS4 adds to it through back().
    return {S::over(1.0, 0.2, {S::show({"gs_x"})}), S::over(1.2, 0.2, {S::show({"gs_xy"})}),
            S::over(1.4, 0.2, {S::show({"gs_xyz"})}), S::over(1.8, 1.0, {S::show({results})})};
}

}  // namespace

// The name must equal the one under which the interface's builder is registered, and the table is
// a static, so its address outlives the constructor.
HVHPadMain::HVHPadMain() : HVHBase("HVHPadMain", &script()) {}

// A touch is told in two steps. The first, such as showMP, moves the hand in and draws the rings;
// the second, showMP1, removes rings and area, draws the hand back from 198.5 to 219.5 and shows
// what the touch opened. showPL, showSS, showCM and showGS3 are paired with their followers in the
// same way. The touch of showCM is a hold: its rings are complete at 3.6, but the step waits until
// 4.3 with the "1 sec" badge showing.
const TutorialScript& HVHPadMain::script() {
    // Moves both rings as one, so that they keep a common centre. The point must fit the hand's
    // place when it presses, since the hand is positioned by its middle: for the cover the hand
    // stands at y 268.5 and the rings at 215.5, which is 53 or half of the hand's length of 106.
    const auto rings = [](double x, double y) { return S::at({"dd_kreis2", "dd_kreis3"}, x, y); };
    // Several steps begin by setting at once what the step before was still fading; showGS1
    // repeats the whole fade of showGS. Its first look then doesn't depend on that fade having
    // ended. In showPL the popover moves to 81.5 only with the first ring at 1.0, when its fade at
    // the old place is over. The texts share one band on the sheet, so the four leading line
    // breaks of textSearchButton keep it below textSearch, which stays visible in showGS1.
    static const TutorialScript table{
        .texts =
            {
                {"textIntro",
                 "Main Screen\n\nHovra for iPad has all main control elements easily accessible on the main "
                 "screen.\nThis tutorial will give you a brief overview over some special items on that screen."},
                {"textMP",
                 "Header Bar - MultiPlayer Control\n\nThere are two popover windows you can access through the Header "
                 "Bar.\nIf you touch the right hand side, you'll get the MultiPlayer Control through which you control "
                 "all your available Squeezeboxes and Music Sources"},
                {"textPL",
                 "Header Bar - Current Playlist\n\nIf you touch the left hand side, you'll get the Current Playlist "
                 "showing your currently playing music"},
                {"textSS",
                 "\nCurrent Title - Screen Saver\n\nOn the bottom left you see the cover of the currently playing "
                 "track.\nTouch this cover to go to the NowPlaying Screen Saver"},
                {"textCM",
                 "\nCurrent Title - Context Menu\n\nIf you 'hold' the cover for a while you will get a context menu "
                 "for the currently playing track."},
                {"textSearch",
                 "Search\n\nAlso on the left hand side, above the main menu, there is a search entry field."},
                {"textSearchButton", "\n\n\n\nNext to the entry field there is the 'Global Search' button."},
                {"textSearchLocal",
                 "Local Search\n\nThe Global Search button switches between two search modes.\nIf the button is "
                 "'off', Hovra uses Local Search which will give you search results for Artists, Albums, Genres and "
                 "Titles from your own Music Library."},
                {"textSearchGlobal",
                 "Global Search\n\nIf the button is 'on', Hovra uses the 'Global Search' feature which will give you "
                 "a menu to select the category or 'App' where to search for the string you have entered"},
            },
        .setUp =
            {
                S::show({"dd_pad", "nextButton"}),
                S::hide({"dd_area", "dd_popover", "dd_kreis2", "dd_kreis3", "hand_right", "st_pad", "st_cover",
                         "st_menu", "st_1sec", "hand_bottom", "gs_pad", "gs_btn_local", "gs_btn_global", "gs_x",
                         "gs_xy", "gs_xyz", "gs_text_local", "gs_text_global", "textIntro", "textMP", "textPL",
                         "textSS", "textCM", "textSearch", "textSearchButton", "textSearchLocal", "textSearchGlobal",
                         "backButton"}),
                S::at({"dd_area"}, 164.5, 55),
                rings(149, 57.5),
                S::at({"dd_popover"}, 151.5, 127),
                S::at({"hand_right"}, 290.5, 57.5),
                S::at({"hand_bottom"}, 70.5, 300.5),
            },
        .steps =
            {
                {.name = "showIntroPage",
                 .blocks = {S::now({S::at({"dd_area"}, 164.5, 55), rings(149, 57.5), S::at({"dd_popover"}, 151.5, 127),
                                    S::show({"dd_pad"}),
                                    S::hide({"dd_area", "dd_popover", "dd_kreis2", "dd_kreis3", "st_pad", "st_cover",
                                             "st_menu", "st_1sec", "gs_pad", "gs_btn_local", "gs_btn_global", "gs_x",
                                             "gs_xy", "gs_xyz", "gs_text_local", "gs_text_global"})}),
                            S::over(0, 0.5,
                                    {S::hide({"backButton", "hand_bottom", "textMP", "textPL", "textSS", "textCM",
                                              "textSearch", "textSearchButton", "textSearchLocal", "textSearchGlobal"}),
                                     S::show({"nextButton", "hand_right", "textIntro"}),
                                     S::at({"hand_bottom"}, 70.5, 300.5), S::at({"hand_right"}, 290.5, 57.5)})},
                 .next = "showMP",
                 .wait = 7.0},
                {.name = "showMP",
                 .blocks = padMainBlocks(
                     {S::now({S::hide({"textPL", "textSS", "textCM", "dd_popover"}), S::show({"hand_right"})}),
                      S::over(0, 1.0,
                              {S::at({"hand_right"}, 198.5, 57.5), S::show({"dd_area", "backButton", "textMP"}),
                               S::hide({"textIntro", "textPL"})})},
                     padMainTouch(1.0, {})),
                 .next = "showMP1",
                 .wait = 1.6,
                 .always = true},
                {.name = "showMP1",
                 .blocks = {S::now({S::hide({"textIntro"})}),
                            S::over(0, 0.5, padMainJoined({S::show({"textMP"}), S::hide({"textPL"})}, kPadMainRingsAndArea)),
                            S::over(0, 1.0, {S::at({"hand_right"}, 219.5, 57.5), S::show({"dd_popover"})})},
                 .next = "showPL",
                 .wait = 8.0},
                {.name = "showPL",
                 .blocks = padMainBlocks(
                     {S::now({S::at({"dd_area"}, 70.5, 55), rings(89, 57.5)}),
                      S::over(0, 1.0,
                              {S::hide({"textMP", "dd_popover"}), S::show({"textPL", "dd_area"}),
                               S::at({"hand_right"}, 138.5, 57.5)})},
                     padMainTouch(1.0, {S::at({"dd_popover"}, 81.5, 127)})),
                 .next = "showPL1",
                 .wait = 1.6,
                 .always = true},
                {.name = "showPL1",
                 .blocks = {S::now({S::hide({"textMP"})}), S::over(0, 0.5, kPadMainRingsAndArea),
                            S::over(0, 1.0, {S::at({"hand_right"}, 165.5, 57.5), S::show({"dd_popover"})}),
                            S::over(3.0, 1.0, {S::hide({"hand_right"}), rings(149, 57.5)})},
                 .next = "showSS",
                 .wait = 6.0},
                {.name = "showSS",
                 .blocks = padMainBlocks(
                     {S::now(padMainJoined({S::hide({"hand_right"}), rings(70.5, 215.5)}, kPadMainRingsAndArea)),
                      S::over(0, 1.0,
                              {S::hide({"textPL", "dd_popover", "dd_pad"}), S::show({"textSS", "hand_bottom", "st_pad"})}),
                      S::over(2.0, 1.0, {S::at({"hand_bottom"}, 70.5, 268.5)})},
                     padMainTouch(3.0, {})),
                 .next = "showSS1",
                 .wait = 3.6,
                 .always = true},
                {.name = "showSS1",
                 .blocks = {S::now({S::hide({"textPL", "dd_popover"}), S::show({"hand_bottom"})}),
                            S::over(0, 0.5, kPadMainRingsAndArea),
                            S::over(0, 1.0, {S::at({"hand_bottom"}, 70.5, 300.5), S::show({"st_cover"})})},
                 .next = "showCM",
                 .wait = 5.0},
                {.name = "showCM",
                 .blocks = padMainBlocks(
                     {S::now(padMainJoined({S::hide({"hand_right"})}, kPadMainRingsAndArea)),
                      S::over(0, 1.0, {S::hide({"textSS", "st_cover"}), S::show({"textCM"})}),
                      S::over(2.0, 1.0, {S::at({"hand_bottom"}, 70.5, 268.5)})},
                     padMainTouch(3.0, {S::show({"st_1sec"})})),
                 .next = "showCM1",
                 .wait = 4.3,
                 .always = true},
                {.name = "showCM1",
                 .blocks = {S::now({S::hide({"textSS", "st_cover"}), S::show({"textCM"})}),
                            S::over(0, 0.5, padMainJoined({S::hide({"st_1sec"})}, kPadMainRingsAndArea)),
                            S::over(0, 1.0, {S::at({"hand_bottom"}, 70.5, 300.5), S::show({"st_menu"})})},
                 .next = "showGS",
                 .wait = 5.0},
                {.name = "showGS",
                 .blocks = {S::now(padMainJoined({S::hide({"textSS"}), rings(90.5, 74.5), S::at({"hand_right"}, 181.5, 74.5)},
                                                 kPadMainRingsAndArea)),
                            S::over(0, 1.0,
                                    {S::hide({"textCM", "st_menu", "st_pad", "hand_bottom"}),
                                     S::show({"textSearch", "gs_pad", "hand_right"})})},
                 .next = "showGS1",
                 .wait = 3.5},
                {.name = "showGS1",
                 .blocks = {S::now({S::hide({"textCM", "st_menu", "st_pad", "hand_bottom"}),
                                    S::show({"textSearch", "gs_pad", "hand_right"})}),
                            S::over(0, 1.0, {S::show({"textSearchButton", "gs_btn_local"})})},
                 .next = "showGS2",
                 .wait = 5.0},
                {.name = "showGS2",
                 .blocks = padMainBlocks({S::now({S::show({"gs_btn_local"})}),
                                          S::over(0, 1.0,
                                                  {S::hide({"textSearchButton", "textSearch"}),
                                                   S::show({"textSearchLocal"})})},
                                         padMainTyping("gs_text_local")),
                 .next = "showGS3",
                 .wait = 8.0},
                {.name = "showGS3",
                 .blocks = padMainBlocks(
                     {S::now({S::hide({"textSearchButton", "textSearch"})}),
                      S::over(0, 1.0,
                              {S::hide({"textSearchLocal", "gs_text_local", "gs_x", "gs_xy", "gs_xyz"}),
                               S::show({"textSearchGlobal"}), S::at({"hand_right"}, 143.5, 74.5)})},
                     padMainTouch(1.0, {})),
                 .next = "showGS4",
                 .wait = 1.6,
                 .always = true},
                {.name = "showGS4",
                 .blocks = padMainBlocks(
                     {S::now({S::hide({"textSearchLocal", "gs_text_local", "gs_x", "gs_xy", "gs_xyz"}),
                              S::show({"textSearchGlobal"})}),
                      S::over(0, 0.5, padMainJoined({S::show({"gs_btn_global"})}, kPadMainRingsAndArea)),
                      S::over(0, 1.0, {S::at({"hand_right"}, 181.5, 74.5)})},
                     [] {
                         // The typing is built in a lambda that is called on the spot, because its
                         // last block needs one more change than the local search in showGS2.
                         auto typing = padMainTyping("gs_text_global");
                         // This is the last step, so the Next button goes, but only together with
                         // the arriving results from 1.8 on. back() is valid here, as
                         // padMainTyping returns four blocks.
                         typing.back().changes.push_back(S::hide({"nextButton"}));
                         return typing;
                     }()),
                 .last = true},
            },
    };
    return table;
}

}  // namespace hv
