// The match cues and the narrator's queue.
//
// The cues run inside the play step and decide on what every peer holds alike (the match settings, the
// roster, the deterministic random table), so every peer and every replay shows the same messages and makes
// the same random draws. Only the last move of each cue is local: whether a sound can be made, whether the
// narrator setting of this machine is on, which voice suits the players sitting at this machine. A draw that
// chooses a voice is therefore made before anything local is asked, and whatever the answer.
//
// The narrator speaks one entry at a time: while the current narration plays, the pause is held at its full
// length (15 steps at normal speed, scaled with the match speed); once it has ended the pause runs down, and
// only then does the next entry start. An entry whose sound cannot be made is consumed silently, so the next
// one starts on the following step.

#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/sounds.h"
#include "platform/text.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace wx {

namespace {

// Voices, whistles and clicks are heard at full volume wherever the camera looks.
constexpr float ListenerSoundRange = 10000.0f;
// The silence between two narrations at normal speed.
constexpr double NarrationPauseSteps = 15.0;
constexpr float MenuClickPitchSpread = 0.02f;
constexpr float MenuDenyVolume = 0.5f;

// Whistle kinds 1 to 4.
constexpr std::array<const char*, 4> WhistleSounds{"Pinks\\hvizd.ogg", "Pinks\\swist-double.ogg",
                                                   "Pinks\\swist-delsi.ogg", "Pinks\\theend.ogg"};
constexpr int32_t WhistleDouble = 2;
constexpr int32_t WhistleLong = 3;
constexpr int32_t NoWhistle = -1;

// The leader passes a multiple of this, or comes within NearMargin of the target.
constexpr int32_t LeaderStepScore = 500;
constexpr int32_t NearMargin = 200;

// Leader messages: to the leading team, to the other teams.
constexpr int32_t LeaderTeamText = 1804;
constexpr int32_t LeaderSoloText = 1806;
constexpr int32_t TeamLeadsText = 1808;
constexpr int32_t PlayerLeadsText = 1810;
// Lap messages: entry base + laps.
constexpr int32_t OtherLapsText = 1199;
constexpr int32_t SoloLapsText = 1219;
constexpr int32_t TeamLapsText = 1239;
// Capture messages: to the capturer, to everyone else after its name.
constexpr int32_t YouCapturedText = 1812;
constexpr int32_t CapturedText = 1813;

constexpr const char* EmotionSuper = "Dubb\\Emotion_Super.ogg";
constexpr const char* EmotionGonnaLose = "Dubb\\Emotion_GonnaLose.ogg";
constexpr std::array<const char*, 5> LeaderEmotions{"Dubb\\Emotion_Good.ogg", "Dubb\\Emotion_Nice.ogg",
                                                    "Dubb\\Emotion_Pretty.ogg", "Dubb\\Emotion_Super.ogg",
                                                    "Dubb\\Emotion_Wow.ogg"};
constexpr int32_t CollectDiamondsLines = 4;
constexpr std::array<const char*, 3> YouScoreLines{"Dubb\\CTF_You_Score.ogg", "Dubb\\Emotion_Nice.ogg",
                                                   "Dubb\\Emotion_Super.ogg"};
constexpr const char* TeamScores = "Dubb\\CTF_TeamScores.ogg";
constexpr const char* EnemyScores = "Dubb\\CTF_EnemyScores.ogg";

bool InMatch() {
    return LevelHooks.InMatch && LevelHooks.InMatch();
}

std::u16string Text(int32_t entry) {
    if (entry < 0 || entry >= LanguageTextCount) {
        return {};
    }
    return LanguageTexts[static_cast<size_t>(entry)];
}

std::u16string TeamName(int32_t teamId) {
    return TeamNames[static_cast<size_t>(std::clamp(teamId, 0, TeamNameCount - 1))];
}

// The parts of a cue's message, joined with single blanks.
std::u16string Join(std::initializer_list<std::u16string> parts) {
    std::u16string text;
    bool firstPart = true;
    for (const std::u16string& part : parts) {
        if (!firstPart) {
            text += u' ';
        }
        text += part;
        firstPart = false;
    }
    return text;
}

const TMultiPlayer* SlotOf(const TWobbix& character) {
    return static_cast<const TMultiPlayer*>(character.PlayerSlot);
}

// A menu click at the listener with volume factor volume.
void PlayMenuClick(const char* name, float volume);

} // namespace

