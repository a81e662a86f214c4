#pragma once
// Frame animations: sequences of textures played at a fixed frame rate.
//
// Every animation is defined by one object-group file of the folder "Objects\Animations\". The level's
// manager (TFrmAnimMan) reads all of them once into a library and hands out instances: copies of a
// library animation known by its name and a key the caller chooses, so that several users can play the
// same animation independently. The level advances every instance by 10 ms each simulation step; meshes
// that show an animation draw its current texture.
//
// A finish callback may free its own instance (RemoveAnim). Stop therefore takes the callback out before
// calling it and touches nothing afterwards, and the manager's update walk keeps track of where it stands
// while callbacks insert or remove instances, so that no instance advances twice in one step and none is
// skipped.

#include "core/my_geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TFrmAnim;
class TFrmAnimMan;
class TLevelMedia;
class TMassFileStream;
class TMyTexture;
class TSplineObj;

// Record markers of the frame-animation record.
constexpr int32_t FrmAnimSoundMarker = 1881;
constexpr uint8_t FrmAnimNoKeyMarker = 0xE8;
constexpr uint8_t FrmAnimLabelMarker = 0xE9;
constexpr int32_t FrmAnimReservedAfterRate = 20;
constexpr int32_t FrmAnimReservedAfterFrame = 4;
constexpr int32_t FrmAnimReservedAtEnd = 22;
// The fixed texture slot whose picture stands in for the frames of a new animation.
constexpr int32_t FrmAnimPlaceholderSlot = 134;
constexpr int32_t FrmAnimPlaceholderFrames = 3;

// Keys the callers use.
constexpr int32_t FrmAnimKeyNone = -1;
constexpr int32_t FrmAnimKeySplineObject = -2;
constexpr int32_t FrmAnimKeyVoiceFace = 1010101;
constexpr int32_t FrmAnimKeyPreload = 2323233;
constexpr int32_t FrmAnimFirstNewKey = 10000000;

// What an animation needs of the spline object it is linked to. Spline objects live above the media
// engine; their unit installs these when it starts. Without them a link is only remembered.
struct TFrmAnimObjectHooks {
    // The object makes the animation its current frame animation (links back).
    void (*Link)(TSplineObj* object, TFrmAnim* animation) = nullptr;
    // The object forgets the animation.
    void (*Unlink)(TSplineObj* object, TFrmAnim* animation) = nullptr;
    // The object shows this animation now.
    bool (*Shows)(const TSplineObj* object, const TFrmAnim* animation) = nullptr;
    // Restarts the emission of the object's emitters that are flagged to restart on play.
    void (*RestartEmitters)(TSplineObj* object) = nullptr;
    // The origin of the object's meshes (TMultiMesh::GetOrigin).
    TMyPoint (*Origin)(const TSplineObj* object) = nullptr;
};
inline TFrmAnimObjectHooks FrmAnimObjectHooks;

class TFrmAnim {
public:
    // 10 frames per second, key -1, three placeholder frames, rewound.
    explicit TFrmAnim(TFrmAnimMan* owner);
    TFrmAnim(const TFrmAnim&) = delete;
    TFrmAnim& operator=(const TFrmAnim&) = delete;

    // Reads one frame-animation record; the frame list is sized to the record's count. False, with the
    // animation as before, for a count the data cannot hold or a record that runs past the end.
    bool LoadFromStream(TMassFileStream& stream);
    // Rewind: duration from frames and rate, time and frame 0, stopped, not held, the first frame shown,
    // no finish callback.
    void Reset();
    // Starts from frame 0 and makes (but does not start) the animation's sound. point, when given, is where
    // the sound plays and is followed by it; it must outlive the sound or be detached by the sound manager.
    void Play(uint8_t flag1, uint8_t flag2, const TMyPoint* point);
    // Stops and calls the finish callback once. The callback may free this animation.
    void Stop(bool stopSound);
    // Advances by ms milliseconds. When the animation ends here its finish callback may free it.
    void Advance(int32_t ms);
    void LinkObject(TSplineObj* object);
    void UnlinkObject();
    // The file name without folder and extension as a number when it is all digits, else 0.
    int32_t Number() const;
    // Copies what an instance takes over from a library animation (frames, current texture, rate,
    // looping, time, frame, duration, labels, sound name, name).
    void CopyFrom(const TFrmAnim& source);

    TFrmAnimMan* Owner = nullptr;
    std::vector<TMyTexture*> Frames;
    // What meshes that show the animation draw; nullptr without frames.
    TMyTexture* CurrentTexture = nullptr;
    bool Held = false;
    bool Playing = false;
    int32_t Looping = 0;
    uint8_t PlayFlag1 = 0;
    uint8_t PlayFlag2 = 0;
    int32_t Time = 0;
    int32_t Duration = 0;
    int32_t Frame = 0;
    int32_t FramesPerSecond = 10;
    std::string Label;
    // The object file name relative to the objects folder ("Animations\0045.gms").
    std::string Name;
    std::string SecondLabel;
    int32_t Key = FrmAnimKeyNone;
    std::string SoundName;
    // The sound of the last Play, 0 for none.
    int32_t SoundId = 0;
    TSplineObj* SplineObject = nullptr;
    // Called once when the animation stops, then cleared.
    std::function<void(TFrmAnim&)> OnFinish;
};

class TFrmAnimMan {
public:
    explicit TFrmAnimMan(TLevelMedia* level);
    ~TFrmAnimMan();
    TFrmAnimMan(const TFrmAnimMan&) = delete;
    TFrmAnimMan& operator=(const TFrmAnimMan&) = delete;

    // Inserts a new instance before the first whose name is greater (byte-wise) and selects it.
    TFrmAnim* AddAnim(const std::string& name);
    // The instance of that name (any case) and key, made from the library when missing; nullptr when the
    // library has no animation of that name.
    TFrmAnim* GetAnim(const std::string& name, int32_t key);
    // The same by sound name (exact).
    TFrmAnim* GetAnimForSound(int32_t key, const std::string& soundName);
    // Frees the instance and clears the variable; false when it is not an instance of this manager.
    bool RemoveAnim(TFrmAnim*& animation);
    int32_t NewKey();
    // Advances every instance; the level passes 10 per simulation step.
    void Update(int32_t ms);
    void ResetAll();
    // Clears every instance's spline-object link without telling the objects (before they are freed).
    void ForgetObjectLinks();
    // Reads every animation file of "Objects\Animations\" through the level's object-file loader.
    void LoadLibrary();
    // Selects the instance at index, clamped into the list; none when the list is empty.
    void Select(int32_t index);

    int32_t Count() const { return static_cast<int32_t>(Instances.size()); }
    // nullptr when the index is out of range.
    TFrmAnim* Item(int32_t index) const;

    int32_t NextKey = FrmAnimFirstNewKey;
    TLevelMedia* Level = nullptr;
    std::vector<std::unique_ptr<TFrmAnim>> Instances;
    std::vector<std::unique_ptr<TFrmAnim>> Library;
    std::unique_ptr<TFrmAnim> Placeholder;
    int32_t SelectedIndex = -1;
    TFrmAnim* Selected = nullptr;

private:
    // The instance made from a library animation under a key.
    TFrmAnim* Instantiate(const TFrmAnim& source, const std::string& name, int32_t key);

    // Where the update walk stands, adjusted by insertions and removals that finish callbacks make.
    struct TWalk {
        int32_t Index = 0;
        bool CurrentRemoved = false;
    };
    TWalk* Walk = nullptr;
};

} // namespace wx
