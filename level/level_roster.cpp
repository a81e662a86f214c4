// The level's side of the roster: what the characters' list asks of the level and of the match settings,
// and the layers' drawing of the characters.
//
// The level keeps two borrowed views of the roster: Characters (every character in roster order) and
// Player (the camera character). Both are rebuilt here whenever the roster's list changes.

#include "core/setup.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/layers.h"
#include "media/sounds.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/wobbixs_man.h"

#include <algorithm>

namespace wx {

namespace {

constexpr int32_t QuestSpeedIndex = 4;
constexpr int32_t QuestDiamondTarget = 100000000;

class TLevelRosterHost final : public TWobbixsHost {
public:
    explicit TLevelRosterHost(TLevel& level) : Level(level) {}

    TWobbixWorld* World() override { return &Level.World; }

    void RosterChanged(const TWobbixsMan& roster) override {
        Level.Characters.clear();
        Level.Characters.reserve(roster.Items.size());
        for (const auto& body : roster.Items) {
            Level.Characters.push_back(body.get());
        }
        Level.Player = Level.Characters.empty() ? nullptr : Level.Characters.front();
    }

    void ForgetCharacter(TWobbix& character) override {
        Level.ForgetObject(&character);
        if (Level.Boosts != nullptr) {
            Level.Boosts->ForgetCharacter(&character);
        }
    }

    TWobbix* CameraCharacter() const override { return Level.Player; }

    bool IsFreePlay() const override { return Level.IsFreePlay(); }
    std::string LevelKey() const override { return Level.Key; }

    TMyPoint StartPoint(int32_t index) const override {
        if (index < 0 || index >= static_cast<int32_t>(Level.SpawnPoints.size())) {
            return {0.0f, 0.0f};
        }
        return Level.SpawnPoints[static_cast<size_t>(index)];
    }

    uint32_t SlotColour(int32_t table, int32_t index) const override {
        if (table < 0 || table >= static_cast<int32_t>(Level.SlotColourTables.size()) || index < 0 ||
            index >= TLevel::SlotColourCount) {
            return 0xFFFFFFFFu;
        }
        return Level.SlotColourTables[static_cast<size_t>(table)][static_cast<size_t>(index)];
    }

    // The level file has no quest-level flag and no companion of the fall-out option: both stay clear.
    // Numbered groups are the header's separate-bodies switch: every participant in its own group.
    bool NumberedGroups() const override { return Level.SeparateBodies; }
    bool FallOutKills() const override { return Level.FallOutRestarts; }

    bool GridBounds(TRosterBounds& bounds) const override {
        if (Level.Grid == nullptr) {
            return false;
        }
        const TMyRect& rect = Level.Grid->Bounds();
        bounds = {rect.Left, rect.Top, rect.Right, rect.Bottom};
        return true;
    }

    void SetFreePlayCount(int32_t count) override { Level.SlotCount = count; }
    void ArmRestart(int32_t steps, bool keepCheckpoint) override { Level.ArmRestartTimer(steps, keepCheckpoint); }

    // ---- The match settings ----

    void ResetMatchSettings() override {
        if (MatchSettings != nullptr) {
            MatchSettings->Reset();
        }
    }

    void FreePlayMatchSettings() override {
        if (MatchSettings == nullptr) {
            return;
        }
        MatchSettings->Mode = ModeTouchLast;
        MatchSettings->SpeedIndex = 0;
        if (LobbySettings != nullptr && LobbySettings != MatchSettings) {
            LobbySettings->Assign(*MatchSettings);
        }
    }

    void QuestMatchSettings() override {
        if (MatchSettings == nullptr) {
            return;
        }
        MatchSettings->TeamCount = 1;
        MatchSettings->PlayerCount = std::min(MatchSettings->PlayerCount, 1);
        MatchSettings->Mode = ModeDiamonds;
        MatchSettings->SpeedIndex = QuestSpeedIndex;
        MatchSettings->Targets[static_cast<size_t>(ModeDiamonds)] = QuestDiamondTarget;
    }

    int32_t SlotCount() const override {
        return MatchSettings != nullptr ? std::clamp(MatchSettings->PlayerCount, 0, MaxPlayers) : 0;
    }

    TRosterSlot Slot(int32_t index) const override {
        if (index < 0 || index >= SlotCount()) {
            return {};
        }
        TMultiPlayer& player = MatchSettings->Players[static_cast<size_t>(index)];
        return {&player, player.IsBot, player.AISkill, player.TeamId, player.CharacterIndex};
    }

    void SetSlotCharacter(int32_t index, int32_t character) override {
        if (index >= 0 && index < SlotCount()) {
            MatchSettings->Players[static_cast<size_t>(index)].CharacterIndex = character;
        }
    }

    int32_t AddComputerSlot() override {
        if (MatchSettings == nullptr) {
            return -1;
        }
        TMultiPlayer* player = MatchSettings->AddPlayer(u"comp", true, 0, true);
        if (player == nullptr) {
            return -1;
        }
        return static_cast<int32_t>(player - MatchSettings->Players.data());
    }

