// The near-clip and far-clip polygon routines through the recording Glide
// table: the edge clippers of every carried set, the outline and fan of every
// kind on both back ends, the snap, the reject, the shine feed, the point
// lights, what the far class leaves out, the guards against wild data and the
// ground quads' direct call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/clipbuffer.h"
#include "engine/farclip.h"
#include "engine/nearclip.h"
#include "poly_fixture.h"
#include "support/glide_recorder.h"

using namespace glide_recorder;
using namespace engine_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A class with two depths on either side of its plane, the plane halfway
// between them, so that every crossing lies at t = 0.5 exactly.
struct ClipClass {
  // Goes into the trace of a failing check, so one test body can run for both classes and still
  // say which one broke.
  const char* name;
  bool near;
  // Both tables are indexed by polygon type. RoutineOf picks one of them by back end, so a test
  // can reach either family through the same ClipClass.
  PolyRoutine* glide;
  PolyRoutine* d3d;
  // "In front" means the side that is kept, which is the greater depth for the near class and the
  // smaller one for the far class. The midpoint has to be exact: (150 - 50) / 2 = 50 and (900 +
  // 1100) / 2 = 1000. ExpectedAt takes plain halves of corner values and would be wrong for a
  // plane anywhere else.
  float front, behind, plane;
};
// The far class runs with a draw distance of 1000.
const ClipClass kNear = {"near", true, GlidePolyTableNearClip, D3DPolyTableNearClip, 150, -50, 50};
// The plane of 1000 holds only while DrawDistance is 1000, which ClipRoutines::SetUp sets. Change
// one and the other has to follow, or the far crossings land at a depth the tests do not expect.
const ClipClass kFar = {"far", false, GlidePolyTableFarClip, D3DPolyTableFarClip, 900, 1100, 1000};
const ClipClass kClasses[] = {kNear, kFar};

// One back end as the recorder sees it. The flag chooses the routine table and the recorded
// screen, and the strings are compared with the names of the recorded calls, so they must match
// those names exactly.
struct Family {
  const char* name;
  int32_t glide;
  const char* draw;       // the clipping draw call
  // The outline test asserts that no call of this name was recorded, even for a polygon wholly in
  // front of its plane, where clipping changes nothing.
  const char* unclipped;  // never used by these classes
};
const Family kFamilies[] = {
    {"Glide", 1, "guDrawTriangleWithClip", "grDrawTriangle"},
    {"Direct3D", 0, "DrawClippedTriangleDepthVariant", "DrawTriangleDepthVariant"},
};

// The type must be a valid one. The tables hold null for types with bit 8 set, so a loop over
// types has to filter with IsValidPolyType before it calls the result.
PolyRoutine RoutineOf(const ClipClass& c, const Family& f, uint8_t type) { return (f.glide ? c.glide : c.d3d)[type]; }

// Tests of both classes share global state: the draw distance, the shine queue, the vertex cache
// and the recorder. The draw distance and the queue are put into a known state here; the tests
// themselves renew the vertex cache stamp and the recording before each polygon they load.
class ClipRoutines : public PolygonFixture {
 protected:
  void SetUp() override {
    PolygonFixture::SetUp();
    DrawDistance = 1000.0f;
    // The shine test compares the queue's count with the size of a fan, so triangles left by an
    // earlier test would make it fail.
    ResetShineTriangles();
  }
  void TearDown() override {
    // DrawDistance is a global that outlives the fixture. Several tests here change it, and
    // without this line the next fixture in the same program would inherit their plane.
    DrawDistance = 42000.0f;
    PolygonFixture::TearDown();
  }
};

// --- the edge clippers ------------------------------------------------------------------

using Clipper = void (*)(const CacheVertex*, const CacheVertex*, const float*, const float*);
// Ties a clipper to the plane it cuts at and to the meaning of the values it is handed, so one
// test body can check clippers that carry nothing, one value or seven.
struct ClipperCase {
  const char* name;
  const ClipClass* cls;
  Clipper clip;
  // Position i in this list names the field that receives element i of the two value arrays. For
  // the RGBST clippers elements 0 to 2 are r, g, b and elements 3 and 4 are s, t; a list in
  // another order would compare the wrong fields.
  std::vector<float ClipVertex::*> fields;  // what its carried values are, in order
};
// ClipEdgeNear and ClipEdgeFar carry no values and take two vertices only. The captureless lambdas
// give them the four-argument signature of the others, so they fit the same function pointer.
const ClipperCase kClippers[] = {
    {"ClipEdgeNear", &kNear, [](const CacheVertex* a, const CacheVertex* b, const float*, const float*) { ClipEdgeNear(a, b); },
     {}},
    {"ClipEdgeNearIntensity", &kNear, ClipEdgeNearIntensity, {&ClipVertex::intensity}},
    {"ClipEdgeNearST", &kNear, ClipEdgeNearST, {&ClipVertex::s, &ClipVertex::t}},
    {"ClipEdgeNearRGB", &kNear, ClipEdgeNearRGB, {&ClipVertex::r, &ClipVertex::g, &ClipVertex::b}},
    {"ClipEdgeNearRGBST", &kNear, ClipEdgeNearRGBST,
     {&ClipVertex::r, &ClipVertex::g, &ClipVertex::b, &ClipVertex::s, &ClipVertex::t}},
    {"ClipEdgeNearRGBSTShine", &kNear, ClipEdgeNearRGBSTShine,
     {&ClipVertex::r, &ClipVertex::g, &ClipVertex::b, &ClipVertex::s, &ClipVertex::t, &ClipVertex::shineS,
      &ClipVertex::shineT}},
    {"ClipEdgeFar", &kFar, [](const CacheVertex* a, const CacheVertex* b, const float*, const float*) { ClipEdgeFar(a, b); },
     {}},
    {"ClipEdgeFarST", &kFar, ClipEdgeFarST, {&ClipVertex::s, &ClipVertex::t}},
    {"ClipEdgeFarRGBST", &kFar, ClipEdgeFarRGBST,
     {&ClipVertex::r, &ClipVertex::g, &ClipVertex::b, &ClipVertex::s, &ClipVertex::t}},
};
// The fields that are filled with a marker before a clip and looked at after it. A float field
// missing from this list would be neither filled nor checked, so a clipper writing to it by
// mistake would go unnoticed.
const std::vector<float ClipVertex::*> kEveryField = {&ClipVertex::x, &ClipVertex::y,         &ClipVertex::z,
                                                      &ClipVertex::s, &ClipVertex::t,         &ClipVertex::intensity,
                                                      &ClipVertex::r, &ClipVertex::g,         &ClipVertex::b,
                                                      &ClipVertex::shineS, &ClipVertex::shineT};

