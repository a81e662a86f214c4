/*
 * Checks how frame animations load, play and are managed: records are written to bytes, read back
 * through an in-memory stream, then stepped in milliseconds and compared for frame, time and
 * callback state. One fixture swaps the global texture registry for its own, and a derived one
 * adds a manager whose playing instances are added or removed while Update walks them. The sound
 * fixture stands apart, with its own archive and sound manager. The fixtures save the globals they
 * replace and restore them before freeing the replacements. Frames and rate have to be set before
 * Reset, because Reset derives the duration from them.
 */
#include "media/frm_anim.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/level_media.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "platform/audio.h"
#include "tests/media/mdx_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

using datagen::FrameAnimRecord;
using datagen::TypedWriter;

// Gives the serialized form of a record, ready to be wrapped in a TMassFileStream. Tests cut these
// bytes short or compare the stream's end position with their size, so nothing but the record may
// be in them.
std::vector<uint8_t> RecordBytes(const FrameAnimRecord& record) {
    TypedWriter writer;
    datagen::WriteFrameAnim(writer, record);
    return writer.Take();
}

// A registry whose frames are told apart by their pointers; nothing here draws them.
class FrmAnimTest : public MdxFixture {
protected:
    // Installs this fixture's registry as the global TexLib, so that texture pointers stored by a
    // load can be compared with those Texture returns. The base SetUp runs first because the
    // registry is built on Mdx.
    void SetUp() override {
        MdxFixture::SetUp();
        Lib = std::make_unique<TTexLib>(Mdx, "/nonexistent-data-root");
        SavedLib = TexLib;
        TexLib = Lib.get();
    }
    // The global is put back before Lib is freed, so TexLib does not point at a destroyed registry
    // in between.
    void TearDown() override {
        TexLib = SavedLib;
        Lib.reset();
    }

    // Registering a name that is already known yields the same item, whatever its letter case.
    // Equal names therefore give equal pointers, which is what the frame comparisons rest on.
    TMyTexture* Texture(const std::string& name) { return Lib->GetItem(Lib->Register(name)); }

    // count distinct frames, a rate and looping, rewound.
    void Shape(TFrmAnim& animation, int32_t count, int32_t fps, bool looping) {
        // A new animation already holds placeholder frames, so they are cleared before the counted
        // ones are added.
        animation.Frames.clear();
        for (int32_t i = 0; i < count; ++i) {
            animation.Frames.push_back(Texture("Anim\\frame" + std::to_string(i) + ".png"));
        }
        // With 8 frames at 10 per second each frame lasts 100 ms and the whole run 800 ms.
        animation.FramesPerSecond = fps;
        animation.Looping = looping ? 1 : 0;
        // Reset has to come after the three settings: it works out Duration from the frame count
        // and rate and points CurrentTexture at frame 0.
        animation.Reset();
    }

    std::unique_ptr<TTexLib> Lib;
    // Borrowed pointer to the registry that was global before SetUp; the fixture does not own it.
    TTexLib* SavedLib = nullptr;
};

// Both textures are registered before the load, so the loaded frames must be these very pointers
// and not new entries.
TEST_F(FrmAnimTest, RecordReadsFramesRateLoopingSoundKeyAndLabel) {
    TMyTexture* first = Texture("Anim\\a.png");
    TMyTexture* second = Texture("Anim\\b.png");
    FrameAnimRecord record;
    // The second name differs from the registered one only in letter case and must still resolve
    // to the same texture.
    record.Frames = {"Anim\\a.png", "ANIM\\B.PNG"};
    record.FramesPerSecond = 12.9f;
    record.Looping = 1;
    record.SoundName = "Voices\\hello.ogg";
    record.Key = 77;
    record.Label = "greeting";
    TMassFileStream stream("anim", RecordBytes(record));
    TFrmAnim animation(nullptr);
    ASSERT_TRUE(animation.LoadFromStream(stream));
    // The load must consume the record exactly; bytes left over would shift whatever is read after
    // it.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(animation.Frames, (std::vector<TMyTexture*>{first, second}));
    EXPECT_EQ(animation.FramesPerSecond, 12) << "the rate is truncated";
    EXPECT_EQ(animation.Looping, 1);
    EXPECT_EQ(animation.SoundName, "Voices\\hello.ogg");
    EXPECT_EQ(animation.Key, 77);
    EXPECT_EQ(animation.Label, "greeting");
}