    int32_t TeamCount() const override {
        return MatchSettings != nullptr ? std::clamp(MatchSettings->TeamCount, 0, MaxTeams) : 0;
    }

    int32_t TeamMemberCount(int32_t team) const override {
        if (team < 0 || team >= TeamCount()) {
            return 0;
        }
        return std::clamp(MatchSettings->Teams[static_cast<size_t>(team)].MemberCount, 0, MaxPlayers);
    }

    int32_t TeamMember(int32_t team, int32_t member) const override {
        if (member < 0 || member >= TeamMemberCount(team)) {
            return -1;
        }
        return MatchSettings->Teams[static_cast<size_t>(team)].Members[static_cast<size_t>(member)];
    }

    int32_t LocalSlot() const override {
        if (MatchSettings == nullptr || MatchSettings->LocalSlot == nullptr) {
            return -1;
        }
        const auto index = MatchSettings->LocalSlot - MatchSettings->Players.data();
        return index >= 0 && index < SlotCount() ? static_cast<int32_t>(index) : -1;
    }

    // ---- Deaths, bursts and pickups ----

    void RestartParticlesFor(TWobbix& character) override {
        // The emitters linked to the character that restart on its death.
        if (Level.ParticleManager != nullptr) {
            Level.ParticleManager->RestartForCharacter(&character);
        }
    }

    // A giver that dies gives its quests: those that start on touch start.
    void GiverGone(int32_t characterId) override {
        if (Level.Quests != nullptr) {
            Level.Quests->OnGiverTouched(characterId);
        }
    }
    // The sound starts at the character's centre and follows it (the roster has just set the point).
    void PlayDeathSound(TWobbix& character, const std::string& file) override {
        if (SoundMan == nullptr) {
            return;
        }
        if (TMySound* sound = SoundMan->NewSoundByName(file); sound != nullptr) {
            sound->Position = character.SoundCentre;
            sound->TrackedPosition = &character.SoundCentre;
            sound->Play();
        }
    }

    void BeginSplash(float spread) override {
        if (Level.EffectParticles != nullptr && Level.EffectParticles->Emiter != nullptr) {
            Level.EffectParticles->Emiter->Spread = spread;
        }
    }
    // The roster has made the draws; the particle only takes their values.
    void AddSplash(const TSplashParticle& particle) override { Level.AddSplashParticle(particle); }

    TWater* FindWaterAt(TMyPoint point) override {
        TWater* water = nullptr;
        Level.FindWaterAt(water, point.X, point.Y);
        return water;
    }
    // A water keeps no free bubbles: adding one does nothing.
    void AddBubble(TWater& water, TMyPoint position, TMyPoint velocity) override {
        static_cast<void>(water);
        static_cast<void>(position);
        static_cast<void>(velocity);
    }

    // The characters pick up the level's boosts and carry copies of them in their own lists; a character
    // blending into another's place (the Buck) picks up nothing on the way.
    void CheckBoostPickups(TWobbix& character) override {
        if (Level.Boosts != nullptr) {
            Level.Boosts->CheckPickups(character);
        }
    }
    bool InShapeBlend(const TWobbix& character) const override { return character.Blending; }
    bool CarriesBoost(const TWobbix& character, const TBoost* boost) const override {
        return character.Boosts != nullptr && boost != nullptr && character.Boosts->FindBySource(boost) != nullptr;
    }
    bool CarriesObjective(const TWobbix& character) const override {
        return character.Boosts != nullptr && character.Boosts->FindObjective() != nullptr;
    }

    // ---- Drawing ----

    // A participant of a local player slot: its split-screen viewport; any other character: the screen.
    void ViewSize(const TWobbix& character, int32_t& width, int32_t& height) const override {
        const auto* slot = static_cast<const TMultiPlayer*>(character.PlayerSlot);
        if (character.Participant && slot != nullptr && slot->IsLocal && MatchSettings != nullptr) {
            TPlayerViewport view;
            MatchSettings->GetPlayerViewport(slot, view);
            width = view.Width;
            height = view.Height;
            return;
        }
        width = Setup != nullptr ? Setup->ResolutionX : 0;
        height = Setup != nullptr ? Setup->ResolutionY : 0;
    }

    void SetupOverlayView(int32_t layer) override {
        if (Level.Layers == nullptr) {
            return;
        }
        if (TLayer* view = Level.Layers->GetLayer(layer); view != nullptr) {
            view->ApplyView();
        }
    }

private:
    TLevel& Level;
};

} // namespace

std::unique_ptr<TWobbixsHost> TLevel::MakeRosterHost() {
    Trace(TraceWobbixsMan + 50);
    return std::make_unique<TLevelRosterHost>(*this);
}

int32_t TLevel::RenderCharacters(int32_t layer) {
    return Wobbixs != nullptr ? Wobbixs->RenderLayer(layer) : 0;
}

bool TLevel::DrawCharacterOverlays(int32_t layer) {
    return Wobbixs != nullptr && Wobbixs->DrawOverlays(layer);
}

} // namespace wx
