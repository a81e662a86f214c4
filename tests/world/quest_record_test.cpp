/*
 * Writes quest sections with the datagen writers, loads them through TQuests::LoadFromStream and
 * compares the resulting quests with what went in. QuestLevel supplies the boosts, spline objects
 * and characters that stored indexes are resolved against, and SectionOf and StreamOf turn records
 * into bytes and bytes into a stream. Some tests patch a count or cut the bytes short before
 * loading, and expect a refused load to leave the quest list empty. The last test changes loaded
 * quests and checks what ResetAll clears.
 */
#include "world/quests.h"

#include "core/mass_file_stream.h"
#include "datagen/quest_writer.h"
#include "datagen/typed_writer.h"
#include "world/boost.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::QuestRecord;
using datagen::QuestRect;
using datagen::QuestSpeechRecord;
using datagen::QuestsRecord;

// Written straight after a section, so reading it back as the next integer shows that the loader
// stopped exactly at the section's end.
constexpr int32_t Sentinel = 0x5EA15EA1;

// A level's lists as far as quest records refer to them: five boosts, two spline objects, three characters.
struct QuestLevel {
    // The list sizes set the limits the tests probe: valid boost indexes are 0 to 4, spline
    // objects 0 to 1 and characters 0 to 2. Changing a size moves the "one past the end" indexes
    // used further down.
    QuestLevel() {
        for (int32_t i = 0; i < 5; ++i) {
            Boosts.Add();
        }
        for (int32_t i = 0; i < 2; ++i) {
            SplineObjs.push_back(std::make_unique<TSplineObj>(nullptr));
        }
        for (int32_t i = 0; i < 3; ++i) {
            Bodies.push_back(std::make_unique<TWobbix>(nullptr, i + 1, 9999, 0.0f, 0.0f, nullptr));
            Characters.push_back(Bodies.back().get());
        }
    }

    // Hands out the addresses of this level's own lists, so the result is good only while the
    // level is alive.
    TQuestLinkTargets Targets() const { return {&SplineObjs, &Characters}; }

    TBoosts Boosts;
    std::vector<std::unique_ptr<TSplineObj>> SplineObjs;
    // Owns the characters. The list below holds plain pointers to the same objects in the same
    // order, because the link targets take a list of pointers and not of owners.
    std::vector<std::unique_ptr<TWobbix>> Bodies;
    std::vector<TWobbix*> Characters;
    // Keeps the address of Boosts, which is declared above it so that it is built before the
    // quests and destroyed after them.
    TQuests Quests{&Boosts};
};

// Reads the writer's data without emptying it, so one section can be loaded more than once.
TMassFileStream StreamOf(const datagen::TypedWriter& writer) {
    return TMassFileStream("level.map", writer.Data());
}

// Fills in the optional parts of a record: prerequisites, speeches, a show list and a hide list.
// The indexes all exist in QuestLevel, so each link should resolve. The offset arithmetic in
// CountFieldsOfDeliveryQuest follows this layout, so adding a field's worth of data ahead of a
// count means checking the sums there.
QuestRecord DeliveryQuest() {
    QuestRecord record;
    record.Name = "bring the bell";
    record.GiverIndex = 2;
    record.TargetBlock = datagen::QuestTargetDeliverBoost(3, {10.5f, -20.0f, 30.25f, 40.0f});
    record.AutoStart = true;
    record.Prerequisites = {"find the bell", "ask the keeper"};
    record.HasSpeeches = true;
    QuestSpeechRecord onObject;
    onObject.AnimationFile = "Animations\\bell.gms";
    onObject.HasObject = true;
    onObject.ObjectIndex = 1;
    onObject.PlayOnQuestStart = true;
    // An arbitrary value other than zero, so the round trip can tell a stored number from a
    // default.
    onObject.Reserved = 7;
    onObject.QuestToStart = "ring the bell";
    QuestSpeechRecord onCharacter;
    onCharacter.AnimationFile = "Animations\\keeper.gms";
    onCharacter.HasCharacter = true;
    onCharacter.CharacterIndex = 2;
    onCharacter.PlayOnQuestDone = true;
    onCharacter.PlayAfterPrevious = true;
    record.Speeches = {onObject, onCharacter};
    record.CheckAlways = true;
    record.HasShowList = true;
    // Deliberately not in ascending order: the round trip expects boost 4 before boost 0, which a
    // loader that sorted the list would fail.
    record.ShowOnDone = {4, 0};
    record.Optional = true;
    record.ParticleIndex = 6;
    record.HasHideList = true;
    record.HideOnDone = {1};
    record.Reward = 250;
    record.ProtectGiver = true;
    record.StartOnTouch = true;
    return record;
}

