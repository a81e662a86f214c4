#include "datagen/demo_levels.h"

#include "datagen/boost_kinds.h"
#include "datagen/boost_writer.h"
#include "datagen/character_writer.h"
#include "datagen/decoration_anims.h"
#include "datagen/demo_boost_textures.h"
#include "datagen/demo_quest_level.h"
#include "datagen/demo_replays.h"
#include "datagen/demo_textures.h"
#include "datagen/demo_tutorial.h"
#include "datagen/material_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/navigation_builder.h"
#include "datagen/navigation_writer.h"
#include "datagen/particle_shapes.h"
#include "datagen/particle_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/scenery_writer.h"
#include "datagen/sky_writer.h"
#include "datagen/spline_anim_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/water_shapes.h"
#include "datagen/water_writer.h"
#include "datagen/wind_shapes.h"
#include "datagen/wind_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

namespace wx::datagen {

namespace {

constexpr std::array<BuiltInLevel, 21> LevelTable = {{
    {"MED1_BacBac.map", u"Chamber bee", "LevelPreviews\\MED1.jpg"},
    {"MED2_Swap.map", u"Swap bee", "LevelPreviews\\MED2.jpg"},
    {"MED3_Tobogan.map", u"Tower bee", "LevelPreviews\\MED3.jpg"},
    {"MED4_Spawn.map", u"Honey bee", "LevelPreviews\\MED4.jpg"},
    {"MED5_Sepaw.map", u"Four bee", "LevelPreviews\\MED5.jpg"},
    {"TUK1_TukTuk.map", u"Blower", "LevelPreviews\\TUK1.jpg"},
    {"TUK2_Poschodak.map", u"Leveller", "LevelPreviews\\TUK2.jpg"},
    {"TUK3_Poposchodak.map", u"Rover", "LevelPreviews\\TUK3.jpg"},
    {"TUK4_Wodnan.map", u"Aquaplaner", "LevelPreviews\\TUK4.jpg"},
    {"TUK5_EyeEye.map", u"Watcher", "LevelPreviews\\TUK5.jpg"},
    // The menu background level, loaded at start and on every return to the tournament menu.
    {"KOS1_Granon.map", u"Atomic", "LevelPreviews\\KOS1.jpg"},
    {"KOS2_Gulatik.map", u"Ufonic", "LevelPreviews\\KOS2.jpg"},
    {"KOS3_Asteroider.map", u"Asteroic", "LevelPreviews\\KOS3.jpg"},
    {"KOS4_Atomic.map", u"Moleculic", "LevelPreviews\\KOS4.jpg"},
    {"KOS5_Martan.map", u"Marsoic", "LevelPreviews\\KOS5.jpg"},
    {"SUR1_SupSup.map", u"Soup Dream", "LevelPreviews\\SUR1.jpg"},
    {"SUR2_Flop.map", u"Tube Dream", "LevelPreviews\\SUR2.jpg"},
    {"SUR3_Cross.map", u"Desert Dream", "LevelPreviews\\SUR3.jpg"},
    {"SUR4_Vitahas.map", u"Elevator Dream", "LevelPreviews\\SUR4.jpg"},
    // The space in the name is part of the file name the game looks for.
    {"SUR5_Surreal Dream.map", u"Surreal Dream", "LevelPreviews\\SUR5.jpg"},
    {"Congratulations.map", u"", "LevelPreviews\\Congratulations.jpg"},
}};

// Textures of the demo library whose alpha is opaque at least round the picture's edge (the JPEG hints
// everywhere, the others in a frame), so that an object shows its whole ring, and the outline the game
// traces from the alpha when it re-edits an object matches the stored one.
constexpr std::array<const char*, 9> SolidTextures = {
    "TourMenu\\hint_touchlast.jpg", SolidFlagTexture,          "TourMenu\\hint_diamonds.jpg",
    "TourMenu\\btnPlus.png",        "TourMenu\\hint_race.jpg", "Levels\\WaterBubble3.png",
    "TourMenu\\hint_flag.jpg",      "TourMenu\\btnPgUp.png",   SolidLineTexture,
};

// The demo library's opaque pictures (JPEG has no alpha).
constexpr std::array<const char*, 4> HillTextures = {
    "TourMenu\\hint_touchlast.jpg",
    "TourMenu\\hint_diamonds.jpg",
    "TourMenu\\hint_race.jpg",
    "TourMenu\\hint_flag.jpg",
};

// The box every level is built in (Y grows downwards): the floor's top, the walls' thickness.
constexpr float FloorTop = 800.0f;
constexpr float FloorThickness = 100.0f;
constexpr float WallThickness = 100.0f;
constexpr float CeilingBottom = 100.0f;
// How far above the ground below it a spawn point lies.
constexpr float SpawnLift = 60.0f;
// The background layer's depth, and how far above the floor the camera usually looks from.
constexpr float BackgroundDepth = 0.5f;
constexpr float CameraLift = 200.0f;
constexpr float HillDepth = 1200.0f;

// What a level is made of, inside its box.
enum class Feature { Slope, Bowl, Step, Platform, Hump };

struct Part {
    Feature Kind;
    float Left;
    float Right;
    // Slope: the top at the left and right end. Bowl: the rims and the lowest point of the sag. Step: the
    // top (both equal). Platform: its top and bottom. Hump: the feet and the crest.
    float TopLeft;
    float TopRight;
};

struct LevelPlan {
    LevelPlan(std::string_view title, float width, bool ceiling, std::vector<Part> parts, uint32_t skyTop,
              uint32_t skyBottom, int32_t skyKind, int32_t characters = 0, std::optional<float> gravity = {},
              std::optional<float> rollForce = {}, std::optional<float> jump = {})
        : Title(title), Width(width), Ceiling(ceiling), Parts(std::move(parts)), SkyTop(skyTop), SkyBottom(skyBottom),
          SkyKind(skyKind), Characters(characters), Gravity(gravity), RollForce(rollForce), Jump(jump) {}

    std::string_view Title;
    float Width;
    bool Ceiling;
    std::vector<Part> Parts;
    uint32_t SkyTop;
    uint32_t SkyBottom;
    // 0 plain gradient, 1 clouds, 2 sun, 3 stars.
    int32_t SkyKind;
    // Bodies the level places itself; 0 lets the game add its default body.
    int32_t Characters;
    std::optional<float> Gravity;
    std::optional<float> RollForce;
    std::optional<float> Jump;
    bool Presentation = false;
    std::string_view ReplayName;
    // Clouds drift over the sky whatever its kind.
    bool Clouds = false;
    // How far right a character rolling from the left gets along the floor, when less than the box allows.
    std::optional<float> ReachRight;
};

// The level's ground height at x: the highest top among the parts that cover x (the floor otherwise).
// Bowls count by their rims, so a point above a bowl is above its whole surface.
float GroundAt(const LevelPlan& plan, float x) {
    float ground = FloorTop;
    for (const Part& part : plan.Parts) {
        if (x < part.Left || x > part.Right) {
            continue;
        }
        const float t = (x - part.Left) / (part.Right - part.Left);
        float top = FloorTop;
        switch (part.Kind) {
        case Feature::Slope:
            top = part.TopLeft + (part.TopRight - part.TopLeft) * t;
            break;
        case Feature::Bowl:
        case Feature::Step:
        case Feature::Platform:
            top = part.TopLeft;
            break;
        case Feature::Hump:
            top = part.TopRight;
            break;
        }
        ground = std::min(ground, top);
    }
    return ground;
}

MeshPoint CubicPoint(const SplineRecord& side, float t) {
    const MeshPoint c1{side.P0.X + side.H0.X, side.P0.Y + side.H0.Y};
    const MeshPoint c2{side.P1.X + side.H1.X, side.P1.Y + side.H1.Y};
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    return {b0 * side.P0.X + b1 * c1.X + b2 * c2.X + b3 * side.P1.X,
            b0 * side.P0.Y + b1 * c1.Y + b2 * c2.Y + b3 * side.P1.Y};
}

// The mesh stored with an object, as the editor saves it, so that the level is solid along its ring without
// tracing the texture's alpha at load time. A texture-mode mesh keeps the vertices and triangles the game
// builds over the texture's grid, so only the outlines and the edge ring are stored: the working outline
// on the ring (the collision edges run along it), the source outline at the same places in the picture's
// pixels (the ring is the picture stretched over it, the sides' parameter running along its width). Every ring
// here has a top side running left to right over a bottom side, so the outline is the top's points and the
// bottom's, clockwise on the screen.
MeshSectionList RingMesh(const std::array<SplineRecord, 4>& ring, int32_t textureSide) {
    constexpr int32_t segments = 8;
    const auto side = static_cast<float>(textureSide);
    std::vector<MeshPoint> outline;
    std::vector<MeshPoint> source;
    for (int32_t k = 0; k <= segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        outline.push_back(CubicPoint(ring[0], t));
        source.push_back({t * side, 0.0f});
    }
    // The bottom runs right to left.
    for (int32_t k = 0; k <= segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        outline.push_back(CubicPoint(ring[2], t));
        source.push_back({(1.0f - t) * side, side});
    }
    const int32_t n = static_cast<int32_t>(outline.size());
    std::vector<MeshEdgeRecord> edges;
    for (int32_t k = 0; k < n; ++k) {
        edges.push_back({k, (k + n - 1) % n, (k + 1) % n, 0.0f, 0.0f});
    }
    MeshSectionList sections;
    sections.SourceOutline(source).WorkingOutline(outline).EdgeRing(edges).Surface(MeshSurfaceRecord{});
    return sections;
}

class LevelBuilder {
public:
    LevelBuilder(LevelFile& file, int32_t textureBase) : File(file), TextureBase(textureBase) {}