CacheVertex CameraPoint(float x, float y, float z) {
  CacheVertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// Marks every entry of the buffer and then empties it. The tests look for the marker after the
// reset, so they depend on the reset changing the count and the write position but not the stored
// values.
void FillClipBuffer(float value) {
  for (ClipVertex& v : ClipVertices)
    for (float ClipVertex::*f : kEveryField) v.*f = value;
  ResetClipBuffer();
}

// Fixes the rule the outlines are built on: an edge adds its crossing if it has one, then its
// second end if that lies in front. The first end is left to the edge before it, so walking round
// a polygon adds each kept corner once.
TEST_F(ClipRoutines, EveryClipperAppendsWhatTheEdgeKeeps) {
  // What a row appends: A or B itself, the crossing, or a crossing that is not finite.
  enum Out { A, B, X, NOT_FINITE };
  // Depths as codes: 0 in front, 1 behind (the plane halfway), 2 on the plane,
  // 3 NaN, 4 further in front, 5 further behind, 6 and 7 in front and behind
  // with the plane a quarter of the way from 6.
  struct Row {
    const char* what;
    // Indices into the depths array below, so that one row serves both planes. Code 6 is 250 for
    // the near class and 800 for the far one.
    int az, bz;
    std::vector<Out> out;
    // Worked by hand from A (-100, 60) and B (100, -20). Halfway is (0, 20). A quarter of the way
    // from A is (-50, 40), and a quarter of the way back from B is (50, 0).
    float crossX, crossY, crossT;  // the crossing and how far along from the end in front
  };
  // A depth on the plane counts as in front. Leaving from it therefore gives a crossing equal to
  // A, and entering onto it gives B twice, once as the crossing and once as the kept end. A NaN
  // depth counts as not in front, so such an edge still produces a crossing, one that is not
  // finite.
  const Row rows[] = {
      {"both in front", 0, 4, {B}, 0, 0, 0},
      {"both behind", 1, 5, {}, 0, 0, 0},
      {"leaving", 0, 1, {X}, 0, 20, 0.5f},
      {"entering", 1, 0, {X, B}, 0, 20, 0.5f},
      {"leaving, a quarter of the way", 6, 7, {X}, -50, 40, 0.25f},
      {"entering, three quarters of the way", 7, 6, {X, B}, 50, 0, 0.25f},
      {"leaving from the plane", 2, 1, {A}, 0, 0, 0},
      {"entering onto the plane", 1, 2, {B, B}, 0, 0, 0},
      {"along the plane", 2, 2, {B}, 0, 0, 0},
      {"from a NaN depth", 3, 0, {NOT_FINITE, B}, 0, 0, 0},
      {"to a NaN depth", 0, 3, {NOT_FINITE}, 0, 0, 0},
  };
  for (const ClipperCase& c : kClippers)
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(c.name) + ", " + row.what);
      const ClipClass& k = *c.cls;
      const float ahead = k.near ? 1.0f : -1.0f;  // the direction of "in front"
      // For the near class these are 150, -50, 50, NaN, 250, -150, 250 and -550; for the far class
      // 900, 1100, 1000, NaN, 800, 1200, 800 and 1600. The last pair is 800 apart with the plane
      // 200 from its front end, which gives the quarter crossing exactly.
      const float depths[] = {k.front,          k.behind,        k.plane,
                              kNaN,             k.front + 100 * ahead, k.behind - 100 * ahead,
                              k.plane + 200 * ahead, k.plane - 600 * ahead};
      const CacheVertex a = CameraPoint(-100, 60, depths[row.az]), b = CameraPoint(100, -20, depths[row.bz]);
      // Each B value is three times its A value, so no two fields expect the same crossing from
      // the same slot. The first value a quarter of the way from A is 10 + 20 x 0.25 = 15, and a
      // quarter of the way from B it is 30 - 20 x 0.25 = 25.
      const float av[7] = {10, 20, 30, 40, 50, 60, 70}, bv[7] = {30, 60, 90, 120, 150, 180, 210};
      // No expected coordinate or carried value is -7, so finding it afterwards proves that the
      // field was left alone.
      FillClipBuffer(-7.0f);
      c.clip(&a, &b, av, bv);
      ASSERT_EQ(ClipVertexCount, static_cast<int32_t>(row.out.size()));
      // The count and the write position are two records of the same thing and have to advance
      // together.
      EXPECT_EQ(ClipVertexWrite, ClipVertices + row.out.size());
      // The end in front, for the crossing's values.
      const bool fromA = row.out.size() == 1;
      // This matters for crossings alone. An edge that leaves adds one record and has A in front;
      // an edge that enters adds two and has B in front.
      for (size_t i = 0; i < row.out.size(); i++) {
        SCOPED_TRACE("record " + std::to_string(i));
        const ClipVertex& w = ClipVertices[i];
        // Once x is not finite the record can't be placed on a screen, so its other fields are not
        // examined.
        if (row.out[i] == NOT_FINITE) {
          EXPECT_FALSE(std::isfinite(w.x));
          continue;
        }
        const CacheVertex& end = row.out[i] == A ? a : b;
        const float* values = row.out[i] == A ? av : bv;
        if (row.out[i] == X) {
          EXPECT_EQ(w.x, row.crossX);
          EXPECT_EQ(w.y, row.crossY);
          // The depth has to be the plane itself and not an interpolated value near it. The
          // reciprocal is looked up at the truncated depth, so 49.999 in place of 50 would read
          // another table entry.
          EXPECT_EQ(w.z, k.plane);
        } else {
          EXPECT_EQ(w.x, end.x);
          EXPECT_EQ(w.y, end.y);
          EXPECT_EQ(w.z, end.z);
        }
        for (size_t f = 0; f < c.fields.size(); f++) {
          // Interpolation is expected to start at the end in front, whichever way the edge is
          // walked. That is also what makes the two directions agree to the last bit in the next
          // test.
          const float p = fromA ? av[f] : bv[f], q = fromA ? bv[f] : av[f];
          EXPECT_EQ(w.*c.fields[f], row.out[i] == X ? p + (q - p) * row.crossT : values[f]) << "carried value " << f;
        }
        // A clipper writes nothing it does not carry.
        for (float ClipVertex::*f : kEveryField) {
          bool written = f == &ClipVertex::x || f == &ClipVertex::y || f == &ClipVertex::z;
          for (float ClipVertex::*carried : c.fields) written = written || f == carried;
          if (!written) {
            EXPECT_EQ(w.*f, -7.0f);
          }
        }
      }
      // The entry after the last one appended still holds the marker, so nothing was written past
      // the count.
      EXPECT_EQ(ClipVertices[row.out.size()].x, -7.0f);
    }
}

