/*
 * Turns game save records into the bytes of a save and supplies the career that a new profile
 * starts with. BuildGameSave writes the profile count and passes each profile to
 * WriteGameSaveProfile, which passes each challenge to WriteGameSaveChallenge. They append to one
 * shared TypedWriter, so the order of the calls is the order of the bytes. CareerChallenges
 * expands the constant table into full records, and NewGameSaveProfile places them in a profile.
 */
#include "datagen/game_save_writer.h"

#include <initializer_list>

namespace wx::datagen {

namespace {

struct CareerRow {
    int32_t Level;
    int32_t Mode;
    int32_t Target;
    // At most eight entries: CareerChallenges copies them one by one into the eight opponent slots
    // of a record, and the row that lists 1 to 8 fills them all.
    std::initializer_list<int8_t> Opponents;
};

// Level (index in the built-in level table), match type, target and the opponents' team offsets.
const CareerRow CareerRows[] = {
    {0, 1, 2000, {1}},
    {1, 1, 2000, {2}},
    {10, 2, 5, {1, 2}},
    {5, 2, 5, {1, 2}},
    {0, 3, 3, {1}},
    {1, 3, 3, {2}},
    {10, 0, 500, {1}},
    {5, 0, 500, {1, 2}},
    {0, 2, 5, {1, 2}},
    {1, 2, 3, {2, 3, 4}},
    {10, 1, 2000, {1}},
    {5, 3, 5, {1}},
    {0, 0, 500, {1, 2}},
    {1, 0, 500, {1, 2}},
    {10, 3, 5, {1}},
    {5, 1, 2000, {1, 2}},
    {15, 0, 500, {2, 3}},
    {6, 2, 3, {2, 3}},
    {11, 1, 2000, {2, 3}},
    {16, 3, 5, {0, 4, 4}},
    {15, 2, 5, {2, 3}},
    {6, 0, 1000, {2, 3, 4}},
    {11, 3, 5, {0, 4, 4}},
    {16, 1, 2000, {2, 3}},
    {15, 3, 5, {0, 4, 4}},
    {6, 1, 2000, {2, 3}},
    {11, 2, 5, {0, 4, 4}},
    {16, 0, 1000, {2, 3}},
    {15, 1, 2000, {2, 3}},
    {6, 3, 5, {0, 4, 4}},
    {11, 0, 1000, {2, 3}},
    {16, 2, 5, {2, 3, 4}},
    {2, 0, 500, {4, 5}},
    {7, 2, 5, {4, 5, 6, 7}},
    {12, 1, 2000, {4, 5}},
    {17, 3, 5, {0, 6, 6}},
    {2, 2, 5, {4, 5, 6, 7}},
    {7, 0, 1000, {4, 5, 6}},
    {12, 3, 5, {0, 6, 6}},
    {17, 1, 2000, {4, 5}},
    {2, 3, 5, {0, 6, 6}},
    {7, 1, 2000, {4, 5}},
    {12, 2, 5, {4, 5, 6, 7}},
    {17, 0, 1000, {0, 6, 6}},
    {2, 1, 2000, {4, 5, 6, 7}},
    {7, 3, 5, {0, 6, 6}},
    {12, 0, 1000, {4, 5, 6}},
    {17, 2, 5, {4, 5, 6}},
    {3, 0, 500, {0, 7, 7}},
    {8, 2, 5, {5, 6, 7, 8}},
    {13, 1, 2000, {5, 6, 7}},
    {18, 3, 5, {0, 7, 7}},
    {3, 2, 5, {5, 6, 7, 8}},
    {8, 0, 1000, {5, 6, 7}},
    {13, 3, 5, {0, 7, 7}},
    {18, 1, 2000, {5, 6, 7}},
    {3, 3, 5, {0, 7, 7}},
    {8, 1, 2000, {5, 6, 7}},
    {13, 2, 5, {5, 6, 7, 8}},
    {18, 0, 1000, {0, 7, 7}},
    {3, 1, 2000, {5, 6, 7}},
    {8, 3, 5, {0, 7, 7}},
    {13, 0, 1000, {5, 6, 7}},
    {18, 2, 5, {5, 6, 7, 8}},
    {4, 0, 500, {6, 7, 8}},
    {9, 2, 5, {0, 8, 8, 1, 1}},
    {14, 1, 2000, {6, 7, 8}},
    {19, 3, 5, {0, 8, 8}},
    {4, 2, 5, {6, 7, 8, 1, 2}},
    {9, 0, 1000, {6, 7, 8}},
    {14, 3, 5, {0, 8, 8}},
    {19, 1, 2000, {6, 7, 8, 1}},
    {4, 3, 5, {0, 8, 8, 8}},
    {9, 1, 2000, {5, 6, 1, 2}},
    {14, 2, 5, {4, 5, 6, 7, 8, 1}},
    {19, 0, 1000, {7, 8, 1, 2}},
    {9, 3, 5, {0, 8, 8, 8}},
    {4, 1, 2000, {3, 4, 5, 6, 7}},
    {14, 0, 1000, {1, 2, 3, 4, 5, 6}},
    {19, 2, 5, {1, 2, 3, 4, 5, 6, 7, 8}},
    {20, 1, 50000000, {}},
};

} // namespace

std::vector<GameSaveChallenge> CareerChallenges() {
    std::vector<GameSaveChallenge> challenges;
    for (const CareerRow& row : CareerRows) {
        GameSaveChallenge challenge;
        // The list is empty only while the first row is handled, so this has to be read before
        // push_back below.
        challenge.Unlocked = challenges.empty();
        challenge.Level = row.Level;
        challenge.Mode = row.Mode;
        challenge.Target = row.Target;
        // Slots past the end of the row's list keep the default -1: {0, 4, 4} gives 0, 4, 4 and
        // then five times -1, and the empty list of the last row leaves all eight at -1.
        size_t slot = 0;
        for (const int8_t opponent : row.Opponents) {
            challenge.Opponents[slot++] = opponent;
        }
        challenges.push_back(challenge);
    }
    return challenges;
}

// Skill, current challenge, counters and hint flags keep the defaults of GameSaveProfile.
GameSaveProfile NewGameSaveProfile(std::u16string name, int32_t teamId) {
    GameSaveProfile profile;
    profile.Name = std::move(name);
    profile.TeamId = teamId;
    profile.Challenges = CareerChallenges();
    return profile;
}

// The widths must add up to GameSaveRecordBytes: 1 + 6 * 4 + 1 + 1 = 27 bytes up to the reserved
// zero, 8 opponents make 35, and the 23 reserved bytes make 58.
void WriteGameSaveChallenge(TypedWriter& writer, const GameSaveChallenge& challenge) {
    writer.Bool(challenge.Unlocked)
        .Int32(challenge.Level)
        .Int32(challenge.Mode)
        .Int32(challenge.Target)
        .Int32(challenge.Attempts)
        .Int32(challenge.BestRank)
        .Int32(challenge.RequiredRank)
        .Bool(challenge.Completed)
        .Zeros(1);
    for (const int8_t opponent : challenge.Opponents) {
        // The cast keeps the bit pattern, so -1 becomes the byte 255.
        writer.Byte(static_cast<uint8_t>(opponent));
    }
    writer.Zeros(23);
}

void WriteGameSaveProfile(TypedWriter& writer, const GameSaveProfile& profile) {
    writer.WideString(profile.Name).Int32(profile.TeamId).Int32(profile.AISkill).Bool(profile.Started).Zeros(4);
    if (profile.WithCareer) {
        // A stated count replaces only the number; the loop below still writes every record the
        // profile holds.
        writer.Int32(GameSaveMarker)
            .Int32(profile.CurrentChallenge)
            .Int32(profile.StatedChallengeCount.value_or(static_cast<int32_t>(profile.Challenges.size())));
        for (const GameSaveChallenge& challenge : profile.Challenges) {
            WriteGameSaveChallenge(writer, challenge);
        }
    } else {
        // Without the marker the block goes straight on to the successes, so any challenges the
        // profile holds are left out.
        writer.Int32(0);
    }
    writer.Int32(profile.Successes).Int32(profile.Failures);
    for (const bool hint : profile.HintFlags) {
        // Stored inverted: a hint that is to be shown is written as 0.
        writer.Byte(hint ? 0 : 1);
    }
    writer.Zeros(7);
}

std::vector<uint8_t> BuildGameSave(const GameSaveFile& save) {
    TypedWriter writer;
    writer.Int32(save.StatedProfileCount.value_or(static_cast<int32_t>(save.Profiles.size())));
    for (const GameSaveProfile& profile : save.Profiles) {
        WriteGameSaveProfile(writer, profile);
    }
    writer.Zeros(24);
    return writer.Take();
}

} // namespace wx::datagen