    void Solid(const std::array<SplineRecord, 4>& ring, const char* name, int32_t columns, int32_t rows) {
        const size_t texture = static_cast<size_t>(TextureBase + Count++) % SolidTextures.size();
        Add(ring, name, columns, rows, true, 0, SolidTextures[texture]);
    }

    // A decoration of the background layer: not solid, drawn behind the main layer. Hills take the opaque
    // pictures, so that they are not see-through in the middle.
    void Backdrop(const std::array<SplineRecord, 4>& ring) {
        const size_t texture = static_cast<size_t>(TextureBase + Hills++) % HillTextures.size();
        Add(ring, "Hill", 6, 2, false, -1, HillTextures[texture]);
    }

private:
    void Add(const std::array<SplineRecord, 4>& ring, const char* name, int32_t columns, int32_t rows, bool solid,
             int32_t layer, const char* texture) {
        SplineObjectRecord record;
        record.Splines = ring;
        record.GridColumns = columns;
        record.GridRows = rows;
        record.Name = name;
        record.Solid = solid;
        record.Mode = SplineObjectTextureMode;
        record.TextureIndex = -1;
        record.TexturePath = texture;
        record.Layer = layer;
        record.TextureSections = RingMesh(ring, DemoTextureSide(record.TexturePath));
        TypedWriter out;
        WriteSplineObject(out, record);
        File.SplineObjects.push_back(out.Take());
    }

