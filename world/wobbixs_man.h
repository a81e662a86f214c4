#pragma once
// The roster: every character of one level, in update order.
//
// The first characters are those placed by the level file (LevelPlaced), then the ones added at run time:
// the players and computer players of a match and the pieces of burst characters. Index 0 is the level's
// own player character, the one its camera follows by default. The roster decides the order in which the
// characters move and are drawn, how a dying character bursts into pieces, and when a death arms the
// level's restart.
//
// The roster lives below the level, so everything it needs of the level goes through TWobbixsHost, which
// the level implements (level/level_roster.cpp). After every change of the list the host is told
// (RosterChanged), so that the level's camera character and its borrowed list of characters stay in step.
//
// Determinism: the deaths, the bursts and the splash draw from the run-time random generator in a fixed
// order; every draw is made even where the host has nothing to receive the value.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "world/wobbix.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TBoost;
class TWater;
class TWobbixsMan;

// One splash particle of a burst water body, handed to the level's splash drop system.
struct TSplashParticle {
    float X = 0.0f;
    float Y = 0.0f;
    float VelX = 0.0f;
    float VelY = 0.0f;
    float Size = 0.0f;
    int32_t Sort = 0;
    // Packed ARGB.
    uint32_t Colour = 0;
    int32_t Life = 0;
};

// What the roster reads of one player slot of the match settings.
struct TRosterSlot {
    // The TMultiPlayer behind it, handed on to the character unchanged.
    void* Slot = nullptr;
    bool Computer = false;
    int32_t Skill = 0;
    int32_t ColourIndex = 0;
    int32_t CharacterIndex = 0;
};

// The collision grid's outer bounds as the fall-out test sees them.
struct TRosterBounds {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

// The level as the roster sees it. Every call has a neutral default, so that a test host overrides only
// what it needs: no world, free play, no start points, no options, nothing to tell.
class TWobbixsHost {
public:
    TWobbixsHost() = default;
    TWobbixsHost(const TWobbixsHost&) = delete;
    TWobbixsHost& operator=(const TWobbixsHost&) = delete;
    virtual ~TWobbixsHost() = default;

    // The world the characters live in (their Level); nullptr for none.
    virtual TWobbixWorld* World() { return nullptr; }
    // The list changed: the level's camera character becomes the first of the roster (none when it is
    // empty) and its borrowed list of characters is rebuilt.
    virtual void RosterChanged(const TWobbixsMan& roster) { static_cast<void>(roster); }
    // The character is about to be freed: the level drops every reference to it.
    virtual void ForgetCharacter(TWobbix& character) { static_cast<void>(character); }
    // The character the camera follows; nullptr for none.
    virtual TWobbix* CameraCharacter() const { return nullptr; }

    // ---- Level values ----
    virtual bool IsFreePlay() const { return true; }
    // The upper-case level name without folder and extension ("LOGO", "TUTORIAL", ...).
    virtual std::string LevelKey() const { return {}; }
    virtual TMyPoint StartPoint(int32_t index) const {
        static_cast<void>(index);
        return {0.0f, 0.0f};
    }
    // The four colour tables of nine colours (body, team-mate, own, second colour); white outside them.
    virtual uint32_t SlotColour(int32_t table, int32_t index) const {
        static_cast<void>(table);
        static_cast<void>(index);
        return 0xFFFFFFFFu;
    }
    virtual bool QuestLevel() const { return false; }
    virtual bool NumberedGroups() const { return false; }
    // Falling out of the level kills: the option and its companion, which turns the test off when set.
    virtual bool FallOutKills() const { return false; }
    virtual bool FallOutBlocked() const { return false; }
    // False when the level has no collision grid.
    virtual bool GridBounds(TRosterBounds& bounds) const {
        static_cast<void>(bounds);
        return false;
    }
    // The level's free-play character count (its slot count).
    virtual void SetFreePlayCount(int32_t count) { static_cast<void>(count); }
    virtual void ArmRestart(int32_t steps, bool keepCheckpoint) {
        static_cast<void>(steps);
        static_cast<void>(keepCheckpoint);
    }

    // ---- The match settings ----
    // TGameSettings.Reset of the match settings.
    virtual void ResetMatchSettings() {}
    // Game mode and speed index 0, and the lobby settings become a copy of the match settings.
    virtual void FreePlayMatchSettings() {}
    // One team, one player, game mode 1, speed index 4, diamond target 100000000.
    virtual void QuestMatchSettings() {}
    virtual int32_t SlotCount() const { return 0; }
    // Slot i; a neutral slot outside the slots.
    virtual TRosterSlot Slot(int32_t index) const {
        static_cast<void>(index);
        return {};
    }
    virtual void SetSlotCharacter(int32_t index, int32_t character) {
        static_cast<void>(index);
        static_cast<void>(character);
    }
    // Adds a computer player named "comp"; its slot index, -1 when it did not fit.
    virtual int32_t AddComputerSlot() { return -1; }
    virtual int32_t TeamCount() const { return 0; }
    virtual int32_t TeamMemberCount(int32_t team) const {
        static_cast<void>(team);
        return 0;
    }
    // The slot index of a team member; -1 outside.
    virtual int32_t TeamMember(int32_t team, int32_t member) const {
        static_cast<void>(team);
        static_cast<void>(member);
        return -1;
    }
    // The slot of this machine's main player; -1 for none.
    virtual int32_t LocalSlot() const { return -1; }

