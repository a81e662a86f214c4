#include "game/wob_profile.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "platform/atomic_file.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wx {

namespace {

// A profile block carries a career only behind this marker; saves of a version without careers lack it.
constexpr int32_t CareerMarker = 2222;
constexpr int32_t ProfileReservedBytes = 4;
constexpr int32_t ProfileTrailingReservedBytes = 7;
constexpr int32_t GameSaveTrailerBytes = 24;
// The smallest profile block: an empty name and no career.
constexpr int64_t MinProfileBlockSize =
    4 + 4 + 4 + 1 + ProfileReservedBytes + 4 + 4 + 4 + ModeCount + ProfileTrailingReservedBytes;
// Far beyond any real save (a profile takes about 5 KB), small enough to hold in memory.
constexpr uint64_t MaxGameSaveBytes = uint64_t{64} << 20;
// Below this skill two successes in a row raise it; from it on a single one does.
constexpr int32_t SteadySkill = 3;

// One challenge of the career: the level, match type and target, and the opponents as digits, each the
// team offset of one computer player.
struct TCareerChallenge {
    int32_t Level;
    int32_t Mode;
    int32_t Target;
    std::string_view Opponents;
};

// The career runs in five stages of sixteen challenges, each stage four levels in all four match types with
// more company than the stage before; challenge 80 is the final career level, whose diamond target is never
// reached.
constexpr std::array<TCareerChallenge, CareerChallengeCount> Career{{
    {0, 1, 2000, "1"},     {1, 1, 2000, "2"},     {10, 2, 5, "12"},        {5, 2, 5, "12"},
    {0, 3, 3, "1"},        {1, 3, 3, "2"},        {10, 0, 500, "1"},       {5, 0, 500, "12"},
    {0, 2, 5, "12"},       {1, 2, 3, "234"},      {10, 1, 2000, "1"},      {5, 3, 5, "1"},
    {0, 0, 500, "12"},     {1, 0, 500, "12"},     {10, 3, 5, "1"},         {5, 1, 2000, "12"},
    {15, 0, 500, "23"},    {6, 2, 3, "23"},       {11, 1, 2000, "23"},     {16, 3, 5, "044"},
    {15, 2, 5, "23"},      {6, 0, 1000, "234"},   {11, 3, 5, "044"},       {16, 1, 2000, "23"},
    {15, 3, 5, "044"},     {6, 1, 2000, "23"},    {11, 2, 5, "044"},       {16, 0, 1000, "23"},
    {15, 1, 2000, "23"},   {6, 3, 5, "044"},      {11, 0, 1000, "23"},     {16, 2, 5, "234"},
    {2, 0, 500, "45"},     {7, 2, 5, "4567"},     {12, 1, 2000, "45"},     {17, 3, 5, "066"},
    {2, 2, 5, "4567"},     {7, 0, 1000, "456"},   {12, 3, 5, "066"},       {17, 1, 2000, "45"},
    {2, 3, 5, "066"},      {7, 1, 2000, "45"},    {12, 2, 5, "4567"},      {17, 0, 1000, "066"},
    {2, 1, 2000, "4567"},  {7, 3, 5, "066"},      {12, 0, 1000, "456"},    {17, 2, 5, "456"},
    {3, 0, 500, "077"},    {8, 2, 5, "5678"},     {13, 1, 2000, "567"},    {18, 3, 5, "077"},
    {3, 2, 5, "5678"},     {8, 0, 1000, "567"},   {13, 3, 5, "077"},       {18, 1, 2000, "567"},
    {3, 3, 5, "077"},      {8, 1, 2000, "567"},   {13, 2, 5, "5678"},      {18, 0, 1000, "077"},
    {3, 1, 2000, "567"},   {8, 3, 5, "077"},      {13, 0, 1000, "567"},    {18, 2, 5, "5678"},
    {4, 0, 500, "678"},    {9, 2, 5, "08811"},    {14, 1, 2000, "678"},    {19, 3, 5, "088"},
    {4, 2, 5, "67812"},    {9, 0, 1000, "678"},   {14, 3, 5, "088"},       {19, 1, 2000, "6781"},
    {4, 3, 5, "0888"},     {9, 1, 2000, "5612"},  {14, 2, 5, "456781"},    {19, 0, 1000, "7812"},
    {9, 3, 5, "0888"},     {4, 1, 2000, "34567"}, {14, 0, 1000, "123456"}, {19, 2, 5, "12345678"},
    {20, 1, 50000000, ""},
}};

// On the first try of these challenges the computer players come one skill step weaker.
constexpr std::array<int32_t, 6> EasedFirstAttempts{2, 6, 7, 10, 18, 21};
// This challenge is never played at the slowest game speed.
constexpr int32_t NoSlowestSpeedChallenge = 8;

int32_t SaturatingIncrement(int32_t value) {
    Trace(TraceWobProfile + 0);
    return value < std::numeric_limits<int32_t>::max() ? value + 1 : value;
}

void PutInt32(uint8_t* target, int32_t value) {
    Trace(TraceWobProfile + 1);
    std::memcpy(target, &value, 4);
}

int32_t GetInt32(const uint8_t* source) {
    Trace(TraceWobProfile + 2);
    int32_t value;
    std::memcpy(&value, source, 4);
    return value;
}

// Reads the fields of the game save in order until one cannot be read whole; from then on every read
// leaves its target as it was, so that what came before the damage is kept and nothing after it.
class TSaveReader {
public:
    explicit TSaveReader(Stream& stream) : Source(stream) { Trace(TraceWobProfile + 3); }

