#pragma once
// Player profiles: one person playing on this machine, with a name, a team colour, a computer-player
// skill that follows the person's results, and the career of 81 challenges that open one after another.
//
// All profiles live in one file, the game save, read at start-up and written whenever a career changes.
// The game manager owns the list of profiles and the selection; the profile itself builds a challenge's
// match settings, counts attempts and records results, and says when the save must be written.

#include "level/game_settings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class Stream;
class TGameMan;

// Room for this many challenges in a profile and in its block of the game save.
constexpr int32_t MaxChallenges = 101;
// The career's challenges; the last of them is the final career level.
constexpr int32_t CareerChallengeCount = 81;
// The bytes of one challenge record in the game save.
constexpr int32_t ChallengeRecordSize = 58;
// The computer players a challenge can bring.
constexpr int32_t ChallengeOpponentSlots = 8;
// A challenge's best rank before any result.
constexpr int32_t NoRankYet = 1000;
// The highest computer-player skill.
constexpr int32_t MaxAISkill = 4;

constexpr std::string_view GameSaveFileName = "Wobbix Tournament GameSave";

struct TChallengeRecord {
    bool Unlocked = false;
    // Index in the built-in level table.
    int32_t Level = 0;
    // Match type 0 .. 3 (TGameMode).
    int32_t Mode = 0;
    // Points, diamonds, laps or flags, by the match type.
    int32_t Target = 0;
    // Times the challenge was started.
    int32_t Attempts = 0;
    // Best final team rank reached, 0 = first.
    int32_t BestRank = NoRankYet;
    // Rank needed to complete the challenge.
    int32_t RequiredRank = 0;
    bool Completed = false;
    // -1: no opponent; else a computer player on team (value + the profile's TeamId) mod 9, so 0 is a
    // team mate.
    std::array<int8_t, ChallengeOpponentSlots> Opponents{-1, -1, -1, -1, -1, -1, -1, -1};

    bool operator==(const TChallengeRecord&) const = default;
};

// The record in its stored layout: Unlocked (1 byte), Level, Mode, Target, Attempts, BestRank,
// RequiredRank (Int32 each), Completed (1), a reserved 0 byte, the 8 opponent bytes and 23 reserved bytes.
std::array<uint8_t, ChallengeRecordSize> EncodeChallengeRecord(const TChallengeRecord& record);
TChallengeRecord DecodeChallengeRecord(const std::array<uint8_t, ChallengeRecordSize>& bytes);

class TWobProfile {
public:
    // Named "Player", team 5, skill 0, every hint shown, the default career with challenge 0 open.
    explicit TWobProfile(TGameMan* owner);
    virtual ~TWobProfile();
    // CurrentRecord refers into the profile's own records.
    TWobProfile(const TWobProfile&) = delete;
    TWobProfile& operator=(const TWobProfile&) = delete;

    // Fills the 81 challenges of the career and selects challenge 0. With reapply the progress of each
    // record (Unlocked, Attempts, BestRank, Completed) stays and only the built-in challenge data is put
    // over it; without, the career starts afresh with challenge 0 alone open.
    void DefaultCareer(bool reapply);
    // Selects the challenge at index, clamped into the career, or the nearest open one below it; challenge
    // 0 is taken even when locked.
    void SelectChallenge(int32_t index);
    // Selects the first challenge not completed yet, or the last one when all are.
    void SelectFirstOpenChallenge();
    // Every challenge but the final one is completed.
    bool AllChallengesCompleted() const;
    TChallengeRecord& CurrentRecord();
    const TChallengeRecord& CurrentRecord() const;

    // Starts an attempt of challenge index: the first-attempt rules, the attempt count and the challenge's
    // match written into the lobby settings. True when this is the profile's first start ever, after which
    // the game save must be written. An index outside the career changes nothing.
    bool BeginChallengeAttempt(int32_t index, TGameSettings& lobby);
    // Writes the match of challenge index into settings: the profile's player, the computer players, the
    // level, the match type and its target. An index outside the career changes nothing.
    void ApplyChallenge(int32_t index, TGameSettings& settings) const;
    // Records the final rank of the player's team in challenge index: best rank, completion and the
    // unlocking of the next challenges, and the computer players' skill. A rank of -1 (no result), a
    // practice match and an index outside the career change nothing. True when a result was recorded, after
    // which the game save must be written.
    bool RecordChallengeResult(int32_t index, int32_t rank, bool practice);

    // One profile block of the game save. Loading reads what the stream holds up to the first field that
    // is cut off or damaged (see the game save below) and keeps it; the profile is left usable either way.
    // The answer is whether the whole block was read.
    bool LoadFromStream(Stream& stream);
    bool SaveToStream(Stream& stream) const;

    TGameMan* Owner = nullptr;
    std::u16string Name = u"Player";
    // The player's team and colour in career matches, 0 .. 8.
    int32_t TeamId = 5;
    // The first ChallengeCount are valid.
    std::array<TChallengeRecord, MaxChallenges> Challenges{};
    int32_t ChallengeCount = 0;
    int32_t CurrentChallenge = 0;
    // The skill of the computer players of the profile's challenges, 0 .. 4.
    int32_t AISkill = 0;
    // A challenge has been started at least once; until then the career's play buttons show the controls.
    bool Started = false;
    // Per match type: show the match-type hint page when a challenge of that type starts.
    std::array<bool, ModeCount> HintFlags{true, true, true, true};
    // The career page's last choice: practise the current challenge instead of playing it.
    bool Practice = false;
    // Results in a row that met (Successes) or missed (Failures) the required rank.
    int32_t Successes = 0;
    int32_t Failures = 0;
};

using TWobProfileList = std::vector<std::unique_ptr<TWobProfile>>;

// The game save in the user folder (with or without its closing "/").
std::string GameSavePath(const std::string& userFolder);

// Game save: Int32 profile count, the profile blocks in list order, 24 reserved bytes.
//
// Profile block: Name (wide string), TeamId, AISkill (Int32), Started (byte), 4 reserved bytes, the marker
// Int32 2222, CurrentChallenge and the record count C (Int32), C challenge records, Successes and Failures
// (Int32), the four hint flags as bytes each stored XOR 1 (a stored 0 shows the hint), 7 reserved bytes.
// Without the marker the block holds no career: the fields from CurrentChallenge to the records are absent.
//
// Reading empties the list and reads the profiles up to the first damage, keeping what was read before it:
// a profile count the bytes cannot hold, or a record count outside 0 .. 101, stops the reading there. The
// built-in career data is always put over the loaded records, keeping their progress. True when the whole
// save was read.
bool ReadGameSave(Stream& stream, TWobProfileList& profiles, TGameMan* owner);
bool WriteGameSave(Stream& stream, const TWobProfileList& profiles);
// Reads the game save file. A missing or unreadable file leaves the list as it was and answers false.
bool LoadGameSave(const std::string& path, TWobProfileList& profiles, TGameMan* owner);
// Writes the game save file in one piece: a failed write keeps the previous file whole. False on failure.
bool SaveGameSave(const std::string& path, const TWobProfileList& profiles);

} // namespace wx