    // ---- Things told or asked on a death, a burst and a pickup ----
    virtual void RestartParticlesFor(TWobbix& character) { static_cast<void>(character); }
    virtual void GiverGone(int32_t characterId) { static_cast<void>(characterId); }
    // Starts the sound at the character's centre, following it.
    virtual void PlayDeathSound(TWobbix& character, const std::string& file) {
        static_cast<void>(character);
        static_cast<void>(file);
    }
    // Sets the splash system's spread before a splash.
    virtual void BeginSplash(float spread) { static_cast<void>(spread); }
    virtual void AddSplash(const TSplashParticle& particle) { static_cast<void>(particle); }
    virtual TWater* FindWaterAt(TMyPoint point) {
        static_cast<void>(point);
        return nullptr;
    }
    virtual void AddBubble(TWater& water, TMyPoint position, TMyPoint velocity) {
        static_cast<void>(water);
        static_cast<void>(position);
        static_cast<void>(velocity);
    }
    virtual void CheckBoostPickups(TWobbix& character) { static_cast<void>(character); }
    // The character is in a shape blend: no pickups.
    virtual bool InShapeBlend(const TWobbix& character) const { return character.Blending; }
    // The boost list of the character holds an entry taken from the level boost; it carries an objective.
    virtual bool CarriesBoost(const TWobbix& character, const TBoost* boost) const {
        static_cast<void>(character);
        static_cast<void>(boost);
        return false;
    }
    virtual bool CarriesObjective(const TWobbix& character) const {
        static_cast<void>(character);
        return false;
    }

    // ---- Drawing ----
    // The size of the viewport that shows the character (the camera step reads it); unchanged by default.
    virtual void ViewSize(const TWobbix& character, int32_t& width, int32_t& height) const {
        static_cast<void>(character);
        static_cast<void>(width);
        static_cast<void>(height);
    }
    // Sets up the level's current layer view before the first overlay.
    virtual void SetupOverlayView(int32_t layer) { static_cast<void>(layer); }
};

// The colours of the free-play characters by the colour index of their player slot.
extern const std::array<uint32_t, 12> FreePlayColours;

// Restart delays a death arms.
constexpr int32_t DeathRestartDelay = 400;
constexpr int32_t FallOutRestartDelay = 300;
constexpr int32_t SplashParticleCount = 301;
constexpr int32_t BurstBubbleCount = 51;
// The free-play skill of the computer players.
constexpr int32_t FreePlayRosterSkill = 4;

class TWobbixsMan {
public:
    explicit TWobbixsMan(TWobbixsHost& host);
    ~TWobbixsMan();
    TWobbixsMan(const TWobbixsMan&) = delete;
    TWobbixsMan& operator=(const TWobbixsMan&) = delete;

    // Frees every character.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // -1 when absent.
    int32_t IndexOf(const TWobbix* character) const;
    // A new level-placed character directly after the existing ones.
    TWobbix* AddLevelBody();
    // A new added character at the end.
    TWobbix* AddBody();
    int32_t LevelBodyCount() const;
    // Frees the character at 1 .. Count() - 1 (index 0 is never removed); always false.
    bool RemoveAt(int32_t index);
    // Removes every added character, last first.
    void RemoveAdded();
    // Clamped into the list; none when it is empty.
    void SetCurrent(int32_t index);
    // The n-th level-placed character, the n-th participant; nullptr outside.
    TWobbix* LevelBody(int32_t n) const;
    TWobbix* Player(int32_t n) const;
    int32_t PlayerCount() const;
    // The participants before the character in roster order: its player index.
    int32_t PlayerIndexOf(const TWobbix* character) const;
    TWobbix* At(int32_t index) const;
    TWobbix* FindCarrier(const TBoost* boost) const;
    TWobbix* FindLeader() const;

    // The characters section of a level file (after its marker): count, then the records. False on a cut
    // or failed stream or a count the data left cannot hold; the characters read before the damaged record
    // stay.
    bool ReadFromLevel(TMassFileStream& stream);
    void CreatePlayers();
    void Restart();
    void UpdateAll();
    void CheckDeaths();
    void CheckPickups();
    void UpdateCameras();
    // The triangles drawn, for the level's counter.
    int32_t RenderLayer(int32_t key);
    bool DrawOverlays(int32_t key);
    void ApplyColours();
    // Returns the character.
    TWobbix* Kill(TWobbix* character, const std::string& sound);
    TWobbix* Burst(TWobbix* character, int32_t pieces, int32_t kind);
    void SetAllBots();
    // Every computer participant gets the skill.
    void SetBotSkillAll(int32_t skill = FreePlayRosterSkill);
    void TweenGravityAll(bool relative, int32_t steps, float value);
    void TweenViewAngleAll(bool relative, int32_t steps, float value);
    // The Buck: every participant blends into the shape and place of another (wobbix_exchange.cpp).
    void ExchangePositions();

    TWobbixsHost& Host;
    std::vector<std::unique_ptr<TWobbix>> Items;
    TWobbix* Current = nullptr;
    int32_t CurrentIndex = -1;

private:
    std::unique_ptr<TWobbix> NewBody(int32_t id);
    // Frees the character at the index after the level and the other characters forgot it.
    void EraseAt(int32_t index);
    // Tells the host after a change of the list.
    void Changed();
    // The added character for a player slot: participant, bot flags and the look of character 0.
    void CopyLookOfFirst(TWobbix& body);
    void ApplyTeams(int32_t limit);
    bool FellOut(const TWobbix& body) const;
};

} // namespace wx