// Sets the four flags that DeliveryQuest leaves off, so a loader that swapped neighbouring flags
// would fail on one quest or the other. It has no speeches and no boost lists, which covers the
// short form of a record.
QuestRecord AreaQuest() {
    QuestRecord record;
    record.Name = "climb the hill";
    record.TargetBlock = datagen::QuestTargetReachArea({1.0f, 2.0f, 300.0f, 400.0f});
    record.StartAfterPrerequisites = true;
    record.ArrowAlwaysVisible = true;
    record.NoArrow = true;
    record.RearmShown = true;
    return record;
}

// Returns the writer and not its bytes, so a test can still append to the section or patch a count
// in it.
datagen::TypedWriter SectionOf(const std::vector<QuestRecord>& quests) {
    datagen::TypedWriter writer;
    datagen::WriteQuests(writer, QuestsRecord{quests});
    return writer;
}

TEST(QuestRecord, RoundTripKeepsEveryFieldAndEndsAtTheSectionEnd) {
    QuestLevel level;
    datagen::TypedWriter writer = SectionOf({DeliveryQuest(), AreaQuest()});
    writer.Int32(Sentinel);
    TMassFileStream stream = StreamOf(writer);
    ASSERT_TRUE(level.Quests.LoadFromStream(stream, level.Targets()));
    EXPECT_EQ(stream.ReadIntegerValue(), Sentinel);
    ASSERT_EQ(level.Quests.Count(), 2);

    const TQuest& delivery = *level.Quests.Items[0];
    EXPECT_EQ(delivery.Name, "bring the bell");
    EXPECT_EQ(delivery.GiverIndex, 2);
    EXPECT_EQ(delivery.Kind, TQuestKind::DeliverBoost);
    EXPECT_EQ(delivery.TargetBoost, 3);
    // Exact comparison is fine here because 10.5, -20, 30.25 and 40 all have exact binary forms.
    EXPECT_EQ(delivery.TargetRect.Left, 10.5f);
    EXPECT_EQ(delivery.TargetRect.Top, -20.0f);
    EXPECT_EQ(delivery.TargetRect.Right, 30.25f);
    EXPECT_EQ(delivery.TargetRect.Bottom, 40.0f);
    EXPECT_TRUE(delivery.AutoStart);
    EXPECT_FALSE(delivery.StartAfterPrerequisites);
    EXPECT_EQ(delivery.Prerequisites, (std::vector<std::string>{"find the bell", "ask the keeper"}));
    EXPECT_TRUE(delivery.CheckAlways);
    // Stored indexes become pointers into the level's boost list, in stored order.
    EXPECT_EQ(delivery.ShowOnDone, (std::vector<TBoost*>{level.Boosts.Item(4), level.Boosts.Item(0)}));
    EXPECT_EQ(delivery.HideOnDone, (std::vector<TBoost*>{level.Boosts.Item(1)}));
    EXPECT_FALSE(delivery.ArrowAlwaysVisible);
    EXPECT_TRUE(delivery.Optional);
    EXPECT_FALSE(delivery.NoArrow);
    EXPECT_EQ(delivery.ParticleIndex, 6);
    EXPECT_EQ(delivery.Reward, 250);
    EXPECT_TRUE(delivery.ProtectGiver);
    EXPECT_FALSE(delivery.RearmShown);
    EXPECT_TRUE(delivery.StartOnTouch);
    ASSERT_EQ(delivery.Speeches.Count(), 2);
    const TSpeech& first = *delivery.Speeches.Items[0];
    EXPECT_EQ(first.AnimationFile, "Animations\\bell.gms");
    EXPECT_EQ(first.Object, level.SplineObjs[1].get());
    EXPECT_EQ(first.Character, nullptr);
    EXPECT_TRUE(first.PlayOnQuestStart);
    EXPECT_FALSE(first.PlayOnQuestDone);
    EXPECT_EQ(first.Reserved, 7);
    EXPECT_FALSE(first.PlayAfterPrevious);
    EXPECT_EQ(first.QuestToStart, "ring the bell");
    const TSpeech& second = *delivery.Speeches.Items[1];
    EXPECT_EQ(second.Object, nullptr);
    EXPECT_EQ(second.Character, level.Characters[2]);
    EXPECT_TRUE(second.PlayOnQuestDone);
    EXPECT_TRUE(second.PlayAfterPrevious);
    EXPECT_TRUE(second.QuestToStart.empty());

    const TQuest& area = *level.Quests.Items[1];
    EXPECT_EQ(area.Kind, TQuestKind::ReachArea);
    EXPECT_EQ(area.Area.Left, 1.0f);
    EXPECT_EQ(area.Area.Top, 2.0f);
    EXPECT_EQ(area.Area.Right, 300.0f);
    EXPECT_EQ(area.Area.Bottom, 400.0f);
    // No boost belongs to an area quest, which shows as -1 and not as 0, since 0 is a valid index.
    EXPECT_EQ(area.TargetBoost, -1);
    EXPECT_EQ(area.ParticleIndex, -1);
    EXPECT_TRUE(area.StartAfterPrerequisites);
    EXPECT_TRUE(area.ArrowAlwaysVisible);
    EXPECT_TRUE(area.NoArrow);
    EXPECT_TRUE(area.RearmShown);
    EXPECT_EQ(area.Speeches.Count(), 0);
    EXPECT_TRUE(area.ShowOnDone.empty());
    // A load leaves the last quest read selected.
    EXPECT_EQ(level.Quests.Selected, level.Quests.Items[1].get());

    // The stored target blocks come back byte for byte.
    for (size_t i = 0; i < 2; ++i) {
        // Builds the record afresh, so the expected bytes do not depend on anything the loader
        // did.
        const std::vector<uint8_t> written = i == 0 ? DeliveryQuest().TargetBlock : AreaQuest().TargetBlock;
        const auto block = level.Quests.Items[i]->TargetBlock();
        EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), written) << "quest " << i;
    }
}

