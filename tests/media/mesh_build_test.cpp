/*
 * Exercises the building of 2D triangle meshes: from outlines by ear clipping and refinement, from
 * texture grids, strips, rectangles and character bodies, and as random quads. Outline tests set
 * the outline, triangulate and then refine, since each step works on what the previous one left.
 * Geometry is judged by invariants such as signed area, edge length and ring links, and the
 * clipping order by a slow reference implementation. Character tests add a device, an archive and
 * a texture library, which have to be set up and torn down in order.
 */
#include "media/mesh.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "mdx_fixture.h"
#include "media/picture.h"
#include "media/tex_lib.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

using Outline = std::vector<TMyPoint>;

// Gives twice the signed area of the triangle, positive when a, b, c run clockwise on a screen
// with Y down. The differences are taken in double, so that nearly flat triangles of Single
// coordinates keep their sign.
double Cross(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    return (static_cast<double>(b.X) - a.X) * (static_cast<double>(c.Y) - a.Y) -
           (static_cast<double>(b.Y) - a.Y) * (static_cast<double>(c.X) - a.X);
}

// Positive for outlines that run the way the triangulation wants them (clockwise on screen, Y down).
double OutlineArea(const Outline& outline) {
    double sum = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const TMyPoint& a = outline[i];
        const TMyPoint& b = outline[(i + 1) % outline.size()];
        // Each edge adds the cross product of its two ends, and the sum is twice the area. The
        // modulo above supplies the closing edge from the last point to the first.
        sum += static_cast<double>(a.X) * b.Y - static_cast<double>(b.X) * a.Y;
    }
    return sum / 2.0;
}

// Even-odd ray test; the point must not lie on the outline.
bool InsideOutline(const Outline& outline, double x, double y) {
    bool inside = false;
    // j trails i by one and begins at the last point, so the closing edge is tested first.
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const double xi = outline[i].X;
        const double yi = outline[i].Y;
        const double xj = outline[j].X;
        const double yj = outline[j].Y;
        // An edge counts when exactly one of its ends lies below y. A corner on the ray is
        // therefore not counted twice, and a horizontal edge fails the first test before its zero
        // height could be divided by.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

// A negative index turns into a huge size_t, so at() throws for it just as for one past the end,
// and a bad triangle ends the test instead of reading foreign memory.
const TMyPoint& Corner(const TMesh& mesh, int16_t index) {
    return mesh.SourceVertices.at(static_cast<size_t>(index));
}

// Positive for a triangle that runs the same way as a valid outline, so a flipped triangle shows
// as a negative area.
double TriangleArea(const TMesh& mesh, const TMeshTriangle& t) {
    return Cross(Corner(mesh, t.A), Corner(mesh, t.B), Corner(mesh, t.C)) / 2.0;
}

double MeshArea(const TMesh& mesh) {
    double sum = 0.0;
    for (const TMeshTriangle& t : mesh.Triangles) {
        // The areas are added with their signs: a flipped triangle lowers the sum and cannot hide
        // in the total.
        sum += TriangleArea(mesh, t);
    }
    return sum;
}

// The distance is computed in double and rounded once to Single, the type of the edge limit it is
// compared with.
float Length(const TMyPoint& a, const TMyPoint& b) {
    return static_cast<float>(std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y));
}

// The entries of the edge ring from entry 0 along Next, at most as many as the ring holds.
std::vector<int32_t> RingWalk(const TMesh& mesh) {
    std::vector<int32_t> entries;
    int32_t entry = 0;
    // The count limits the walk when the links run in a loop that misses entry 0. Callers compare
    // the result's size with the ring's to learn whether every entry was reached. The Next links
    // followed must name entries of the ring.
    for (size_t i = 0; i < mesh.EdgeRing.size(); ++i) {
        entries.push_back(entry);
        entry = mesh.EdgeRing[static_cast<size_t>(entry)].Next;
        if (entry == 0) {
            break;
        }
    }
    return entries;
}

class MeshBuildTest : public testing::Test {
protected:
    // Sets the outline before triangulating and returns the fixture's own mesh, so a test can use
    // it for one outline and needs local meshes for others. A failed triangulation is reported but
    // does not stop the test.
    TMesh& Triangulated(const Outline& outline) {
        Mesh.SetOutline(outline, static_cast<int32_t>(outline.size()));
        EXPECT_TRUE(Mesh.Triangulate());
        return Mesh;
    }

    TMesh Mesh{nullptr, nullptr};
};

// ---- Triangulation ----

TEST_F(MeshBuildTest, OutlinesAreFilledByTrianglesInsideThemThatCoverTheirWholeArea) {
    // The later cases touch or retrace themselves. The slit, for example, visits (15, 30) twice,
    // on the way into the notch and on the way out, and both visits count as points of their own.
    const std::vector<std::pair<std::string, Outline>> cases = {
        {"convex hexagon", {{0, 0}, {40, -10}, {80, 0}, {90, 50}, {40, 80}, {-10, 50}}},
        {"concave comb",
         {{0, 0},
          {10, 0},
          {10, 40},
          {20, 40},
          {20, 0},
          {30, 0},
          {30, 40},
          {40, 40},
          {40, 0},
          {50, 0},
          {50, 50},
          {0, 50}}},
        {"concave star",
         {{50, 0}, {61, 35}, {98, 35}, {68, 57}, {79, 91}, {50, 70}, {21, 91}, {32, 57}, {2, 35}, {39, 35}}},
        {"diamonds touching at a corner",
         {{0, 10}, {10, 0}, {20, 10}, {30, 0}, {40, 10}, {30, 20}, {20, 10}, {10, 20}}},
        {"slit running back along itself", {{0, 0}, {30, 0}, {30, 30}, {15, 30}, {15, 10}, {15, 30}, {0, 30}}},
        {"notch touching the far side", {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {15, 0.5f}, {10, 30}, {0, 30}}},
    };
    for (const auto& [name, outline] : cases) {
        SCOPED_TRACE(name);
        TMesh mesh(nullptr, nullptr);
        mesh.SetOutline(outline, static_cast<int32_t>(outline.size()));
        ASSERT_TRUE(mesh.Triangulate());
        const size_t n = outline.size();
        // Each clipped ear removes one point until two are left, so n points give n - 2 triangles,
        // including any without area.
        ASSERT_EQ(mesh.Triangles.size(), n - 2);
        EXPECT_EQ(mesh.SourceVertices.size(), n);
        EXPECT_EQ(mesh.DeformedVertices.size(), n);
        // Together with the checks below, the equal area rules out gaps and overlaps: no triangle
        // is negative and each one with area has its centre inside the outline.
        EXPECT_NEAR(MeshArea(mesh), OutlineArea(outline), 1e-3);
        for (const TMeshTriangle& t : mesh.Triangles) {
            // Where the outline touches itself the ring needs ears of no area to close.
            const double area = TriangleArea(mesh, t);
            EXPECT_GE(area, 0.0) << t.A << " " << t.B << " " << t.C;
            // The centre of a flat triangle can lie on the outline, where the ray test gives no
            // reliable answer.
            if (area == 0.0) {
                continue;
            }
            const double cx = (Corner(mesh, t.A).X + Corner(mesh, t.B).X + Corner(mesh, t.C).X) / 3.0;
            const double cy = (Corner(mesh, t.A).Y + Corner(mesh, t.B).Y + Corner(mesh, t.C).Y) / 3.0;
            EXPECT_TRUE(InsideOutline(outline, cx, cy)) << t.A << " " << t.B << " " << t.C;
        }
        // The ring runs along the outline, one entry per point, each vertex mapped to its entry.
        ASSERT_EQ(mesh.EdgeRing.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(mesh.EdgeRing[i].Vertex, static_cast<int32_t>(i));
            EXPECT_EQ(mesh.EdgeRing[i].Next, static_cast<int32_t>((i + 1) % n));
            EXPECT_EQ(mesh.EdgeRing[i].Previous, static_cast<int32_t>((i + n - 1) % n));
            EXPECT_EQ(mesh.VertexEdgeMap.at(i), static_cast<int32_t>(i));
        }
    }
}

