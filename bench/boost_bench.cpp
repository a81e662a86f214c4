// Speed of the pickup test: nine characters, the most a match holds, against a level list of 300 boosts
// (goal: at most 0.3 ms a step for all nine). The boosts lie in a grid of squares; the characters roll
// between them, so every boost is tested by its outline's bounds and none is taken.

#include "media/mesh.h"
#include "tests/support/ring_figure.h"
#include "world/boost.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace wx;

constexpr int32_t CharacterCount = 9;
constexpr int32_t BoostColumns = 30;
constexpr int32_t BoostRows = 10;
constexpr float Spacing = 100.0f;
constexpr float BoostSize = 40.0f;

struct TPickupScene {
    TPickupScene() {
        for (int32_t row = 0; row < BoostRows; ++row) {
            for (int32_t column = 0; column < BoostColumns; ++column) {
                const float left = static_cast<float>(column) * Spacing;
                const float top = static_cast<float>(row) * Spacing;
                auto object = std::make_unique<TSplineObj>(nullptr);
                TMesh* mesh = object->Meshes->AddMesh();
                mesh->Bounds = {left, top, left + BoostSize, top + BoostSize};
                mesh->Outline = {
                    {left, top}, {left + BoostSize, top}, {left + BoostSize, top + BoostSize}, {left, top + BoostSize}};
                object->Meshes->Bounds = mesh->Bounds;
                TBoost* boost = Boosts.Add();
                boost->BoostKind = static_cast<uint8_t>(BoostKindDiamond);
                boost->LinkObject(object.get());
                Objects.push_back(std::move(object));
            }
        }
        for (int32_t i = 0; i < CharacterCount; ++i) {
            auto body = std::make_unique<TWobbix>(nullptr, i + 1, 0, 0.0f, 0.0f, nullptr);
            test::GiveRingFigure(*body, 16, 15.0f);
            body->ApplyFigure(false, 1.0f, true);
            // Between the squares: the gaps are 60 units wide.
            body->PlaceAt(false, 70.0f + static_cast<float>(i * 3) * Spacing, 70.0f + static_cast<float>(i) * Spacing);
            body->UpdateCentre();
            body->UpdateBounds();
            body->Participant = true;
            Bodies.push_back(std::move(body));
        }
    }

    ~TPickupScene() {
        Bodies.clear();
        Boosts.RemoveAll();
    }

    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
    std::vector<std::unique_ptr<TWobbix>> Bodies;
};

void BM_NineCharactersAgainstThreeHundredBoosts(benchmark::State& state) {
    TPickupScene scene;
    for (auto _ : state) {
        for (const auto& body : scene.Bodies) {
            scene.Boosts.CheckPickups(*body);
        }
    }
    int32_t shown = 0;
    for (const auto& boost : scene.Boosts.Items) {
        shown += boost->Visible ? 1 : 0;
    }
    if (shown != BoostColumns * BoostRows) {
        state.SkipWithError("a character took a boost: the scene no longer measures the plain test");
    }
}
BENCHMARK(BM_NineCharactersAgainstThreeHundredBoosts)->Unit(benchmark::kMicrosecond);

} // namespace
