/*
 * Lists the known servers with their players as one run of rows and moves the checked players to
 * the server of the tapped row. Each table call first turns the flat row number into a row path
 * through HVServer; the path's second entry, the kind, picks cell and height. No rows are kept
 * here: count, cells and taps each read the registry anew, with the same true flag, and must go on
 * doing so to agree on what a row number means.
 */
#include "MPAVSelectServer.h"

#include "NowPlayingViewController.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// Kinds are bit flags. A header that is also the last row belongs to a server shown without
// players, so it has a height and a head image of its own.
constexpr int kServerRowLastHeader = HVServer::kRowLast | HVServer::kRowHeader;
constexpr const char* kServerCellDouble = "ServerCellDouble";

// Being last makes no difference to a player's cell, and both headers share one cell whose image
// is chosen when it is filled. Other kinds, a bare kRowLast included, take the empty cell of the
// base class.
const char* serverCellIdentifier(int kind) {
    switch (kind) {
    case HVServer::kRowPlayer:
    case HVServer::kRowPlayer | HVServer::kRowLast:
        return MPBase::kServerPlayerCell;
    case HVServer::kRowHeader:
    case kServerRowLastHeader:
        return kServerCellDouble;
    default:
        return MPBase::kEmptyCell;
    }
}

// The server head images, stretched once per run.
const std::shared_ptr<DrawableImage>& serverHeadImage(bool withPlayers) {
    static const auto withThem = DrawableImage::imageNamed("MPserverhead.png")->stretchableImage(150, 22);
    static const auto without = DrawableImage::imageNamed("MPserverhead_ohne_player.png")->stretchableImage(150, 22);
    return withPlayers ? withThem : without;
}

}  // namespace

MPAVSelectServer::MPAVSelectServer(Value selections, NPUIMultiPlayer& multiplayer)
    : MPAVSelectBase(std::move(selections), multiplayer, StringTable::text("MUSICSOURCE", "Music Source"),
                     NowPlayingViewController::formatted(
                         "Please select the Music Source you want to switch the selected player(s) to.",
                         currentServerName())) {}

std::optional<IndexPath> MPAVSelectServer::rowPath(int row) const {
    return HVServer::indexPath4Row(row, &HVServer::registry(), true);
}

int MPAVSelectServer::numberOfRowsInSection(TableView&, int) {
    return HVServer::rowsInSelection(HVServer::registry(), true);
}

std::shared_ptr<TableViewCell> MPAVSelectServer::cellForRowAtIndexPath(TableView&, const IndexPath& path) {
    auto row = rowPath(path[1]);
    // The kind is the second entry, so a missing or shorter path must be caught before it is read;
    // such a row becomes an empty cell.
    return cellForKind(row && row->size() >= 2 ? serverCellIdentifier((*row)[1]) : kEmptyCell, row);
}

// Heights are chosen by the same kinds as the cells and have to change along with them. A header
// with players below is 48 high, one without is 52, and a bare kRowLast is 13.
double MPAVSelectServer::heightForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto row = rowPath(path[1]);
    int kind = row && row->size() >= 2 ? (*row)[1] : 0;
    switch (kind) {
    case HVServer::kRowPlayer:
    case HVServer::kRowPlayer | HVServer::kRowLast:
        return 53;
    case HVServer::kRowHeader:
        return serverHeaderHeight();
    case kServerRowLastHeader:
        return serverHeight();
    case HVServer::kRowLast:
        return 13;
    default:
        return table.isEditing() ? 52 : 2;
    }
}

HVPlayer* MPAVSelectServer::serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::player4IndexPath(rowPath, HVServer::registry(), true);
}

HVServer* MPAVSelectServer::server4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::server4IndexPath(rowPath, HVServer::registry(), true);
}

std::shared_ptr<TableViewCell> MPAVSelectServer::createCell(const std::string& identifier,
                                                           const std::optional<IndexPath>& rowPath) {
    if (identifier == kServerCellDouble) return createServerCellDouble(identifier);
    return MPAVSelectBase::createCell(identifier, rowPath);
}

// A reused cell is known by its identifier alone, so the filling is chosen by the same string that
// createCell built it from.
void MPAVSelectServer::configureCellOfKind(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    if (cell.reuseIdentifier() == kServerCellDouble)
        configureServerCellDouble(cell, rowPath);
    else
        MPAVSelectBase::configureCellOfKind(cell, rowPath);
}

std::shared_ptr<TableViewCell> MPAVSelectServer::createServerCellDouble(const std::string& identifier) {
    // The subtitle style supplies the detail label that carries the address below; both places use
    // that label without a test.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, identifier);
    cell->setBackgroundColor(Color::clear());
    cell->setOpaque(false);
    auto background = std::make_shared<ImageView>(cell->bounds());
    background->setTag(kBackgroundTag);
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The cell itself is clear here, unlike the shared kinds, and the colour lies on the image
    // view behind the labels.
    background->setBackgroundColor(cellBackgroundColor());
    cell->insertSubview(background, 0);
    cell->textLabel().setTextColor(Color::whiteColor());
    cell->textLabel().setFont(Font::boldSystemFontOfSize(14));
    castTextShadow(cell->textLabel(), Color::darkGray());
    cell->detailTextLabel()->setTextColor(Color::darkGray());
    return cell;
}

void MPAVSelectServer::configureServerCellDouble(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    HVServer* server = server4IndexPath(rowPath);
    if (!server) return;
    cell.textLabel().setText(server->name());
    cell.detailTextLabel()->setText(server->urlIdentity());
    if (ImageView* background = backgroundImageView(cell))
        background->setImage(serverHeadImage((*rowPath)[1] != kServerRowLastHeader));
}

// A row that yields no server moves nobody, but the picker still announces and closes.
void MPAVSelectServer::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    auto row = rowPath(path[1]);
    if (HVServer* server = row ? server4IndexPath(*row) : nullptr) moveCheckedPlayersTo(server);
    announceAndDismiss();
}

void MPAVSelectServer::moveCheckedPlayersTo(HVServer* server) {
    // A player without a server is connected by UDAP, one on another server is dropped to the
    // chosen one, and one already there is left alone.
    for (HVPlayer* player : checkedPlayers()) {
        if (!player->server())
            player->udapConnectTo(server);
        else if (player->server() != server)
            player->dropTo(server);
    }
}

}  // namespace hv
