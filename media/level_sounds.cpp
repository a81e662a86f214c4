/*
 * Turns loaded level records into playing sounds, stepped once per simulation step. Emitters and
 * beat layers hold only sound ids and look the sound up in the global SoundMan again each step, so
 * a sound that has gone reads as none; without a manager the updates start nothing. An emitter's
 * step counts down its delay, tests boost and audibility, then makes or reuses a sound, copies its
 * settings into it and plays it. The beat manager compares the master loop's last two play
 * positions and, when the position drops, has each layer start one sample. Loading must precede
 * the updates, and loaders report damage through both their result and the stream's failed flag.
 */
#include "media/level_sounds.h"

#include "core/mass_file_stream.h"
#include "core/trace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wx {

namespace {

// Layer records are at least an Int32 count, an Int32 filter and 16 reserved bytes; a sample name at least
// its Int32 length and 4 reserved bytes. Counts above these bounds cannot be held by the bytes that remain.
constexpr int64_t MinLayerRecordBytes = 24;
constexpr int64_t MinLayerSampleBytes = 8;

// Marks a record as damaged the way a read past the end does, so that a loader that looks only at the
// stream's flag fails the file too.
void FailStream(TMassFileStream& stream) {
    stream.Seek(stream.Size(), 0);
    uint8_t past = 0;
    stream.ReadByte(past);
}

// Reserved bytes are skipped like any field: a record cut inside them is cut.
void SkipReserved(TMassFileStream& stream, int32_t n) {
    if (stream.BytesLeft() < n) {
        FailStream(stream);
        return;
    }
    stream.Skip(n);
}

// A sound-side draw in [0, 1): from the sound manager's own generator, or, without a manager, from one kept
// here. Never the simulation's random table (see the file comment of the header).
double SoundSideRandom(TSoundMan* owner) {
    // One generator serves every call made without a manager, and being static it carries its
    // sequence on from call to call.
    static TRandomState fallback;
    TRandomScope scope(owner != nullptr ? owner->OwnRandom : fallback);
    return Random();
}

} // namespace

// ---- TLevelSound ----

TLevelSound::TLevelSound(TLevelMedia* level, int32_t id) : Level(level), Id(id) {
    Trace(TraceLevelSounds + 0);
}

TLevelSound::~TLevelSound() {
    Trace(TraceLevelSounds + 1);
    if (SoundMan != nullptr) {
        SoundMan->FreeSound(SoundId);
    }
}

bool TLevelSound::LoadFromStream(TMassFileStream& stream, const TBoostByIndex& boostByIndex) {
    Trace(TraceLevelSounds + 2);
    stream.ReadString(SampleName);
    stream.ReadSingle(StartPosition.X);
    stream.ReadSingle(StartPosition.Y);
    Position = StartPosition;
    stream.ReadByte(Flicker);
    const int32_t blockLength = stream.ReadIntegerValue();
    if (stream.Failed() || blockLength < 0 || blockLength > stream.BytesLeft()) {
        FailStream(stream);
        return false;
    }
    // A shorter block fills only its first bytes; a longer one (a newer layout) is skipped after 32 bytes.
    std::vector<uint8_t> block(SampleParamsSize, 0);
    // A block of 20 bytes leaves the last 12 at zero; one of 40 fills all 32, and the other 8 are
    // skipped below so that the marker is read from the right place.
    stream.Read(block.data(), std::min(blockLength, SampleParamsSize));
    // The parameters are parsed from a private copy of fixed size, so the parser never reads into
    // the fields that follow a short block.
    TMassFileStream blockStream(stream.FileName(), std::move(block));
    ReadSampleParams(blockStream, Params);
    if (blockLength > SampleParamsSize) {
        stream.Skip(blockLength - SampleParamsSize);
    }

    const int32_t marker = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    // The four marker bytes stay consumed either way, so a record without extended fields still
    // has to carry some other value here.
    if (marker != LevelSoundMarker) {
        return true;
    }
    const int32_t boostIndex = stream.ReadIntegerValue();
    const int32_t id = stream.ReadIntegerValue();
    Passive = stream.ReadBoolean();
    FixedPosition = stream.ReadBoolean();
    FollowBoostObject = stream.ReadBoolean();
    stream.ReadSingle(RandomPitch);
    // The tag byte is read whatever its value; without the tag the delays keep what they had, 0
    // for a new emitter.
    if (stream.ReadByteValue() == LevelSoundDelayTag) {
        stream.ReadInteger(MinDelay);
        stream.ReadInteger(MaxDelay);
    }
    SkipReserved(stream, 4);
    if (stream.Failed()) {
        return false;
    }
    // An id of 0 means the record has none, and the id given to the constructor stays.
    if (id != 0) {
        Id = id;
    }
    if (boostIndex >= 0 && boostByIndex) {
        if (TLevelSoundBoost* boost = boostByIndex(boostIndex)) {
            LinkBoost(boost);
        }
    }
    return true;
}

