// Triangulation, refinement and the mesh builders.
//
// Triangulation clips ears off the working outline. Before every clip the remaining ring is put in order of
// the squared length of the diagonal each ear would create, visiting the ring from the item clipped last;
// the first acceptable ear in that order is clipped. The order is defined by insertion (an item not longer
// than the present first goes to the front, any other after the items not longer than itself). That list
// is always sorted, so it is produced here by ordering on the key with a tie-break that gives the same
// list: among equal keys, the items that went to the front come first, latest first, then the others in
// visiting order. Level geometry and its collision edges come from this, so every peer must clip the same
// ears.
//
// Refinement splits triangle edges longer than the maximum at their midpoints until none is left; the
// midpoint is looked up by its exact coordinates, so neighbouring triangles share it, and a split outline
// edge gains an edge-ring entry between its ends. Midpoints are computed in double and stored as Singles.
//
// Every builder keeps the triangle indexes within the 16-bit range the GPU copies use: a builder whose
// vertices would not fit refuses to build, and refinement stops at the cap.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/materials.h"
#include "media/mesh.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace wx {

namespace {

// Vertices a 16-bit triangle index can address.
constexpr int64_t MaxIndexedVertices = 32768;
// Bounds the clipping loop of the triangulation.
constexpr int32_t TriangulationStepLimit = 100000;
constexpr double TwoPi = 6.283185307179586;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;

// Narrows each index to 16 bits without a check of its own. The value survives as long as it is at
// most 32767, the last index of a mesh with 32768 vertices, so callers limit their vertex count
// before they come here.
TMeshTriangle MakeTriangle(int32_t a, int32_t b, int32_t c) {
    return {static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)};
}

// Differences and squares are taken in double and rounded to a Single once at the end. Ties
// between clipping keys are judged on these rounded values, so a change of precision here can
// change which ear is clipped.
float SquaredDistance(const TMyPoint& a, const TMyPoint& b) {
    const double dx = static_cast<double>(a.X) - static_cast<double>(b.X);
    const double dy = static_cast<double>(a.Y) - static_cast<double>(b.Y);
    return static_cast<float>(dx * dx + dy * dy);
}

float EdgeLength(const TMyPoint& a, const TMyPoint& b) {
    const double dx = static_cast<double>(a.X) - static_cast<double>(b.X);
    const double dy = static_cast<double>(a.Y) - static_cast<double>(b.Y);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// One point of the ring being clipped; items are indexed by their outline point.
struct TClipItem {
    // Links are indexes into the item array, which are also outline indexes. A clipped item keeps
    // its old links but can no longer be reached from the ring.
    int32_t Next = 0;
    int32_t Previous = 0;
    // Squared distance from this point to the one two places ahead in the remaining ring, which is
    // the diagonal left behind if the point between them is clipped.
    float Key = 0.0f;
};

// The place of an item in the order of one clipping step.
struct TClipCandidate {
    float Key = 0.0f;
    // 0 for an item that went to the front, 1 for one placed behind its equals.
    int32_t Group = 0;
    // Within group 0 the later visits come first, within group 1 the earlier ones.
    int32_t Sequence = 0;
    int32_t Item = 0;
};

// A strict ordering as the heap functions need. Two candidates of one step never compare equal,
// because each visit gives a different sequence number within its group, so the result does not
// depend on how the library arranges ties.
bool CandidateBefore(const TClipCandidate& a, const TClipCandidate& b) {
    if (a.Key != b.Key) {
        return a.Key < b.Key;
    }
    if (a.Group != b.Group) {
        return a.Group < b.Group;
    }
    return a.Sequence < b.Sequence;
}

// The standard heap functions keep the greatest element on top. With the comparison turned around,
// the top is the candidate that comes first in the clipping order.
bool CandidateAfter(const TClipCandidate& a, const TClipCandidate& b) {
    return CandidateBefore(b, a);
}

// A key that is not a number would make the order undefined; it sorts behind every other.
float OrderKey(float key) {
    // A key replaced by infinity ties with one that really is infinite, and such ties are then
    // settled by group and sequence like any others.
    return std::isnan(key) ? std::numeric_limits<float>::infinity() : key;
}

// Tests the triangle of three successive ring points, where ib is the point that would be clipped
// off. It must not be flat along an axis, must not turn the positive way seen from any corner, and
// must hold no other outline point.
bool EarIsAcceptable(std::span<const TMyPoint> outline, int32_t ia, int32_t ib, int32_t ic) {
    const TMyPoint& a = outline[static_cast<size_t>(ia)];
    const TMyPoint& b = outline[static_cast<size_t>(ib)];
    const TMyPoint& c = outline[static_cast<size_t>(ic)];
    if (a.Y == b.Y && b.Y == c.Y) {
        return false;
    }
    if (a.X == b.X && b.X == c.X) {
        return false;
    }
    // The same turn is asked from all three corners, and one positive answer is enough to reject
    // the ear. The outline therefore has to run in the direction for which these tests answer no.
    if (IsPositiveTurn(a, b, c) || IsPositiveTurn(b, c, a) || IsPositiveTurn(c, a, b)) {
        return false;
    }
    // The bounding box is a cheap filter before the triangle test. Its limits are inclusive, so a
    // point lying exactly on the box border still goes on to PointInTriangle.
    const float left = std::min({a.X, b.X, c.X});
    const float right = std::max({a.X, b.X, c.X});
    const float top = std::min({a.Y, b.Y, c.Y});
    const float bottom = std::max({a.Y, b.Y, c.Y});
    // Points already clipped take part too: an ear may not swallow any point of the outline.
    const int32_t n = static_cast<int32_t>(outline.size());
    for (int32_t j = 0; j < n; ++j) {
        // Corners are skipped by index, not by position. Another outline point with the same
        // coordinates as a corner is still tested.
        if (j == ia || j == ib || j == ic) {
            continue;
        }
        const TMyPoint& p = outline[static_cast<size_t>(j)];
        if (p.X < left || p.X > right || p.Y < top || p.Y > bottom) {
            continue;
        }
        if (PointInTriangle(a, b, c, p)) {
            return false;
        }
    }
    return true;
}

// Exact-coordinate lookup of the source vertices for refinement; the entry is the highest index with those
// coordinates, which is what a search from the last vertex down finds. Both zeros count as one.
class TVertexLookup {
public:
    using TKey = std::pair<uint32_t, uint32_t>;

    // A NaN equals nothing, not even itself, so a point that has one is neither stored nor found.
    // Comparing bit patterns without this test could match two such points.
    static bool Keyed(const TMyPoint& p) { return !std::isnan(p.X) && !std::isnan(p.Y); }
    // Once negative zero is folded into zero, two coordinates that are not NaN have equal bits
    // exactly when they are equal as numbers. The bits also give the map a strict order, though
    // that order is not the numeric one.
    static TKey KeyOf(const TMyPoint& p) {
        const float x = p.X == 0.0f ? 0.0f : p.X;
        const float y = p.Y == 0.0f ? 0.0f : p.Y;
        return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y)};
    }

    void Add(const TMyPoint& p, int32_t index) {
        if (Keyed(p)) {
            // Assignment replaces an earlier entry with the same coordinates. Adding vertices in
            // ascending index order is what makes the highest index win.
            Entries[KeyOf(p)] = index;
        }
    }
    int32_t Find(const TMyPoint& p) const {
        if (!Keyed(p)) {
            return -1;
        }
        const auto found = Entries.find(KeyOf(p));
        return found == Entries.end() ? -1 : found->second;
    }