    LevelFile& File;
    int32_t TextureBase;
    int32_t Count = 0;
    int32_t Hills = 0;
};

std::array<SplineRecord, 4> PartRing(const Part& part) {
    const float l = part.Left;
    const float r = part.Right;
    // Every part but a platform reaches into the floor, so no gap opens under it.
    const float base = FloorTop + FloorThickness / 2.0f;
    switch (part.Kind) {
    case Feature::Slope:
        return {StraightSpline({l, part.TopLeft}, {r, part.TopRight}), StraightSpline({r, part.TopRight}, {r, base}),
                StraightSpline({r, base}, {l, base}), StraightSpline({l, base}, {l, part.TopLeft})};
    case Feature::Bowl: {
        // A cubic with both handles equal sags by three quarters of them.
        const float sag = 4.0f / 3.0f * (part.TopRight - part.TopLeft);
        const float handle = (r - l) / 6.0f;
        return {SplineSide({l, part.TopLeft}, {handle, sag}, {r, part.TopLeft}, {-handle, sag}),
                StraightSpline({r, part.TopLeft}, {r, base}), StraightSpline({r, base}, {l, base}),
                StraightSpline({l, base}, {l, part.TopLeft})};
    }
    case Feature::Hump: {
        const float rise = 4.0f / 3.0f * (part.TopRight - part.TopLeft);
        const float handle = (r - l) / 6.0f;
        return {SplineSide({l, part.TopLeft}, {handle, rise}, {r, part.TopLeft}, {-handle, rise}),
                StraightSpline({r, part.TopLeft}, {r, base}), StraightSpline({r, base}, {l, base}),
                StraightSpline({l, base}, {l, part.TopLeft})};
    }
    case Feature::Step:
        return RectSplineRing(l, part.TopLeft, r, base);
    case Feature::Platform:
        return RectSplineRing(l, part.TopLeft, r, part.TopRight);
    }
    return RectSplineRing(l, part.TopLeft, r, base);
}

// A hill as it is seen behind the level: its feet, top and bottom and the handles' rise on the screen.
struct Hill {
    float Left;
    float Right;
    float Top;
    float Bottom;
    float Rise;
};

// The hill's ring in the background layer's own units. A layer's view is centred on the camera's centre
// times its depth and spans the screen divided by it, so a point is mapped about the level's middle: it
// shows where the hill was planned when the camera looks from there, and drifts less as the camera moves.
std::array<SplineRecord, 4> BehindRing(float width, const Hill& hill) {
    const MeshPoint centre{0.5f * width, FloorTop - CameraLift};
    const auto at = [&centre](float x, float y) -> MeshPoint {
        return {centre.X * BackgroundDepth + (x - centre.X) / BackgroundDepth,
                centre.Y * BackgroundDepth + (y - centre.Y) / BackgroundDepth};
    };
    const float handle = (hill.Right - hill.Left) / 5.0f / BackgroundDepth;
    const float rise = hill.Rise / BackgroundDepth;
    const MeshPoint topLeft = at(hill.Left, hill.Top);
    const MeshPoint topRight = at(hill.Right, hill.Top);
    const MeshPoint bottomRight = at(hill.Right, hill.Bottom);
    const MeshPoint bottomLeft = at(hill.Left, hill.Bottom);
    return {SplineSide(topLeft, {handle, rise}, topRight, {-handle, rise}), StraightSpline(topRight, bottomRight),
            StraightSpline(bottomRight, bottomLeft), StraightSpline(bottomLeft, topLeft)};
}

const char* PartName(Feature kind) {
    switch (kind) {
    case Feature::Slope:
        return "Slope";
    case Feature::Bowl:
        return "Bowl";
    case Feature::Step:
        return "Step";
    case Feature::Platform:
        return "Platform";
    case Feature::Hump:
        return "Hump";
    }
    return "Part";
}

// The sky is drawn through a view of its own depth: the camera's centre times the depth, spanning the
// screen divided by it, so a disc stays nearly fixed on the screen. These place a disc at a fraction of
// the screen's width and height, seen from the level's middle at the floor at a typical zoom.
// World units per screen pixel at the usual window sizes.
constexpr float TypicalZoom = 2.0f;
constexpr float SkyScreenWidth = 800.0f;
constexpr float SkyScreenHeight = 600.0f;

float SkyX(const SkyRecord& sky, const LevelPlan& plan, float fraction) {
    return 0.5f * plan.Width * sky.Depth + (fraction - 0.5f) * SkyScreenWidth * TypicalZoom / sky.Depth;
}

float SkyY(const SkyRecord& sky, float fraction) {
    return FloorTop * sky.Depth + (fraction - 0.5f) * SkyScreenHeight * TypicalZoom / sky.Depth;
}

LevelRecordBytes Sky(const LevelPlan& plan) {
    const DemoSkyTextureSet& textures = DemoSkyTextures();
    SkyRecord sky;
    sky.GradientTop = plan.SkyTop;
    sky.GradientBottom = plan.SkyBottom;
    if (plan.SkyKind == 1 || plan.Clouds) {
        sky.CellsShown = 1;
        sky.CellPath = textures.Clouds;
        sky.Speed = 0.2f;
        sky.CellWidth = 300.0f;
        sky.CellHeight = 200.0f;
    }
    if (plan.SkyKind == 2) {
        sky.DiscShown = 1;
        sky.DiscPath = textures.Sun;
        sky.QuadShown = 1;
        sky.QuadPath = textures.Glow;
        sky.DiscX = SkyX(sky, plan, 0.7f);
        sky.DiscY = SkyY(sky, 0.25f);
    } else if (plan.SkyKind == 3) {
        sky.StarsShown = 1;
        sky.StarPath = textures.Star;
        sky.StarCount = 60;
        sky.DiscShown = 1;
        sky.DiscPath = textures.Moon;
        sky.DiscX = SkyX(sky, plan, 0.3f);
        sky.DiscY = SkyY(sky, 0.2f);
    }
    TypedWriter out;
    WriteSky(out, sky);
    return out.Take();
}

LevelRecordBytes Layers(uint32_t tint) {
    LayerSection section;
    section.LowestIndex = -1;
    LayerRecord background;
    background.Depth = BackgroundDepth;
    background.Colour = {static_cast<float>((tint >> 16) & 0xFFu) / 255.0f,
                         static_cast<float>((tint >> 8) & 0xFFu) / 255.0f, static_cast<float>(tint & 0xFFu) / 255.0f,
                         1.0f};
    section.Layers = {background, LayerRecord{}};
    TypedWriter out;
    WriteLayerSection(out, section);
    return out.Take();
}

LevelRecordBytes Lights(float width) {
    LightSection section;
    LightRecord lamp;
    lamp.Radius = 0.6f * width;
    lamp.Position = {0.5f * width, 300.0f, 0.0f, 0.0f};
    section.Lights.push_back(lamp);
    TypedWriter out;
    WriteLightSection(out, section);
    return out.Take();
}

// The per-slot colours: table 0 the body, table 1 a team-mate of the local player, table 2 the local player
// in a team, table 3 the second colour. All opaque, so no participant is drawn see-through.
constexpr std::array<uint32_t, LevelColourTableLength> SlotBodyColours = {
    0xFFE04040u, 0xFF4080E0u, 0xFF50C050u, 0xFFE0C030u, 0xFFB050D0u, 0xFFF08030u, 0xFF40C8C8u, 0xFFF070B0u, 0xFFD0D0D0u,
};

uint32_t MixColour(uint32_t colour, uint32_t target, uint32_t percent) {
    uint32_t mixed = 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t from = (colour >> shift) & 0xFFu;
        const uint32_t to = (target >> shift) & 0xFFu;
        mixed |= ((from * (100u - percent) + to * percent) / 100u) << shift;
    }
    return mixed;
}

LevelColourTables SlotColourTables() {
    LevelColourTables tables;
    for (const uint32_t colour : SlotBodyColours) {
        tables.FirstHalf.emplace_back(colour, MixColour(colour, 0xFFFFFFFFu, 40));
        tables.SecondHalf.emplace_back(MixColour(colour, 0xFFFFFFFFu, 70), MixColour(colour, 0xFF000000u, 50));
    }
    return tables;
}

std::vector<LevelPoint> SpawnPoints(const LevelPlan& plan) {
    std::vector<LevelPoint> points;
    const float inner = plan.Width - 2.0f * WallThickness;
    for (int32_t i = 0; i < LevelSlotLimit; ++i) {
        const float x = WallThickness + inner * (static_cast<float>(i) + 0.5f) / static_cast<float>(LevelSlotLimit);
        points.push_back({x, GroundAt(plan, x) - SpawnLift});
    }
    return points;
}

LevelRecordBytes Characters(const LevelPlan& plan, const std::vector<LevelPoint>& spawns) {
    constexpr std::array<uint32_t, 6> colours = {0xFFE04040u, 0xFF40A0E0u, 0xFF60D060u,
                                                 0xFFE0C040u, 0xFFC060E0u, 0xFFF08030u};
    std::vector<CharacterRecord> records;
    for (int32_t i = 0; i < plan.Characters; ++i) {
        const LevelPoint& spawn = spawns[static_cast<size_t>((2 * i) % LevelSlotLimit)];
        CharacterRecord record;
        record.FigureId = i % 6;
        record.SpawnX = spawn.X;
        record.SpawnY = spawn.Y;
        record.Color = colours[static_cast<size_t>(i) % colours.size()];
        // The first body is the player's; the others roll along as the level's own characters.
        record.Participant = i == 0 ? 1 : 0;
        record.Group = 1;
        records.push_back(record);
    }
    TypedWriter out;
    WriteCharacterSection(out, records);
    return out.Take();
}

// ---- Match objects: the boosts and winds of the table's levels ----
//
// Every table level but the menu background (whose replay must keep playing as recorded) gets what each
// match type it allows needs: diamonds for the diamond mode, a course of checkpoints for the race, a base
// and a flag for each of its two teams for capture the flag, the Secret for touch-last; each enabled only
// in its mode. Two power-ups per level, used in every mode, cover every kind across the set, and a few
// levels get winds of each shape. Everything lies on the floor path a rolling character follows: between
// the left wall and the level's reach on the right, 40 above the surface below it (never on a platform).

// The match types each table entry allows (touch-last, diamonds, race, flags).
constexpr std::array<BoostModes, 21> LevelModes = {{
    {true, true, false, false}, {true, true, true, true},   {true, true, true, true}, {true, true, true, true},
    {true, true, true, true},   {false, false, true, true}, {true, true, true, true}, {true, true, true, true},
    {true, true, true, true},   {true, true, true, true},   {true, true, true, true}, {false, true, true, false},
    {true, true, true, true},   {true, true, true, true},   {true, true, true, true}, {true, true, true, true},
    {true, true, true, true},   {true, true, true, true},   {true, true, true, true}, {true, true, true, true},
    {true, true, true, true},
}};

// How far above the surface a boost's centre lies, and the side of its square object.
constexpr float BoostLift = 40.0f;
constexpr float BoostSide = 48.0f;
constexpr int32_t DiamondsPerLevel = 8;
constexpr int32_t FlagTeams = 2;

// The cubic top of a bowl or hump at x: both handles rise by s, so y(t) = top + 3 s t (1 - t); x(t) is
// found by bisection, since it grows with t.
float CurvedTopAt(const Part& part, float x) {
    const float s = 4.0f / 3.0f * (part.TopRight - part.TopLeft);
    const float h = (part.Right - part.Left) / 6.0f;
    const auto xAt = [&part, h](float t) {
        const float u = 1.0f - t;
        return part.Left * u * u * u + (part.Left + h) * 3.0f * u * u * t + (part.Right - h) * 3.0f * u * t * t +
               part.Right * t * t * t;
    };
    float low = 0.0f;
    float high = 1.0f;
    for (int32_t i = 0; i < 30; ++i) {
        const float mid = 0.5f * (low + high);
        (xAt(mid) < x ? low : high) = mid;
    }
    const float t = 0.5f * (low + high);
    return part.TopLeft + 3.0f * s * t * (1.0f - t);
}

// The surface a character rolls on at x: the floor, or the top of a part that reaches into it.
float SurfaceAt(const LevelPlan& plan, float x) {
    float surface = FloorTop;
    for (const Part& part : plan.Parts) {
        if (part.Kind == Feature::Platform || x < part.Left || x > part.Right) {
            continue;
        }
        float top = part.TopLeft;
        if (part.Kind == Feature::Slope) {
            top = part.TopLeft + (part.TopRight - part.TopLeft) * (x - part.Left) / (part.Right - part.Left);
        } else if (part.Kind == Feature::Bowl || part.Kind == Feature::Hump) {
            top = CurvedTopAt(part, x);
        }
        surface = std::min(surface, top);
    }
    return surface;
}

// The stretch of floor path the match objects use.
struct FloorPath {
    float Left;
    float Right;
    float At(float fraction) const { return Left + (Right - Left) * fraction; }
};

FloorPath PathOf(const LevelPlan& plan) {
    return {WallThickness + 80.0f, plan.ReachRight.value_or(plan.Width - WallThickness - 120.0f)};
}

class MatchObjects {
public:
    MatchObjects(LevelFile& file, const LevelPlan& plan) : File(file), Plan(plan) {}

    // Adds the boost with its own object at x on the surface; returns its index in the boost section.
    int32_t Add(BoostRecord boost, float x, const std::string& texture, int32_t objectMode = BoostObjectOutline) {
        const float y = SurfaceAt(Plan, x) - BoostLift;
        const float half = BoostSide / 2.0f;
        const std::array<SplineRecord, 4> ring = RectSplineRing(x - half, y - half, x + half, y + half);
        SplineObjectRecord record;
        record.Splines = ring;
        record.GridColumns = 2;
        record.GridRows = 2;
        record.Name = BoostKindName(boost.Kind);
        record.Solid = false;
        record.CharactersPassThrough = true;
        record.Mode = SplineObjectTextureMode;
        record.TextureIndex = -1;
        record.TexturePath = texture;
        record.TextureSections = RingMesh(ring, DemoTextureSide(texture));
        TypedWriter out;
        WriteSplineObject(out, record);
        ShowOn(boost, static_cast<int32_t>(File.SplineObjects.size()), objectMode);
        File.SplineObjects.push_back(out.Take());
        Boosts.push_back(std::move(boost));
        return static_cast<int32_t>(Boosts.size()) - 1;
    }

    int32_t AddKind(BoostRecord boost, float x) {
        const std::string texture = BoostFaceTexture(boost.Kind);
        return Add(std::move(boost), x, texture);
    }

    int32_t ObjectOf(int32_t boost) const { return Boosts[static_cast<size_t>(boost)].ObjectIndexes.front(); }
    float CentreY(float x) const { return SurfaceAt(Plan, x) - BoostLift; }

    void Finish() {
        TypedWriter boosts;
        WriteBoosts(boosts, BoostSection{Boosts, std::nullopt});
        File.Boosts = boosts.Take();
        for (const WindRecord& wind : Winds) {
            TypedWriter out;
            WriteWind(out, wind);
            File.Winds.push_back(out.Take());
        }
    }