void TLevelSound::LinkBoost(TLevelSoundBoost* boost) {
    Trace(TraceLevelSounds + 3);
    UnlinkBoost();
    Boost = boost;
}

void TLevelSound::UnlinkBoost() {
    Trace(TraceLevelSounds + 4);
    Boost = nullptr;
}

void TLevelSound::ClearBoostLink() {
    Trace(TraceLevelSounds + 5);
    Boost = nullptr;
}

void TLevelSound::ResetPosition() {
    Trace(TraceLevelSounds + 6);
    Position = StartPosition;
    RepeatCountdown = 0;
}

// The countdown is drawn when a start is granted, not when the sound ends, so it also runs while
// the sound plays. With delays 50 and 150 and a draw of 0.25 it becomes 50 + 25 = 75 steps. A true
// result uses up the permission, so call this only when about to start a sound.
bool TLevelSound::CheckRepeatDelay() {
    Trace(TraceLevelSounds + 7);
    if (RepeatCountdown >= 1) {
        return false;
    }
    if (MinDelay != 0 || MaxDelay != 0) {
        const double draw = SoundSideRandom(SoundMan);
        // The difference is taken in double because two extreme int32 delays could overflow an
        // integer subtraction.
        const double span = static_cast<double>(MaxDelay) - static_cast<double>(MinDelay);
        // The draw is below 1, so the countdown lies from the minimum up to below the maximum and fits.
        const auto offset = static_cast<int64_t>(draw * span);
        RepeatCountdown = static_cast<int32_t>(static_cast<int64_t>(MinDelay) + offset);
    } else {
        RepeatCountdown = 0;
    }
    return true;
}

void TLevelSound::Update() {
    Trace(TraceLevelSounds + 8);
    if (FollowBoostObject && Boost != nullptr) {
        TMyPoint origin{0.0f, 0.0f};
        if (Boost->ObjectOrigin(origin)) {
            Position = origin;
        }
    }
    // This comes before the passive test because passive emitters need their countdown to run as
    // well: others ask them through CheckRepeatDelay.
    RepeatCountdown = std::max(RepeatCountdown - 1, 0);
    if (Passive || SoundMan == nullptr) {
        return;
    }
    TSoundMan& manager = *SoundMan;
    TMySound* sound = manager.FindSound(SoundId);
    bool active = Boost == nullptr || Boost->SoundActive();
    if (active) {
        active = manager.IsAudibleAt(Position, Params.OuterRadius, Params.Depth);
    }
    if (!active) {
        if (sound != nullptr) {
            sound->Stop();
            manager.FreeSound(SoundId);
            SoundId = 0;
        }
        return;
    }
    if (sound != nullptr) {
        if (sound->IsPlaying()) {
            return;
        }
        sound->Started = false;
        if (!CheckRepeatDelay()) {
            return;
        }
    } else {
        // The delay is drawn before the sound exists, so if creation fails the next attempt waits
        // out the countdown too.
        if (!CheckRepeatDelay()) {
            return;
        }
        sound = Params.Loop != 0 ? manager.NewLoopSoundByName(SampleName, Position)
                                 : manager.NewSoundIfAudible(SampleName, Position, Params.OuterRadius);
        if (sound == nullptr) {
            return;
        }
    }
    // The position must be set before ApplyLevelSound, which without FixedPosition copies the
    // sound's position back into the emitter; the other order would move the emitter to wherever
    // the sound was.
    sound->Position = Position;
    SoundId = sound->Id;
    sound->ApplyLevelSound(*this);
    sound->Play();
}

// ---- TMySound::ApplyLevelSound ----

void TMySound::ApplyLevelSound(TLevelSound& emitter) {
    Trace(TraceLevelSounds + 9);
    Params = emitter.Params;
    Flicker = emitter.Flicker != 0;
    // What the buffer holds is not known to this sound (it may carry another sound's values), so both are
    // sent by the next update.
    LastVolume = UnknownSoundValue;
    LastFrequency = UnknownSoundValue;
    Started = false;
    if (emitter.RandomPitch != 0.0f) {
        const auto draw = static_cast<float>(SoundSideRandom(Owner));
        // Only the sound's copy changes, so repeated starts do not drift. Pitch 1.0 with
        // RandomPitch 1.5 and a draw of 0.5 gives 1.25; a RandomPitch below the pitch lowers it
        // instead.
        Params.Pitch = Params.Pitch + draw * (emitter.RandomPitch - Params.Pitch);
    }
    if (emitter.FixedPosition) {
        Position = emitter.Position;
        TrackedPosition = nullptr;
    } else {
        emitter.Position = Position;
        // The start position moves too, so a later ResetPosition returns to the place of this
        // sound.
        emitter.StartPosition = Position;
    }
}

