/*
 * Supplies the diamonds of the quest level, then its drop emitter and its chain of quests.
 * "welcome" and "diamond" start by themselves; a speech of "welcome" starts "walk on", "friend"
 * waits for "diamond" and "walk on", and "thanks" can follow "friend". Quests refer to each other
 * by name and to diamonds by their position in QuestLevelBoosts, so names and order must stay in
 * step across both functions.
 */
#include "datagen/demo_quest_level.h"

#include "datagen/boost_kinds.h"
#include "datagen/particle_writer.h"
#include "datagen/quest_writer.h"
#include "datagen/typed_writer.h"

#include <string>
#include <utility>

namespace wx::datagen {

namespace {

constexpr int32_t DiamondPoints = 50;
// Boost indexes.
constexpr int32_t FirstDiamond = 0;
// Starts hidden and is shown when "friend" is done.
constexpr int32_t RewardDiamond = 1;
// Visible from the start and hidden when "friend" is done.
constexpr int32_t TakenAwayDiamond = 2;
// Roster indexes.
constexpr int32_t Friend = 1;
// The houses that run backwards, and one of the friend's idle faces.
constexpr const char* HousesAnimation = "Animations\\0051.gms";
constexpr const char* FriendFace = "Animations\\0045.gms";

// Fills in only what the quests share. The name doubles as the key that Prerequisites and
// QuestToStart use, so renaming a quest means changing those strings too.
QuestRecord Named(const std::string& name, std::vector<uint8_t> target) {
    QuestRecord quest;
    quest.Name = name;
    quest.TargetBlock = std::move(target);
    return quest;
}

} // namespace

// The order of the entries gives FirstDiamond, RewardDiamond and TakenAwayDiamond their meaning; a
// boost inserted in front would shift all three.
std::vector<QuestLevelBoost> QuestLevelBoosts() {
    std::vector<QuestLevelBoost> boosts;
    boosts.push_back({DiamondBoost(DiamondPoints), 0.25f});
    BoostRecord reward = DiamondBoost(DiamondPoints);
    reward.StartsHidden = true;
    boosts.push_back({reward, 0.7f});
    boosts.push_back({DiamondBoost(DiamondPoints), 0.8f});
    return boosts;
}

void AddQuestLevelContent(LevelFile& file, std::span<const int32_t> objects, float left, float right, float floorTop) {
    // Turns a fraction of the level's width into an X position: with left 0 and right 2000, 0.56
    // gives 1120.
    const auto at = [left, right](float fraction) { return left + (right - left) * fraction; };

    // The fountain over the hump: drops that fall into a basin on the floor right of it.
    DropEmitterRecord fountain;
    fountain.PositionX = at(0.56f);
    fountain.PositionY = floorTop - 200.0f;
    // Y grows downwards, so the negative speed throws the drops up before they fall.
    fountain.VelocityX = 1.5f;
    fountain.VelocityY = -2.0f;
    fountain.Spread = 0.3f;
    fountain.Interval = 4;
    fountain.IntervalRange = 2;
    fountain.Lives = 3;
    fountain.StartColour = 0xFF80C0FFu;
    fountain.EndColour = 0xFF4080E0u;
    fountain.TextureName = "Effects\\hvezda_4.png";
    fountain.Name = "fountain";
    fountain.HasZone = true;
    fountain.ZoneLeft = at(0.56f);
    // The zone begins 100 above the emitter and ends 10 below the floor's top, so it takes in the
    // drops' start as well as the basin.
    fountain.ZoneTop = floorTop - 300.0f;
    fountain.ZoneRight = at(0.75f);
    fountain.ZoneBottom = floorTop + 10.0f;
    fountain.ZoneTarget = 12;
    TypedWriter emitter;
    WriteDropEmitter(emitter, fountain);
    file.DropEmitters.push_back(emitter.Take());

    QuestRecord welcome = Named("welcome", QuestTargetKind(5));
    welcome.AutoStart = true;
    welcome.Optional = true;
    welcome.HasSpeeches = true;
    QuestSpeechRecord houses;
    houses.AnimationFile = HousesAnimation;
    houses.HasObject = true;
    // A speech takes an object index, so the boost index is looked up in objects, which must hold
    // at least one entry. The take, show and hide settings below use boost indexes directly.
    houses.ObjectIndex = objects[FirstDiamond];
    houses.PlayOnQuestDone = true;
    QuestSpeechRecord face;
    face.AnimationFile = FriendFace;
    face.HasCharacter = true;
    face.CharacterIndex = Friend;
    face.PlayAfterPrevious = true;
    // "walk on" has no start condition of its own below, so this speech is what sets it going, and
    // "friend" depends on it in turn.
    face.QuestToStart = "walk on";
    welcome.Speeches = {houses, face};

    QuestRecord diamond = Named("diamond", QuestTargetTakeBoost(FirstDiamond));
    diamond.AutoStart = true;
    diamond.Reward = 100;

    QuestRecord basin = Named("fountain", QuestTargetKind(4));
    basin.AutoStart = true;
    // Zero is the fountain's place only if DropEmitters was empty on entry, since the fountain is
    // appended.
    basin.ParticleIndex = 0;
    basin.Optional = true;

    QuestRecord walk = Named("walk on", QuestTargetReachArea({at(0.45f), 0.0f, at(0.55f), floorTop}));

    // The friend has to stay on the floor of the level, wherever the players push it, for 100 steps.
    QuestRecord bring =
        Named("friend", QuestTargetReachArea({left - 1000.0f, floorTop - 3000.0f, right + 1000.0f, floorTop + 50.0f}));
    bring.GiverIndex = Friend;
    bring.StartAfterPrerequisites = true;
    bring.Prerequisites = {"diamond", "walk on"};
    bring.HasShowList = true;
    bring.ShowOnDone = {RewardDiamond};
    bring.HasHideList = true;
    bring.HideOnDone = {TakenAwayDiamond};
    bring.ProtectGiver = true;
    bring.Reward = 200;

    QuestRecord thanks = Named("thanks", QuestTargetKind(5));
    thanks.GiverIndex = Friend;
    // Touching the friend to death would start it; a player who only rolls right gets it for bringing the
    // friend.
    thanks.StartOnTouch = true;
    thanks.StartAfterPrerequisites = true;
    thanks.Prerequisites = {"friend"};
    thanks.Optional = true;

    TypedWriter quests;
    WriteQuests(quests, QuestsRecord{{welcome, diamond, basin, walk, bring, thanks}});
    // Replaces whatever quests the file held, whereas the emitter above is added to the existing
    // ones.
    file.Quests = quests.Take();
}

} // namespace wx::datagen
