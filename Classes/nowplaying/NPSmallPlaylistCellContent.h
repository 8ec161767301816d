#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/UI/View.h"

namespace hv {

class DrawableImage;
class Font;

// The drawn text of one playlist row: the track dictionary, its index and
// whether it plays. The cell carries the spoken text, so the view is no
// accessibility element. The plain view draws nothing: each layout's
// refinement draws its own row. Main thread only.
class NPSmallPlaylistCellContent : public View {
public:
    explicit NPSmallPlaylistCellContent(const Rect& frame = {});
    std::string className() const override { return "NPSmallPlaylistCellContent"; }

    const Value& dataset() const { return dataset_; }
    void setDataset(const Value& track) { dataset_ = track; }
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    bool current() const { return current_; }
    void setCurrent(bool current) { current_ = current; }
    // The number of the playlist's last row: it sizes the room of every
    // row's number, so that each shows whole and the texts of all rows
    // stand in line.
    int lastNumber() const { return lastNumber_; }
    void setLastNumber(int number) { lastNumber_ = number; }

    // The mark beside the playing track ("currtrack.png").
    static std::shared_ptr<DrawableImage> currentTrackImage();

protected:
    // The width a row's number is right-aligned in: the layout's own room,
    // or wider where the playlist's largest number needs more in the font.
    double numberRoom(double room, const Font& font) const;

private:
    Value dataset_;
    int row_ = 0;
    bool current_ = false;
    int lastNumber_ = 0;
};

}  // namespace hv
