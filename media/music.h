#pragma once
// The music's playlist and what the music asks of the game. The music operations themselves are members of
// TSoundMan (media/sounds.h) and are defined in music.cpp.
//
// In the menus the menu track (playlist entry 0) plays; in a match the tracks of the playlist take turns,
// filtered by the setting Soundtrack (0 any style, 1 or 2 only that style). The first track ever chosen is
// the menu track, whatever the filter says.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace wx {

constexpr int32_t PlaylistSize = 20;

struct TPlaylistEntry {
    // Relative to the sounds folder.
    const char* Path;
    // Even entries 1, odd entries 2.
    int32_t Style;
};

// Entry 0 is the menu track, the odd entries are "Music\wx01.ogg" .. "Music\wx10.ogg", the other even
// entries the further style-1 tracks; entry 4 is also the tutorial track.
const std::array<TPlaylistEntry, PlaylistSize>& MusicPlaylist();
constexpr int32_t MenuTrackEntry = 0;
constexpr int32_t TutorialTrackEntry = 4;
// The path of the tutorial track.
std::string TutorialMusicTrack();

// Where the playlist stands. Program start: position 1, the first choice pending.
struct TMusicState {
    int32_t PlaylistPosition = 1;
    bool FirstChoicePending = true;
};
inline TMusicState MusicState;

// What the music asks of the game manager and the current level, which live above the media engine. The
// game sets MusicFacts once its game manager exists; without it the music behaves as in the menus.
class TMusicFacts {
public:
    // A game manager exists and is in a match.
    virtual bool InMatch() const = 0;
    // The game manager waits for the players to load the level.
    virtual bool WaitingForLoad() const = 0;
    // The current level's tick and countdown (0 without a level).
    virtual int32_t LevelTick() const = 0;
    virtual int32_t LevelCountdown() const = 0;
    // The current level's name; empty without a level.
    virtual std::string LevelName() const = 0;

protected:
    ~TMusicFacts() = default;
};
inline TMusicFacts* MusicFacts = nullptr;

// The sleep between the volume steps of TSoundMan::FadeOutMusic, in milliseconds. Empty: the main thread
// sleeps. Tests put a recorder here.
using TMusicSleep = std::function<void(int32_t milliseconds)>;
inline TMusicSleep MusicFadeSleep;

// The music's volume factor is Music_Volume × 0.5 / 100, and 35 % of that on the tutorial levels.
constexpr float MusicVolumeScale = 0.5f;
constexpr float TutorialMusicFactor = 0.35f;
// Volume steps of the fade: 19 down to 0.
constexpr int32_t MusicFadeSteps = 19;

} // namespace wx
