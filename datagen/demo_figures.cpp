/*
 * Builds six outline figures and writes each one to its own file. Ring and Square supply the
 * outline points, and Figure turns them into a record with texture coordinates and triangles. A
 * record's position in the list from DemoFigures is its figure number, from which DemoFigureFiles
 * and AddDemoFigures both form the file names, so the two agree.
 */
#include "datagen/demo_figures.h"

#include "datagen/object_group_writer.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace wx::datagen {

namespace {

constexpr const char* FigureTexture = "Wobbixs\\TourWobbixs\\wz_0_1.png";

// Points at increasing angles (clockwise on screen, Y down); radius(i) gives each point's distance.
template <typename Radius> std::vector<FigurePoint> Ring(int32_t points, float scaleY, Radius radius) {
    std::vector<FigurePoint> ring;
    for (int32_t i = 0; i < points; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / points;
        const double r = radius(i);
        // Rounded to 1/16 unit so that the files do not depend on the library's cosine.
        ring.push_back({static_cast<float>(std::round(r * std::cos(angle) * 16.0) / 16.0),
                        static_cast<float>(std::round(r * scaleY * std::sin(angle) * 16.0) / 16.0)});
    }
    return ring;
}

// A square of side 2 * half with perSide points on every side, clockwise from the top left corner.
std::vector<FigurePoint> Square(int32_t perSide, float half) {
    std::vector<FigurePoint> points;
    // Each side stops one step short of its far corner, which the next side adds, so no corner is
    // doubled: with perSide 5 and half 35 the step is 14, the top side runs from -35 to 21, and
    // the outline has 20 points.
    const float step = 2.0f * half / static_cast<float>(perSide);
    for (int32_t i = 0; i < perSide; ++i) {
        points.push_back({-half + step * static_cast<float>(i), -half});
    }
    for (int32_t i = 0; i < perSide; ++i) {
        points.push_back({half, -half + step * static_cast<float>(i)});
    }
    for (int32_t i = 0; i < perSide; ++i) {
        points.push_back({half - step * static_cast<float>(i), half});
    }
    for (int32_t i = 0; i < perSide; ++i) {
        points.push_back({-half, half - step * static_cast<float>(i)});
    }
    return points;
}

FigureRecord Figure(int32_t material, std::vector<FigurePoint> points) {
    FigureRecord record;
    record.Material = material;
    record.TexturePath = FigureTexture;
    // One extent for both axes keeps the skin's proportions, and starting at 1 rules out a
    // division by zero. The egg reaches 35 * 1.4 = 49 down, so its texture X covers only 0.143 to
    // 0.857.
    float extent = 1.0f;
    for (const FigurePoint& point : points) {
        extent = std::fmax(extent, std::fmax(std::fabs(point.X), std::fabs(point.Y)));
    }
    const int32_t n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n; ++i) {
        const FigurePoint& point = points[static_cast<size_t>(i)];
        record.TexCoords.push_back({0.5f + 0.5f * point.X / extent, 0.5f + 0.5f * point.Y / extent});
        // All triangles share the index -1, and the modulo joins the last point to the first: with
        // 20 points the last triangle is {-1, 19, 0}.
        record.Triangles.push_back({-1, i, (i + 1) % n});
    }
    record.Points = std::move(points);
    return record;
}

} // namespace

std::vector<FigureRecord> DemoFigures() {
    std::vector<FigureRecord> figures;
    figures.push_back(Figure(0, Ring(20, 1.0f, [](int32_t) { return 40.0; })));
    figures.push_back(Figure(1, Square(5, 35.0f)));
    figures.push_back(Figure(2, Ring(24, 1.0f, [](int32_t) { return 45.0; })));
    figures.push_back(Figure(3, Ring(16, 1.0f, [](int32_t) { return 30.0; })));
    figures.push_back(Figure(4, Ring(20, 1.4f, [](int32_t) { return 35.0; })));
    // The point count must be even, or two equal radii would meet where the ring closes; 20 points
    // give ten tips.
    FigureRecord star = Figure(5, Ring(20, 1.0f, [](int32_t i) { return i % 2 == 0 ? 50.0 : 30.0; }));
    star.Version = FigureOverlayVersion;
    star.Overlay.TexturePath = "Sky\\star.png";
    star.Overlay.Size = 120.0f;
    figures.push_back(std::move(star));
    return figures;
}

std::vector<std::string> DemoFigureFiles() {
    std::vector<std::string> files;
    const int32_t count = static_cast<int32_t>(DemoFigures().size());
    for (int32_t n = 0; n < count; ++n) {
        files.push_back(FigureFileName(n));
    }
    return files;
}

bool AddDemoFigures(ArchiveWriter& archive) {
    const std::vector<FigureRecord> figures = DemoFigures();
    for (size_t n = 0; n < figures.size(); ++n) {
        // The first failure ends the loop; files added before it are not taken back here.
        if (!archive.AddFile(FigureFileName(static_cast<int32_t>(n)), FigureFile({}, {figures[n]}))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