    std::vector<BoostRecord> Boosts;
    std::vector<WindRecord> Winds;

private:
    static std::string BoostKindName(int32_t kind) {
        static constexpr std::array<const char*, BoostKindTotal> names = {
            "Placeholder", "Morpher",   "Magic Power",  "Scaler",      "Wobbix Light", "Camera",     "Regenerator",
            "Graviter",    "Diver",     "Acid Coat",    "Turbo",       "Magnetizer",   "Buck",       "Star",
            "Diamond",     "Stopper",   "Skid & Stick", "Rain & Wind", "Teleport",     "Magic Gate", "Flag",
            "Secret",      "Invisible", "Hiccup",       "CheckPoint",  "Trigger",      "Speeder"};
        return names[static_cast<size_t>(std::clamp(kind, 0, BoostKindTotal - 1))];
    }

    LevelFile& File;
    const LevelPlan& Plan;
};

// The power-ups, by the order they are handed out over the levels: two per level, so that the set holds
// every kind.
enum class PowerUp {
    Morpher,
    MagicPower,
    Scaler,
    WobbixLight,
    Camera,
    Regenerator,
    Graviter,
    Diver,
    AcidCoat,
    Turbo,
    Magnetizer,
    Buck,
    Star,
    Stopper,
    SkidStick,
    RainWind,
    Teleport,
    MagicGate,
    Invisible,
    Hiccup,
    Trigger,
    Speeder,
};

constexpr std::array<std::array<PowerUp, 2>, 21> LevelPowerUps = {{
    {PowerUp::Morpher, PowerUp::Scaler},
    {PowerUp::WobbixLight, PowerUp::Regenerator},
    {PowerUp::Graviter, PowerUp::Diver},
    {PowerUp::AcidCoat, PowerUp::Turbo},
    {PowerUp::Magnetizer, PowerUp::Buck},
    {PowerUp::Star, PowerUp::Stopper},
    {PowerUp::SkidStick, PowerUp::RainWind},
    {PowerUp::Teleport, PowerUp::Invisible},
    {PowerUp::Hiccup, PowerUp::Trigger},
    {PowerUp::Speeder, PowerUp::Camera},
    // The menu background level: its computer players grow and shrink as they roll.
    {PowerUp::Scaler, PowerUp::Regenerator},
    {PowerUp::MagicPower, PowerUp::Morpher},
    {PowerUp::Scaler, PowerUp::Turbo},
    {PowerUp::Diver, PowerUp::Magnetizer},
    {PowerUp::AcidCoat, PowerUp::Regenerator},
    {PowerUp::WobbixLight, PowerUp::Hiccup},
    {PowerUp::Buck, PowerUp::Stopper},
    {PowerUp::SkidStick, PowerUp::Speeder},
    {PowerUp::Camera, PowerUp::Teleport},
    {PowerUp::MagicGate, PowerUp::Graviter},
    {PowerUp::Star, PowerUp::Trigger},
}};

// Durations of the timed power-ups in the demo levels: long enough to notice, short enough for a match.
constexpr int32_t PowerUpSteps = 600;

void AddPowerUp(MatchObjects& objects, PowerUp kind, float x, const FloorPath& path) {
    switch (kind) {
    case PowerUp::Morpher:
        objects.AddKind(MorpherBoost(3), x);
        return;
    case PowerUp::MagicPower:
        objects.AddKind(MagicPowerBoost(false), x);
        return;
    case PowerUp::Scaler:
        objects.AddKind(ScalerBoost(1.3f), x);
        return;
    case PowerUp::WobbixLight:
        objects.AddKind(WobbixLightBoost(0xFFFFC080u, 0.3f), x);
        return;
    case PowerUp::Camera: {
        CameraZone zone;
        zone.Zoom = true;
        zone.ZoomInner = 60.0f;
        zone.ZoomOuter = 300.0f;
        zone.ZoomValue = 1.2f;
        // A camera zone is never taken: its object stays in view.
        objects.Add(CameraBoost(zone), x, BoostFaceTexture(static_cast<int32_t>(BoostKind::Camera)),
                    BoostObjectStaysShown);
        return;
    }
    case PowerUp::Regenerator:
        objects.AddKind(RegeneratorBoost(true), x);
        return;
    case PowerUp::Graviter: {
        // Only the view turns, a little: a turned gravity would roll every character off the floor path.
        GraviterTurn turn;
        turn.Value = 0.15f;
        turn.Steps = 200;
        turn.Relative = false;
        turn.ViewAngle = true;
        turn.GravityAngle = false;
        objects.AddKind(GraviterBoost(turn), x);
        return;
    }
    case PowerUp::Diver:
        objects.AddKind(DiverBoost(PowerUpSteps), x);
        return;
    case PowerUp::AcidCoat:
        objects.AddKind(AcidCoatBoost(PowerUpSteps), x);
        return;
    case PowerUp::Turbo:
        objects.AddKind(TurboBoost(0.3f, true, 50), x);
        return;
    case PowerUp::Magnetizer:
        objects.AddKind(MagnetizerBoost(PowerUpSteps), x);
        return;
    case PowerUp::Buck:
        objects.AddKind(BuckBoost(), x);
        return;
    case PowerUp::Star: {
        // A star and the slot it belongs in, further along the path.
        LightUpStar star;
        star.ColourGroup = 1;
        star.StarGroup = 1;
        objects.AddKind(LightUpStarBoost(star), x);
        LightUpStar slot = star;
        slot.Slot = true;
        const float slotX = std::min(x + 250.0f, path.Right);
        objects.Add(LightUpStarBoost(slot), slotX, StarSlotTexture(), BoostObjectNeverTaken);
        return;
    }
    case PowerUp::Stopper:
        objects.AddKind(StopperBoost({30, 30, false, 0.0f, 0.0f}), x);
        return;
    case PowerUp::SkidStick: {
        BoostRecord boost = SkidStickBoost(true, 0.9f, false, 0.0f);
        boost.Duration = PowerUpSteps;
        objects.AddKind(std::move(boost), x);
        return;
    }
    case PowerUp::RainWind:
        objects.AddKind(RainWindBoost(0, 100), x);
        return;
    case PowerUp::Teleport: {
        // Back to the left end of the path, just above its surface.
        const float targetX = path.Left;
        objects.AddKind(TeleportBoost(targetX, objects.CentreY(targetX) - 20.0f, true, false), x);
        return;
    }
    case PowerUp::MagicGate: {
        // The gate names a target but no level: taking it opens nothing, so a match is never left through it.
        MagicGate gate;
        gate.TargetId = 1;
        const int32_t index = objects.AddKind(MagicGateBoost(gate), x);
        // A breeze round the gate while it shows.
        WindRecord breeze = OutwardWind({x, objects.CentreY(x)}, 120.0f, 6.0f, 40.0f);
        GateByBoost(breeze, objects.ObjectOf(index));
        objects.Winds.push_back(breeze);
        return;
    }
    case PowerUp::Invisible:
        objects.AddKind(InvisibleBoost(PowerUpSteps), x);
        return;
    case PowerUp::Hiccup: {
        BoostRecord boost = HiccupBoost(false);
        boost.Duration = 300;
        objects.AddKind(std::move(boost), x);
        return;
    }
    case PowerUp::Trigger: {
        // The trigger shows a hidden Magic Power beside it.
        BoostRecord hidden = MagicPowerBoost(false);
        hidden.StartsHidden = true;
        const int32_t target = objects.AddKind(std::move(hidden), std::min(x + 150.0f, path.Right));
        objects.AddKind(TriggerBoost(false, {target}), x);
        return;
    }
    case PowerUp::Speeder: {
        BoostRecord boost = SpeederBoost(1.2f, 50, false, 50);
        boost.Duration = 400;
        objects.AddKind(std::move(boost), x);
        return;
    }
    }
}

void AddWinds(MatchObjects& objects, const LevelPlan& plan, size_t tableIndex, const FloorPath& path,
              const std::vector<int32_t>& flags) {
    const float middle = path.At(0.5f);
    switch (tableIndex) {
    case 3: {
        // Honey bee: a gust blowing outward over the middle of the floor.
        objects.Winds.push_back(OutwardWind({middle, objects.CentreY(middle) - 60.0f}, 220.0f, 10.0f, 40.0f));
        break;
    }
    case 4: {
        // Four bee: each team's flag pushes chasers away from its carrier.
        for (int32_t flag : flags) {
            WindRecord guard = OutwardWind({0.0f, 0.0f}, 120.0f, 6.0f, 40.0f);
            FollowCarrier(guard, objects.ObjectOf(flag));
            GateByCarrier(guard, objects.ObjectOf(flag));
            objects.Winds.push_back(guard);
        }
        break;
    }
    case 5: {
        // Blower: an updraft on the ramp's foot that starts once the player has rolled into it.
        const float x = 420.0f;
        WindRecord updraft = FanWind({x, SurfaceAt(plan, x)}, -std::numbers::pi_v<float> / 2.0f, 0.6f, 300.0f, 25.0f);
        SwitchByPresence(updraft, false, 10, 60);
        StartOff(updraft);
        objects.Winds.push_back(updraft);
        break;
    }
    case 10: {
        // Atomic, the menu's background: a breeze over the middle of the floor lifts the players it meets.
        objects.Winds.push_back(OutwardWind({middle, objects.CentreY(middle) - 40.0f}, 200.0f, 8.0f, 30.0f));
        break;
    }
    case 13: {
        // Moleculic: a pull toward the floor between the two bowls.
        const float x = 1100.0f;
        objects.Winds.push_back(InwardWind({x, objects.CentreY(x) - 40.0f}, 200.0f, 8.0f, 40.0f));
        break;
    }
    case 17: {
        // Desert Dream: a fan off the left dune's foot, blowing right and slightly down along the floor, so
        // that it opens to both sides of straight right; it blows the dust too.
        const float x = 950.0f;
        WindRecord fan = FanWind({x, objects.CentreY(x) - 40.0f}, 0.2f, 1.0f, 350.0f, 20.0f);
        PushParticles(fan);
        objects.Winds.push_back(fan);
        break;
    }
    default:
        break;
    }
}

// ---- Weather, waters, emitters and animated decorations ----
//
// Rain falls on Swap bee, Rover and Aquaplaner; Swap bee's valley, Aquaplaner's bowl and Soup Dream's bowl
// hold water with waves and bubble spouts, each on the floor path so that a rolling character ends up
// floating in it; Swap bee has a fountain in its pool, Rover a spray, Ufonic a vent of sparks, Asteroic a
// swaying decoration. Aquaplaner has them all at once, with winds that blow the particles and drops that
// carry a diamond. The levels the match tests play (Chamber bee, Four bee, Blower, Desert Dream) keep their
// floor paths as they were. Sparks on impacts are on in every level (the header's no-sparks byte is clear).

// The table entries that get effects.
constexpr size_t SwapBeeIndex = 1;
constexpr size_t RoverIndex = 7;
constexpr size_t AquaplanerIndex = RichestLevelIndex;
constexpr size_t UfonicIndex = 11;
constexpr size_t AsteroicIndex = 12;
constexpr size_t SoupDreamIndex = 15;

// How far the basin's floor points lie inside the ground, so that no gap opens between water and ground.
constexpr float BasinOverlap = 4.0f;
constexpr int32_t BasinSamples = 48;

// The floor of the basin around x that a water with the level line fills: the stretch of surface below the
// line, its two ends on the line.
std::vector<MeshPoint> BasinBottom(const LevelPlan& plan, float x, float levelLine) {
    constexpr float step = 1.0f;
    float left = x;
    while (left > WallThickness && SurfaceAt(plan, left - step) > levelLine) {
        left -= step;
    }
    float right = x;
    while (right < plan.Width - WallThickness && SurfaceAt(plan, right + step) > levelLine) {
        right += step;
    }
    std::vector<MeshPoint> bottom{{left, levelLine}};
    for (int32_t k = 1; k < BasinSamples; ++k) {
        const float at = left + (right - left) * static_cast<float>(k) / static_cast<float>(BasinSamples);
        bottom.push_back({at, SurfaceAt(plan, at) + BasinOverlap});
    }
    bottom.push_back({right, levelLine});
    return bottom;
}

// A water filling the basin around x up to the level line, with waves and a spout at each of the given
// fractions of its width, just above its floor.
LevelRecordBytes BasinPool(const LevelPlan& plan, float x, float levelLine, int32_t waveSources,
                           const std::vector<float>& spouts) {
    const std::vector<MeshPoint> bottom = BasinBottom(plan, x, levelLine);
    WaterRecord water = BasinWater(levelLine, bottom);
    AddWaves(water, waveSources, 4, 2.0f, 30);
    const float left = bottom.front().X;
    const float right = bottom.back().X;
    for (const float fraction : spouts) {
        const float at = left + (right - left) * fraction;
        AddBubbleSpout(water, {at, SurfaceAt(plan, at) - 8.0f}, 0.4f);
    }
    TypedWriter out;
    WriteWater(out, water);
    return out.Take();
}

LevelRecordBytes RainBytes(int32_t drops) {
    TypedWriter out;
    WriteParticleSystem(out, RainShower(drops, 200, 800, 0.25f));
    return out.Take();
}

void AddEmitter(LevelFile& file, const DropEmitterRecord& emitter) {
    TypedWriter out;
    WriteDropEmitter(out, emitter);
    file.DropEmitters.push_back(out.Take());
}

// A decoration of the main layer that sways: not solid, drawn with the sparkle picture, animated by the
// level's spline-animation section.
void AddSwayingDecoration(LevelFile& file, float x, float y) {
    constexpr float half = 30.0f;
    const std::array<SplineRecord, 4> ring = RectSplineRing(x - half, y - half, x + half, y + half);
    SplineObjectRecord record;
    record.Splines = ring;
    record.GridColumns = 2;
    record.GridRows = 2;
    record.Name = "Swaying star";
    record.Solid = false;
    record.CharactersPassThrough = true;
    record.Mode = SplineObjectTextureMode;
    record.TextureIndex = -1;
    record.TexturePath = SparkleTexture;
    record.TextureSections = RingMesh(ring, DemoTextureSide(record.TexturePath));
    TypedWriter object;
    WriteSplineObject(object, record);
    const auto index = static_cast<int32_t>(file.SplineObjects.size());
    file.SplineObjects.push_back(object.Take());
    TypedWriter anims;
    WriteSplineAnims(anims, SplineAnimsRecord{{SwayAnimation(index, ring, 24.0f, 1500)}});
    file.SplineAnims = anims.Take();
}

void AddEffects(MatchObjects& objects, LevelFile& file, const LevelPlan& plan, size_t tableIndex,
                const FloorPath& path) {
    const float w = plan.Width;
    switch (tableIndex) {
    case SwapBeeIndex: {
        // A pool in the valley between the slopes, with a fountain in its middle.
        constexpr float line = 745.0f;
        const float middle = 0.5f * w;
        file.Waters.push_back(BasinPool(plan, middle, line, 3, {0.3f, 0.7f}));
        file.Rain = RainBytes(140);
        AddEmitter(file, FountainEmitter({middle, line + 5.0f}, 11.0f));
        break;
    }
    case RoverIndex: {
        // Rain, and a spray from the foot of the left ramp over the bowl.
        file.Rain = RainBytes(120);
        const float x = 740.0f;
        AddEmitter(file, SprayEmitter({x, SurfaceAt(plan, x) - 10.0f}, -1.0f, 9.0f));
        break;
    }
    case AquaplanerIndex: {
        constexpr float line = 745.0f;
        const float middle = 0.5f * w;
        file.Waters.push_back(BasinPool(plan, middle, line, 4, {0.2f, 0.5f, 0.8f}));
        file.Rain = RainBytes(160);
        // Sparks at the left wall's foot, a spray from the right rim over the bowl.
        const float sparksX = WallThickness + 40.0f;
        AddEmitter(file, SparksEmitter({sparksX, SurfaceAt(plan, sparksX) - 4.0f}, 30, 60, "FX\\ticks.ogg"));
        const float sprayX = path.Right - 40.0f;
        AddEmitter(file, SprayEmitter({sprayX, SurfaceAt(plan, sprayX) - 10.0f}, -2.3f, 9.0f));
        // Diamonds that fall from above the bowl: a diamond of the diamond mode, and drops that carry it.
        BoostRecord diamond = DiamondBoost(100);
        SetBoostModes(diamond, BoostModes::Only(BoostGameMode::Diamonds));
        diamond.RespawnDelay = 600;
        const int32_t carried = objects.AddKind(std::move(diamond), path.At(0.58f));
        AddEmitter(file, BoostDropsEmitter({0.35f * w, 300.0f}, {0.3f * w, 20.0f}, carried,
                                           BoostFaceTexture(static_cast<int32_t>(BoostKind::Diamond))));
        // A fan from the sparks at the wall's foot up and right, which blows them out over the water, and a breeze
        // over the right rim.
        WindRecord fan = FanWind({sparksX, SurfaceAt(plan, sparksX) - 10.0f}, -1.0f, 0.6f, 350.0f, 8.0f);
        PushParticles(fan);
        objects.Winds.push_back(fan);
        const float breezeX = path.At(0.85f);
        objects.Winds.push_back(OutwardWind({breezeX, objects.CentreY(breezeX) - 60.0f}, 160.0f, 6.0f, 30.0f));
        AddSwayingDecoration(file, middle, 460.0f);
        break;
    }
    case MenuBackgroundLevelIndex:
        // The menu's background: a light rain over its players.
        file.Rain = RainBytes(90);
        break;
    case UfonicIndex: {
        // A vent of sparks in the floor between the two platforms.
        const float x = 0.5f * w;
        AddEmitter(file, SparksEmitter({x, SurfaceAt(plan, x) - 4.0f}, 20, 40, "FX\\ticks.ogg"));
        break;
    }
    case AsteroicIndex:
        // A star swaying over the middle hump.
        AddSwayingDecoration(file, 0.5f * w, 420.0f);
        break;
    case SoupDreamIndex: {
        // The deep bowl holds the soup, bubbling.
        constexpr float line = 750.0f;
        file.Waters.push_back(BasinPool(plan, 800.0f, line, 3, {0.25f, 0.5f, 0.75f}));
        break;
    }
    default:
        break;
    }
}

void AddMatchObjects(LevelFile& file, const LevelPlan& plan, const std::vector<LevelPoint>& spawns, size_t tableIndex) {
    if (tableIndex >= LevelModes.size()) {
        return;
    }
    const BoostModes& modes = LevelModes[tableIndex];
    const FloorPath path = PathOf(plan);
    MatchObjects objects(file, plan);
    const auto only = [](BoostRecord boost, BoostGameMode mode) {
        SetBoostModes(boost, BoostModes::Only(mode));
        return boost;
    };
    if (modes.Diamonds) {
        for (int32_t k = 1; k <= DiamondsPerLevel; ++k) {
            BoostRecord diamond = only(DiamondBoost(100), BoostGameMode::Diamonds);
            diamond.RespawnDelay = 300;
            objects.AddKind(std::move(diamond), path.At(static_cast<float>(k) / (DiamondsPerLevel + 1)));
        }
    }
    if (modes.Race) {
        // From the race start (spawn point 1) right to the middle and the end of the path, then back left to
        // the finish just right of the start.
        const std::array<float, 3> course = {path.At(0.5f), path.Right, spawns[1].X + 100.0f};
        for (size_t order = 0; order < course.size(); ++order) {
            objects.AddKind(only(CheckpointBoost(static_cast<int32_t>(order)), BoostGameMode::Race), course[order]);
        }
    }
    std::vector<int32_t> flags;
    if (modes.Flags) {
        // The teams' bases at the two ends of the start points, each with its team's flag lying on it.
        const std::array<float, FlagTeams> baseX = {spawns.front().X, std::min(spawns.back().X, path.Right)};
        for (int32_t team = 0; team < FlagTeams; ++team) {
            objects.Add(only(FlagBaseBoost(team), BoostGameMode::Flags), baseX[static_cast<size_t>(team)],
                        FlagBaseTexture(team));
        }
        for (int32_t team = 0; team < FlagTeams; ++team) {
            flags.push_back(
                objects.AddKind(only(FlagBoost(team), BoostGameMode::Flags), baseX[static_cast<size_t>(team)]));
        }
    }
    if (modes.TouchLast) {
        objects.AddKind(only(SecretBoost(), BoostGameMode::TouchLast), path.At(0.4f));
    }
    const std::array<PowerUp, 2>& powerUps = LevelPowerUps[tableIndex];
    AddPowerUp(objects, powerUps[0], path.At(0.25f), path);
    AddPowerUp(objects, powerUps[1], path.At(0.7f), path);
    AddWinds(objects, plan, tableIndex, path, flags);
    AddEffects(objects, file, plan, tableIndex, path);
    objects.Finish();
}

// The gate level: a teleport that throws its taker ahead, and a magic gate at the far end that leads to the
// tutorial once the level may be left (it asks for nothing, so at once).
void AddGateObjects(LevelFile& file, const LevelPlan& plan) {
    const FloorPath path = PathOf(plan);
    MatchObjects objects(file, plan);
    const float landing = path.At(0.55f);
    objects.AddKind(TeleportBoost(landing, objects.CentreY(landing) - 40.0f, true, false), path.At(0.3f));
    MagicGate gate;
    gate.TargetName = std::string(TutorialLevelFile);
    objects.AddKind(MagicGateBoost(gate), path.At(0.85f));
    objects.Finish();
}

// The tutorial: the room the story script sends the second character to, and the match objects of the
// three types the script shows.
void AddTutorialObjects(LevelFile& file, const LevelPlan& plan, LevelBuilder& builder) {
    for (const TutorialRoomPart& part : TutorialRoom()) {
        builder.Solid(RectSplineRing(part.Left, part.Top, part.Right, part.Bottom), part.Name, 8, 2);
    }
    const FloorPath path = PathOf(plan);
    MatchObjects objects(file, plan);
    for (TutorialBoost& boost : TutorialBoosts()) {
        const float x = path.At(boost.Along);
        if (boost.BaseTeam >= 0) {
            objects.Add(std::move(boost.Boost), x, FlagBaseTexture(boost.BaseTeam));
        } else {
            objects.AddKind(std::move(boost.Boost), x);
        }
    }
    objects.Finish();
}

// The quest level: its boosts on the floor path, then its quests and fountain (demo_quest_level.h).
void AddQuestObjects(LevelFile& file, const LevelPlan& plan) {
    const FloorPath path = PathOf(plan);
    MatchObjects objects(file, plan);
    std::vector<int32_t> shownOn;
    for (const QuestLevelBoost& boost : QuestLevelBoosts()) {
        shownOn.push_back(objects.ObjectOf(objects.AddKind(boost.Boost, path.At(boost.Fraction))));
    }
    objects.Finish();
    AddQuestLevelContent(file, shownOn, path.Left, path.Right, FloorTop);
}

// ---- The navigation map of the computer players ----

// The character as the game plays it on a level of normal gravity and jump: its centre rests this far above
// the ground, and a jump from rest lifts it this high (a little less than measured, to be safe). The jump's
// height grows with the square of the level's jump factor and falls with its gravity factor.
constexpr float CharacterRestHeight = 38.0f;
constexpr float CharacterJumpHeight = 290.0f;
constexpr float NavigationCellSize = 20.0f;

// Whether the point lies in the level's floor, walls, ceiling or one of its parts, with the parts' real
// curved tops.
bool PlanSolidAt(const LevelPlan& plan, float x, float y) {
    const float w = plan.Width;
    const float wallTop = plan.Ceiling ? CeilingBottom : -300.0f;
    const float floorBottom = FloorTop + FloorThickness;
    if (x < 0.0f || x > w || y > floorBottom) {
        return false;
    }
    if (y >= FloorTop || (y >= wallTop && (x <= WallThickness || x >= w - WallThickness)) ||
        (plan.Ceiling && y >= 0.0f && y <= CeilingBottom && x >= WallThickness && x <= w - WallThickness)) {
        return true;
    }
    const float base = FloorTop + FloorThickness / 2.0f;
    for (const Part& part : plan.Parts) {
        if (x < part.Left || x > part.Right) {
            continue;
        }
        switch (part.Kind) {
        case Feature::Platform:
            if (y >= part.TopLeft && y <= part.TopRight) {
                return true;
            }
            break;
        case Feature::Slope: {
            const float top =
                part.TopLeft + (part.TopRight - part.TopLeft) * (x - part.Left) / (part.Right - part.Left);
            if (y >= top && y <= base) {
                return true;
            }
            break;
        }
        case Feature::Bowl:
        case Feature::Hump:
            if (y >= CurvedTopAt(part, x) && y <= base) {
                return true;
            }
            break;
        case Feature::Step:
            if (y >= part.TopLeft && y <= base) {
                return true;
            }
            break;
        }
    }
    return false;
}

LevelRecordBytes PlanNavigation(const LevelPlan& plan) {
    NavigationWorld world;
    world.Left = 0.0f;
    world.Top = plan.Ceiling ? 0.0f : -300.0f;
    world.Right = plan.Width;
    world.Bottom = FloorTop + FloorThickness;
    world.CellSize = NavigationCellSize;
    world.Solid = [&plan](float x, float y) { return PlanSolidAt(plan, x, y); };
    NavigationCharacter character;
    character.Radius = CharacterRestHeight;
    const float jump = plan.Jump.value_or(1.0f);
    character.JumpHeight = CharacterJumpHeight * jump * jump / plan.Gravity.value_or(1.0f);
    TypedWriter out;
    WriteNavigation(out, BuildNavigation(world, character));
    return out.Take();
}

DemoLevel BuildLevel(const LevelPlan& plan, int32_t textureBase, size_t tableIndex) {
    DemoLevel level;
    LevelFile& file = level.File;
    file.Header.Title = std::string(plan.Title);
    file.Header.Description = "A small level of the demo data.";
    file.Header.SkyColour = plan.SkyTop;
    file.Header.GravityFactor = plan.Gravity.value_or(1.0f);
    file.Header.RollForceFactor = plan.RollForce.value_or(1.0f);
    file.Header.JumpFactor = plan.Jump.value_or(1.0f);
    file.Header.SlotCount = LevelSlotLimit;
    file.Header.Presentation = plan.Presentation;
    file.Header.ColourTables = SlotColourTables();
    // Sparks fly where characters hit the ground hard.
    file.Header.DustOff = false;
    const std::vector<LevelPoint> spawns = SpawnPoints(plan);
    file.Header.SpawnPoints = spawns;

    file.Sky = Sky(plan);
    file.Layers = Layers(plan.SkyBottom);

    LevelBuilder builder(file, textureBase);
    const float w = plan.Width;
    const float wallTop = plan.Ceiling ? CeilingBottom : -300.0f;
    builder.Solid(RectSplineRing(0.0f, FloorTop, w, FloorTop + FloorThickness), "Floor", 16, 2);
    builder.Solid(RectSplineRing(0.0f, wallTop, WallThickness, FloorTop), "Left wall", 2, 8);
    builder.Solid(RectSplineRing(w - WallThickness, wallTop, w, FloorTop), "Right wall", 2, 8);
    if (plan.Ceiling) {
        builder.Solid(RectSplineRing(WallThickness, 0.0f, w - WallThickness, CeilingBottom), "Ceiling", 16, 2);
    }
    for (const Part& part : plan.Parts) {
        builder.Solid(PartRing(part), PartName(part.Kind), 8, 4);
    }
    // Two hills far behind, on the background layer, rising over the floor; they reach far down, so that the
    // parallax never shows their bottoms below the floor.
    const float foot = FloorTop + HillDepth;
    builder.Backdrop(BehindRing(w, {0.05f * w, 0.55f * w, FloorTop, foot, -500.0f}));
    builder.Backdrop(BehindRing(w, {0.4f * w, 0.95f * w, FloorTop, foot, -400.0f}));

    AddMatchObjects(file, plan, spawns, tableIndex);
    // After the table come the logo, the tutorial, the gate level and the quest level.
    if (tableIndex == LevelTable.size() + 1) {
        AddTutorialObjects(file, plan, builder);
    }
    if (tableIndex == LevelTable.size() + 2) {
        AddGateObjects(file, plan);
    }
    if (tableIndex == LevelTable.size() + 3) {
        AddQuestObjects(file, plan);
    }

    file.Lights = Lights(w);
    file.FixedMaterials = DefaultFixedMaterials();
    if (plan.Characters > 0) {
        file.Characters = Characters(plan, spawns);
        level.CharacterCount = plan.Characters;
    }
    TypedWriter fog;
    FogRecord fogRecord;
    fogRecord.Shown = 0;
    WriteFog(fog, fogRecord);
    file.Fog = fog.Take();
    file.Navigation = PlanNavigation(plan);
    if (!plan.ReplayName.empty()) {
        file.ReplayName = std::string(plan.ReplayName);
        file.PlayReplayOnLoad = true;
    }
    return level;
}

using F = Feature;

// The plans of the table's levels, in table order, then the logo's and the tutorial's.
std::vector<LevelPlan> Plans() {
    std::vector<LevelPlan> plans;
    // Chamber bee: a closed chamber with a bowl in the middle.
    plans.push_back(
        {"Chamber bee", 1600.0f, true, {{F::Bowl, 500.0f, 1100.0f, 660.0f, 740.0f}}, 0xFF304878u, 0xFF101828u, 0});
    // Swap bee: two slopes that meet in a valley.
    plans.push_back({"Swap bee",
                     1800.0f,
                     false,
                     {{F::Slope, 100.0f, 800.0f, 560.0f, 790.0f}, {F::Slope, 1000.0f, 1700.0f, 790.0f, 560.0f}},
                     0xFF4080C0u,
                     0xFFA0C8F0u,
                     1});
    // Tower bee: steps up to a tower, with two bodies of its own.
    plans.push_back({"Tower bee",
                     2000.0f,
                     false,
                     {{F::Step, 700.0f, 900.0f, 700.0f, 700.0f},
                      {F::Step, 900.0f, 1100.0f, 600.0f, 600.0f},
                      {F::Step, 1100.0f, 1300.0f, 700.0f, 700.0f},
                      {F::Platform, 300.0f, 600.0f, 450.0f, 490.0f}},
                     0xFF5070A0u,
                     0xFFD0B080u,
                     2,
                     2});
    // Honey bee: humps and a low gravity.
    plans.push_back({"Honey bee",
                     2000.0f,
                     false,
                     {{F::Hump, 300.0f, 800.0f, 790.0f, 650.0f}, {F::Hump, 1200.0f, 1700.0f, 790.0f, 650.0f}},
                     0xFFC09030u,
                     0xFFF0E0A0u,
                     2,
                     0,
                     0.6f});
    // Four bee: four platforms over a flat floor.
    plans.push_back({"Four bee",
                     2400.0f,
                     false,
                     {{F::Platform, 250.0f, 550.0f, 560.0f, 600.0f},
                      {F::Platform, 750.0f, 1050.0f, 480.0f, 520.0f},
                      {F::Platform, 1350.0f, 1650.0f, 480.0f, 520.0f},
                      {F::Platform, 1850.0f, 2150.0f, 560.0f, 600.0f}},
                     0xFF203050u,
                     0xFF506080u,
                     1});
    // Blower: a long ramp rising to the right.
    plans.push_back({"Blower",
                     1800.0f,
                     false,
                     {{F::Slope, 500.0f, 1700.0f, 790.0f, 500.0f}},
                     0xFF70A0D0u,
                     0xFFE0F0FFu,
                     1,
                     0,
                     std::nullopt,
                     1.4f});
    // Leveller: a low ceiling over two steps.
    plans.push_back({"Leveller",
                     2000.0f,
                     true,
                     {{F::Step, 600.0f, 800.0f, 680.0f, 680.0f}, {F::Step, 1200.0f, 1400.0f, 680.0f, 680.0f}},
                     0xFF283018u,
                     0xFF607040u,
                     0});
    // Rover: a bowl between two ramps.
    plans.push_back({"Rover",
                     2200.0f,
                     false,
                     {{F::Slope, 100.0f, 700.0f, 600.0f, 790.0f},
                      {F::Bowl, 800.0f, 1400.0f, 700.0f, 770.0f},
                      {F::Slope, 1500.0f, 2100.0f, 790.0f, 600.0f}},
                     0xFF402060u,
                     0xFFC080A0u,
                     3,
                     3});
    // Aquaplaner: a wide bowl and a strong jump.
    plans.push_back({"Aquaplaner",
                     2000.0f,
                     false,
                     {{F::Bowl, 300.0f, 1700.0f, 700.0f, 780.0f}},
                     0xFF206080u,
                     0xFF80C0D0u,
                     1,
                     0,
                     std::nullopt,
                     std::nullopt,
                     1.5f});
    // Watcher: a hump crowned with a platform.
    plans.push_back({"Watcher",
                     2200.0f,
                     false,
                     {{F::Hump, 700.0f, 1500.0f, 790.0f, 620.0f}, {F::Platform, 950.0f, 1250.0f, 350.0f, 390.0f}},
                     0xFF101020u,
                     0xFF303050u,
                     3});
    // Atomic, the menu background: a flat stage with a bowl, played by its replay.
    LevelPlan menu{"Atomic",    1800.0f,     false, {{F::Bowl, 650.0f, 1150.0f, 700.0f, 760.0f}},
                   0xFF182848u, 0xFF5070A0u, 3,     1};
    menu.ReplayName = MenuReplayName;
    // Clouds in front of the stars: the first level a player watches shows the detail setting at work.
    menu.Clouds = true;
    plans.push_back(menu);
    // Ufonic: platforms in a closed hall.
    plans.push_back({"Ufonic",
                     2000.0f,
                     true,
                     {{F::Platform, 400.0f, 800.0f, 520.0f, 560.0f}, {F::Platform, 1200.0f, 1600.0f, 520.0f, 560.0f}},
                     0xFF102010u,
                     0xFF40A060u,
                     0,
                     0,
                     0.8f});
    // Asteroic: three humps.
    plans.push_back({"Asteroic",
                     2400.0f,
                     false,
                     {{F::Hump, 200.0f, 700.0f, 790.0f, 680.0f},
                      {F::Hump, 950.0f, 1450.0f, 790.0f, 620.0f},
                      {F::Hump, 1700.0f, 2200.0f, 790.0f, 680.0f}},
                     0xFF000008u,
                     0xFF202030u,
                     3,
                     2});
    // Moleculic: a valley of two bowls.
    plans.push_back({"Moleculic",
                     2200.0f,
                     false,
                     {{F::Bowl, 200.0f, 1000.0f, 680.0f, 760.0f}, {F::Bowl, 1200.0f, 2000.0f, 680.0f, 760.0f}},
                     0xFF301040u,
                     0xFF9060B0u,
                     2});
    // Marsoic: a ramp up to a ledge, heavy gravity.
    plans.push_back({"Marsoic",
                     2000.0f,
                     false,
                     {{F::Slope, 900.0f, 1500.0f, 790.0f, 560.0f}, {F::Step, 1500.0f, 1900.0f, 560.0f, 560.0f}},
                     0xFF803020u,
                     0xFFE09060u,
                     2,
                     0,
                     1.3f});
    // Soup Dream: a deep bowl under a ceiling; the ceiling keeps a rolling character from jumping out of the
    // bowl's far side.
    plans.push_back(
        {"Soup Dream", 1600.0f, true, {{F::Bowl, 200.0f, 1400.0f, 680.0f, 790.0f}}, 0xFF405020u, 0xFFB0C070u, 0});
    plans.back().ReachRight = 780.0f;
    // Tube Dream: a tunnel of platforms.
    plans.push_back({"Tube Dream",
                     2200.0f,
                     true,
                     {{F::Platform, 300.0f, 1900.0f, 500.0f, 540.0f}, {F::Step, 1000.0f, 1200.0f, 720.0f, 720.0f}},
                     0xFF204040u,
                     0xFF60A0A0u,
                     0,
                     1});
    // Desert Dream: dunes.
    plans.push_back({"Desert Dream",
                     2400.0f,
                     false,
                     {{F::Hump, 100.0f, 900.0f, 790.0f, 660.0f},
                      {F::Slope, 1200.0f, 1700.0f, 790.0f, 640.0f},
                      {F::Slope, 1700.0f, 2300.0f, 640.0f, 790.0f}},
                     0xFFC08040u,
                     0xFFF0D090u,
                     2,
                     0,
                     std::nullopt,
                     0.8f});
    // Elevator Dream: a staircase.
    plans.push_back({"Elevator Dream",
                     2000.0f,
                     false,
                     {{F::Step, 500.0f, 800.0f, 740.0f, 740.0f},
                      {F::Step, 800.0f, 1100.0f, 680.0f, 680.0f},
                      {F::Step, 1100.0f, 1400.0f, 620.0f, 620.0f},
                      {F::Step, 1400.0f, 1900.0f, 560.0f, 560.0f}},
                     0xFF304060u,
                     0xFF8090C0u,
                     1});
    // Surreal Dream: a slope into a bowl with a floating platform.
    plans.push_back({"Surreal Dream",
                     2200.0f,
                     false,
                     {{F::Slope, 100.0f, 700.0f, 580.0f, 790.0f},
                      {F::Bowl, 900.0f, 1600.0f, 700.0f, 780.0f},
                      {F::Platform, 1700.0f, 2000.0f, 500.0f, 540.0f}},
                     0xFF602060u,
                     0xFF40C0C0u,
                     1,
                     2,
                     std::nullopt,
                     std::nullopt,
                     1.2f});
    // Congratulations: a flat stage.
    plans.push_back({"Congratulations", 1600.0f, false, {}, 0xFF202060u, 0xFFE0C060u, 2});
    // The logo: a presentation stage for the nine characters of the free-play roster.
    LevelPlan logo{"Logo", 2400.0f, false, {{F::Bowl, 700.0f, 1700.0f, 700.0f, 780.0f}}, 0xFF000000u, 0xFF182030u, 3};
    logo.Presentation = true;
    plans.push_back(logo);
    // The tutorial: a flat start, a step to jump on and a ramp.
    plans.push_back({"Tutorial",
                     2000.0f,
                     false,
                     {{F::Step, 900.0f, 1100.0f, 720.0f, 720.0f}, {F::Slope, 1300.0f, 1900.0f, 790.0f, 600.0f}},
                     0xFF5090D0u,
                     0xFFD0E8F0u,
                     1,
                     1});
    // The gates: a flat floor with a hump between the teleport's landing and the gate.
    plans.push_back(
        {"Gates", 1800.0f, false, {{F::Hump, 1150.0f, 1350.0f, 790.0f, 740.0f}}, 0xFF306090u, 0xFFB0D0F0u, 1, 1});
    // The quests: a flat floor with a low hump between the middle and the fountain's basin.
    plans.push_back({QuestLevelTitle,
                     2400.0f,
                     false,
                     {{F::Hump, 1200.0f, 1450.0f, 795.0f, 770.0f}},
                     0xFF5080C0u,
                     0xFFD0E0F0u,
                     2,
                     QuestLevelCharacters});
    return plans;
}

} // namespace