TEST_F(MeshBuildTest, TheEarWithTheShortestDiagonalIsClippedFirstAndEqualKeysFavourTheLastVisited) {
    // A square has four equal diagonals: every item went to the front in turn, so item 3 comes first.
    TMesh& square = Triangulated({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_EQ(square.Triangles.size(), 2u);
    // The triangle names the item, the point it cuts off and the item after that, so {3, 0, 1}
    // removes point 0 along the diagonal from 3 to 1.
    EXPECT_EQ(square.Triangles[0], (TMeshTriangle{3, 0, 1}));
    // Then, from item 3: keys 100 (item 3), 200 (item 1) and 100 (item 2, before its equal).
    EXPECT_EQ(square.Triangles[1], (TMeshTriangle{2, 3, 1}));
    EXPECT_FLOAT_EQ(square.Origin.X, 5.0f);
    EXPECT_FLOAT_EQ(square.Origin.Y, 5.0f);

    // A kite: the short diagonal 1-3 belongs to items 1 and 3, and the later visited one wins.
    TMesh kite(nullptr, nullptr);
    // The squared diagonals are 400 for items 0 and 2 and 36 for items 1 and 3. Starting at 0,
    // item 1 goes to the front, 2 goes behind 0, and 3 passes 1 because an equal key also goes to
    // the front.
    const Outline diamond = {{0, 0}, {10, -3}, {20, 0}, {10, 3}};
    kite.SetOutline(diamond, 4);
    ASSERT_TRUE(kite.Triangulate());
    EXPECT_EQ(kite.Triangles[0], (TMeshTriangle{3, 0, 1}));

    // A house: keys 800, 884, 400, 884, 800 give the order 2, 0, 4, 1, 3; the roof is clipped first, then
    // from item 2 with the keys all 800 the last visited item 1 comes first.
    TMesh house(nullptr, nullptr);
    const Outline walls = {{0, 0}, {20, 0}, {20, 20}, {10, 28}, {0, 20}};
    house.SetOutline(walls, 5);
    ASSERT_TRUE(house.Triangulate());
    EXPECT_EQ(house.Triangles[0], (TMeshTriangle{2, 3, 4}));
    EXPECT_EQ(house.Triangles[1], (TMeshTriangle{1, 2, 4}));
}

// The clipping order built item by item, the way it is defined: an item whose key is not greater than
// the first item's goes to the front, any other directly after the last item whose key is not greater.
std::vector<TMeshTriangle> ClipByInsertion(const Outline& outline) {
    const int32_t n = static_cast<int32_t>(outline.size());
    std::vector<int32_t> next(static_cast<size_t>(n));
    std::vector<int32_t> previous(static_cast<size_t>(n));
    std::vector<float> key(static_cast<size_t>(n));
    // The difference is formed in double and rounded to Single once at the end. Ties decide the
    // order, so the keys have to become equal in the same cases as those of the mesh.
    const auto squared = [&](int32_t i, int32_t j) {
        const double dx = static_cast<double>(outline[static_cast<size_t>(i)].X) - outline[static_cast<size_t>(j)].X;
        const double dy = static_cast<double>(outline[static_cast<size_t>(i)].Y) - outline[static_cast<size_t>(j)].Y;
        return static_cast<float>(dx * dx + dy * dy);
    };
    for (int32_t i = 0; i < n; ++i) {
        next[static_cast<size_t>(i)] = (i + 1) % n;
        previous[static_cast<size_t>(i)] = (i + n - 1) % n;
        // The key of an item belongs to the ear it would clip: the squared length from it to the
        // item two steps on, across the point between them.
        key[static_cast<size_t>(i)] = squared(i, (i + 2) % n);
    }
    const auto acceptable = [&](int32_t ia, int32_t ib, int32_t ic) {
        const TMyPoint& a = outline[static_cast<size_t>(ia)];
        const TMyPoint& b = outline[static_cast<size_t>(ib)];
        const TMyPoint& c = outline[static_cast<size_t>(ic)];
        // The equality tests refuse a flat ear just along an axis. A flat ear on a slanted line
        // can pass them, which is what lets diamonds touching at a corner close while
        // axis-parallel squares cannot.
        if ((a.Y == b.Y && b.Y == c.Y) || (a.X == b.X && b.X == c.X) || IsPositiveTurn(a, b, c) ||
            IsPositiveTurn(b, c, a) || IsPositiveTurn(c, a, b)) {
            return false;
        }
        for (int32_t j = 0; j < n; ++j) {
            // The three corners are excluded by index, not by position. Another outline point at
            // the same place as a corner is still tested against the triangle.
            if (j != ia && j != ib && j != ic && PointInTriangle(a, b, c, outline[static_cast<size_t>(j)])) {
                return false;
            }
        }
        return true;
    };
    std::vector<TMeshTriangle> triangles;
    int32_t current = 0;
    while (static_cast<int32_t>(triangles.size()) < n - 2) {
        // The order is rebuilt from scratch each round, beginning with the current item. That
        // start decides which of several equal keys is visited last and so comes first.
        std::vector<int32_t> order = {current};
        for (int32_t item = next[static_cast<size_t>(current)]; item != current;
             item = next[static_cast<size_t>(item)]) {
            const float k = key[static_cast<size_t>(item)];
            // Written as a negated comparison so that an equal key also goes to the front.
            if (!(k > key[static_cast<size_t>(order.front())])) {
                order.insert(order.begin(), item);
                continue;
            }
            // Place 0 is a valid start because the front item's key is already known to be smaller
            // than k. The scan then finds the last item whose key is not greater, so a key equal
            // to one in the middle goes behind it, unlike at the front.
            size_t last = 0;
            for (size_t p = 0; p < order.size(); ++p) {
                if (!(key[static_cast<size_t>(order[p])] > k)) {
                    last = p;
                }
            }
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(last) + 1, item);
        }
        int32_t chosen = -1;
        // The order is just a preference: the shortest diagonal may cut through the outline, so
        // the first item whose ear passes the geometric test is taken.
        for (const int32_t a : order) {
            if (acceptable(a, next[static_cast<size_t>(a)], next[static_cast<size_t>(next[static_cast<size_t>(a)])])) {
                chosen = a;
                break;
            }
        }
        if (chosen < 0) {
            // Without an acceptable ear the list stays shorter than n - 2, and the caller reads
            // that as an incomplete triangulation.
            break;
        }
        const int32_t b = next[static_cast<size_t>(chosen)];
        const int32_t c = next[static_cast<size_t>(b)];
        triangles.push_back({static_cast<int16_t>(chosen), static_cast<int16_t>(b), static_cast<int16_t>(c)});
        // Point b is taken out by linking its two neighbours. Its own links and key may stay as
        // they are, since no walk from a remaining item reaches it again.
        next[static_cast<size_t>(chosen)] = c;
        previous[static_cast<size_t>(c)] = chosen;
        const int32_t before = previous[static_cast<size_t>(chosen)];
        // Just two items looked across b and need a new key: the chosen one now reaches the point
        // after c, and the one before it reaches c. The second line reads next[chosen], so the
        // relinking has to come first.
        key[static_cast<size_t>(chosen)] = squared(chosen, next[static_cast<size_t>(c)]);
        key[static_cast<size_t>(before)] = squared(before, next[static_cast<size_t>(chosen)]);
        // The next round starts at the item just used, which changes the visiting order and with
        // it the winner among equal keys.
        current = chosen;
    }
    return triangles;
}

// The generator has a fixed seed, so a failing round can be repeated by its number. Sorted angles
// make each outline run once around the origin, and radii of 3 to 6 on whole coordinates produce
// many ties.
TEST_F(MeshBuildTest, EarsAreClippedInTheOrderTheInsertionRuleGivesAlsoAmongManyEqualKeys) {
    // Star-shaped outlines on a coarse lattice, so that many diagonals have equal lengths.
    std::mt19937 random(17);
    for (int32_t round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int32_t n = 4 + static_cast<int32_t>(random() % 40);
        std::vector<double> angles;
        for (int32_t i = 0; i < n; ++i) {
            angles.push_back(static_cast<double>(random() % 3600) / 3600.0 * 6.283185307179586);
        }
        std::sort(angles.begin(), angles.end());
        Outline outline;
        for (const double angle : angles) {
            const double radius = 3.0 + static_cast<double>(random() % 4);
            const TMyPoint p{static_cast<float>(std::round(radius * std::cos(angle))),
                             static_cast<float>(std::round(radius * std::sin(angle)))};
            // Rounding can put neighbouring points on the same lattice place; such repeats are
            // dropped. The last point may still equal the first, and both implementations then
            // have to treat it alike.
            if (outline.empty() || p.X != outline.back().X || p.Y != outline.back().Y) {
                outline.push_back(p);
            }
        }
        // This also protects the unsigned size() - 2 below, which would wrap around for fewer than
        // two points.
        if (outline.size() < 3) {
            continue;
        }
        TMesh mesh(nullptr, nullptr);
        mesh.SetOutline(outline, static_cast<int32_t>(outline.size()));
        const bool complete = mesh.Triangulate();
        const std::vector<TMeshTriangle> expected = ClipByInsertion(outline);
        // Both sides must agree on failure too: the mesh may report success exactly when the
        // reference found all n - 2 ears.
        EXPECT_EQ(complete, expected.size() == outline.size() - 2);
        // After a failure the mesh still has all n - 2 slots, and just those actually clipped can
        // be compared. The reference list gives their number.
        const std::vector<TMeshTriangle> produced(
            mesh.Triangles.begin(), mesh.Triangles.begin() + static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_EQ(produced, expected);
    }
}

TEST_F(MeshBuildTest, OutlinesWithoutAnAcceptableEarFail) {
    const std::vector<std::pair<std::string, Outline>> cases = {
        {"horizontal line", {{0, 5}, {10, 5}, {20, 5}}},
        {"vertical line", {{5, 0}, {5, 10}, {5, 20}}},
        {"turned the wrong way round", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        // The ear of no area that would close the ring lies on one horizontal line.
        {"squares touching at a corner along the axes",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}},
    };
    for (const auto& [name, outline] : cases) {
        SCOPED_TRACE(name);
        TMesh mesh(nullptr, nullptr);
        mesh.SetOutline(outline, static_cast<int32_t>(outline.size()));
        EXPECT_FALSE(mesh.Triangulate());
    }
    TMesh line(nullptr, nullptr);
    const Outline flat = {{0, 5}, {10, 5}, {20, 5}};
    line.SetOutline(flat, 3);
    ASSERT_FALSE(line.Triangulate());
    // The list gets its n - 2 slots before the clipping starts, so a failed run on three points
    // leaves one default triangle. The list's size therefore says nothing about success; the
    // return value does.
    EXPECT_EQ(line.Triangles, std::vector<TMeshTriangle>(1)) << "the one slot was never produced";

    TMesh tooFew(nullptr, nullptr);
    const Outline two = {{0, 0}, {10, 0}};
    tooFew.SetOutline(two, 2);
    EXPECT_FALSE(tooFew.Triangulate());
    // The early return comes before anything is filled in, so a mesh with too few points keeps its
    // empty vertex list.
    EXPECT_TRUE(tooFew.SourceVertices.empty()) << "fewer than three points change nothing";
}

// ---- Refinement ----

TEST_F(MeshBuildTest, RefinementLeavesNoEdgeLongerThanTheMaximumAndSharesMidpoints) {
    const Outline outline = {{0, 0}, {500, 0}, {620, 240}, {300, 410}, {-40, 260}};
    TMesh& mesh = Triangulated(outline);
    mesh.Refine(150.0f);
    EXPECT_FLOAT_EQ(mesh.MaxEdgeLength, 150.0f);
    // Exact coordinates serve as the key. Two triangles that each made their own midpoint for a
    // common edge would insert the same pair twice.
    std::set<std::pair<float, float>> seen;
    for (const TMyPoint& p : mesh.SourceVertices) {
        EXPECT_TRUE(seen.insert({p.X, p.Y}).second) << "midpoints are shared, never doubled";
    }
    for (const TMeshTriangle& t : mesh.Triangles) {
        // The third pair closes the triangle from C back to A, so all three edges are measured.
        for (const auto& [a, b] : {std::pair{t.A, t.B}, {t.B, t.C}, {t.C, t.A}}) {
            EXPECT_LE(Length(Corner(mesh, a), Corner(mesh, b)), 150.0f);
        }
        EXPECT_GE(TriangleArea(mesh, t), 0.0);
    }
    EXPECT_NEAR(MeshArea(mesh), OutlineArea(outline), 1e-2);
    EXPECT_EQ(mesh.DeformedVertices.size(), mesh.SourceVertices.size());
    EXPECT_EQ(mesh.VertexEdgeMap.size(), mesh.SourceVertices.size());
    // Without vertex colours before, every vertex now has an opaque white one.
    EXPECT_EQ(mesh.Colours, std::vector<uint32_t>(mesh.SourceVertices.size(), 0xFFFFFFFFu));

    // The ring still runs once around the outline through every entry, each on an outline vertex.
    const std::vector<int32_t> walk = RingWalk(mesh);
    ASSERT_EQ(walk.size(), mesh.EdgeRing.size());
    double perimeter = 0.0;
    for (size_t i = 0; i < walk.size(); ++i) {
        const TMeshEdge& edge = mesh.EdgeRing[static_cast<size_t>(walk[i])];
        const TMeshEdge& next = mesh.EdgeRing[static_cast<size_t>(edge.Next)];
        // Next and Previous must be inverses for each entry, otherwise inserting a midpoint
        // updated just one direction.
        EXPECT_EQ(next.Previous, walk[i]);
        // The map has to lead from the vertex back to the very entry that names it.
        EXPECT_EQ(mesh.VertexEdgeMap.at(static_cast<size_t>(edge.Vertex)), walk[i]);
        // The ring's length is compared with that of the given outline. A midpoint beside its edge
        // would make it longer, and a skipped corner would make it shorter.
        perimeter += Length(mesh.SourceVertices.at(static_cast<size_t>(edge.Vertex)),
                            mesh.SourceVertices.at(static_cast<size_t>(next.Vertex)));
    }
    double outlinePerimeter = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        outlinePerimeter += Length(outline[i], outline[(i + 1) % outline.size()]);
    }
    EXPECT_NEAR(perimeter, outlinePerimeter, 1e-2) << "split outline edges stay on the outline";
    EXPECT_EQ(mesh.Outline.size(), mesh.EdgeRing.size()) << "the working outline follows the ring";
}

TEST_F(MeshBuildTest, ALongInnerEdgeGetsOneSharedMidpointAndALongOutlineEdgeARingEntry) {
    // Sides of 120 stay; only the diagonal of 169.7 is split, once for both triangles.
    TMesh& square = Triangulated({{0, 0}, {120, 0}, {120, 120}, {0, 120}});
    square.Refine(150.0f);
    ASSERT_EQ(square.SourceVertices.size(), 5u);
    EXPECT_FLOAT_EQ(square.SourceVertices[4].X, 60.0f);
    EXPECT_FLOAT_EQ(square.SourceVertices[4].Y, 60.0f);
    // The one long edge belongs to both triangles, and each is cut in two at the common midpoint.
    // The ring keeps its four entries because the diagonal is no part of the outline.
    EXPECT_EQ(square.Triangles.size(), 4u);
    EXPECT_EQ(square.EdgeRing.size(), 4u);
    EXPECT_EQ(square.VertexEdgeMap[4], -1) << "an inner vertex has no ring entry";
    // The first triangle (3, 0, 1) split its edge 1 -> 3: the midpoint takes the slot of vertex 3.
    EXPECT_EQ(square.Triangles[0], (TMeshTriangle{4, 0, 1}));

    // A 200 x 100 rectangle: both long sides gain a point, in ring order.
    TMesh wide(nullptr, nullptr);
    const Outline rectangle = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    wide.SetOutline(rectangle, 4);
    ASSERT_TRUE(wide.Triangulate());
    // Each 200 side becomes two of 100. The diagonal of about 223.6 is split as well, but its
    // midpoint gets no ring entry, so the ring grows from 4 to 6 and not to 7.
    wide.Refine(150.0f);
    ASSERT_EQ(wide.EdgeRing.size(), 6u);
    std::vector<std::pair<float, float>> ring;
    // The walk follows Next, so the expected order does not depend on where the array stores the
    // new entries.
    for (const int32_t entry : RingWalk(wide)) {
        const TMyPoint& p =
            wide.SourceVertices.at(static_cast<size_t>(wide.EdgeRing[static_cast<size_t>(entry)].Vertex));
        ring.emplace_back(p.X, p.Y);
    }
    const std::vector<std::pair<float, float>> expected = {{0, 0},     {100, 0},   {200, 0},
                                                           {200, 100}, {100, 100}, {0, 100}};
    EXPECT_EQ(ring, expected);
}

TEST_F(MeshBuildTest, RefinementKeepsEdgesOfExactlyTheMaximumAndChangesNothingForNoMaximum) {
    // A 90-120-150 right triangle.
    TMesh& mesh = Triangulated({{0, 0}, {120, 0}, {0, 90}});
    // The longest side is sqrt(120 x 120 + 90 x 90) = 150, exactly the limit. An edge is split
    // when it is longer than the limit, not when it equals it.
    mesh.Refine(150.0f);
    EXPECT_EQ(mesh.SourceVertices.size(), 3u);
    EXPECT_EQ(mesh.Triangles.size(), 1u);

    TMesh smaller(nullptr, nullptr);
    const Outline triangle = {{0, 0}, {120, 0}, {0, 90}};
    smaller.SetOutline(triangle, 3);
    ASSERT_TRUE(smaller.Triangulate());
    // One unit less and the same side is halved into 75 and 75. The new edge from (0, 0) to (60,
    // 45) is 75 long too, so a single split is enough.
    smaller.Refine(149.0f);
    EXPECT_EQ(smaller.SourceVertices.size(), 4u) << "the hypotenuse is split at (60, 45)";
    EXPECT_EQ(smaller.Triangles.size(), 2u);

    for (const float none : {0.0f, -5.0f}) {
        TMesh untouched(nullptr, nullptr);
        untouched.SetOutline(triangle, 3);
        ASSERT_TRUE(untouched.Triangulate());
        untouched.Refine(none);
        // A limit of zero or below is stored as 0, and the call ends before the step that gives
        // every vertex a white colour.
        EXPECT_EQ(untouched.MaxEdgeLength, 0.0f);
        EXPECT_EQ(untouched.SourceVertices.size(), 3u);
        EXPECT_TRUE(untouched.Colours.empty());
    }
}

TEST_F(MeshBuildTest, RefinementStopsAtTheVertexCapAndAtEdgesItCannotHalve) {
    TMesh& mesh = Triangulated({{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}});
    // A limit of 1 on sides of 20000 asks for far more vertices than are allowed. Refinement has
    // to stop exactly at MeshMaxVertices, with indices that still fit the 16-bit triangle corners.
    mesh.Refine(1.0f);
    ASSERT_EQ(static_cast<int32_t>(mesh.SourceVertices.size()), MeshMaxVertices);
    for (const TMeshTriangle& t : mesh.Triangles) {
        for (const int16_t index : {t.A, t.B, t.C}) {
            ASSERT_GE(index, 0);
            ASSERT_LT(index, MeshMaxVertices);
        }
    }
    // Stopping in the middle of the work must not leave a half-linked entry: the ring still closes
    // through every one of its entries.
    EXPECT_EQ(RingWalk(mesh).size(), mesh.EdgeRing.size());

    // At 1e10 neighbouring Singles lie 1024 apart: that edge has no midpoint between its ends.
    TMesh far(nullptr, nullptr);
    const Outline coarse = {{1e10f, 0}, {1e10f + 1024.0f, 0}, {1e10f + 1024.0f, 2000}};
    far.SetOutline(coarse, 3);
    ASSERT_TRUE(far.Triangulate());
    far.Refine(150.0f);
    // The midpoint of such an edge rounds to one of its ends. If it were split regardless, the
    // edge would stay as long as before and new vertices would be added up to the cap.
    EXPECT_LT(static_cast<int32_t>(far.SourceVertices.size()), MeshMaxVertices);
    for (const TMeshTriangle& t : far.Triangles) {
        for (const auto& [a, b] : {std::pair{t.A, t.B}, {t.B, t.C}, {t.C, t.A}}) {
            const TMyPoint& p = Corner(far, a);
            const TMyPoint& q = Corner(far, b);
            if (Length(p, q) > 150.0f) {
                EXPECT_EQ(p.Y, q.Y) << "only the edges along x are left unsplit";
            }
        }
    }
}

TEST_F(MeshBuildTest, RefinementOfADamagedRingStaysInsideItsArrays) {
    TMesh& mesh = Triangulated({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
    // The damage covers each kind of index: a link past the ring, a negative link, a map entry
    // past the ring, a map longer than the vertex list and a triangle naming vertex 40 of 4.
    mesh.EdgeRing[1].Next = 99;
    mesh.EdgeRing[2].Previous = -7;
    mesh.VertexEdgeMap[0] = 50;
    mesh.VertexEdgeMap.push_back(3); // an entry for a vertex that does not exist
    mesh.Triangles.push_back({0, 1, 40});
    // The position is remembered before refining, because new triangles make the list longer and
    // this one would no longer be the last.
    const size_t damaged = mesh.Triangles.size() - 1;
    mesh.Refine(150.0f);
    // The surplus map entry is dropped, or taken over by a real vertex, so that the two lists
    // match again.
    EXPECT_EQ(mesh.VertexEdgeMap.size(), mesh.SourceVertices.size());
    for (const int32_t entry : mesh.VertexEdgeMap) {
        EXPECT_GE(entry, -1);
        EXPECT_LT(entry, static_cast<int32_t>(mesh.EdgeRing.size())) << "entries outside the ring read as none";
    }
    for (const TMeshEdge& edge : mesh.EdgeRing) {
        EXPECT_LT(edge.Vertex, static_cast<int32_t>(mesh.SourceVertices.size()));
    }
    EXPECT_EQ(mesh.Triangles[damaged], (TMeshTriangle{0, 1, 40})) << "a triangle naming no vertex is not split";
}

// ---- Builders over a texture ----

// A texture of its own picture; without a registry it never reaches a device.
std::unique_ptr<TMyTexture> TextureOf(int32_t width, int32_t height, bool (*opaque)(int32_t x, int32_t y),
                                      TTexLib* lib = nullptr) {
    // The picture is filled in by hand and marked as loaded, so no file named Test.png is needed.
    // The predicate is a plain function pointer, so a lambda passed for it cannot capture
    // anything.
    auto texture = std::make_unique<TMyTexture>("Test.png", lib, 0);
    auto picture = std::make_unique<TPicture>();
    picture->Width = width;
    picture->Height = height;
    picture->UncroppedWidth = width;
    picture->UncroppedHeight = height;
    picture->BytesPerPixel = 4;
    picture->Pixels.assign(static_cast<size_t>(width * height * 4), 255);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Pixels are stored row by row in four bytes with alpha last. In a picture 8 wide,
            // pixel (1, 1) has its alpha at (8 + 1) x 4 + 3 = 39. The colour bytes stay at 255 for
            // clear pixels as well.
            picture->Pixels[static_cast<size_t>((y * width + x) * 4 + 3)] = opaque(x, y) ? 255 : 0;
        }
    }
    texture->Picture = std::move(picture);
    texture->PictureLoaded = true;
    return texture;
}

TEST_F(MeshBuildTest, AGridOverATextureLeavesOutItsClearTriangleAndTheVertexOnlyThatUsed) {
    // Clear exactly in the upper-left half of the upper-left cell of a 2 x 2 grid over 8 x 8 pixels.
    auto texture = TextureOf(8, 8, [](int32_t x, int32_t y) { return x > 5 || y > 5 || x + y > 5; });
    const TClear_Tex_Fragments* clear = texture->GetClearCells(2, 2);
    ASSERT_NE(clear, nullptr);
    // Each cell has two entries, one for each triangle, so 2 x 2 cells give eight. Clear pixels
    // also reach into neighbouring triangles, but one opaque pixel is enough to keep a triangle.
    ASSERT_EQ(clear->Clear, std::vector<bool>({true, false, false, false, false, false, false, false}));

    Mesh.SetTexture(texture.get());
    ASSERT_TRUE(Mesh.BuildGridFromTexture(2, 2));
    EXPECT_EQ(Mesh.GridColumns, 2);
    EXPECT_EQ(Mesh.GridRows, 2);
    // One of the eight triangles is left out, and of the nine grid points the one it alone used
    // goes too. The remaining vertices are numbered anew, so index 0 is now the point at (0, 4).
    EXPECT_EQ(Mesh.Triangles.size(), 7u);
    ASSERT_EQ(Mesh.SourceVertices.size(), 8u);
    // The first kept triangle is the lower-right one of cell (0, 0): V(0, 1), V(1, 0), V(1, 1).
    EXPECT_EQ(Mesh.Triangles[0], (TMeshTriangle{0, 1, 2}));
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[0].X, 0.0f);
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[0].Y, 4.0f);
    for (const TMyPoint& p : Mesh.SourceVertices) {
        EXPECT_FALSE(p.X == 0.0f && p.Y == 0.0f) << "V(0, 0) belonged only to the clear triangle";
    }

    TMesh full(nullptr, nullptr);
    full.SetTexture(texture.get());
    ASSERT_TRUE(full.BuildFullGrid(2, 2));
    // The full grid ignores transparency: 3 x 3 points and two triangles for each of the four
    // cells, over the same texture.
    ASSERT_EQ(full.SourceVertices.size(), 9u);
    EXPECT_EQ(full.Triangles.size(), 8u);
    // Vertices row by row; the triangles of cell (0, 0), then of cell (0, 1) below it.
    EXPECT_FLOAT_EQ(full.SourceVertices[5].X, 8.0f);
    EXPECT_FLOAT_EQ(full.SourceVertices[5].Y, 4.0f);
    EXPECT_EQ(full.Triangles[0], (TMeshTriangle{0, 1, 3}));
    EXPECT_EQ(full.Triangles[1], (TMeshTriangle{3, 1, 4}));
    EXPECT_EQ(full.Triangles[2], (TMeshTriangle{3, 4, 6}));

    TMesh bare(nullptr, nullptr);
    EXPECT_FALSE(bare.BuildGridFromTexture(2, 2)) << "no texture";
    bare.SetTexture(texture.get());
    EXPECT_FALSE(bare.BuildFullGrid(0, 2));
    EXPECT_FALSE(bare.BuildGridFromTexture(2, 0));
    // This grid would have 201 x 201 = 40401 points, while a signed 16-bit corner ends at 32767.
    EXPECT_FALSE(bare.BuildFullGrid(200, 200)) << "more vertices than 16-bit indexes address";
}

