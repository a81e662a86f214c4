// A character's face animations, voice lines and the message over its head.
//
// A face animation is a frame animation of the level ("Animations\NNNN.gms") whose frames replace the skin
// texture while it plays and which usually carries a voice sample. The character keeps a plain pointer to
// the level's instance for it (the level's frame-animation manager owns the instances and keeps them for
// the level's life), made under the character's number, so that two characters play the same face apart.
//
// Whether a face starts changes the simulation: a pitched face takes an entry of the random table, the
// pauses of a non-participant and the voice lines draw from the run-time generator. Those draws depend only
// on the level's data and the world, never on this machine's sound: each is made before the sound manager
// is asked, whether or not there is a sound manager, a sample or a listener in range.

#include "world/wobbix.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "world/boost.h"
#include "world/wob_figure.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace wx {

namespace {

constexpr int32_t TraceFace = TraceWobbix + 600;

// The voice of each player slot 0 .. 8 is pitched apart, so that players are told apart by ear.
constexpr std::array<float, 9> VoicePitches{1.0f, 1.2f, 0.8f, 1.1f, 0.9f, 0.95f, 1.15f, 1.05f, 0.85f};
// A pitched face varies its pitch by up to 8 % upwards from 0.97.
constexpr float PitchBase = 0.97f;
constexpr float PitchRange = 0.08f;
// A non-participant speaks at most once in VoicePause .. VoicePause + VoicePauseRange - 1 steps.
constexpr int32_t VoicePause = 300;
constexpr int32_t VoicePauseRange = 300;
// Steps before the bump, laugh and purr lines may play again.
constexpr int32_t LineCooldown = 20;
constexpr float BumpVolume = 0.5f;
// The logo level's film stays without laughter for its first steps.
constexpr const char* LogoKey = "LOGO";
constexpr int32_t LogoQuietSteps = 400;
constexpr int32_t MessageSteps = 300;
// A voice request for this file says nothing (stored files use it for "no voice").
constexpr const char* NoSound = " no sound";
// The vertex the mouth sits toward, and how far from the centre.
constexpr int32_t MouthVertex = 12;
constexpr float MouthFraction = 0.45f;
// Detail level per unit of zoom: 1.2 x 8 x 4 / 3.
constexpr double DetailPerZoom = 1.2 * 8.0 * 4.0 / 3.0;
constexpr int32_t FullDetail = 8;

TFrmAnimMan* FrameAnimsOf(TWobbixWorld* level) {
    TLevelMedia* media = level != nullptr ? level->Media() : nullptr;
    return media != nullptr ? media->FrameAnims : nullptr;
}

std::string FaceFileName(int32_t number) {
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "Animations\\%04d.gms", number);
    return name.data();
}

// The used width and height of a texture over its texture size; 0 where not known.
TMyPoint UsedRatio(const TMyTexture& texture) {
    return {texture.TexWidth > 0 ? static_cast<float>(texture.UsedWidth) / static_cast<float>(texture.TexWidth) : 0.0f,
            texture.TexHeight > 0 ? static_cast<float>(texture.UsedHeight) / static_cast<float>(texture.TexHeight)
                                  : 0.0f};
}

} // namespace

// ---- Face animations ----

bool TWobbix::FaceShown() const {
    Trace(TraceFace + 1);
    return FaceAnim != nullptr && FaceAnim->Playing;
}

bool TWobbix::FacePlaying(int32_t face) const {
    Trace(TraceFace + 2);
    return FaceShown() && FaceAnim->Number() == face;
}

