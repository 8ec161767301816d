/*
 * Builds the sheets of five tutorials in code and registers a builder for each under the name it
 * is loaded by. When such a name is loaded, its builder passes the owner and a static layout table
 * to buildTutorial, which creates the pictures, texts and buttons and connects each to the owner
 * by outlet name. The tutorial scripts later show, hide and move them by these same names, so a
 * name must be changed in both places. Pictures live on an enlarged stage with coordinates of its
 * own, while texts and buttons use those of the sheet.
 */
#include "TutorialInterfaceFiles.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/views/HovraColors.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/TextView.h"
#include "TutorialPictures.h"

namespace hv {

namespace {

using P = TutorialPictures;

// The sheet is divided from top to bottom: pictures down to 458, texts from 462 to 580, buttons
// from 584 to 614, and 6 left below. A change to one band has to be taken from its neighbours.
constexpr Rect kTutorialSheet{0, 0, 540, 620};
constexpr Rect kTextBand{20, 462, 500, 118};
// Where the pictures stand: the sheet's width above the texts.
constexpr Rect kPictureBox{0, 0, 540, 458};
const Color kTutorialText = HovraColors::deepBlue();

// One picture of a tutorial. The centre is in stage coordinates, the ones the scripts use in their
// moves. The drawing is kept as a function, so nothing is drawn when the table is made, and each
// sheet that is built gets freshly drawn pictures.
struct PictureSpec {
    const char* outlet;
    Point center;
    std::function<std::shared_ptr<DrawableImage>()> draw;
};

// All that differs between the tutorials' sheets. The order of the pictures matters, because a
// later one is laid over an earlier one. The tables fill the fields by position, so a new field
// belongs at the end or needs every table changed.
struct TutorialLayout {
    std::vector<PictureSpec> pictures;
    std::vector<const char*> texts;
    // The part of the stage the pictures ever stand in, shown as large as
    // the picture box allows.
    Rect shown;
};

// The stage keeps the coordinates the pictures are placed in and shows the
// part they use enlarged to fill the box, centred.
std::shared_ptr<View> tutorialStage(const Rect& shown) {
    // The smaller ratio wins, so the whole part fits. For a part of 311 by 400 the ratios are 540
    // / 311 = 1.736 and 458 / 400 = 1.145, and 1.145 is used. Width and height of the part must be
    // above zero, as both are divisors.
    double scale = std::min(kPictureBox.width() / shown.width(), kPictureBox.height() / shown.height());
    // The box measured in stage units. In the same example it is about 471.6 by 400, so some 80
    // units more than asked for are visible on the left and on the right.
    Size seen{kPictureBox.width() / scale, kPictureBox.height() / scale};
    auto stage = std::make_shared<View>();
    // The origin of the bounds does the shifting: the middle of the wanted part comes to lie in
    // the middle of the box, and pictures and scripts can go on using their own coordinates
    // without any conversion.
    stage->setBounds({shown.midX() - seen.width / 2, shown.midY() - seen.height / 2, seen.width, seen.height});
    stage->setCenter({kPictureBox.midX(), kPictureBox.midY()});
    stage->setTransform(AffineTransform::scale(scale, scale));
    // Scripts move pictures beyond the visible part. The now-playing playlist page at x 364 has
    // its centre at about 558 on a sheet 540 wide, and without clipping it would be drawn past the
    // edge.
    stage->setClipsToBounds(true);
    stage->setUserInteractionEnabled(false);
    return stage;
}

// Makes one button of the bottom row, ties it to the owner's action of the given name and connects
// it to the outlet through which a script can show or hide it.
std::shared_ptr<Button> tutorialButton(InterfaceFileOwner& owner, const Rect& frame, const char* title,
                                       const char* outlet, const char* action) {
    auto button = std::make_shared<Button>(frame, ButtonType::RoundedRect);
    button->setTitle(title, StateNormal);
    // Named as it reads, so a finger finds it before the covered controls of the same name.
    button->setAccessibilityLabel(title);
    // With no action of that name the button is still made and connected, but a tap on it does
    // nothing.
    if (auto run = owner.actionNamed(action)) button->addTarget(&owner, run, TouchUpInside);
    owner.connectOutlet(outlet, button);
    return button;
}

// Puts a sheet together from back to front: the empty accView, the stage with the pictures, the
// texts, then the buttons, so that the buttons lie on top. What each layer holds comes from the
// layout, except for the three buttons, which are the same for all tutorials.
std::shared_ptr<View> buildTutorial(InterfaceFileOwner& owner, const TutorialLayout& layout) {
    auto view = std::make_shared<View>(kTutorialSheet);
    auto accView = std::make_shared<View>(kTutorialSheet);
    accView->setUserInteractionEnabled(false);
    view->addSubview(accView);
    owner.connectOutlet("accView", accView);
    auto stage = tutorialStage(layout.shown);
    view->addSubview(stage);
    for (const PictureSpec& picture : layout.pictures) {
        // The layout gives no frame, only a centre; how large a picture is follows from the sizes
        // passed to its drawing function.
        auto image = std::make_shared<ImageView>(picture.draw());
        image->setCenter(picture.center);
        stage->addSubview(image);
        owner.connectOutlet(picture.outlet, image);
    }
    // These views all take the same band and are made without words. The words stand in the
    // script's texts under the same names, and the script has to hide one text before another
    // takes its place.
    for (const char* name : layout.texts) {
        auto text = std::make_shared<TextView>(kTextBand);
        text->setFont(Font::systemFontOfSize(12));
        text->setTextColor(kTutorialText);
        text->setBackgroundColor(Color::clear());
        text->setEditable(false);
        view->addSubview(text);
        owner.connectOutlet(name, text);
    }
    // The last two strings of each call are the outlet and the owner's action. The now-playing and
    // main-screen scripts hide and show backButton and nextButton but never touch exitButton, so
    // the tutorial can be left at any step.
    view->addSubview(tutorialButton(owner, {20, 584, 120, 30}, "Skip Help", "exitButton", "dismissMe"));
    view->addSubview(tutorialButton(owner, {300, 584, 100, 30}, "Back", "backButton", "goBack"));
    view->addSubview(tutorialButton(owner, {420, 584, 100, 30}, "Next", "nextButton", "showNextPage"));
    owner.connectOutlet("view", view);
    return view;
}

// The diameter is captured by value, since the returned function is kept in a static table and
// runs long after this call has ended. handOf does the same with its two values.
std::function<std::shared_ptr<DrawableImage>()> ringOf(double diameter) {
    return [diameter] { return P::ring(diameter); };
}

std::function<std::shared_ptr<DrawableImage>()> handOf(P::Pointing pointing, double length) {
    return [pointing, length] { return P::hand(pointing, length); };
}

// The visible part is fitted to what stands in it: the table, 300 by 290 around (160.5, 230.5),
// covers x 10.5 to 310.5, and the part runs from 5 to 316. The context menu starts 180 further
// right and reaches beyond it.
const TutorialLayout& contextLayout() {
    static const TutorialLayout layout{
        {{"imgTable", {160.5, 230.5},
          [] {
              return P::list({300, 290}, "Albums", {"Abbey Road", "Blue Train", "Kind of Blue", "Nevermind",
                                                    "OK Computer", "Pet Sounds", "Revolver", "Rumours", "Thriller"},
                             false);
          }},
         {"imgContextMenu", {340.5, 230.5},
          [] {
              return P::list({300, 290}, "Kind of Blue", {"Play Item", "Play Next", "Add to End", "Album Info", "Artist Info", "Lookup..."}, true);
          }},
         {"imgCircle1", {160.5, 230.5}, ringOf(24)},
         {"imgCircle2", {160, 230}, ringOf(40)},
         {"imgCircle3", {160, 230}, ringOf(58)},
         {"img1sec", {185, 338}, [] { return P::badge("1 sec"); }},
         {"imgHand", {160, 406}, handOf(P::Pointing::Up, 136)}},
        {"textIntro", "textPress", "textContextMenu"},
        {5, 80, 311, 400}};
    return layout;
}

// The three mode icons and both rings share one centre, so an icon can be exchanged for another
// without a move, and the rings, being later in the list, lie over whichever icon is visible.
const TutorialLayout& modeLayout() {
    static const TutorialLayout layout{
        {{"imgPhone", {160, 117}, [] { return P::phone({300, 200}, "Album", false); }},
         {"imgIconPlay", {200, 66.5}, [] { return P::modeIcon(P::PlayMode::Play); }},
         {"imgIconAdd", {200, 66.5}, [] { return P::modeIcon(P::PlayMode::Add); }},
         {"imgIconAddNext", {200, 66.5}, [] { return P::modeIcon(P::PlayMode::AddNext); }},
         {"imgCircle2", {200, 66.5}, ringOf(40)},
         {"imgCircle3", {200, 66.5}, ringOf(58)},
         {"imgHand", {297, 66.5}, handOf(P::Pointing::Left, 108)}},
        {"textIntro", "textIntro1", "textPlay", "textIntro2", "textAdd", "textAddNext"},
        {5, 10, 350, 212}};
    return layout;
}

// The rows in their playing and editing forms share centres, 246 for the first and 274 for the
// second, so switching the mode only swaps pictures. imgPlayerMove1 comes after the rows and the
// source and is therefore drawn over them when dragged. The part is 457 high in a box of 458, so
// this tutorial appears almost unscaled.
const TutorialLayout& multiPlayerLayout() {
    // Name and row are copied into the inner function, which outlives this helper's call; the name
    // is only a pointer, so it must be a string literal.
    auto player = [](const char* name, P::PlayerRow row) { return [=] { return P::playerRow(name, row); }; };
    static const TutorialLayout layout{
        {{"imgiPhonePlay", {160, 230}, [] { return P::phone({310, 400}, "Players", false); }},
         {"imgiPhoneEdit", {160, 230}, [] { return P::phone({310, 400}, "Players", true); }},
         {"imgEditOff", {278, 79}, [] { return P::barButton("Edit", false); }},
         {"imgEditOn", {278, 79}, [] { return P::barButton("Done", true); }},
         {"imgPlayerPlay1", {160, 246}, player("Living Room", P::PlayerRow::Playing)},
         {"imgPlayerPlay2", {160, 274}, player("Kitchen", P::PlayerRow::Playing)},
         {"imgPlayerEdit1", {160, 246}, player("Living Room", P::PlayerRow::Editing)},
         {"imgPlayerEdit2", {160, 274}, player("Kitchen", P::PlayerRow::Editing)},
         {"imgPlayerEmpty1", {160, 246}, player("", P::PlayerRow::Empty)},
         {"imgPlayerSynced", {160, 269.5}, player("Living Room", P::PlayerRow::Synced)},
         {"imgSource", {160, 315}, [] { return P::sourceRow("Other Music Source"); }},
         {"imgSourcePlayer", {160, 319.5}, player("Living Room", P::PlayerRow::Editing)},
         {"imgPlayerMove1", {160, 245}, player("Living Room", P::PlayerRow::Moving)},
         {"imgCheck1", {40, 246}, [] { return P::check(); }},
         {"imgCheck2", {40, 274}, [] { return P::check(); }},
         {"imgSyncButton", {80, 394}, [] { return P::barButton("Sync", false); }},
         {"imgUnSyncButton", {144, 394}, [] { return P::barButton("Unsync", false); }},
         {"imgSwitchPlayer", {240, 394}, [] { return P::barButton("Switch", false); }},
         {"imgCircle2", {202, 202}, ringOf(40)},
         {"imgCircle3", {202, 202}, ringOf(58)},
         {"imgHandRight", {308, 202}, handOf(P::Pointing::Left, 110)},
         {"imgHandBottom", {267, 376}, handOf(P::Pointing::Up, 106)}},
        {"textIntro", "textEditButton", "textEditToggle", "textDnDMS", "textMoveHandle", "textMoveSync",
         "textMoveToSource", "textMultiSelect", "textMSSync", "textMSSwitch"},
        {0, 25, 368, 457}};
    return layout;
}

// Each page has its grey and its black picture at the same centre, the black one later, so showing
// it covers the grey one. The centres 58, 160 and 262 are those of the script's intro step.
const TutorialLayout& nowPlayingLayout() {
    auto page = [](P::NowPlayingPage kind, bool current) { return [=] { return P::nowPlayingPage(kind, current); }; };
    static const TutorialLayout layout{
        {{"imgiPhone", {160, 273}, [] { return P::phone({140, 260}, "", false); }},
         {"imgPlayersGrey", {58, 273}, page(P::NowPlayingPage::Players, false)},
         {"imgPlayersBlack", {58, 273}, page(P::NowPlayingPage::Players, true)},
         {"imgCoverGrey", {160, 273}, page(P::NowPlayingPage::Cover, false)},
         {"imgCoverBlack", {160, 273}, page(P::NowPlayingPage::Cover, true)},
         {"imgPlaylistGrey", {262, 273}, page(P::NowPlayingPage::Playlist, false)},
         {"imgPlaylistBlack", {262, 273}, page(P::NowPlayingPage::Playlist, true)},
         {"imgHand", {28, 418}, handOf(P::Pointing::Up, 100)}},
        {"textIntro", "textCover", "textPlayers", "textPlaylist"},
        {-8, 138, 324, 334}};
    return layout;
}

// The rings and hands come last, so they are drawn over the screens, lists and popover they point
// at. The script sets the area, the popover, the rings and the hands to these same centres in its
// setUp and its first step, so moving one of them here alone has no lasting effect.
const TutorialLayout& padMainLayout() {
    static const TutorialLayout layout{
        // The tablet stands so that its header bar's halves, its current
        // title's cover and its search field lie where the finger touches.
        {{"dd_pad", {160, 140.5}, [] { return P::tablet(P::TabletScreen::HeaderBar); }},
         {"dd_area", {164.5, 55}, [] { return P::touchArea({96, 30}); }},
         {"dd_popover", {151.5, 127}, [] {
              return P::list({150, 120}, "Players", {"Living Room", "Kitchen", "Bedroom"}, true);
          }},
         {"st_pad", {160, 156.5}, [] { return P::tablet(P::TabletScreen::CurrentTitle); }},
         {"st_cover", {70.5, 215.5}, [] { return P::cover({60, 60}); }},
         {"st_menu", {150, 215}, [] {
              return P::list({160, 120}, "So What", {"Play Next", "Add to End", "Song Info"}, true);
          }},
         {"st_1sec", {100, 180}, [] { return P::badge("1 sec"); }},
         {"gs_pad", {160, 155}, [] { return P::tablet(P::TabletScreen::Search); }},
         {"gs_btn_local", {230, 74.5}, [] { return P::barButton("Global", false); }},
         {"gs_btn_global", {230, 74.5}, [] { return P::barButton("Global", true); }},
         {"gs_x", {120, 74.5}, [] { return P::searchField({170, 30}, "x"); }},
         {"gs_xy", {120, 74.5}, [] { return P::searchField({170, 30}, "xy"); }},
         {"gs_xyz", {120, 74.5}, [] { return P::searchField({170, 30}, "xyz"); }},
         {"gs_text_local", {120, 170}, [] {
              return P::list({200, 140}, "Local Search", {"Artists", "Albums", "Genres", "Titles"}, false);
          }},
         {"gs_text_global", {120, 170}, [] {
              return P::list({200, 140}, "Global Search", {"Music Library", "Radio", "Apps", "Online Music"}, false);
          }},
         {"dd_kreis2", {149, 57.5}, ringOf(40)},
         {"dd_kreis3", {149, 57.5}, ringOf(58)},
         {"hand_right", {290.5, 57.5}, handOf(P::Pointing::Left, 100)},
         {"hand_bottom", {70.5, 300.5}, handOf(P::Pointing::Up, 106)}},
        {"textIntro", "textMP", "textPL", "textSS", "textCM", "textSearch", "textSearchButton", "textSearchLocal",
         "textSearchGlobal"},
        {0, 20, 345, 340}};
    return layout;
}

}  // namespace

// Must run before the first tutorial is loaded by name. The work sits in the initialiser of a
// static, so it is done once however often this is called, also when two threads call it together.
void TutorialInterfaceFiles::registerAll() {
    static const bool registered = [] {
        // Registering builds nothing yet: the layout table is made when a tutorial of this name is
        // first loaded, and later loads reuse it with their own owner.
        InterfaceFile::registerBuilder("HVHContext", [](InterfaceFileOwner& owner) {
            return buildTutorial(owner, contextLayout());
        });
        InterfaceFile::registerBuilder("HVHModePad", [](InterfaceFileOwner& owner) {
            return buildTutorial(owner, modeLayout());
        });
        InterfaceFile::registerBuilder("HVHMultiPlayerPad", [](InterfaceFileOwner& owner) {
            return buildTutorial(owner, multiPlayerLayout());
        });
        InterfaceFile::registerBuilder("HVHNowPlaying", [](InterfaceFileOwner& owner) {
            return buildTutorial(owner, nowPlayingLayout());
        });
        InterfaceFile::registerBuilder("HVHPadMain", [](InterfaceFileOwner& owner) {
            return buildTutorial(owner, padMainLayout());
        });
        // The value itself means nothing; the lambda only has to return something for the static
        // to hold.
        return true;
    }();
    (void)registered;
}

}  // namespace hv
