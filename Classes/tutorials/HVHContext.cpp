/*
 * Supplies the script of a three-page tutorial and leaves the playing of it to HVHBase. The intro
 * shows a table and a hand, the second page moves the hand up and brings in the rings one after
 * another, and the last slides the menu in from the right while the table leaves to the left. No
 * step is marked always, so once the user has pressed Next or Back each page waits for a button.
 */
#include "HVHContext.h"

namespace hv {

// script() is static, so it can be called here before the base class is constructed.
HVHContext::HVHContext() : HVHBase("HVHContext", &script()) {}

const TutorialScript& HVHContext::script() {
    using S = TutorialScript;
    // Built on the first call and kept until the program ends, which the base class relies on,
    // since it stores a pointer to it. The intro step repeats the positions and hidden outlets of
    // the set-up because Back can return to it from a later page. Left alone, the pages start 1, 7
    // and 12 seconds after loading: the first delay of 1, then waits of 6 and 5. On the last page
    // the menu goes from x 340.5 to 160.5 as the table goes from 160.5 to -20.5.
    static const TutorialScript table{
        .texts =
            {
                {"textIntro",
                 "\nMost items in Hovra's menus have their own context menu. \nThis is especially the case for items "
                 "that can be played, like songs or albums."},
                {"textPress", "You open the context menu by touching and holding an item for 1sec."},
                {"textContextMenu",
                 "Context menus can contain various commands but usually there is at least\n - Play Item\n - Play "
                 "Next\n - Add to End"},
            },
        .setUp =
            {
                S::hide({"imgHand", "imgContextMenu", "imgCircle1", "imgCircle2", "imgCircle3", "img1sec", "textIntro",
                         "textPress", "textContextMenu", "backButton"}),
                S::show({"imgTable"}),
                S::at({"imgTable"}, 160.5, 230.5),
                S::at({"imgContextMenu"}, 340.5, 230.5),
                S::at({"imgCircle1"}, 160.5, 230.5),
                S::at({"imgCircle2"}, 160, 230),
            },
        .steps =
            {
                {.name = "showIntroPage",
                 .blocks = {S::over(0, 0.5,
                                    {S::hide({"backButton", "imgHand", "imgContextMenu", "imgCircle1", "imgCircle2",
                                              "imgCircle3", "img1sec", "textPress", "textContextMenu"}),
                                     S::show({"nextButton", "imgTable", "textIntro"}), S::at({"imgHand"}, 160, 406),
                                     S::at({"img1sec"}, 185, 338), S::at({"imgTable"}, 160.5, 230.5),
                                     S::at({"imgContextMenu"}, 340.5, 230.5), S::at({"imgCircle1"}, 160.5, 230.5),
                                     S::at({"imgCircle2"}, 160, 230)}),
                            S::over(2.5, 1.0, {S::show({"imgHand"})})},
                 .next = "showPress",
                 .wait = 6.0},
                {.name = "showPress",
                 .blocks = {S::now({S::show({"imgHand"})}),
                            S::over(0, 1.0,
                                    {S::at({"imgHand"}, 160, 298), S::show({"textPress", "backButton"}),
                                     S::hide({"textIntro"})}),
                            S::over(1.0, 0.3, {S::show({"imgCircle1"})}),
                            S::over(1.3, 0.3, {S::show({"imgCircle2"})}),
                            S::over(1.6, 0.3, {S::show({"imgCircle3", "img1sec"})})},
                 .next = "showContextMenu",
                 .wait = 5.0},
                {.name = "showContextMenu",
                 .blocks = {S::over(0, 1.0,
                                    {S::hide({"imgHand", "img1sec", "imgTable"}), S::show({"imgContextMenu"}),
                                     S::at({"imgHand"}, 160, 406), S::at({"img1sec"}, 185, 448),
                                     S::at({"imgContextMenu"}, 160.5, 230.5), S::at({"imgTable"}, -20.5, 230.5)}),
                            S::over(0, 0.5,
                                    {S::hide({"imgCircle1", "imgCircle2", "imgCircle3", "textPress", "nextButton"}),
                                     S::show({"textContextMenu"})})},
                 .last = true},
            },
    };
    return table;
}

}  // namespace hv