BoostModes BuiltInLevelModes(size_t tableIndex) {
    return tableIndex < LevelModes.size() ? LevelModes[tableIndex] : BoostModes{false, false, false, false};
}

std::span<const BuiltInLevel> BuiltInLevels() {
    return LevelTable;
}

std::vector<std::string> DemoLevelFiles() {
    std::vector<std::string> files;
    for (const BuiltInLevel& level : LevelTable) {
        files.emplace_back(level.MapFile);
    }
    files.emplace_back(LogoLevelFile);
    files.emplace_back(TutorialLevelFile);
    files.emplace_back(GateLevelFile);
    files.emplace_back(QuestLevelFile);
    return files;
}

DemoLevel MakeDemoLevel(std::string_view mapFile) {
    const std::vector<std::string> files = DemoLevelFiles();
    const std::vector<LevelPlan> plans = Plans();
    for (size_t i = 0; i < files.size() && i < plans.size(); ++i) {
        if (files[i] == mapFile) {
            return BuildLevel(plans[i], static_cast<int32_t>(i), i);
        }
    }
    return BuildLevel({"Untitled", 1600.0f, false, {}, 0xFF203060u, 0xFF101018u, 0}, 0, LevelTable.size());
}

bool AddDemoLevels(ArchiveWriter& archive) {
    for (const std::string& file : DemoLevelFiles()) {
        if (!AddLevelFile(archive, file, MakeDemoLevel(file).File)) {
            return false;
        }
    }
    return true;
}