private:
    std::map<TKey, int32_t> Entries;
};

// The texture-coordinate rectangle of a texture (the unit square without one).
struct TTexRect {
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 1.0f;
    float V1 = 1.0f;
    TMyPoint Centre{0.5f, 0.5f};
};

TTexRect TextureRect(TMyTexture* texture) {
    TTexRect rect;
    if (texture == nullptr) {
        return rect;
    }
    // The frame is computed when the texture loads; the geometry is built whatever the load gives.
    texture->Load();
    rect.U0 = texture->Frame.Origin.X;
    rect.V0 = texture->Frame.Origin.Y;
    // Extent is used as the far corner of the rectangle, not as a width and height: the builders
    // interpolate from U0 to U1 and from V0 to V1.
    rect.U1 = texture->Frame.Extent.X;
    rect.V1 = texture->Frame.Extent.Y;
    rect.Centre = texture->Frame.Centre;
    return rect;
}

// a + (b - a) * i / n, rounded once.
float Spaced(float a, float b, int32_t i, int32_t n) {
    // Multiplies before dividing, all in double. From 10 to 20 with i = 1 and n = 4 this is 10 + 1
    // * 10 / 4 = 12.5. The divisor n must not be zero, which the builders ensure by refusing fewer
    // than one row or column.
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(i) *
                                                           (static_cast<double>(b) - static_cast<double>(a)) /
                                                           static_cast<double>(n));
}

uint32_t Channel(uint32_t colour, int32_t shift) {
    return (colour >> shift) & 0xFFu;
}

// The character's triangles with -1 standing for the centre vertex (index n); triangles that name any
// other vertex outside the mesh are left out.
void TakeCharacterTriangles(std::span<const TMeshTriangle> source, int32_t n, std::vector<TMeshTriangle>& target) {
    target.clear();
    target.reserve(source.size());
    // With n = 12 an index of -1 becomes 12, the centre vertex. An index of -2 stays negative and
    // 13 is past the centre, so the test below drops a triangle that has either of them.
    const auto resolve = [n](int16_t index) { return index == -1 ? n : static_cast<int32_t>(index); };
    for (const TMeshTriangle& triangle : source) {
        const int32_t a = resolve(triangle.A);
        const int32_t b = resolve(triangle.B);
        const int32_t c = resolve(triangle.C);
        if (a < 0 || b < 0 || c < 0 || a > n || b > n || c > n) {
            continue;
        }
        target.push_back(MakeTriangle(a, b, c));
    }
}

// The character's texture coordinates, one per vertex; missing ones read as (0, 0).
void TakeCharacterTexCoords(std::span<const TMyPoint> source, int32_t count, TMesh& mesh) {
    // The mesh ends up with exactly count coordinates whatever the source holds: a short source is
    // padded and the surplus of a long one is ignored.
    mesh.SetUVCount(count);
    for (int32_t i = 0; i < count; ++i) {
        mesh.UVs[static_cast<size_t>(i)] =
            static_cast<size_t>(i) < source.size() ? source[static_cast<size_t>(i)] : TMyPoint{0.0f, 0.0f};
    }
}

} // namespace

// ---- Triangulation ----

bool TMesh::Triangulate() {
    // Fills the vertices, the edge ring and the triangles from Outline, clipping one ear per pass
    // until n - 2 triangles exist. If no ear is acceptable it returns false with these arrays
    // already replaced and the bounds not updated, so the caller must look at the result before
    // using the mesh.
    Trace(TraceMeshBuild + 0);
    const int32_t n = static_cast<int32_t>(Outline.size());
    if (n < 3 || n > MaxIndexedVertices) {
        return false;
    }
    const std::span<const TMyPoint> outline(Outline);
    float originX = 0.0f;
    float originY = 0.0f;
    PointsCentroid(outline, originX, originY);
    // The centroid is only recorded as the origin. The vertices below are copied from the outline
    // unshifted.
    Origin = {originX, originY};

    std::vector<TClipItem> items(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TClipItem& item = items[static_cast<size_t>(i)];
        item.Next = (i + 1) % n;
        item.Previous = (i + n - 1) % n;
        // In the untouched ring the point two ahead is simply i + 2, wrapped. For the unit square
        // (0,0), (1,0), (1,1), (0,1) item 0 is measured against item 2 and gets the key 2.
        item.Key = SquaredDistance(Outline[static_cast<size_t>(i)], Outline[static_cast<size_t>((i + 2) % n)]);
    }
    // Finds the point two ahead through the links, not by index arithmetic, because clipped points
    // leave gaps. It must therefore run after the links have been changed.
    const auto recomputeKey = [&](int32_t i) {
        TClipItem& item = items[static_cast<size_t>(i)];
        const int32_t twoAhead = items[static_cast<size_t>(item.Next)].Next;
        item.Key = SquaredDistance(Outline[static_cast<size_t>(i)], Outline[static_cast<size_t>(twoAhead)]);
    };

    SourceVertices = Outline;
    DeformedVertices = SourceVertices;
    // At this stage entry i of the ring belongs to vertex i and the map is the identity.
    // Refinement depends on this map to tell outline edges from inner ones, and appends its own
    // entries after these.
    EdgeRing.assign(static_cast<size_t>(n), TMeshEdge{});
    VertexEdgeMap.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TMeshEdge& edge = EdgeRing[static_cast<size_t>(i)];
        edge.Vertex = i;
        edge.Previous = (i + n - 1) % n;
        edge.Next = (i + 1) % n;
        VertexEdgeMap[static_cast<size_t>(i)] = i;
    }
    // Cutting a simple polygon into triangles gives two fewer than it has points: 5 points give 3
    // triangles. The return value compares the number produced with this.
    const int32_t wanted = n - 2;
    Triangles.assign(static_cast<size_t>(wanted), TMeshTriangle{});

    int32_t current = 0;
    int32_t produced = 0;
    int32_t remaining = n;
    std::vector<TClipCandidate> order;
    order.reserve(static_cast<size_t>(n));
    // A pass either clips an ear or returns, and at most 32768 points are accepted, so a run needs
    // no more than 32766 passes and stays below the limit.
    for (int32_t step = 0; step < TriangulationStepLimit;) {
        ++step;
        order.clear();
        float frontKey = 0.0f;
        int32_t item = current;
        // Keys 5, 3, 3, 7, 5 in visiting order show the grouping. Visits 0, 1 and 2 go to the
        // front as group 0, visits 3 and 4 are group 1. Sorted, this gives visits 2, 1, 0, 4, 3,
        // the same list that inserting them one by one would build.
        for (int32_t visit = 0; visit < remaining; ++visit) {
            const float key = OrderKey(items[static_cast<size_t>(item)].Key);
            // frontKey is the key at the head of the imagined list, which is also the smallest
            // seen so far. The comparison includes equality because an item as long as the first
            // one goes in front of it.
            if (visit == 0 || key <= frontKey) {
                frontKey = key;
                order.push_back({key, 0, -visit, item});
            } else {
                order.push_back({key, 1, visit, item});
            }
            item = items[static_cast<size_t>(item)].Next;
        }
        // Usually the first ear in the order is taken, so the order is only produced as far as needed.
        std::make_heap(order.begin(), order.end(), CandidateAfter);
        int32_t chosen = -1;
        for (auto end = order.end(); end != order.begin(); --end) {
            // Moves the earliest remaining candidate to the slot before end. If its ear is
            // rejected, it stays there while the heap shrinks by one, so the next turn gets the
            // following candidate without sorting the whole ring.
            std::pop_heap(order.begin(), end, CandidateAfter);
            const int32_t a = (end - 1)->Item;
            const int32_t b = items[static_cast<size_t>(a)].Next;
            const int32_t c = items[static_cast<size_t>(b)].Next;
            if (EarIsAcceptable(outline, a, b, c)) {
                chosen = a;
                break;
            }
        }
        if (chosen < 0) {
            return false;
        }
        // The middle point of the ear leaves the ring. If ear (1, 2, 3) is clipped, 1 links
        // directly to 3 and point 2 is out of reach from then on.
        const int32_t b = items[static_cast<size_t>(chosen)].Next;
        const int32_t c = items[static_cast<size_t>(b)].Next;
        Triangles[static_cast<size_t>(produced)] = MakeTriangle(chosen, b, c);
        ++produced;
        items[static_cast<size_t>(chosen)].Next = c;
        items[static_cast<size_t>(c)].Previous = chosen;
        --remaining;
        // Two keys can change when a point goes: that of the chosen item, whose neighbour is new,
        // and that of the item before it, whose point two ahead is new. After clipping (1, 2, 3)
        // from 0 to 4, item 1 is measured to 4 and item 0 to 3. The item before those still looks
        // at the chosen item and keeps its key.
        recomputeKey(chosen);
        recomputeKey(items[static_cast<size_t>(chosen)].Previous);
        // The next visit starts here. The starting point decides the groups and sequence numbers,
        // and with them which of two equal keys wins, so it is part of the result.
        current = chosen;
        if (items[static_cast<size_t>(chosen)].Next == chosen || produced >= wanted) {
            break;
        }
    }
    UpdateBounds();
    UpdateSourceBounds();
    return produced == wanted;
}

