// The view cones: compressing a window mask, the two span sets built from
// FRUSTRUM.DAT, the file's checks, and the kit's cones against the game's
// camera for every heading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "camera/camera.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "support/maths_testing.h"
#include "datakit/frustum.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "level_fixture.h"
#include "world/map.h"

namespace {

using namespace world_test;

// Checks how a 31 x 31 cell window becomes row spans, and how the 256 heading cones of
// FRUSTRUM.DAT become the view and mirror sets. The tests write the file to the temporary game
// folder, load it into FrustumSpans and derive both sets from that table, so the load has to come
// before either build. InSpan reads a table back as a yes or no for one cell offset. TearDown
// clears the global tables so that no cones are left behind.
class CellSpans : public LevelTest {
 protected:
  void TearDown() override {
    FreeMirrorCellSpans();
    FreeBlock(ViewCellSpans);
    // The cones sit in a fixed array, so they are zeroed, not freed. With firstRow and rowCount
    // both 0, InSpan finds no row in them.
    std::memset(FrustumSpans, 0, sizeof FrustumSpans);
    LevelTest::TearDown();
  }
  static void WriteFrustum(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testing_support::WriteFileBytes("FRUSTRUM.DAT", bytes));
  }
  // Offsets run from -15 to 15, with the camera's own cell at row 15, column 15. The rows, and the
  // cells of a row, are taken as one unbroken run, so the answer is right only for a table without
  // gaps.
  static bool InSpan(const CellSpanTable& t, int32_t dx, int32_t dz) {
    const int32_t row = dz + 15, column = dx + 15;
    if (t.firstRow < 0 || row < t.firstRow || row >= t.firstRow + t.rowCount) return false;
    const CellSpanRow& r = t.rows[row];
    return r.start >= 0 && column >= r.start && column < r.start + r.count;
  }
};

TEST_F(CellSpans, CompressingKeepsEachRowsFirstCellAndItsSetCells) {
  uint8_t mask[31 * 31] = {};
  CellSpanTable t;
  CompressCellSpans(&t, mask);
  EXPECT_EQ(t.firstRow, -1);
  EXPECT_EQ(t.rowCount, 0);
  for (const CellSpanRow& r : t.rows) EXPECT_EQ(r.start, -1);
  mask[4 * 31 + 3] = mask[4 * 31 + 10] = 1;  // a gap: the count is of set cells
  for (int k = 0; k < 31; ++k) mask[5 * 31 + k] = 1;
  mask[9 * 31 + 30] = 1;  // a row after a gap of rows counts on
  // The table is reused: its second result has to replace the empty one, and row 6 has to stay at
  // -1 between the filled rows.
  CompressCellSpans(&t, mask);
  EXPECT_EQ(t.firstRow, 4);
  EXPECT_EQ(t.rowCount, 3);
  EXPECT_EQ(t.rows[4].start, 3);
  EXPECT_EQ(t.rows[4].count, 2);
  EXPECT_EQ(t.rows[5].start, 0);
  EXPECT_EQ(t.rows[5].count, 31);
  EXPECT_EQ(t.rows[6].start, -1);
  EXPECT_EQ(t.rows[9].start, 30);
  EXPECT_EQ(t.rows[9].count, 1);
}

TEST_F(CellSpans, TheKitsConesLoadAndTheMirrorKeepsOnlyItsDisc) {
  const std::vector<datakit::KitSpanRecord> cones = datakit::ViewConeSpans();
  WriteFrustum(datakit::FrustumFileBytes(cones));
  ASSERT_EQ(LoadFrustumTable(), 0);
  for (int h = 0; h < 256; ++h) {
    ASSERT_EQ(FrustumSpans[h].firstRow, cones[static_cast<size_t>(h)].first_row) << h;
    ASSERT_EQ(FrustumSpans[h].rows[20].count, cones[static_cast<size_t>(h)].rows[20][1]) << h;
  }
  DrawDistance = 15000.0f;
  BuildViewCellSpans();
  BuildMirrorCellSpans(15.0f);
  ASSERT_NE(ViewCellSpans, nullptr);
  ASSERT_EQ(MirrorSpansReady, 1);
  int dropped = 0;
  for (int h = 0; h < 256; ++h)
    for (int dz = -15; dz <= 15; ++dz)
      for (int dx = -15; dx <= 15; ++dx) {
        const bool cone = InSpan(FrustumSpans[h], dx, dz);
        // A distance in world units drops nothing: the view keeps its whole cone.
        ASSERT_EQ(InSpan(ViewCellSpans[h], dx, dz), cone) << h << " " << dx << " " << dz;
        // The radius of 15 cells is squared to 225: offset (15, 0) lies on the edge and stays,
        // while (15, 1) gives 226 and goes.
        const bool disc = dx * dx + dz * dz <= 225;
        ASSERT_EQ(InSpan(MirrorCellSpans[h], dx, dz), cone && disc) << h << " " << dx << " " << dz;
        dropped += cone && !disc;
      }
  // If the disc cut nothing from any cone, a mirror set that merely copied the cones would pass
  // the loop too.
  EXPECT_GT(dropped, 0);
  FreeMirrorCellSpans();
  EXPECT_EQ(MirrorCellSpans, nullptr);
  EXPECT_EQ(MirrorSpansReady, 0);
}