TEST(QuestRecord, StoredTargetBlockFollowsARepairedBoostIndex) {
    QuestLevel level;
    QuestRecord take;
    take.Name = "take";
    take.TargetBlock = datagen::QuestTargetTakeBoost(4);
    take.TargetBlock[20] = 0xAB; // a byte no kind uses is kept
    datagen::TypedWriter writer = SectionOf({take});
    TMassFileStream stream = StreamOf(writer);
    ASSERT_TRUE(level.Quests.LoadFromStream(stream, level.Targets()));
    // Removing boost 1 moves the later boosts down by one, so the target 4 must become 3. Only the
    // quests are told here; the level's own boost list keeps its five entries.
    level.Quests.OnBoostDeleted(1);
    const auto block = level.Quests.Items[0]->TargetBlock();
    // The block has to match one written for boost 3 from the start, apart from byte 20, which
    // must survive the rewriting of the index.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), [] {
        std::vector<uint8_t> expected = datagen::QuestTargetTakeBoost(3);
        expected[20] = 0xAB;
        return expected;
    }());
}

TEST(QuestRecord, TargetBlocksOfOtherLengthsKeepTheirFirstBytes) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Block;
        TQuestKind Kind;
        int32_t TargetBoost;
    };
    std::vector<uint8_t> longBlock = datagen::QuestTargetTakeBoost(2);
    // A normal block has 24 bytes, so this adds 16 filler bytes that the loader has to step over.
    longBlock.resize(40, 0xEE);
    std::vector<uint8_t> shortBlock = datagen::QuestTargetTakeBoost(0x01020304);
    // Six bytes keep only the first two of the boost index. It is stored low byte first, so 04 03
    // remain and the missing two count as zero, giving 0x0304. That is far past the five boosts of
    // the level, so the case also shows that a target index is kept as stored and not checked
    // against the list.
    shortBlock.resize(6);
    const std::vector<Case> cases = {
        {"longer: the rest is skipped", longBlock, TQuestKind::TakeBoost, 2},
        {"shorter: the missing bytes are zero", shortBlock, TQuestKind::TakeBoost, 0x0304},
        {"empty: kind 0", {}, TQuestKind::ReachArea, -1},
    };
    for (const Case& c : cases) {
        QuestLevel level;
        QuestRecord record = AreaQuest();
        record.TargetBlock = c.Block;
        // The second quest is there to catch a wrong length: if the first block were read by a
        // byte too many or too few, the name of the next record would not come out right.
        datagen::TypedWriter writer = SectionOf({record, DeliveryQuest()});
        TMassFileStream stream = StreamOf(writer);
        ASSERT_TRUE(level.Quests.LoadFromStream(stream, level.Targets())) << c.Name;
        ASSERT_EQ(level.Quests.Count(), 2) << c.Name;
        EXPECT_EQ(level.Quests.Items[0]->Kind, c.Kind) << c.Name;
        EXPECT_EQ(level.Quests.Items[0]->TargetBoost, c.TargetBoost) << c.Name;
        EXPECT_EQ(level.Quests.Items[1]->Name, "bring the bell") << c.Name;
    }
}