// ---- Strips ----

TEST_F(MeshBuildTest, AStripHasThreeVerticesAPointAndFourTrianglesASegment) {
    const Outline square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<float> offsets = {0, 0, 0, 5};
    const std::vector<float> widths = {1, 2, 1, 1};
    ASSERT_TRUE(Mesh.BuildStrip(square, false, offsets, widths, nullptr, 10.0f, 0.01f, 3.0f));
    // The strip is closed by repeating point 0, so four points count as five: 5 x 3 = 15 vertices,
    // and four segments of four triangles make 16.
    ASSERT_EQ(Mesh.SourceVertices.size(), 15u);
    ASSERT_EQ(Mesh.UVs.size(), 15u);
    ASSERT_EQ(Mesh.Triangles.size(), 16u);
    EXPECT_TRUE(Mesh.Colours.empty());
    EXPECT_TRUE(Mesh.TextureFromSource);
    EXPECT_TRUE(Mesh.VerticesChanged);
    EXPECT_TRUE(Mesh.TrianglesChanged);
    EXPECT_EQ(Mesh.Triangles[4], (TMeshTriangle{3, 4, 5}));
    EXPECT_EQ(Mesh.Triangles[5], (TMeshTriangle{4, 7, 5}));
    for (int32_t k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const TMyPoint& p = square[static_cast<size_t>(k % 4)];
        // Each point owns three vertices in a row: the inner one, the outer one and one in the
        // middle of the segment that follows. Index 3k + 2 is therefore not at the point itself.
        const TMyPoint& inner = Mesh.SourceVertices[static_cast<size_t>(3 * k)];
        const TMyPoint& outer = Mesh.SourceVertices[static_cast<size_t>(3 * k + 1)];
        // The inner edge lies at the common distance 3 plus the point's own offset, so point 3 is
        // pushed out by 3 + 5 = 8. The strip's width is 10 times the point's factor, which gives
        // 20 at point 1.
        EXPECT_NEAR(Length(p, inner), 3.0f + offsets[static_cast<size_t>(k % 4)], 1e-4);
        EXPECT_NEAR(Length(inner, outer), 10.0f * widths[static_cast<size_t>(k % 4)], 1e-4);
        // Corners of a square push out along their diagonal.
        EXPECT_NEAR(std::fabs(inner.X - p.X), std::fabs(inner.Y - p.Y), 1e-4);
        EXPECT_FLOAT_EQ(Mesh.UVs[static_cast<size_t>(3 * k)].Y, 1.0f);
        EXPECT_FLOAT_EQ(Mesh.UVs[static_cast<size_t>(3 * k + 1)].Y, 0.0f);
        EXPECT_FLOAT_EQ(Mesh.UVs[static_cast<size_t>(3 * k + 2)].Y, 0.5f);
    }
    EXPECT_FLOAT_EQ(Mesh.UVs[0].X, 0.0f);
    EXPECT_GT(Mesh.UVs[3].X, Mesh.UVs[0].X);
    EXPECT_GT(Mesh.UVs[2].X, Mesh.UVs[0].X);
    // The middle vertex lies between two strip points, and so does its texture coordinate along
    // the strip.
    EXPECT_LT(Mesh.UVs[2].X, Mesh.UVs[3].X);
    // The point count repeats point 0.
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[12].X, Mesh.SourceVertices[0].X);
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[13].Y, Mesh.SourceVertices[1].Y);

    TMesh flipped(nullptr, nullptr);
    // The flag swaps the texture's V between the inner and the outer edge. Empty offset and width
    // lists are accepted, so neither has to match the outline's length.
    ASSERT_TRUE(flipped.BuildStrip(square, true, {}, {}, nullptr, 10.0f, 0.01f, 0.0f));
    EXPECT_FLOAT_EQ(flipped.UVs[0].Y, 0.0f);
    EXPECT_FLOAT_EQ(flipped.UVs[1].Y, 1.0f);
    EXPECT_FALSE(flipped.BuildStrip({}, false, {}, {}, nullptr, 10.0f, 0.01f, 0.0f));
}