    bool Ok() const {
        Trace(TraceWobProfile + 4);
        return Good;
    }
    void Fail() {
        Trace(TraceWobProfile + 5);
        Good = false;
    }
    int64_t BytesLeft() const {
        Trace(TraceWobProfile + 6);
        return std::max<int64_t>(0, Source.Size() - Source.Position());
    }
    void Int32(int32_t& target) {
        Trace(TraceWobProfile + 7);
        std::array<uint8_t, 4> bytes{};
        if (Take(bytes.data(), 4)) {
            target = GetInt32(bytes.data());
        }
    }
    void Byte(uint8_t& target) {
        Trace(TraceWobProfile + 8);
        uint8_t value = 0;
        if (Take(&value, 1)) {
            target = value;
        }
    }
    void Bool(bool& target) {
        Trace(TraceWobProfile + 9);
        uint8_t value = 0;
        if (Take(&value, 1)) {
            target = value != 0;
        }
    }
    // The name's count of UTF-16 units, then the units; a count above 1 MiB stands for an empty name.
    void WideString(std::u16string& target) {
        Trace(TraceWobProfile + 10);
        std::u16string value;
        if (Good && StreamReadWideString(Source, value)) {
            target = std::move(value);
        } else {
            Good = false;
        }
    }
    void Reserved(int32_t count) {
        Trace(TraceWobProfile + 11);
        std::array<uint8_t, 32> bytes{};
        while (Good && count > 0) {
            const int32_t chunk = std::min<int32_t>(count, static_cast<int32_t>(bytes.size()));
            Take(bytes.data(), chunk);
            count -= chunk;
        }
    }
    void Record(TChallengeRecord& target) {
        Trace(TraceWobProfile + 12);
        std::array<uint8_t, ChallengeRecordSize> bytes{};
        if (Take(bytes.data(), ChallengeRecordSize)) {
            target = DecodeChallengeRecord(bytes);
        }
    }

private:
    bool Take(uint8_t* target, int32_t count) {
        Trace(TraceWobProfile + 13);
        if (Good && Source.Read(target, count) != count) {
            Good = false;
        }
        return Good;
    }

    Stream& Source;
    bool Good = true;
};

} // namespace

std::array<uint8_t, ChallengeRecordSize> EncodeChallengeRecord(const TChallengeRecord& record) {
    Trace(TraceWobProfile + 14);
    std::array<uint8_t, ChallengeRecordSize> bytes{};
    bytes[0] = record.Unlocked ? 1 : 0;
    PutInt32(&bytes[1], record.Level);
    PutInt32(&bytes[5], record.Mode);
    PutInt32(&bytes[9], record.Target);
    PutInt32(&bytes[13], record.Attempts);
    PutInt32(&bytes[17], record.BestRank);
    PutInt32(&bytes[21], record.RequiredRank);
    bytes[25] = record.Completed ? 1 : 0;
    for (int32_t i = 0; i < ChallengeOpponentSlots; ++i) {
        bytes[static_cast<size_t>(27 + i)] = static_cast<uint8_t>(record.Opponents[static_cast<size_t>(i)]);
    }
    return bytes;
}

