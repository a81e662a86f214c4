// Characters that touch exchange their stealable items under the match rule; the Buck makes the participants
// change places through a shape blend; a gate travel draws a body in; the spawn overlap test and the ring
// winding.

#include "world/wobbix.h"

#include "core/declars.h"
#include "support/ring_figure.h"
#include "world/boost.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// The level and the match as the characters and their boosts see them: the rule, the mode, who plays here,
// and a log of the lines, texts and events.
struct TExchangeWorld final : TWobbixWorld, TBoostWorld {
    int32_t MatchMode() const override { return Mode; }
    bool TeamPassing() const override { return Passing; }
    // With LocalHuman left null no character compares equal, so by default nobody counts as played
    // on this machine.
    bool IsLocalHuman(const TWobbix& character) const override { return &character == LocalHuman; }
    void QueueNarration(const std::string& file) override { Narration.push_back(file); }
    void MessageCharacters(const std::u16string& text, TWobbix* character, int32_t duration) override {
        static_cast<void>(text);
        static_cast<void>(duration);
        // Only the addressee is logged; a null entry stands for a text meant for every character.
        Texts.push_back(character);
    }
    void PlaySoundAtListener(const std::string& file) override { Sounds.push_back(file); }
    void ReportEvent(TGameEventKind kind, const TWobbix& body, int32_t value) override {
        Events.push_back({kind, body.Id, value});
    }
    // The same object answers as level world and as boost world, so both sides read one mode, one
    // passing rule and one log.
    TBoostWorld* BoostWorld() override { return this; }
    int32_t BodyCount() const override { return static_cast<int32_t>(Bodies.size()); }
    TWobbix* Body(int32_t index) override {
        // An index outside the roster gives null instead of reading past the vector.
        return index >= 0 && index < BodyCount() ? Bodies[static_cast<size_t>(index)] : nullptr;
    }

    int32_t CountEvents(TGameEventKind kind) const {
        return static_cast<int32_t>(
            std::count_if(Events.begin(), Events.end(), [kind](const TEvent& event) { return event.Kind == kind; }));
    }

    struct TEvent {
        TGameEventKind Kind;
        int32_t Id;
        int32_t Value;
    };
    int32_t Mode = MatchModeTouchLast;
    bool Passing = true;
    const TWobbix* LocalHuman = nullptr;
    // Bare pointers without ownership: the fixture, the test or the roster owns the bodies, and
    // the order here is the index order that Body() serves.
    std::vector<TWobbix*> Bodies;
    std::vector<std::string> Narration;
    std::vector<TWobbix*> Texts;
    std::vector<std::string> Sounds;
    std::vector<TEvent> Events;
};

// A round character of n vertices and radius 20 centred at (x, y), placed in the world's roster order.
std::unique_ptr<TWobbix> MakeBody(TExchangeWorld& world, float x, float y, int32_t n = 8) {
    // The Id is taken before the body joins the list, so the first body gets 1, the second 2, and
    // so on.
    auto body = std::make_unique<TWobbix>(&world, static_cast<int32_t>(world.Bodies.size()) + 1, 0, x, y, nullptr);
    test::GiveRingFigure(*body, n, 20.0f);
    body->PlaceAt(true, x, y);
    world.Bodies.push_back(body.get());
    return body;
}

// The seed after one draw of the run-time generator from seed.
uint32_t AfterOneDraw(uint32_t seed) {
    // Unsigned arithmetic wraps modulo 2^32, which is part of the generator; seed 1 gives
    // 134775814. Tests compare against this to prove that a step drew exactly once.
    return seed * 134775813u + 1u;
}

// Two participants on rival teams, A with Id and team 1, B with Id and team 2. They stand 100
// apart with radius 20, so nothing touches by itself: each test calls the exchange methods
// directly and chooses who is the toucher.
class ExchangeTest : public ::testing::Test {
protected:
    ExchangeTest() {
        // The random state is shared between tests, so it is put back first to keep a test
        // independent of those run before it.
        ResetRandomTable();
        Level.World = &World;
        A = MakeBody(World, 0.0f, 0.0f);
        B = MakeBody(World, 100.0f, 0.0f);
        for (TWobbix* body : {A.get(), B.get()}) {
            body->Participant = true;
            body->Team = body->Id;
            body->ColorIndex = body->Id;
        }
    }