bool TWobbix::StartFaceAnim(TFrmAnim* animation, bool force, bool flag, bool pitched, float volume) {
    Trace(TraceFace + 3);
    // The draw comes first: whether a sound can be made on this machine must not decide it.
    float pitch = 1.0f;
    if (pitched) {
        pitch = PitchBase + PitchRange * NextRandom();
        if (Participant) {
            pitch *= VoicePitches[static_cast<size_t>(std::clamp(PlayerIndex(), 0, 8))];
        }
    }
    FaceAnim = animation;
    SoundCentre = {CenterX, CenterY};
    animation->Play(force ? 1 : 0, flag ? 1 : 0, &SoundCentre);
    TMySound* sound = SoundMan != nullptr ? SoundMan->FindSound(animation->SoundId) : nullptr;
    if (sound != nullptr) {
        if (pitched) {
            sound->FrequencyFactor = pitch;
        }
        sound->VolumeFactor = volume;
        SoundMan->UpdateSound(*sound, 0);
        sound->Play();
    }
    return true;
}

bool TWobbix::FacesSilenced() const {
    Trace(TraceFace + 4);
    return Dead || (Level != nullptr && Level->FacesMuted());
}

bool TWobbix::StoreDelayedRequest(int32_t delay, const std::string& file, int32_t number, bool force, bool flag) {
    Trace(TraceFace + 5);
    if (delay <= 0) {
        PendingDelay = 0;
        return false;
    }
    PendingDelay = delay;
    PendingFile = file;
    PendingNumber = number;
    PendingForce = force;
    PendingFlag = flag;
    return true;
}

bool TWobbix::FaceMayStart(bool force, bool stopSound) {
    Trace(TraceFace + 6);
    if (!force && VoiceBusy()) {
        return false;
    }
    if (FaceShown()) {
        // Only a face started as interruptible gives way, and only to a forced request.
        if (FaceAnim->PlayFlag2 == 0 || !force) {
            return false;
        }
        FaceAnim->Stop(stopSound);
    }
    return true;
}

bool TWobbix::PlayAnimation(int32_t number, bool force, bool pitched, int32_t delay, bool flag) {
    Trace(TraceFace + 7);
    if (FacesSilenced() || StoreDelayedRequest(delay, {}, number, force, flag) || !FaceMayStart(force, true)) {
        return false;
    }
    TFrmAnimMan* animations = FrameAnimsOf(Level);
    TFrmAnim* animation = animations != nullptr ? animations->GetAnim(FaceFileName(number), Id) : nullptr;
    if (animation == nullptr) {
        return false;
    }
    return StartFaceAnim(animation, force, flag, pitched, 1.0f);
}

bool TWobbix::PlayFace(int32_t number, bool force, int32_t delay, bool flag) {
    Trace(TraceFace + 8);
    return PlayAnimation(number, force, true, delay, flag);
}

bool TWobbix::PlayVoice(const std::string& file, bool force, float volume, int32_t delay, bool flag) {
    Trace(TraceFace + 9);
    // The new line talks over the end of an old one that gives way.
    if (file == NoSound || FacesSilenced() || StoreDelayedRequest(delay, file, -1, force, flag) ||
        !FaceMayStart(force, false)) {
        return false;
    }
    TFrmAnimMan* animations = FrameAnimsOf(Level);
    TFrmAnim* animation = animations != nullptr ? animations->GetAnimForSound(Id, file) : nullptr;
    if (animation != nullptr) {
        return StartFaceAnim(animation, force, flag, true, volume);
    }
    // A sample without a face: the bare voice at the centre, for whoever hears it.
    float pitch = PitchBase + PitchRange * NextRandom();
    if (Participant) {
        pitch *= VoicePitches[static_cast<size_t>(std::clamp(PlayerIndex(), 0, 8))];
    }
    if (SoundMan != nullptr) {
        SoundCentre = {CenterX, CenterY};
        if (TMySound* sound = SoundMan->NewSoundIfAudible(file, SoundCentre, -1.0f)) {
            sound->Position = SoundCentre;
            sound->FrequencyFactor = pitch;
            sound->VolumeFactor = volume;
            sound->Play();
        }
    }
    return false;
}

bool TWobbix::Say(const std::string& file, bool force, int32_t delay, bool flag) {
    Trace(TraceFace + 10);
    return PlayVoice(file, force, 1.0f, delay, flag);
}