TChallengeRecord DecodeChallengeRecord(const std::array<uint8_t, ChallengeRecordSize>& bytes) {
    Trace(TraceWobProfile + 15);
    TChallengeRecord record;
    record.Unlocked = bytes[0] != 0;
    record.Level = GetInt32(&bytes[1]);
    record.Mode = GetInt32(&bytes[5]);
    record.Target = GetInt32(&bytes[9]);
    record.Attempts = GetInt32(&bytes[13]);
    record.BestRank = GetInt32(&bytes[17]);
    record.RequiredRank = GetInt32(&bytes[21]);
    record.Completed = bytes[25] != 0;
    for (int32_t i = 0; i < ChallengeOpponentSlots; ++i) {
        record.Opponents[static_cast<size_t>(i)] = static_cast<int8_t>(bytes[static_cast<size_t>(27 + i)]);
    }
    return record;
}

TWobProfile::TWobProfile(TGameMan* owner) : Owner(owner) {
    Trace(TraceWobProfile + 16);
    DefaultCareer(false);
}

TWobProfile::~TWobProfile() {
    Trace(TraceWobProfile + 17);
}

void TWobProfile::DefaultCareer(bool reapply) {
    Trace(TraceWobProfile + 18);
    for (int32_t i = 0; i < CareerChallengeCount; ++i) {
        const TCareerChallenge& entry = Career[static_cast<size_t>(i)];
        TChallengeRecord& record = Challenges[static_cast<size_t>(i)];
        TChallengeRecord fresh;
        fresh.Level = entry.Level;
        fresh.Mode = entry.Mode;
        fresh.Target = entry.Target;
        fresh.RequiredRank = 0;
        for (size_t k = 0; k < entry.Opponents.size() && k < fresh.Opponents.size(); ++k) {
            fresh.Opponents[k] = static_cast<int8_t>(entry.Opponents[k] - '0');
        }
        if (reapply) {
            fresh.Unlocked = record.Unlocked;
            fresh.Attempts = record.Attempts;
            fresh.BestRank = record.BestRank;
            fresh.Completed = record.Completed;
        } else {
            fresh.Unlocked = i == 0;
        }
        record = fresh;
    }
    ChallengeCount = CareerChallengeCount;
    SelectChallenge(0);
}

void TWobProfile::SelectChallenge(int32_t index) {
    Trace(TraceWobProfile + 19);
    index = std::clamp(index, 0, std::max(0, ChallengeCount - 1));
    while (index > 0 && !Challenges[static_cast<size_t>(index)].Unlocked) {
        index -= 1;
    }
    CurrentChallenge = index;
}

void TWobProfile::SelectFirstOpenChallenge() {
    Trace(TraceWobProfile + 20);
    SelectChallenge(ChallengeCount - 1);
    for (int32_t i = 0; i < ChallengeCount; ++i) {
        if (!Challenges[static_cast<size_t>(i)].Completed) {
            SelectChallenge(i);
            break;
        }
    }
}

bool TWobProfile::AllChallengesCompleted() const {
    Trace(TraceWobProfile + 21);
    for (int32_t i = 0; i < ChallengeCount - 1; ++i) {
        if (!Challenges[static_cast<size_t>(i)].Completed) {
            return false;
        }
    }
    return true;
}

TChallengeRecord& TWobProfile::CurrentRecord() {
    Trace(TraceWobProfile + 22);
    return Challenges[static_cast<size_t>(std::clamp(CurrentChallenge, 0, MaxChallenges - 1))];
}

const TChallengeRecord& TWobProfile::CurrentRecord() const {
    Trace(TraceWobProfile + 23);
    return Challenges[static_cast<size_t>(std::clamp(CurrentChallenge, 0, MaxChallenges - 1))];
}

bool TWobProfile::BeginChallengeAttempt(int32_t index, TGameSettings& lobby) {
    Trace(TraceWobProfile + 24);
    if (index < 0 || index >= ChallengeCount) {
        return false;
    }
    TChallengeRecord& record = Challenges[static_cast<size_t>(index)];
    if (record.Attempts == 0) {
        if (std::find(EasedFirstAttempts.begin(), EasedFirstAttempts.end(), index) != EasedFirstAttempts.end()) {
            AISkill = std::max(0, AISkill - 1);
        }
        if (index == NoSlowestSpeedChallenge && lobby.SpeedIndex == 0) {
            lobby.SpeedIndex = 1;
        }
    }
    record.Attempts = SaturatingIncrement(record.Attempts);
    const bool firstStart = !Started;
    Started = true;
    ApplyChallenge(index, lobby);
    return firstStart;
}

