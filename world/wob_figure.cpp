/*
 * Turns figure files into shape templates and lets a body take on such a template. LoadFile
 * unwraps the file frame and hands the first record to ReadFromStream, which checks the whole
 * record before it fills the points, texture coordinates and triangles and ends with BuildSprings.
 * On the body's side ApplyFigure copies rest positions and texture coordinates into the vertices
 * and blends the springs toward the figure's, and Morph repeats that with a factor chosen from its
 * countdown. Material, Count and Points must be in place before BuildSprings runs, since it reads
 * them.
 */
#include "world/wob_figure.h"

#include "core/det_math.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "media/tex_lib.h"
#include "tools/obj_lib.h"
#include "world/sets.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wx {

namespace {

// The group header of the object-group frame: a name and reserved bytes.
constexpr int32_t GroupHeaderReserved = 32;
// Stands where a figure count is expected and announces a header; the real count follows that
// header.
constexpr int32_t GroupHeaderCount = -1;

float Length(float dx, float dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Skipping does not fail the stream, so a record cut inside skipped bytes shows in the position.
bool Overran(const TMassFileStream& stream) {
    return stream.Failed() || stream.Position() > stream.Size();
}

// Both operands are made signed before subtracting, so a position past the end gives a negative
// number instead of wrapping to a huge one.
int64_t BytesLeft(const TMassFileStream& stream) {
    return static_cast<int64_t>(stream.Size()) - static_cast<int64_t>(stream.Position());
}

} // namespace

std::string FigureFilePath(int32_t n) {
    // The width is a minimum: 7 becomes "0007" and 12345 stays "12345". The longest 32-bit value
    // takes 11 characters with its sign, so 16 are enough.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04d", n);
    // The "Objects\" part is appended only in the fallback; the root of ObjLib is used as it
    // stands. With neither library present the path is relative and starts with "Objects\".
    const std::string root =
        ObjLib != nullptr ? ObjLib->Root() : (MassFile != nullptr ? MassFile->DataRoot() : std::string()) + "Objects\\";
    return root + "Figures\\" + digits + ".gms";
}

// Both materials begin as copies of the same fixed material and differ in the overlay's lighting.
// Without a material manager both pointers stay null, which is why ReadFromStream tests
// OverlayMaterial before using it.
TWobFigure::TWobFigure(TLevelMedia* level) : Level(level) {
    Trace(TraceWobFigure + 0);
    if (level != nullptr && level->Materials != nullptr) {
        TMaterialMan& manager = *level->Materials;
        BodyMaterial = manager.NewMaterial();
        BodyMaterial->Assign(&manager.FixedMaterials[5]);
        OverlayMaterial = manager.NewMaterial();
        OverlayMaterial->Assign(&manager.FixedMaterials[5]);
        OverlayMaterial->Lighting = 0;
    }
}

TWobFigure::~TWobFigure() {
    Trace(TraceWobFigure + 1);
}

bool TWobFigure::ReadFromStream(TMassFileStream& stream) {
    Trace(TraceWobFigure + 2);
    // Everything is read into locals first, so that a damaged record leaves the figure as it was.
    const int32_t material = stream.ReadIntegerValue();
    const int32_t n = stream.ReadIntegerValue();
    const int32_t t = stream.ReadIntegerValue();
    const int32_t textureIndex = stream.ReadIntegerValue();
    std::string texturePath;
    stream.ReadString(texturePath);
    const int32_t version = stream.ReadIntegerValue();
    // The version decides how many bytes come next, so a failed stream has to be caught before
    // branching on it.
    if (stream.Failed()) {
        return false;
    }
    std::string overlayPath;
    bool overlayOn = OverlayOn;
    int32_t overlayLayer = OverlayLayer;
    float overlaySize = OverlaySize;
    uint32_t overlayColor = OverlayColor;
    TMaterial overlayMaterial;
    if (version == FigureOverlayVersion) {
        stream.ReadString(overlayPath);
        overlayOn = stream.ReadByteValue() != 0;
        stream.ReadInteger(overlayLayer);
        stream.ReadSingle(overlaySize);
        stream.ReadColor(overlayColor);
        overlayMaterial.LoadFromStream(stream);
    }
    stream.Skip(FigureReservedBytes);
    // A point needs 16 bytes, four singles for X, Y, U and V, and a triangle needs 12, three
    // integers. With n = 10 and t = 10 at least 280 bytes must remain. The test stands before the
    // vectors are sized, so a damaged count cannot cause a large allocation, and the sum is
    // 64-bit.
    if (Overran(stream) || n < 0 || t < 0 || n > FigureMaxPoints || t > FigureMaxTriangles ||
        static_cast<int64_t>(n) * 16 + static_cast<int64_t>(t) * 12 > BytesLeft(stream)) {
        return false;
    }
    std::vector<TMyPoint> points(static_cast<size_t>(n));
    for (TMyPoint& point : points) {
        stream.ReadSingle(point.X);
        stream.ReadSingle(point.Y);
    }
    std::vector<TMyPoint> texCoords(static_cast<size_t>(n));
    for (TMyPoint& coord : texCoords) {
        stream.ReadSingle(coord.X);
        stream.ReadSingle(coord.Y);
    }
    std::vector<TFigureTriangle> triangles(static_cast<size_t>(t));
    for (TFigureTriangle& triangle : triangles) {
        stream.ReadInteger(triangle.A);
        stream.ReadInteger(triangle.B);
        stream.ReadInteger(triangle.C);
        // The centre's -1 passes; an index equal to n is already one too far. With n = 10 the
        // accepted range is -1 to 9.
        for (const int32_t index : {triangle.A, triangle.B, triangle.C}) {
            if (index < -1 || index >= n) {
                return false;
            }
        }
    }
    if (stream.Failed()) {
        return false;
    }

    Material = material;
    // The index gives a first choice, and a path that is not empty overrides it. Without a texture
    // library the figure keeps the texture it had.
    if (TexLib != nullptr) {
        Texture = TexLib->GetItem(textureIndex);
        if (!texturePath.empty()) {
            Texture = TexLib->GetTexture(texturePath);
        }
    }
    // A record of another version leaves the overlay fields untouched, and an empty overlay path
    // leaves the overlay texture untouched.
    if (version == FigureOverlayVersion) {
        if (!overlayPath.empty() && TexLib != nullptr) {
            OverlayTexture = TexLib->FindTexture(overlayPath);
        }
        OverlayOn = overlayOn;
        OverlayLayer = overlayLayer;
        OverlaySize = overlaySize;
        OverlayColor = overlayColor;
        if (OverlayMaterial != nullptr) {
            OverlayMaterial->AssignStates(overlayMaterial);
        }
    }
    SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        Points[static_cast<size_t>(i)].X = points[static_cast<size_t>(i)].X;
        Points[static_cast<size_t>(i)].Y = points[static_cast<size_t>(i)].Y;
    }
    TexCoords = std::move(texCoords);
    Triangles = std::move(triangles);
    TriangleCount = t;
    // Comes last because it reads Material for the elasticity and Count and Points for the
    // distances. It also recentres the points, so the stored positions may differ from those in
    // the record.
    BuildSprings();
    return true;
}

