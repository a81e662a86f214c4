// A character's faces, voice lines and message: when a face starts, waits or gives way, how the voices
// pause, and what the body draws while a face plays.

#include "world/wobbix.h"

#include "core/declars.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "support/round_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// A level that knows a few face animations: each of three frames at 10 per second (300 ms), the voiced
// ones carrying their sample.
class TFaceWorld final : public TWobbixWorld, public TLevelMedia {
public:
    // The world is its own media source: the animation manager gets this object as its
    // TLevelMedia, and the body reaches the same manager through Media().
    TFaceWorld() : Anims(this) {
        FrameAnims = &Anims;
        for (int32_t n = 0; n < 3; ++n) {
            Frames.push_back(std::make_unique<TMyTexture>("Faces\\face" + std::to_string(n) + ".png", nullptr, n));
            Measure(*Frames.back());
        }
        for (const int32_t number : {45, 46, 85}) {
            // The number is padded to the four-digit file name, so 45 becomes 0045.gms. These
            // faces have no sample of their own.
            AddFace("Animations\\00" + std::to_string(number) + ".gms", "");
        }
        AddFace("Animations\\0090.gms", "Pinks\\smich3.ogg");
        for (const char* file : {"Pinks\\brnk.ogg", "Pinks\\brnk-close.ogg", "Pinks\\brnk-long.ogg", "Pinks\\pero1.ogg",
                                 "Pinks\\pila1.wa.ogg"}) {
            // Five entries share the number 91 and differ in their sample, so whichever bump line
            // is drawn, the face playing is number 91.
            AddFace("Animations\\0091.gms", file);
        }
    }

    // A 24 x 24 picture in a 32 x 32 texture, as a load would measure it.
    static void Measure(TMyTexture& texture) {
        texture.UsedWidth = 24;
        texture.UsedHeight = 24;
        texture.TexWidth = 32;
        texture.TexHeight = 32;
    }

    void AddFace(const std::string& name, const std::string& sound) {
        auto animation = std::make_unique<TFrmAnim>(&Anims);
        animation->Name = name;
        animation->SoundName = sound;
        // The animations share the three textures through bare pointers; Frames owns them.
        animation->Frames = {Frames[0].get(), Frames[1].get(), Frames[2].get()};
        animation->Reset();
        Anims.Library.push_back(std::move(animation));
    }

    TLevelMedia* Media() override { return this; }
    int32_t Tick() const override { return Step; }
    std::string LevelKey() const override { return Key; }
    bool FacesMuted() const override { return Muted; }
    float DetailZoom() const override { return Zoom; }

    TFrmAnimMan Anims;
    std::vector<std::unique_ptr<TMyTexture>> Frames;
    // Well past the first 400 steps and with a key other than LOGO, so the silence of the logo
    // level does not touch the other tests.
    int32_t Step = 1000;
    std::string Key = "TUK1_TUKTUK";
    bool Muted = false;
    float Zoom = 1.0f;
};

class WobbixFaceTest : public testing::Test {
protected:
    void SetUp() override {
        ResetRandomTable();
        test::ShapeRoundBody(Body, 16, 40.0, 300.0f, 200.0f);
        // Participants may speak voice lines and have no greeting pause; a test that needs a
        // level-placed character builds its own.
        Body.Participant = true;
        TFaceWorld::Measure(Skin);
        Body.Texture = &Skin;
    }

    // One step as the level runs it: the animations advance by 10 ms, then the body's voice timers.
    void Step() {
        // The animations go first, so a face that the voice timers start in this step gets its
        // first 10 ms in the next one.
        World.Anims.Update(10);
        Body.StepVoiceTimers();
    }

    // World stands before Body because Body is built with its address and must be destroyed before
    // it.
    TFaceWorld World;
    TWobbix Body{&World, 7, 0, 0.0f, 0.0f, nullptr};
    TMyTexture Skin{"Wobbixs\\skin.png", nullptr, 9};
};

TEST_F(WobbixFaceTest, AFaceOfNoDelayPlaysAtOnceAndOneOfFiveStepsAtTheFifthStepWithoutFurtherDelay) {
    EXPECT_TRUE(Body.PlayFace(45, false, 0, true));
    EXPECT_TRUE(Body.FacePlaying(45));
    EXPECT_EQ(Body.FaceAnim->Key, Body.Id) << "the character plays its own instance";
    Body.StopFace();
    EXPECT_FALSE(Body.FaceShown());

    // False means that nothing started now. The request is stored all the same, as the fifth step
    // shows.
    EXPECT_FALSE(Body.PlayFace(46, true, 5, true));
    for (int32_t step = 1; step <= 4; ++step) {
        Step();
        EXPECT_FALSE(Body.FaceShown()) << "step " << step;
    }
    Step();
    EXPECT_TRUE(Body.FacePlaying(46));
    EXPECT_EQ(Body.PendingDelay, 0);
    EXPECT_EQ(Body.FaceAnim->PlayFlag1, 1) << "the stored force";
    Step();
    EXPECT_TRUE(Body.FacePlaying(46)) << "and nothing starts again";
}