void TLevel::UpdateNarration() {
    Trace(TraceLevelCues + 0);
    TNarrationQueue& queue = NarrationQueue;
    if (queue.CurrentSound != 0 && SoundMan != nullptr) {
        if (const TMySound* playing = SoundMan->FindSound(queue.CurrentSound);
            playing != nullptr && playing->IsPlaying()) {
            // The Single speed is widened first: 0.9 times 15 lies just below 13.5 and gives 13.
            queue.Pause = RoundInt(NarrationPauseSteps * static_cast<double>(GameSpeed));
            return;
        }
    }
    if (queue.Pause > 0) {
        queue.Pause -= 1;
        return;
    }
    if (queue.Count <= 0) {
        return;
    }
    const std::string next = queue.Entries[0];
    std::move(queue.Entries.begin() + 1, queue.Entries.begin() + queue.Count, queue.Entries.begin());
    queue.Count -= 1;
    queue.Entries[static_cast<size_t>(queue.Count)].clear();
    queue.CurrentSound = PlayAtListener(next, 1.0f, 1.0f, false);
    if (CueListener) {
        CueListener({TCueKind::NarrationStart, next, -1});
    }
}

void TLevel::AnnounceLeader() {
    Trace(TraceLevelCues + 1);
    if (!InMatch() || CuesMuted || MatchSettings == nullptr) {
        return;
    }
    const TGameSettings& settings = *MatchSettings;
    const int32_t teamCount = std::clamp(settings.TeamCount, 0, MaxTeams);
    int32_t maximum = 0;
    int32_t leader = -1;
    for (int32_t t = 0; t < teamCount; ++t) {
        if (settings.Teams[static_cast<size_t>(t)].Score > maximum) {
            maximum = settings.Teams[static_cast<size_t>(t)].Score;
            leader = t;
        }
    }
    const int32_t target = settings.Targets[static_cast<size_t>(settings.Mode == ModeTouchLast ? 0 : 1)];
    const int32_t last = LastLeaderScore;
    const bool near = last < target - NearMargin && target - NearMargin <= maximum;
    if (last >= maximum || (last / LeaderStepScore >= maximum / LeaderStepScore && !near)) {
        return;
    }
    LastLeaderScore = maximum;
    // The match is decided: the finish speaks for it.
    if (maximum >= target || leader < 0) {
        return;
    }
    PlayWhistle(WhistleDouble);

    const int32_t localTeamId = settings.LocalSlot != nullptr ? settings.LocalSlot->TeamId : -1;
    const bool localLeads = settings.Teams[static_cast<size_t>(leader)].TeamId == localTeamId;
    if (near) {
        QueueNarration(localLeads ? EmotionSuper : EmotionGonnaLose);
    } else if (settings.Mode == ModeDiamonds) {
        if (localLeads) {
            const int32_t line = RandomInt(static_cast<int32_t>(LeaderEmotions.size()));
            QueueNarration(LeaderEmotions[static_cast<size_t>(line)]);
        } else {
            const int32_t line = RandomInt(CollectDiamondsLines) + 1;
            QueueNarration("Dubb\\CollectDiamonds_Getthem" + std::to_string(line) + ".ogg");
        }
    }

    const int32_t ranked = std::clamp(settings.TeamAtRank(0), 0, MaxTeams - 1);
    const TMultiTeam& first = settings.Teams[static_cast<size_t>(ranked)];
    const std::u16string score = Utf8ToUtf16(std::to_string(first.Score));
    const bool firstIsTeam = first.MemberCount >= 2;
    std::u16string firstName;
    if (!firstIsTeam && first.MemberCount == 1 && first.Members[0] >= 0 && first.Members[0] < MaxPlayers) {
        firstName = settings.Players[static_cast<size_t>(first.Members[0])].Name;
    }
    // Snapshot of the roster: a message never changes it, but the loop must not follow a list that might.
    const std::vector<TWobbix*> roster = Characters;
    for (TWobbix* character : roster) {
        const TMultiPlayer* slot = character != nullptr ? SlotOf(*character) : nullptr;
        if (slot == nullptr) {
            continue;
        }
        std::u16string text;
        if (slot->TeamId == first.TeamId) {
            text = firstIsTeam ? Join({Text(LeaderTeamText), score, Text(LeaderTeamText + 1)})
                               : Join({Text(LeaderSoloText), score, Text(LeaderSoloText + 1)});
        } else {
            text = firstIsTeam ? Join({TeamName(first.TeamId), Text(TeamLeadsText), score, Text(TeamLeadsText + 1)})
                               : Join({firstName, Text(PlayerLeadsText), score, Text(PlayerLeadsText + 1)});
        }
        MessageCharacters(text, NoWhistle, character);
    }
}

