#pragma once
// Scripted speech: what a quest says when it starts or is completed.
//
// A speech is a frame animation (a talking face, a gesture) played either on a spline object of the level,
// with its sound placed at the object, or as the face of a character. Speeches of one list chain: when a
// speech finishes, the next one plays if it is marked to play after the previous one, and a speech may
// start another quest when it finishes.
//
// The finish handler runs from the frame animation or the character's face when the animation ends, which
// may be long after the speech was freed (the level reloaded its quests, a character's face outlives
// everything). The handler therefore reaches its speech only through a token that dies with the speech: a
// freed speech is never touched, and its own animation instance is removed from the manager with it.
//
// Speeches play inside the play step, so the pitch of their sound is a draw from the simulation's random
// table; it is drawn whether or not the sound exists, so the sequence does not depend on the sample library.

#include "core/my_geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TFrmAnim;
class TQuests;
class TSpeechMan;
class TSplineObj;
class TWobbix;

class TSpeech {
public:
    explicit TSpeech(TSpeechMan* owner = nullptr);
    ~TSpeech();
    TSpeech(const TSpeech&) = delete;
    TSpeech& operator=(const TSpeech&) = delete;

    void Play();
    // Setting one target clears the other.
    void SetObject(TSplineObj* object);
    void SetCharacter(TWobbix* character);
    void ClearTargets();
    // The animation has ended: the next speech if it plays after this one, then the quest to start.
    void Finished();

    TSpeechMan* Owner = nullptr;
    // The animation file (relative to the objects folder); preloaded with the level.
    std::string AnimationFile;
    // The speech's own instance of the animation on an object, made on its first play; owned by the level's
    // frame-animation manager and removed from it when the speech goes.
    TFrmAnim* Anim = nullptr;
    // Not owned.
    TSplineObj* Object = nullptr;
    TWobbix* Character = nullptr;
    // The quest to start when the speech finishes; empty for none.
    std::string QuestToStart;
    bool PlayOnQuestStart = false;
    bool PlayOnQuestDone = false;
    // Kept as read; no effect.
    uint8_t Reserved = 0;
    bool PlayAfterPrevious = false;

private:
    // Where the sound of the animation on the object starts.
    TMyPoint SoundPoint{0.0f, 0.0f};
    // The finish handlers hold a weak reference to it; it dies with the speech.
    std::shared_ptr<TSpeech*> Alive;
};

class TSpeechMan {
public:
    TSpeechMan() = default;
    TSpeechMan(const TSpeechMan&) = delete;
    TSpeechMan& operator=(const TSpeechMan&) = delete;

    // A new empty speech at index clamped into 0 .. Count(), which becomes the selected one.
    TSpeech* Insert(int32_t index);
    // False, and nothing selected, for an empty list; the index is clamped.
    bool Select(int32_t index);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    int32_t IndexOf(const TSpeech* speech) const;

    // Every speech with that flag, in list order.
    void PlayOnStart();
    void PlayOnDone();
    // The object is being deleted: no speech shows on it any more.
    void DetachObject(const TSplineObj* object);
    // Every speech loses both targets.
    void ClearLinks();

    // The owning quest list: the level's services and the quests a finished speech starts. May be nullptr.
    TQuests* Quests = nullptr;
    std::vector<std::unique_ptr<TSpeech>> Items;
    TSpeech* Selected = nullptr;
    int32_t SelectedIndex = -1;
};

} // namespace wx
