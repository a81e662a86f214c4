// The floating hints of a level: score texts that rise where points were taken and follow their character,
// the text hints of the particle emitters, and what the play step, the restart and a deleted character do
// to them.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "level/game_settings.h"
#include "media/effects.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <memory>

namespace wx {
namespace {

// Each test gets its own level, built together with the fixture. Hints are aged either directly,
// with AgeScoreHints and AgeXHints, or through PlayStep. A score hint ages 2 units per step and a
// text hint 1, so a duration of 300 and one of 150 both last 150 steps.
class LevelHintsTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        // The level goes first, while the globals and hooks its destructor might look at are still
        // unchanged.
        Level.reset();
        ResetGlobals();
    }

    // SetUp calls this after the level member has been constructed, so whatever the constructor
    // put into CurrentLevel is cleared again before the test body starts.
    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        LevelHooks = {};
        ForceOneStep = false;
    }

    void Steps(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Level->PlayStep();
        }
    }

    std::unique_ptr<TLevel> Level = std::make_unique<TLevel>();
};

// Size grows linearly to 0.7 over the first 30 age units, so age 15 gives 0.35. In the last 30 it
// swells by up to 40 percent: at 285, 15 units remain and the factor is 1 + 0.4 * 0.5 = 1.2. Alpha
// falls during the last 20, so at 290 it is 255 * 10 / 20 = 127 after truncation. Duration 100
// follows a different curve, where size is age / 100.
TEST_F(LevelHintsTest, AScoreHintPopsUpIsOpaqueFromAge30AndFadesInItsLast20AgeUnits) {
    struct Case {
        const char* What;
        int32_t Age;
        int32_t Duration;
        int32_t Alpha;
        float Size;
    };
    const Case cases[] = {
        {"just added", 0, 300, 200, 0.0f},
        {"half popped up", 15, 300, 235, 0.35f},
        {"popped up", 30, 300, 255, 0.7f},
        {"swelling at its end", 285, 300, 191, 0.7f * 1.2f},
        {"half faded", 290, 300, 127, 0.7f * (1.0f + 0.4f * (1.0f - 10.0f / 30.0f))},
        {"last step", 298, 300, 25, 0.7f * (1.0f + 0.4f * (1.0f - 2.0f / 30.0f))},
        {"the plain animation of duration 100 grows with its age", 50, 100, 250, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TScoreHintLook look = ScoreHintLook(c.Age, c.Duration);
        EXPECT_EQ(look.Alpha, c.Alpha);
        EXPECT_NEAR(look.Size, c.Size, 1e-5f);
    }
    // The rise stops once the hint has popped up.
    EXPECT_FLOAT_EQ(ScoreHintLook(15, 300).Rise, 0.35f);
    EXPECT_FLOAT_EQ(ScoreHintLook(200, 300).Rise, 0.7f);
}

// The hint is added through the boost's view of the level and aged by complete play steps. After
// 149 steps its age is 298, and the 150th brings it to 300, its duration, which removes it.
TEST_F(LevelHintsTest, APointsHintOfABoostLives150PlayStepsInTheHighlightColours) {
    Level->Restart(false, false);
    TBoostWorld& boosts = Level->BoostHost;
    boosts.AddScoreHint("+ 5", {100.0f, 200.0f}, nullptr, 300);
    ASSERT_EQ(Level->ScoreHints.size(), 1u);
    // This reference is used only before the steps below. Afterwards the hint is fetched from the
    // list again, because stepping may remove it.
    const TScoreHint& hint = Level->ScoreHints.front();
    EXPECT_EQ(hint.Text, "+ 5");
    EXPECT_EQ(hint.TopColor, 0xFFFFFF00u);
    EXPECT_EQ(hint.BottomColor, 0xFFFF8000u);
    EXPECT_EQ(hint.Lift, 0.0f);

    Steps(149);
    ASSERT_EQ(Level->ScoreHints.size(), 1u);
    EXPECT_EQ(Level->ScoreHints.front().Age, 298);
    Steps(1);
    EXPECT_TRUE(Level->ScoreHints.empty());
}

// The refusal happens when the hint is added, so nothing enters the list that would have to be
// hidden later.
TEST_F(LevelHintsTest, ATimeRaceShowsNoScoreHints) {
    Level->TimeRace = true;
    Level->AddScoreHint("+ 1", {0.0f, 0.0f}, 300, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f);
    EXPECT_TRUE(Level->ScoreHints.empty());
}

// With duration 40 the ages run from 2 to 38, so the fade over the last 20 units begins halfway
// through the loop. Exact comparison of the floats is fine because the hint takes over the
// character's centre unchanged. The 20th step reaches age 40 and removes the hint.
TEST_F(LevelHintsTest, AHintAttachedToACharacterFollowsItAlsoWhileItFades) {
    TWobbix& character = *Level->Wobbixs->AddLevelBody();
    Level->AddScoreHint("+ 2", {0.0f, 0.0f}, 40, &character, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f);
    for (int32_t step = 1; step < 20; ++step) {
        character.CenterX = 10.0f * static_cast<float>(step);
        character.CenterY = -3.0f * static_cast<float>(step);
        Level->AgeScoreHints(1);
        ASSERT_EQ(Level->ScoreHints.size(), 1u) << step;
        EXPECT_EQ(Level->ScoreHints.front().Position.X, character.CenterX) << step;
        EXPECT_EQ(Level->ScoreHints.front().Position.Y, character.CenterY) << step;
    }
    Level->AgeScoreHints(1);
    EXPECT_TRUE(Level->ScoreHints.empty());
}

TEST_F(LevelHintsTest, AHintOfADeletedCharacterKeepsItsLastPlaceAndAgesOut) {
    // Puts another body at index 0, so that the one to be deleted is at index 1, which RemoveAt
    // uses below.
    Level->Wobbixs->AddLevelBody();
    TWobbix& going = *Level->Wobbixs->AddBody();
    going.CenterX = 70.0f;
    going.CenterY = 80.0f;
    Level->AddScoreHint("2nd", {0.0f, 0.0f}, 300, &going, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f);
    // This step moves the hint from (0, 0) to the character's centre at (70, 80). Without it the
    // hint would have no later place to keep once the character is gone.
    Level->AgeScoreHints(1);
    // The roster frees the character; under the address sanitizer any later read of it would fail.
    Level->Wobbixs->RemoveAt(1);
    ASSERT_EQ(Level->ScoreHints.size(), 1u);
    EXPECT_EQ(Level->ScoreHints.front().Attach, nullptr);
    // The steps add up to 1 + 100 + 49 = 150, or 300 age units. Losing its character therefore
    // neither shortens nor extends the hint's life.
    Level->AgeScoreHints(100);
    ASSERT_EQ(Level->ScoreHints.size(), 1u);
    EXPECT_EQ(Level->ScoreHints.front().Position.X, 70.0f);
    EXPECT_EQ(Level->ScoreHints.front().Position.Y, 80.0f);
    Level->AgeScoreHints(49);
    EXPECT_TRUE(Level->ScoreHints.empty());
}

// The hold is added to the duration of 150, so holding for 25 steps gives a lifetime of 175. The
// loop stops one step short of that, where the hint must still be drawable; one more step removes
// it and DrawXHint returns false.
TEST_F(LevelHintsTest, AnEmittersTextHintGrowsHoldsAndDissolvesAndIsGoneAfterwards) {
    struct Case {
        const char* What;
        int32_t HoldLength;
        int32_t Lifetime;
    };
    const Case cases[] = {
        {"hold 0 goes straight from growing to dissolving", 0, 150},
        {"hold 25 holds full size for 25 steps", 25, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Also restarts the id numbering, which is why both cases expect id 1.
        Level->ClearHints();
        TParticleHost& emitters = Level->ParticleHost;
        const int32_t id = emitters.AddHint(u"Look!", {5.0f, 6.0f}, 1.3f, 1, 0xFF00FF00u, c.HoldLength);
        EXPECT_EQ(id, 1);
        ASSERT_EQ(Level->XHints.size(), 1u);
        EXPECT_EQ(Level->XHints.front().Flag, 1);
        EXPECT_EQ(Level->XHints.front().Duration, 150);
        for (int32_t step = 1; step < c.Lifetime; ++step) {
            Level->AgeXHints(1);
        }
        ASSERT_EQ(Level->XHints.size(), 1u);
        EXPECT_EQ(Level->XHints.front().Hold, c.HoldLength);
        EXPECT_TRUE(Level->DrawXHint(id));
        Level->AgeXHints(1);
        EXPECT_TRUE(Level->XHints.empty());
        EXPECT_FALSE(Level->DrawXHint(id));
    }
    // The ids count on until a restart.
    EXPECT_EQ(Level->AddXHint(u"Again", {0.0f, 0.0f}, 0, 0xFFFFFFFFu, 0, 1.0f), 2);
}

// The emitter remembers its hint by id, not by pointer, so a hint that has aged out cannot be
// reached through it. HintId 0 means that there is none.
TEST_F(LevelHintsTest, AnEmitterDrawsItsHintWithItsParticlesUntilTheHintHasGone) {
    TParticleSystem* system = Level->AddParticleSystem();
    ASSERT_NE(system, nullptr);
    system->ShowHint = true;
    system->HintText = u"Look!";
    system->Emiter->RestartEmitting();
    ASSERT_NE(system->HintId, 0);
    system->Render(nullptr);
    EXPECT_NE(system->HintId, 0) << "the hint is drawn while it lives";
    // One call covers the hint's whole life of 150 steps.
    Level->AgeXHints(150);
    system->Render(nullptr);
    EXPECT_EQ(system->HintId, 0) << "the emitter lets go of a hint that has gone";
}

// Two text hints are added first, so the next id would be 3 if the numbering went on. Getting 1
// shows that the restart resets the counter as well as the lists.
TEST_F(LevelHintsTest, ARestartEmptiesBothListsAndStartsTheIdsAgain) {
    Level->AddScoreHint("+ 1", {0.0f, 0.0f}, 300, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f);
    Level->AddXHint(u"One", {0.0f, 0.0f}, 0, 0xFFFFFFFFu, 1, 1.0f);
    Level->AddXHint(u"Two", {0.0f, 0.0f}, 0, 0xFFFFFFFFu, 1, 1.0f);
    Level->Restart(false, false);
    EXPECT_TRUE(Level->ScoreHints.empty());
    EXPECT_TRUE(Level->XHints.empty());
    EXPECT_EQ(Level->AddXHint(u"First again", {0.0f, 0.0f}, 0, 0xFFFFFFFFu, 1, 1.0f), 1);
}

// The distance is measured in a straight line and the limit is included: (312, 216) is 12 and 16
// away, so sqrt(144 + 256) = 20 still counts. At (300, 221) the distance is 21 and the item is too
// far.
TEST_F(LevelHintsTest, AnItemWithin20UnitsOfTheSunHasBeenBroughtToIt) {
    // A sky at the main layer's own depth: its sun lies where it is drawn.
    Level->Sky->SetParameters(1.0f, 60.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Level->Sky->DiscPosition = {300.0f, 200.0f};
    EXPECT_TRUE(Level->IsNearSkyTarget({300.0f, 200.0f}));
    EXPECT_TRUE(Level->IsNearSkyTarget({312.0f, 216.0f}));
    EXPECT_FALSE(Level->IsNearSkyTarget({300.0f, 221.0f}));
}

} // namespace
} // namespace wx