// Each optional field carries a marker, and absence means something different for each: a missing
// key becomes -1, a missing label leaves the present one alone, and a missing sound empties the
// name. A stored key of 0 stays 0, so it is distinct from no key.
TEST_F(FrmAnimTest, RecordMarkersDecideKeyLabelAndSound) {
    struct Case {
        std::optional<int32_t> Key;
        std::optional<std::string> Label;
        std::optional<std::string> Sound;
        int32_t WantKey;
        std::string WantLabel;
        std::string WantSound;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, -1, "old", ""},
        {0, "x", "s.ogg", 0, "x", "s.ogg"},
        {-5, std::nullopt, std::nullopt, -5, "old", ""},
    };
    for (const Case& c : cases) {
        FrameAnimRecord record;
        record.Frames = {"Anim\\a.png"};
        record.Key = c.Key;
        record.Label = c.Label;
        record.SoundName = c.Sound;
        TMassFileStream stream("anim", RecordBytes(record));
        TFrmAnim animation(nullptr);
        // Both strings start out filled, so that a kept value (the label) can be told from a
        // cleared one (the sound).
        animation.Label = "old";
        animation.SoundName = "stale.ogg";
        ASSERT_TRUE(animation.LoadFromStream(stream));
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(animation.Key, c.WantKey);
        EXPECT_EQ(animation.Label, c.WantLabel);
        EXPECT_EQ(animation.SoundName, c.WantSound);
    }
}

// A load that fails must leave the animation as constructed, with its placeholder frames and a
// rate of 10. Half-read frames or a half-read rate would show up in these checks.
TEST_F(FrmAnimTest, DamagedRecordFailsAndKeepsTheAnimation) {
    FrameAnimRecord record;
    record.Frames = {"Anim\\a.png", "Anim\\b.png", "Anim\\c.png"};
    record.SoundName = "s.ogg";
    record.Label = "label";
    const std::vector<uint8_t> whole = RecordBytes(record);
    // Tries each proper prefix, from no bytes up to one byte short of the record; the full length
    // is left out because it loads.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TMassFileStream stream("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        TFrmAnim animation(nullptr);
        EXPECT_FALSE(animation.LoadFromStream(stream)) << cut;
        EXPECT_EQ(animation.Frames.size(), static_cast<size_t>(FrmAnimPlaceholderFrames)) << cut;
        EXPECT_EQ(animation.FramesPerSecond, 10) << cut;
    }
    // The record holds three names, so 4 is the smallest count that runs past them. The expression
    // -2147483647 - 1 spells the lowest Int32, since 2147483648 does not fit an int before the
    // minus is applied.
    for (int32_t count : {-1, -2147483647 - 1, 4, 2147483647}) {
        FrameAnimRecord lying = record;
        // Overrides only the count that is written; the three names still follow it in the data.
        lying.StoredFrameCount = count;
        TMassFileStream stream("count", RecordBytes(lying));
        TFrmAnim animation(nullptr);
        EXPECT_FALSE(animation.LoadFromStream(stream)) << count;
        EXPECT_EQ(animation.Frames.size(), static_cast<size_t>(FrmAnimPlaceholderFrames)) << count;
    }
}