// ---- Refinement ----

void TMesh::Refine(float maxEdgeLength) {
    // Works on SourceVertices and Triangles in place, and afterwards rebuilds what depends on the
    // vertex count. A maximum of zero or less leaves the mesh untouched.
    Trace(TraceMeshBuild + 1);
    if (maxEdgeLength <= 0.0f) {
        return;
    }
    MaxEdgeLength = maxEdgeLength;
    const int32_t startCount = static_cast<int32_t>(SourceVertices.size());
    // One entry per vertex, so that the entries of new vertices line up with them.
    VertexEdgeMap.resize(SourceVertices.size(), -1);
    TVertexLookup lookup;
    // Ascending order matters: for vertices with equal coordinates the last one added stays in the
    // lookup.
    for (int32_t i = 0; i < startCount; ++i) {
        lookup.Add(SourceVertices[static_cast<size_t>(i)], i);
    }
    // Gives the ring entry of a vertex, or -1 if it has none or the stored number lies outside the
    // ring. The caller can index EdgeRing without checking again.
    const auto ringEntry = [this](int32_t vertex) {
        const int32_t entry = VertexEdgeMap[static_cast<size_t>(vertex)];
        return entry >= 0 && entry < static_cast<int32_t>(EdgeRing.size()) ? entry : -1;
    };
    const auto linkedAfter = [this](int32_t from, int32_t to) {
        return EdgeRing[static_cast<size_t>(from)].Next == to;
    };

    bool capped = false;
    // Splits triangle t at its longest edge; false when it needs no split or cannot be split.
    const auto split = [&](size_t t) {
        // Copied by value, because the triangle is changed and the array may be moved by the
        // append further down while these corners are still needed.
        const TMeshTriangle triangle = Triangles[t];
        const int32_t vertexCount = static_cast<int32_t>(SourceVertices.size());
        const std::array<int32_t, 3> corner = {triangle.A, triangle.B, triangle.C};
        for (const int32_t index : corner) {
            if (index < 0 || index >= vertexCount) {
                return false;
            }
        }
        std::array<float, 3> lengths{};
        for (size_t e = 0; e < 3; ++e) {
            // Length e belongs to the edge from corner e to the one after it, so the corner
            // opposite is e + 2, wrapped. The split below depends on this numbering.
            lengths[e] = EdgeLength(SourceVertices[static_cast<size_t>(corner[e])],
                                    SourceVertices[static_cast<size_t>(corner[(e + 1) % 3])]);
        }
        float longest = lengths[0];
        if (lengths[1] > longest) {
            longest = lengths[1];
        }
        if (lengths[2] > longest) {
            longest = lengths[2];
        }
        if (longest < maxEdgeLength) {
            return false;
        }
        for (size_t e = 0; e < 3; ++e) {
            // Strictly greater, so an edge exactly as long as the maximum is kept. Among equally
            // long edges the first is split, and a later one gets its turn only if the midpoint of
            // the earlier one falls on one of its ends.
            if (lengths[e] != longest || !(lengths[e] > maxEdgeLength)) {
                continue;
            }
            const int32_t x = corner[e];
            const int32_t y = corner[(e + 1) % 3];
            const int32_t z = corner[(e + 2) % 3];
            // The ends are copies, not references, because adding the midpoint to SourceVertices
            // may move the storage.
            const TMyPoint px = SourceVertices[static_cast<size_t>(x)];
            const TMyPoint py = SourceVertices[static_cast<size_t>(y)];
            const TMyPoint mid{static_cast<float>(static_cast<double>(px.X) +
                                                  (static_cast<double>(py.X) - static_cast<double>(px.X)) * 0.5),
                               static_cast<float>(static_cast<double>(px.Y) +
                                                  (static_cast<double>(py.Y) - static_cast<double>(px.Y)) * 0.5)};
            // Ends too close for a Single between them: splitting would give the same edge again.
            if ((mid.X == px.X && mid.Y == px.Y) || (mid.X == py.X && mid.Y == py.Y)) {
                continue;
            }
            int32_t m = lookup.Find(mid);
            if (m < 0) {
                // The cap counts only when a new vertex is needed; a split that finds its midpoint
                // in the lookup still goes ahead. Setting capped ends the whole refinement, so
                // some edges may stay longer than the maximum.
                if (vertexCount >= MeshMaxVertices) {
                    capped = true;
                    return false;
                }
                m = vertexCount;
                SourceVertices.push_back(mid);
                lookup.Add(mid, m);
                int32_t mapped = -1;
                const int32_t ex = ringEntry(x);
                const int32_t ey = ringEntry(y);
                // Both ends being on the ring is not enough, since an inner diagonal may also join
                // two outline points. The edge lies on the outline only if one entry links
                // directly to the other; otherwise the midpoint gets -1.
                if (ex >= 0 && ey >= 0) {
                    int32_t before = -1;
                    int32_t after = -1;
                    if (linkedAfter(ex, ey)) {
                        before = ex;
                        after = ey;
                    } else if (linkedAfter(ey, ex)) {
                        // A ring turned around: the new entry still goes between the two.
                        before = ey;
                        after = ex;
                    }
                    if (before >= 0) {
                        mapped = static_cast<int32_t>(EdgeRing.size());
                        // Inserts as in a doubly linked list. Splitting the edge between entries 0
                        // and 1 of a ring of four appends entry 4 with previous 0 and next 1, then
                        // points entry 0 forward and entry 1 back to it. Ring order follows the
                        // links from now on, not the array positions.
                        EdgeRing.push_back({m, before, after, 0.0f, 0.0f});
                        EdgeRing[static_cast<size_t>(before)].Next = mapped;
                        EdgeRing[static_cast<size_t>(after)].Previous = mapped;
                    }
                }
                // Pushed for inner midpoints too, so that the map keeps one entry per vertex and
                // position m belongs to vertex m.
                VertexEdgeMap.push_back(mapped);
            }
            // The midpoint takes the slot of the edge's end; the other half is appended.
            TMeshTriangle& kept = Triangles[t];
            const int16_t mid16 = static_cast<int16_t>(m);
            // Triangle (x, y, z) becomes (x, m, z) and (m, y, z), both turning the same way as
            // before. For e = 1 the edge runs from B to C, so C is replaced and (A, B, m) is the
            // first half, merely written from another corner.
            if (e == 0) {
                kept.B = mid16;
            } else if (e == 1) {
                kept.C = mid16;
            } else {
                kept.A = mid16;
            }
            // The append may move the array, so the reference to the kept half must not be used
            // after this line.
            Triangles.push_back(MakeTriangle(m, y, z));
            return true;
        }
        return false;
    };

    // The index stays put after a split, so the kept half is tested again at once, and the
    // appended halves are reached later because the size is read anew each time. With a maximum of
    // 3, an edge of 10 goes to 5 and then to 2.5.
    size_t t = 0;
    while (t < Triangles.size() && !capped) {
        if (!split(t)) {
            ++t;
        }
    }

    for (int32_t& entry : VertexEdgeMap) {
        if (entry < 0 || entry >= static_cast<int32_t>(EdgeRing.size())) {
            entry = -1;
        }
    }
    // The vertex count has grown, so the deformed copy starts again from the source positions and
    // any earlier deformation is dropped. The outline, texture coordinates and colours are then
    // redone for the new set of vertices.
    DeformedVertices = SourceVertices;
    OutlineFromEdgeRing();
    ComputeUVs();
    SetColourCount(static_cast<int32_t>(SourceVertices.size()));
}

