// Speed of the characters' faces, voices and messages in one simulation step (goal: for nine characters
// at most 20 us a step): the voice timers and the message of each, the bump and laugh lines they start, the
// idle faces, the level's face animations advancing, and the face frame's texture coordinates that the
// render mesh takes.

#include "core/declars.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/tex_lib.h"
#include "tests/support/round_body.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t Characters = 9;

// A level with the idle faces and one face for each plain bump line, three frames each.
class TFaceBenchWorld final : public wx::TWobbixWorld, public wx::TLevelMedia {
public:
    TFaceBenchWorld() : Anims(this) {
        FrameAnims = &Anims;
        for (int32_t n = 0; n < 3; ++n) {
            Frames.push_back(std::make_unique<wx::TMyTexture>("Face" + std::to_string(n), nullptr, n));
            Measure(*Frames.back());
        }
        for (const int32_t number : {45, 46, 47, 48, 49, 50, 52, 53, 54}) {
            Add("Animations\\00" + std::to_string(number) + ".gms", "");
        }
        for (const char* sound : {"Pinks\\brnk.ogg", "Pinks\\brnk-close.ogg", "Pinks\\brnk-long.ogg",
                                  "Pinks\\pero1.ogg", "Pinks\\pila1.wa.ogg"}) {
            Add("Animations\\0055.gms", sound);
        }
    }

    static void Measure(wx::TMyTexture& texture) {
        texture.UsedWidth = 24;
        texture.UsedHeight = 24;
        texture.TexWidth = 32;
        texture.TexHeight = 32;
    }

    void Add(const std::string& name, const std::string& sound) {
        auto animation = std::make_unique<wx::TFrmAnim>(&Anims);
        animation->Name = name;
        animation->SoundName = sound;
        animation->Frames = {Frames[0].get(), Frames[1].get(), Frames[2].get()};
        animation->Reset();
        Anims.Library.push_back(std::move(animation));
    }

    wx::TLevelMedia* Media() override { return this; }
    int32_t Tick() const override { return Step; }

    wx::TFrmAnimMan Anims;
    std::vector<std::unique_ptr<wx::TMyTexture>> Frames;
    int32_t Step = 0;
};

void BM_FacesVoicesAndMessagesOfNineCharacters(benchmark::State& state) {
    TFaceBenchWorld world;
    wx::TMyTexture skin("Skin", nullptr, 9);
    TFaceBenchWorld::Measure(skin);
    std::vector<std::unique_ptr<wx::TWobbix>> bodies;
    for (int32_t i = 0; i < Characters; ++i) {
        auto body = std::make_unique<wx::TWobbix>(&world, i + 1, 0, 0.0f, 0.0f, nullptr);
        wx::test::ShapeRoundBody(*body, 24, 40.0, 100.0f * static_cast<float>(i), 0.0f);
        body->Participant = i != 0;
        body->Texture = &skin;
        bodies.push_back(std::move(body));
    }
    wx::ResetRandomTable();
    std::vector<wx::TMyPoint> coords;
    for (auto _ : state) {
        world.Step += 1;
        world.Anims.Update(10);
        for (int32_t i = 0; i < Characters; ++i) {
            wx::TWobbix& body = *bodies[static_cast<size_t>(i)];
            body.StepMessage();
            body.StepVoiceTimers();
            // A bump now and then, a laugh more rarely, an idle face, a message: what a busy match asks.
            const int32_t phase = (world.Step + 7 * i) % 60;
            if (phase == 0) {
                body.BumpVoice();
            } else if (phase == 20) {
                body.Laugh();
            } else if (phase == 40) {
                body.PlayFace(45 + (world.Step / 60 + i) % 6, false, 0, true);
            } else if (phase == 50) {
                body.ShowMessage(u"Go!");
            }
            body.GetTexCoords(coords);
        }
        benchmark::DoNotOptimize(coords.data());
    }
}
BENCHMARK(BM_FacesVoicesAndMessagesOfNineCharacters);

} // namespace