    // A stealable level boost of the kind (a flag of team 0 for kind 20).
    TBoost& Item(int32_t kind, int32_t duration = 2000) {
        // Level owns the boost. Tests keep several of these references across later Add calls, so
        // TBoosts must keep its elements at fixed addresses.
        TBoost& boost = *Level.Add();
        boost.BoostKind = static_cast<uint8_t>(kind);
        boost.KindBlock[0] = static_cast<uint8_t>(kind);
        boost.Stealable = true;
        boost.Duration = duration;
        boost.Remaining = duration;
        return boost;
    }

    // The character holds a copy of the boost, and may be robbed at once.
    TBoost& Give(TWobbix& body, TBoost& boost) {
        TBoost* copy = Level.ApplyBoost(boost, body, false);
        EXPECT_NE(copy, nullptr);
        // Set after the copy is applied, so that a holder still cooling down from an earlier
        // exchange does not block the contact under test.
        body.ExchangeCooldown = 0;
        return *copy;
    }

    // Looks for the kind, not for one particular copy, since an item that changes hands may be a
    // new copy in the taker's list.
    static bool Holds(const TWobbix& body, int32_t kind) { return body.Boosts->FindKind(kind) != nullptr; }

    // Declaration order matters: members are destroyed in reverse, so the characters go before
    // Level, whose boosts their copies name as Source, and before World, whose address they were
    // given.
    TExchangeWorld World;
    TBoosts Level;
    std::unique_ptr<TWobbix> A;
    std::unique_ptr<TWobbix> B;
};

TEST_F(ExchangeTest, TheMatchRuleDecidesWhetherTouchingCharactersExchange) {
    // The touching character is A, on which ExchangeOnContact is called; the touched one is B,
    // which holds the item.
    struct Case {
        const char* What;
        bool Passing;
        int32_t Mode;
        bool SameTeam;
        bool TouchingParticipant;
        bool TouchedParticipant;
        bool Exchanges;
    };
    // Neighbouring rows differ in few inputs, so that each shows one part of the rule. Row two
    // refuses two participating team mates without passing; row four changes only the touched one
    // to a placed character, and the exchange goes through. In the diamond rows the result turns
    // on whether the toucher is a participant.
    const Case cases[] = {
        {"team mates under the passing rule", true, MatchModeTouchLast, true, true, true, true},
        {"team mates without it", false, MatchModeTouchLast, true, true, true, false},
        {"rivals without it", false, MatchModeTouchLast, false, true, true, true},
        {"a team mate touching a placed character", false, MatchModeTouchLast, true, true, false, true},
        {"a placed character touching in a diamond match", true, MatchModeDiamonds, false, false, true, false},
        {"a participant touching in a diamond match", true, MatchModeDiamonds, false, true, true, true},
        {"a placed character touching in another match", true, MatchModeFlags, false, false, true, true},
    };
    // Made once outside the loop: RemoveAll clears the characters' copies between the cases, while
    // the level boost stays to be given again.
    TBoost& secret = Item(BoostKindSecret);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        A->Boosts->RemoveAll();
        B->Boosts->RemoveAll();
        Give(*B, secret);
        // Give resets B alone. A case that exchanged leaves A cooling down too, and the next case
        // would then be refused for the wrong reason.
        A->ExchangeCooldown = 0;
        World.Passing = c.Passing;
        World.Mode = c.Mode;
        A->Team = 1;
        B->Team = c.SameTeam ? 1 : 2;
        A->Participant = c.TouchingParticipant;
        B->Participant = c.TouchedParticipant;
        EXPECT_EQ(A->ExchangeOnContact(B.get()), c.Exchanges);
        // The item must be in exactly one place, so A's holding and B's holding are checked as
        // opposites; this catches a lost copy as well as a doubled one.
        EXPECT_EQ(Holds(*A, BoostKindSecret), c.Exchanges);
        EXPECT_EQ(Holds(*B, BoostKindSecret), !c.Exchanges);
    }
}