// ---- Grids over a texture ----

bool TMesh::BuildFullGrid(int32_t columns, int32_t rows) {
    Trace(TraceMeshBuild + 2);
    if (Texture == nullptr || columns < 1 || rows < 1) {
        return false;
    }
    // Calculated in 64 bits so that large arguments cannot overflow before the test. A grid of 180
    // by 180 cells has 32761 points and fits; 181 by 181 has 33124 and is refused before the mesh
    // is changed.
    const int64_t points = (static_cast<int64_t>(columns) + 1) * (static_cast<int64_t>(rows) + 1);
    if (points > MaxIndexedVertices) {
        return false;
    }
    GridColumns = columns;
    GridRows = rows;
    Texture->Load();
    const double width = static_cast<double>(Texture->UsedWidth);
    const double height = static_cast<double>(Texture->UsedHeight);
    // A row holds one point more than there are columns, and point (i, j) is vertex j * stride +
    // i. With 3 columns the stride is 4 and point (2, 1) is vertex 6.
    const int32_t stride = columns + 1;
    SourceVertices.clear();
    SourceVertices.reserve(static_cast<size_t>(points));
    for (int32_t j = 0; j <= rows; ++j) {
        for (int32_t i = 0; i <= columns; ++i) {
            // The fraction is formed first, so the last column has i / columns equal to exactly 1
            // and lands on the full width. The same holds for the last row and the height.
            SourceVertices.push_back({static_cast<float>(static_cast<double>(i) / static_cast<double>(columns) * width),
                                      static_cast<float>(static_cast<double>(j) / static_cast<double>(rows) * height)});
        }
    }
    Triangles.clear();
    Triangles.reserve(static_cast<size_t>(2 * columns * rows));
    // Triangles are listed column by column although the vertices run row by row. Each cell is cut
    // from its upper right to its lower left corner: with 3 columns the first cell gives (0, 1, 4)
    // and (4, 1, 5).
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t upperLeft = j * stride + i;
            const int32_t lowerLeft = upperLeft + stride;
            Triangles.push_back(MakeTriangle(upperLeft, upperLeft + 1, lowerLeft));
            Triangles.push_back(MakeTriangle(lowerLeft, upperLeft + 1, lowerLeft + 1));
        }
    }
    if (!Colours.empty()) {
        EnsureColours(false);
    }
    UpdateBounds();
    UpdateSourceBounds();
    return true;
}