// The frame is a length, that many bytes to pass over, then a figure count, which may sit behind a
// group header. Later figures in the same file are not read.
bool TWobFigure::LoadFile(int32_t n) {
    Trace(TraceWobFigure + 3);
    const std::string path = FigureFilePath(n);
    if (!DataFileExists(path)) {
        return false;
    }
    TMassFileStream stream(path);
    const int32_t leading = stream.ReadIntegerValue();
    // The length is checked against what remains after the length field itself, so the skip cannot
    // leave the file.
    if (stream.Failed() || leading < 0 || leading > BytesLeft(stream)) {
        return false;
    }
    stream.Skip(leading);
    int32_t figures = stream.ReadIntegerValue();
    if (figures == GroupHeaderCount) {
        std::string name;
        stream.ReadString(name);
        stream.Skip(GroupHeaderReserved);
        figures = stream.ReadIntegerValue();
    }
    if (Overran(stream) || figures < 1) {
        return false;
    }
    return ReadFromStream(stream);
}

// Points added here are zero and have empty spring rows, and surviving rows keep their old length
// until BuildSprings runs. Triangles are not adjusted, so a caller that lowers the count has to
// replace them as well.
void TWobFigure::SetCount(int32_t n) {
    Trace(TraceWobFigure + 4);
    if (n < 0) {
        n = 0;
    }
    Count = n;
    Points.resize(static_cast<size_t>(n));
    TexCoords.resize(static_cast<size_t>(n));
}