TEST_F(MeshBuildTest, TwoStripColoursAPointBecomeThreeWithTheAverageInTheMiddle) {
    const Outline triangle = {{0, 0}, {100, 0}, {0, 100}};
    // Two colours for each of the four strip points (point 0 repeated): 2 x 3 + 2.
    Mesh.Colours = {0xFF000000u, 0xFF0000FFu, 0x80804000u, 0x00FFFFFFu,
                    0xFF000000u, 0xFF000000u, 0x04040404u, 0x00000000u};
    // Each pair of colours keeps its place as inner and outer, and a middle one is added from this
    // pair and the next. Every channel is summed and divided by four separately, so no carry runs
    // into its neighbour.
    Mesh.ExpandStripColours();
    ASSERT_EQ(Mesh.Colours.size(), 12u);
    EXPECT_EQ(Mesh.Colours[0], 0xFF000000u);
    EXPECT_EQ(Mesh.Colours[1], 0xFF0000FFu);
    // (FF + FF + 80 + 00) >> 2 = 9F alpha; red (0 + 0 + 80 + FF) >> 2 = 5F; green (40 + FF) >> 2 = 4F;
    // blue (FF + FF) >> 2 = 7F.
    EXPECT_EQ(Mesh.Colours[2], 0x9F5F4F7Fu);
    EXPECT_EQ(Mesh.Colours[3], 0x80804000u);
    // The last point averages with point 0.
    EXPECT_EQ(Mesh.Colours[11], 0x80010140u);
    ASSERT_TRUE(Mesh.BuildStrip(triangle, false, {}, {}, nullptr, 10.0f, 1.0f, 0.0f));
    EXPECT_EQ(Mesh.Colours.size(), 12u) << "colours already match the vertices";
}