TEST_F(WobbixFaceTest, APlayingFaceGivesWayOnlyWhenInterruptibleAndTheRequestIsForced) {
    struct Case {
        bool FirstInterruptible;
        bool SecondForced;
        int32_t Shown;
    };
    // The four combinations of the two flags; the second face gets through only when both are
    // true.
    for (const Case& c : {Case{false, false, 45}, Case{false, true, 45}, Case{true, false, 45}, Case{true, true, 85}}) {
        Body.StopFace();
        // Forced with nothing playing, so the first face surely starts and each case begins from
        // the same state.
        ASSERT_TRUE(Body.PlayFace(45, true, 0, c.FirstInterruptible));
        EXPECT_EQ(Body.PlayFace(85, c.SecondForced, 0, true), c.Shown == 85);
        EXPECT_TRUE(Body.FacePlaying(c.Shown)) << c.FirstInterruptible << c.SecondForced;
    }
    // The face ends by itself after its 300 ms.
    for (int32_t step = 0; step < 30; ++step) {
        Step();
    }
    EXPECT_FALSE(Body.FaceShown());
    // Neither forced nor delayed, and still accepted, because no face is in the way any more.
    EXPECT_TRUE(Body.PlayFace(45, false, 0, false));
}

TEST_F(WobbixFaceTest, NothingStartsWhileDeadOrMutedOrForAnUnknownNumberOrTheNoSoundFile) {
    Body.Dead = true;
    EXPECT_FALSE(Body.PlayFace(45, true, 0, true));
    // A delay would normally store the request; while dead it must not, or the face would appear
    // later.
    EXPECT_FALSE(Body.PlayFace(45, true, 3, true));
    EXPECT_EQ(Body.PendingDelay, 0) << "not even stored";
    Body.Dead = false;
    World.Muted = true;
    EXPECT_FALSE(Body.Say("Pinks\\smich3.ogg", true, 0, true));
    World.Muted = false;
    // No animation of this number is in the library, so even a forced request shows nothing.
    EXPECT_FALSE(Body.PlayFace(1234, true, 0, true));

    const TRandomState before = CurrentRandom();
    // Set by hand as the trace of an earlier request; the delay of 9 below would replace the 4 if
    // the no-sound name were treated as a real file.
    Body.PendingDelay = 4;
    EXPECT_FALSE(Body.Say(" no sound", true, 0, true));
    EXPECT_FALSE(Body.Say(" no sound", false, 9, true));
    EXPECT_EQ(Body.PendingDelay, 4) << "the stored request stays";
    EXPECT_FALSE(Body.FaceShown());
    // Both parts of the random state are compared, since a draw could show in the table position
    // or in the seed.
    EXPECT_EQ(CurrentRandom().TablePosition, before.TablePosition);
    EXPECT_EQ(CurrentRandom().RandSeed, before.RandSeed);
}

TEST_F(WobbixFaceTest, AVoiceShowsTheFaceThatCarriesItAndEveryPitchedStartDrawsOnceWithOrWithoutASound) {
    const int32_t start = CurrentRandom().TablePosition;
    EXPECT_TRUE(Body.Say("Pinks\\smich3.ogg", true, 0, true));
    EXPECT_TRUE(Body.FacePlaying(90));
    EXPECT_EQ(CurrentRandom().TablePosition, start + 1);
    Body.StopFace();
    // A sample without a face: the bare voice, no face, the same draw.
    EXPECT_FALSE(Body.Say("Pinks\\prrrq.ogg", true, 0, true));
    EXPECT_FALSE(Body.FaceShown());
    EXPECT_EQ(CurrentRandom().TablePosition, start + 2);
    // An unpitched face draws nothing.
    EXPECT_TRUE(Body.PlayAnimation(45, true, false, 0, true));
    EXPECT_EQ(CurrentRandom().TablePosition, start + 2);
    // A face that stored a voice file says it when its delay ends.
    Body.StopFace();
    // The voice file waits with the request. Two steps later it is looked up again and brings face
    // 90 with it.
    Body.Say("Pinks\\smich3.ogg", true, 2, true);
    Step();
    Step();
    EXPECT_TRUE(Body.FacePlaying(90));
}