void TWobProfile::ApplyChallenge(int32_t index, TGameSettings& settings) const {
    Trace(TraceWobProfile + 25);
    if (index < 0 || index >= ChallengeCount) {
        return;
    }
    const TChallengeRecord& record = Challenges[static_cast<size_t>(index)];
    settings.Reset();
    settings.ClearPlayers();
    // A player's slot moves when the next one is added (the slots are kept sorted), so each is set up at once.
    if (TMultiPlayer* player = settings.AddPlayer(Name, false, 0, true)) {
        player->TeamId = TeamId;
    }
    for (const int8_t opponent : record.Opponents) {
        if (opponent < 0) {
            continue;
        }
        if (TMultiPlayer* bot = settings.AddPlayer(u"", true, 0, true)) {
            bot->TeamId = (opponent + TeamId) % MaxTeams;
            bot->AISkill = AISkill;
            settings.AssignDefaultName(*bot);
        }
    }
    settings.SortPlayers();
    settings.RebuildTeams();
    settings.ClearScores(false);
    settings.Mode = record.Mode;
    settings.SetLevel(record.Level);
    if (record.Mode >= 0 && record.Mode < ModeCount) {
        settings.Targets[static_cast<size_t>(record.Mode)] = record.Target;
    }
}

bool TWobProfile::RecordChallengeResult(int32_t index, int32_t rank, bool practice) {
    Trace(TraceWobProfile + 26);
    if (rank == -1 || practice || index < 0 || index >= ChallengeCount) {
        return false;
    }
    TChallengeRecord& record = Challenges[static_cast<size_t>(index)];
    record.BestRank = std::min(record.BestRank, rank);
    bool newlyCompleted = false;
    if (!record.Completed && record.RequiredRank >= record.BestRank) {
        record.Completed = true;
        newlyCompleted = true;
    }
    if (rank > record.RequiredRank) {
        Failures = SaturatingIncrement(Failures);
        Successes = 0;
    } else {
        Successes = SaturatingIncrement(Successes);
        Failures = 0;
    }
    // The computer players follow the player: slowly while they are weak, at once when they are strong,
    // and a strong side that starts losing drops two steps.
    const int32_t successesToRaise = AISkill < SteadySkill ? 2 : 1;
    if (Successes >= successesToRaise) {
        AISkill = std::min(MaxAISkill, AISkill + 1);
        Successes = 0;
    } else if (Failures >= 1) {
        AISkill = std::max(0, AISkill - (AISkill > 2 ? 2 : 1));
        Failures = 0;
    }

    if (newlyCompleted) {
        if (index <= 2) {
            if (index + 1 < ChallengeCount) {
                Challenges[static_cast<size_t>(index + 1)].Unlocked = true;
                SelectChallenge(index + 1);
            }
        } else if (index == 3) {
            for (int32_t i = 4; i <= 7 && i < ChallengeCount; ++i) {
                Challenges[static_cast<size_t>(i)].Unlocked = true;
            }
            SelectChallenge(4);
        } else {
            // The first four challenges not yet completed are open, never the final one; the first of them
            // becomes the current challenge. It is opened before it is selected, so that a selection never
            // falls back below it.
            int32_t opened = 0;
            for (int32_t i = 0; i < ChallengeCount - 1 && opened < 4; ++i) {
                TChallengeRecord& open = Challenges[static_cast<size_t>(i)];
                if (open.Completed) {
                    continue;
                }
                open.Unlocked = true;
                if (opened == 0) {
                    SelectChallenge(i);
                }
                opened += 1;
            }
        }
    }
    return true;
}