TEST_F(ExchangeTest, AnItemReceivedIsNotHandedBackAndBothAreSafeFor105Steps) {
    TBoost& secret = Item(BoostKindSecret);
    TBoost& flag = Item(BoostKindFlag);
    Give(*B, secret);
    Give(*A, flag);
    // One call works both ways: A takes the Secret and B takes the flag, which is why two Steal
    // events are expected below.
    ASSERT_TRUE(A->ExchangeOnContact(B.get()));
    // Each has the other's item; the Secret did not go back.
    EXPECT_TRUE(Holds(*A, BoostKindSecret));
    EXPECT_FALSE(Holds(*A, BoostKindFlag));
    EXPECT_TRUE(Holds(*B, BoostKindFlag));
    EXPECT_FALSE(Holds(*B, BoostKindSecret));
    // The new holder's copy still names the level boost it came from, not the copy it was taken
    // from.
    EXPECT_EQ(A->Boosts->FindKind(BoostKindSecret)->Source, &secret);
    EXPECT_EQ(World.CountEvents(TGameEventKind::Steal), 2);

    // The touch goes on: nothing changes hands until the cooldown has run out in the characters' steps.
    EXPECT_EQ(A->ExchangeCooldown, 105);
    EXPECT_EQ(B->ExchangeCooldown, 105);
    // The contact is tried before the updates, so step 1 sees a cooldown of 105 and step 105 sees
    // 1. The last pair of updates brings it to 0, and the contact after the loop succeeds.
    for (int32_t step = 1; step <= 105; ++step) {
        EXPECT_FALSE(B->ExchangeOnContact(A.get())) << "step " << step;
        A->Update();
        B->Update();
    }
    // B is the toucher this time, yet both items return, as the exchange runs in both directions
    // whoever starts it.
    EXPECT_TRUE(B->ExchangeOnContact(A.get()));
    EXPECT_TRUE(Holds(*B, BoostKindSecret));
    EXPECT_TRUE(Holds(*A, BoostKindFlag));
}

TEST_F(ExchangeTest, AnAcidCoatKeepsItsHolderFromBeingRobbedButNotFromRobbing) {
    TBoost& secret = Item(BoostKindSecret);
    TBoost& flag = Item(BoostKindFlag);
    TBoost& coat = Item(BoostKindAcidCoat);
    // Taken out of the stealable items, so that the coat cannot itself be carried off and confuse
    // what the refusal proves.
    coat.Stealable = false;
    Give(*B, secret);
    Give(*B, coat);
    // A holds nothing yet, so the Secret is the one thing that could move, and the coat alone
    // keeps it with B.
    EXPECT_FALSE(A->ExchangeOnContact(B.get()));
    EXPECT_TRUE(Holds(*B, BoostKindSecret));

    // The coat changes sides: its holder now robs, and keeps its own item.
    B->Boosts->RemoveAll();
    // RemoveAll dropped B's Secret together with the coat, so the Secret has to be given afresh.
    Give(*B, secret);
    Give(*A, coat);
    Give(*A, flag);
    // The return value is true although items move one way only: one successful take is enough.
    EXPECT_TRUE(A->ExchangeOnContact(B.get()));
    EXPECT_TRUE(Holds(*A, BoostKindSecret));
    EXPECT_TRUE(Holds(*A, BoostKindFlag));
    EXPECT_FALSE(Holds(*B, BoostKindFlag));
}