TFrmAnim* TWobbix::PlayAnimationFile(const std::string& file, bool force, bool flag) {
    Trace(TraceFace + 11);
    if (FacesSilenced() || !FaceMayStart(force, true)) {
        return nullptr;
    }
    TFrmAnimMan* animations = FrameAnimsOf(Level);
    TFrmAnim* animation = animations != nullptr ? animations->GetAnim(file, Id) : nullptr;
    if (animation == nullptr) {
        return nullptr;
    }
    StartFaceAnim(animation, force, flag, true, 1.0f);
    return animation;
}

void TWobbix::StopFace() {
    Trace(TraceFace + 12);
    if (FaceAnim != nullptr) {
        FaceAnim->Stop(true);
    }
}

bool TWobbix::VoiceBusy() {
    Trace(TraceFace + 13);
    if (Participant) {
        return false;
    }
    if (VoiceCooldown > 0) {
        return true;
    }
    VoiceCooldown = VoicePause + Random(VoicePauseRange);
    return false;
}

void TWobbix::StepVoiceTimers() {
    Trace(TraceFace + 14);
    // The pain voice waits out the hurt timer that acid sets; once it has run out, the next acid tick
    // hurts again (and draws its new length).
    if (HurtTimer > 0) {
        HurtTimer -= 1;
    }
    BumpCooldown = std::max(BumpCooldown - 1, 0);
    LaughCooldown = std::max(LaughCooldown - 1, 0);
    PurrCooldown = std::max(PurrCooldown - 1, 0);
    VoiceCooldown = std::max(VoiceCooldown - 1, 0);
    if (PendingDelay > 0) {
        PendingDelay -= 1;
        if (PendingDelay == 0) {
            if (!PendingFile.empty()) {
                Say(PendingFile, PendingForce, 0, PendingFlag);
            } else {
                PlayFace(PendingNumber, PendingForce, 0, PendingFlag);
            }
        }
    }
}

// ---- Voice lines ----

void TWobbix::BumpVoice() {
    Trace(TraceFace + 15);
    if (BumpCooldown > 0) {
        return;
    }
    BumpCooldown = LineCooldown;
    if (!Participant) {
        return;
    }
    static constexpr std::array<const char*, 8> Plain{
        "Pinks\\brnk.ogg",  "Pinks\\brnk-close.ogg", "Pinks\\brnk-long.ogg", "Pinks\\pero1.ogg",
        "Pinks\\pero1.ogg", "Pinks\\pero1.ogg",      "Pinks\\pero1.ogg",     "Pinks\\pila1.wa.ogg"};
    static constexpr std::array<const char*, 8> Hiccup{"Pinks\\super_brnk.ogg",      "Pinks\\super_brnk-close.ogg",
                                                       "Pinks\\super_brnk-long.ogg", "Pinks\\super_pero1.ogg",
                                                       "Pinks\\super_pero1.ogg",     "Pinks\\super_pero1.ogg",
                                                       "Pinks\\super_pero1.ogg",     "Pinks\\super_pila1.wa.ogg"};
    const auto pick = static_cast<size_t>(std::clamp(Random(8), 0, 7));
    PlayVoice(HiccupOn() ? Hiccup[pick] : Plain[pick], true, BumpVolume, 0, true);
}

void TWobbix::Laugh() {
    Trace(TraceFace + 16);
    if (Level != nullptr && Level->LevelKey() == LogoKey && Level->Tick() < LogoQuietSteps) {
        return;
    }
    if (LaughCooldown > 0) {
        return;
    }
    LaughCooldown = LineCooldown;
    if (Participant) {
        Say("Pinks\\smich" + std::to_string(1 + Random(10)) + ".ogg", true, 0, true);
    }
}

void TWobbix::Purr() {
    Trace(TraceFace + 17);
    if (PurrCooldown > 0) {
        return;
    }
    PurrCooldown = LineCooldown;
    if (Participant) {
        Say("Pinks\\prrrq.ogg", true, 0, true);
    }
}

