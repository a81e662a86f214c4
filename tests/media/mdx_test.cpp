// The renderer's device life, views and frames: creation with its fall-backs, the release and rebuild of a
// reset, the camera, the viewport and the frame with one view, split views and a level transition. Most run
// on the recording device; the last one draws split views on OpenGL offscreen.

#include "media/mdx_fixture.h"

#include "core/main_form.h"
#include "media/mdx.h"
#include "platform/app.h"
#include "tools/status.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace wx {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// A level that records what the frame asks of it.
class FakeDrawer : public TFrameDrawer {
public:
    // The getters down to the camera angle hand back public fields, so a test sets up a level by
    // assigning to the drawer before it calls the renderer.
    bool HasLevel() const override { return Level; }
    bool LevelLoading() const override { return Loading; }
    float CameraAngle() const override { return Angle; }
    void DrawSkyGradient() override { Log.push_back("DrawSkyGradient"); }
    int32_t LocalHumanCount() const override { return static_cast<int32_t>(Views.size()); }
    // An empty entry returns false and leaves both outputs untouched: that player counts as a
    // local human but has no view. The character number is offset by ten, so index 2 gives 12, and
    // a logged "FollowPlayer 12" can't be confused with the "FollowPlayer 0" of the single view.
    bool LocalPlayerView(int32_t index, GfxViewport& viewport, int32_t& characterNumber) const override {
        const std::optional<GfxViewport>& view = Views[static_cast<size_t>(index)];
        if (!view) {
            return false;
        }
        viewport = *view;
        characterNumber = 10 + index;
        return true;
    }
    void FollowPlayer(int32_t player) override { Log.push_back("FollowPlayer " + std::to_string(player)); }
    void RenderLevel(bool drawMenu) override { Log.push_back("RenderLevel " + std::to_string(drawMenu)); }
    void DrawCursor() override { Log.push_back("DrawCursor"); }
    void BeforeRender() override { Log.push_back("BeforeRender"); }
    bool HasOtherLevel() const override { return OtherLevel; }
    TFrameTransition Transition(TLevelSlot slot) const override {
        return slot == TLevelSlot::Current ? Current : Other;
    }
    // Changes the stored transition as well as logging, so what the renderer reads back through
    // Transition follows its own writes. The two flags are logged as digits, out first: "current
    // 10" is leaving, "current 01" is arriving.
    void SetTransitionFlags(TLevelSlot slot, bool out, bool in) override {
        TFrameTransition& t = slot == TLevelSlot::Current ? Current : Other;
        t.Out = out;
        t.In = in;
        Log.push_back("SetTransitionFlags " + std::string(slot == TLevelSlot::Current ? "current " : "other ") +
                      std::to_string(out) + std::to_string(in));
    }
    std::string LevelFileName(TLevelSlot slot) const override {
        return slot == TLevelSlot::Current ? CurrentFile : OtherFile;
    }
    void DrawCenterMessage() override { Log.push_back("DrawCenterMessage"); }
    void CaptureTransition() override { Log.push_back("CaptureTransition"); }
    // Transitions and file names swap together, so after this call Current means the level being
    // entered and a later "CancelTransition other" concerns the one just left.
    void SwapToOtherLevel() override {
        Log.push_back("SwapToOtherLevel");
        std::swap(Current, Other);
        std::swap(CurrentFile, OtherFile);
    }
    void LoadLevel(const std::string& fileName) override { Log.push_back("LoadLevel " + fileName); }
    void RestartLevel(uint8_t mode) override { Log.push_back("RestartLevel " + std::to_string(mode)); }
    void StartTransitionAtFirstCharacter(int32_t kind) override {
        Log.push_back("StartTransition " + std::to_string(kind));
    }
    void FinishTeleport() override { Log.push_back("FinishTeleport"); }
    void CancelTransition(TLevelSlot slot) override {
        Log.push_back(std::string("CancelTransition ") + (slot == TLevelSlot::Current ? "current" : "other"));
    }

    // The log from the first entry equal to from on.
    std::vector<std::string> CallsFrom(const std::string& from) const {
        // If the entry was never logged, find returns the end and the result is an empty vector,
        // which fails an ElementsAre that expects entries.
        const auto first = std::find(Log.begin(), Log.end(), from);
        return {first, Log.end()};
    }

