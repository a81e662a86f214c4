/*
 * Plays speeches on their target and, from the finish callback of an animation, passes control on
 * to the next speech or to a quest. TSpeechMan owns the list and starts the flagged speeches; Play
 * picks the target, starts the animation and hangs a handler on it, and that handler leads to
 * Finished. Finished looks up its own place in the owner's list, may play the follower and then
 * asks the quest list for a new quest. Without an owner that has a quest list, Play does nothing.
 */
#include "world/speech.h"

#include "core/declars.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "world/quests.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cctype>

namespace wx {

namespace {

constexpr int32_t TraceSpeech = TraceQuestRecord + 500;

// The four-iterator form of equal also compares lengths, so a name never matches a longer one it
// begins. The casts matter because tolower is undefined for negative char values.
bool SameFileName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The finish callback of a speech's animation. It outlives nothing: once the speech is freed the token has
// expired and the callback does nothing.
std::function<void(TFrmAnim&)> FinishHandler(const std::shared_ptr<TSpeech*>& alive) {
    return [token = std::weak_ptr<TSpeech*>(alive)](TFrmAnim&) {
        if (const std::shared_ptr<TSpeech*> speech = token.lock(); speech != nullptr && *speech != nullptr) {
            (*speech)->Finished();
        }
    };
}

} // namespace

TSpeech::TSpeech(TSpeechMan* owner) : Owner(owner), Alive(std::make_shared<TSpeech*>(this)) {
    Trace(TraceSpeech + 0);
}

TSpeech::~TSpeech() {
    Trace(TraceSpeech + 1);
    *Alive = nullptr;
    // Dropping the reference alone would not expire a token that a handler has locked at this
    // moment; the null stored before it covers that case.
    Alive.reset();
    if (Anim != nullptr) {
        TQuests* quests = Owner != nullptr ? Owner->Quests : nullptr;
        TFrmAnimMan* animations = quests != nullptr ? quests->Host().FrameAnims() : nullptr;
        // Cleared even when no manager can be reached, so an animation left behind keeps no
        // handler.
        Anim->OnFinish = nullptr;
        if (animations != nullptr) {
            animations->RemoveAnim(Anim);
        }
        Anim = nullptr;
    }
}

void TSpeech::SetObject(TSplineObj* object) {
    Trace(TraceSpeech + 2);
    Object = object;
    if (object != nullptr) {
        Character = nullptr;
    }
}

void TSpeech::SetCharacter(TWobbix* character) {
    Trace(TraceSpeech + 3);
    Character = character;
    if (character != nullptr) {
        Object = nullptr;
    }
}

void TSpeech::ClearTargets() {
    Trace(TraceSpeech + 4);
    Object = nullptr;
    Character = nullptr;
}

void TSpeech::Play() {
    Trace(TraceSpeech + 5);
    TQuests* quests = Owner != nullptr ? Owner->Quests : nullptr;
    if (quests == nullptr) {
        return;
    }
    TQuestHost& host = quests->Host();
    if (Object != nullptr) {
        const TFrmAnim* current = Object->FrameAnim;
        // A file already running on the object is not restarted, whichever speech began it, and
        // this call then hangs no handler of its own.
        if (current != nullptr && current->Playing && SameFileName(current->Name, AnimationFile)) {
            return;
        }
        TFrmAnimMan* animations = host.FrameAnims();
        if (Anim == nullptr && animations != nullptr) {
            // Made once and kept: later plays reuse this instance through Reset.
            Anim = animations->GetAnim(AnimationFile, animations->NewKey());
        }
        if (Anim == nullptr) {
            return;
        }
        host.Report(TQuestEventKind::Speech, AnimationFile);
        // A member rather than a local, because Play below is given its address.
        SoundPoint = Object->Meshes != nullptr ? Object->Meshes->GetOrigin() : TMyPoint{0.0f, 0.0f};
        Anim->LinkObject(Object);
        Anim->Reset();
        Anim->Play(1, 1, &SoundPoint);
        Anim->OnFinish = FinishHandler(Alive);
        // The pitch is drawn whether or not this machine has the sound, so that every peer draws alike.
        const float pitch = 0.97f + 0.05f * NextRandom();
        if (TMySound* sound = host.FindSound(Anim->SoundId); sound != nullptr) {
            // It stays where the object stood, and nothing of the speech is followed once it plays.
            sound->TrackedPosition = nullptr;
            sound->Position = SoundPoint;
            sound->FrequencyFactor = pitch;
            sound->Play();
        }
        return;
    }
    if (Character != nullptr) {
        // This animation is not stored in Anim, so the destructor leaves it alone and only the
        // token guards its handler.
        if (TFrmAnim* face = Character->PlayAnimationFile(AnimationFile, true, false); face != nullptr) {
            host.Report(TQuestEventKind::Speech, AnimationFile);
            face->OnFinish = FinishHandler(Alive);
        }
    }
}

void TSpeech::Finished() {
    Trace(TraceSpeech + 6);
    if (Owner == nullptr) {
        return;
    }
    // Copied first: playing the next speech or starting the quest may reload nothing, but it may free the
    // animation that called here.
    const std::string quest = QuestToStart;
    TQuests* quests = Owner->Quests;
    // In a list of three, speech 1 looks at speech 2, and speech 2 has no follower. A speech not
    // in the list gets -1 and chains to nothing.
    const int32_t index = Owner->IndexOf(this);
    if (index >= 0 && index + 1 < Owner->Count()) {
        TSpeech& next = *Owner->Items[static_cast<size_t>(index + 1)];
        if (next.PlayAfterPrevious) {
            next.Play();
        }
    }
    // Only locals are read from here on, so the speech itself may be gone by now.
    if (!quest.empty() && quests != nullptr) {
        quests->StartByName(quest);
    }
}

// ---- The list ----

TSpeech* TSpeechMan::Insert(int32_t index) {
    Trace(TraceSpeech + 7);
    // With two items, index 9 becomes 2 and appends, and -1 becomes 0.
    const int32_t at = std::clamp(index, 0, Count());
    auto speech = std::make_unique<TSpeech>(this);
    // Taken before the move; the speech stays at the same address when its unique_ptr moves into
    // the list.
    Selected = speech.get();
    SelectedIndex = at;
    Items.insert(Items.begin() + at, std::move(speech));
    return Selected;
}

bool TSpeechMan::Select(int32_t index) {
    Trace(TraceSpeech + 8);
    if (Items.empty()) {
        Selected = nullptr;
        SelectedIndex = -1;
        return false;
    }
    SelectedIndex = std::clamp(index, 0, Count() - 1);
    Selected = Items[static_cast<size_t>(SelectedIndex)].get();
    return true;
}

void TSpeechMan::Clear() {
    Trace(TraceSpeech + 9);
    Selected = nullptr;
    SelectedIndex = -1;
    Items.clear();
}

int32_t TSpeechMan::IndexOf(const TSpeech* speech) const {
    Trace(TraceSpeech + 10);
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items[static_cast<size_t>(i)].get() == speech) {
            return i;
        }
    }
    return -1;
}

void TSpeechMan::PlayOnStart() {
    Trace(TraceSpeech + 11);
    // Indexing and reading the size again on each turn keeps the loop valid if a Play changes the
    // list, where an iterator would not be.
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i]->PlayOnQuestStart) {
            Items[i]->Play();
        }
    }
}

void TSpeechMan::PlayOnDone() {
    Trace(TraceSpeech + 12);
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i]->PlayOnQuestDone) {
            Items[i]->Play();
        }
    }
}

// A speech left with neither target does nothing on its next Play, so a chain that reaches it
// stops there.
void TSpeechMan::DetachObject(const TSplineObj* object) {
    Trace(TraceSpeech + 13);
    for (const auto& speech : Items) {
        if (speech->Object == object) {
            speech->Object = nullptr;
        }
    }
}

void TSpeechMan::ClearLinks() {
    Trace(TraceSpeech + 14);
    for (const auto& speech : Items) {
        speech->ClearTargets();
    }
}

} // namespace wx
