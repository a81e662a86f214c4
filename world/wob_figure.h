#pragma once
// The figure of a character: its shape template.
//
// A figure holds the rest positions of a body's vertices around the centre, their texture coordinates, the
// triangles of its mesh, its material and texture, an optional overlay picture and a complete spring table
// for its own shape. A body (TWobbix) owns one figure; it takes the figure's shape with ApplyFigure and
// moves toward it gradually with Morph (both in wob_figure.cpp). Figures are read from the figure files
// "Figures\NNNN.gms" below the object folder, whose frame is that of the object-group files.

#include "core/my_geometry.h"
#include "media/spline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

class TLevelMedia;
class TMassFileStream;
class TMaterial;
class TMyTexture;

// One entry of a spring row: the spring between the row's point and the entry's point.
struct TSpring {
    float Rest = 0.0f;
    // 0 when Rest is 0.
    float Stiffness = 0.0f;
};

struct TFigurePoint {
    // Rest position relative to the figure centre.
    float X = 0.0f;
    float Y = 0.0f;
    // One entry per point of the figure.
    std::vector<TSpring> Springs;
    // atan2(-Y, X): the point's rest direction.
    float Angle = 0.0f;
};

// A triangle of the figure's mesh; an index of -1 stands for the centre.
struct TFigureTriangle {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
};

// The version of the figure record that carries the overlay block.
constexpr int32_t FigureOverlayVersion = 1001;
constexpr int32_t FigureReservedBytes = 24;
// Figures are rings of a few dozen points; a record beyond these counts is damaged.
constexpr int32_t FigureMaxPoints = 4096;
constexpr int32_t FigureMaxTriangles = 3 * FigureMaxPoints;

class TWobFigure {
public:
    // level may be nullptr (then the figure has no materials from a material manager).
    explicit TWobFigure(TLevelMedia* level);
    ~TWobFigure();
    TWobFigure(const TWobFigure&) = delete;
    TWobFigure& operator=(const TWobFigure&) = delete;

    // Reads a figure record and rebuilds the springs. A damaged record (negative or oversized counts, a
    // record cut short, triangle indexes outside -1 .. N - 1) leaves the figure as it was and gives false;
    // true when the record was taken.
    bool ReadFromStream(TMassFileStream& stream);
    // Figure file n below the object folder: the object-group frame, then the first figure record. False,
    // the figure unchanged, when the file is missing, holds no figure or is damaged.
    bool LoadFile(int32_t n);

    // Count := n (negative counts as 0); Points and TexCoords resized.
    void SetCount(int32_t n);
    // The bounding rectangle of the points; rect unchanged without points.
    void GetBounds(TMyRect& rect) const;
    // Subtracts the mean X and mean Y from every point.
    void CentrePoints();
    // Centres the points, fills every spring row from the figure's own distances, sets MeanAbsX, MeanAbsY
    // and every point's Angle.
    void BuildSprings();
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    // Replaces the triangles by a fan from the centre: (-1, i, (i + 1) mod Count).
    void BuildFanTriangles();

    TLevelMedia* Level = nullptr;
    int32_t Material = 0;
    int32_t Count = 0;
    std::vector<TFigurePoint> Points;
    // (U, V) per point.
    std::vector<TMyPoint> TexCoords;
    TMyTexture* Texture = nullptr;
    // Owned by the level's material manager; nullptr without one.
    TMaterial* BodyMaterial = nullptr;
    TMyTexture* OverlayTexture = nullptr;
    bool OverlayOn = false;
    int32_t OverlayLayer = 1;
    float OverlaySize = 200.0f;
    uint32_t OverlayColor = 0xFFFFFFFFu;
    // Unlit; owned by the level's material manager; nullptr without one.
    TMaterial* OverlayMaterial = nullptr;
    std::vector<TFigureTriangle> Triangles;
    int32_t TriangleCount = 0;
    // Mean of |X| and of |Y| over the points: the figure's half size.
    float MeanAbsX = 0.0f;
    float MeanAbsY = 0.0f;
};

// The editor's figure curves. The level creates and frees one; nothing in play reads it, and the game has
// no editor, so the curves keep their default points.
class TWobFigureCreator {
public:
    TWobFigureCreator() = default;
    TWobFigureCreator(const TWobFigureCreator&) = delete;
    TWobFigureCreator& operator=(const TWobFigureCreator&) = delete;

    TSpline Curves[2];
};

// "Figures\" followed by n with at least four digits and ".gms", below the object folder root.
std::string FigureFilePath(int32_t n);

} // namespace wx