// Truncation towards zero turns 0.99 into 0, while negative rates and NaN are also stored as 0.
// Converting NaN to an integer is undefined in C++, so the loader has to deal with it before any
// cast.
TEST_F(FrmAnimTest, RateBelowOneStaysOnTheFirstFrame) {
    for (float rate : {0.0f, 0.99f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        FrameAnimRecord record;
        record.Frames = {"Anim\\a.png", "Anim\\b.png"};
        record.FramesPerSecond = rate;
        TMassFileStream stream("anim", RecordBytes(record));
        TFrmAnim animation(nullptr);
        ASSERT_TRUE(animation.LoadFromStream(stream));
        // Duration is worked out again from the loaded rate. A rate of 0 must give 0 here instead
        // of a division by zero.
        animation.Reset();
        EXPECT_EQ(animation.FramesPerSecond, 0);
        EXPECT_EQ(animation.Duration, 0);
        animation.Play(0, 0, nullptr);
        // Even after five seconds the animation is still playing on frame 0: a zero duration
        // counts neither as finished nor as something to wrap around.
        animation.Advance(5000);
        EXPECT_TRUE(animation.Playing);
        EXPECT_EQ(animation.Frame, 0);
        EXPECT_EQ(animation.CurrentTexture, animation.Frames[0]);
    }
}

// Traces one animation past its end twice, first looping and then not. Looping carries the surplus
// time over; a single run drops it and rewinds.
TEST_F(FrmAnimTest, EightFramesAtTenPerSecondLastEightHundredMilliseconds) {
    TFrmAnim looping(nullptr);
    Shape(looping, 8, 10, true);
    EXPECT_EQ(looping.Duration, 800);
    looping.Play(1, 2, nullptr);
    EXPECT_EQ(looping.PlayFlag1, 1);
    EXPECT_EQ(looping.PlayFlag2, 2);
    // 450 ms at 100 ms a frame is frame 4, counted from 0.
    looping.Advance(450);
    EXPECT_EQ(looping.Frame, 4);
    EXPECT_EQ(looping.CurrentTexture, looping.Frames[4]);
    // The total of 850 ms passes the end at 800, so the time wraps to 50 and the frame to 0.
    looping.Advance(400);
    EXPECT_TRUE(looping.Playing);
    EXPECT_EQ(looping.Time, 50);
    EXPECT_EQ(looping.Frame, 0);
    EXPECT_EQ(looping.CurrentTexture, looping.Frames[0]);

    TFrmAnim once(nullptr);
    Shape(once, 8, 10, false);
    int32_t finished = 0;
    once.Play(0, 0, nullptr);
    once.OnFinish = [&finished](TFrmAnim&) { finished += 1; };
    // Without looping, the same 850 ms ends the run: time and frame return to 0 and the callback
    // runs once.
    once.Advance(850);
    EXPECT_FALSE(once.Playing);
    EXPECT_EQ(once.Frame, 0);
    EXPECT_EQ(once.Time, 0);
    EXPECT_EQ(once.CurrentTexture, once.Frames[0]);
    EXPECT_EQ(finished, 1);
    // Neither a further step on the stopped animation nor an explicit Stop may run the callback a
    // second time.
    once.Advance(850);
    once.Stop(true);
    EXPECT_EQ(finished, 1) << "the callback is cleared once called";
}

// While Held is set, Advance leaves the time alone but the animation still counts as playing. The
// 1000 ms step would otherwise carry this 400 ms, non-looping run past its end and stop it;
// instead it stays at 120 ms, which is frame 1.
TEST_F(FrmAnimTest, HeldAnimationKeepsItsTime) {
    TFrmAnim animation(nullptr);
    Shape(animation, 4, 10, false);
    animation.Play(0, 0, nullptr);
    animation.Advance(120);
    animation.Held = true;
    animation.Advance(1000);
    EXPECT_TRUE(animation.Playing);
    EXPECT_EQ(animation.Time, 120);
    EXPECT_EQ(animation.Frame, 1);
}

// Reset stops the animation without reporting a finish. It also forgets the callback, so the Stop
// that follows has nothing left to call.
TEST_F(FrmAnimTest, ResetRewindsAndDropsTheCallback) {
    TFrmAnim animation(nullptr);
    Shape(animation, 3, 10, true);
    animation.Play(0, 0, nullptr);
    animation.Advance(150);
    bool called = false;
    animation.OnFinish = [&called](TFrmAnim&) { called = true; };
    animation.Reset();
    EXPECT_FALSE(animation.Playing);
    EXPECT_EQ(animation.Time, 0);
    EXPECT_EQ(animation.Frame, 0);
    EXPECT_EQ(animation.CurrentTexture, animation.Frames[0]);
    animation.Stop(false);
    EXPECT_FALSE(called);
}

// The folder and extension are cut off and the rest is read as decimal, leading zeros included, so
// 0045 gives 45. A letter, a minus sign, an empty name or a value beyond Int32 makes the result 0,
// which callers can't tell from a file really numbered 0.
TEST(FrmAnimNumber, IsTheAllDigitBaseName) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Animations\\0123.gms", 123},
        {"Animations\\0045.GMS", 45},
        {"Animations\\01a3.gms", 0},
        {"0076", 76},
        {"", 0},
        {"Animations\\.gms", 0},
        {"Animations\\-12.gms", 0},
        {"Animations\\99999999999.gms", 0},
    };
    for (const auto& [name, number] : cases) {
        TFrmAnim animation(nullptr);
        animation.Name = name;
        EXPECT_EQ(animation.Number(), number) << name;
    }
}