void TLevel::ResetCues() {
    Trace(TraceLevelCues + 2);
    LastLeaderScore = 0;
    NarrationQueue.LapCounter = 0;
    NarrationQueue.Count = 0;
    NarrationQueue.CurrentSound = 0;
    NarrationQueue.Pause = 0;
    CuesMuted = false;
}

void TLevel::ClearNarrationQueue() {
    Trace(TraceLevelCues + 3);
    NarrationQueue.Count = 0;
}

int32_t TLevel::PlayAtListener(const std::string& name, float pitch, float volume, bool detached) {
    Trace(TraceLevelCues + 4);
    if (SoundMan == nullptr) {
        return 0;
    }
    TMySound* sound = SoundMan->NewSoundByName(name);
    if (sound == nullptr) {
        return 0;
    }
    sound->Position = SoundMan->MainListener;
    sound->TrackedPosition = &SoundMan->MainListener;
    sound->Params.InnerRadius = ListenerSoundRange;
    sound->Params.OuterRadius = ListenerSoundRange;
    sound->FrequencyFactor = pitch;
    sound->VolumeFactor = volume;
    if (detached) {
        sound->Level = nullptr;
    }
    sound->Play();
    return sound->Id;
}

namespace {

// A menu click: its pitch draw comes from the sound manager's own generator, since menus run outside the
// step and must not move the simulation's table; the click is not the level's, so a level change keeps it.
void PlayMenuClick(const char* name, float volume) {
    Trace(TraceLevelCues + 5);
    if (SoundMan == nullptr) {
        return;
    }
    double r = 0.0;
    {
        TRandomScope scope(SoundMan->OwnRandom);
        r = Random();
    }
    TLevel::PlayAtListener(name, static_cast<float>(1.0 - static_cast<double>(MenuClickPitchSpread) * r), volume, true);
}

} // namespace

void TLevel::PlayWhistle(int32_t kind) {
    Trace(TraceLevelCues + 6);
    if (CuesMuted || kind < 1 || kind > static_cast<int32_t>(WhistleSounds.size())) {
        return;
    }
    const char* name = WhistleSounds[static_cast<size_t>(kind - 1)];
    PlayAtListener(name, 1.0f, 1.0f, false);
    if (CueListener) {
        CueListener({TCueKind::Whistle, name, -1});
    }
}

void TLevel::MessageCharacters(const std::u16string& text, int32_t whistle, TWobbix* character, int32_t steps) {
    Trace(TraceLevelCues + 7);
    if (CuesMuted) {
        return;
    }
    const auto show = [&](TWobbix& target, int32_t index) {
        target.ShowMessage(text);
        if (steps > 0) {
            target.MessageDuration = steps;
            target.MessageTimer = steps;
        }
        if (CueListener) {
            CueListener({TCueKind::Message, Utf16ToUtf8(text), index});
        }
    };
    if (character != nullptr) {
        const auto found = std::find(Characters.begin(), Characters.end(), character);
        show(*character, found != Characters.end() ? static_cast<int32_t>(found - Characters.begin()) : -1);
    } else {
        for (size_t i = 0; i < Characters.size(); ++i) {
            if (Characters[i] != nullptr) {
                show(*Characters[i], static_cast<int32_t>(i));
            }
        }
    }
    PlayWhistle(whistle);
}

