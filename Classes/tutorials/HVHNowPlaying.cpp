/*
 * Describes, as one table, how the now-playing tutorial slides three pictured pages under a drawn
 * hand, from the intro to the playlist page. The constructor hands the address of that table to
 * HVHBase together with the name under which the interface is built. Within the table, the steps
 * form a chain through their next names, and each step lists timed changes to pictures, texts and
 * buttons. Those are addressed by outlet name, so the strings here must match the ones connected
 * when the interface is built.
 */
#include "HVHNowPlaying.h"

namespace hv {

// script() is static, so it can be called here before the object itself exists. The address stays
// valid after the constructor returns, because the table is a static that lives until the program
// ends.
HVHNowPlaying::HVHNowPlaying() : HVHBase("HVHNowPlaying", &script()) {}

const TutorialScript& HVHNowPlaying::script() {
    using S = TutorialScript;
    // The three pages, grey and black pictures moved together, the players
    // page's centre given.
    auto pages = [](double playersX) {
        // The pages stand 102 apart, so one number places all three. With 58 they lie at 58, 160
        // and 262 and the cover is in the middle; with 160 the players page takes the middle, and
        // with -44 the playlist does, as -44 + 204 = 160.
        return std::vector<TutorialScript::Change>{S::at({"imgPlayersGrey", "imgPlayersBlack"}, playersX, 273),
                                                   S::at({"imgCoverGrey", "imgCoverBlack"}, playersX + 102, 273),
                                                   S::at({"imgPlaylistGrey", "imgPlaylistBlack"}, playersX + 204, 273)};
    };
    // Puts the page placements behind a step's own changes. The first list is taken by value, so
    // the step's braced list can be extended and returned as one vector.
    auto with = [](std::vector<TutorialScript::Change> changes, const std::vector<TutorialScript::Change>& more) {
        changes.insert(changes.end(), more.begin(), more.end());
        return changes;
    };
    // Built once, on the first call. Going from the players page to the playlist takes two moves
    // of 102, from 160 to 58 to -44, so three short steps share it: the hand drags from 155 to 95,
    // returns to 155 and drags again. Each wait of 0.8 is longer than the 0.5 its movement takes.
    // A renamed step must also be renamed in the next of the step before it.
    static const TutorialScript table{
        .texts =
            {
                {"textIntro",
                 "You enter Hovra on NowPlaying.\nHere you\n - see what's playing\n - control and select players\n - "
                 "manage the playlist"},
                {"textCover",
                 "NowPlaying has three pages. You can horizontally move these pages in and out.\nThe center view shows "
                 "the current track's cover art."},
                {"textPlayers",
                 "On the left there's the MultiPlayer page. Here you\n - choose and synchronize players\n - access more "
                 "player settings\n - select the music source and connect players to it"},
                {"textPlaylist",
                 "On the right, there is the current playlist. Here you can\n - select, delete and rearrange tracks\n "
                 "- save the playlist\n - get context information for songs"},
            },
        .setUp =
            {
                S::hide({"imgHand", "imgPlayersGrey", "imgPlayersBlack", "imgPlaylistGrey", "imgPlaylistBlack",
                         "textIntro", "textCover", "textPlayers", "textPlaylist", "backButton"}),
            },
        .steps =
            {
                {.name = "showIntroPage",
                 .blocks = {S::over(0, 0.5,
                                    with({S::hide({"backButton", "imgHand", "imgPlayersGrey", "imgPlayersBlack",
                                                   "imgPlaylistGrey", "imgPlaylistBlack", "textCover", "textPlayers",
                                                   "textPlaylist"}),
                                          S::show({"nextButton", "textIntro"}), S::at({"imgHand"}, 28, 418)},
                                         pages(58))),
                            S::over(4.5, 1.0, {S::show({"imgHand"})})},
                 .next = "showCoverPage",
                 .wait = 7.0},
                {.name = "showCoverPage",
                 .blocks = {S::over(0, 0.5,
                                    {S::show({"imgHand", "textCover", "imgPlayersGrey", "imgPlaylistGrey",
                                              "backButton"}),
                                     S::hide({"textIntro"})}),
                            S::over(0.5, 1.0, {S::at({"imgHand"}, 95, 320)})},
                 .next = "showPlayersPage",
                 .wait = 8.0},
                {.name = "showPlayersPage",
                 .blocks = {S::over(0, 0.5,
                                    with({S::hide({"textCover", "imgCoverBlack", "imgPlaylistGrey"}),
                                          S::show({"textPlayers", "imgPlayersBlack", "backButton"}),
                                          S::at({"imgHand"}, 155, 320)},
                                         pages(160)))},
                 .next = "showPlaylistPage",
                 .wait = 9.0},
                {.name = "showPlaylistPage",
                 .blocks = {S::over(0, 0.5,
                                    with({S::hide({"textPlayers", "imgPlayersBlack"}),
                                          S::show({"textPlaylist", "imgCoverBlack", "imgPlaylistGrey"}),
                                          S::at({"imgHand"}, 95, 320)},
                                         pages(58)))},
                 .next = "showPlaylistPage1",
                 .wait = 0.8,
                 .always = true},
                {.name = "showPlaylistPage1",
                 .blocks = {S::over(0, 0.5, {S::at({"imgHand"}, 155, 320)})},
                 .next = "showPlaylistPage2",
                 .wait = 0.8,
                 .always = true},
                {.name = "showPlaylistPage2",
                 .blocks = {S::over(0, 0.5,
                                    with({S::hide({"imgCoverBlack", "imgPlayersBlack", "imgPlayersGrey", "nextButton"}),
                                          S::show({"imgPlaylistBlack"}), S::at({"imgHand"}, 95, 320)},
                                         pages(-44)))},
                 .last = true},
            },
    };
    return table;
}

}  // namespace hv