bool TMesh::BuildGridFromTexture(int32_t columns, int32_t rows) {
    Trace(TraceMeshBuild + 3);
    if (Texture == nullptr || columns < 1 || rows < 1) {
        return false;
    }
    // A texture in a crop group gets the complete grid and its clear cells are not consulted. The
    // other function repeats the size checks and stores the grid dimensions itself.
    if (Texture->CropGroup) {
        return BuildFullGrid(columns, rows);
    }
    const int64_t points = (static_cast<int64_t>(columns) + 1) * (static_cast<int64_t>(rows) + 1);
    if (points > MaxIndexedVertices) {
        return false;
    }
    GridColumns = columns;
    GridRows = rows;
    Texture->Load();
    const double width = static_cast<double>(Texture->UsedWidth);
    const double height = static_cast<double>(Texture->UsedHeight);
    const TClear_Tex_Fragments* clear = Texture->GetClearCells(columns, rows);
    // Missing information counts as not clear. Without a table, or past its end, the triangle is
    // kept.
    const auto isClear = [clear](size_t entry) {
        return clear != nullptr && entry < clear->Clear.size() && clear->Clear[entry];
    };
    const int32_t stride = columns + 1;
    // Maps a grid position to its vertex number, with -1 for a point that no kept triangle has
    // used so far. This is how neighbouring triangles come to share a vertex.
    std::vector<int32_t> created(static_cast<size_t>(points), -1);
    SourceVertices.clear();
    // Grid vertex (i, j) exists once a kept triangle uses it, numbered in order of first use.
    const auto vertex = [&](int32_t i, int32_t j) {
        int32_t& index = created[static_cast<size_t>(j * stride + i)];
        if (index < 0) {
            index = static_cast<int32_t>(SourceVertices.size());
            SourceVertices.push_back({static_cast<float>(static_cast<double>(i) / static_cast<double>(columns) * width),
                                      static_cast<float>(static_cast<double>(j) / static_cast<double>(rows) * height)});
        }
        return index;
    };
    Triangles.clear();
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            // The table holds two flags per cell, row by row, the upper left triangle first. With
            // 4 columns, cell i = 1, j = 2 has entries 2 * (2 * 4 + 1) = 18 and 19.
            const size_t entry = 2 * (static_cast<size_t>(j) * static_cast<size_t>(columns) + static_cast<size_t>(i));
            if (!isClear(entry)) {
                // The three corners are fetched in separate statements because fetching may create
                // a vertex. As arguments of one call their order of evaluation would be up to the
                // compiler, and the numbering with it.
                const int32_t a = vertex(i, j);
                const int32_t b = vertex(i + 1, j);
                const int32_t c = vertex(i, j + 1);
                Triangles.push_back(MakeTriangle(a, b, c));
            }
            if (!isClear(entry + 1)) {
                const int32_t a = vertex(i, j + 1);
                const int32_t b = vertex(i + 1, j);
                const int32_t c = vertex(i + 1, j + 1);
                Triangles.push_back(MakeTriangle(a, b, c));
            }
        }
    }
    if (!Colours.empty()) {
        EnsureColours(false);
    }
    // If every triangle is clear, the mesh ends up without vertices or triangles and the result is
    // still true.
    UpdateBounds();
    UpdateSourceBounds();
    return true;
}

// ---- Strips ----

bool TMesh::BuildStrip(std::span<const TMyPoint> points, bool flip, std::span<const float> offsets,
                       std::span<const float> widths, TMyTexture* texture, float width, float textureLengthScale,
                       float baseOffset) {
    // Builds a closed band along the points from count + 1 cross sections with three vertices
    // each: near edge, far edge and the centre of the quad that follows. The last section repeats
    // the position of the first so that the texture can run on to the end. Four points give 15
    // vertices and 16 triangles.
    Trace(TraceMeshBuild + 4);
    const int64_t count64 = static_cast<int64_t>(points.size());
    // Up to 10921 points fit, giving 32766 vertices. One more would need 32769.
    if (count64 < 1 || 3 * count64 + 3 > MaxIndexedVertices) {
        return false;
    }
    const int32_t count = static_cast<int32_t>(count64);
    const int32_t vertexCount = 3 * count + 3;
    SetVertexCount(vertexCount);
    SetUVCount(vertexCount);
    SetTriangleCount(4 * count);
    if (!Colours.empty()) {
        SetColourCount(vertexCount);
    }
    SetTexture(texture);
    float top = 0.0f;
    float bottom = 1.0f;
    if (texture != nullptr) {
        texture->Load();
        top = texture->Frame.Origin.Y;
        bottom = texture->Frame.Extent.Y;
    }
    TextureFromSource = true;
    if (flip) {
        std::swap(top, bottom);
    }
    // In C++ the remainder of a negative number is not positive, so count is added before the
    // second remainder. With 4 points, index -1 gives 3, the point before the first.
    const auto point = [&](int32_t k) { return points[static_cast<size_t>(((k % count) + count) % count)]; };
    // A point without an entry in offsets gets 0, and one without an entry in widths gets the
    // factor 1, so either span may be short or empty.
    const auto offsetOf = [&](int32_t k) {
        return static_cast<size_t>(k) < offsets.size() ? offsets[static_cast<size_t>(k)] : 0.0f;
    };
    const auto widthOf = [&](int32_t k) {
        return static_cast<size_t>(k) < widths.size() ? widths[static_cast<size_t>(k)] : 1.0f;
    };
    std::vector<TMyPoint>& v = SourceVertices;
    for (int32_t k = 0; k <= count; ++k) {
        const int32_t a = k % count;
        const TMyPoint p = point(a);
        const TMyPoint prev = point(a - 1);
        const TMyPoint next = point(a + 1);
        float angleToPrev = static_cast<float>(DetAtan2(-(static_cast<double>(prev.Y) - static_cast<double>(p.Y)),
                                                        static_cast<double>(prev.X) - static_cast<double>(p.X)));
        const float angleToNext = static_cast<float>(DetAtan2(-(static_cast<double>(next.Y) - static_cast<double>(p.Y)),
                                                              static_cast<double>(next.X) - static_cast<double>(p.X)));
        // Takes off a full turn so that the angle from the previous to the next point is not
        // negative. With 3.0 and -2.0 the first becomes about -3.283, the difference 1.283 and
        // half of it 0.642.
        if (angleToPrev > angleToNext) {
            angleToPrev = static_cast<float>(static_cast<double>(angleToPrev) - TwoPi);
        }
        // Starts as the direction of the incoming edge and is turned by half the angle between the
        // two edges. On a straight stretch that angle is pi, so the direction ends up square to
        // the path.
        TMyPoint direction{p.X - prev.X, p.Y - prev.Y};
        RotateXY(direction.X, direction.Y,
                 static_cast<float>((static_cast<double>(angleToNext) - static_cast<double>(angleToPrev)) / 2.0));
        NormalizePoint(direction);
        // The width is measured from the near edge, not from the point. With a base offset of 2,
        // an offset of 1, a width of 10 and a factor of 0.5, the near vertex lies 3 along the
        // direction and the far one at 8.
        const double inner = static_cast<double>(baseOffset) + static_cast<double>(offsetOf(a));
        const double outer = static_cast<double>(width) * static_cast<double>(widthOf(a));
        TMyPoint& near = v[static_cast<size_t>(3 * k)];
        near = {static_cast<float>(static_cast<double>(p.X) + inner * static_cast<double>(direction.X)),
                static_cast<float>(static_cast<double>(p.Y) + inner * static_cast<double>(direction.Y))};
        v[static_cast<size_t>(3 * k + 1)] = {
            static_cast<float>(static_cast<double>(near.X) + outer * static_cast<double>(direction.X)),
            static_cast<float>(static_cast<double>(near.Y) + outer * static_cast<double>(direction.Y))};
    }
    const auto quadCentre = [&](int32_t a, int32_t b, bool wantY) {
        double sum = 0.0;
        for (const int32_t index : {3 * a, 3 * a + 1, 3 * b, 3 * b + 1}) {
            const TMyPoint& q = v[static_cast<size_t>(index)];
            sum += static_cast<double>(wantY ? q.Y : q.X);
        }
        return static_cast<float>(sum / 4.0);
    };
    // A second pass, because the centre averages the near and far vertices of two neighbouring
    // sections, and the next section does not exist yet while the first pass is at this one.
    for (int32_t k = 0; k <= count; ++k) {
        const int32_t a = k % count;
        const int32_t b = (a + 1) % count;
        v[static_cast<size_t>(3 * k + 2)] = {quadCentre(a, b, false), quadCentre(a, b, true)};
    }
    for (int32_t k = 0; k < count; ++k) {
        const int32_t s = 3 * k;
        const size_t t = static_cast<size_t>(4 * k);
        // Four triangles fan around the centre vertex s + 2; s + 3 and s + 4 are the near and far
        // vertices of the next section. For the last point these are the repeated vertices at the
        // end, not vertices 0 and 1.
        Triangles[t] = MakeTriangle(s, s + 1, s + 2);
        Triangles[t + 1] = MakeTriangle(s + 1, s + 4, s + 2);
        Triangles[t + 2] = MakeTriangle(s + 4, s + 3, s + 2);
        Triangles[t + 3] = MakeTriangle(s + 3, s, s + 2);
    }
    float u = 0.0f;
    const float middleV = static_cast<float>((static_cast<double>(top) + static_cast<double>(bottom)) / 2.0);
    for (int32_t k = 0; k <= count; ++k) {
        const int32_t a = k % count;
        const int32_t b = (a + 1) % count;
        UVs[static_cast<size_t>(3 * k)] = {u, bottom};
        UVs[static_cast<size_t>(3 * k + 1)] = {u, top};
        // The texture advances by the longer of the two sides times the scale, and both edges
        // share that u. With a scale of 0.01 and a longer side of 50, u goes from 0 to 0.5 and the
        // centre gets 0.25.
        const float outerLength = Distance(v[static_cast<size_t>(3 * b + 1)], v[static_cast<size_t>(3 * a + 1)]);
        const float innerLength = Distance(v[static_cast<size_t>(3 * b)], v[static_cast<size_t>(3 * a)]);
        const float longer = std::max(outerLength, innerLength);
        const float nextU = static_cast<float>(static_cast<double>(u) +
                                               static_cast<double>(textureLengthScale) * static_cast<double>(longer));
        UVs[static_cast<size_t>(3 * k + 2)] = {
            static_cast<float>((static_cast<double>(u) + static_cast<double>(nextU)) / 2.0), middleV};
        u = nextU;
    }
    ReservedHeader = 0;
    VerticesChanged = true;
    TrianglesChanged = true;
    UpdateBounds();
    UpdateSourceBounds();
    return true;
}

