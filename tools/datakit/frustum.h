// The view-cone file FRUSTRUM.DAT: for each of 256 headings, the cells of the
// 31 x 31 window around the camera's cell that the view can reach.
//
//   +0  int32 header, not read
//   +4  256 records of 128 bytes, heading h = camera yaw / 16:
//       int16 first row (-1 none), int16 row count (rows follow without gaps),
//       then per row 0..30: int16 start column (-1 none), int16 column count
// Row r is the cell offset dz = r - 15 (z grows with the row), column k the
// offset dx = k - 15.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr int kSpanHeadings = 256;
constexpr int kSpanWindow = 31;

struct KitSpanRecord {
  int16_t first_row = -1, row_count = 0;
  std::array<std::array<int16_t, 2>, kSpanWindow> rows;  // start, count
  KitSpanRecord() {
    for (auto& row : rows) row = {-1, 0};
  }
};

// A window mask (31 x 31, row by row) as a record: per row its first set cell
// and how many cells are set; each row's cells must be one run.
KitSpanRecord SpanRecordOf(const std::vector<uint8_t>& mask);

// The window cells a camera of yaw 16 h sees: it looks along world (x, z) =
// (-sin a, cos a); a cell is in when any point of it, seen from any point of
// the camera's cell, lies within half the horizontal field of view of a
// 384 lens on a 640-wide view (atan(320 / 384)) widened by the 16 yaw units
// the heading stands for and a margin, and the camera's cell and its eight
// neighbours are always in.
std::vector<uint8_t> ViewConeMask(int heading);
std::vector<KitSpanRecord> ViewConeSpans();

std::vector<uint8_t> FrustumFileBytes(const std::vector<KitSpanRecord>& records);
bool WriteFrustumFile(const std::string& path);

}  // namespace datakit