// The list is kept sorted by name on insertion, and each new instance becomes the selected one.
TEST(FrmAnimManTest, InsertsInNameOrderAndSelectsTheNewInstance) {
    TFrmAnimMan manager(nullptr);
    manager.AddAnim("B");
    manager.AddAnim("A");
    TFrmAnim* c = manager.AddAnim("C");
    ASSERT_EQ(manager.Count(), 3);
    EXPECT_EQ(manager.Item(0)->Name, "A");
    EXPECT_EQ(manager.Item(1)->Name, "B");
    EXPECT_EQ(manager.Item(2)->Name, "C");
    EXPECT_EQ(manager.Selected, c);
    EXPECT_EQ(manager.SelectedIndex, 2);
    // The second B lands at index 2, behind the first, and pushes C to 3. The list then holds
    // four, so index 4 below is the first one past the end.
    TFrmAnim* secondB = manager.AddAnim("B");
    EXPECT_EQ(manager.Item(2), secondB) << "an equal name goes after the present ones";
    EXPECT_EQ(manager.Item(-1), nullptr);
    EXPECT_EQ(manager.Item(4), nullptr);
}

// RemoveAnim takes the caller's pointer variable by reference and sets it to null once the
// instance is freed, so that variable can't be left dangling.
TEST(FrmAnimManTest, RemoveFreesClearsAndClampsTheSelection) {
    TFrmAnimMan manager(nullptr);
    manager.AddAnim("A");
    TFrmAnim* last = manager.AddAnim("B");
    TFrmAnim* variable = last;
    EXPECT_TRUE(manager.RemoveAnim(variable));
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(manager.Count(), 1);
    // The selection was at index 1, which no longer exists in a list of one, so it moves down to
    // 0.
    EXPECT_EQ(manager.SelectedIndex, 0);
    EXPECT_EQ(manager.Selected, manager.Item(0));
    // This animation lives on the stack and was not added to the manager. It has to be refused
    // untouched, because freeing it would corrupt memory.
    TFrmAnim stranger(nullptr);
    TFrmAnim* other = &stranger;
    EXPECT_FALSE(manager.RemoveAnim(other));
    EXPECT_EQ(other, &stranger);
    TFrmAnim* none = nullptr;
    EXPECT_FALSE(manager.RemoveAnim(none));
    TFrmAnim* first = manager.Item(0);
    EXPECT_TRUE(manager.RemoveAnim(first));
    EXPECT_EQ(manager.Selected, nullptr);
}

// The first call returns the starting value itself and each later call one more, so the two keys
// from one manager differ.
TEST(FrmAnimManTest, NewKeysCountUpFromTenMillion) {
    TFrmAnimMan manager(nullptr);
    EXPECT_EQ(manager.NewKey(), 10000000);
    EXPECT_EQ(manager.NewKey(), 10000001);
}