TEST(QuestRecord, LinksResolveOnlyToObjectsTheLevelHas) {
    QuestLevel level;
    QuestRecord record;
    record.Name = "links";
    record.HasShowList = true;
    // Two indexes lie outside 0 to 4, namely -1 and 5, and 2 appears twice. The expected list is
    // boosts 2 and 4: bad indexes are dropped and a repeated boost is kept once.
    record.ShowOnDone = {-1, 5, 2, 2, 4};
    record.HasHideList = true;
    record.HideOnDone = {100};
    // A negative index is brought to -1 and does not keep its stored value.
    record.ParticleIndex = -7;
    record.HasSpeeches = true;
    QuestSpeechRecord bothTargets;
    bothTargets.HasObject = true;
    bothTargets.ObjectIndex = 0;
    bothTargets.HasCharacter = true;
    bothTargets.CharacterIndex = 1;
    // Character 3 is one past the last, so it does not resolve, and the object target read with it
    // has to stay in place. Only a character that is found replaces the object.
    QuestSpeechRecord badCharacter;
    badCharacter.HasObject = true;
    badCharacter.ObjectIndex = 1;
    badCharacter.HasCharacter = true;
    badCharacter.CharacterIndex = 3;
    // Index 2 is one past the last spline object.
    QuestSpeechRecord badObject;
    badObject.HasObject = true;
    badObject.ObjectIndex = 2;
    QuestSpeechRecord negativeCharacter;
    negativeCharacter.HasCharacter = true;
    negativeCharacter.CharacterIndex = -1;
    record.Speeches = {bothTargets, badCharacter, badObject, negativeCharacter};
    datagen::TypedWriter writer = SectionOf({record});
    TMassFileStream stream = StreamOf(writer);
    ASSERT_TRUE(level.Quests.LoadFromStream(stream, level.Targets()));
    const TQuest& quest = *level.Quests.Items[0];
    EXPECT_EQ(quest.ShowOnDone, (std::vector<TBoost*>{level.Boosts.Item(2), level.Boosts.Item(4)}));
    EXPECT_TRUE(quest.HideOnDone.empty());
    EXPECT_EQ(quest.ParticleIndex, -1);
    ASSERT_EQ(quest.Speeches.Count(), 4);
    // A character target replaces the object target.
    EXPECT_EQ(quest.Speeches.Items[0]->Object, nullptr);
    EXPECT_EQ(quest.Speeches.Items[0]->Character, level.Characters[1]);
    EXPECT_EQ(quest.Speeches.Items[1]->Object, level.SplineObjs[1].get());
    EXPECT_EQ(quest.Speeches.Items[1]->Character, nullptr);
    EXPECT_EQ(quest.Speeches.Items[2]->Object, nullptr);
    EXPECT_EQ(quest.Speeches.Items[3]->Character, nullptr);

    // Without the level's lists nothing resolves, and the records still read in step.
    TQuests bare(nullptr);
    // Loads the same bytes with no boost list and no link targets. The position check at the end
    // matters most: an index that cannot be resolved must still be read, or every later field
    // would shift.
    TMassFileStream again = StreamOf(writer);
    ASSERT_TRUE(bare.LoadFromStream(again));
    EXPECT_TRUE(bare.Items[0]->ShowOnDone.empty());
    EXPECT_EQ(bare.Items[0]->Speeches.Items[0]->Character, nullptr);
    EXPECT_EQ(again.Position(), again.Size());
}

// Offsets of the counts in a section holding one DeliveryQuest.
struct CountField {
    const char* Name;
    size_t Offset;
};

// Adds up field sizes to find where each count lies, with a string taking four bytes of length
// plus its characters.
std::vector<CountField> CountFieldsOfDeliveryQuest() {
    const QuestRecord record = DeliveryQuest();
    const size_t sectionHead = 4 + 4 + 32;
    // With the 14 characters of "bring the bell" this is 40 + 4 + 14 + 4 = 62; the last 4 is the
    // giver index.
    const size_t blockLength = sectionHead + 4 + record.Name.size() + 4;
    // Passes the length itself, the 24-byte block and two single bytes: 62 + 4 + 24 + 2 = 92.
    const size_t prerequisites = blockLength + 4 + 24 + 2;
    // Starts at 92 + 4 + 1 = 97, past the prerequisite count and the speech marker. The two
    // prerequisite names then add 17 and 18 bytes, so the speech count is at 132.
    size_t speeches = prerequisites + 4 + 1;
    for (const std::string& name : record.Prerequisites) {
        speeches += 4 + name.size();
    }
    return {{"quest count", 0},
            {"target block length", blockLength},
            {"prerequisite count", prerequisites},
            {"speech count", speeches}};
}

