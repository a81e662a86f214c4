/*
 * Tests the character roster through a recording host. The fixture writes the demo figures to an
 * archive in a temporary folder, points the global archive and figure library at it and fixes the
 * random seed, so figures load by number and runs repeat. TestHost answers the roster from plain
 * fields that a test fills beforehand, and keeps what the roster reports in other fields that the
 * test reads afterwards. A test adds bodies, runs one or more roster operations, then compares the
 * bodies with the host's records. Bodies must be in the list before players are created, since the
 * new characters are compared with the first one.
 */
#include "world/wobbixs_man.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/character_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/typed_writer.h"
#include "tests/support/ring_figure.h"
#include "tests/support/temp_folder.h"
#include "tools/obj_lib.h"
#include "world/wob_figure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// A level as the roster sees it, with the match settings as plain slots and teams.
class TestHost final : public TWobbixsHost {
public:
    TWobbixWorld* World() override { return &WorldValue; }
    // The camera is the front of the list, so an emptied roster gives null here. Keeping the count
    // at the time of the call shows that the roster reports after a change: three additions leave
    // Listed at 3.
    void RosterChanged(const TWobbixsMan& roster) override {
        Camera = roster.Items.empty() ? nullptr : roster.Items.front().get();
        Listed = roster.Count();
    }
    void ForgetCharacter(TWobbix& character) override { Forgotten.push_back(&character); }
    TWobbix* CameraCharacter() const override { return Camera; }
    bool IsFreePlay() const override { return FreePlay; }
    std::string LevelKey() const override { return Key; }
    // Each index gives a different point, so a spawn position tells which index was asked for:
    // index 2 gives (200, 20).
    TMyPoint StartPoint(int32_t index) const override {
        return {100.0f * static_cast<float>(index), 10.0f * static_cast<float>(index)};
    }
    // Table and index go into separate bytes, so equal colours prove that both were the expected
    // ones. Table 3 with index 5 gives 0xFF000305. This holds while the index stays below 256.
    uint32_t SlotColour(int32_t table, int32_t index) const override {
        return 0xFF000000u | static_cast<uint32_t>(table) << 8 | static_cast<uint32_t>(index);
    }
    bool FallOutKills() const override { return FallOut; }
    bool GridBounds(TRosterBounds& bounds) const override {
        bounds = {0.0f, 0.0f, 1000.0f, 1000.0f};
        return true;
    }
    void SetFreePlayCount(int32_t count) override { FreePlayCount = count; }
    // Only the latest call is kept. Armed at 0 stands for no restart, so a test with several cases
    // has to zero it between them.
    void ArmRestart(int32_t steps, bool keepCheckpoint) override {
        Armed = steps;
        ArmKeeps = keepCheckpoint;
    }
    // One default slot remains for the first character, so the next computer slot gets index 1.
    void ResetMatchSettings() override { Slots.assign(1, TRosterSlot{}); }
    int32_t SlotCount() const override { return static_cast<int32_t>(Slots.size()); }
    // An index outside the list gives a default slot. SetSlotCharacter has no such check and needs
    // the index of an existing slot.
    TRosterSlot Slot(int32_t index) const override {
        return index >= 0 && index < SlotCount() ? Slots[static_cast<size_t>(index)] : TRosterSlot{};
    }
    void SetSlotCharacter(int32_t index, int32_t character) override {
        Slots[static_cast<size_t>(index)].CharacterIndex = character;
    }
    // The colour index is read before the slot is pushed, so it equals the new slot's own index:
    // with one slot present, the new one has colour 1 and 1 is returned.
    int32_t AddComputerSlot() override {
        TRosterSlot slot;
        slot.Computer = true;
        slot.ColourIndex = SlotCount();
        Slots.push_back(slot);
        return SlotCount() - 1;
    }
    int32_t TeamCount() const override { return static_cast<int32_t>(Teams.size()); }
    int32_t TeamMemberCount(int32_t team) const override {
        return static_cast<int32_t>(Teams[static_cast<size_t>(team)].size());
    }
    // A member is a slot index, not a character id. With teams {0, 2} and {1}, member 1 of team 0
    // is slot 2. Neither index is checked.
    int32_t TeamMember(int32_t team, int32_t member) const override {
        return Teams[static_cast<size_t>(team)][static_cast<size_t>(member)];
    }
    int32_t LocalSlot() const override { return Local; }
    void GiverGone(int32_t characterId) override { Gone.push_back(characterId); }
    void PlayDeathSound(TWobbix& character, const std::string& file) override {
        static_cast<void>(character);
        Sounds.push_back(file);
    }
    void AddSplash(const TSplashParticle& particle) override {
        static_cast<void>(particle);
        Splashes++;
    }