namespace {

// Whether the point of the level's side view lies in its floor, ceiling, walls or one of its parts.
bool SolidAt(const LevelPlan& plan, float x, float y) {
    if (y >= FloorTop || x < WallThickness || x > plan.Width - WallThickness || (plan.Ceiling && y <= CeilingBottom)) {
        return true;
    }
    for (const Part& part : plan.Parts) {
        if (x < part.Left || x > part.Right) {
            continue;
        }
        if (part.Kind == Feature::Platform) {
            if (y >= part.TopLeft && y <= part.TopRight) {
                return true;
            }
            continue;
        }
        const float t = (x - part.Left) / (part.Right - part.Left);
        // Bowls and humps as the straight line between their rims and their middle, near enough at this size.
        float top = part.TopLeft;
        if (part.Kind == Feature::Slope) {
            top = part.TopLeft + (part.TopRight - part.TopLeft) * t;
        } else if (part.Kind == Feature::Bowl || part.Kind == Feature::Hump) {
            top = part.TopLeft + (part.TopRight - part.TopLeft) * (1.0f - std::abs(2.0f * t - 1.0f));
        }
        if (y >= top) {
            return true;
        }
    }
    return false;
}

uint8_t Channel(uint32_t color, int32_t shift) {
    return static_cast<uint8_t>((color >> shift) & 0xFFu);
}

} // namespace