TEST_F(ExchangeTest, ARunningEffectTakenOverGrowsByTheRobbedCopysDurationAndIsNotHandedBack) {
    // The three times are chosen so that the sum shows which value was added: the level boost has
    // 600, the robbed copy a Duration of 300 and a Remaining of 250.
    TBoost& diver = Item(BoostKindDiver, 600);
    TBoost& own = Give(*A, diver);
    own.Remaining = 100;
    TBoost& robbed = Give(*B, diver);
    robbed.Duration = 300;
    robbed.Remaining = 250;
    // Called directly, without the match rule that ExchangeOnContact applies first; only the
    // transfer itself is under test.
    ASSERT_TRUE(A->ExchangeItems(*B));
    EXPECT_FALSE(Holds(*B, BoostKindDiver));
    // Two running copies of one kind merge into the taker's copy rather than standing side by
    // side.
    ASSERT_EQ(A->Boosts->CountKind(BoostKindDiver), 1);
    // 100 left plus the robbed copy's Duration of 300 gives 400. Adding its Remaining would give
    // 350, and adding the level boost's Duration 700.
    EXPECT_EQ(own.Remaining, 400);
    EXPECT_EQ(diver.Duration, 600) << "the level boost keeps its own time";
    EXPECT_EQ(diver.Remaining, 600);
}

TEST_F(ExchangeTest, WhetherTheRobbedOneIsPlayedHereChangesItsLinesButNeverTheDraws) {
    // B loses a flag and the Secret, then takes the Secret back; its Secret counter grows only where B is
    // played, so that it has seen the Secret change hands six times on that machine alone.
    std::vector<int32_t> positions;
    // The same sequence runs twice and differs only in who is played here. Machines in one match
    // must draw alike, so the number of table draws may not depend on that.
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "robbed one played here" : "robbed one played elsewhere");
        // Both runs start at the same table position and seed, otherwise the two counts could not
        // be compared.
        ResetRandomTable();
        A->Boosts->RemoveAll();
        B->Boosts->RemoveAll();
        Give(*B, Item(BoostKindFlag));
        Give(*B, Item(BoostKindSecret));
        World.LocalHuman = local ? B.get() : nullptr;
        // One below the sixth change, so that the first exchange takes the counter to 6 in the
        // local run while it stays at 5 in the other.
        B->SecretCounter = 5;
        // Both runs start with the voices free, so that the laughs and purrs of the takes draw alike.
        for (TWobbix* body : {A.get(), B.get()}) {
            body->LaughCooldown = 0;
            body->PurrCooldown = 0;
        }
        World.Narration.clear();
        World.Texts.clear();
        const int32_t before = CurrentRandom().TablePosition;
        ASSERT_TRUE(A->ExchangeItems(*B));
        EXPECT_EQ(B->SecretCounter, local ? 6 : 5);
        // Two lines where B is played, one for each item lost, and none elsewhere.
        EXPECT_EQ(World.Narration.size(), local ? 2u : 0u);
        EXPECT_EQ(std::count(World.Texts.begin(), World.Texts.end(), B.get()), local ? 2 : 0);
        // The exchange has just put both on cooldown; clearing it gives the take-back the footing
        // of a fresh touch.
        A->ExchangeCooldown = 0;
        B->ExchangeCooldown = 0;
        // TakeItemFrom wants the item's index in the giver's list, so the copy is first found by
        // kind and then turned into its index.
        ASSERT_NE(B->TakeItemFrom(*A, A->Boosts->IndexOf(A->Boosts->FindKind(BoostKindSecret))), nullptr);
        // The distance moved is stored, not the position, so it counts just the draws between the
        // two readings.
        positions.push_back(CurrentRandom().TablePosition - before);
    }
    EXPECT_EQ(positions[0], positions[1]);
}

TEST_F(ExchangeTest, ABlendingCharacterNeitherTakesNorGives) {
    Give(*B, Item(BoostKindSecret));
    for (TWobbix* blending : {A.get(), B.get()}) {
        // A blend onto the body's own shape always has a matching vertex count, so it starts
        // without needing a third character.
        blending->StartShapeBlend(*blending);
        ASSERT_TRUE(blending->Blending);
        // With the Secret at B, either call could move it, so each blending character is tried as
        // toucher and as touched.
        EXPECT_FALSE(A->ExchangeOnContact(B.get()));
        EXPECT_FALSE(B->ExchangeOnContact(A.get()));
        // Ended by hand, so that in the second pass B is the only one blending.
        blending->Blending = false;
    }
    EXPECT_TRUE(Holds(*B, BoostKindSecret));
}