    TWobbixWorld WorldValue;
    TWobbix* Camera = nullptr;
    int32_t Listed = 0;
    std::vector<TWobbix*> Forgotten;
    bool FreePlay = true;
    std::string Key;
    bool FallOut = false;
    // -1 means that the roster has not set a count.
    int32_t FreePlayCount = -1;
    int32_t Armed = 0;
    bool ArmKeeps = false;
    std::vector<TRosterSlot> Slots{TRosterSlot{}};
    std::vector<std::vector<int32_t>> Teams;
    // -1 matches no slot, so no character counts as the local player's own unless a test sets
    // this.
    int32_t Local = -1;
    std::vector<int32_t> Gone;
    std::vector<std::string> Sounds;
    int32_t Splashes = 0;
};

// Gives the body a ring figure of n points and applies it at (x, y).
void GiveRing(TWobbix& body, int32_t n, float radius, float x, float y) {
    // The figure has to be given before it is applied, and the body is moved to its place last.
    test::GiveRingFigure(body, n, radius);
    body.ApplyFigure(true, 1.0f, true);
    body.PlaceAt(true, x, y);
}

// The demo figures in an archive set, so that figure numbers load as in the game.
class RosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are saved before the first assertion. A failed one leaves SetUp early, but
        // TearDown still runs and must have the right values to put back.
        SavedMassFile = MassFile;
        SavedObjLib = ObjLib;
        ASSERT_TRUE(datagen::AddDemoFigures(Archive));
        // The file name is appended directly to the root, so the root needs its closing slash.
        const std::string root = Folder.Path().string() + "/";
        // The archive is written before the two readers are created on the same folder.
        ASSERT_TRUE(Archive.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        Library = std::make_unique<TObjLib>(root);
        MassFile = Archives.get();
        ObjLib = Library.get();
        // Bursting draws random numbers; a fixed seed gives each test the same sequence.
        CurrentRandom().RandSeed = 12345;
    }
    void TearDown() override {
        // The globals are put back before the fixture's members are destroyed, so they never point
        // at a deleted archive or library.
        MassFile = SavedMassFile;
        ObjLib = SavedObjLib;
    }

    // A level-placed body of the demo figure of the material at (x, y).
    TWobbix& PlacedBody(int32_t material, float x, float y) {
        // The list holds its bodies through owning pointers, so this reference stays valid when
        // more bodies are added. It ends when the body is removed or the roster is cleared.
        TWobbix& body = *Roster.AddLevelBody();
        body.SetFigure(material);
        body.BaseFigureId = material;
        body.ApplyFigure(true, 1.0f, true);
        body.PlaceAt(true, x, y);
        return body;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the archive
    // readers that use it.
    test::TempFolder Folder{"roster"};
    datagen::ArchiveWriter Archive;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    TMassFile* SavedMassFile = nullptr;
    TObjLib* SavedObjLib = nullptr;
    // The roster is constructed with a reference to the host, so the host has to be declared
    // before it and is destroyed after it.
    TestHost Host;
    TWobbixsMan Roster{Host};
};

// ---- The list ----