std::vector<uint8_t> DemoLevelPreview(size_t tableIndex) {
    const std::vector<LevelPlan> plans = Plans();
    if (tableIndex >= LevelTable.size() || tableIndex >= plans.size()) {
        return {};
    }
    const LevelPlan& plan = plans[tableIndex];
    const float worldHeight = FloorTop + FloorThickness;
    PictureData picture{PreviewWidth, PreviewHeight, 3, {}};
    picture.Pixels.reserve(static_cast<size_t>(PreviewWidth * PreviewHeight * 3));
    for (int32_t py = 0; py < PreviewHeight; ++py) {
        const float v = (static_cast<float>(py) + 0.5f) / static_cast<float>(PreviewHeight);
        for (int32_t px = 0; px < PreviewWidth; ++px) {
            const float u = (static_cast<float>(px) + 0.5f) / static_cast<float>(PreviewWidth);
            std::array<uint8_t, 3> rgb{};
            if (SolidAt(plan, u * plan.Width, v * worldHeight)) {
                // Earth, darker towards the bottom.
                const float shade = 1.0f - 0.4f * v;
                rgb = {static_cast<uint8_t>(120.0f * shade), static_cast<uint8_t>(92.0f * shade),
                       static_cast<uint8_t>(64.0f * shade)};
            } else {
                for (size_t c = 0; c < 3; ++c) {
                    const int32_t shift = 16 - 8 * static_cast<int32_t>(c);
                    const float top = Channel(plan.SkyTop, shift);
                    const float bottom = Channel(plan.SkyBottom, shift);
                    rgb[c] = static_cast<uint8_t>(top + (bottom - top) * v);
                }
            }
            picture.Pixels.insert(picture.Pixels.end(), rgb.begin(), rgb.end());
        }
    }
    return WriteJpegPicture(picture);
}

bool AddDemoLevelPreviews(ArchiveWriter& archive) {
    for (size_t i = 0; i < LevelTable.size(); ++i) {
        std::vector<uint8_t> picture = DemoLevelPreview(i);
        if (picture.empty() ||
            !archive.AddFile("Textures\\" + std::string(LevelTable[i].Preview), std::move(picture))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