// Two neighbouring polygons walk the edge they share in opposite directions. If the crossings
// differed by even one rounding step, a crack could open between them along the plane, so the
// comparison is by bits.
TEST_F(ClipRoutines, ASharedEdgeCrossesAtTheSamePointBothWays) {
  std::mt19937 random(14);
  std::uniform_real_distribution<float> position(-3000.0f, 3000.0f), value(0.0f, 255.0f);
  for (const ClipperCase& c : kClippers) {
    SCOPED_TRACE(c.name);
    const ClipClass& k = *c.cls;
    // Centred on the plane, so that about half of the random edges have one end on each side.
    std::uniform_real_distribution<float> depth(k.plane - 900.0f, k.plane + 900.0f);
    int crossings = 0;
    for (int n = 0; n < 500; n++) {
      const CacheVertex a = CameraPoint(position(random), position(random), depth(random));
      const CacheVertex b = CameraPoint(position(random), position(random), depth(random));
      float av[7], bv[7];
      for (int i = 0; i < 7; i++) {
        av[i] = value(random);
        bv[i] = value(random);
      }
      ResetClipBuffer();
      c.clip(&a, &b, av, bv);
      // Copied by value, because the clip in the other direction overwrites the same entry. When
      // nothing was appended this copies old contents, and the count check below then skips the
      // pair.
      const ClipVertex forward = ClipVertices[0];
      const int32_t forwardCount = ClipVertexCount;
      ResetClipBuffer();
      // The ends and their value arrays are swapped together. Swapping only the vertices would
      // describe a different edge.
      c.clip(&b, &a, bv, av);
      // Exactly one end in front: both ways begin with the crossing.
      if (forwardCount + ClipVertexCount != 3) continue;
      // A crossing edge adds one record when it leaves and two when it enters, which makes three.
      // Two ends in front give 1 + 1 and two ends behind give 0 + 0.
      crossings++;
      const ClipVertex& backward = ClipVertices[0];
      EXPECT_EQ(forward.z, k.plane);
      std::vector<float ClipVertex::*> compared = c.fields;
      compared.insert(compared.end(), {&ClipVertex::x, &ClipVertex::y, &ClipVertex::z});
      // memcmp rather than a float comparison, since the latter would accept 0 and -0 as equal.
      for (float ClipVertex::*f : compared) EXPECT_EQ(std::memcmp(&(forward.*f), &(backward.*f), sizeof(float)), 0);
    }
    // Guards against a test that passes because nearly every pair was skipped.
    EXPECT_GT(crossings, 100);
  }
}

TEST_F(ClipRoutines, AFullClipBufferTakesNoMore) {
  // Depths of 100 and 200 both lie beyond the near plane at 50, so each call appends exactly one
  // vertex and ten calls ask for more than the buffer may hold.
  const CacheVertex a = CameraPoint(0, 0, 100), b = CameraPoint(1, 1, 200);
  ResetClipBuffer();
  for (int n = 0; n < 10; n++) ClipEdgeNear(&a, &b);
  EXPECT_EQ(ClipVertexCount, CLIP_VERTEX_CAPACITY);
  EXPECT_EQ(ClipVertexWrite, ClipVertices + CLIP_VERTEX_CAPACITY);
}

// --- outlines and fans ------------------------------------------------------------------

// A corner (a == b) or the crossing of edge a-b, halfway along it.
struct Point {
  // Corner indices in the order the edge is walked. Using a pair for a corner as well lets
  // ExpectedAt treat both cases with the same averaging.
  int a, b;
};
// The corners go round a 200 by 120 rectangle centred on the view axis. Midpoints such as (0, -60)
// for edge 0-1 are exact in a float, so the tests can compare without a tolerance.
constexpr float kCornerX[4] = {-100, 100, 100, -100}, kCornerY[4] = {-60, -60, 60, 60};

// Which corners lie in front, and what each edge (0-1, 1-2, 2-0 or 0-1, 1-2,
// 2-3, 3-0, from its first corner to its second) appends by the clipping rule.
struct Pattern {
  const char* what;
  bool quad;
  std::vector<bool> front;
  std::vector<std::vector<Point>> edges;
};
// Later tests pick entries by index: 2 is a triangle with corner 0 behind, 6 a quad clipped to
// four vertices, 7 one clipped to five, 8 a quad wholly in front and 9 the six-vertex outline. New
// patterns belong at the end, or those indices must be changed too.
const Pattern kPatterns[] = {
    {"triangle behind", false, {false, false, false}, {{}, {}, {}}},
    {"triangle, corner 0 in front", false, {true, false, false}, {{{0, 1}}, {}, {{2, 0}, {0, 0}}}},
    {"triangle, corner 0 behind", false, {false, true, true}, {{{0, 1}, {1, 1}}, {{2, 2}}, {{2, 0}}}},
    {"triangle in front", false, {true, true, true}, {{{1, 1}}, {{2, 2}}, {{0, 0}}}},
    {"quad behind", true, {false, false, false, false}, {{}, {}, {}, {}}},
    {"quad, corner 2 in front", true, {false, false, true, false}, {{}, {{1, 2}, {2, 2}}, {{2, 3}}, {}}},
    {"quad, corners 1 and 2 in front", true, {false, true, true, false}, {{{0, 1}, {1, 1}}, {{2, 2}}, {{2, 3}}, {}}},
    {"quad, corner 3 behind", true, {true, true, true, false}, {{{1, 1}}, {{2, 2}}, {{2, 3}}, {{3, 0}, {0, 0}}}},
    {"quad in front", true, {true, true, true, true}, {{{1, 1}}, {{2, 2}}, {{3, 3}}, {{0, 0}}}},
    {"quad, corners 0 and 2 in front (not planar)", true, {true, false, true, false},
     {{{0, 1}}, {{1, 2}, {2, 2}}, {{2, 3}}, {{3, 0}, {0, 0}}}},
};

// The edge each kind begins its outline with: 1-2 or 3-0 for the kinds with a
// colour or an intensity per corner, 0-1 for the others.
int FirstEdge(uint8_t kind) {
  // Only the gouraud and quad bits are looked at, so a full type may be passed in place of a kind,
  // as the shine and light tests do.
  if (!(kind & POLY_GOURAUD)) return 0;
  return kind & POLY_QUAD ? 3 : 1;
}

// Joins what the edges add, starting from the kind's first edge. The start decides vertex 0 of the
// fan and so where the diagonals fall: a quad wholly in front gives corners 1, 2, 3, 0 when it
// begins at edge 0-1, but 0, 1, 2, 3 when it begins at edge 3-0.
std::vector<Point> Outline(const Pattern& p, uint8_t kind) {
  std::vector<Point> out;
  const int n = static_cast<int>(p.edges.size());
  for (int e = 0; e < n; e++) {
    const std::vector<Point>& adds = p.edges[static_cast<size_t>((FirstEdge(kind) + e) % n)];
    out.insert(out.end(), adds.begin(), adds.end());
  }
  return out;
}