TEST_F(RosterTest, LevelBodiesGoBeforeAddedOnesAndTheFirstStaysTheCameraCharacter) {
    TWobbix& first = *Roster.AddLevelBody();
    TWobbix& added = *Roster.AddBody();
    // The second level body comes after the added one in time but must precede it in the list,
    // which pushes the added body from index 1 to 2.
    TWobbix& second = *Roster.AddLevelBody();
    ASSERT_EQ(Roster.Count(), 3);
    EXPECT_EQ(Roster.At(0), &first);
    EXPECT_EQ(Roster.At(1), &second) << "inserted after the level-placed ones";
    EXPECT_EQ(Roster.At(2), &added);
    EXPECT_FALSE(added.LevelPlaced);
    EXPECT_EQ(Roster.LevelBodyCount(), 2);
    EXPECT_EQ(Roster.LevelBody(1), &second);
    EXPECT_EQ(Roster.LevelBody(2), nullptr);
    EXPECT_EQ(second.Id, 2) << "the count before it came";
    EXPECT_EQ(Roster.Current, &first) << "selected only while none was";
    EXPECT_EQ(Roster.CurrentIndex, 0);
    EXPECT_EQ(Host.Camera, &first);
    EXPECT_EQ(Host.Listed, 3);
    EXPECT_EQ(first.Level, &Host.WorldValue);
    EXPECT_EQ(first.Roster, &Roster);

    // The player index counts the participants before a character.
    first.Participant = true;
    added.Participant = true;
    EXPECT_EQ(first.PlayerIndex(), 0);
    // The second body is no participant, so only the first one counts before either of the later
    // two: both get 1, although they stand at indexes 1 and 2.
    EXPECT_EQ(second.PlayerIndex(), 1);
    EXPECT_EQ(added.PlayerIndex(), 1);

    EXPECT_FALSE(Roster.RemoveAt(0));
    // With three bodies, 3 is the first index past the end.
    EXPECT_FALSE(Roster.RemoveAt(3));
    EXPECT_EQ(Roster.Count(), 3) << "index 0 and indexes outside are never removed";
    EXPECT_TRUE(Host.Forgotten.empty());

    Roster.RemoveAt(1);
    EXPECT_EQ(Roster.Count(), 2);
    EXPECT_EQ(Roster.At(1), &added);
    ASSERT_EQ(Host.Forgotten.size(), 1u);
    EXPECT_EQ(Host.Forgotten[0], &second) << "the level forgets it before it goes";

    // Clearing also takes index 0, which RemoveAt refuses, and reports the empty list to the host.
    Roster.Clear();
    EXPECT_EQ(Roster.Count(), 0);
    EXPECT_EQ(Host.Camera, nullptr) << "no camera character is left";
    EXPECT_EQ(Roster.Current, nullptr);
}

// A removed body is destroyed, so a contact pointer left in another body would dangle. One vertex
// holds the piece as its current contact and another as its previous one, because both fields have
// to be cleared.
TEST_F(RosterTest, RemovingABodyClearsTheContactsOthersKeepOfIt) {
    TWobbix& first = PlacedBody(0, 0.0f, 0.0f);
    TWobbix* piece = Roster.AddBody();
    ASSERT_FALSE(first.Vertices.empty());
    first.Vertices[0].ContactBody = piece;
    first.Vertices[1].PrevContactBody = piece;
    // Only the added piece goes; the level-placed body stays, which leaves a count of 1.
    Roster.RemoveAdded();
    EXPECT_EQ(Roster.Count(), 1);
    EXPECT_EQ(first.Vertices[0].ContactBody, nullptr);
    EXPECT_EQ(first.Vertices[1].PrevContactBody, nullptr);
}

// ---- Creating the players ----

struct CreationCase {
    const char* Name;
    bool FreePlay;
    std::string Key;
    // Match only: the slots after the first (computer flag each) and the teams.
    std::vector<bool> Computers;
    std::vector<std::vector<int32_t>> Teams;
    // The expected total includes the first character: a match with two further slots gives 3.
    int32_t Characters;
};