void TMesh::ExpandStripColours() {
    // Turns two colours per section, near and far, into the three that the strip layout needs. An
    // odd colour at the end is dropped by the division. With no pairs the loop does not run, so
    // the remainder by points is never taken with zero.
    Trace(TraceMeshBuild + 5);
    const size_t points = Colours.size() / 2;
    // A copy is needed, since the array is overwritten while the pairs of this section and the
    // next are still being read.
    const std::vector<uint32_t> pairs = Colours;
    Colours.assign(3 * points, OpaqueWhite);
    for (size_t k = 0; k < points; ++k) {
        // The last pair is averaged with the first one, so the colours close into a ring.
        const size_t next = (k + 1) % points;
        const std::array<uint32_t, 4> around = {pairs[2 * k], pairs[2 * k + 1], pairs[2 * next], pairs[2 * next + 1]};
        uint32_t average = 0;
        for (const int32_t shift : {0, 8, 16, 24}) {
            uint32_t sum = 0;
            for (const uint32_t colour : around) {
                sum += Channel(colour, shift);
            }
            // Four bytes add up to at most 1020, so the result stays within its channel after the
            // shift by two, and the fraction is dropped: 255, 255, 0 and 0 give 127.
            average |= (sum >> 2) << shift;
        }
        Colours[3 * k] = pairs[2 * k];
        Colours[3 * k + 1] = pairs[2 * k + 1];
        Colours[3 * k + 2] = average;
    }
}

// ---- Overlay rectangles ----

bool TMesh::BuildGridRect(const TMyRect& rect, TMyTexture* texture, int32_t rows, int32_t columns) {
    // Takes rows before columns, the reverse of BuildFullGrid and BuildGridFromTexture, so
    // arguments must not be carried over in the same order.
    Trace(TraceMeshBuild + 6);
    if (columns < 1 || rows < 1) {
        return false;
    }
    const int64_t points = (static_cast<int64_t>(columns) + 1) * (static_cast<int64_t>(rows) + 1);
    if (points > MaxIndexedVertices) {
        return false;
    }
    const TTexRect uv = TextureRect(texture);
    const int32_t stride = columns + 1;
    SetVertexCount(static_cast<int32_t>(points));
    SetUVCount(static_cast<int32_t>(points));
    for (int32_t j = 0; j <= rows; ++j) {
        for (int32_t i = 0; i <= columns; ++i) {
            const size_t index = static_cast<size_t>(j * stride + i);
            SourceVertices[index] = {Spaced(rect.Left, rect.Right, i, columns), Spaced(rect.Top, rect.Bottom, j, rows)};
            UVs[index] = {Spaced(uv.U0, uv.U1, i, columns), Spaced(uv.V0, uv.V1, j, rows)};
        }
    }
    MainColour = OpaqueWhite;
    Colours.clear();
    DeformedVertices.clear();
    Triangles.clear();
    Triangles.reserve(static_cast<size_t>(2 * columns * rows));
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            // Here c is the lower left corner of the cell and f the upper left. With 3 columns the
            // first cell gives (5, 4, 0) and (0, 1, 5), cut from upper left to lower right, the
            // other diagonal than in the texture grids.
            const int32_t c = i + (j + 1) * stride;
            const int32_t f = i + j * stride;
            Triangles.push_back(MakeTriangle(c + 1, c, f));
            Triangles.push_back(MakeTriangle(f, f + 1, c + 1));
        }
    }
    BuildCells(MeshCellSizeOverlay);
    UpdateBounds();
    return true;
}

