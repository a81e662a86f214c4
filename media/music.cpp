// The music: one looping sound of the sound manager, the music object, played at the main listener from
// the samples below "Music\". The menu track plays in the menus; in a match the playlist tracks take
// turns. The music object is replaced, never rewound: every change of track releases the old sample's
// buffers, frees the object and makes a new one.

#include "media/music.h"

#include "core/mass_file.h"
#include "core/setup.h"
#include "core/trace.h"
#include "media/sounds.h"

#include <chrono>
#include <thread>

namespace wx {

namespace {

const std::array<TPlaylistEntry, PlaylistSize> Playlist = {{
    {MenuMusicTrack, 1},
    {"Music\\wx01.ogg", 2},
    {"Music\\wob-glide.ogg", 1},
    {"Music\\wx02.ogg", 2},
    {"Music\\wob-first-steps.ogg", 1},
    {"Music\\wx03.ogg", 2},
    {"Music\\wob-springs.ogg", 1},
    {"Music\\wx04.ogg", 2},
    {"Music\\wob-drift.ogg", 1},
    {"Music\\wx05.ogg", 2},
    {"Music\\wob-puddles.ogg", 1},
    {"Music\\wx06.ogg", 2},
    {"Music\\wob-wobble.ogg", 1},
    {"Music\\wx07.ogg", 2},
    {"Music\\wob-hopscotch.ogg", 1},
    {"Music\\wx08.ogg", 2},
    {"Music\\wob-lullaby.ogg", 1},
    {"Music\\wx09.ogg", 2},
    {"Music\\wob-finale.ogg", 1},
    {"Music\\wx10.ogg", 2},
}};

int32_t MusicVolumeSetting() {
    return Setup != nullptr ? Setup->MusicVolume : 100;
}

void SetMusicVolumeSetting(int32_t volume) {
    if (Setup != nullptr) {
        Setup->MusicVolume = volume;
    }
}

int32_t SoundtrackSetting() {
    return Setup != nullptr ? Setup->SoundTrack : 0;
}

float MusicVolumeFactor() {
    return static_cast<float>(MusicVolumeSetting()) * MusicVolumeScale / 100.0f;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

bool OnTutorialLevel() {
    if (MusicFacts == nullptr) {
        return false;
    }
    const std::string name = MusicFacts->LevelName();
    return name == "TUTORIAL" || name == "tutorial done...";
}

// The next playlist position, back to 0 after the last entry.
int32_t NextPosition(int32_t position) {
    return position + 1 > PlaylistSize - 1 ? 0 : position + 1;
}

void SleepBetweenFadeSteps(int32_t milliseconds) {
    if (MusicFadeSleep) {
        MusicFadeSleep(milliseconds);
    } else if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

// Stops the music object, releases its sample's buffers and frees it, so that the next track starts from
// a fresh object.
void DropMusic(std::unique_ptr<TMySound>& music) {
    if (music == nullptr) {
        return;
    }
    music->Stop();
    if (music->Sample != nullptr) {
        music->Sample->ReleaseBuffers();
    }
    music->Buffer = nullptr;
    music.reset();
}

} // namespace

const std::array<TPlaylistEntry, PlaylistSize>& MusicPlaylist() {
    return Playlist;
}

std::string TutorialMusicTrack() {
    return Playlist[TutorialTrackEntry].Path;
}

void TSoundMan::CreateMusic(const std::string& trackPath) {
    Trace(TraceMusic + 0);
    Music = std::make_unique<TMySound>(*this, FindSample(trackPath));
    Music->IsMusic = true;
    Music->AcquireBuffer();
    Music->Params.Loop = 1;
    // At the listener its distance is only the sample's depth: full falloff volume, never panned.
    Music->TrackedPosition = &MainListener;
    Music->Position = MainListener;
    Music->VolumeFactor = MusicVolumeFactor();
}

std::string TSoundMan::DesiredMusicTrack() {
    Trace(TraceMusic + 1);
    if (MusicFacts == nullptr || !MusicFacts->InMatch()) {
        return Playlist[MenuTrackEntry].Path;
    }
    if (Music != nullptr && Music->Sample != nullptr && Music->IsPlaying() && IsPlaylistTrack(Music->Sample->Path)) {
        return Music->Sample->Path;
    }
    return ChooseNextTrack();
}

std::string TSoundMan::ChooseNextTrack() {
    Trace(TraceMusic + 2);
    TMusicState& state = MusicState;
    if (state.FirstChoicePending) {
        state.PlaylistPosition = MenuTrackEntry;
        state.FirstChoicePending = false;
        return Playlist[MenuTrackEntry].Path;
    }
    const int32_t style = SoundtrackSetting();
    if (style != 0) {
        // When no entry qualifies the position comes round to where it was.
        for (int32_t tries = 0; tries < PlaylistSize; ++tries) {
            state.PlaylistPosition = NextPosition(state.PlaylistPosition);
            const int32_t position = state.PlaylistPosition;
            if (TrackFileExists(position) && Playlist[static_cast<size_t>(position)].Style == style) {
                break;
            }
        }
    } else {
        for (int32_t tries = 0; tries < PlaylistSize + 1; ++tries) {
            state.PlaylistPosition = NextPosition(state.PlaylistPosition);
            if (TrackFileExists(state.PlaylistPosition)) {
                break;
            }
        }
    }
    return Playlist[static_cast<size_t>(state.PlaylistPosition)].Path;
}

bool TSoundMan::TrackFileExists(int32_t entry) {
    Trace(TraceMusic + 3);
    if (entry < 0 || entry >= PlaylistSize) {
        return false;
    }
    return DataFileExists(SoundsFolder() + Playlist[static_cast<size_t>(entry)].Path);
}

bool TSoundMan::IsPlaylistTrack(const std::string& path) {
    Trace(TraceMusic + 4);
    for (int32_t entry = 1; entry < PlaylistSize; ++entry) {
        if (path == Playlist[static_cast<size_t>(entry)].Path) {
            return true;
        }
    }
    return false;
}

void TSoundMan::UpdateMusic() {
    Trace(TraceMusic + 5);
    if (!SoundsOn()) {
        return;
    }
    if (MusicFacts != nullptr && MusicFacts->InMatch()) {
        const bool levelRunning = MusicFacts->LevelTick() > 9 || MusicFacts->WaitingForLoad();
        if (!levelRunning || MusicFacts->LevelCountdown() >= 1) {
            return;
        }
    }
    if (MusicVolumeSetting() == 0) {
        if (Music != nullptr && Music->IsPlaying()) {
            Music->Stop();
        }
        return;
    }
    const std::string desired = DesiredMusicTrack();
    if (Music == nullptr) {
        CreateMusic(desired);
    }
    if (Music->Sample == nullptr) {
        // A music object made for a track the library lacks takes the desired track's sample, with its
        // parameters, as a new object of it would.
        TMySample* sample = FindSample(desired);
        if (sample == nullptr) {
            return;
        }
        Music->Sample = sample;
        Music->Params = sample->Params;
        Music->Params.Loop = 1;
        Music->Flicker = sample->Params.Flicker != 0;
    }
    if (EqualIgnoringCase(Music->Sample->Path, desired)) {
        // The track is kept. A music object that was never started (the manager's first one) starts now;
        // one that was stopped stays silent until a switch.
        if (!Music->Started && !Music->Stopped && !Music->IsPlaying()) {
            Music->Play();
        }
    } else if (!Music->IsPlaying()) {
        DropMusic(Music);
        CreateMusic(desired);
        Music->Play();
    }
    float factor = MusicVolumeFactor();
    if (OnTutorialLevel()) {
        factor *= TutorialMusicFactor;
    }
    Music->VolumeFactor = factor;
    // A kept track that is not playing stays silent.
    if (Music->IsPlaying()) {
        UpdateSound(*Music, 1);
    }
}

void TSoundMan::NextMusicTrack() {
    Trace(TraceMusic + 6);
    if (Music != nullptr) {
        Music->Stop();
    }
    // With the music volume at 0 the stopped object is kept.
    if (MusicVolumeSetting() > 0) {
        DropMusic(Music);
        CreateMusic(ChooseNextTrack());
        Music->Play();
    }
}

void TSoundMan::PlayTutorialMusic() {
    Trace(TraceMusic + 7);
    if (Music != nullptr) {
        Music->Stop();
    }
    if (MusicVolumeSetting() >= 1) {
        DropMusic(Music);
        CreateMusic(TutorialMusicTrack());
        MusicState.FirstChoicePending = false;
        Music->Play();
    }
}

void TSoundMan::FadeOutMusic(int32_t ms) {
    Trace(TraceMusic + 8);
    // Each step's volume reaches the mixer with the update; the mixer's thread plays it while this thread
    // sleeps. The simulation does not advance meanwhile.
    const int32_t kept = MusicVolumeSetting();
    for (int32_t n = MusicFadeSteps; n >= 0; --n) {
        SetMusicVolumeSetting(kept * n / MusicFadeSteps);
        Update(MainListener, 0);
        if (n != 0) {
            SleepBetweenFadeSteps(ms / 20);
        }
    }
    if (Music != nullptr) {
        Music->Stop();
    }
    SetMusicVolumeSetting(kept);
}

} // namespace wx