void TLevel::OnLapCompleted(TWobbix& character) {
    Trace(TraceLevelCues + 8);
    if (!InMatch() || CuesMuted || MatchSettings == nullptr) {
        return;
    }
    const TGameSettings& settings = *MatchSettings;
    const TMultiPlayer* lapper = SlotOf(character);
    if (lapper == nullptr) {
        return;
    }
    const TMultiTeam& team = settings.Teams[static_cast<size_t>(settings.TeamIndexById(lapper->TeamId))];
    const int32_t laps = team.Laps;
    // A team mate completing the same lap is not announced again.
    if (laps <= NarrationQueue.LapCounter) {
        return;
    }
    NarrationQueue.LapCounter = laps;
    PlayWhistle(WhistleLong);

    const bool lapperIsTeam = team.MemberCount >= 2;
    const std::u16string lapperName = lapperIsTeam ? TeamName(lapper->TeamId) : lapper->Name;
    const bool lastLapAhead = laps == settings.Targets[static_cast<size_t>(ModeRace)] - 1;
    bool localHumanSeen = false;
    const std::vector<TWobbix*> roster = Characters;
    for (TWobbix* each : roster) {
        const TMultiPlayer* slot = each != nullptr ? SlotOf(*each) : nullptr;
        if (slot == nullptr) {
            continue;
        }
        if (slot->TeamId == lapper->TeamId) {
            MessageCharacters(Text((lapperIsTeam ? TeamLapsText : SoloLapsText) + laps), NoWhistle, each);
            continue;
        }
        MessageCharacters(Join({lapperName, Text(OtherLapsText + laps)}), NoWhistle, each);
        // The first human of this machine in another team hears that the leaders start their last lap.
        if (!localHumanSeen && slot->IsLocal && !slot->IsBot) {
            localHumanSeen = true;
            if (lastLapAhead) {
                QueueNarration(EmotionGonnaLose);
            }
        }
    }
}

void TLevel::OnFlagCaptured(TWobbix& character) {
    Trace(TraceLevelCues + 9);
    if (!InMatch() || CuesMuted || MatchSettings == nullptr) {
        return;
    }
    TGameSettings& settings = *MatchSettings;
    // Kind 0: the capture blows no whistle.
    PlayWhistle(0);
    const TMultiPlayer* capturer = SlotOf(character);
    if (capturer != nullptr) {
        // Drawn on every peer, whoever sits at this machine: the choice of voice is local, the draw is not.
        const int32_t line = RandomInt(static_cast<int32_t>(YouScoreLines.size()));
        const int32_t localHumans = settings.LocalHumanCount();
        if (localHumans == 1) {
            const TMultiPlayer* local = settings.LocalPlayer(0);
            if (capturer->IsLocal && !capturer->IsBot) {
                QueueNarration(YouScoreLines[static_cast<size_t>(line)]);
            } else if (local != nullptr && capturer->TeamId == local->TeamId) {
                QueueNarration(TeamScores);
            } else {
                QueueNarration(EnemyScores);
                const int32_t lastFlag = settings.Targets[static_cast<size_t>(ModeFlags)] - 1;
                const TMultiTeam& scorers =
                    settings.Teams[static_cast<size_t>(settings.TeamIndexById(capturer->TeamId))];
                const int32_t localTeamId = settings.LocalSlot != nullptr ? settings.LocalSlot->TeamId : -1;
                const TMultiTeam& ours = settings.Teams[static_cast<size_t>(settings.TeamIndexById(localTeamId))];
                if (scorers.Flags == lastFlag && ours.Flags < lastFlag) {
                    QueueNarration(EmotionGonnaLose);
                }
            }
        } else {
            // The local players in order from the first: as long as they are in the capturing team.
            int32_t inTeam = 0;
            while (inTeam < localHumans) {
                const TMultiPlayer* local = settings.LocalPlayer(inTeam);
                if (local == nullptr || local->TeamId != capturer->TeamId) {
                    break;
                }
                inTeam += 1;
            }
            if (inTeam == 0) {
                QueueNarration(EnemyScores);
            } else if (inTeam == localHumans) {
                QueueNarration(TeamScores);
            } else {
                QueueNarration(YouScoreLines[0]);
            }
        }
    }

    const std::u16string capturerName = capturer != nullptr ? capturer->Name : std::u16string();
    const std::u16string others = Join({capturerName, Text(CapturedText)});
    const std::vector<TWobbix*> roster = Characters;
    for (TWobbix* each : roster) {
        if (each != nullptr) {
            MessageCharacters(each == &character ? Text(YouCapturedText) : others, NoWhistle, each);
        }
    }
}

void TLevel::PlayMenuTickSound() {
    Trace(TraceLevelCues + 10);
    PlayMenuClick("FX\\Menu tick.ogg", 1.0f);
}

void TLevel::PlayMenuScrollSound() {
    Trace(TraceLevelCues + 11);
    PlayMenuClick("FX\\Menu scroll.ogg", 1.0f);
}

void TLevel::PlayMenuDenySound() {
    Trace(TraceLevelCues + 12);
    PlayMenuClick("FX\\ee.ogg", MenuDenyVolume);
}

} // namespace wx