// The triangles of an outline of n vertices, in drawing order.
std::vector<std::array<int, 3>> Fan(size_t n) {
  // Three vertices are drawn in outline order. This is a case of its own because the first
  // triangle of the longer fans has its last two vertices swapped.
  if (n == 3) return {{0, 1, 2}};
  // Triangles come in pairs that share a diagonal from vertex 0: the first two share 0-2, the next
  // two 0-4. Each further outline vertex adds one triangle at the end, so a shorter outline uses a
  // prefix of this list.
  const std::vector<std::array<int, 3>> fan = {{0, 2, 1}, {0, 2, 3}, {0, 4, 3}, {0, 4, 5}};
  // Fewer than three vertices give no triangle, and the test for that also keeps the unsigned n -
  // 2 from wrapping. Six is the longest outline the list can serve: n - 2 is then 4, its full
  // size.
  return std::vector<std::array<int, 3>>(fan.begin(), fan.begin() + static_cast<long>(n < 3 ? 0 : n - 2));
}

// Returns four corners even for a triangle. A triangle's pattern has no fourth flag, and that
// extra corner is given the depth behind.
std::vector<std::array<float, 3>> PatternCorners(const Pattern& p, const ClipClass& k) {
  std::vector<std::array<float, 3>> corners;
  for (int c = 0; c < 4; c++) {
    const bool front = c < static_cast<int>(p.front.size()) && p.front[static_cast<size_t>(c)];
    corners.push_back({kCornerX[c], kCornerY[c], front ? k.front : k.behind});
  }
  return corners;
}

// What a vertex should get. A crossing's values are the halves of its ends'.
struct Expected {
  float x, y, z;  // camera space
  float rgb[3];
  // In texels, before the multiplication by the reciprocal depth that ExpectVertex applies.
  float st[2];
};
using CornerValue = void (*)(uint8_t type, int corner, float out[3]);

// Correct only where crossings lie halfway, as they do for corners from PatternCorners. For a
// plain corner a and b are the same, and the average returns the corner's own value. A crossing of
// edge 0-1 gets x = (-100 + 100) / 2 = 0 and the plane as its depth.
Expected ExpectedAt(const Point& p, const std::vector<std::array<float, 3>>& corners, const ClipClass& k,
                    uint8_t type, CornerValue colour) {
  Expected e{};
  float ca[3], cb[3];
  colour(type, p.a, ca);
  colour(type, p.b, cb);
  const auto& A = corners[static_cast<size_t>(p.a)];
  const auto& B = corners[static_cast<size_t>(p.b)];
  e.x = (A[0] + B[0]) / 2;
  e.y = (A[1] + B[1]) / 2;
  e.z = p.a == p.b ? A[2] : k.plane;
  for (int i = 0; i < 3; i++) e.rgb[i] = (ca[i] + cb[i]) / 2;
  for (int i = 0; i < 2; i++) e.st[i] = (kRecordSt[p.a][i] + kRecordSt[p.b][i]) / 2;
  return e;
}

// The screen position by the projection rule: r from the table at the
// truncated depth, k = r x focal length, snapped through the 2^20 bias on Glide.
float ScreenAxis(float v, float z, bool glide, bool isX) {
  // The index is not clamped, so this helper serves depths inside the table only. The test for
  // depths beyond it writes its expectation out by hand.
  const float r = ReciprocalTable[static_cast<int>(z)];
  // The products are formed in this order on purpose. The results are compared exactly, and
  // grouping the factors differently could change the last bit.
  const float k = r * FocalLength;
  // Adding to a number near 2^20 rounds away the finer fractions of a pixel, and subtracting the
  // bias afterwards leaves the rounded position. The sum must be completed first; cancelling the
  // constants against each other would undo the snap.
  if (glide) return ((isX ? SnapCentreX : SnapCentreY) + v * k) - SNAP_BIAS;
  return (isX ? ScreenCentreX : ScreenCentreY) + v * k;
}

// Compares exactly, without a tolerance, so the expectation repeats the arithmetic step for step.
// Texture coordinates are looked at for textured kinds alone.
void ExpectVertex(const GrVertex& v, const Expected& e, bool glide, bool textured) {
  const float r = ReciprocalTable[static_cast<int>(e.z)];
  EXPECT_EQ(v.x, ScreenAxis(e.x, e.z, glide, true));
  EXPECT_EQ(v.y, ScreenAxis(e.y, e.z, glide, false));
  EXPECT_EQ(v.oow, r);
  EXPECT_EQ(v.r, e.rgb[0]);
  EXPECT_EQ(v.g, e.rgb[1]);
  EXPECT_EQ(v.b, e.rgb[2]);
  if (textured) {
    // Texture coordinates are stored multiplied by the reciprocal depth, the form
    // perspective-correct interpolation needs.
    EXPECT_EQ(v.tmuvtx[0].sow, e.st[0] * r);
    EXPECT_EQ(v.tmuvtx[0].tow, e.st[1] * r);
  }
  if (glide) {
    EXPECT_EQ(v.x * 8.0f, std::trunc(v.x * 8.0f)) << "on the 1/8-pixel grid";
    EXPECT_EQ(v.y * 8.0f, std::trunc(v.y * 8.0f));
  }
}

// On the screen (x, y >= 0) the snap centre's sum is at least 2^20, where a
// float keeps eighths of a pixel; left of or above it, sixteenths.
bool OnEighths(float v) { return v * 8.0f == std::trunc(v * 8.0f); }

TEST_F(ClipRoutines, EveryKindDrawsItsOutlineAsAFanThroughTheClippingCall) {
  // Counts Direct3D positions that are off the grid of eighths. Without it the test could not tell
  // whether that family had quietly begun to snap as well.
  int unsnapped = 0;
  for (const ClipClass& k : kClasses)
    for (const Family& f : kFamilies)
      for (uint8_t type = 0; type < POLY_TYPE_COUNT; type++) {
        if (!IsValidPolyType(type)) continue;
        const uint8_t kind = type & POLY_KIND_MASK;
        // The far class has no routine for gouraud kinds without a texture. For these the outline
        // is taken as empty, and the branch below then demands that nothing at all was recorded.
        const bool skipped = !k.near && (kind & POLY_GOURAUD) && !(kind & POLY_TEXTURED);
        for (const Pattern& p : kPatterns) {
          if (p.quad != static_cast<bool>(kind & POLY_QUAD)) continue;
          SCOPED_TRACE(std::string(k.name) + " " + f.name + " type " + std::to_string(type) + ", " + p.what);
          UseRecordedScreen(f.glide, 640, 480);
          // A cache entry counts as current while its stamp equals this number. The passes reuse
          // the same vertex indices with new positions, so without a new stamp a routine would
          // find the previous pass's corners still valid.
          VertexCacheStamp++;
          const std::vector<std::array<float, 3>> corners = PatternCorners(p, k);
          const uint8_t* record = LoadPolygon(type, corners);
          RoutineOf(k, f, type)(PolyTypeTranslucent[type]);
          // The cursor has to move past the record whether or not anything was drawn. The next
          // polygon is read from there, so stopping short would turn the rest of a model into
          // nonsense.
          EXPECT_EQ(PolyCursor, record + PolyRecordSizes[type]);
          EXPECT_TRUE(CallsNamed(f.unclipped).empty());

          const std::vector<Point> outline = skipped ? std::vector<Point>{} : Outline(p, kind);
          const std::vector<std::array<int, 3>> fan = Fan(outline.size());
          if (fan.empty()) {
            EXPECT_TRUE(Recorder().calls.empty()) << "no state call for a polygon that is not drawn";
            continue;
          }
          const bool textured = kind & POLY_TEXTURED;
          // The order is part of the check: colour, then texture, then blending, each set once for
          // the whole fan, followed by nothing but draw calls.
          std::vector<std::string> want = {"grColorCombine"};
          if (textured) want.push_back("grTexSource");
          want.push_back("grAlphaBlendFunction");
          want.insert(want.end(), fan.size(), f.draw);
          ASSERT_EQ(CallNames(), want);
          const std::vector<GlideCall> draws = CallsNamed(f.draw);
          for (size_t t = 0; t < fan.size(); t++)
            for (size_t i = 0; i < 3; i++) {
              SCOPED_TRACE("triangle " + std::to_string(t) + " vertex " + std::to_string(i));
              const Point& point = outline[static_cast<size_t>(fan[t][i])];
              const GrVertex& v = draws[t].vertices[i];
              ExpectVertex(v, ExpectedAt(point, corners, k, type, RecordCornerColour), f.glide, textured);
              if (!f.glide && !OnEighths(v.x)) unsnapped++;
            }
        }
      }
  EXPECT_GT(unsnapped, 0) << "the Direct3D family projects without the snap";
}

