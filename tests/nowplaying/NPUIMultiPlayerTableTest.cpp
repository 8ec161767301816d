// The players page's table: its row model against the player model, the
// headers and the title rows, on players of two fake servers.

#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Platform/Storage/UserDefaults.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "tests/nowplaying/LabelShadowSupport.h"
#include "tests/nowplaying/MultiPlayerTestSupport.h"

namespace hv {
namespace {

// Checks what the page answers as the table's data source and delegate against players, receivers
// and servers set up on the fake servers. Most tests ask the page directly for counts, row kinds,
// heights and headers, and read the cells where text or images matter. Row positions are written
// out as section and row, so they depend on the groups and servers each test creates: section 0
// holds the current server's groups, 1 the receivers and 2 the other servers. Tests that tap let
// time pass before checking rows that move.
class NPUIMultiPlayerTableTest : public MultiPlayerTest {
protected:
    // One expected row: its place, the kind of cell, and its height outside and during editing.
    struct Row {
        int section;
        int row;
        const char* identifier;
        double height;
        double editingHeight;
    };
    // The list must be complete, because its entries per section are compared with the page's row
    // counts before kinds and heights are checked. A section with no entries is expected to be
    // empty. Each row is then checked twice, with editing off and on, and the table is left out of
    // editing.
    void expectRows(const std::vector<Row>& rows) {
        for (int section = 0; section < 3; ++section) {
            int count = 0;
            // Each comparison adds 1 or 0, so the sum is the number of expected rows in this
            // section.
            for (const Row& row : rows) count += row.section == section;
            EXPECT_EQ(page().numberOfRowsInSection(table(), section), count) << "section " << section;
        }
        for (bool editing : {false, true}) {
            table().setEditing(editing, false);
            for (const Row& row : rows) {
                IndexPath path{row.section, row.row};
                std::string where = std::to_string(row.section) + "/" + std::to_string(row.row);
                EXPECT_EQ(page().identifierForRow(path), row.identifier) << where;
                EXPECT_EQ(page().heightForRowAtIndexPath(table(), path), editing ? row.editingHeight : row.height)
                    << where << (editing ? " editing" : "");
            }
        }
        table().setEditing(false, false);
    }
    // Gives null both when the section has no header and when the header has no label under the
    // name tag, so a test can assert on it before reading the text.
    Label* headerLabel(int section) {
        auto header = page().viewForHeaderInSection(table(), section);
        return header ? dynamic_cast<Label*>(header->viewWithTag(MPBase::kNameTag)) : nullptr;
    }
    static const Image* imageOf(const std::shared_ptr<DrawableImage>& image) {
        return image ? image->image().get() : nullptr;
    }
    static const Image* named(const std::string& name) { return imageOf(DrawableImage::imageNamed(name)); }
};

TEST_F(NPUIMultiPlayerTableTest, EachRowHasTheKindAndHeightOfWhatItShows) {
    HVPlayer* kitchen = player(1, "Kitchen");
    HVPlayer* study = player(2, "Study");
    HVPlayer* bath = player(3, "Bath");
    groupOf({study, bath});
    receiver(20, "Porch");
    auto b = otherServer();
    player(10, "Garden", b.get());
    // A third server that never answers: it has no players.
    auto silent = HVServer::initWithURLString("http://127.0.0.3:9/");
    makeCurrent(kitchen);
    openPage();

    // The sections hold 8, 1 and 5 rows. Editing lowers the current server's player rows from 64
    // to 53 and raises the last row of section 2 from 2 to 38; the other heights stay. A server
    // with players has a closing row of 13 after them, and the silent server has none.
    expectRows({
        // A group of one: spacer, title, its only player.
        {0, 0, "EmptyCell", 2, 2},
        {0, 1, "SyncedListCell", 24, 24},
        {0, 2, "PlayerCell", 64, 53},
        // A group of two.
        {0, 3, "EmptyCell", 2, 2},
        {0, 4, "SyncedListCell", 24, 24},
        {0, 5, "PlayerCell", 64, 53},
        {0, 6, "PlayerCell", 64, 53},
        {0, 7, "EmptyCell", 13, 13},
        {1, 0, "UnconPlayerCell", 53, 53},
        // Server B with its player and closing row, then the silent server.
        {2, 0, "ServerCell", 37, 37},
        {2, 1, "ServerPlayerCell", 53, 53},
        {2, 2, "EmptyCell", 13, 13},
        {2, 3, "ServerCell", 38, 38},
        {2, 4, "EmptyCell", 2, 38},
    });
    EXPECT_TRUE(row("Kitchen. Current player:"));
    EXPECT_TRUE(row("Bath. Player"));
    EXPECT_TRUE(row("Porch. Player"));
    EXPECT_TRUE(row("Garden. Player"));
    // Row 3 of section 2 belongs to the silent server, right after the three rows of server B.
    TableViewCell* withoutPlayers = table().cellForRowAtIndexPath({2, 3});
    ASSERT_TRUE(withoutPlayers);
    EXPECT_EQ(imageOf(tagged<ImageView>(withoutPlayers, MPBase::kBackgroundTag)->image()),
              imageOf(DrawableImage::imageNamed("MPserverhead_ohne_player.png")->stretchableImage(150, 0)))
        << "same pixels as the image without players";
}

TEST_F(NPUIMultiPlayerTableTest, WithoutGroupsReceiversOrShownServersTheSectionsShrink) {
    // With no current server, section 0 shrinks to its closing row and the fixture's server moves
    // to section 2, where it has no players to list.
    HVServer::setCurrentServer(nullptr);
    openPage();
    expectRows({{0, 0, "EmptyCell", 13, 13}, {2, 0, "ServerCell", 38, 38}, {2, 1, "EmptyCell", 2, 38}});
    EXPECT_EQ(page().titleForHeaderInSection(table(), 0), "No Server Found");
    EXPECT_EQ(page().heightForHeaderInSection(table(), 1), 0);
    EXPECT_EQ(page().viewForHeaderInSection(table(), 1), nullptr);

    // The header answers are expected to change at once, without a reload, so they must come from
    // the model and not from the last load.
    receiver(20, "Porch");
    EXPECT_EQ(page().titleForHeaderInSection(table(), 1), "Unconnected Players");
    EXPECT_EQ(page().heightForHeaderInSection(table(), 1), 36);
    ASSERT_TRUE(headerLabel(1));
    EXPECT_EQ(headerLabel(1)->text(), "Unconnected Players");

    // The setting is stored before a second page is created, and it is that new page which must
    // come up without server rows. Its view is asked for first, so that its table is loaded.
    AppState::add(Value::boolean(true), Value("hideServers"));
    auto hiding = std::make_shared<NPUIMultiPlayer>();
    hiding->view();
    EXPECT_EQ(hiding->numberOfRowsInSection(hiding->tableView(), 2), 0);
}

TEST_F(NPUIMultiPlayerTableTest, WakeOnLanShowsOnlyWhenOnAndLimitedToRequests) {
    struct Case {
        int flags;
        bool shown;
    };
    openPage();
    // Both bits are needed: 0x110 is 0x100 and 0x10 together, and either one alone keeps the
    // button hidden.
    for (Case c : {Case{0x110, true}, Case{0x100, false}, Case{0x10, false}, Case{0, false}}) {
        server->setUseWOL(c.flags);
        auto header = page().viewForHeaderInSection(table(), 0);
        ASSERT_TRUE(header);
        auto* wol = dynamic_cast<NPUIMultiStateButton*>(header->viewWithTag(MPBase::kHeaderWolTag));
        ASSERT_TRUE(wol);
        EXPECT_EQ(!wol->isHidden(), c.shown) << std::hex << c.flags;
        // The name starts at 45 to leave room for the button and moves back to 11 when the button
        // is hidden.
        EXPECT_EQ(headerLabel(0)->frame().origin.x, c.shown ? 45 : 11) << std::hex << c.flags;
        EXPECT_EQ(headerLabel(0)->text(), server->name());
    }
}

TEST_F(NPUIMultiPlayerTableTest, HidingTheOtherServersSurvivesARestart) {
    makeCurrent(player(1, "Kitchen"));
    auto b = otherServer();
    player(10, "Garden", b.get());
    player(11, "Shed", b.get());
    openPage();
    EXPECT_EQ(headerLabel(2)->text(), "Music Source");
    auto header = page().viewForHeaderInSection(table(), 2);
    auto* details = dynamic_cast<Button*>(header->viewWithTag(MPBase::kDetailsTag));
    ASSERT_TRUE(details);
    EXPECT_EQ(imageOf(details->imageForState(StateNormal)), named("DetailsUp.png"));
    // Server B's own row, Garden, Shed, the closing row after them and the section's last row make
    // five.
    ASSERT_EQ(table().numberOfRowsInSection(2), 5);

    // The same button hides and later shows the servers, so the pointer is kept and its image
    // checked again after the tap.
    ASSERT_TRUE(driver->tap(*details)) << driver->problem();
    advance(0.5);
    EXPECT_FALSE(page().showsServers());
    EXPECT_EQ(table().numberOfRowsInSection(2), 0) << "the batch took the rows out";
    EXPECT_EQ(imageOf(details->imageForState(StateNormal)), named("DetailsDown.png"));
    EXPECT_EQ(headerLabel(2)->accessibilityLabel(), "Other Music Sources. Hidden");

    // The defaults are read again from storage, so the new page sees what was really written and
    // not a value left in memory.
    UserDefaults::standard().reload();
    auto restarted = std::make_shared<NPUIMultiPlayer>();
    EXPECT_FALSE(restarted->showsServers());

    // The way back: the five rows return, the list scrolls to them, and the shown state must
    // survive the reload as well.
    ASSERT_TRUE(driver->tap(*details)) << driver->problem();
    advance(0.5);
    EXPECT_EQ(table().numberOfRowsInSection(2), 5);
    EXPECT_TRUE(driver->findByLabel("Garden. Player")) << "scrolled to the servers";
    UserDefaults::standard().reload();
    EXPECT_TRUE(std::make_shared<NPUIMultiPlayer>()->showsServers());
}

TEST_F(NPUIMultiPlayerTableTest, ATitleRowShowsWhatTheMasterPlaysAndItsButtonActsOnTheMaster) {
    struct Case {
        Value track;
        std::string mode;
        std::string text;
        std::string label;
    };
    HVPlayer* study = player(2, "Study");
    HVPlayer* bath = player(3, "Bath");
    groupOf({study, bath});
    // Bath is current but Study is the group's master. A title row that followed the current
    // player would therefore show the wrong track.
    makeCurrent(bath);
    // Title, artist and album are joined with " - " and followed by three spaces. A missing title
    // still leaves its separator, so the artist alone gives " - Tone   ". The spoken label puts
    // the play mode in front, except without a track, where it says so whatever the mode.
    const Case cases[] = {
        {Value::dictionary({{"title", "Sine"}, {"artist", "Tone"}, {"album", "Studies"}}), "play",
         "Sine - Tone - Studies   ", "Now Playing Sine - Tone - Studies   "},
        {Value::dictionary({{"artist", "Tone"}}), "pause", " - Tone   ", "Paused...  - Tone   "},
        {Value::dictionary({}), "play", "   ", "Nothing currently playing"},
    };
    openPage();
    for (const Case& c : cases) {
        study->setCurrentTrack(c.track);
        study->setMode(c.mode);
        advance(0.1);
        // The two players form the single group, so its title is row 1, after the spacer.
        TableViewCell* title = table().cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(title);
        EXPECT_EQ(title->textLabel().text(), c.text);
        EXPECT_EQ(title->accessibilityLabel(), c.label);
    }

    // Paused, the button offers to play. The command must go to Study, and Bath, though current,
    // must receive nothing.
    study->setMode("pause");
    advance(0.1);
    TableViewCell* title = table().cellForRowAtIndexPath({0, 1});
    auto* button = dynamic_cast<NPUIMultiStateButton*>(title->accessoryView().get());
    ASSERT_TRUE(button);
    forgetSent();
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    EXPECT_EQ(sent(study), std::vector<std::string>{"play"});
    EXPECT_TRUE(sent(bath).empty());
    // The label turns at once to the next action, without waiting for an answer from the server.
    EXPECT_EQ(button->accessibilityLabel(), "Pause");

    // The opposite direction on the same button: while playing, a tap sends "pause 1" and the
    // label becomes "Play".
    study->setMode("play");
    advance(0.1);
    forgetSent();
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    EXPECT_EQ(sent(study), std::vector<std::string>{"pause 1"});
    EXPECT_EQ(button->accessibilityLabel(), "Play");
}

// Every white text of the page stands on a shadow one point above it: dark
// grey under the headers, the server rows and the title rows, black under
// the players' names.
TEST_F(NPUIMultiPlayerTableTest, EveryTextStandsOnItsShadowOnePointAbove) {
    HVPlayer* kitchen = player(1, "KITCHEN");
    kitchen->setCurrentTrack(Value::dictionary({{"title", "THE END"}}));
    receiver(20, "PORCH");
    auto b = otherServer();
    player(10, "GARDEN", b.get());
    makeCurrent(kitchen);
    openPage();
    struct Case {
        const char* what;
        Label* label;
        Color shadow;
    };
    // Returns null for a row with no cell, so that the loop below fails on that case by name
    // instead of dereferencing nothing.
    auto cellLabel = [&](IndexPath path) {
        TableViewCell* cell = table().cellForRowAtIndexPath(path);
        return cell ? &cell->textLabel() : nullptr;
    };
    // The labels are gathered once, after the page is open, and used without a reload in between,
    // so the pointers stay good for the loop. The current player's name sits in a label of its
    // own, found by tag, while the other rows use the cell's text label.
    const Case cases[] = {
        {"current server's header", headerLabel(0), Color::darkGray()},
        {"receivers' header", headerLabel(1), Color::darkGray()},
        {"other servers' header", headerLabel(2), Color::darkGray()},
        {"server row", cellLabel({2, 0}), Color::darkGray()},
        {"title row", cellLabel({0, 1}), Color::darkGray()},
        {"server's player row", cellLabel({2, 1}), Color::black()},
        {"receiver row", cellLabel({1, 0}), Color::black()},
        {"player's name", tagged<Label>(row("KITCHEN. Current player:"), MPBase::kNameTag), Color::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.label);
        // A label without text draws nothing, so there would be no shadow to compare.
        ASSERT_FALSE(c.label->text().empty());
        expectShadowAbove(*c.label, c.shadow);
    }
}

}  // namespace
}  // namespace hv