TEST_F(RosterTest, CreatePlayersMakesTheCharactersOfFreePlayAndOfAMatch) {
    const std::vector<CreationCase> cases{
        {"logo", true, "LOGO", {}, {}, 9},
        {"tutorial", true, "TUTORIAL", {}, {}, 2},
        {"menu", true, "MENU", {}, {}, 4},
        {"match", false, "ARENA", {true, false}, {{0, 2}, {1}}, 3},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one fixture, so the roster, slots, teams and counters are set anew for
        // each.
        Roster.Clear();
        Host.FreePlay = c.FreePlay;
        Host.Key = c.Key;
        Host.Slots.assign(1, TRosterSlot{});
        for (size_t i = 0; i < c.Computers.size(); i++) {
            TRosterSlot slot;
            slot.Computer = c.Computers[i];
            slot.Skill = 3;
            // Slot 1 gets colour 4 and slot 2 gets colour 5. They differ from the slot indexes, so
            // a mix-up of the two would show.
            slot.ColourIndex = static_cast<int32_t>(i) + 4;
            Host.Slots.push_back(slot);
        }
        Host.Teams = c.Teams;
        // Back to -1, so that the match case can show that no free-play count is set.
        Host.FreePlayCount = -1;
        TWobbix& first = PlacedBody(0, 0.0f, 0.0f);
        // Both values are exact in binary, so the copies in the created characters can be compared
        // with plain equality.
        first.Skid = 0.25f;
        first.BaseStick = 0.5f;
        Roster.CreatePlayers();

        ASSERT_EQ(Roster.Count(), c.Characters);
        // Free play sets 2 whatever the number of characters, be it 9, 2 or 4.
        EXPECT_EQ(Host.FreePlayCount, c.FreePlay ? 2 : -1);
        for (int32_t i = 1; i < Roster.Count(); i++) {
            const TWobbix& body = *Roster.At(i);
            SCOPED_TRACE(i);
            EXPECT_TRUE(body.Participant);
            EXPECT_FALSE(body.LevelPlaced);
            EXPECT_EQ(body.FigureId, first.FigureId);
            EXPECT_EQ(body.Skid, 0.25f);
            EXPECT_EQ(body.BaseStick, 0.5f);
            EXPECT_EQ(Host.Slots[static_cast<size_t>(i)].CharacterIndex, i) << "the slot knows its character";
            EXPECT_EQ(body.SpawnX, 100.0f * static_cast<float>(i)) << "start point of its slot";
            if (c.FreePlay) {
                EXPECT_TRUE(body.Bot);
                EXPECT_EQ(body.BotSkill, 0);
                // The colour equals the index because the host gives a new computer slot its own
                // index as colour.
                EXPECT_EQ(body.ColorIndex, i);
            } else {
                // The case lists the slots after the first, so character 1 reads entry 0.
                EXPECT_EQ(body.Bot, c.Computers[static_cast<size_t>(i - 1)]);
                EXPECT_EQ(body.BotSkill, 3);
            }
        }
        if (c.FreePlay) {
            EXPECT_TRUE(first.Bot);
            EXPECT_EQ(first.ColorIndex, 0);
        } else {
            // Teams: the members take their slot's colour index, team and slot; participants the colours of
            // the level's tables.
            const TWobbix& third = *Roster.At(2);
            EXPECT_EQ(third.Team, 0);
            EXPECT_EQ(third.ColorIndex, 5);
            // No slot is local here, so the body colour comes from table 0 and the second colour
            // from table 3, both at the slot's colour index 5: 0xFF000005 and 0xFF000305.
            EXPECT_EQ(third.BodyColor, Host.SlotColour(0, 5));
            EXPECT_EQ(third.SecondColor, Host.SlotColour(3, 5));
            EXPECT_EQ(Roster.At(1)->Team, 1);
        }
    }
}

// Slot 0 is local with colour 6, and slot 2 is in its team. Slot 2 has colour 2 of its own but
// must show 6 from the team-mate table, 0xFF000106, while the local character gets 0xFF000206.
// Slot 1, in the other team, keeps its own colour 1 from table 0.
TEST_F(RosterTest, TheLocalPlayersTeamMatesShareItsColourOfTheTeamTables) {
    Host.FreePlay = false;
    Host.Slots.assign(3, TRosterSlot{});
    Host.Slots[0].ColourIndex = 6;
    Host.Slots[1].ColourIndex = 1;
    Host.Slots[2].ColourIndex = 2;
    Host.Teams = {{1}, {0, 2}};
    Host.Local = 0;
    // The table colours go to participants, so the first body is made one before the players are
    // created.
    PlacedBody(0, 0.0f, 0.0f).Participant = true;
    Roster.CreatePlayers();
    ASSERT_EQ(Roster.Count(), 3);
    EXPECT_EQ(Roster.At(0)->BodyColor, Host.SlotColour(2, 6)) << "own character: the own-colour table";
    EXPECT_EQ(Roster.At(2)->BodyColor, Host.SlotColour(1, 6)) << "team mate: the team-mate table";
    EXPECT_EQ(Roster.At(1)->BodyColor, Host.SlotColour(0, 1)) << "other team: its body colour";
}

