#include "datagen/demo_solid_world.h"

#include "datagen/demo_textures.h"
#include "datagen/mesh_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <string>

namespace wx::datagen {

namespace {

// Each texture is one of the demo's opaque-framed patterns (opaque edges round a translucent middle), so
// the outline traced from its alpha runs round the whole picture and the object is solid up to its ring.
struct SolidPart {
    const char* Name;
    const char* Texture;
    std::array<SplineRecord, 4> Ring;
    int32_t Columns;
    int32_t Rows;
};

std::array<SolidPart, 5> Parts() {
    // The slope's top runs from the floor at x 1100 up to the right wall's height at x 1600; its left side
    // is a short step, so that the ring never folds.
    const std::array<SplineRecord, 4> slope{
        StraightSpline({1100.0f, 780.0f}, {1600.0f, 420.0f}),
        StraightSpline({1600.0f, 420.0f}, {1600.0f, 800.0f}),
        StraightSpline({1600.0f, 800.0f}, {1100.0f, 800.0f}),
        StraightSpline({1100.0f, 800.0f}, {1100.0f, 780.0f}),
    };
    // The bowl's top sags from its rims at y 640 to y 760 in the middle; its bottom lies inside the floor.
    const std::array<SplineRecord, 4> bowl{
        SplineSide({450.0f, 640.0f}, {80.0f, 160.0f}, {950.0f, 640.0f}, {-80.0f, 160.0f}),
        StraightSpline({950.0f, 640.0f}, {950.0f, 860.0f}),
        StraightSpline({950.0f, 860.0f}, {450.0f, 860.0f}),
        StraightSpline({450.0f, 860.0f}, {450.0f, 640.0f}),
    };
    return {{
        {"Floor", SolidFlagTexture, RectSplineRing(0.0f, 800.0f, 1600.0f, 900.0f), 16, 2},
        {"Slope", "TourMenu\\btnPlus.png", slope, 8, 4},
        {"Bowl", "Levels\\WaterBubble3.png", bowl, 10, 4},
        {"Wall", "TourMenu\\btnPgUp.png", RectSplineRing(0.0f, 100.0f, 100.0f, 800.0f), 2, 8},
        {"Ceiling", SolidLineTexture, RectSplineRing(0.0f, 0.0f, 1600.0f, 100.0f), 16, 2},
    }};
}

} // namespace

std::vector<uint8_t> DemoSolidWorldGroup() {
    TypedWriter writer;
    WriteObjectGroupStart(writer, {{}, std::string(DemoSolidWorldName), std::nullopt});
    const std::array<SolidPart, 5> parts = Parts();
    // No figures, the reserved value, then the spline objects.
    writer.Int32(0).Int32(0).Int32(static_cast<int32_t>(parts.size()));
    for (const SolidPart& part : parts) {
        SplineObjectRecord record;
        record.Splines = part.Ring;
        record.GridColumns = part.Columns;
        record.GridRows = part.Rows;
        record.Name = part.Name;
        record.Solid = true;
        record.Mode = SplineObjectTextureMode;
        record.TextureIndex = -1;
        record.TexturePath = part.Texture;
        record.Layer = 0;
        WriteSplineObject(writer, record);
    }
    // No wind areas, waters, sky, boosts or mesh; an empty tail.
    writer.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    WriteObjectGroupTail(writer, {});
    return writer.Take();
}

bool AddDemoSolidWorld(ArchiveWriter& archive) {
    return archive.AddFile(DemoSolidWorldFile, DemoSolidWorldGroup());
}

} // namespace wx::datagen