// Library entries serve as patterns. GetAnim first looks for an instance with the given name and
// key, ignoring letter case in the name, and otherwise makes one from the library entry of that
// name; with no such entry it returns null.
TEST_F(FrmAnimTest, InstancesAreKnownByNameAndKey) {
    TFrmAnimMan manager(nullptr);
    auto library = std::make_unique<TFrmAnim>(&manager);
    Shape(*library, 5, 10, true);
    library->Name = "Animations\\0045.GMS";
    library->Label = "label";
    library->SecondLabel = "group";
    library->SoundName = "Voices\\Face.ogg";
    // A time that must not be carried over: copies made from this entry start at 0.
    library->Time = 300;
    // Ownership passes to the manager and the local pointer is empty from here on, so later checks
    // go through manager.Library[0].
    manager.Library.push_back(std::move(library));

    TFrmAnim* first = manager.GetAnim("animations\\0045.gms", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Key, 1);
    EXPECT_EQ(first->Frames, manager.Library[0]->Frames);
    // Five frames at 10 per second last 500 ms.
    EXPECT_EQ(first->Duration, 500);
    EXPECT_EQ(first->Time, 0) << "a new instance is rewound";
    EXPECT_EQ(first->Label, "label");
    EXPECT_EQ(first->SecondLabel, "group");
    EXPECT_EQ(first->Owner, &manager);

    TFrmAnim* second = manager.GetAnim("Animations\\0045.gms", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Same name in other letter case and the same key: the existing instance comes back, and the
    // count stays at 2.
    EXPECT_EQ(manager.GetAnim("ANIMATIONS\\0045.GMS", 1), first);
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.GetAnim("Animations\\0099.gms", 1), nullptr);

    // Only the first of the two instances is started, so one Update shows that playing state
    // belongs to the instance and not to the shared library entry.
    first->Play(0, 0, nullptr);
    manager.Update(100);
    EXPECT_EQ(first->Time, 100);
    EXPECT_FALSE(second->Playing) << "instances play independently";

    // The sound name picks the library entry, and the key then picks or makes the instance. Unlike
    // animation names, sound names must match in letter case.
    EXPECT_EQ(manager.GetAnimForSound(7, "voices\\face.ogg"), nullptr) << "sound names compare exactly";
    TFrmAnim* bySound = manager.GetAnimForSound(7, "Voices\\Face.ogg");
    ASSERT_NE(bySound, nullptr);
    EXPECT_EQ(bySound->Key, 7);
    EXPECT_EQ(bySound->Name, "Animations\\0045.GMS");
    EXPECT_EQ(manager.GetAnimForSound(7, "Voices\\Face.ogg"), bySound);
}

// Four playing instances, advanced by one walk in which a finish callback removes instances.
class FrmAnimWalkTest : public FrmAnimTest {
protected:
    // The base fixture goes first because Shape registers textures in its Lib. Each instance has
    // 10 frames at 10 per second, so it loops every 1000 ms.
    void SetUp() override {
        FrmAnimTest::SetUp();
        for (const char* name : {"A", "B", "C", "D"}) {
            TFrmAnim* animation = Manager.AddAnim(name);
            Shape(*animation, 10, 10, true);
            animation->Play(0, 0, nullptr);
        }
    }

    // The named instance ends in the next 10 ms step and then runs finish.
    void EndsNextStep(const char* name, std::function<void(TFrmAnim&)> finish) {
        TFrmAnim* animation = Find(name);
        // A looping instance would wrap at its end and not finish.
        animation->Looping = 0;
        // With a duration of 1000 the time becomes 990, and Update(10) lands exactly on the end.
        animation->Time = animation->Duration - 10;
        animation->OnFinish = std::move(finish);
    }

    // Searches the current list by name and returns null when nothing matches. Tests look
    // instances up afresh after a walk because removed ones have been freed.
    TFrmAnim* Find(const std::string& name) {
        for (int32_t i = 0; i < Manager.Count(); ++i) {
            if (Manager.Item(i)->Name == name) {
                return Manager.Item(i);
            }
        }
        return nullptr;
    }

    TFrmAnimMan Manager{nullptr};
};

TEST_F(FrmAnimWalkTest, AnInstanceRemovedByItsCallbackLetsTheWalkGoOnFromItsPosition) {
    EndsNextStep("C", [this](TFrmAnim& self) {
        // RemoveAnim needs a pointer variable it can set to null. After the call self refers to a
        // freed object and must not be used again.
        TFrmAnim* doomed = &self;
        Manager.RemoveAnim(doomed);
    });
    // C sits at index 2. Once it is removed, D slides from index 3 to 2, so the walk has to visit
    // index 2 again; stepping on to 3 would skip D and leave its time at 0.
    Manager.Update(10);
    ASSERT_EQ(Manager.Count(), 3);
    for (const char* name : {"A", "B", "D"}) {
        EXPECT_EQ(Find(name)->Time, 10) << name << " advances exactly once";
    }
}