TEST_F(RosterTest, RestartRemovesAddedBodiesAndCreatesThePlayersAgain) {
    Host.Key = "MENU";
    TWobbix& first = PlacedBody(0, 0.0f, 0.0f);
    Roster.CreatePlayers();
    ASSERT_EQ(Roster.Count(), 4);
    // The burst character stays in the list as a dead body, so three pieces raise the count from 4
    // to 7.
    Roster.Burst(Roster.At(3), 3, 0);
    EXPECT_EQ(Roster.Count(), 7);
    // Cleared by hand to show that the restart sets it again.
    first.Participant = false;
    Roster.Restart();
    // The pieces and the three created characters are removed, then three new ones are made. The
    // character that was burst is thus replaced by a living one.
    EXPECT_EQ(Roster.Count(), 4);
    EXPECT_EQ(Roster.At(0), &first);
    EXPECT_TRUE(first.Participant) << "a participant already when it is reset, as in every later run";
    for (int32_t i = 1; i < Roster.Count(); i++) {
        EXPECT_FALSE(Roster.At(i)->Dead) << i;
        EXPECT_GT(Roster.At(i)->Count, 0) << "reset takes the figure " << i;
    }
}

// ---- Deaths ----

struct DeathCase {
    const char* Name;
    int32_t Material;
    bool Participant;
    // Applied to the placed body just before the pass, to set up one cause of death.
    std::function<void(TWobbix&)> Harm;
    bool FallsOut;
    bool Dead;
    // The restart delay in steps that the host must receive, or 0 when no restart may be armed.
    int32_t Armed;
    // Pieces added by the burst.
    int32_t Pieces;
};

// Damage kills anyone, but running out of air and falling out kill only participants. A pop
// request bursts material 1 and leaves material 0 unharmed. A restart is armed only when a
// participant dies, with a separate delay for falling out.
TEST_F(RosterTest, DeathsKillBurstAndArmTheRestartForParticipantsOnly) {
    const auto drown = [](TWobbix& body) { body.Air = 0; };
    const auto damage = [](TWobbix& body) { body.Damage = 100.0f; };
    const auto pop = [](TWobbix& body) { body.PopRequest = true; };
    // The flag is false here, while PlacedBody passes true: the spawn point has to stay at (500,
    // 500) for the put-back check below. The new y of 2500 is far beyond the grid's limit of 1000.
    const auto fall = [](TWobbix& body) { body.PlaceAt(false, 500.0f, 2500.0f); };
    const std::vector<DeathCase> cases{
        {"drowned", 0, true, drown, false, true, DeathRestartDelay, 0},
        {"no air, not playing", 0, false, drown, false, false, 0, 0},
        {"damaged", 0, true, damage, false, true, DeathRestartDelay, 3},
        {"damaged, not playing", 3, false, damage, false, true, 0, 3},
        {"popped", 1, true, pop, false, true, DeathRestartDelay, 3},
        {"pop ignored by rubber", 0, true, pop, false, false, 0, 0},
        {"fell out", 0, true, fall, true, true, FallOutRestartDelay, 0},
        {"fell out, not playing", 0, false, fall, true, false, 0, 0},
    };
    Host.FallOut = true;
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Roster.Clear();
        Host.Armed = 0;
        Host.Sounds.clear();
        // This body takes index 0, so the one under test is not the first character.
        Roster.AddLevelBody();
        TWobbix& body = PlacedBody(c.Material, 500.0f, 500.0f);
        body.Participant = c.Participant;
        c.Harm(body);
        const int32_t before = Roster.Count();
        Roster.CheckDeaths();
        EXPECT_EQ(body.Dead, c.Dead);
        EXPECT_EQ(Host.Armed, c.Armed);
        // An armed restart must keep the checkpoint; cases that arm nothing pass through the
        // second condition.
        EXPECT_TRUE(Host.ArmKeeps || c.Armed == 0);
        if (c.Pieces > 0) {
            // Either 3 or 4 pieces are accepted, so the number in the case only tells whether
            // pieces are expected.
            EXPECT_GE(Roster.Count() - before, 3);
            EXPECT_LE(Roster.Count() - before, 4);
            EXPECT_FALSE(body.Visible);
        } else {
            EXPECT_EQ(Roster.Count(), before);
        }
        // A character that is not playing is moved back without dying, so no death sound may be
        // heard.
        if (c.FallsOut && !c.Participant) {
            EXPECT_FLOAT_EQ(body.CenterX, 500.0f) << "put back at its spawn point";
            EXPECT_FLOAT_EQ(body.CenterY, 500.0f);
            EXPECT_TRUE(Host.Sounds.empty());
        }
        if (c.FallsOut && c.Participant) {
            EXPECT_EQ(Host.Sounds, std::vector<std::string>{"FX\\Pad 4.ogg"});
        }
    }
}