TEST(QuestRecord, DamagedCountsAreRefusedAndLeaveNoQuests) {
    for (const CountField& field : CountFieldsOfDeliveryQuest()) {
        // A negative count, the largest 32-bit one and a moderate one that still asks for far more
        // than the data holds. The last would get past a check that looked only for extreme
        // values.
        for (const int32_t value : {-1, 0x7FFFFFFF, 100000}) {
            QuestLevel level;
            // A quest from before the load, so an empty list afterwards shows that a refused load
            // drops the old quests as well as the new ones.
            level.Quests.Add()->Name = "old";
            datagen::TypedWriter writer = SectionOf({DeliveryQuest()});
            ASSERT_TRUE(writer.PatchInt32(field.Offset, value));
            TMassFileStream stream = StreamOf(writer);
            EXPECT_FALSE(level.Quests.LoadFromStream(stream, level.Targets())) << field.Name << " " << value;
            EXPECT_EQ(level.Quests.Count(), 0) << field.Name << " " << value;
            EXPECT_EQ(level.Quests.Selected, nullptr);
        }
    }
}

TEST(QuestRecord, ADamagedBoostListCountIsRefused) {
    QuestRecord record;
    record.Name = "q";
    record.HasShowList = true;
    record.ShowOnDone = {1};
    datagen::TypedWriter writer = SectionOf({record});
    // Section head, name, giver, block length and block, two bytes, prerequisite count, speech marker,
    // check-always byte, list marker.
    const size_t countOffset = 40 + 4 + 1 + 4 + 4 + 24 + 2 + 4 + 1 + 1 + 2;
    // The offset comes to 87, which holds only for a one-letter name and a quest with no
    // prerequisites or speeches. The list has one entry, so a count of 1000 runs past the end of
    // the data.
    ASSERT_TRUE(writer.PatchInt32(countOffset, 1000));
    QuestLevel level;
    TMassFileStream stream = StreamOf(writer);
    EXPECT_FALSE(level.Quests.LoadFromStream(stream, level.Targets()));
    EXPECT_EQ(level.Quests.Count(), 0);
}

// Loading is all or nothing: even when the cut falls after the first quest is complete, no quest
// may remain. The delivery quest comes last so that many of the cuts fall inside its optional
// parts.
TEST(QuestRecord, EveryTruncationFailsAndLeavesNoQuests) {
    const datagen::TypedWriter writer = SectionOf({AreaQuest(), DeliveryQuest()});
    const std::vector<uint8_t>& whole = writer.Data();
    // Stops one byte short of the full section, because the full length is the one that loads.
    for (size_t length = 0; length < whole.size(); ++length) {
        QuestLevel level;
        TMassFileStream stream("level.map", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        EXPECT_FALSE(level.Quests.LoadFromStream(stream, level.Targets())) << "length " << length;
        EXPECT_EQ(level.Quests.Count(), 0) << "length " << length;
    }
}

TEST(QuestRecord, ResetAllMakesEveryQuestIdleAndKeepsItsRecord) {
    QuestLevel level;
    datagen::TypedWriter writer = SectionOf({DeliveryQuest(), AreaQuest()});
    TMassFileStream stream = StreamOf(writer);
    ASSERT_TRUE(level.Quests.LoadFromStream(stream, level.Targets()));
    for (const auto& quest : level.Quests.Items) {
        // Every field ResetAll should clear first gets a value other than its idle one, or the
        // checks would pass without a reset.
        quest->Started = true;
        quest->Done = true;
        quest->Time = 50;
        quest->AreaTime = 12;
        quest->LastDistance = 900.0f;
    }
    level.Quests.ResetAll();
    for (const auto& quest : level.Quests.Items) {
        EXPECT_FALSE(quest->Started);
        EXPECT_FALSE(quest->Done);
        EXPECT_EQ(quest->Time, 0);
        EXPECT_EQ(quest->AreaTime, 0);
        EXPECT_EQ(quest->LastDistance, 0.0f);
    }
    // The values read from the record are not play state, so they outlast the reset.
    EXPECT_EQ(level.Quests.Items[0]->Reward, 250);
    EXPECT_EQ(level.Quests.Items[0]->ShowOnDone.size(), 2u);
}

} // namespace
} // namespace wx