// --- the reject ---------------------------------------------------------------------------

// The camera-space point at depth z that lands on screen position (sx, sy).
std::array<float, 3> AtScreen(float sx, float sy, float z) {
  // The projection solved for x and y: a screen position is the centre plus x times the focal
  // length over z. It reads the projection in force at the time of the call.
  return {(sx - ScreenCentreX) * z / FocalLength, (sy - ScreenCentreY) * z / FocalLength, z};
}

TEST_F(ClipRoutines, TheRejectDropsOnlyOutlinesWhollyLeftOrAboveWhateverTheSphereTestSaid) {
  for (const ClipClass& k : kClasses) {
    SCOPED_TRACE(k.name);
    const float z = k.front;
    struct Case {
      const char* what;
      std::vector<std::array<float, 3>> corners;
      bool drawn;
    };
    // Right and below are drawn even though no pixel of them shows, because the clipping draw call
    // takes care of those sides. Dropping them by a fixed limit would be wrong on wider screens,
    // which the next test looks at.
    const std::vector<Case> cases = {
        {"wholly left", {AtScreen(-50, 100, z), AtScreen(-10, 100, z), AtScreen(-10, 150, z)}, false},
        {"wholly above", {AtScreen(100, -80, z), AtScreen(200, -80, z), AtScreen(200, -1, z)}, false},
        {"wholly right", {AtScreen(700, 100, z), AtScreen(900, 100, z), AtScreen(900, 150, z)}, true},
        {"wholly below", {AtScreen(100, 500, z), AtScreen(200, 500, z), AtScreen(200, 600, z)}, true},
        {"across the left edge", {AtScreen(-50, 100, z), AtScreen(10, 100, z), AtScreen(10, 150, z)}, true},
        // Corner 2 lies beyond the plane, where it would project to the
        // right of x = 0; the outline that is kept lies wholly left.
        {"kept part wholly left",
         {AtScreen(-200, 100, z), AtScreen(-100, 120, z), k.near ? std::array<float, 3>{100, 0, -50}
                                                                 : std::array<float, 3>{-1100, 0, 1100}},
         false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      UseRecordedScreen(1, 640, 480);
      VertexCacheStamp++;
      // Neither the reject nor the choice of draw call may depend on this flag. With it at zero
      // the outlines off the screen must still be dropped and the others must still go through the
      // clipping call.
      ScreenClipNeeded = 0;
      const uint8_t* record = LoadPolygon(4, c.corners);
      RoutineOf(k, kFamilies[0], 4)(0);
      EXPECT_EQ(PolyCursor, record + PolyRecordSizes[4]);
      if (c.drawn) {
        EXPECT_EQ(CallsNamed("guDrawTriangleWithClip").size(), 1u);
      } else {
        EXPECT_TRUE(Recorder().calls.empty()) << "dropped before any state call";
      }
    }
  }
}

TEST_F(ClipRoutines, AtTenTwentyFourBySevenSixtyEightTheRightOfSixFortyIsDrawn) {
  // Has to come before the corners are made, since AtScreen inverts the current projection.
  SetProjection(256.0f, 512.0f, 384.0f);
  for (const ClipClass& k : kClasses) {
    SCOPED_TRACE(k.name);
    UseRecordedScreen(1, 1024, 768);
    VertexCacheStamp++;
    LoadPolygon(0, {AtScreen(640, 100, k.front), AtScreen(1023, 100, k.front), AtScreen(1023, 700, k.front)});
    RoutineOf(k, kFamilies[0], 0)(0);
    ASSERT_EQ(CallsNamed("guDrawTriangleWithClip").size(), 1u);
    // Type 0 begins its outline with edge 0-1, so the first vertex is corner 1, aimed at x = 1023.
    // A routine that cut at 640 would pull it left or drop the triangle.
    EXPECT_GE(CallsNamed("guDrawTriangleWithClip")[0].vertices[0].x, 639.0f);
  }
}

// --- shine and point lights ------------------------------------------------------------------

TEST_F(ClipRoutines, TheNearClassQueuesOneShineTrianglePerFanTriangleWithClipFlagOne) {
  for (int n = 0; n < 4; n++) {
    // Gives each normal its own pair: (2, 4), (12, 14), (22, 24) and (32, 34). The values are
    // even, so the halves at crossings are whole numbers, and a mixed-up normal shows as a wrong
    // texel.
    ShineTexCoords[n][0] = static_cast<uint8_t>(10 * n + 2);
    ShineTexCoords[n][1] = static_cast<uint8_t>(10 * n + 4);
  }
  ShineIntensity = 77.0f;
  const struct {
    uint8_t type;
    const Pattern* pattern;
    // For the near class mode 0 draws only, mode 1 draws and queues, and mode 2 queues only. The
    // far class draws in the modes tried here and queues nothing.
    uint8_t mode;
    const ClipClass* cls;
    bool drawn, queued;
  } cases[] = {
      {22, &kPatterns[2], 2, &kNear, false, true},  // 4 vertices
      {23, &kPatterns[7], 2, &kNear, false, true},  // 5
      {23, &kPatterns[9], 2, &kNear, false, true},  // 6: four shine triangles
      {23, &kPatterns[9], 1, &kNear, true, true},
      {22, &kPatterns[2], 0, &kNear, true, false},
      {23, &kPatterns[9], 2, &kFar, true, false},  // the far class has no shine step
      {22, &kPatterns[2], 1, &kFar, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls->name) + " type " + std::to_string(c.type) + ", " + c.pattern->what +
                 ", mode " + std::to_string(c.mode));
    UseRecordedScreen(1, 640, 480);
    // The queue is not emptied by a new recording, so it is cleared for each case before its count
    // is compared.
    ResetShineTriangles();
    VertexCacheStamp++;
    ShinePassMode = c.mode;
    ScreenClipNeeded = 0;
    const std::vector<std::array<float, 3>> corners = PatternCorners(*c.pattern, *c.cls);
    LoadPolygon(c.type, corners);
    RoutineOf(*c.cls, kFamilies[0], c.type)(0);
    const std::vector<Point> outline = Outline(*c.pattern, c.type);
    const std::vector<std::array<int, 3>> fan = Fan(outline.size());
    EXPECT_EQ(CallsNamed("guDrawTriangleWithClip").size(), c.drawn ? fan.size() : 0u);
    // An assertion that stops the test, because the loop below uses the count to index the
    // expected fan.
    ASSERT_EQ(static_cast<size_t>(ShineTriangleCount), c.queued ? fan.size() : 0u);
    for (size_t t = 0; t < static_cast<size_t>(ShineTriangleCount); t++) {
      const ShineTriangle& s = ShineTriangles[t];
      EXPECT_EQ(s.clip, 1);
      for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE("shine triangle " + std::to_string(t) + " vertex " + std::to_string(i));
        const Point& p = outline[static_cast<size_t>(fan[t][i])];
        const Expected e = ExpectedAt(p, corners, *c.cls, c.type, RecordCornerColour);
        const GrVertex& v = s.vertices[i];
        EXPECT_EQ(v.x, ScreenAxis(e.x, e.z, true, true));
        // The shine colour is grey: the one intensity is expected in all three channels in place
        // of the polygon's own colour.
        EXPECT_EQ(v.r, 77.0f);
        EXPECT_EQ(v.g, 77.0f);
        EXPECT_EQ(v.b, 77.0f);
        // The shine texels of the corners' normals, halved at a crossing, times oow.
        const int na = kRecordNormals[p.a], nb = kRecordNormals[p.b];
        // Between normals 0 and 1 the texel is (2 + 12) / 2 = 7, times the reciprocal depth. The
        // sum is a whole number and is divided as a float.
        EXPECT_EQ(v.tmuvtx[0].sow, (ShineTexCoords[na][0] + ShineTexCoords[nb][0]) / 2.0f * v.oow);
        EXPECT_EQ(v.tmuvtx[0].tow, (ShineTexCoords[na][1] + ShineTexCoords[nb][1]) / 2.0f * v.oow);
      }
    }
    if (c.queued) {
      // After the last triangle the scratch array still holds what was queued last, so a match by
      // bytes shows that the queue entry is a copy of it.
      EXPECT_EQ(std::memcmp(&ShineVertices[2], &ShineTriangles[fan.size() - 1].vertices[2], sizeof(GrVertex)), 0)
          << "queued from ShineVertices";
    }
  }
}

