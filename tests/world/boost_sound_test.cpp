// Which sound a boost plays when it is taken: its own, the level's for its kind, or the kind's own rule.

#include "world/boost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wx {
namespace {

TEST(BoostTakeSound, TheOwnSoundComesFirstThenTheLevelsSoundOfTheKindThenTheKindsRule) {
    struct Case {
        const char* Name;
        uint8_t Kind;
        std::string Own;
        std::string LevelSound;
        // The Morpher's figure material, the Scaler's factor.
        int32_t FigureKind;
        float Factor;
        std::string OwnResult;
        std::string Resolved;
    };
    // OwnResult is what the boost answers by itself, "default" when it leaves the choice open, and
    // then the level's sound and the kind's rule are tried in turn. The Magnetizer row shows the
    // order: its built-in default wins although the level names a sound for the kind.
    const std::vector<Case> cases = {
        {"an own sound", 7, "Boosts\\own.ogg", "Boosts\\level.ogg", 0, 0.0f, "Boosts\\own.ogg", "Boosts\\own.ogg"},
        {"an own silence", 7, " no sample", "Boosts\\level.ogg", 0, 0.0f, " no sample", ""},
        {"a Magnetizer's own default", 11, "", "Boosts\\level.ogg", 0, 0.0f, "Pinks2\\got_magnetizer.ogg",
         "Pinks2\\got_magnetizer.ogg"},
        {"a Stopper's own default", 15, "", "", 0, 0.0f, "Pinks2\\cannon.ogg", "Pinks2\\cannon.ogg"},
        {"the level's sound of the kind", 6, "", "Boosts\\level.ogg", 0, 0.0f, "default", "Boosts\\level.ogg"},
        {"the level's silence of the kind", 6, "", " no sample", 0, 0.0f, "default", ""},
        {"the level asks for the default", 6, "", "default", 0, 0.0f, "default", "Boosts\\Regenerator.ogg"},
        {"a Morpher to a wind figure", 1, "", "", 1, 0.0f, "default", "Boosts\\Morpher to wind.ogg"},
        {"a Morpher to a water figure", 1, "", "", 2, 0.0f, "default", "Boosts\\Morpher to water.ogg"},
        {"a Morpher to a rubber figure", 1, "", "", 0, 0.0f, "default", "Boosts\\Morpher to wob.ogg"},
        {"a Morpher to a figure of another kind", 1, "", "", 7, 0.0f, "default", "Boosts\\Morpher to wob.ogg"},
        {"a Scaler that grows", 3, "", "", 0, 1.0f, "default", "Boosts\\Scaler_up.ogg"},
        {"a Scaler that shrinks", 3, "", "", 0, 0.5f, "default", "Boosts\\Scaler_down.ogg"},
        {"a Graviter", 7, "", "", 0, 0.0f, "default", "Boosts\\Rotator.ogg"},
        {"a Diamond", 14, "", "", 0, 0.0f, "default", "Boosts\\Diamant.ogg"},
        {"a Trigger has none", 25, "", "", 0, 0.0f, "default", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBoosts list;
        TBoost* boost = list.Add();
        boost->BoostKind = c.Kind;
        boost->OwnTakeSound = c.Own;
        // The factor goes into bytes 4 to 7 of the block for every row, copied bytewise because
        // the block is plain byte storage. In the two Scaler rows 1.0 counts as growing and 0.5 as
        // shrinking.
        std::memcpy(boost->KindBlock.data() + 4, &c.Factor, sizeof(c.Factor));
        boost->FigureId = 12;
        // ResolveTakeSound is given no list, so the boost has to reach this entry, indexed by its
        // kind, through the list that added it.
        list.LevelTakeSounds[c.Kind] = c.LevelSound;
        int32_t askedFigure = -1;
        // Notes which figure was asked about and answers with the row's material: 1 gives the wind
        // sound, 2 the water sound, and both 0 and 7 the rubber one. The -1 above would remain if
        // the resolver never asked.
        const auto figureKind = [&](int32_t figure) {
            askedFigure = figure;
            return c.FigureKind;
        };
        EXPECT_EQ(boost->GetOwnTakeSound(), c.OwnResult);
        EXPECT_EQ(boost->ResolveTakeSound(figureKind), c.Resolved);
        if (c.Kind == BoostKindMorpher) {
            EXPECT_EQ(askedFigure, 12) << "the Morpher asks about the figure it gives";
        }
    }
}

} // namespace
} // namespace wx
