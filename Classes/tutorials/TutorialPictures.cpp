/*
 * Paints the tutorials' pictures with vector drawing calls, so that no image files are loaded
 * here. Each public method gives drawPicture a size in points and a function that paints inside
 * it; drawPicture runs that function once on a fresh surface and wraps the result as an image.
 * Coordinates start at the picture's top left with y growing downwards, and what is painted later
 * covers what was painted before, so the order of calls decides what stays visible. Pictures share
 * only the constants and helpers below; nothing is cached, and each call draws anew.
 */
#include "TutorialPictures.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "Classes/views/HovraColors.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/StringDrawing.h"

namespace hv {

namespace {

// Pixels per point, used for the surface's size, the context's scale and the image's scale alike;
// the three must agree or the picture comes out at the wrong size.
constexpr double kPictureScale = 2;
constexpr Size kTabletSize = TutorialPictures::kTabletSize;
// The header tells callers where the column, the title and the search field stand in the tablet,
// so these measures and its numbers have to change together.
constexpr double kTabletBezel = 12;
constexpr double kTabletColumn = 190;
constexpr double kTabletTitleHeight = 88;

const Color kSkin = Color::rgb255(241, 196, 160);
const Color kSkinOutline = Color::rgb255(150, 100, 70);
const Color kTouchRing = Color::rgb255(214, 40, 40);
// The alpha of 0.45 lets the part of the screen under the mark show through.
const Color kTouchArea = Color::rgb255(255, 220, 60, 0.45);
const Color kDeviceFrame = Color::rgb255(38, 40, 46);
const Color kScreenLight = HovraColors::paleBackground();
const Color kHeaderBlue = HovraColors::deepBlue();
const Color kMenuColumn = Color::rgb255(229, 238, 248);
const Color kRowLine = Color::rgb255(196, 206, 220);
const Color kRowText = Color::rgb255(52, 56, 66);
const Color kLightText = Color::whiteColor();
const Color kPopoverFrame = Color::rgb255(60, 70, 86);
const Color kBadgeFill = Color::rgb255(214, 40, 40);
const Color kCoverWarm = Color::rgb255(206, 122, 58);
const Color kCoverDeep = Color::rgb255(92, 40, 70);
const Color kModeIconFill = Color::rgb255(70, 82, 100);
const Color kCheckGreen = Color::rgb255(36, 150, 60);
const Color kPlayingGreen = Color::rgb255(60, 190, 90);
const Color kHandleGrey = Color::rgb255(150, 156, 166);
const Color kEmptyRow = Color::rgb255(215, 222, 232);
const Color kMovingShadow = Color::rgb255(0, 0, 0, 0.3);
const Color kSourceFill = Color::rgb255(205, 220, 240);
const Color kButtonFill = Color::rgb255(120, 140, 168);
const Color kButtonOn = Color::rgb255(40, 110, 210);
const Color kFieldFill = Color::whiteColor();
const Color kPageCurrent = Color::rgb255(30, 32, 38);
const Color kPageAside = Color::rgb255(150, 156, 166);

using Drawing = std::function<void(GraphicsContext&)>;

// The drawing runs before this returns, so it may use whatever lives as long as the call. Sizes
// are rounded up to whole pixels so that a fraction is not cut off: a width of 28.3 points gives
// 56.6, hence 57 pixels.
std::shared_ptr<DrawableImage> drawPicture(Size size, const Drawing& drawing) {
    auto surface = std::make_shared<CairoSurface>(int(std::ceil(size.width * kPictureScale)),
                                                  int(std::ceil(size.height * kPictureScale)));
    {
        // The inner scope ends the context's life before the image takes the surface. A new
        // context for each picture also keeps colours, line widths and transforms from leaking
        // into the next one.
        GraphicsContext context(*surface);
        context.scale(kPictureScale, kPictureScale);
        drawing(context);
    }
    return std::make_shared<DrawableImage>(surface, kPictureScale);
}

// Leaves its colour set as the fill colour, so a plain fillRect after it paints in that colour
// unless the caller sets another.
void fillRounded(GraphicsContext& context, const Rect& rect, double radius, const Color& color) {
    context.setFillColor(color);
    context.beginPath();
    context.addRoundedRect(rect, radius);
    context.fillPath();
}

// The line lies half on each side of the rectangle's edge. Callers that outline a whole picture
// therefore inset the rectangle by 0.5 for a 1-point line, which keeps its outer half inside the
// picture.
void strokeRounded(GraphicsContext& context, const Rect& rect, double radius, const Color& color, double width) {
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.beginPath();
    context.addRoundedRect(rect, radius);
    context.strokePath();
}

// The text takes its colour from the fill colour, which stays set afterwards. Text too wide for
// the box is cut at its end.
void writeText(GraphicsContext& context, const std::string& text, const Rect& box, double size, const Color& color,
               TextAlignment alignment = TextAlignment::Left, bool bold = false) {
    context.setFillColor(color);
    auto font = bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
    drawInRect(context, text, box, *font, LineBreakMode::TailTruncation, alignment);
}

// Rows under a top offset, each with its text and a line under it.
void drawRows(GraphicsContext& context, const Rect& area, const std::vector<std::string>& rows, double rowHeight) {
    for (size_t i = 0; i < rows.size(); ++i) {
        double top = area.minY() + double(i) * rowHeight;
        // A row that would cross the area's bottom is dropped along with those after it, never
        // drawn in part. With 28-point rows an area 113 high holds four (112), and a fifth would
        // need 140.
        if (top + rowHeight > area.maxY()) break;
        writeText(context, rows[i], {area.minX() + 8, top + rowHeight / 2 - 7, area.size.width - 16, 16}, 11, kRowText);
        context.setFillColor(kRowLine);
        context.fillRect({area.minX(), top + rowHeight - 1, area.size.width, 1});
    }
}

// The header bar over the menu column: the current playlist on its left
// half, the players on its right.
void drawHeaderBar(GraphicsContext& context, const Rect& column) {
    // The bar takes 30 of the column's height and the rows get the rest. In the tablet that is 201
    // - 30 = 171, enough for the five rows' 140.
    Rect bar{column.minX(), column.minY(), column.width(), 30};
    context.setFillColor(kHeaderBlue);
    context.fillRect(bar);
    double half = bar.width() / 2;
    writeText(context, "Playlist", {bar.minX(), bar.minY() + 8, half, 16}, 11, kLightText, TextAlignment::Center);
    writeText(context, "Players", {bar.midX(), bar.minY() + 8, half, 16}, 11, kLightText, TextAlignment::Center);
    context.setFillColor(kRowLine);
    context.fillRect({bar.midX(), bar.minY() + 6, 1, bar.height() - 12});
    drawRows(context, {column.minX(), bar.maxY(), column.width(), column.height() - 30},
             {"Artists", "Albums", "Genres", "Playlists", "Radio"}, 28);
}

// The menu column with the current title at its bottom, where the cover
// stands (its own picture goes over it).
void drawCurrentTitle(GraphicsContext& context, const Rect& column) {
    // The rows end where the title block begins: 201 - 88 = 113 points in the tablet, which just
    // holds the four rows of 28.
    Rect title{column.minX(), column.maxY() - kTabletTitleHeight, column.width(), kTabletTitleHeight};
    drawRows(context, {column.minX(), column.minY(), column.width(), title.minY() - column.minY()},
             {"Artists", "Albums", "Genres", "Playlists"}, 28);
    context.setFillColor(kHeaderBlue);
    context.fillRect(title);
    // Both texts start 100 points in, which leaves the block's left side free for the cover, and
    // end at 184 of the column's 190.
    writeText(context, "So What", {title.minX() + 100, title.minY() + 26, 84, 16}, 11, kLightText,
              TextAlignment::Left, true);
    writeText(context, "Miles Davis", {title.minX() + 100, title.minY() + 44, 84, 16}, 10, kLightText);
}

// The search bar across the top: the field over the menu column, the
// global search button's place beside it.
void drawSearchBar(GraphicsContext& context, const Rect& screen) {
    // The bar crosses the menu column and the pane beside it, so it has to be drawn after both
    // backgrounds.
    Rect bar{screen.minX(), screen.minY(), screen.width(), 40};
    context.setFillColor(kHeaderBlue);
    context.fillRect(bar);
    // With the screen starting at 12, 12 the field lands at 25, 17 in the tablet's picture, the
    // place the header names for laying a searchField picture over it.
    Rect field{bar.minX() + 13, bar.minY() + 5, 170, 30};
    fillRounded(context, field, field.height() / 2, kFieldFill);
    drawRows(context, {screen.minX(), bar.maxY(), kTabletColumn, screen.height() - 40},
             {"Artists", "Albums", "Genres", "Playlists", "Radio"}, 28);
}

}  // namespace

// The hand is described once, pointing up in a space 64 wide and `length` high, and turned for
// Left. Widths are fixed while heights follow the length: at 100 the finger runs from 1 to 51, the
// palm from 36 to 62, and the wrist is at 55, hidden behind the palm. The finger spans 25.5 to
// 38.5, so its middle is at 32, half the width, as the header promises for the tip.
std::shared_ptr<DrawableImage> TutorialPictures::hand(Pointing pointing, double length) {
    constexpr double kWidth = 64;
    Size size = pointing == Pointing::Up ? Size{kWidth, length} : Size{length, kWidth};
    return drawPicture(size, [pointing, length](GraphicsContext& context) {
        if (pointing == Pointing::Left) {
            // The upward hand turned a quarter to point left.
            context.translate(0, kWidth);
            // Together with the shift this takes a point (x, y) to (y, 64 - x). The fingertip at
            // (32, 1) goes to (1, 32), the middle of the left edge, and the arm's end goes to the
            // right edge.
            context.concat(AffineTransform{0, -1, 1, 0, 0, 0});
        }
        // The forearm slants off to the lower left, so what the finger
        // points at keeps its lower right (a badge, a menu) in sight.
        double wrist = length * 0.55;
        context.setFillColor(kSkin);
        context.beginPath();
        context.moveTo({20, wrist});
        context.addLineTo({44, wrist});
        context.addLineTo({22, length - 1});
        context.addLineTo({1, length - 1});
        context.closePath();
        context.fillPath();
        context.setStrokeColor(kSkinOutline);
        context.setLineWidth(1.2);
        context.beginPath();
        // Only the forearm's two long sides are stroked. The ends stay open, since the palm covers
        // the wrist and the arm is meant to run on past the picture's edge.
        context.moveTo({44, wrist});
        context.addLineTo({22, length - 1});
        context.moveTo({1, length - 1});
        context.addLineTo({20, wrist});
        context.strokePath();
        Rect palm{18, length * 0.36, 28, length * 0.26};
        Rect finger{25.5, 1, 13, length * 0.5};
        // Palm first, then finger, so that the finger's fill hides the palm's outline where the
        // two cross.
        for (const Rect& part : {palm, finger}) {
            fillRounded(context, part, 6.5, kSkin);
            strokeRounded(context, part, 6.5, kSkinOutline, 1.2);
        }
        // The finger's root, over the palm's outline.
        fillRounded(context, {27, length * 0.36 + 1, 10, 8}, 3, kSkin);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::ring(double diameter) {
    return drawPicture({diameter, diameter}, [diameter](GraphicsContext& context) {
        context.setStrokeColor(kTouchRing);
        context.setLineWidth(3);
        context.beginPath();
        // The radius stays 2 points short of the edge so that the 3-point line is not clipped: for
        // a diameter of 40 it is 18, and the line reaches out to 19.5 of the 20 available.
        context.addArc({diameter / 2, diameter / 2}, diameter / 2 - 2, 0, 2 * std::numbers::pi, false);
        context.strokePath();
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::touchArea(Size size) {
    return drawPicture(size, [size](GraphicsContext& context) {
        fillRounded(context, {{0, 0}, size}, 6, kTouchArea);
    });
}

// The frame is filled first and the screen laid over it, 276 x 201 at 12, 12. The column takes x
// from 12 to 202 and the pane the remaining 86 points up to 288. Both are painted before the
// switch, because each variant draws over them.
std::shared_ptr<DrawableImage> TutorialPictures::tablet(TabletScreen shown) {
    return drawPicture(kTabletSize, [shown](GraphicsContext& context) {
        fillRounded(context, {{0, 0}, kTabletSize}, 14, kDeviceFrame);
        Rect screen = Rect{{0, 0}, kTabletSize}.insetBy(kTabletBezel, kTabletBezel);
        Rect column{screen.minX(), screen.minY(), kTabletColumn, screen.height()};
        Rect pane{column.maxX(), screen.minY(), screen.maxX() - column.maxX(), screen.height()};
        context.setFillColor(kMenuColumn);
        context.fillRect(column);
        context.setFillColor(kScreenLight);
        context.fillRect(pane);
        // The pane's rows start 40 points down, exactly below the search bar, so that variant
        // covers none of them. The inset leaves 121 points of height, room for the four rows' 112.
        drawRows(context, pane.insetBy(0, 40), {"Kind of Blue", "So What", "Blue in Green", "All Blues"}, 28);
        switch (shown) {
            case TabletScreen::HeaderBar: drawHeaderBar(context, column); break;
            case TabletScreen::CurrentTitle: drawCurrentTitle(context, column); break;
            case TabletScreen::Search: drawSearchBar(context, screen); break;
        }
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::searchField(Size size, const std::string& typed) {
    return drawPicture(size, [size, typed](GraphicsContext& context) {
        Rect field{0, 0, size.width, size.height};
        // A radius of half the height makes the ends full half circles.
        fillRounded(context, field, size.height / 2, kFieldFill);
        strokeRounded(context, field.insetBy(0.5, 0.5), size.height / 2, kRowLine, 1);
        writeText(context, typed, {12, size.height / 2 - 8, size.width - 24, 18}, 13, kRowText);
    });
}

// A popover gets a 4-point frame and rounded corners, a table neither. The title bar takes 26
// points and drawRows drops what does not fit below it: a popover 120 high has 112 inside the
// frame and 86 for rows, so it shows three of 28. Callers have to choose the height to suit the
// number of rows.
std::shared_ptr<DrawableImage> TutorialPictures::list(Size size, const std::string& title,
                                                      const std::vector<std::string>& rows, bool popover) {
    return drawPicture(size, [=](GraphicsContext& context) {
        Rect whole{{0, 0}, size};
        if (popover) fillRounded(context, whole, 8, kPopoverFrame);
        Rect inner = popover ? whole.insetBy(4, 4) : whole;
        fillRounded(context, inner, popover ? 5 : 0, kScreenLight);
        // In a popover the title bar has the frame's colour, so the two run together and the inner
        // rectangle's rounded top corners disappear under it.
        context.setFillColor(popover ? kPopoverFrame : kHeaderBlue);
        context.fillRect({inner.minX(), inner.minY(), inner.size.width, 26});
        writeText(context, title, {inner.minX(), inner.minY() + 5, inner.size.width, 16}, 11, kLightText,
                  TextAlignment::Center, true);
        drawRows(context, {inner.minX(), inner.minY() + 26, inner.size.width, inner.size.height - 26}, rows, 28);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::badge(const std::string& text) {
    return drawPicture({44, 22}, [text](GraphicsContext& context) {
        fillRounded(context, {0, 0, 44, 22}, 11, kBadgeFill);
        writeText(context, text, {0, 3, 44, 16}, 11, kLightText, TextAlignment::Center, true);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::cover(Size size) {
    return drawPicture(size, [size](GraphicsContext& context) {
        fillRounded(context, {{0, 0}, size}, 3, kCoverDeep);
        context.setFillColor(kCoverWarm);
        context.beginPath();
        // The disc's radius is a third of the shorter side, so it stays inside a cover of any
        // proportions; 90 x 60 gives 20.
        context.addArc({size.width / 2, size.height / 2}, std::min(size.width, size.height) / 3, 0,
                       2 * std::numbers::pi, false);
        context.fillPath();
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::phone(Size size, const std::string& title, bool editing) {
    return drawPicture(size, [=](GraphicsContext& context) {
        fillRounded(context, {{0, 0}, size}, 18, kDeviceFrame);
        // The frame is 10 points wide at the sides and 34 at top and bottom. Only the screen's
        // background and title bar are painted here; rows have to be laid over it as pictures of
        // their own.
        Rect screen{10, 34, size.width - 20, size.height - 68};
        context.setFillColor(editing ? kEmptyRow : kScreenLight);
        context.fillRect(screen);
        context.setFillColor(kHeaderBlue);
        context.fillRect({screen.minX(), screen.minY(), screen.size.width, 30});
        writeText(context, title, {screen.minX(), screen.minY() + 7, screen.size.width, 16}, 12, kLightText,
                  TextAlignment::Center, true);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::modeIcon(PlayMode mode) {
    return drawPicture({32, 32}, [mode](GraphicsContext& context) {
        fillRounded(context, {0, 0, 32, 32}, 6, kModeIconFill);
        context.setFillColor(kLightText);
        context.beginPath();
        if (mode == PlayMode::Play) {
            // The triangle's box runs from 11 to 25, right of the middle, but its centre of mass
            // is at about 15.7, so it looks centred in the 32-point icon.
            context.moveTo({11, 8});
            context.addLineTo({25, 16});
            context.addLineTo({11, 24});
            context.closePath();
        } else {
            // A plus alone is centred at 16. For AddNext it moves to 12, spanning 5 to 19, which
            // makes room for the arrowhead from 22 to 28.
            double x = mode == PlayMode::Add ? 16 : 12;
            context.addRect({x - 7, 14.5, 14, 3});
            context.addRect({x - 1.5, 9, 3, 14});
            if (mode == PlayMode::AddNext) {
                context.moveTo({22, 10});
                context.addLineTo({28, 16});
                context.addLineTo({22, 22});
                context.closePath();
            }
        }
        // One fill paints whichever shapes the branches above put in the path.
        context.fillPath();
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::playerRow(const std::string& name, PlayerRow row) {
    return drawPicture({280, 28}, [=](GraphicsContext& context) {
        Rect whole{0, 0, 280, 28};
        if (row == PlayerRow::Moving) fillRounded(context, whole.offsetBy(2, 3), 4, kMovingShadow);
        fillRounded(context, whole, 4, row == PlayerRow::Empty ? kEmptyRow : kFieldFill);
        strokeRounded(context, whole.insetBy(0.5, 0.5), 4, kRowLine, 1);
        // An empty row is just its grey background and outline; the name is ignored.
        if (row == PlayerRow::Empty) return;
        std::string text = row == PlayerRow::Synced ? name + " + Kitchen" : name;
        // The text box runs from 30 to 230, between the playing triangle (10 to 20) and the handle
        // (250 to 270), so a long name is cut short before it reaches either.
        writeText(context, text, {30, 6, 200, 16}, 12, kRowText);
        if (row == PlayerRow::Playing) {
            context.setFillColor(kPlayingGreen);
            context.beginPath();
            context.moveTo({10, 8});
            context.addLineTo({20, 14});
            context.addLineTo({10, 20});
            context.closePath();
            context.fillPath();
        } else {
            // The handle a finger drags the row by.
            context.setFillColor(kHandleGrey);
            // Three bars, each 2 high, from 9 to 19, so the handle is centred on 14, the middle of
            // the row.
            for (double y : {9.0, 13.0, 17.0}) context.fillRect({250, y, 20, 2});
        }
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::sourceRow(const std::string& name) {
    // As wide as a player's row, 280 points, so the two line up when one is placed above the
    // other.
    return drawPicture({280, 26}, [name](GraphicsContext& context) {
        fillRounded(context, {0, 0, 280, 26}, 4, kSourceFill);
        writeText(context, name, {10, 5, 260, 16}, 12, kHeaderBlue, TextAlignment::Left, true);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::check() {
    return drawPicture({22, 22}, [](GraphicsContext& context) {
        context.setFillColor(kCheckGreen);
        context.beginPath();
        // A radius of 10 in a 22-point picture leaves a 1-point margin for the disc's smooth edge.
        context.addArc({11, 11}, 10, 0, 2 * std::numbers::pi, false);
        context.fillPath();
        context.setStrokeColor(kLightText);
        context.setLineWidth(2.5);
        // Rounds the tick's two free ends. The path is left open, as closing it would draw a third
        // side.
        context.setLineCap(LineCap::Round);
        context.beginPath();
        context.moveTo({6, 11.5});
        context.addLineTo({9.5, 15});
        context.addLineTo({16, 7.5});
        context.strokePath();
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::barButton(const std::string& title, bool highlighted) {
    // The size is fixed, so a title wider than 56 points is cut at its end.
    return drawPicture({56, 24}, [=](GraphicsContext& context) {
        fillRounded(context, {0, 0, 56, 24}, 5, highlighted ? kButtonOn : kButtonFill);
        writeText(context, title, {0, 4, 56, 16}, 11, kLightText, TextAlignment::Center, true);
    });
}

std::shared_ptr<DrawableImage> TutorialPictures::nowPlayingPage(NowPlayingPage page, bool current) {
    constexpr Size kPage{100, 170};
    return drawPicture(kPage, [=](GraphicsContext& context) {
        // One ink serves for the frame, the discs and the lines, so a page that is not current
        // fades as a whole.
        Color ink = current ? kPageCurrent : kPageAside;
        fillRounded(context, {{0, 0}, kPage}, 5, ink);
        Rect inner = Rect{{0, 0}, kPage}.insetBy(5, 5);
        context.setFillColor(current ? kScreenLight : kMenuColumn);
        context.fillRect(inner);
        if (page == NowPlayingPage::Cover) {
            // The cover is centred across the page, with 13 points on each side of its 74. This
            // page has no rows, hence the early return.
            fillRounded(context, {13, 40, 74, 74}, 3, current ? kCoverDeep : kPageAside);
            return;
        }
        context.setFillColor(ink);
        for (int i = 0; i < 7; ++i) {
            // Rows are 21 points apart, from 14 to 140; the last disc ends at 154, within the
            // inner area's bottom at 165.
            double top = 14 + i * 21;
            // A radius of half the side makes the square a disc. Its centre is 7 below the row's
            // top, as is that of the 4-point line beside it, which starts at 30 to clear the disc.
            if (page == NowPlayingPage::Players) fillRounded(context, {10, top, 14, 14}, 7, ink);
            context.fillRect({page == NowPlayingPage::Players ? 30.0 : 12.0, top + 5, 54, 4});
        }
    });
}

}  // namespace hv
