#include "HVNPSaverCellContent.h"

#include <string>

#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/StringDrawing.h"

namespace hv {

namespace {

// The texts start this far in, beside the track's number.
constexpr double kSaverTextLeft = 50;
constexpr double kSaverNumberWidth = 40;

// One size of the row's drawing: the ordinary row's, or the playing track's.
struct SaverRowLook {
    double titleSize, titleMinimum, titleY;
    double numberSize, smallNumberSize, numberHeight;
    double textSize, albumY, artistY;
};

constexpr SaverRowLook kSaverOrdinaryRow{19, 17, 26, 19, 17, 32, 17, 50, 3};
constexpr SaverRowLook kSaverPlayingRow{34, 28, 53, 28, 20, 56, 28, 98, 16};

const Color kSaverArtistColor = Color::white(2.0 / 3);

}  // namespace

// The number's room grows to the playlist's largest number at the playing
// row's small size, the texts moving right by as much in every row, so
// that they stay in line with the playing row's.
void HVNPSaverCellContent::drawRect(GraphicsContext& context, const Rect&) {
    const SaverRowLook& look = current() ? kSaverPlayingRow : kSaverOrdinaryRow;
    const Value& track = dataset();
    double room = numberRoom(kSaverNumberWidth, *Font::boldSystemFontOfSize(kSaverPlayingRow.smallNumberSize));
    double textLeft = kSaverTextLeft + room - kSaverNumberWidth;
    double width = bounds().width() - textLeft;
    auto text = [&](const char* key) { return track[key].isString() ? track[key].stringValue() : std::string(); };
    context.setFillColor(Color::whiteColor());
    if (std::string title = text("title"); !title.empty()) {
        double shown = 0;
        drawAtPoint(context, title, {textLeft, look.titleY}, width, *Font::boldSystemFontOfSize(look.titleSize),
                    look.titleMinimum, &shown, LineBreakMode::MiddleTruncation, BaselineAdjustment::AlignBaselines);
    }
    std::string number = std::to_string(row() + 1);
    auto numberFont = Font::boldSystemFontOfSize(look.numberSize);
    if (sizeWithFont(number, *numberFont).width > kSaverNumberWidth)
        numberFont = Font::boldSystemFontOfSize(look.smallNumberSize);
    double numberTop = current() ? 91 - sizeWithFont(number, *numberFont).height : 26;
    drawInRect(context, number, {0, numberTop, room, look.numberHeight}, *numberFont,
               LineBreakMode::HeadTruncation, TextAlignment::Right);
    auto font = Font::systemFontOfSize(look.textSize);
    if (std::string album = text("album"); !album.empty())
        drawAtPoint(context, album, {textLeft, look.albumY}, width, *font, LineBreakMode::MiddleTruncation);
    context.setFillColor(kSaverArtistColor);
    if (std::string artist = text("artist"); !artist.empty())
        drawAtPoint(context, artist, {textLeft, look.artistY}, width, *font, LineBreakMode::MiddleTruncation);
}

}  // namespace hv