    bool Level = true;
    bool Loading = false;
    float Angle = 0.0f;
    // One entry per local human. Left empty, it reports no local humans, and the frame then uses
    // the single view.
    std::vector<std::optional<GfxViewport>> Views;
    bool OtherLevel = false;
    // The tests fill these in order with the out flag, the in flag, the kind passed to
    // StartTransitionAtFirstCharacter, the target file and the mode passed to RestartLevel.
    TFrameTransition Current;
    TFrameTransition Other;
    std::string CurrentFile = "Levels\\Start.map";
    std::string OtherFile = "Levels\\Menu.map";
    std::vector<std::string> Log;
};

// The textures and meshes of a level: one mesh buffer that the rebuild makes again.
class FakeResourceUsers : public TDeviceResourceUsers {
public:
    // The device is taken as a reference to the fixture's pointer, not as a copy, so Note follows
    // whatever that pointer holds when a step is logged.
    FakeResourceUsers(TMDX& mdx, RecordingDevice*& device) : Mdx(mdx), Device(device) {}
    void MarkLoadedTexturesInUse() override { Note("MarkLoadedTexturesInUse"); }
    void ReleaseTextures() override { Note("ReleaseTextures"); }
    void ApplyTextureUsage() override { Note("ApplyTextureUsage"); }
    // The step is noted before the buffer is made, so its count leaves the mesh out: a rebuild
    // logs 9, although ten buffers exist once it returns.
    void RebuildMeshes() override {
        Note("RebuildMeshes");
        Mdx.CreateVertexBuffer(30, GfxFormatPosition | GfxFormatNormal, &Mesh, this);
    }
    // Each step with what the device held at that moment.
    void Note(const std::string& step) {
        // An entry reads like "ReleaseTextures created 0". State and count in one string let a
        // single comparison check both the order of the steps and what was still alive at each.
        Log.push_back(step + (Device->IsCreated() ? " created " : " released ") +
                      std::to_string(Device->LiveResources()));
    }

    TMDX& Mdx;
    RecordingDevice*& Device;
    // Its Buffer is null until a mesh is created and null again after a release, which is how the
    // tests tell whether the rebuild ran.
    TMDX_VertexBuffer Mesh;
    std::vector<std::string> Log;
};

// Attaches a drawer to the fixture's renderer, so a test only has to adjust the level and render.
class MdxFrameTest : public MdxFixture {
protected:
    // The base set-up comes first because it creates the device and empties the device log; the
    // drawer is attached afterwards, so its own log starts empty too.
    void SetUp() override {
        MdxFixture::SetUp();
        Mdx.SetFrameDrawer(&Drawer);
    }
    FakeDrawer Drawer;
};

TEST(MdxDeviceTest, CreationTriesHardwareSetUpsBeforeSoftwareOnesAndTwoBackBuffersBeforeOne) {
    struct Case {
        uint32_t FailingAttempts;
        std::vector<std::string> Creates;
        int32_t BackBufferCount;
    };
    // Bit n of the mask refuses the attempt whose Create line ends in n. With 0b0011, attempts 0
    // and 1 are refused and attempt 2 succeeds, which gives two back buffers again, since the
    // count alternates 2, 1, 2, 1 over the four attempts.
    const std::vector<Case> cases = {
        {0b0000, {"Create 320 200 1 0"}, 2},
        {0b0001, {"Create 320 200 1 0 refused", "Create 320 200 1 1"}, 1},
        {0b0011, {"Create 320 200 1 0 refused", "Create 320 200 1 1 refused", "Create 320 200 1 2"}, 2},
        {0b0111,
         {"Create 320 200 1 0 refused", "Create 320 200 1 1 refused", "Create 320 200 1 2 refused",
          "Create 320 200 1 3"},
         1},
    };
    TStatus* const previousStatus = Status;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FailingAttempts);
        // Each case gets a fresh counter set, so a counter left by an earlier case can't satisfy
        // the checks below. It is declared before the renderer and therefore outlives it.
        TStatus status;
        Status = &status;
        TMDX mdx;
        auto owned = std::make_unique<RecordingDevice>();
        // The raw pointer is taken before the move because the renderer owns the device from then
        // on; it stays usable while mdx lives.
        RecordingDevice* device = owned.get();
        device->SetFailingAttempts(c.FailingAttempts);
        mdx.SetDevice(std::move(owned));
        EXPECT_EQ(mdx.CreateDevice(320, 200, nullptr), MdxOk);
        std::vector<std::string> creates;
        for (const std::string& line : device->Log()) {
            if (line.starts_with("Create ")) {
                creates.push_back(line);
            }
        }
        // Comparing the whole list also proves that no further attempt follows the one that
        // succeeded.
        EXPECT_EQ(creates, c.Creates);
        EXPECT_EQ(mdx.PresentParameters().BackBufferCount, c.BackBufferCount);
        EXPECT_TRUE(mdx.IsCreated());
        // The developer window sees every attempt, the last one being the one that worked.
        ASSERT_NE(status.FindCounter("BackBufferCount"), nullptr);
        EXPECT_EQ(status.FindCounter("BackBufferCount")->Last, c.BackBufferCount);
        EXPECT_NE(status.FindCounter("D3DCREATE_HARDWARE_VERTEXPROCESSING"), nullptr);
    }
    Status = previousStatus;
}