bool TMesh::BuildRectPerimeter(const TMyRect& rect, TMyTexture* texture, bool fan, int32_t rows, int32_t columns) {
    Trace(TraceMeshBuild + 7);
    if (columns < 1 || rows < 1) {
        return false;
    }
    const int64_t perimeter64 = 2 * static_cast<int64_t>(columns) + 2 * static_cast<int64_t>(rows);
    // A fan shares one centre, while separate triangles need a centre for every border point. With
    // 2 columns and 3 rows the border has 10 points, giving 11 or 20 vertices.
    if ((fan ? perimeter64 + 1 : 2 * perimeter64) > MaxIndexedVertices) {
        return false;
    }
    const int32_t perimeter = static_cast<int32_t>(perimeter64);
    const TTexRect uv = TextureRect(texture);
    // Clockwise from the top-left corner; each point with its texture coordinates.
    std::vector<std::pair<TMyPoint, TMyPoint>> ring;
    ring.reserve(static_cast<size_t>(perimeter));
    // The four loops are bounded so that no corner appears twice. With 2 columns and 3 rows they
    // add 3, 3, 2 and 2 points, the 10 that the triangle loops below count on.
    for (int32_t i = 0; i <= columns; ++i) {
        ring.push_back(
            {{Spaced(rect.Left, rect.Right, i, columns), rect.Top}, {Spaced(uv.U0, uv.U1, i, columns), uv.V0}});
    }
    for (int32_t j = 1; j <= rows; ++j) {
        ring.push_back({{rect.Right, Spaced(rect.Top, rect.Bottom, j, rows)}, {uv.U1, Spaced(uv.V0, uv.V1, j, rows)}});
    }
    for (int32_t i = columns - 1; i >= 0; --i) {
        ring.push_back(
            {{Spaced(rect.Left, rect.Right, i, columns), rect.Bottom}, {Spaced(uv.U0, uv.U1, i, columns), uv.V1}});
    }
    for (int32_t j = rows - 1; j >= 1; --j) {
        ring.push_back({{rect.Left, Spaced(rect.Top, rect.Bottom, j, rows)}, {uv.U0, Spaced(uv.V0, uv.V1, j, rows)}});
    }
    const TMyPoint centre{static_cast<float>((static_cast<double>(rect.Left) + static_cast<double>(rect.Right)) / 2.0),
                          static_cast<float>((static_cast<double>(rect.Top) + static_cast<double>(rect.Bottom)) / 2.0)};

    SourceVertices.clear();
    UVs.clear();
    Triangles.clear();
    if (fan) {
        SourceVertices.push_back(centre);
        UVs.push_back(uv.Centre);
        for (const auto& [position, coordinates] : ring) {
            SourceVertices.push_back(position);
            UVs.push_back(coordinates);
        }
        for (int32_t k = 1; k < perimeter; ++k) {
            Triangles.push_back(MakeTriangle(0, k, k + 1));
        }
        // Closes the fan: the last border point joins the first, which is vertex 1 because the
        // centre is vertex 0.
        Triangles.push_back(MakeTriangle(0, perimeter, 1));
    } else {
        // Every triangle has a centre vertex of its own.
        for (const auto& [position, coordinates] : ring) {
            SourceVertices.push_back(centre);
            UVs.push_back(uv.Centre);
            SourceVertices.push_back(position);
            UVs.push_back(coordinates);
        }
        for (int32_t k = 0; k < perimeter; ++k) {
            // Centres have even numbers and border points odd ones, so the next border point is 2
            // * k + 3. The last triangle goes back to vertex 1: with four border points it is (6,
            // 7, 1).
            const int32_t next = k + 1 < perimeter ? 2 * k + 3 : 1;
            Triangles.push_back(MakeTriangle(2 * k, 2 * k + 1, next));
        }
    }
    SetUVCount(static_cast<int32_t>(SourceVertices.size()));
    MainColour = OpaqueWhite;
    Colours.clear();
    DeformedVertices.clear();
    BuildCells(MeshCellSizeOverlay);
    UpdateBounds();
    return true;
}

// ---- Character meshes ----

bool TMesh::BuildFromWobbixVertices(const TCharacterMeshSource& character) {
    // Builds the soft figure from its moving body points, drawn partly pulled back into shape.
    // Without a texture or a detail level it returns true and leaves the mesh as it was, so true
    // does not mean that anything was rebuilt.
    Trace(TraceMeshBuild + 8);
    TMyTexture* texture = character.Texture;
    if (texture == nullptr) {
        return true;
    }
    TMyTexture* detail = texture->GetLOD(character.DetailLevel);
    if (detail == nullptr) {
        return true;
    }
    // Loading only serves the drawing; the geometry below never depends on it.
    detail->Load();
    const int64_t n64 = static_cast<int64_t>(character.BodyPoints.size());
    if (n64 + 1 > MaxIndexedVertices) {
        return false;
    }
    const int32_t n = static_cast<int32_t>(n64);
    // The index comes from the base texture, not from the detail level that was loaded above.
    SetTextureIndex(texture->Index);
    if (Material != nullptr && character.Material != nullptr) {
        Material->Assign(character.Material);
    }
    SetVertexCount(n + 1);
    SetDeformedCount(n + 1);
    const TMyPoint centre = character.Centre;
    for (int32_t i = 0; i < n; ++i) {
        const TMyPoint body = character.BodyPoints[static_cast<size_t>(i)];
        TMyPoint& drawn = DeformedVertices[static_cast<size_t>(i)];
        drawn = body;
        // A body point without a rest offset keeps its body position, which was stored just
        // before.
        if (static_cast<size_t>(i) >= character.RestOffsets.size()) {
            continue;
        }
        // Pulled 65 % of the way towards the figure's rest shape.
        TMyPoint rest = character.RestOffsets[static_cast<size_t>(i)];
        // The rest offset is turned about zero first and moved to the centre afterwards. With a
        // body coordinate of 10 and a target of 20, the drawn one becomes 16.5.
        RotateXY(rest.X, rest.Y, -character.Angle);
        const TMyPoint target{rest.X + centre.X, rest.Y + centre.Y};
        drawn = {static_cast<float>(static_cast<double>(body.X) +
                                    0.65 * (static_cast<double>(target.X) - static_cast<double>(body.X))),
                 static_cast<float>(static_cast<double>(body.Y) +
                                    0.65 * (static_cast<double>(target.Y) - static_cast<double>(body.Y)))};
    }
    // The centre vertex is pushed ahead by twice the velocity, and less so as the figure spins
    // faster. Above a spin of 0.01 the factor falls in a line to zero at 0.3, so a spin of 0.15
    // halves the shift.
    TMyPoint shift{static_cast<float>(2.0 * static_cast<double>(character.CentreVelocity.X)),
                   static_cast<float>(2.0 * static_cast<double>(character.CentreVelocity.Y))};
    const float spin = std::fabs(character.AngularVelocity);
    if (spin > 0.01f) {
        const double factor = std::max(0.3 - static_cast<double>(spin), 0.0) / 0.3;
        shift = {static_cast<float>(static_cast<double>(shift.X) * factor),
                 static_cast<float>(static_cast<double>(shift.Y) * factor)};
    }
    TMyPoint& middle = DeformedVertices[static_cast<size_t>(n)];
    middle = centre;
    const float shiftLength = Distance(shift, TMyPoint{0.0f, 0.0f});
    // Shifts of up to 0.5 are ignored and long ones are cut to 12. Without spin, a velocity of
    // (10, 0) asks for 20 and moves the centre by 12.
    if (shiftLength > 0.5f) {
        if (shiftLength > 12.0f) {
            SetVectorLength(shift, 12.0f);
        }
        middle = {middle.X + shift.X, middle.Y + shift.Y};
    }
    SetOutline(character.BodyPoints, n);
    TakeCharacterTexCoords(character.TexCoords, n + 1, *this);
    Colours.clear();
    MainColour = character.Colour;
    TakeCharacterTriangles(character.Triangles, n, Triangles);
    CellTriangles = Triangles;
    UpdateBounds();
    BuildCells(-1.0f);
    return true;
}