// One light 32 units from corner 1 (radius 64: f = 0.75 exactly), out of reach of the others.
void LightNearCorner1(const ClipClass& k) {
  // The light has the corner's x and y and stands 32 nearer, so f = 1 - 1024 / 4096 = 0.75. The
  // next nearest corner is 120 away, well outside the radius of 64. Corner 1 must be in front in
  // the chosen pattern, or the distance is no longer 32.
  PointLights[0] = {kCornerX[1], kCornerY[1], k.front - 32.0f, 64, 100.0f, 40.0f, 8.0f, 4096.0f, 1.0f / 4096.0f};
  ModelLightList[0] = 0;
  ModelLightCount = 1;
}

// The record colour of corner c with the light above added (corner 1 only).
void LitCornerColour(uint8_t type, int c, float out[3]) {
  RecordCornerColour(type, c, out);
  if (c != 1) return;
  // The light's colour 100, 40, 8 times 0.75. Each channel is capped at 255 before any halving, so
  // a crossing gets half of the capped value and not a capped half.
  const float add[3] = {75.0f, 30.0f, 6.0f};
  for (int i = 0; i < 3; i++) out[i] = std::min(255.0f, out[i] + add[i]);
}

TEST_F(ClipRoutines, PointLightsReachTheLitTexturedKindsAsEachClassSays) {
  const struct {
    const ClipClass* cls;
    uint8_t type;
    bool lights;
    // The colour function the result has to follow. In the far row for type 20 a light is present
    // and the plain record colour is still expected, which shows that the light was left out.
    CornerValue colour;
  } cases[] = {
      // Near: the lit corner's colour is carried through the clip.
      {&kNear, 20, true, LitCornerColour},
      {&kNear, 23, true, LitCornerColour},
      // No light: s, t only, one colour over the whole fan.
      {&kNear, 21, false, RecordCornerColour},
      // Far: no lights on the one-colour kinds; the gouraud ones are lit per corner.
      {&kFar, 20, true, RecordCornerColour},
      {&kFar, 22, true, LitCornerColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls->name) + " type " + std::to_string(c.type) + (c.lights ? " lit" : " unlit"));
    UseRecordedScreen(1, 640, 480);
    VertexCacheStamp++;
    // Cleared for each case, so the light of the row before does not reach a row that wants none.
    ModelLightCount = 0;
    if (c.lights) LightNearCorner1(*c.cls);
    // Both patterns have corner 1 in front and corner 0 behind, so the lit corner is kept and edge
    // 0-1 yields a crossing with half of its light.
    const Pattern& p = c.type & POLY_QUAD ? kPatterns[6] : kPatterns[2];
    const std::vector<std::array<float, 3>> corners = PatternCorners(p, *c.cls);
    LoadPolygon(c.type, corners);
    RoutineOf(*c.cls, kFamilies[0], c.type)(0);
    const std::vector<Point> outline = Outline(p, c.type);
    const std::vector<std::array<int, 3>> fan = Fan(outline.size());
    const std::vector<GlideCall> draws = CallsNamed("guDrawTriangleWithClip");
    ASSERT_EQ(draws.size(), fan.size());
    for (size_t t = 0; t < fan.size(); t++)
      for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE("triangle " + std::to_string(t) + " vertex " + std::to_string(i));
        ExpectVertex(draws[t].vertices[i],
                     ExpectedAt(outline[static_cast<size_t>(fan[t][i])], corners, *c.cls, c.type, c.colour), true, true);
      }
  }
}

// --- the far class's own rules ------------------------------------------------------------------

TEST_F(ClipRoutines, TheFarClassStepsOverTheUntexturedGouraudKinds) {
  // Types 2 and 3 with each combination of bits 16 and 32 added. Neither bit may bring a drawing
  // routine back for these kinds.
  for (uint8_t type : {2, 3, 18, 19, 34, 35, 50, 51}) {
    SCOPED_TRACE(type);
    UseRecordedScreen(0, 640, 480);
    // The quad pattern lies wholly in front of the far plane, so nothing but the kind can be the
    // reason it is not drawn.
    const uint8_t* record = LoadPolygon(type, PatternCorners(kPatterns[8], kFar));
    EXPECT_EQ(GlidePolyTableFarClip[type], SkipPolyRecord);
    EXPECT_EQ(D3DPolyTableFarClip[type], SkipPolyRecord);
    D3DPolyTableFarClip[type](1);
    EXPECT_EQ(PolyCursor, record + PolyRecordSizes[type]);
    EXPECT_TRUE(Recorder().calls.empty());
  }
}

