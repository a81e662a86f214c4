// Reads each input as a game save. Besides the sanitizers it checks what the reader promises for any file:
// every profile it keeps is usable (team and skill in their ranges, the whole career with an open challenge
// selected), and what it read is saved in a form that reads back whole and saves to the same bytes.

#include "fuzz/check.h"
#include "game/wob_profile.h"
#include "platform/stream.h"

#include <cstdint>
#include <vector>

namespace wx::fuzz {
namespace {

void CheckUsable(const TWobProfile& profile) {
    Check(profile.TeamId >= 0 && profile.TeamId <= 8, "a loaded team id lies in 0 .. 8");
    Check(profile.AISkill >= 0 && profile.AISkill <= MaxAISkill, "a loaded skill lies in 0 .. 4");
    Check(profile.ChallengeCount == CareerChallengeCount, "a loaded profile holds the whole career");
    Check(profile.CurrentChallenge >= 0 && profile.CurrentChallenge < profile.ChallengeCount,
          "the current challenge lies in the career");
    Check(profile.CurrentChallenge == 0 || profile.CurrentRecord().Unlocked, "the current challenge is open");
}

std::vector<uint8_t> Saved(const TWobProfileList& profiles) {
    MemoryStream stream;
    Check(WriteGameSave(stream, profiles), "a memory stream takes every save");
    return stream.Data();
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wx;
    MemoryStream input(std::vector<uint8_t>(data, data + size));
    TWobProfileList profiles;
    ReadGameSave(input, profiles, nullptr);
    for (const auto& profile : profiles) {
        fuzz::CheckUsable(*profile);
    }
    const std::vector<uint8_t> first = fuzz::Saved(profiles);
    MemoryStream again(first);
    TWobProfileList reread;
    fuzz::Check(ReadGameSave(again, reread, nullptr), "a save the game wrote reads back whole");
    fuzz::Check(reread.size() == profiles.size(), "a save the game wrote keeps every profile");
    fuzz::Check(fuzz::Saved(reread) == first, "a save read back saves to the same bytes");
    return 0;
}