// ---- Overlay rectangles ----

TEST_F(MeshBuildTest, RectangleGridsAndPerimetersHaveTheirCounts) {
    const TMyRect rect{10, 20, 110, 70};
    // The rows come before the columns here: 2 rows of 4 cells have 3 x 5 points. Vertex 7 is then
    // row 1, column 2, at X = 10 + 100 x 2 / 4 = 60 and Y = 20 + 50 / 2 = 45.
    ASSERT_TRUE(Mesh.BuildGridRect(rect, nullptr, 2, 4));
    ASSERT_EQ(Mesh.SourceVertices.size(), 15u);
    EXPECT_EQ(Mesh.Triangles.size(), 16u);
    EXPECT_TRUE(Mesh.DeformedVertices.empty());
    EXPECT_TRUE(Mesh.Colours.empty());
    EXPECT_EQ(Mesh.MainColour, 0xFFFFFFFFu);
    // C = 5, F = 0: (C + 1, C, F) and (F, F + 1, C + 1).
    EXPECT_EQ(Mesh.Triangles[0], (TMeshTriangle{6, 5, 0}));
    EXPECT_EQ(Mesh.Triangles[1], (TMeshTriangle{0, 1, 6}));
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[7].X, 60.0f);
    EXPECT_FLOAT_EQ(Mesh.SourceVertices[7].Y, 45.0f);
    EXPECT_FLOAT_EQ(Mesh.UVs[14].X, 1.0f);
    EXPECT_FLOAT_EQ(Mesh.UVs[14].Y, 1.0f);

    struct Case {
        int32_t Columns, Rows;
        bool Fan;
        size_t Vertices, Triangles;
    };
    // The rim has 2 x (columns + rows) points and makes one triangle for each. A fan shares a
    // single centre, so 3 x 2 cells give 10 + 1 = 11 vertices; without the fan there are two for
    // each rim point, 20.
    for (const Case& c :
         {Case{1, 1, true, 5, 4}, Case{1, 1, false, 8, 4}, Case{3, 2, true, 11, 10}, Case{3, 2, false, 20, 10}}) {
        SCOPED_TRACE(testing::Message() << c.Columns << " x " << c.Rows << (c.Fan ? " fan" : ""));
        TMesh mesh(nullptr, nullptr);
        ASSERT_TRUE(mesh.BuildRectPerimeter(rect, nullptr, c.Fan, c.Rows, c.Columns));
        EXPECT_EQ(mesh.SourceVertices.size(), c.Vertices);
        EXPECT_EQ(mesh.UVs.size(), c.Vertices);
        ASSERT_EQ(mesh.Triangles.size(), c.Triangles);
        EXPECT_NEAR(MeshArea(mesh), 100.0 * 50.0, 1e-2) << "the triangles cover the rectangle";
        for (const TMeshTriangle& t : mesh.Triangles) {
            EXPECT_GT(TriangleArea(mesh, t), 0.0);
        }
    }
    TMesh fan(nullptr, nullptr);
    ASSERT_TRUE(fan.BuildRectPerimeter(rect, nullptr, true, 1, 1));
    const std::vector<std::pair<float, float>> expected = {{60, 45}, {10, 20}, {110, 20}, {110, 70}, {10, 70}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::pair(fan.SourceVertices[i].X, fan.SourceVertices[i].Y), expected[i]) << i;
    }
    // The last triangle returns from rim vertex 4 to rim vertex 1, which closes the fan around the
    // centre at index 0.
    EXPECT_EQ(fan.Triangles.back(), (TMeshTriangle{0, 4, 1}));
    EXPECT_FALSE(fan.BuildRectPerimeter(rect, nullptr, true, 0, 1));
    EXPECT_FALSE(fan.BuildGridRect(rect, nullptr, 1, 0));
}