TEST_F(ClipRoutines, TheFarPlaneFollowsTheDrawDistanceAndAVertexOnItIsInside) {
  // A triangle touching the plane with one corner, the others beyond: three
  // copies of that corner make one zero-area triangle, which is drawn.
  UseRecordedScreen(1, 640, 480);
  // Replaces the 1000 from SetUp, which shows that the routine reads the draw distance when it
  // draws and has no plane built in.
  DrawDistance = 2000.0f;
  LoadPolygon(0, {{10, 20, 2000}, {100, 20, 2500}, {100, 80, 2600}});
  DrawPolyFlatTriFarClip(0);
  const std::vector<GlideCall> draws = CallsNamed("guDrawTriangleWithClip");
  ASSERT_EQ(draws.size(), 1u);
  // Edge 0-1 leaves from the plane and adds corner 0, edge 1-2 adds nothing, and edge 2-0 enters
  // onto the plane and adds corner 0 twice. That makes three vertices at the same place.
  for (const GrVertex& v : draws[0].vertices) {
    EXPECT_EQ(v.x, ScreenAxis(10, 2000, true, true));
    EXPECT_EQ(v.y, ScreenAxis(20, 2000, true, false));
  }
}

// --- wild data ----------------------------------------------------------------------------------

TEST_F(ClipRoutines, AVertexThatIsNotAPlaceOnTheScreenDropsThePolygon) {
  const struct {
    const ClipClass* cls;
    const char* what;
    std::array<float, 3> corner0;
  } cases[] = {
      {&kNear, "NaN depth", {0, 0, kNaN}},
      {&kFar, "NaN depth", {0, 0, kNaN}},
      {&kNear, "infinite depth", {0, 0, kInf}},
      {&kNear, "infinite x", {kInf, 0, 150}},
      {&kFar, "infinite x", {kInf, 0, 900}},
      {&kNear, "NaN x", {kNaN, 0, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls->name) + ", " + c.what);
    UseRecordedScreen(1, 640, 480);
    VertexCacheStamp++;
    const float z = c.cls->front;
    const uint8_t* record = LoadPolygon(5, {c.corner0, {100, 0, z}, {100, 50, z}, {0, 50, z}});
    RoutineOf(*c.cls, kFamilies[0], 5)(0);
    // Dropping the polygon must not stop the walk through the model: the record is stepped over as
    // usual, and no state call is left behind.
    EXPECT_EQ(PolyCursor, record + PolyRecordSizes[5]);
    EXPECT_TRUE(Recorder().calls.empty());
  }
}

TEST_F(ClipRoutines, DepthsBeyondTheReciprocalTableProjectThroughItsLastEntry) {
  const float last = ReciprocalTable[RECIPROCAL_TABLE_SIZE - 1];
  // A last entry of zero would put every vertex at the screen centre, and the comparisons below
  // would then say little.
  ASSERT_GT(last, 0.0f);
  // The sky through the near class, far beyond the table.
  UseRecordedScreen(1, 640, 480);
  // The depths run from just past the table to 1e30. The last does not fit an integer, so the
  // depth has to be limited before it is converted to an index.
  LoadPolygon(0, {{-1000, -500, 100000}, {1000, -500, 56250}, {1000, 500, 1e30f}});
  DrawPolyFlatTriNearClip(0);
  std::vector<GlideCall> draws = CallsNamed("guDrawTriangleWithClip");
  ASSERT_EQ(draws.size(), 1u);
  for (const GrVertex& v : draws[0].vertices) EXPECT_EQ(v.oow, last);
  // Spelled out because ScreenAxis would index past the table at these depths. The outline begins
  // with corner 1, hence the x of 1000.
  EXPECT_EQ(draws[0].vertices[0].x, (SnapCentreX + 1000.0f * (last * FocalLength)) - SNAP_BIAS);

  // A draw distance past the table's length: the crossings lie on it.
  UseRecordedScreen(0, 640, 480);
  VertexCacheStamp++;
  // Corner 0 at 59000 is kept and both crossings lie at 60000, so all three vertices are past the
  // table although the draw distance allows them.
  DrawDistance = 60000.0f;
  LoadPolygon(4, {{0, 0, 59000}, {1000, 0, 61000}, {1000, 1000, 61000}});
  DrawPolyTexTriFarClipD3D(0);
  draws = CallsNamed("DrawClippedTriangleDepthVariant");
  ASSERT_EQ(draws.size(), 1u);
  for (const GrVertex& v : draws[0].vertices) EXPECT_EQ(v.oow, last);
}

// --- state and the direct call ------------------------------------------------------------------

TEST_F(ClipRoutines, APageThatIsNotResidentDrawsNothing) {
  for (const ClipClass& k : kClasses) {
    SCOPED_TRACE(k.name);
    UseRecordedScreen(1, 640, 480);
    VertexCacheStamp++;
    TexturePages[kPage].slot = TEXTURE_SLOT_NONE;
    const uint8_t* record = LoadPolygon(7, PatternCorners(kPatterns[7], k));
    RoutineOf(k, kFamilies[0], 7)(0);
    EXPECT_EQ(PolyCursor, record + PolyRecordSizes[7]);
    // The draw and the choice of texture must be absent. Other state calls are not ruled out,
    // unlike in the tests of rejected outlines.
    EXPECT_TRUE(CallsNamed("guDrawTriangleWithClip").empty());
    EXPECT_TRUE(CallsNamed("grTexSource").empty());
  }
}