// Four attempts are made where the window stands and four more after each move. A host with two
// displays therefore sees two moves, in list order, before the failure is reported.
TEST(MdxDeviceTest, WhenEveryAttemptFailsTheWindowVisitsEachMonitorBeforeCreationGivesUp) {
    FakeDisplayEnumerator displays;
    displays.Displays.resize(2);
    displays.Displays[0].Bounds = DisplayBounds{0, 0, 1920, 1080};
    displays.Displays[1].Bounds = DisplayBounds{1920, 0, 1280, 1024};
    std::vector<DisplayBounds> moves;
    TMDX mdx;
    auto owned = std::make_unique<RecordingDevice>();
    RecordingDevice* device = owned.get();
    device->SetFailingAttempts(0b1111);
    mdx.SetDevice(std::move(owned));
    // The host holds the address of the enumerator and the callback refers to the local list, so
    // both are declared before the renderer that uses them.
    mdx.SetHost(TDeviceHost{&displays, [&](const DisplayBounds& bounds) { moves.push_back(bounds); }});
    EXPECT_EQ(mdx.CreateDevice(320, 200, nullptr), MdxFail);
    EXPECT_FALSE(mdx.IsCreated());
    EXPECT_THAT(moves, ElementsAre(displays.Displays[0].Bounds, displays.Displays[1].Bounds));
    size_t creates = 0;
    for (const std::string& line : device->Log()) {
        creates += line.starts_with("Create ") ? 1 : 0;
    }
    // Three rounds of four: the starting position, then the first and the second monitor.
    EXPECT_EQ(creates, 12u);

    // The second monitor takes the device once its first attempt works there.
    moves.clear();
    device->ClearLog();
    // The callback changes the mask in the middle of the creation. The first monitor has Left 0
    // and keeps 0b1111, so its round fails; the second has Left 1920 and gets 0b1110, which lets
    // attempt 0 through, hence two back buffers.
    mdx.SetHost(TDeviceHost{&displays, [&](const DisplayBounds& bounds) {
                                moves.push_back(bounds);
                                device->SetFailingAttempts(bounds.Left > 0 ? 0b1110 : 0b1111);
                            }});
    EXPECT_EQ(mdx.CreateDevice(320, 200, nullptr), MdxOk);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_EQ(mdx.PresentParameters().BackBufferCount, 2);
}

// A renderer that was never given a device reports failure from creation. The probe needs no
// created device: its answer follows the availability set on the device layer.
TEST(MdxDeviceTest, CreationWithoutADeviceFailsAndTheProbeAsksTheDeviceLayer) {
    TMDX mdx;
    EXPECT_EQ(mdx.CreateDevice(320, 200, nullptr), MdxFail);
    RecordingDevice device;
    device.SetAvailable(false);
    EXPECT_FALSE(CheckDirectXLibraries(device));
    device.SetAvailable(true);
    EXPECT_TRUE(CheckDirectXLibraries(device));
}

using MdxDeviceLifeTest = MdxFixture;

TEST_F(MdxDeviceLifeTest, ReleasingTheDeviceTwiceDoesNothingTheSecondTime) {
    Mdx.ReleaseDevice();
    EXPECT_FALSE(Mdx.IsCreated());
    EXPECT_EQ(Device->LiveResources(), 0u);
    const size_t lines = Device->Log().size();
    Mdx.ReleaseDevice();
    EXPECT_EQ(Device->Log().size(), lines);
    // Every buffer goes before the device.
    const std::vector<std::string> releases = Calls("Release");
    // The prefix matches nine buffer lines and the device's own line, which is the bare word.
    // Finding that bare line once, and last, shows that the buffers went first.
    ASSERT_EQ(releases.size(), 10u);
    EXPECT_EQ(releases.back(), "Release");
    EXPECT_EQ(std::count(releases.begin(), releases.end(), "Release"), 1);
}