TEST_F(CellSpans, TheConeOfEveryHeadingHoldsTheCellsAheadOfTheCameraAndNoneBehind) {
  maths_testing::LoadKitSineTable();
  SetFpuTruncateMode();
  WriteFrustum(datakit::FrustumFileBytes(datakit::ViewConeSpans()));
  ASSERT_EQ(LoadFrustumTable(), 0);
  for (int h = 0; h < 256; ++h) {
    SCOPED_TRACE(h);
    // Each heading stands for 16 angle steps, and the test aims at the middle of them: heading 0
    // gives 8 and heading 255 gives 4088.
    CameraAngles = {0, static_cast<int16_t>(16 * h + 8), 0};
    BuildCameraMatrix();
    // The camera looks along its matrix's third row.
    const float fx = CameraMatrix.m[6], fz = CameraMatrix.m[8];
    for (int d = 2; d <= 14; ++d) {
      // lround goes to the nearest cell whatever the rounding mode; a plain cast would drop the
      // fraction and pull the cell towards the camera.
      const int ax = static_cast<int>(std::lround(fx * d)), az = static_cast<int>(std::lround(fz * d));
      EXPECT_TRUE(InSpan(FrustumSpans[h], ax, az)) << "ahead " << d;
      // Two cells back along a diagonal rounds onto a neighbour, which is always in.
      if (d >= 3) {
        // On a diagonal, 2 cells back is about 1.41 on each axis and rounds to 1, but 3 cells back
        // is about 2.12 and rounds to 2, clear of the neighbours.
        EXPECT_FALSE(InSpan(FrustumSpans[h], -ax, -az)) << "behind " << d;
      }
    }
    EXPECT_TRUE(InSpan(FrustumSpans[h], 0, 0));
    EXPECT_TRUE(InSpan(FrustumSpans[h], -1, 1));  // the neighbours, whatever the heading
    EXPECT_TRUE(InSpan(FrustumSpans[h], 1, -1));
  }
  RestoreFpuMode();
}

TEST_F(CellSpans, AMissingFileKeepsTheSpansAndADamagedOneShowsTheBoxAsWell) {
  std::filesystem::remove("FRUSTRUM.DAT");
  std::memset(FrustumSpans, 0, sizeof FrustumSpans);
  // A marker that a failed load must leave alone. A loader storing headings as it checked them
  // would have replaced heading 7 before it met the damage in heading 9, 200 or 255.
  FrustumSpans[7].firstRow = 3;
  EXPECT_EQ(LoadFrustumTable(), -1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(FrustumSpans[7].firstRow, 3);
  struct Case {
    const char* what;
    void (*edit)(std::vector<uint8_t>& file);
  };
  const Case cases[] = {
      {"a file cut short", [](std::vector<uint8_t>& f) { f.resize(32771); }},
      {"a start and count past the row",
       [](std::vector<uint8_t>& f) {  // heading 9, row 12: start 20, count 12
         // Skips the 4 bytes before the records, nine records of 128 bytes, the record's own
         // 4-byte head and twelve rows of 4 bytes. Start 20 plus count 12 ends at 32, one past the
         // 31 columns.
         const size_t at = 4 + 9 * 128 + 4 + 12 * 4;
         f[at] = 20, f[at + 1] = 0, f[at + 2] = 12, f[at + 3] = 0;
       }},
      {"a first row and count past the window",
       [](std::vector<uint8_t>& f) {  // heading 200: first row 20, 12 rows
         const size_t at = 4 + 200 * 128;
         f[at] = 20, f[at + 1] = 0, f[at + 2] = 12, f[at + 3] = 0;
       }},
      {"no first row but rows", [](std::vector<uint8_t>& f) {
         // The two 0xFF bytes are -1, the mark of an empty cone, which contradicts a row count of
         // 1.
         const size_t at = 4 + 255 * 128;
         f[at] = 0xFF, f[at + 1] = 0xFF, f[at + 2] = 1, f[at + 3] = 0;
       }},
      {"a start of 31", [](std::vector<uint8_t>& f) {
         // Row 30 of heading 0. With a count of 0 the sum is still 31, so the start needs its own
         // limit of 30.
         const size_t at = 4 + 4 + 30 * 4;
         f[at] = 31, f[at + 1] = 0, f[at + 2] = 0, f[at + 3] = 0;
       }},
  };
  const std::vector<uint8_t> good = datakit::FrustumFileBytes(datakit::ViewConeSpans());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    c.edit(file);
    WriteFrustum(file);
    Boxes().clear();
    EXPECT_EQ(LoadFrustumTable(), -1);
    EXPECT_EQ(CountBoxes("ERROR IN _LEVEL_ DATA"), 1);
    EXPECT_EQ(FrustumSpans[7].firstRow, 3);  // as they were
  }
  WriteFrustum(good);
  EXPECT_EQ(LoadFrustumTable(), 0);
  // A longer file is read for its first 32772 bytes.
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 10, 0xEE);
  WriteFrustum(longer);
  EXPECT_EQ(LoadFrustumTable(), 0);
}

}  // namespace