TEST_F(ExchangeTest, AFinishedRacerDropsItsCopiesAndLeavesTheOthersGroup) {
    Give(*A, Item(BoostKindFlag));
    A->FinishRace();
    EXPECT_TRUE(A->Finished);
    EXPECT_EQ(A->Boosts->Count(), 0);
    EXPECT_EQ(A->CollisionGroup, FinishedCollisionGroup);
    // FinishRace leaves a group check for the next step. The Update below runs it, and it must not
    // put the racer back into the others' group.
    EXPECT_TRUE(A->GroupCheckPending);
    A->Update();
    EXPECT_EQ(A->CollisionGroup, FinishedCollisionGroup) << "the group check keeps it apart";
}

// ---- The position exchange of the roster ----

class TExchangeRosterHost final : public TWobbixsHost {
public:
    TWobbixWorld* World() override { return &WorldValue; }
    // Records each character the roster asks about, so a test can tell a skipped pickup check from
    // one that ran.
    void CheckBoostPickups(TWobbix& character) override { PickedUp.push_back(&character); }
    TExchangeWorld WorldValue;
    std::vector<TWobbix*> PickedUp;
};

class PositionExchangeTest : public ::testing::Test {
protected:
    // n participants of 8 vertices in a row, 100 apart in the air.
    void AddParticipants(int32_t n) {
        // The roster owns these bodies and the world merely lists them, in the same order, so
        // index i means the same participant in both.
        for (int32_t i = 0; i < n; ++i) {
            TWobbix& body = *Roster.AddBody();
            test::GiveRingFigure(body, 8, 20.0f);
            // Y grows downwards, so -300 is above the origin and a falling body's CenterY
            // increases.
            body.PlaceAt(true, 100.0f * static_cast<float>(i), -300.0f);
            body.Participant = true;
            Host.WorldValue.Bodies.push_back(&body);
        }
    }

    // The participant whose shape the blend of participant i ends on.
    int32_t PartnerOf(int32_t i) const {
        // The bodies share one figure and stand 100 apart, so the position of vertex 0 identifies
        // its owner. The exact float comparison works because a blend stores the partner's
        // coordinates unchanged. The result is -1 when no participant matches.
        const TWobbix& body = *Roster.Player(i);
        for (int32_t j = 0; j < Roster.PlayerCount(); ++j) {
            const TWobbix& other = *Roster.Player(j);
            if (body.BlendTo[0].X == other.Vertices[0].X && body.BlendTo[0].Y == other.Vertices[0].Y) {
                return j;
            }
        }
        return -1;
    }

    TExchangeRosterHost Host;
    TWobbixsMan Roster{Host};
};

TEST_F(PositionExchangeTest, EveryParticipantOfTwoToNineBlendsIntoAnotherOnesPlace) {
    for (int32_t n = 2; n <= 9; ++n) {
        Roster.Clear();
        // The world's list would otherwise keep pointing at the bodies the roster has just
        // dropped.
        Host.WorldValue.Bodies.clear();
        AddParticipants(n);
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(std::to_string(n) + " participants, seed " + std::to_string(seed));
            CurrentRandom().RandSeed = seed;
            Host.WorldValue.Events.clear();
            // Each seed starts a new exchange over blends still under way. No step runs in
            // between, so the vertices never leave their first places and PartnerOf can keep
            // comparing against them.
            Roster.ExchangePositions();
            EXPECT_EQ(Host.WorldValue.CountEvents(TGameEventKind::Exchange), n);
            std::vector<int32_t> partners;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(Roster.Player(i)->Blending);
                partners.push_back(PartnerOf(i));
                // Nobody may draw its own place; with two participants this leaves a plain swap as
                // the single possible result.
                ASSERT_NE(partners.back(), i);
            }
            std::sort(partners.begin(), partners.end());
            // unique finds equal neighbours only, hence the sort before it. For three participants
            // {1, 2, 0} sorts to {0, 1, 2} and passes, while {1, 0, 0} sorts to {0, 0, 1} and
            // fails.
            EXPECT_EQ(std::unique(partners.begin(), partners.end()), partners.end()) << "each place is taken once";
        }
    }
    const TExchangeWorld& world = Host.WorldValue;
    EXPECT_EQ(world.Sounds.back(), "Pinks2\\teleport2.ogg");
    // rfind with position 0 tests for a prefix, so the ending of the file name is left open.
    EXPECT_EQ(world.Narration.back().rfind("Dubb\\OnTake_Exchange", 0), 0u);
    EXPECT_EQ(world.Texts.back(), nullptr) << "the text shows over every character";
}