// The expected steps pin the order of a reset. Textures are marked while all buffers still exist,
// and released when no buffer is left but the device still stands. Texture usage is applied only
// after the renderer's own nine buffers are back, and the meshes follow.
TEST_F(MdxDeviceLifeTest, AResetReleasesEveryBufferBeforeTheDeviceAndRebuildsTheLevelsOnlyWhenOneExists) {
    struct Case {
        bool Level;
        std::vector<std::string> Steps;
    };
    // Nine buffers: the eight dynamic slots and the quad indices; the mesh's makes ten.
    const std::vector<Case> cases = {
        {false, {"MarkLoadedTexturesInUse created 9", "ReleaseTextures created 0"}},
        {true,
         {"MarkLoadedTexturesInUse created 10", "ReleaseTextures created 0", "ApplyTextureUsage created 9",
          "RebuildMeshes created 9"}},
    };
    // Both cases share one device, so the second reset starts from what the first one rebuilt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Level);
        FakeDrawer drawer;
        drawer.Level = c.Level;
        FakeResourceUsers users(Mdx, Device);
        Mdx.SetFrameDrawer(&drawer);
        Mdx.SetResourceUsers(&users);
        if (c.Level) {
            // Only the case with a level makes a mesh beforehand, which is why its first step
            // counts 10 instead of 9.
            ASSERT_TRUE(Mdx.CreateVertexBuffer(30, GfxFormatPosition, &users.Mesh, &users));
        }
        // Read after the mesh was made, so an equal count after the reset shows that releasing and
        // rebuilding balance out in the register, with nothing lost and nothing entered twice.
        const int32_t vertexPairs = Mdx.VertexRegisterCount();
        EXPECT_EQ(Mdx.ResetDevice(128, 96, nullptr), MdxOk);
        EXPECT_EQ(users.Log, c.Steps);
        EXPECT_TRUE(Mdx.IsCreated());
        EXPECT_EQ(Device->BackBufferWidth(), 128);
        for (int32_t slot = 0; slot < DynamicSlotCount; slot++) {
            EXPECT_NE(Mdx.DynamicHolder(slot)->Buffer, nullptr) << slot;
        }
        EXPECT_NE(Mdx.QuadIndices()->Buffer, nullptr);
        // Without a level the mesh was never made and must still be null; with one, only
        // RebuildMeshes can have filled it again.
        EXPECT_EQ(users.Mesh.Buffer != nullptr, c.Level);
        EXPECT_EQ(Mdx.VertexRegisterCount(), vertexPairs);
        EXPECT_EQ(Mdx.IndexRegisterCount(), 1);
        // The renderer keeps the addresses of these two loop locals, so they are detached before
        // they go out of scope.
        Mdx.SetResourceUsers(nullptr);
        Mdx.SetFrameDrawer(nullptr);
    }
}

// Success here doesn't mean that a device exists: with nothing to reset the call returns MdxOk,
// and a caller that needs a device has to ask IsCreated.
TEST_F(MdxDeviceLifeTest, AResetWithoutADeviceDoesNothing) {
    Mdx.ReleaseDevice();
    Device->ClearLog();
    EXPECT_EQ(Mdx.ResetDevice(128, 96, nullptr), MdxOk);
    EXPECT_FALSE(Mdx.IsCreated());
    EXPECT_THAT(Device->Log(), IsEmpty());
}