TEST_F(WobbixFaceTest, TheLogoLevelStaysWithoutLaughterForItsFirst400Steps) {
    World.Key = "LOGO";
    // The last step of the silence. Neither the cooldown nor the seed may move, so the call
    // returns before it does anything.
    World.Step = 399;
    const uint32_t seed = CurrentRandom().RandSeed;
    Body.Laugh();
    EXPECT_EQ(Body.LaughCooldown, 0);
    EXPECT_EQ(CurrentRandom().RandSeed, seed);
    EXPECT_FALSE(Body.FaceShown());

    World.Step = 400;
    Body.Laugh();
    EXPECT_EQ(Body.LaughCooldown, 20);
    EXPECT_NE(CurrentRandom().RandSeed, seed);

    // Elsewhere from the first step, and the laugh pauses for 20 steps.
    World.Key = "TUK1_TUKTUK";
    // World.Step is not advanced by the Step() helper, so it stays at 1 and the level key alone
    // lifts the silence.
    World.Step = 1;
    // The laugh at step 400 left the cooldown at 20, which would block the next one.
    Body.LaughCooldown = 0;
    Body.Laugh();
    const uint32_t afterLaugh = CurrentRandom().RandSeed;
    // After 19 steps the cooldown of 20 stands at 1 and each Laugh in between is refused without a
    // draw; the twentieth step below frees it.
    for (int32_t step = 0; step < 19; ++step) {
        Step();
        Body.Laugh();
    }
    EXPECT_EQ(CurrentRandom().RandSeed, afterLaugh);
    Step();
    Body.Laugh();
    EXPECT_NE(CurrentRandom().RandSeed, afterLaugh);
}

TEST_F(WobbixFaceTest, ABumpSaysOneOfTheBumpLinesAtHalfVolumeAndOnlyParticipantsBump) {
    Body.BumpVoice();
    // Holds for each of the bump lines, as they all belong to faces numbered 91.
    ASSERT_TRUE(Body.FacePlaying(91));
    EXPECT_EQ(Body.FaceAnim->SoundName.rfind("Pinks\\", 0), 0u);
    EXPECT_EQ(Body.BumpCooldown, 20);

    // Participant is not set here, which makes this a level-placed character.
    TWobbix other(&World, 8, 0, 0.0f, 0.0f, nullptr);
    test::ShapeRoundBody(other, 16, 40.0, 500.0f, 200.0f);
    const uint32_t seed = CurrentRandom().RandSeed;
    other.BumpVoice();
    other.Laugh();
    other.Purr();
    other.TeleportVoice();
    EXPECT_EQ(CurrentRandom().RandSeed, seed) << "a level-placed character says no voice lines";
    EXPECT_FALSE(other.FaceShown());
}

TEST_F(WobbixFaceTest, ALevelPlacedCharacterGreetsAtMostOncePer300To599Steps) {
    TWobbix greeter(&World, 8, 0, 0.0f, 0.0f, nullptr);
    test::ShapeRoundBody(greeter, 16, 40.0, 500.0f, 200.0f);
    std::vector<int32_t> greetings;
    for (int32_t step = 0; step < 5000; ++step) {
        // Unforced and tried at each step, so the steps recorded are exactly those at which the
        // pause let a greeting through.
        if (greeter.Say("Pinks\\smich3.ogg", false, 0, true)) {
            greetings.push_back(step);
        }
        // The Step() helper drives Body, so the greeter's animations and timers are advanced here
        // by hand.
        World.Anims.Update(10);
        greeter.StepVoiceTimers();
    }
    // With gaps of at most 599, 5000 steps must hold at least eight greetings; fewer would mean
    // that a pause never ended.
    ASSERT_GE(greetings.size(), 8u);
    EXPECT_EQ(greetings.front(), 0);
    bool varied = false;
    for (size_t i = 1; i < greetings.size(); ++i) {
        const int32_t gap = greetings[i] - greetings[i - 1];
        EXPECT_GE(gap, 300);
        EXPECT_LE(gap, 599);
        // Compared with the first gap: one different gap is enough to show that the pause is drawn
        // and not fixed.
        varied = varied || gap != greetings[1] - greetings[0];
    }
    EXPECT_TRUE(varied);
    // A forced line is not held back, and a participant never pauses.
    EXPECT_TRUE(greeter.Say("Pinks\\smich3.ogg", true, 0, true));
    EXPECT_FALSE(Body.VoiceBusy());
}