// ---- Character meshes ----

class CharacterMeshTest : public MdxFixture {
protected:
    // The base fixture comes first because the texture library is built on its renderer. An
    // archive with nothing added to it is written before the archive reader is pointed at the
    // folder.
    void SetUp() override {
        MdxFixture::SetUp();
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        // MassFile is a plain global pointer to the object this fixture owns, so it is valid just
        // between SetUp and TearDown.
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(Mdx, Folder.Path().string());
    }
    void TearDown() override {
        // The library goes before the archives, the reverse of the order they were built in. The
        // global is cleared last, so that later tests do not find a pointer to a destroyed object.
        Lib.reset();
        Archives.reset();
        MassFile = nullptr;
    }

    // A square body of four vertices around (100, 50), turned a little, with a centre vertex.
    TCharacterMeshSource Character(TMyTexture* texture) const {
        TCharacterMeshSource source;
        source.BodyPoints = Body;
        source.RestOffsets = Rest;
        source.RestPoints = Rest;
        source.Centre = {100, 50};
        source.CentreVelocity = {3, -1};
        source.Angle = 0.3f;
        source.AngularVelocity = 0.1f;
        source.Texture = texture;
        source.DetailLevel = 4;
        source.TexCoords = TexCoords;
        source.Colour = 0xFF336699u;
        source.Triangles = Figure;
        return source;
    }