bool TMesh::BuildFromWobbixFigure(const TCharacterMeshSource& character) {
    // Builds the figure as a rigid body from its rest points, placed by angle and centre only, so
    // the source and deformed positions are the same.
    Trace(TraceMeshBuild + 9);
    const int64_t n64 = static_cast<int64_t>(character.RestPoints.size());
    if (n64 + 1 > MaxIndexedVertices) {
        return false;
    }
    const int32_t n = static_cast<int32_t>(n64);
    // Without a texture the mesh still gets its shape; it then draws untextured.
    SetTextureIndex(character.Texture != nullptr ? character.Texture->Index : -1);
    if (Material != nullptr && character.Material != nullptr) {
        Material->Assign(character.Material);
    }
    SourceVertices.assign(character.RestPoints.begin(), character.RestPoints.end());
    // The centre becomes vertex n, the number that an index of -1 in the character's triangles is
    // resolved to.
    SourceVertices.push_back({0.0f, 0.0f});
    // The turn comes before the move because the rest points lie around (0, 0). In the other order
    // the figure would swing about the origin and not turn on its own centre.
    Rotate(-character.Angle, TMyPoint{0.0f, 0.0f});
    Move(character.Centre.X, character.Centre.Y);
    DeformedVertices = SourceVertices;
    // The outline takes the first n vertices and leaves out the centre. It is read after the turn
    // and the move, so it is in placed coordinates.
    SetOutline(std::span<const TMyPoint>(DeformedVertices).first(static_cast<size_t>(n)), n);
    TakeCharacterTexCoords(character.TexCoords, n + 1, *this);
    Colours.clear();
    MainColour = character.Colour;
    TakeCharacterTriangles(character.Triangles, n, Triangles);
    UpdateBounds();
    BuildCells(MeshCellSizeRigidCharacter);
    return true;
}

// ---- Stars ----

void TMesh::BuildRandomQuads(int32_t count, uint32_t colourP, uint32_t colourQ, float largest, float smallest,
                             float extent) {
    Trace(TraceMeshBuild + 10);
    // Four vertices a quad, all addressable by 16-bit indexes.
    const int32_t quads = std::clamp(count, 0, static_cast<int32_t>(MaxIndexedVertices / 4));
    SetDeformedCount(4 * quads);
    SetColourCount(4 * quads);
    SetUVCount(4 * quads);
    SetTriangleCount(2 * quads);
    // An amount of 255 gives p and 0 gives q. With p = 200, q = 100 and amount 51 the result is
    // 120. The arithmetic is signed because p may be the smaller one, and the result lies between
    // the two bytes, so nothing spills into the next channel.
    const auto mix = [](uint32_t p, uint32_t q, int32_t shift, int32_t amount) {
        const int32_t pc = static_cast<int32_t>(Channel(p, shift));
        const int32_t qc = static_cast<int32_t>(Channel(q, shift));
        return static_cast<uint32_t>(qc + (pc - qc) * amount / 255) << shift;
    };
    for (int32_t quad = 0; quad < quads; ++quad) {
        // The draws in their fixed order, each kept before it is combined.
        const double sizeDraw = Random();
        const float f = EaseInStrong(static_cast<float>(sizeDraw));
        // The sizes describe the diagonal of the square, since half becomes the distance from its
        // centre to a corner. With sizes from 2 to 6 and f = 0.5 the diagonal is 4 and half is 2.
        const float half = static_cast<float>(
            (static_cast<double>(f) * (static_cast<double>(largest) - static_cast<double>(smallest)) +
             static_cast<double>(smallest)) *
            0.5);
        float hx = half;
        float hy = 0.0f;
        const double turnDraw = Random();
        RotateXY(hx, hy, static_cast<float>(turnDraw * TwoPi));
        const double xDraw = Random();
        const float x = static_cast<float>(xDraw * static_cast<double>(extent));
        const double yDraw = Random();
        const float y = static_cast<float>(yDraw * static_cast<double>(extent));
        const int32_t lightness = Random(256);
        int32_t alphaMix = 0;
        // Both branches make one call, so a quad takes six calls whatever its size. The larger
        // ones start at 201, which keeps their alpha close to that of colourP.
        if (static_cast<double>(f) <= 0.6) {
            alphaMix = Random(256);
        } else {
            const int32_t draw = Random(55);
            alphaMix = 201 + draw;
        }
        // The three lower channels share one amount, so the colour lies on the line between the
        // two given ones. Alpha has an amount of its own.
        const uint32_t colour = mix(colourP, colourQ, 24, alphaMix) | mix(colourP, colourQ, 16, lightness) |
                                mix(colourP, colourQ, 8, lightness) | mix(colourP, colourQ, 0, lightness);
        const size_t v = static_cast<size_t>(4 * quad);
        // The corners are (hx, hy) and its quarter turns around the centre. With hx = 2 and hy = 0
        // the offsets are (0, -2), (2, 0), (0, 2) and (-2, 0).
        DeformedVertices[v] = {x - hy, y - hx};
        DeformedVertices[v + 1] = {x + hx, y - hy};
        DeformedVertices[v + 2] = {x + hy, y + hx};
        DeformedVertices[v + 3] = {x - hx, y + hy};
        UVs[v] = {0.0f, 0.0f};
        UVs[v + 1] = {1.0f, 0.0f};
        UVs[v + 2] = {1.0f, 1.0f};
        UVs[v + 3] = {0.0f, 1.0f};
        for (size_t corner = 0; corner < 4; ++corner) {
            Colours[v + corner] = colour;
        }
        const int32_t first = 4 * quad;
        // The two triangles share the diagonal from the first corner to the third, and both run in
        // corner order.
        Triangles[static_cast<size_t>(2 * quad)] = MakeTriangle(first, first + 1, first + 2);
        Triangles[static_cast<size_t>(2 * quad + 1)] = MakeTriangle(first, first + 2, first + 3);
    }
    BuildCells(extent + 1.0f);
    UpdateBounds();
    EnsureBuffers();
    UpdateBuffers(true);
}

} // namespace wx