TEST_F(PositionExchangeTest, ASingleParticipantStaysInPlaceWhileItsMotionStopsForTheBlend) {
    AddParticipants(1);
    TWobbix& body = *Roster.Player(0);
    // With no partner to be found the body still blends, onto its own shape, which stops its
    // motion without moving it.
    Roster.ExchangePositions();
    ASSERT_TRUE(body.Blending);
    const float startY = body.CenterY;
    for (int32_t step = 1; step <= 100; ++step) {
        // Asked before the step, so that the body is still blending at each of the 100 calls,
        // including the last; none of them may reach the host.
        Roster.CheckPickups();
        body.Update();
        ASSERT_EQ(body.CenterY, startY) << "step " << step;
    }
    EXPECT_TRUE(Host.PickedUp.empty());
    EXPECT_FALSE(body.Blending);
    // The blend ended in the hundredth step, so these are the first steps with motion of its own.
    body.Update();
    body.Update();
    EXPECT_GT(body.CenterY, startY) << "it falls again";
    Roster.CheckPickups();
    EXPECT_EQ(Host.PickedUp.size(), 1u);
}

TEST_F(PositionExchangeTest, ABlendEndsOnThePartnersShapeAndKeepsOnlyTheEarlyStepsOfTheBodysOwnStep) {
    AddParticipants(2);
    TWobbix& body = *Roster.At(0);
    const TWobbix& partner = *Roster.At(1);
    // Not a participant, so that its step makes no idle draws of its own.
    body.Participant = false;
    // Started directly rather than through the roster, so that only this body blends and the
    // partner, which is never stepped, keeps the shape to be compared at the end.
    body.StartShapeBlend(partner);
    // Runs out within the first 10 of the 100 steps, which shows that the cooldown goes on
    // counting during a blend.
    body.ExchangeCooldown = 10;
    for (int32_t step = 1; step <= 100; ++step) {
        const uint32_t seed = CurrentRandom().RandSeed;
        body.Update();
        // The step makes its first draw and counts the cooldown, then the blend stands in for the motion.
        ASSERT_EQ(CurrentRandom().RandSeed, AfterOneDraw(seed)) << "step " << step;
    }
    EXPECT_EQ(body.ExchangeCooldown, 0);
    EXPECT_FALSE(body.Blending);
    for (size_t i = 0; i < body.Vertices.size(); ++i) {
        // Compared exactly: the last step must land on the target, not merely near it.
        EXPECT_EQ(body.Vertices[i].X, partner.Vertices[i].X);
        EXPECT_EQ(body.Vertices[i].Y, partner.Vertices[i].Y);
        // No speed may gather while the blend replaces the motion, or the body would jump off when
        // it ends.
        EXPECT_EQ(body.Vertices[i].VelY, 0.0f);
    }
    EXPECT_FLOAT_EQ(body.CenterX, partner.CenterX) << "the centre follows the blend";
}

TEST_F(PositionExchangeTest, ABodyWithAnotherVertexCountDoesNotBlend) {
    AddParticipants(1);
    TWobbix& other = *Roster.AddBody();
    // Twelve vertices against the body's eight. A blend leads vertex i to the partner's vertex i,
    // so rings of unequal size have no pairing and the request is ignored.
    test::GiveRingFigure(other, 12, 20.0f);
    other.PlaceAt(true, 500.0f, 0.0f);
    TWobbix& body = *Roster.Player(0);
    body.StartShapeBlend(other);
    EXPECT_FALSE(body.Blending);
    // Also false when stepped by hand: with no blend under way the step reports that it did
    // nothing, and the normal motion may run.
    EXPECT_FALSE(body.ShapeBlendStep());
}

// ---- Gate travel, spawn overlap and ring winding ----