bool TWobProfile::LoadFromStream(Stream& stream) {
    Trace(TraceWobProfile + 27);
    TSaveReader in(stream);
    in.WideString(Name);
    in.Int32(TeamId);
    in.Int32(AISkill);
    in.Bool(Started);
    in.Reserved(ProfileReservedBytes);
    int32_t marker = 0;
    in.Int32(marker);
    if (in.Ok() && marker == CareerMarker) {
        in.Int32(CurrentChallenge);
        int32_t count = -1;
        in.Int32(count);
        // A count the records cannot hold is damage: reading stops before anything is stored for it.
        if (in.Ok() && (count < 0 || count > MaxChallenges)) {
            in.Fail();
        }
        for (int32_t i = 0; in.Ok() && i < count; ++i) {
            in.Record(Challenges[static_cast<size_t>(i)]);
        }
    }
    // The challenges themselves are always the built-in ones; only the progress comes from the save.
    DefaultCareer(true);
    in.Int32(Successes);
    in.Int32(Failures);
    for (bool& hint : HintFlags) {
        uint8_t stored = 0;
        in.Byte(stored);
        if (in.Ok()) {
            hint = (stored ^ 1) != 0;
        }
    }
    in.Reserved(ProfileTrailingReservedBytes);
    TeamId = WrapInt(0, MaxTeams - 1, TeamId);
    AISkill = ClampInt(0, MaxAISkill, AISkill);
    SelectFirstOpenChallenge();
    return in.Ok();
}

bool TWobProfile::SaveToStream(Stream& stream) const {
    Trace(TraceWobProfile + 28);
    bool ok = StreamWriteWideString(stream, Name) && StreamWriteInteger(stream, TeamId) &&
              StreamWriteInteger(stream, AISkill) && StreamWriteByte(stream, Started ? 1 : 0) &&
              StreamWriteZeros(stream, ProfileReservedBytes) && StreamWriteInteger(stream, CareerMarker) &&
              StreamWriteInteger(stream, CurrentChallenge) && StreamWriteInteger(stream, ChallengeCount);
    for (int32_t i = 0; ok && i < ChallengeCount; ++i) {
        const std::array<uint8_t, ChallengeRecordSize> bytes =
            EncodeChallengeRecord(Challenges[static_cast<size_t>(i)]);
        ok = stream.Write(bytes.data(), ChallengeRecordSize) == ChallengeRecordSize;
    }
    ok = ok && StreamWriteInteger(stream, Successes) && StreamWriteInteger(stream, Failures);
    for (const bool hint : HintFlags) {
        ok = ok && StreamWriteByte(stream, hint ? 0 : 1);
    }
    return ok && StreamWriteZeros(stream, ProfileTrailingReservedBytes);
}

std::string GameSavePath(const std::string& userFolder) {
    Trace(TraceWobProfile + 29);
    if (userFolder.empty() || userFolder.back() == '/') {
        return userFolder + std::string(GameSaveFileName);
    }
    return userFolder + "/" + std::string(GameSaveFileName);
}

bool ReadGameSave(Stream& stream, TWobProfileList& profiles, TGameMan* owner) {
    Trace(TraceWobProfile + 30);
    profiles.clear();
    TSaveReader in(stream);
    int32_t count = -1;
    in.Int32(count);
    if (!in.Ok() || count < 0 || count > in.BytesLeft() / MinProfileBlockSize) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A profile read from the save starts nameless in team 4 until its block says otherwise.
        auto profile = std::make_unique<TWobProfile>(owner);
        profile->Name.clear();
        profile->TeamId = 4;
        const bool whole = profile->LoadFromStream(stream);
        profiles.push_back(std::move(profile));
        if (!whole) {
            return false;
        }
    }
    // The trailer is reserved; a save that lacks it is still whole.
    return true;
}

bool WriteGameSave(Stream& stream, const TWobProfileList& profiles) {
    Trace(TraceWobProfile + 31);
    if (profiles.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    bool ok = StreamWriteInteger(stream, static_cast<int32_t>(profiles.size()));
    for (const std::unique_ptr<TWobProfile>& profile : profiles) {
        ok = ok && profile->SaveToStream(stream);
    }
    return ok && StreamWriteZeros(stream, GameSaveTrailerBytes);
}

bool LoadGameSave(const std::string& path, TWobProfileList& profiles, TGameMan* owner) {
    Trace(TraceWobProfile + 32);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes, MaxGameSaveBytes) != FileReadStatus::Read) {
        return false;
    }
    MemoryStream stream(std::move(bytes));
    return ReadGameSave(stream, profiles, owner);
}

bool SaveGameSave(const std::string& path, const TWobProfileList& profiles) {
    Trace(TraceWobProfile + 33);
    MemoryStream stream;
    if (!WriteGameSave(stream, profiles)) {
        return false;
    }
    // The old save stays whole until the new one is complete on disk, so that a crash or a full disk
    // during saving never costs a career.
    return WriteFileAtomic(path, std::span<const uint8_t>(stream.Data()));
}

} // namespace wx