// The drawer reports a level by default, so a reset that worked would have gone on to
// ApplyTextureUsage and RebuildMeshes. Their absence from the log comes from the failed creation,
// not from a missing level.
TEST_F(MdxDeviceLifeTest, AResetWhoseDeviceCannotBeMadeAgainSaysSoAndLeavesNoDeviceToDrawOn) {
    FakeDrawer drawer;
    FakeResourceUsers users(Mdx, Device);
    Mdx.SetFrameDrawer(&drawer);
    Mdx.SetResourceUsers(&users);
    Device->SetFailingAttempts(0b1111);
    EXPECT_EQ(Mdx.ResetDevice(128, 96, nullptr), MdxFail);
    EXPECT_FALSE(Mdx.IsCreated());
    EXPECT_FALSE(Device->IsCreated());
    // Nothing is rebuilt on a device that is not there.
    EXPECT_THAT(users.Log, ElementsAre("MarkLoadedTexturesInUse created 9", "ReleaseTextures created 0"));
    EXPECT_EQ(users.Mesh.Buffer, nullptr);
    Mdx.SetResourceUsers(nullptr);
    Mdx.SetFrameDrawer(nullptr);

    // The same device object is made again once it can be.
    Device->SetFailingAttempts(0);
    // No SetDevice comes before this call: the renderer still owns the device object after the
    // failed reset, so the fixture's pointer remains valid as well.
    EXPECT_EQ(Mdx.CreateDevice(128, 96, nullptr), MdxOk);
    EXPECT_TRUE(Mdx.IsCreated());
    EXPECT_NE(Mdx.QuadIndices()->Buffer, nullptr);
}

// With no local humans listed, the frame follows player 0 and passes 1 for the menu. The exact
// lists also rule out a second scene, clear or present.
TEST_F(MdxFrameTest, TheSingleViewDrawsTheLevelAndTheCursorInsideOneScene) {
    Mdx.RenderFrame();
    EXPECT_THAT(Drawer.Log,
                ElementsAre("DrawSkyGradient", "FollowPlayer 0", "RenderLevel 1", "DrawCursor", "BeforeRender"));
    EXPECT_THAT(Calls("BeginScene"), ElementsAre("BeginScene"));
    EXPECT_THAT(Calls("Clear"), ElementsAre("Clear ff000000"));
    EXPECT_THAT(Calls("Present"), ElementsAre("Present"));
}

// Each guard is tried with the other condition met. The device log is emptied after the release,
// which writes lines of its own, while the drawer's log is left alone and so covers both frames.
TEST_F(MdxFrameTest, WithoutALevelOrADeviceNothingIsDrawn) {
    Drawer.Level = false;
    Mdx.RenderFrame();
    EXPECT_THAT(Device->Log(), IsEmpty());
    Drawer.Level = true;
    Mdx.ReleaseDevice();
    Device->ClearLog();
    Mdx.RenderFrame();
    EXPECT_THAT(Device->Log(), IsEmpty());
    EXPECT_THAT(Drawer.Log, IsEmpty());
}

// The absent player at index 1 gets neither a viewport nor a drawing call, and the numbering
// doesn't close up: the next view follows 12, not 11. The cursor, BeforeRender and the present
// come once for the frame, not once for each view.
TEST_F(MdxFrameTest, SplitViewsDrawEveryPresentPlayerAndOnlyTheLastViewDrawsTheMenu) {
    Drawer.Views = {GfxViewport{0, 0, 32, 32}, std::nullopt, GfxViewport{32, 32, 32, 32}};
    Mdx.RenderFrame();
    EXPECT_THAT(Calls("SetViewport"), ElementsAre("SetViewport 0 0 32 32", "SetViewport 32 32 32 32"));
    EXPECT_THAT(Drawer.Log, ElementsAre("DrawSkyGradient", "FollowPlayer 10", "RenderLevel 0", "DrawSkyGradient",
                                        "FollowPlayer 12", "RenderLevel 1", "DrawCursor", "BeforeRender"));
    EXPECT_THAT(Calls("Present"), ElementsAre("Present"));
}

// A split needs more than one local human. With one, the viewport it offers is ignored, and the
// frame follows player 0 instead of character 10.
TEST_F(MdxFrameTest, OneLocalPlayerGetsTheSingleView) {
    Drawer.Views = {GfxViewport{0, 0, 32, 32}};
    Mdx.RenderFrame();
    EXPECT_THAT(Calls("SetViewport"), IsEmpty());
    EXPECT_THAT(Drawer.Log, testing::Contains("FollowPlayer 0"));
}

// The second argument asks for the sky, and it is drawn only when the level isn't loading either.
// The first two calls each miss one condition, the third meets both. The clear happens regardless,
// with the alpha set to full: 0x123456 becomes ff123456.
TEST_F(MdxFrameTest, ALoadingLevelIsClearedWithoutItsSky) {
    Drawer.Loading = true;
    Mdx.BeginView(0x123456u, true);
    Drawer.Loading = false;
    Mdx.BeginView(0x123456u, false);
    EXPECT_THAT(Drawer.Log, IsEmpty());
    EXPECT_THAT(Calls("Clear"), ElementsAre("Clear ff123456", "Clear ff123456"));
    Mdx.BeginView(0x123456u, true);
    EXPECT_THAT(Drawer.Log, ElementsAre("DrawSkyGradient"));
}