TEST_F(FrmAnimWalkTest, RemovalsBeforeTheWalkPositionNeitherRepeatNorSkip) {
    EndsNextStep("C", [this](TFrmAnim& self) {
        // Removing A from index 0 and then C leaves B and D, with D now at index 1 although the
        // walk had reached index 2.
        TFrmAnim* earlier = Find("A");
        Manager.RemoveAnim(earlier);
        TFrmAnim* doomed = &self;
        Manager.RemoveAnim(doomed);
    });
    Manager.Update(10);
    ASSERT_EQ(Manager.Count(), 2);
    // A time of 20 would mean that B was stepped twice, and a time of 0 for D that it was skipped.
    EXPECT_EQ(Find("B")->Time, 10);
    EXPECT_EQ(Find("D")->Time, 10);
}

TEST_F(FrmAnimWalkTest, InstancesAddedByACallbackDoNotRepeatTheWalk) {
    EndsNextStep("B", [this](TFrmAnim&) {
        // The name 0 sorts before A, so every present instance moves up one place while the walk
        // is at B.
        TFrmAnim* added = Manager.AddAnim("0");
        added->Frames = {Texture("Anim\\x.png")};
        // The frames were replaced by hand, so Reset must run before Play to bring Duration and
        // CurrentTexture in line with them.
        added->Reset();
        added->Play(0, 0, nullptr);
    });
    Manager.Update(10);
    ASSERT_EQ(Manager.Count(), 5);
    EXPECT_EQ(Find("A")->Time, 10);
    EXPECT_EQ(Find("C")->Time, 10);
    EXPECT_EQ(Find("D")->Time, 10);
    EXPECT_FALSE(Find("B")->Playing);
}

TEST_F(FrmAnimWalkTest, ResetAllRewindsAndObjectLinksAreForgotten) {
    Manager.Update(30);
    // Only the address matters. The manager is not a TSplineObj, so forgetting the links has to
    // clear the pointers without using the object behind them.
    TSplineObj* object = reinterpret_cast<TSplineObj*>(&Manager);
    Find("A")->SplineObject = object;
    Manager.ForgetObjectLinks();
    Manager.ResetAll();
    for (const char* name : {"A", "B", "C", "D"}) {
        EXPECT_EQ(Find(name)->Time, 0);
        EXPECT_FALSE(Find(name)->Playing);
        EXPECT_EQ(Find(name)->SplineObject, nullptr);
    }
}

TEST(FrmAnimLinkTest, LinksGoThroughTheObjectHooks) {
    struct Calls {
        int32_t Links = 0;
        int32_t Unlinks = 0;
        bool Shows = false;
    };
    // Static storage lets the hook lambdas reach the counters without a capture. It also outlives
    // the test body, so the next statement clears what an earlier run may have left.
    static Calls calls;
    calls = {};
    const TFrmAnimObjectHooks saved = FrmAnimObjectHooks;
    FrmAnimObjectHooks.Link = [](TSplineObj*, TFrmAnim*) { calls.Links += 1; };
    FrmAnimObjectHooks.Unlink = [](TSplineObj*, TFrmAnim*) { calls.Unlinks += 1; };
    FrmAnimObjectHooks.Shows = [](const TSplineObj*, const TFrmAnim*) { return calls.Shows; };
    int32_t storage = 0;
    TSplineObj* object = reinterpret_cast<TSplineObj*>(&storage);

    TFrmAnim animation(nullptr);
    animation.LinkObject(object);
    EXPECT_EQ(animation.SplineObject, object);
    calls.Shows = true;
    // The hook is skipped only if the object is already linked and also shows this animation. The
    // third call below finds the link in place but the object not showing it, so it links again.
    animation.LinkObject(object);
    EXPECT_EQ(calls.Links, 1) << "nothing when already linked and shown";
    calls.Shows = false;
    animation.LinkObject(object);
    EXPECT_EQ(calls.Links, 2);
    animation.UnlinkObject();
    EXPECT_EQ(animation.SplineObject, nullptr);
    EXPECT_EQ(calls.Unlinks, 1);
    // The first unlink cleared SplineObject, so there is no object left to notify and the count
    // stays at 1.
    animation.UnlinkObject();
    EXPECT_EQ(calls.Unlinks, 1);
    // The hook table is global and the lambdas use test data, so the saved table is put back.
    FrmAnimObjectHooks = saved;
}

