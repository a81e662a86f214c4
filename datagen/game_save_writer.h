#pragma once
// The game save "Wobbix Tournament GameSave": the player profiles with their careers.
//
// File: Int32 profile count, the profile blocks, 24 reserved zero bytes.
//
// Profile block: the name (wide string), Int32 team id, Int32 computer-player skill, the started byte, 4
// reserved bytes, the Int32 marker 2222, Int32 current challenge, Int32 record count C, C challenge
// records of 58 bytes, Int32 successes, Int32 failures, four hint bytes (match-type order, each the flag
// XOR 1, so 0 shows the hint) and 7 reserved bytes. A block whose marker is not 2222 has no current
// challenge, count or records.
//
// Challenge record: unlocked byte, Int32 level, mode, target, attempts, best rank and required rank, the
// completed byte, a reserved 0 byte, 8 signed opponent bytes (-1 none) and 23 reserved bytes.

#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t GameSaveMarker = 2222;
constexpr size_t GameSaveRecordBytes = 58;

struct GameSaveChallenge {
    bool Unlocked = false;
    int32_t Level = 0;
    int32_t Mode = 0;
    int32_t Target = 0;
    int32_t Attempts = 0;
    int32_t BestRank = 1000;
    int32_t RequiredRank = 0;
    bool Completed = false;
    std::array<int8_t, 8> Opponents{-1, -1, -1, -1, -1, -1, -1, -1};
};

struct GameSaveProfile {
    std::u16string Name = u"Player";
    int32_t TeamId = 5;
    int32_t AISkill = 0;
    bool Started = false;
    // False writes a block of a save without careers: the marker 0, and no current challenge, count or
    // records.
    bool WithCareer = true;
    int32_t CurrentChallenge = 0;
    std::vector<GameSaveChallenge> Challenges;
    // Written in place of the number of records when set, so that a test can state a count the records
    // do not match.
    std::optional<int32_t> StatedChallengeCount;
    int32_t Successes = 0;
    int32_t Failures = 0;
    // Per match type: the hint page is shown.
    std::array<bool, 4> HintFlags{true, true, true, true};
};

struct GameSaveFile {
    std::vector<GameSaveProfile> Profiles;
    // Written in place of the number of profiles when set.
    std::optional<int32_t> StatedProfileCount;
};

// The 81 challenges of the career as a new profile holds them: only challenge 0 unlocked, no attempts,
// best rank 1000.
std::vector<GameSaveChallenge> CareerChallenges();
// A profile as the game creates it, with the whole career.
GameSaveProfile NewGameSaveProfile(std::u16string name, int32_t teamId);

void WriteGameSaveChallenge(TypedWriter& writer, const GameSaveChallenge& challenge);
void WriteGameSaveProfile(TypedWriter& writer, const GameSaveProfile& profile);
std::vector<uint8_t> BuildGameSave(const GameSaveFile& save);

} // namespace wx::datagen
