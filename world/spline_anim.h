#pragma once
// Spline animations: key-framed rings of four splines that move and reshape a level object.
//
// An animation holds key frames, each a ring of four shape splines (top, right, bottom, left) plus four
// corner paths that only editing tools look at. Every period it blends from the current key frame to the
// next one and hands the blended ring to its object, which bends its meshes into it
// (TSplineObj::ApplyAnimShape). Periods are drawn from the run-time random generator inside the play
// step, so every peer draws the same numbers in the same order. An animated object is never solid.
//
// The level owns one TSplineAnimMan: it reads the animations from the level file, steps them on every play
// step and resets them on every restart. The key frames as read are kept as a loaded copy, which a reset
// restores.

#include "core/mass_file_stream.h"
#include "media/spline.h"
#include "world/spline_obj.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TSplineAnimMan;

// The marker byte of a record that stores its corner paths.
constexpr uint8_t SplineAnimPathsMarker = 202;
constexpr int32_t SplineAnimHeaderReserved = 16;
constexpr int32_t SplineAnimRecordReserved = 25;
constexpr int32_t SplineAnimDefaultPeriod = 1000;
constexpr int32_t SplineAnimDefaultPeriodRange = 1000;
// Segment count of the blended ring.
constexpr int32_t SplineAnimShapeSegments = 10;
// Order values.
constexpr int32_t SplineAnimOrderSequence = 0;
constexpr int32_t SplineAnimOrderRandom = 1;
// Timing 0 eases the blend; any other value blends linearly.
constexpr int32_t SplineAnimTimingEased = 0;

struct TSplineAnim_Frame {
    // Top, right, bottom, left, linked into a ring.
    std::array<TSpline, 4> Shape;
    // Path j runs from corner j of this frame to corner j of the next one.
    std::array<TSpline, 4> Paths;
    std::string Name;

    TSplineAnim_Frame();
    TSplineAnim_Frame(const TSplineAnim_Frame& other);
    TSplineAnim_Frame& operator=(const TSplineAnim_Frame& other);
    // Copies the eight splines (not their links) and the name.
    void CopyFrom(const TSplineAnim_Frame& source);
    std::array<TSpline*, 4> ShapeRing();
};

class TSplineAnim final : public TSplineObjAnimation {
public:
    // Defaults; the first period is the minimum period plus one draw below the range.
    TSplineAnim(TSplineAnimMan* manager, int32_t index);
    ~TSplineAnim();
    TSplineAnim(const TSplineAnim&) = delete;
    TSplineAnim& operator=(const TSplineAnim&) = delete;

    // One animation record. objects is the level's spline-object list. False when the record is cut short
    // or a count cannot fit the data left; then the animation keeps no key frames read from it and
    // attaches no object.
    bool LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects);

    // Links both ways and makes the object not solid; nullptr does nothing.
    void AttachObject(TSplineObj* object);
    // The object is told, becomes solid again and is deformed into its own splines.
    void DetachObject();
    void Unpause() { Paused = false; }

    // A key frame inserted at i (clamped to 0 .. count) and made the edited frame.
    void InsertFrame(int32_t index);
    // Drops or adds key frames to n, rebuilds the corner paths, selects a frame and stores the loaded
    // copy.
    void SetFrameCount(int32_t count, int32_t edited);
    // -1 selects the last frame, a value past the end the first.
    void SelectFrame(int32_t index);
    // From frame first (-1: all) to the last.
    void BuildPaths(int32_t first, bool automatic);
    void StoreFrames();
    void RestoreFrames();
    // Moves or turns the shape splines of the edited frame or of all frames.
    void TranslateFrames(bool onlyEdited, bool temporary, float dx, float dy);
    void RotateFrames(const TMyPoint& centre, bool onlyEdited, bool temporary, float angle);

    // One play step of ms milliseconds. stepParity is the level's step parity; the object is deformed only
    // on the steps the animation's index parity allows.
    void Update(int32_t milliseconds, uint8_t stepParity);
    void Reset();
    bool ShouldDeform() const;

    // TSplineObjAnimation
    void Translate(bool temporary, float dx, float dy) override;
    void Rotate(const TMyPoint& centre, bool temporary, float angle) override;
    bool Interpolate(std::array<TSpline*, 4>& shape) override;
    void ForgetObject() override { Object = nullptr; }

    int32_t FrameCount() const { return static_cast<int32_t>(Frames.size()); }

    TSplineAnimMan* Manager = nullptr;
    int32_t Index = 0;
    std::vector<TSplineAnim_Frame> Frames;
    std::vector<TSplineAnim_Frame> LoadedFrames;
    int32_t EditedFrame = -1;
    // The blended ring, linked.
    std::array<TSpline, 4> Shape;
    bool OwnPaths = false;
    int32_t Time = 0;
    int32_t Period = 0;
    int32_t CurrentFrame = 0;
    int32_t NextFrame = 1;
    bool Paused = false;
    bool StartPaused = false;
    std::string Name;
    int32_t MinimumPeriod = SplineAnimDefaultPeriod;
    int32_t PeriodRange = SplineAnimDefaultPeriodRange;
    int32_t Order = SplineAnimOrderSequence;
    int32_t Timing = SplineAnimTimingEased;
    // The record's object index and marker byte, kept as read.
    int32_t ObjectIndex = -1;
    uint8_t PathsMarker = 0;
    // Not owned.
    TSplineObj* Object = nullptr;

private:
    int32_t DrawPeriod() const;
};

class TSplineAnimMan {
public:
    TSplineAnimMan() = default;
    ~TSplineAnimMan();
    TSplineAnimMan(const TSplineAnimMan&) = delete;
    TSplineAnimMan& operator=(const TSplineAnimMan&) = delete;

    // A new animation with index = the count, attached to object (nullptr: none), with key frame 0.
    TSplineAnim* AddAnim(TSplineObj* object);
    bool DeleteAnim(TSplineAnim* animation);
    void Clear();
    int32_t IndexOf(const TSplineAnim* animation) const;
    void Select(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(Anims.size()); }

    // The spline-animation section: deletes every animation, then reads the count, the reserved bytes and
    // the records. False on damaged data; the animations read whole before the damage stay.
    bool LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects);
    // Every animation in list order; the play step passes 10 and the level's step parity.
    void Update(int32_t milliseconds, uint8_t stepParity);
    void ResetAll();
    void ForgetObjects();
    // Unpauses every animation named exactly like the quest.
    void StartQuestAnims(const std::string& questName);

    std::vector<std::unique_ptr<TSplineAnim>> Anims;
    TSplineAnim* Current = nullptr;
    int32_t CurrentIndex = -1;
};

} // namespace wx