TEST(GateTravel, TheBodyIsHeldOnTheGateTurningTenDegreesAndShrinkingEveryStep) {
    TExchangeWorld world;
    auto body = MakeBody(world, 0.0f, -300.0f, 16);
    body->ExchangeCooldown = 5;
    const TMyPoint gate{400.0f, -200.0f};
    body->StartGateTravel(gate);
    // At 10 degrees and a factor of 0.98 a step, 130 steps make 1300 degrees, a little over three
    // and a half turns, and leave about 7 percent of the size: radius 20 ends near 1.4.
    EXPECT_EQ(body->GateTravel, 130);
    for (int32_t step = 1; step <= 130; ++step) {
        std::vector<TMyPoint> offsets;
        // Offsets are taken from the centre before the step, so the first step's jump to the gate
        // drops out and only turning and shrinking are compared.
        body->UpdateCentre();
        for (const TWobbixVertex& vertex : body->Vertices) {
            offsets.push_back({vertex.X - body->CenterX, vertex.Y - body->CenterY});
        }
        const uint32_t seed = CurrentRandom().RandSeed;
        body->Update();
        ASSERT_EQ(CurrentRandom().RandSeed, AfterOneDraw(seed)) << "only the first draw of the step is made";
        body->UpdateCentre();
        // Holds from the first step on: the body is set on the gate at once and does not glide
        // there.
        ASSERT_NEAR(body->CenterX, gate.X, 1e-3f);
        ASSERT_NEAR(body->CenterY, gate.Y, 1e-3f);
        for (size_t i = 0; i < offsets.size(); ++i) {
            float x = offsets[i].X;
            float y = offsets[i].Y;
            RotateXY(x, y, -10.0f * std::numbers::pi_v<float> / 180.0f);
            // The offset is turned first and shrunk afterwards; with one factor for both axes the
            // order makes no difference. The tolerance covers float rounding.
            ASSERT_NEAR(body->Vertices[i].X - body->CenterX, 0.98f * x, 1e-3f) << "step " << step;
            ASSERT_NEAR(body->Vertices[i].Y - body->CenterY, 0.98f * y, 1e-3f) << "step " << step;
        }
    }
    EXPECT_EQ(body->GateTravel, 0);
    EXPECT_EQ(body->ExchangeCooldown, 0) << "the steps before the travel still run";
}