// The body lies outside the grid and is damaged, so the first pass bursts it and its pieces appear
// outside as well. They join the list during that pass, which must not go on to them.
TEST_F(RosterTest, APassChecksOnlyTheCharactersItStartedWith) {
    Host.FallOut = true;
    Roster.AddLevelBody();
    TWobbix& body = PlacedBody(0, 500.0f, 2500.0f);
    body.Damage = 100.0f;
    Roster.CheckDeaths();
    ASSERT_GT(Roster.Count(), 2);
    // Indexes 0 and 1 are the first character and the burst body, so the pieces start at 2.
    for (int32_t i = 2; i < Roster.Count(); i++) {
        // The centre follows the vertices at the next step; here by hand.
        TWobbix& piece = *Roster.At(i);
        piece.UpdateCentre();
        EXPECT_FALSE(piece.Dead) << i;
        EXPECT_GT(piece.CenterY, 2000.0f) << "a piece out of the level waits for the next pass " << i;
    }
    Roster.CheckDeaths();
    for (int32_t i = 2; i < Roster.Count(); i++) {
        // 1000 is the limit of the host's grid, so a smaller y shows that the piece left its place
        // near 2500.
        EXPECT_LT(Roster.At(i)->CenterY, 1000.0f) << "and is put back then " << i;
    }
}

TEST_F(RosterTest, BurstCutsTheBodyIntoPiecesOfTheirOwnGroups) {
    Roster.AddLevelBody();
    TWobbix& body = *Roster.AddLevelBody();
    // The ring's point count is known here, which the check on the size of the pieces needs.
    GiveRing(body, 20, 40.0f, 300.0f, 300.0f);
    body.SetMaterial(0);
    ASSERT_EQ(body.Count, 20);
    Roster.Burst(&body, 3, 0);
    ASSERT_EQ(Roster.Count(), 5);
    for (int32_t i = 2; i < 5; i++) {
        const TWobbix& piece = *Roster.At(i);
        SCOPED_TRACE(i);
        // The count already includes the piece itself: the one at index 2 was made as the third
        // body and gets group 3. Each piece therefore has a group of its own.
        EXPECT_EQ(piece.CollisionGroup, i + 1) << "the count when the piece was made";
        EXPECT_EQ(piece.DefaultGroup, i + 1);
        EXPECT_EQ(piece.CompanionGroup, i + 1);
        EXPECT_EQ(piece.DefaultCompanionGroup, i + 1);
        // A third of 20 points is 6 whole points, and each piece must have more than that.
        EXPECT_GT(piece.Count, 6);
        EXPECT_FALSE(piece.LevelPlaced);
    }
    EXPECT_TRUE(body.Dead);
    EXPECT_FALSE(body.Visible);
    // Comparing the whole list shows that the host was told exactly once, with the id of the burst
    // body.
    EXPECT_EQ(Host.Gone, std::vector<int32_t>{body.Id});
}

TEST_F(RosterTest, BurstSplashesWaterBodiesAndLeavesNoPiecesOfMaterialFive) {
    Roster.AddLevelBody();
    TWobbix& water = PlacedBody(2, 0.0f, 0.0f);
    Roster.Burst(&water, 3, 2);
    EXPECT_EQ(Host.Splashes, SplashParticleCount);
    // The first character, the burst water body and its three pieces.
    EXPECT_EQ(Roster.Count(), 5);

    TWobbix& gel = PlacedBody(5, 0.0f, 0.0f);
    // Counted after the gel body is added, so that only pieces could change it.
    const int32_t before = Roster.Count();
    Roster.Burst(&gel, 3, 5);
    EXPECT_EQ(Roster.Count(), before) << "material 5 makes no pieces";
    EXPECT_TRUE(gel.Dead);
    EXPECT_FALSE(gel.Visible);
}