// Kind 1 is the teleport. The transition names a target and another level exists, so a swap or a
// load would be possible, and their absence from the log is down to the kind alone.
TEST_F(MdxFrameTest, ATeleportMovesItsCharacterAndNeitherSwapsNorLoadsLevels) {
    Drawer.Current = TFrameTransition{true, false, 1, "Other.map", 0};
    Drawer.OtherLevel = true;
    // ForceOneStep is a global, so it is cleared first to prove that this frame sets it, and
    // cleared again for the tests that follow.
    ForceOneStep = false;
    Mdx.RenderFrame();
    EXPECT_THAT(Drawer.Log, ElementsAre("DrawSkyGradient", "FollowPlayer 0", "RenderLevel 1", "DrawCursor",
                                        "BeforeRender", "CaptureTransition", "FinishTeleport"));
    EXPECT_TRUE(ForceOneStep);
    ForceOneStep = false;
}

// The target matches neither stored file name, so it has to be loaded. The leaving level's out
// flag is put back after the message, and its kind, 2, outlasts the swap to start the transition
// in the new level. The second present is the loading message.
TEST_F(MdxFrameTest, ATransitionToAnotherLevelShowsTheLoadingMessageSwapsAndLoadsTheTarget) {
    Drawer.Current = TFrameTransition{true, false, 2, "Far.map", 0};
    Drawer.Other = TFrameTransition{false, false, 0, "", 3};
    Drawer.OtherLevel = true;
    Mdx.RenderFrame();
    const std::vector<std::string> expected = {
        "DrawSkyGradient", "FollowPlayer 0", "RenderLevel 1", "DrawCursor", "BeforeRender",
        // The loading message, drawn with the transition flags cleared for the moment.
        "SetTransitionFlags current 00", "DrawSkyGradient", "DrawCenterMessage", "SetTransitionFlags current 10",
        "CaptureTransition", "SwapToOtherLevel", "LoadLevel Far.map", "StartTransition 2",
        "SetTransitionFlags current 01", "CancelTransition other"};
    EXPECT_THAT(Drawer.Log, ElementsAreArray(expected));
    EXPECT_THAT(Calls("Present"), ElementsAre("Present", "Present"));
    ForceOneStep = false;
}

// "Menu.map" is recognised as the other level although its stored name is "Levels\Menu.map". The
// restart mode 3 comes from that level's own transition, not from the 0 of the level being left.
TEST_F(MdxFrameTest, ATransitionBackToTheOtherLevelRestartsItInsteadOfLoading) {
    Drawer.Current = TFrameTransition{true, false, 2, "Menu.map", 0};
    Drawer.Other = TFrameTransition{false, false, 0, "", 3};
    Drawer.OtherLevel = true;
    Mdx.RenderFrame();
    EXPECT_THAT(Drawer.Log, testing::Not(testing::Contains("DrawCenterMessage")));
    EXPECT_THAT(Drawer.Log, testing::Contains("RestartLevel 3"));
    EXPECT_THAT(Drawer.Log, testing::Not(testing::Contains(testing::StartsWith("LoadLevel"))));
    ForceOneStep = false;
}

// The in flag overrides the split: two players are listed, yet one view is drawn. Since the out
// flag is clear, the frame ends without a capture or a swap.
TEST_F(MdxFrameTest, TheArrivingLevelIsShownInOneViewWhateverItsSplit) {
    Drawer.Current = TFrameTransition{false, true, 2, "", 0};
    Drawer.Views = {GfxViewport{0, 0, 32, 64}, GfxViewport{32, 0, 32, 64}};
    Mdx.RenderFrame();
    EXPECT_THAT(Drawer.Log,
                ElementsAre("DrawSkyGradient", "FollowPlayer 0", "RenderLevel 1", "DrawCursor", "BeforeRender"));
    EXPECT_THAT(Calls("Present"), ElementsAre("Present"));
}