    static bool Opaque(int32_t, int32_t) { return true; }

    test::TempFolder Folder{"mesh-build"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
    const std::vector<TMyPoint> Body = {{90, 41}, {111, 40}, {110, 60}, {89, 59}};
    const std::vector<TMyPoint> Rest = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    // The fifth pair belongs to the centre vertex. Figure names that vertex -1, and the built mesh
    // gives it index 4, after the four body points.
    const std::vector<TMyPoint> TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    // The last one names a vertex the body does not have.
    const std::vector<TMeshTriangle> Figure = {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 0, -1}, {0, 9, 1}};
};

TEST_F(CharacterMeshTest, TheSoftMeshGeometryDoesNotDependOnTheTextureBeingLoaded) {
    auto unloaded = TextureOf(16, 16, Opaque);
    auto loaded = TextureOf(16, 16, Opaque, Lib.get());
    // The two textures differ just in having a library. Loading succeeds with one and fails
    // without, and that gives the loaded and the unloaded case.
    ASSERT_TRUE(loaded->Load());
    ASSERT_FALSE(unloaded->Load());

    TMesh a(nullptr, nullptr);
    TMesh b(nullptr, nullptr);
    ASSERT_TRUE(a.BuildFromWobbixVertices(Character(unloaded.get())));
    ASSERT_TRUE(b.BuildFromWobbixVertices(Character(loaded.get())));
    for (const TMesh* mesh : {&a, &b}) {
        ASSERT_EQ(mesh->DeformedVertices.size(), 5u);
        ASSERT_EQ(mesh->Triangles.size(), 4u) << "the triangle naming a missing vertex is left out";
        EXPECT_EQ(mesh->Triangles[0], (TMeshTriangle{0, 1, 4}));
        EXPECT_EQ(mesh->CellTriangles, mesh->Triangles);
        EXPECT_EQ(mesh->UVs.size(), 5u);
        EXPECT_TRUE(mesh->Colours.empty());
        EXPECT_EQ(mesh->MainColour, 0xFF336699u);
        // Both meshes must get their single cell, whether or not the texture could be loaded.
        EXPECT_EQ(mesh->Cells.size(), 1u);
    }
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a.DeformedVertices[i].X, b.DeformedVertices[i].X) << i;
        EXPECT_EQ(a.DeformedVertices[i].Y, b.DeformedVertices[i].Y) << i;
    }
    // Vertex 0 goes 65 % of the way to its rest place (-10, -10) turned by -0.3 about the centre.
    const double c = std::cos(-0.3);
    const double s = std::sin(-0.3);
    // With the angle 0.3 the rest place is about (93.40, 37.49). Going 65 % of the way from the
    // body point (90, 41) gives about (92.21, 38.72).
    const double restX = 100.0 + (-10.0 * c - 10.0 * s);
    const double restY = 50.0 + (10.0 * s - 10.0 * c);
    EXPECT_NEAR(a.DeformedVertices[0].X, 90.0 + 0.65 * (restX - 90.0), 1e-4);
    EXPECT_NEAR(a.DeformedVertices[0].Y, 41.0 + 0.65 * (restY - 41.0), 1e-4);
    // The centre leads by twice its velocity, damped by the spin: (6, -2) x (0.3 - 0.1) / 0.3.
    EXPECT_NEAR(a.DeformedVertices[4].X, 104.0f, 1e-4);
    EXPECT_NEAR(a.DeformedVertices[4].Y, 50.0f - 4.0f / 3.0f, 1e-4);

    TMesh none(nullptr, nullptr);
    // The call reports success although nothing was built, so the result alone does not tell a
    // caller whether there are vertices to draw.
    EXPECT_TRUE(none.BuildFromWobbixVertices(Character(nullptr)));
    EXPECT_TRUE(none.DeformedVertices.empty()) << "without a texture nothing is built";
}

