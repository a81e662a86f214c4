/*
 * Builds the demo's meshes, mesh caches and frame animations in memory and hands them to an
 * archive. Objects() and Animations() are the tables the public functions loop over: the list
 * functions turn entries into paths, and AddDemoObjects turns the same entries into file contents.
 * Both tables are rebuilt on each call and must come out the same each time, or the lists would
 * name files the archive lacks.
 */
#include "datagen/demo_objects.h"

#include "datagen/demo_faces.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/object_group_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace wx::datagen {

namespace {

constexpr const char* ObjectFolder = "Objects\\Demo\\";
constexpr const char* AnimationFolder = "Objects\\Animations\\";

struct DemoObject {
    const char* Name;
    const char* Texture;
    // The outline runs clockwise on screen (Y down), the orientation the triangulation takes.
    std::vector<MeshPoint> Outline;
    // Goes to ObjectMeshFile alone. CacheFile ignores it and adds no points for it; both cached
    // objects have zero here.
    float MaxEdgeLength;
    // Decides both whether AddDemoObjects writes a ".cache" file and whether DemoCachedObjectFiles
    // lists the object. Set it only where the fan of CacheFile fits the outline.
    bool Cached;
};

std::vector<MeshPoint> Ellipse(int32_t points, float radiusX, float radiusY, float wobble) {
    std::vector<MeshPoint> outline;
    for (int32_t i = 0; i < points; ++i) {
        // Increasing angles run clockwise on screen, because Y grows downwards.
        const double angle = 2.0 * std::numbers::pi * i / points;
        // The radius steps through three sizes as i % 3 goes 0, 1, 2. With a wobble of 0.12 the
        // factors are 0.88, 1.0 and 1.12, so the rock's first point is 60 * 0.88 = 52.8, rounded
        // to 53.
        const double scale = 1.0 + wobble * ((i % 3) - 1);
        outline.push_back({static_cast<float>(std::round(radiusX * scale * std::cos(angle))),
                           static_cast<float>(std::round(radiusY * scale * std::sin(angle)))});
    }
    return outline;
}

std::vector<DemoObject> Objects() {
    return {
        {"rock", "Levels\\recfill.png", Ellipse(9, 60.0f, 45.0f, 0.12f), 0.0f, true},
        {"plank",
         "Levels\\x_glue1.png",
         {{-100.0f, -12.0f}, {100.0f, -12.0f}, {100.0f, 12.0f}, {-100.0f, 12.0f}},
         0.0f,
         true},
        {"blob", "Levels\\WaterBubble3.png", Ellipse(16, 40.0f, 40.0f, 0.0f), 30.0f, false},
    };
}

std::vector<uint8_t> ObjectFile(const DemoObject& object) {
    MeshSectionList sections;
    sections.WorkingOutline(object.Outline);
    // One flag per outline point, so the two lists keep the same length.
    sections.OutlineFlags(std::vector<uint8_t>(object.Outline.size(), 0));
    sections.Surface({});
    MeshTextureRecord texture;
    texture.Path = object.Texture;
    sections.Texture(texture);
    return ObjectMeshFile({{}, std::string(object.Name), std::nullopt}, sections, object.MaxEdgeLength);
}

// The cache of a convex outline: the outline points and the centre, a fan of triangles round the centre
// and a plain edge ring over the outline.
std::vector<uint8_t> CacheFile(const DemoObject& object) {
    MeshCacheContent content;
    const int32_t n = static_cast<int32_t>(object.Outline.size());
    content.Outline = object.Outline;
    content.OutlineFlags.assign(object.Outline.size(), 0);
    content.Vertices = object.Outline;
    // The centre goes in last and so gets index n. The origin has to lie inside the outline, which
    // holds because the shapes are laid out around it.
    content.Vertices.push_back({0.0f, 0.0f});
    for (int32_t i = 0; i < n; ++i) {
        // The modulo closes the fan: for the plank n is 4, and the last triangle is {4, 3, 0}.
        content.Triangles.push_back({n, i, (i + 1) % n});
        // Point, previous point, next point. Adding n before subtracting keeps the index from
        // going negative: with n = 4, point 0 gets neighbours 3 and 1.
        content.EdgeRing.push_back({i, (i + n - 1) % n, (i + 1) % n, 0.0f, 0.0f});
    }
    TypedWriter writer;
    WriteMeshCache(writer, content);
    return writer.Take();
}

// A pattern may use one or two integers; snprintf ignores a spare argument. Results over 95
// characters are cut off.
std::string Frame(const char* pattern, int32_t a, int32_t b) {
    char text[96];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

struct DemoAnimation {
    int32_t Number;
    FrameAnimRecord Record;
};

// The face animations (demo_faces.h), and beside them the animations the level's objects show: the
// houses run backwards (0051) and the quest arrow (0060).
std::vector<DemoAnimation> Animations() {
    std::vector<DemoAnimation> animations;
    for (DemoFaceAnimation& face : DemoFaceAnimations()) {
        animations.push_back({face.Number, std::move(face.Record)});
    }
    {
        FrameAnimRecord record;
        // Counts down from 9 to 0, which is what makes the houses run backwards: ten frames, half
        // a second at 20 per second.
        for (int32_t n = 9; n >= 0; --n) {
            record.Frames.push_back(Frame("Boosts\\Domky\\domek%d.png", n, 0));
        }
        record.FramesPerSecond = 20.0f;
        animations.push_back({51, record});
    }
    {
        FrameAnimRecord record;
        for (int32_t n = 0; n <= 4; ++n) {
            record.Frames.push_back(Frame("TourMenu\\SipkaQuest%d.png", n, 0));
        }
        record.FramesPerSecond = 8.0f;
        record.Looping = 1;
        record.Label = "arrow";
        animations.push_back({60, record});
    }
    return animations;
}

std::string AnimationFile(int32_t number) {
    char text[64];
    // Pads the number to four digits, so 51 gives "0051.gms", the name the quest level's speech
    // refers to.
    std::snprintf(text, sizeof(text), "%s%04d.gms", AnimationFolder, number);
    return text;
}

} // namespace

std::vector<std::string> DemoObjectFiles() {
    std::vector<std::string> files;
    for (const DemoObject& object : Objects()) {
        files.push_back(std::string(ObjectFolder) + object.Name + ".gms");
    }
    return files;
}

std::vector<std::string> DemoCachedObjectFiles() {
    std::vector<std::string> files;
    for (const DemoObject& object : Objects()) {
        if (object.Cached) {
            files.push_back(std::string(ObjectFolder) + object.Name + ".gms");
        }
    }
    return files;
}

std::vector<std::string> DemoAnimationFiles() {
    std::vector<std::string> files;
    for (const DemoAnimation& animation : Animations()) {
        files.push_back(AnimationFile(animation.Number));
    }
    return files;
}

bool AddDemoObjects(ArchiveWriter& archive) {
    for (const DemoObject& object : Objects()) {
        const std::string base = std::string(ObjectFolder) + object.Name;
        if (!archive.AddFile(base + ".gms", ObjectFile(object))) {
            return false;
        }
        // The cache shares the mesh's base name and differs only in extension. The first failed
        // add ends the function, and nothing here takes back files added before it.
        if (object.Cached && !archive.AddFile(base + ".cache", CacheFile(object))) {
            return false;
        }
    }
    for (const DemoAnimation& animation : Animations()) {
        if (!archive.AddFile(AnimationFile(animation.Number), FrameAnimFile({}, animation.Record))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