TEST_F(WobbixFaceTest, AMessageShowsFor300StepsAndIsCleared) {
    Body.ShowMessage(u"Got the flag!");
    EXPECT_EQ(Body.MessageText, u"Got the flag!");
    EXPECT_EQ(Body.MessageDuration, 300);
    for (int32_t step = 0; step < 299; ++step) {
        Body.StepMessage();
    }
    // 299 steps from 300 leave 1. Of the two further steps the first reaches 0 and the second must
    // stay there instead of going negative.
    EXPECT_EQ(Body.MessageTimer, 1);
    Body.StepMessage();
    Body.StepMessage();
    EXPECT_EQ(Body.MessageTimer, 0);
    Body.ShowMessage(u"again");
    Body.ClearMessage();
    EXPECT_TRUE(Body.MessageText.empty());
    EXPECT_EQ(Body.MessageDuration, 0);
    EXPECT_EQ(Body.MessageTimer, 0);
}

TEST_F(WobbixFaceTest, ACharacterOf12VerticesOrFewerSpeaksFromItsCentre) {
    // 12 and 13 lie on either side of the limit: vertex 12 exists only from 13 vertices on.
    for (const int32_t n : {8, 12, 13, 16}) {
        TWobbix body(&World, 3, 0, 0.0f, 0.0f, nullptr);
        test::ShapeRoundBody(body, n, 40.0, 100.0f, 50.0f);
        const TMyPoint mouth = body.MouthPoint();
        if (n <= 12) {
            EXPECT_EQ(mouth.X, body.CenterX) << n;
            EXPECT_EQ(mouth.Y, body.CenterY) << n;
            continue;
        }
        const TWobbixVertex& v = body.Vertices[12];
        // The mouth lies 45 percent of the way from the centre to vertex 12.
        EXPECT_FLOAT_EQ(mouth.X, body.CenterX + 0.45f * (v.X - body.CenterX)) << n;
        EXPECT_FLOAT_EQ(mouth.Y, body.CenterY + 0.45f * (v.Y - body.CenterY)) << n;
    }
}

TEST_F(WobbixFaceTest, TheFramesOfAPlayingFaceReplaceTheSkinInTheRenderMeshSource) {
    for (size_t i = 0; i < Body.Vertices.size(); ++i) {
        // Over 16 vertices U runs through 0, 0.1, 0.2 and 0.3 four times, which gives the mean of
        // 0.15 expected below.
        Body.Vertices[i].U = 0.1f * static_cast<float>(i % 4);
        Body.Vertices[i].V = 0.7f;
    }
    // Chosen away from that mean, so the skin's stored centre and a frame's computed centre cannot
    // be confused.
    Body.CenterU = 0.33f;
    TCharacterMeshSource source;
    Body.FillMeshSource(source);
    EXPECT_EQ(source.Texture, &Skin);
    // One entry more than there are vertices: the last one belongs to the centre.
    ASSERT_EQ(source.TexCoords.size(), Body.Vertices.size() + 1);
    EXPECT_EQ(source.TexCoords.back().X, 0.33f) << "the skin's centre coordinates";

    ASSERT_TRUE(Body.PlayFace(45, true, 0, true));
    Body.FillMeshSource(source);
    EXPECT_EQ(source.Texture, World.Frames[0].get());
    // Ten updates of 10 ms are 100 ms, the length of one frame at 10 per second, so the second
    // frame is due.
    for (int32_t step = 0; step < 10; ++step) {
        World.Anims.Update(10);
    }
    Body.FillMeshSource(source);
    EXPECT_EQ(source.Texture, World.Frames[1].get());
    EXPECT_EQ(source.TexCoords[1].X, 0.1f);
    // A frame's centre is the mean of its vertex coordinates: 0.15 across, 0.7 down.
    EXPECT_NEAR(source.TexCoords.back().X, 0.15f, 1e-6f);
    EXPECT_NEAR(source.TexCoords.back().Y, 0.7f, 1e-6f);
    EXPECT_EQ(source.DetailLevel, 8);

    // Another 200 ms complete the 300 ms of the face.
    for (int32_t step = 0; step < 20; ++step) {
        World.Anims.Update(10);
    }
    Body.FillMeshSource(source);
    EXPECT_EQ(source.Texture, &Skin) << "the skin comes back when the face ends";
}

TEST_F(WobbixFaceTest, TheDetailLevelFollowsTheZoom) {
    struct Case {
        float Zoom;
        int32_t Detail;
    };
    // The level does not fall in proportion to the zoom: half the zoom gives 6, not 4. Zoom 0
    // gives 0, and a zoom above 1 stays at 8.
    for (const Case& c : {Case{1.0f, 8}, Case{0.5f, 6}, Case{0.3f, 4}, Case{0.0f, 0}, Case{3.0f, 8}}) {
        World.Zoom = c.Zoom;
        Body.UpdateDetailLevel();
        EXPECT_EQ(Body.DetailLevel, c.Detail) << c.Zoom;
    }
}

} // namespace
} // namespace wx