void TWobbix::TeleportVoice() {
    Trace(TraceFace + 18);
    if (Participant) {
        Say("Pinks\\teleport.ogg", false, 0, true);
    }
}

// ---- Message ----

void TWobbix::ShowMessage(const std::u16string& text) {
    Trace(TraceFace + 19);
    MessageText = text;
    MessageDuration = MessageSteps;
    MessageTimer = MessageSteps;
}

void TWobbix::StepMessage() {
    Trace(TraceFace + 20);
    MessageTimer = std::max(MessageTimer - 1, 0);
}

void TWobbix::ClearMessage() {
    Trace(TraceFace + 21);
    MessageText.clear();
    MessageDuration = 0;
    MessageTimer = 0;
}

// ---- Texture of a face frame ----

void TWobbix::UpdateDetailLevel() {
    Trace(TraceFace + 22);
    const double zoom = Level != nullptr ? static_cast<double>(Level->DetailZoom()) : 1.0;
    DetailLevel = std::clamp(RoundInt(zoom * DetailPerZoom), 0, FullDetail);
}

TMyTexture* TWobbix::CurrentTexture() {
    Trace(TraceFace + 23);
    UpdateDetailLevel();
    TMyTexture* texture = nullptr;
    if (FaceShown() && FaceAnim->CurrentTexture != nullptr) {
        texture = FaceAnim->CurrentTexture;
    } else {
        texture = Texture != nullptr ? Texture : Figure->Texture;
    }
    // The used size is needed for the coordinates; a texture that was measured once keeps it.
    if (texture != nullptr && texture->TexWidth == 0) {
        texture->Load();
    }
    return texture;
}

void TWobbix::GetTexCoords(std::vector<TMyPoint>& out) {
    Trace(TraceFace + 24);
    TMyTexture* texture = CurrentTexture();
    if (texture == nullptr) {
        return;
    }
    const TMyPoint full = UsedRatio(*texture);
    if (full.X == 0.0f || full.Y == 0.0f) {
        return;
    }
    TMyTexture* detail = texture->GetLOD(DetailLevel);
    const size_t n = Vertices.size();
    out.resize(n + 1);
    for (size_t i = 0; i < n; ++i) {
        out[i] = {Vertices[i].U, Vertices[i].V};
    }
    if (!FaceShown() || texture != FaceAnim->CurrentTexture) {
        out[n] = {CenterU, CenterV};
        return;
    }
    // A detail copy of the frame fills a different part of its own texture: the coordinates follow it.
    TMyPoint scale{1.0f, 1.0f};
    if (detail != nullptr) {
        const TMyPoint used = UsedRatio(*detail);
        // A copy whose size is not known yet draws as the frame itself.
        scale = {used.X != 0.0f ? used.X / full.X : 1.0f, used.Y != 0.0f ? used.Y / full.Y : 1.0f};
    }
    const TMyPoint origin = texture->Frame.Origin;
    for (size_t i = 0; i < n; ++i) {
        out[i] = {origin.X + (out[i].X - origin.X) * scale.X, origin.Y + (out[i].Y - origin.Y) * scale.Y};
    }
    float x = 0.0f;
    float y = 0.0f;
    PointsCentroid(std::span<const TMyPoint>(out.data(), n), x, y);
    out[n] = {x, y};
}

TMyPoint TWobbix::MouthPoint() const {
    Trace(TraceFace + 25);
    if (Count <= MouthVertex || Vertices.size() <= static_cast<size_t>(MouthVertex)) {
        return {CenterX, CenterY};
    }
    const TWobbixVertex& vertex = Vertices[static_cast<size_t>(MouthVertex)];
    return {CenterX + MouthFraction * (vertex.X - CenterX), CenterY + MouthFraction * (vertex.Y - CenterY)};
}

} // namespace wx