TEST_F(ClipRoutines, TheGroundQuadsCallDrawPolyTexQuadNearClipOnBothBackEnds) {
  // Indexed directly by the blend number. The first two entries are empty because blends 0 and 1
  // are not tried here.
  const Args factors[4] = {
      {}, {}, {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO}};
  for (const Family& f : kFamilies)
    for (uint8_t blend : {2, 3}) {
      SCOPED_TRACE(std::string(f.name) + " blend " + std::to_string(blend));
      UseRecordedScreen(f.glide, 640, 480);
      VertexCacheStamp++;
      // A shadow on the road under the camera: corners 0 and 1 nearer than the plane.
      PolyTexQuadRecord quad{};
      quad.head.type = 5;
      quad.head.page = kPage;
      const float corners[4][3] = {{-30.3f, 40, 20}, {30.3f, 40, 20}, {30.3f, 40, 300}, {-30.3f, 40, 300}};
      for (int c = 0; c < 4; c++) {
        quad.head.vertex[c] = c;
        quad.st[c][0] = c == 1 || c == 2 ? 64.0f : 0.0f;
        quad.st[c][1] = c >= 2 ? 64.0f : 0.0f;
        // This assignment clears the whole entry, its stamp included, so the stamp has to be set
        // after it.
        VertexCache[c] = CameraPoint(corners[c][0], corners[c][1], corners[c][2]);
        VertexCache[c].stamp = VertexCacheStamp;
      }
      quad.rgb[0] = quad.rgb[1] = quad.rgb[2] = 96.0f;
      // The cache entries are used as they stand: no model vertices behind them.
      CurrentModelVertices = nullptr;
      // The cursor points into a local record, which has to stay alive until the routine has
      // returned.
      PolyCursor = reinterpret_cast<const uint8_t*>(&quad);
      DrawPolyTexQuadNearClip(blend);
      EXPECT_EQ(PolyCursor, reinterpret_cast<const uint8_t*>(&quad) + sizeof quad);
      ASSERT_EQ(CallsNamed("grAlphaBlendFunction").size(), 1u);
      EXPECT_EQ(CallsNamed("grAlphaBlendFunction")[0].args, factors[blend]);
      // The Glide routine by name: snapped and through guDrawTriangleWithClip even on Direct3D.
      EXPECT_TRUE(CallsNamed("DrawClippedTriangleDepthVariant").empty());
      const std::vector<GlideCall> draws = CallsNamed("guDrawTriangleWithClip");
      // Corners 2 and 3 are kept and edges 1-2 and 3-0 each give a crossing. Those four vertices
      // make two triangles.
      ASSERT_EQ(draws.size(), 2u);
      // Edge 0-1 lies behind the plane: the outline begins with edge 1-2's
      // crossing, (30.3, 40) at depth 50.
      for (const GlideCall& d : draws)
        for (const GrVertex& v : d.vertices) {
          EXPECT_TRUE(OnEighths(v.x) && OnEighths(v.y)) << v.x << ", " << v.y;
          EXPECT_EQ(v.r, 96.0f);
        }
      const GrVertex& first = draws[0].vertices[0];
      EXPECT_EQ(first.oow, ReciprocalTable[50]);
      EXPECT_EQ(first.y, ScreenAxis(40, 50, true, false));
      EXPECT_EQ(first.x, ScreenAxis(30.3f, 50, true, true));
    }
}

// Checks the tables themselves without drawing, so it needs no fixture. A swapped pair of entries
// shows up here by type number, where a drawing test would show it as a wrong picture.
TEST(ClipTables, EachTypeHasItsKindsRoutineInBothClipClasses) {
  const PolyRoutine nearGlide[16] = {
      DrawPolyFlatTriNearClip,       DrawPolyFlatQuadNearClip,       DrawPolyGouraudTriNearClip,
      DrawPolyGouraudQuadNearClip,   DrawPolyTexTriNearClip,         DrawPolyTexQuadNearClip,
      DrawPolyTexGouraudTriNearClip, DrawPolyTexGouraudQuadNearClip, DrawPolyLitFlatTriNearClip,
      DrawPolyLitFlatQuadNearClip,   DrawPolyLitGouraudTriNearClip,  DrawPolyLitGouraudQuadNearClip,
      DrawPolyLitTexTriNearClip,     DrawPolyLitTexQuadNearClip,     DrawPolyLitTexGouraudTriNearClip,
      DrawPolyLitTexGouraudQuadNearClip};
  const PolyRoutine nearD3D[16] = {
      DrawPolyFlatTriNearClipD3D,       DrawPolyFlatQuadNearClipD3D,       DrawPolyGouraudTriNearClipD3D,
      DrawPolyGouraudQuadNearClipD3D,   DrawPolyTexTriNearClipD3D,         DrawPolyTexQuadNearClipD3D,
      DrawPolyTexGouraudTriNearClipD3D, DrawPolyTexGouraudQuadNearClipD3D, DrawPolyLitFlatTriNearClipD3D,
      DrawPolyLitFlatQuadNearClipD3D,   DrawPolyLitGouraudTriNearClipD3D,  DrawPolyLitGouraudQuadNearClipD3D,
      DrawPolyLitTexTriNearClipD3D,     DrawPolyLitTexQuadNearClipD3D,     DrawPolyLitTexGouraudTriNearClipD3D,
      DrawPolyLitTexGouraudQuadNearClipD3D};
  // Rows 2, 3, 10 and 11 are the gouraud kinds without a texture. They hold a routine that steps
  // over the record and not null, so a far-clipped model containing them can still be walked.
  const PolyRoutine farGlide[16] = {
      DrawPolyFlatTriFarClip,       DrawPolyFlatQuadFarClip,       SkipPolyRecord,
      SkipPolyRecord,               DrawPolyTexTriFarClip,         DrawPolyTexQuadFarClip,
      DrawPolyTexGouraudTriFarClip, DrawPolyTexGouraudQuadFarClip, DrawPolyLitFlatTriFarClip,
      DrawPolyLitFlatQuadFarClip,   SkipPolyRecord,                SkipPolyRecord,
      DrawPolyLitTexTriFarClip,     DrawPolyLitTexQuadFarClip,     DrawPolyLitTexGouraudTriFarClip,
      DrawPolyLitTexGouraudQuadFarClip};
  const PolyRoutine farD3D[16] = {
      DrawPolyFlatTriFarClipD3D,       DrawPolyFlatQuadFarClipD3D,       SkipPolyRecord,
      SkipPolyRecord,                  DrawPolyTexTriFarClipD3D,         DrawPolyTexQuadFarClipD3D,
      DrawPolyTexGouraudTriFarClipD3D, DrawPolyTexGouraudQuadFarClipD3D, DrawPolyLitFlatTriFarClipD3D,
      DrawPolyLitFlatQuadFarClipD3D,   SkipPolyRecord,                   SkipPolyRecord,
      DrawPolyLitTexTriFarClipD3D,     DrawPolyLitTexQuadFarClipD3D,     DrawPolyLitTexGouraudTriFarClipD3D,
      DrawPolyLitTexGouraudQuadFarClipD3D};
  for (int t = 0; t < POLY_TYPE_COUNT; t++) {
    SCOPED_TRACE(t);
    // Folds a type onto the sixteen rows: the low three bits stay and bit 16 becomes 8. Type 23
    // gives 7 + 8 = 15. Bit 32 is ignored, so type 51 gives 3 + 8 = 11, the same routine as type
    // 19.
    const int row = (t & 7) | (t & 16 ? 8 : 0);
    const bool valid = (t & 8) == 0;
    EXPECT_EQ(GlidePolyTableNearClip[t], valid ? nearGlide[row] : nullptr);
    EXPECT_EQ(D3DPolyTableNearClip[t], valid ? nearD3D[row] : nullptr);
    EXPECT_EQ(GlidePolyTableFarClip[t], valid ? farGlide[row] : nullptr);
    EXPECT_EQ(D3DPolyTableFarClip[t], valid ? farD3D[row] : nullptr);
  }
}

}  // namespace