// With no target and nothing to swap to, the current level stays in place and restarts with its
// own mode, 1. No "CancelTransition other" follows, because there is no other level to cancel.
TEST_F(MdxFrameTest, AGateWithoutTargetAndNoOtherLevelRestartsItsOwnLevelInsteadOfLeavingNone) {
    Drawer.Current = TFrameTransition{true, false, 0, "", 1};
    Drawer.OtherLevel = false;
    Mdx.RenderFrame();
    EXPECT_THAT(Drawer.Log, testing::Not(testing::Contains("SwapToOtherLevel")));
    // The list is cut at the capture to compare the hand-over alone, without the drawing calls
    // before it.
    EXPECT_THAT(
        Drawer.CallsFrom("CaptureTransition"),
        ElementsAre("CaptureTransition", "RestartLevel 1", "StartTransition 0", "SetTransitionFlags current 01"));
    ForceOneStep = false;
}

// Far.map must be loaded here too, but without a device the loading message and its flag changes
// are left out. The swap brings in the other transition and the flags become 01, so the out flag
// is clear by the second call.
TEST(MdxHandOverTest, WithoutADeviceTheHandOverChangesTheLevelsAndDrawsNothing) {
    TMDX mdx;
    FakeDrawer drawer;
    mdx.SetFrameDrawer(&drawer);
    drawer.Current = TFrameTransition{true, false, 0, "Far.map", 0};
    drawer.OtherLevel = true;
    mdx.HandOverTransition();
    EXPECT_THAT(drawer.Log,
                ElementsAre("CaptureTransition", "SwapToOtherLevel", "LoadLevel Far.map", "StartTransition 0",
                            "SetTransitionFlags current 01", "CancelTransition other"));
    // Nothing is asked any more, so a second call does nothing.
    drawer.Log.clear();
    mdx.HandOverTransition();
    EXPECT_THAT(drawer.Log, IsEmpty());
    ForceOneStep = false;
}

using MdxViewTest = MdxFrameTest;

// The rectangle is 200 by 100 around the centre (200, 100). Turned by 90 degrees it covers 100 by
// 200 around the same centre, so 150 to 250 across and 0 to 200 down. Without a level the angle is
// ignored and the rectangle stays as given.
TEST_F(MdxViewTest, TheVisibleRectangleTakesInTheCornersThatTheCameraAngleBringsIn) {
    struct Case {
        bool Level;
        float Angle;
        TMyRect Expected;
    };
    for (const Case& c :
         {Case{true, 0.0f, {100.0f, 50.0f, 300.0f, 150.0f}}, Case{true, 90.0f, {150.0f, 0.0f, 250.0f, 200.0f}},
          Case{false, 90.0f, {100.0f, 50.0f, 300.0f, 150.0f}}}) {
        SCOPED_TRACE(c.Angle);
        Drawer.Level = c.Level;
        Drawer.Angle = c.Angle;
        Mdx.SetView2D(true, 100.0f, 50.0f, 300.0f, 150.0f);
        EXPECT_NEAR(VisibleRect.Left, c.Expected.Left, 1e-3f);
        EXPECT_NEAR(VisibleRect.Top, c.Expected.Top, 1e-3f);
        EXPECT_NEAR(VisibleRect.Right, c.Expected.Right, 1e-3f);
        EXPECT_NEAR(VisibleRect.Bottom, c.Expected.Bottom, 1e-3f);
    }
}

TEST_F(MdxViewTest, TheCameraMapsTheRectangleOntoTheWholeViewportWithYTurnedUp) {
    Mdx.SetCamera(100.0f, 50.0f, 300.0f, 150.0f, 0.0f);
    const GfxMatrix m = GfxMultiply(Mdx.View(), Mdx.Projection());
    struct Case {
        float X, Y, ClipX, ClipY;
    };
    for (const Case& c :
         {Case{100.0f, 50.0f, -1.0f, 1.0f}, Case{300.0f, 150.0f, 1.0f, -1.0f}, Case{200.0f, 100.0f, 0.0f, 0.0f}}) {
        // Multiplies the row vector (X, Y, 0, 1) by the matrix, so row 2 drops out and row 3 holds
        // the translation. The results still have to be divided by w before they can be compared
        // with clip coordinates.
        const float x = c.X * m.At(0, 0) + c.Y * m.At(1, 0) + m.At(3, 0);
        const float y = c.X * m.At(0, 1) + c.Y * m.At(1, 1) + m.At(3, 1);
        const float z = c.X * m.At(0, 2) + c.Y * m.At(1, 2) + m.At(3, 2);
        const float w = c.X * m.At(0, 3) + c.Y * m.At(1, 3) + m.At(3, 3);
        EXPECT_NEAR(x / w, c.ClipX, 1e-5f);
        EXPECT_NEAR(y / w, c.ClipY, 1e-5f);
        // Inside the depth range.
        EXPECT_GT(z / w, 0.0f);
        EXPECT_LT(z / w, 1.0f);
    }
    // The camera sets the device's world matrix to identity as well, so positions passed to it are
    // taken as level coordinates.
    EXPECT_EQ(Device->State().World, GfxMatrix::Identity());
    EXPECT_EQ(Device->State().View, Mdx.View());
}