// Each case places one neighbour and asks whether the spawn point of this body is taken. The cases
// separate the grounds for blocking: a centre inside the other's bounds, or an edge crossing the
// ring, and in either case only for a present character of the group asked about.
TEST(SpawnOverlap, AnotherCharacterOfTheGroupBlocksWhenACentreLiesInTheOthersBoundsOrAnEdgeCrossesTheBody) {
    struct Case {
        const char* What;
        // Places the other character (this one: radius 20 at the origin, group 1).
        void (*Place)(TWobbix& other);
        bool Blocked;
    };
    const Case cases[] = {
        {"far away", [](TWobbix& other) { other.PlaceAt(true, 200.0f, 0.0f); }, false},
        {"on top of it", [](TWobbix& other) { other.PlaceAt(true, 10.0f, 0.0f); }, true},
        {"on top of it in another group",
         [](TWobbix& other) {
             other.PlaceAt(true, 10.0f, 0.0f);
             other.CollisionGroup = 2;
         },
         false},
        {"on top of it, dead and gone",
         [](TWobbix& other) {
             other.PlaceAt(true, 10.0f, 0.0f);
             other.Dead = true;
             other.Visible = false;
         },
         false},
        {"a small one whose centre lies in its bounds",
         [](TWobbix& other) {
             // Radius 20 shrinks to 5 and the centre moves to (15, 15). That is about 21.2 from
             // the origin, outside the ring, but inside its bounds of -20 to 20, and the bounds
             // decide.
             other.Scale(false, 0.25f, 0.25f);
             other.Translate(15.0f, 15.0f);
             other.UpdateCentre();
             other.UpdateBounds();
         },
         true},
        {"a long bar across its rim, both centres outside the other's bounds",
         [](TWobbix& other) {
             other.SetVertexCount(4);
             // The bar's centre (60, 15) lies outside the body's bounds, and the origin lies
             // outside the bar's 13 to 17 in Y. Neither centre test can hit, so blocking rests on
             // the edges crossing the rim.
             const TMyPoint corners[] = {{0.0f, 13.0f}, {120.0f, 13.0f}, {120.0f, 17.0f}, {0.0f, 17.0f}};
             for (size_t i = 0; i < 4; ++i) {
                 other.Vertices[i].X = corners[i].X;
                 other.Vertices[i].Y = corners[i].Y;
             }
             // The vertices were written directly, so centre and bounds still describe the old
             // ring until both are computed again.
             other.UpdateCentre();
             other.UpdateBounds();
         },
         true},
        {"a bar just off its rim",
         [](TWobbix& other) {
             other.SetVertexCount(4);
             // The same bar begun at 21 instead of 0. The body reaches no further than 20, so no
             // edge meets it and the centres stay outside as before.
             const TMyPoint corners[] = {{21.0f, 13.0f}, {120.0f, 13.0f}, {120.0f, 17.0f}, {21.0f, 17.0f}};
             for (size_t i = 0; i < 4; ++i) {
                 other.Vertices[i].X = corners[i].X;
                 other.Vertices[i].Y = corners[i].Y;
             }
             other.UpdateCentre();
             other.UpdateBounds();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new world for each case, so that its roster holds just this pair.
        TExchangeWorld world;
        auto body = MakeBody(world, 0.0f, 0.0f);
        auto other = MakeBody(world, 0.0f, 0.0f);
        c.Place(*other);
        // The body is in the roster itself, and the far-away case shows that it does not count as
        // its own obstacle.
        EXPECT_EQ(body->SpawnPointBlocked(1), c.Blocked);
        EXPECT_FALSE(body->SpawnPointBlocked(3)) << "nobody of group 3";
    }
}

TEST(RingWinding, ARingRunningAnticlockwiseIsTurnedRoundWithVertexZeroInPlace) {
    TExchangeWorld world;
    auto body = MakeBody(world, 0.0f, 0.0f, 4);
    EXPECT_FALSE(body->IsRingReversed()) << "the figures run clockwise on screen";
    // Vertices 1 and 3 change places: the ring runs 0, 3, 2, 1.
    std::swap(body->Vertices[1].X, body->Vertices[3].X);
    // Only the coordinates are swapped; index, springs and rest place stay with their slots, which
    // gives a ring of the wrong winding with its links intact.
    std::swap(body->Vertices[1].Y, body->Vertices[3].Y);
    // Copied after the swap but before the two marks below, so it holds the reversed ring that
    // ReverseRing has to undo.
    const std::vector<TWobbixVertex> before = body->Vertices;
    // Speed on vertex 1 and glue on vertex 3 are marks to follow: after the turn they must have
    // changed slots together with the coordinates.
    body->Vertices[1].VelX = 1.0f;
    body->Vertices[3].Glued = true;
    ASSERT_TRUE(body->IsRingReversed());
    body->ReverseRing();
    EXPECT_FALSE(body->IsRingReversed());
    // Slot k must receive the place of the old vertex order[k]: slot 1 gets that of 3, slot 2
    // keeps its own, slot 3 gets that of 1.
    const size_t order[] = {0, 3, 2, 1};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(body->Vertices[k].X, before[order[k]].X);
        EXPECT_EQ(body->Vertices[k].Y, before[order[k]].Y);
        EXPECT_EQ(body->Vertices[k].Index, static_cast<int32_t>(k)) << "the ring links stay with the index";
        // Spring lengths and rest places belong to the slot, so they are compared with before[k]
        // and not with before[order[k]].
        EXPECT_EQ(body->Vertices[k].Springs[0].Rest, before[k].Springs[0].Rest);
        EXPECT_EQ(body->Vertices[k].RestX, before[k].RestX);
    }
    EXPECT_EQ(body->Vertices[3].VelX, 1.0f);
    EXPECT_TRUE(body->Vertices[1].Glued);
}

} // namespace
} // namespace wx