// A sound manager on an offline mixer whose library holds one voice sample heard up to 600 units away.
class FrmAnimSoundTest : public testing::Test {
protected:
    static constexpr const char* Voice = "Voices\\hi.ogg";
    static constexpr int32_t Rate = 22050;

    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        datagen::SampleLibRecord record;
        // The library stores the path relative to the sounds folder, while the archive entry below
        // carries the folder prefix.
        record.Path = Voice;
        // Rate / 10 is 2205 samples, a tenth of a second of mono tone.
        ASSERT_TRUE(
            writer.AddFile(std::string("Sounds\\") + Voice,
                           datagen::WriteOggVorbis(datagen::SinePcm(Rate / 10, 1, Rate, 440.0, 8000.0), 1, Rate)));
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib({record})));
        // The archive has to be on disk before TMassFile is created over the folder.
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        SavedMassFile = MassFile;
        // The archive reader becomes global before the sound manager is built, so the manager is
        // created with its library within reach.
        MassFile = Archives.get();
        Man =
            std::make_unique<TSoundMan>(Archives->DataRoot(), std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SavedSoundMan = SoundMan;
        SoundMan = Man.get();
    }
    // Undoes SetUp in reverse: the sound manager goes while the archive reader is still alive, and
    // each global is restored before its object is freed.
    void TearDown() override {
        SoundMan = SavedSoundMan;
        Man.reset();
        MassFile = SavedMassFile;
        Archives.reset();
    }

    test::TempFolder Folder{"frm-anim-sound"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Man;
    TMassFile* SavedMassFile = nullptr;
    TSoundMan* SavedSoundMan = nullptr;
};

TEST_F(FrmAnimSoundTest, PlayMakesTheSoundWithoutStartingItAndReplacesThePreviousOne) {
    // If the sample were missing from the library, the SoundId checks below would fail for the
    // wrong reason.
    ASSERT_GE(Man->SampleIndexByName(Voice), 0);
    TFrmAnim animation(nullptr);
    animation.SoundName = Voice;
    animation.Play(0, 0, nullptr);
    const int32_t first = animation.SoundId;
    // An id of 0 means that no sound was made.
    ASSERT_NE(first, 0);
    TMySound* sound = Man->FindSound(first);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->TrackedPosition, &Man->MainListener) << "without a point the sound stays at the listener";
    EXPECT_FALSE(sound->IsPlaying());

    // About 112 units from the origin, well inside the 600 of the sample, whereas the far point
    // lies 5000 units out.
    const TMyPoint near{100.0f, 50.0f};
    animation.Play(0, 0, &near);
    ASSERT_NE(animation.SoundId, 0);
    EXPECT_NE(animation.SoundId, first);
    EXPECT_EQ(Man->FindSound(first), nullptr) << "the previous play's sound is freed";
    // The sound keeps the address of the caller's point and not a copy, so the point has to live
    // as long as the sound tracks it.
    EXPECT_EQ(Man->FindSound(animation.SoundId)->TrackedPosition, &near);

    const TMyPoint far{5000.0f, 0.0f};
    animation.Play(0, 0, &far);
    EXPECT_EQ(animation.SoundId, 0) << "out of every listener's hearing";

    animation.SoundName = "Voices\\unknown.ogg";
    // A name that is not in the sample library is no error: Play just leaves the id at 0.
    animation.Play(0, 0, nullptr);
    EXPECT_EQ(animation.SoundId, 0);
}

} // namespace
} // namespace wx