TEST_F(CharacterMeshTest, TheRigidMeshIsTheFigureTurnedAndMovedWithOrWithoutATexture) {
    auto texture = TextureOf(16, 16, Opaque, Lib.get());
    for (TMyTexture* given : {texture.get(), static_cast<TMyTexture*>(nullptr)}) {
        SCOPED_TRACE(given != nullptr ? "texture" : "no texture");
        TMesh mesh(nullptr, nullptr);
        ASSERT_TRUE(mesh.BuildFromWobbixFigure(Character(given)));
        ASSERT_EQ(mesh.DeformedVertices.size(), 5u);
        ASSERT_EQ(mesh.SourceVertices.size(), 5u);
        // The centre stays exactly where it was given. Unlike the soft mesh, this one takes no
        // lead from the velocity and no pull from the body points.
        EXPECT_FLOAT_EQ(mesh.DeformedVertices[4].X, 100.0f);
        EXPECT_FLOAT_EQ(mesh.DeformedVertices[4].Y, 50.0f);
        const double c = std::cos(-0.3);
        const double s = std::sin(-0.3);
        // The rest offset (10, -10) is turned about the centre, which puts vertex 1 at about
        // (112.51, 43.40). The body point (111, 40) does not enter into it.
        EXPECT_NEAR(mesh.DeformedVertices[1].X, 100.0 + (10.0 * c - 10.0 * s), 1e-4);
        EXPECT_NEAR(mesh.DeformedVertices[1].Y, 50.0 + (-10.0 * s - 10.0 * c), 1e-4);
        // The outline holds the four rim vertices without the centre, in their drawn positions.
        ASSERT_EQ(mesh.Outline.size(), 4u);
        EXPECT_EQ(mesh.Outline[2].X, mesh.DeformedVertices[2].X);
        EXPECT_EQ(mesh.Triangles.size(), 4u);
        EXPECT_EQ(mesh.UVs.size(), 5u);
        EXPECT_EQ(mesh.MainColour, 0xFF336699u);
        EXPECT_FALSE(mesh.Cells.empty());
    }
}

// ---- Stars ----

TEST(MeshRandomQuadsTest, StarsAreReproducibleFromTheSeedAndDrawSixNumbersAQuad) {
    TRandomState state;
    // While this scope lives, random draws advance the test's own state, so the seed can be set
    // before each build and read afterwards.
    TRandomScope scope(state);
    const auto build = [&](TMesh& mesh) {
        state.RandSeed = 4711;
        mesh.BuildRandomQuads(50, 0xFFFFFFFFu, 0x20102030u, 8.0f, 2.0f, 200.0f);
    };
    TMesh first(nullptr, nullptr);
    TMesh second(nullptr, nullptr);
    build(first);
    const uint32_t after = state.RandSeed;
    build(second);
    ASSERT_EQ(first.DeformedVertices.size(), 200u);
    EXPECT_EQ(first.Triangles.size(), 100u);
    EXPECT_EQ(first.UVs.size(), 200u);
    ASSERT_EQ(first.Colours.size(), 200u);
    for (size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(first.DeformedVertices[i].X, second.DeformedVertices[i].X);
        EXPECT_EQ(first.DeformedVertices[i].Y, second.DeformedVertices[i].Y);
        EXPECT_EQ(first.Colours[i], second.Colours[i]);
    }
    // The generator is replayed by hand, six steps for each of 50 quads, with the product wrapping
    // at 32 bits. One draw more or less in a quad would shift all later stars and change this
    // final seed.
    uint32_t expected = 4711;
    for (int32_t i = 0; i < 6 * 50; ++i) {
        expected = expected * 134775813u + 1u;
    }
    EXPECT_EQ(after, expected);

    // Each quad is a square of its four corners in one colour between the two given.
    for (size_t v = 0; v < 200; v += 4) {
        const TMyPoint& a = first.DeformedVertices[v];
        const TMyPoint& b = first.DeformedVertices[v + 1];
        const TMyPoint& c = first.DeformedVertices[v + 2];
        const float side = Length(a, b);
        EXPECT_NEAR(Length(b, c), side, 1e-3);
        // The given sizes 8 and 2 act as the largest and smallest diagonal. A square of diagonal d
        // has the side d / sqrt(2), so the sides lie between about 1.41 and 5.66.
        EXPECT_GE(side, 2.0f / std::sqrt(2.0f) - 1e-3f);
        EXPECT_LE(side, 8.0f / std::sqrt(2.0f) + 1e-3f);
        const uint32_t colour = first.Colours[v];
        EXPECT_EQ(first.Colours[v + 3], colour);
        // Red and alpha are checked against the darker of the two given colours, whose red is 10
        // and alpha 20 in hexadecimal.
        EXPECT_GE((colour >> 16) & 0xFFu, 0x10u);
        EXPECT_GE(colour >> 24, 0x20u);
    }
    // The second triangle of a quad shares corners 0 and 2 with the first, so four vertices are
    // enough for two triangles.
    EXPECT_EQ(first.Triangles[1], (TMeshTriangle{0, 2, 3}));
}

} // namespace
} // namespace wx