// ---- TModus ----

TModus::TModus(TModusMan& owner) : Owner(&owner) {}

bool TModus::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceLevelSounds + 10);
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, MinLayerSampleBytes)) {
        FailStream(stream);
        return false;
    }
    Samples.assign(static_cast<size_t>(count), std::string());
    for (std::string& sample : Samples) {
        stream.ReadString(sample);
        SkipReserved(stream, 4);
    }
    stream.ReadInteger(PlayerFilter);
    SkipReserved(stream, 16);
    return !stream.Failed();
}

void TModus::PlayNext(int32_t loopCount) {
    Trace(TraceLevelSounds + 11);
    if (Samples.empty() || loopCount < 0 || SoundMan == nullptr) {
        return;
    }
    // The samples go round in turn: with 3 samples, loop count 5 picks index 2.
    const std::string& name = Samples[static_cast<size_t>(loopCount) % Samples.size()];
    int32_t starts = 1;
    if (PlayerFilter > 0) {
        // Filter 3 asks for team 2 and starts one copy per member counted, none if the callback is
        // unset.
        starts = Owner->TeamMemberCount ? Owner->TeamMemberCount(PlayerFilter - 1) : 0;
    }
    for (int32_t i = 0; i < starts; ++i) {
        TMySound* sound = SoundMan->NewSoundByName(name);
        if (sound == nullptr) {
            continue;
        }
        sound->StopOutOfRange = false;
        sound->TrackedPosition = &SoundMan->MainListener;
        sound->Play();
        // The master's position is read again for each copy, so one started later in this loop
        // still joins at the current point.
        sound->SetPlayPosition(Owner->MasterPlayPosition());
    }
}

// ---- TModusMan ----

TModusMan::TModusMan(TLevelMedia* level) : Level(level) {}

TModusMan::~TModusMan() {
    if (SoundMan != nullptr) {
        SoundMan->FreeSound(MasterSoundId);
    }
}

bool TModusMan::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceLevelSounds + 12);
    Layers.clear();
    stream.ReadString(MasterSampleName);
    SkipReserved(stream, 32);
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, MinLayerRecordBytes)) {
        FailStream(stream);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<TModus>(*this);
        if (!layer->LoadFromStream(stream)) {
            return false;
        }
        // A layer is kept only once it has loaded whole; after a failure the earlier ones remain.
        Layers.push_back(std::move(layer));
    }
    SkipReserved(stream, 4);
    return !stream.Failed();
}

void TModusMan::Reset() {
    Trace(TraceLevelSounds + 13);
    if (SoundMan != nullptr) {
        SoundMan->FreeSound(MasterSoundId);
    }
    MasterSoundId = 0;
    PreviousPosition = 0;
    CurrentPosition = 0;
    // Update increments before it plays, so the first start after a reset uses sample 0.
    LoopCount = -1;
}

int32_t TModusMan::MasterPlayPosition() {
    TMySound* master = SoundMan != nullptr ? SoundMan->FindSound(MasterSoundId) : nullptr;
    return master != nullptr ? master->GetPlayPosition() : 0;
}

void TModusMan::Update() {
    Trace(TraceLevelSounds + 14);
    if (SoundMan == nullptr) {
        return;
    }
    TSoundMan& manager = *SoundMan;
    TMySound* master = manager.FindSound(MasterSoundId);
    if (master == nullptr) {
        MasterSoundId = 0;
    }
    bool restarted = false;
    if (!MasterSampleName.empty()) {
        if (master == nullptr) {
            master = manager.NewLoopSoundByName(MasterSampleName, manager.MainListener);
            if (master != nullptr) {
                MasterSoundId = master->Id;
                master->TrackedPosition = &manager.MainListener;
            }
        }
        if (master != nullptr && !master->IsPlaying()) {
            master->Play();
            restarted = true;
        }
    } else if (master != nullptr) {
        manager.FreeSound(MasterSoundId);
        MasterSoundId = 0;
        master = nullptr;
    }
    if (restarted || master == nullptr) {
        // After a start, 1 against 0 forces the comparison below to see a wrap; without a master
        // both are 0 and no layer plays.
        PreviousPosition = restarted ? 1 : 0;
        CurrentPosition = 0;
    } else {
        PreviousPosition = CurrentPosition;
        CurrentPosition = master->GetPlayPosition();
    }
    // A move from 40000 to 1200 frames counts as a wrap, an unchanged position does not. At most
    // one wrap is counted per step.
    if (CurrentPosition < PreviousPosition) {
        ++LoopCount;
        for (const std::unique_ptr<TModus>& layer : Layers) {
            layer->PlayNext(LoopCount);
        }
    }
}

} // namespace wx