void TWobFigure::GetBounds(TMyRect& rect) const {
    if (Points.empty()) {
        return;
    }
    // Starting from the first point rather than from zero keeps the origin out of the rectangle
    // when the points lie to one side of it. Top is the smallest Y.
    rect = {Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const TFigurePoint& point : Points) {
        rect.Left = std::fmin(rect.Left, point.X);
        rect.Right = std::fmax(rect.Right, point.X);
        rect.Top = std::fmin(rect.Top, point.Y);
        rect.Bottom = std::fmax(rect.Bottom, point.Y);
    }
}

// The centre is the plain mean of the points, not the centroid of the area. X values 0, 10 and 20
// have the mean 10 and become -10, 0 and 10. Both means are finished before a point moves.
void TWobFigure::CentrePoints() {
    Trace(TraceWobFigure + 5);
    if (Points.empty()) {
        return;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const TFigurePoint& point : Points) {
        sumX += point.X;
        sumY += point.Y;
    }
    const float n = static_cast<float>(Points.size());
    const float meanX = sumX / n;
    const float meanY = sumY / n;
    for (TFigurePoint& point : Points) {
        point.X = point.X - meanX;
        point.Y = point.Y - meanY;
    }
}

// Centring comes first: the distances would not change, but the angles and the mean half sizes are
// measured from the origin. The table holds Count by Count entries, so a pair appears in both
// points' rows.
void TWobFigure::BuildSprings() {
    Trace(TraceWobFigure + 6);
    CentrePoints();
    const float e = MaterialElasticity(Material);
    for (TFigurePoint& a : Points) {
        a.Springs.resize(static_cast<size_t>(Count));
        for (int32_t j = 0; j < Count; ++j) {
            const TFigurePoint& b = Points[static_cast<size_t>(j)];
            TSpring& spring = a.Springs[static_cast<size_t>(j)];
            spring.Rest = Length(a.X - b.X, a.Y - b.Y);
            // Stiffness falls with length: a rest length of 40 gives e, 80 gives half of it and 20
            // gives double. The zero case covers a point's entry for itself and two points at the
            // same place, which would otherwise divide by zero.
            spring.Stiffness = spring.Rest != 0.0f ? e * (40.0f / spring.Rest) : 0.0f;
        }
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (TFigurePoint& point : Points) {
        sumX += std::fabs(point.X);
        sumY += std::fabs(point.Y);
        // Y is negated because it grows downward: a point straight above the centre, at (0, -10),
        // gets +pi/2. TWobbix::UpdateAngle measures the live vertices the same way, and the two
        // must agree.
        point.Angle = static_cast<float>(DetAtan2(static_cast<double>(-point.Y), static_cast<double>(point.X)));
    }
    if (!Points.empty()) {
        MeanAbsX = sumX / static_cast<float>(Points.size());
        MeanAbsY = sumY / static_cast<float>(Points.size());
    }
}

void TWobFigure::AddTriangle(int32_t a, int32_t b, int32_t c) {
    Triangles.push_back({a, b, c});
    TriangleCount = static_cast<int32_t>(Triangles.size());
}

// Three points give (-1, 0, 1), (-1, 1, 2) and (-1, 2, 0); the modulo closes the ring. With Count
// 0 the loop body does not run, so there is no modulo by zero.
void TWobFigure::BuildFanTriangles() {
    Trace(TraceWobFigure + 7);
    Triangles.clear();
    for (int32_t i = 0; i < Count; ++i) {
        Triangles.push_back({-1, i, (i + 1) % Count});
    }
    TriangleCount = static_cast<int32_t>(Triangles.size());
}

// ---- The body's side of the figure ----

void TWobbix::SetFigure(int32_t n) {
    Trace(TraceWobFigure + 8);
    FigureId = n;
    // This replaces the template; the vertices take the new shape through ApplyFigure, which Morph
    // and PlaceAt call.
    Figure->LoadFile(n);
    ResetDamage();
}

// With equal counts and no force, only material, texture and per-vertex rest data are refreshed
// and the springs stay. Otherwise the springs move by factor toward the figure's: 1 takes them
// over, a smaller value goes part of the way.
void TWobbix::ApplyFigure(bool copyTexture, float factor, bool force) {
    Trace(TraceWobFigure + 9);
    TWobFigure& figure = *Figure;
    if (copyTexture) {
        Texture = figure.Texture;
        if (Texture != nullptr) {
            Texture->SetInUse(true);
        }
    }
    SetMaterial(figure.Material);
    const bool keep = figure.Count == Count && !force;
    if (!keep) {
        SizeFactor = 1.0f;
        if (figure.Count != Count) {
            SetVertexCount(figure.Count);
            // The material was copied before the ring changed: the new vertices take it too, rather than
            // zero friction and gravity, which would hold them still.
            SetMaterial(figure.Material);
        }
    }
    const int32_t points = std::min(figure.Count, static_cast<int32_t>(figure.Points.size()));
    const int32_t coords = static_cast<int32_t>(figure.TexCoords.size());
    // The mean texture coordinate serves the mesh's centre point, which has no vertex of its own.
    // Without coordinates the old centre value stays.
    if (coords > 0) {
        float sumU = 0.0f;
        float sumV = 0.0f;
        for (const TMyPoint& coord : figure.TexCoords) {
            sumU += coord.X;
            sumV += coord.Y;
        }
        CenterU = sumU / static_cast<float>(coords);
        CenterV = sumV / static_cast<float>(coords);
    }
    for (int32_t i = 0; i < Count && i < points; ++i) {
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        const TFigurePoint& point = figure.Points[static_cast<size_t>(i)];
        vertex.RestX = point.X;
        vertex.RestY = point.Y;
        vertex.RestRadius = std::sqrt(point.X * point.X + point.Y * point.Y);
        if (i < coords) {
            vertex.U = figure.TexCoords[static_cast<size_t>(i)].X;
            vertex.V = figure.TexCoords[static_cast<size_t>(i)].Y;
        }
        if (keep) {
            continue;
        }
        vertex.Springs.resize(static_cast<size_t>(Count));
        const int32_t row = std::min(Count, static_cast<int32_t>(point.Springs.size()));
        for (int32_t j = 0; j < row; ++j) {
            TSpring& spring = vertex.Springs[static_cast<size_t>(j)];
            const TSpring& target = point.Springs[static_cast<size_t>(j)];
            // A rest length of 10 with a target of 20 and a factor of 0.2 becomes 12, then 13.6 on
            // the next call. Entries that SetVertexCount added start from zero.
            spring.Rest += factor * (target.Rest - spring.Rest);
            spring.Stiffness += factor * (target.Stiffness - spring.Stiffness);
        }
    }
}

// Call with start true once, then with false for the later steps. MorphLeft is read here but not
// lowered.
void TWobbix::Morph(bool start) {
    Trace(TraceWobFigure + 10);
    if (start) {
        MorphLeft = MorphSteps;
        MorphTotal = MorphSteps;
        Texture = CurrentTexture();
    }
    const int32_t before = Count;
    float factor = 1.0f;
    // A total of 0 (a morph that was never started) takes the figure at once instead of dividing by 0.
    if (MorphTotal > 0) {
        // Early steps are small and depend on the total: with a total of 100 the factor is 0.03.
        // From 29 down to 1 a fixed fifth of the remaining difference is taken, and at 0 the
        // easing gets the argument 1.
        if (MorphLeft > 29) {
            factor = 3.0f / static_cast<float>(MorphTotal);
        } else if (MorphLeft >= 1) {
            factor = 0.2f;
        } else {
            factor = EaseIn(1.0f - static_cast<float>(MorphLeft) / static_cast<float>(MorphTotal));
        }
    }
    // Force is needed because the counts agree after the first step, and ApplyFigure would then
    // leave the springs alone.
    ApplyFigure(true, factor, true);
    // Keeps the blended rest lengths and derives the stiffness again from them and the body's own
    // elasticity.
    BuildSprings(true);
    SetVertexCount(Figure->Count);
    // New vertices would otherwise sit at the origin. Growing from 3 to 5 puts vertex 3 half a
    // unit right of and above vertex 2, and vertex 4 half a unit beyond that. Starting at 1 or
    // later guarantees a predecessor.
    for (int32_t i = std::max(before, 1); i < Count; ++i) {
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        const TWobbixVertex& previous = Vertices[static_cast<size_t>(i - 1)];
        vertex.X = previous.X + 0.5f;
        vertex.Y = previous.Y - 0.5f;
    }
    UpdateCentre();
}

} // namespace wx
