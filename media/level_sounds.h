#pragma once
// The level's sound emitters and its beat layers.
//
// An emitter (TLevelSound) is a named sample placed at a point with its own copy of the sample parameter
// block. An active emitter plays while a listener is in range and, once its sound has finished, starts it
// again after a random delay; a looping one plays while a listener is in range and is freed when none is.
// A passive emitter makes no sound: boosts and particle systems find it by id and play their own sounds with
// its settings. An emitter may be attached to a boost: it then sounds only while the boost is shown (and,
// for a magic gate, open) and may follow the boost's object.
//
// The beat layers (TModusMan) are a master loop played at the listener and layers of samples: every time
// the master's play position wraps round, each layer starts its next sample at the master's position, so
// the layers stay in step with the loop. The first start of the master counts as its first wrap.
//
// Random draws. The repeat delays and the random pitch are drawn only when a sound is to start, which
// depends on what this machine hears (sound on, the local listeners), so they come from the sound manager's
// own generator and never from the simulation's random table: peers that hear different things still step
// the same world.

#include "core/my_geometry.h"
#include "media/sounds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TLevelMedia;
class TMassFileStream;

// The level sound record's marker before its extended fields, and the tag before its delays.
constexpr int32_t LevelSoundMarker = 110011;
constexpr uint8_t LevelSoundDelayTag = 0xDE;

// What an emitter asks of the boost it is attached to. The boost lives above the media engine; it
// implements this and the emitter keeps only the pointer, which the level clears before the boost goes.
class TLevelSoundBoost {
public:
    // The boost is shown, and for a magic gate also open: only then the emitter sounds.
    virtual bool SoundActive() const = 0;
    // The origin of the boost's spline object; false when it has none.
    virtual bool ObjectOrigin(TMyPoint& origin) const = 0;

protected:
    ~TLevelSoundBoost() = default;
};

// The boost at an index of the level's boost list, or nullptr when the index is out of range.
using TBoostByIndex = std::function<TLevelSoundBoost*(int32_t index)>;

class TLevelSound {
public:
    TLevelSound(TLevelMedia* level, int32_t id);
    // Frees the emitter's sound.
    ~TLevelSound();
    TLevelSound(const TLevelSound&) = delete;
    TLevelSound& operator=(const TLevelSound&) = delete;

    // Reads one record; the boost index is resolved through boostByIndex (may be empty: no boosts). A
    // record whose marker is not 110011 keeps only the fields before it. False, with the stream failed, for
    // a record that runs past the end or whose block length the stream cannot hold.
    bool LoadFromStream(TMassFileStream& stream, const TBoostByIndex& boostByIndex = {});

    // Attaches the emitter to a boost, forgetting a previous one first.
    void LinkBoost(TLevelSoundBoost* boost);
    // Forget the boost: when it is deleted, or when all boosts are freed.
    void UnlinkBoost();
    void ClearBoostLink();

    // Level restart: back to the start position, no repeat countdown.
    void ResetPosition();
    // True when a new start is allowed; it then draws the next repeat countdown. Boosts and particle systems
    // call it for passive emitters before they make a sound with its settings.
    bool CheckRepeatDelay();
    // One simulation step.
    void Update();

    TLevelMedia* Level = nullptr;
    int32_t Id = 0;
    std::string SampleName;
    TMyPoint Position{0.0f, 0.0f};
    TMyPoint StartPosition{0.0f, 0.0f};
    // Copied into its sounds, over the flicker byte of the block.
    uint8_t Flicker = 0;
    // When not 0 each sound gets a pitch between the block's pitch and this value.
    float RandomPitch = 0.0f;
    // Used instead of the sample's own.
    TSampleParams Params;
    // The emitter's current sound; 0 for none.
    int32_t SoundId = 0;
    TLevelSoundBoost* Boost = nullptr;
    // The position follows the origin of the boost's object.
    bool FollowBoostObject = false;
    // Simulation steps between repeats.
    int32_t MinDelay = 0;
    int32_t MaxDelay = 0;
    // Steps left before the next start is allowed.
    int32_t RepeatCountdown = 0;
    // Makes no sound of its own.
    bool Passive = false;
    // A sound made with these settings is placed at the emitter; otherwise the emitter takes the sound's
    // position.
    bool FixedPosition = false;
};

class TModusMan;

// One beat layer: the samples it plays in turn, one per wrap of the master loop.
class TModus {
public:
    explicit TModus(TModusMan& owner);

    // Reads one layer record; false when it runs past the end or its sample count cannot be held.
    bool LoadFromStream(TMassFileStream& stream);
    // Starts sample (loopCount mod count) at the master's play position: once, or once for every
    // taking-part character of the filtered team. Nothing for a negative count or a layer without samples.
    void PlayNext(int32_t loopCount);

    TModusMan* Owner = nullptr;
    std::vector<std::string> Samples;
    // 0 or less: once for everyone; n > 0: once for every taking-part character of team n - 1.
    int32_t PlayerFilter = 0;
};

// How many characters of the level take part with a given team value.
using TTeamMemberCount = std::function<int32_t(int32_t team)>;

class TModusMan {
public:
    explicit TModusMan(TLevelMedia* level);
    ~TModusMan();
    TModusMan(const TModusMan&) = delete;
    TModusMan& operator=(const TModusMan&) = delete;

    // Reads the beat-layer section, replacing the layers; false, with the stream failed, when it runs past
    // the end or a count cannot be held.
    bool LoadFromStream(TMassFileStream& stream);
    // Level restart: frees the master sound; ids and positions 0, loop count -1.
    void Reset();
    // One simulation step: keeps the master loop playing and starts the layers when it wraps round.
    void Update();

    // The master's current play position in frames; 0 without a master sound.
    int32_t MasterPlayPosition();

    TLevelMedia* Level = nullptr;
    std::vector<std::unique_ptr<TModus>> Layers;
    // Empty: no beat layers.
    std::string MasterSampleName;
    int32_t MasterSoundId = 0;
    // Play positions of the master at the last two updates, in frames.
    int32_t PreviousPosition = 0;
    int32_t CurrentPosition = 0;
    // Wraps seen: 0 after construction, -1 after Reset.
    int32_t LoopCount = 0;
    // Set by the level: how many of its characters that take part play for a team (a team index, the layer's
    // filter - 1). Without it a filtered layer plays for nobody.
    TTeamMemberCount TeamMemberCount;
};

} // namespace wx