// A zero size is raised to one pixel both on the device and in the stored copy. Without a device
// the call changes nothing: the stored width stays 1 instead of becoming 20.
TEST_F(MdxViewTest, AViewportOfNoWidthOrHeightIsOnePixel) {
    Mdx.SetViewport(4, 8, 0, 0);
    EXPECT_EQ(Device->State().Viewport, (GfxViewport{4, 8, 1, 1}));
    EXPECT_EQ(Mdx.StoredViewport().Width, 1.0f);
    Mdx.ReleaseDevice();
    Mdx.SetViewport(0, 0, 20, 20);
    EXPECT_EQ(Mdx.StoredViewport().Width, 1.0f);
}

// ---- On OpenGL ----

TEST(MdxGlTest, SplitViewsClearTheirTwoViewportsToTheShadeColour) {
    // The final 0 keeps a driver that the environment already names, so the test can still be run
    // on another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The window and the video system stay until the process ends: the GL driver keeps state that only
    // its own globals reach, and unloading it would make that state look leaked.
    static App* app = new App();
    // The app is static, so a repeated run in the same process finds the window already there and
    // skips its creation.
    if (!app->HasWindow()) {
        WindowParams params;
        params.ClientWidth = 64;
        params.ClientHeight = 64;
        params.OpenGl = true;
        // A machine that can't provide a window or a context skips the test, since that says
        // nothing about the renderer.
        if (app->CreateWindow(params) != WindowStatus::Created) {
            GTEST_SKIP() << "no OpenGL window can be made here";
        }
    }
    TMDX mdx;
    mdx.SetDevice(std::make_unique<GlDevice>());
    if (mdx.CreateDevice(64, 64, app->NativeWindow()) != MdxOk) {
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    }
    // The whole back buffer first in another colour, so that only the two views change.
    mdx.SetViewport(0, 0, 64, 64);
    mdx.ClearViewport(0xFF00FF00u);
    FakeDrawer drawer;
    // The second view is only 16 pixels wide and covers columns 32 to 47, which leaves columns 48
    // to 63 in the earlier green. The drawer only logs, so any colour inside the views comes from
    // the clear.
    drawer.Views = {GfxViewport{0, 0, 32, 64}, GfxViewport{32, 0, 16, 64}};
    mdx.SetFrameDrawer(&drawer);
    // ShadeColor is a global that the frame reads for its clears, so the old value is kept and put
    // back straight after the one frame.
    const uint32_t shade = ShadeColor;
    ShadeColor = 0xFF2040C0u;
    mdx.RenderFrame();
    ShadeColor = shade;
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(mdx.Device()->ReadBackBuffer(rgba, width, height));
    ASSERT_EQ(width, 64);
    auto pixel = [&](int32_t x, int32_t y) {
        // Four bytes a pixel, row after row: pixel (47, 50) starts at (50 * 64 + 47) * 4 = 12988.
        // The alpha byte is left out of the comparison.
        const size_t at = (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
        return std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]};
    };
    const std::array<int, 3> shadeRgb{0x20, 0x40, 0xC0};
    const std::array<int, 3> green{0x00, 0xFF, 0x00};
    // The samples sit on both sides of each border: columns 31 and 32 where the views meet, 47 and
    // 48 where the second one ends. Both views span the full height, so the checks don't depend on
    // which row is read back first.
    EXPECT_EQ(pixel(0, 0), shadeRgb);
    EXPECT_EQ(pixel(31, 63), shadeRgb);
    EXPECT_EQ(pixel(32, 10), shadeRgb);
    EXPECT_EQ(pixel(47, 50), shadeRgb);
    EXPECT_EQ(pixel(48, 10), green);
    EXPECT_EQ(pixel(63, 63), green);
    mdx.ReleaseDevice();
}

} // namespace
} // namespace wx