// The body is marked dead by hand, so Kill and Burst both have to return without effect. The timer
// value of 7 would change if the death were started again.
TEST_F(RosterTest, ADeadCharacterIsNeitherKilledNorBurstAgain) {
    Roster.AddLevelBody();
    TWobbix& body = PlacedBody(0, 0.0f, 0.0f);
    body.Dead = true;
    body.DeadTimer = 7;
    // A draw changes the seed, so an equal seed afterwards proves that the refused calls left the
    // random sequence alone.
    const uint32_t seed = CurrentRandom().RandSeed;
    Roster.Kill(&body, "FX\\Pad 4.ogg");
    Roster.Burst(&body, 3, 0);
    EXPECT_EQ(Roster.Count(), 2);
    EXPECT_EQ(body.DeadTimer, 7);
    EXPECT_TRUE(Host.Gone.empty());
    EXPECT_TRUE(Host.Sounds.empty());
    EXPECT_EQ(CurrentRandom().RandSeed, seed) << "nothing drawn";
}

// ---- Reading the level's characters ----

TEST_F(RosterTest, ReadFromLevelPlacesTheCharactersOfTheSectionWithTheirFigures) {
    datagen::CharacterRecord a;
    a.FigureId = 0;
    a.SpawnX = 150.0f;
    a.SpawnY = -20.0f;
    // The second record starts as a copy, so it shares the spawn height and differs only in the
    // fields set below.
    datagen::CharacterRecord b = a;
    b.FigureId = 1;
    b.SpawnX = 400.0f;
    // With its rolling-sound tables, so that a cut inside it still passes the count test.
    b.Marker = datagen::CharacterRollingSoundsMarker;
    const std::vector<datagen::CharacterRecord> records{a, b};
    datagen::TypedWriter writer;
    datagen::WriteCharacterSection(writer, records);
    std::vector<uint8_t> bytes = writer.Take();

    // An added body that must be gone after the read, or the count would be 3.
    Roster.AddBody();
    TMassFileStream stream("characters", bytes);
    ASSERT_TRUE(Roster.ReadFromLevel(stream));
    ASSERT_EQ(Roster.Count(), 2) << "the roster is emptied first";
    for (int32_t i = 0; i < 2; i++) {
        const TWobbix& body = *Roster.At(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(body.LevelPlaced);
        EXPECT_EQ(body.FigureId, records[static_cast<size_t>(i)].FigureId);
        EXPECT_GT(body.Count, 0) << "the figure's ring";
        EXPECT_EQ(body.Material, records[static_cast<size_t>(i)].FigureId) << "one demo figure per material";
        // The centre is compared with a tolerance, while the spawn point must match the record
        // exactly.
        EXPECT_NEAR(body.CenterX, records[static_cast<size_t>(i)].SpawnX, 1.0f);
        EXPECT_EQ(body.SpawnX, records[static_cast<size_t>(i)].SpawnX);
    }

    // A count the data cannot hold, and a section cut inside its second record.
    std::vector<uint8_t> inflated = bytes;
    // The section starts with its record count, low byte first, so a count of 2 becomes 0xFFFF, or
    // 65535.
    inflated[0] = 0xFF;
    inflated[1] = 0xFF;
    TMassFileStream big("characters", inflated);
    EXPECT_FALSE(Roster.ReadFromLevel(big));
    // The roster is emptied even when the count is refused, so the two characters of the good read
    // are gone.
    EXPECT_EQ(Roster.Count(), 0);
    std::vector<uint8_t> negative = bytes;
    // The highest byte of the count carries the sign, so this makes it negative.
    negative[3] = 0x80;
    TMassFileStream below("characters", negative);
    EXPECT_FALSE(Roster.ReadFromLevel(below));
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10);
    TMassFileStream shortened("characters", cut);
    EXPECT_FALSE(Roster.ReadFromLevel(shortened));
    // A refused count leaves an empty roster, but a failure inside a record keeps the characters
    // read before it. After false, the roster may thus be partly filled.
    EXPECT_EQ(Roster.Count(), 1) << "the first record stays, the cut one is refused";
}

} // namespace
} // namespace wx
