/*
 * Works out which cells around the camera each heading can see and packs them for the file. Data
 * runs one way: ViewConeMask marks the cells of one heading, SpanRecordOf shrinks the mask to a
 * run per row, and FrustumFileBytes writes the records in heading order.
 */
#include "datakit/frustum.h"

#include <cmath>

#include "datakit/bytes.h"

namespace datakit {

KitSpanRecord SpanRecordOf(const std::vector<uint8_t>& mask) {
  KitSpanRecord record;
  for (int row = 0; row < kSpanWindow; ++row) {
    int start = -1, count = 0;
    for (int k = 0; k < kSpanWindow; ++k) {
      if (!mask[static_cast<size_t>(row * kSpanWindow + k)]) continue;
      if (start < 0) start = k;
      ++count;
    }
    // A row without set cells keeps the -1 start and 0 count from the constructor.
    if (start < 0) continue;
    if (record.first_row < 0) record.first_row = static_cast<int16_t>(row);
    // Grows with each filled row: rows 14 to 20 end with a count of 7.
    record.row_count = static_cast<int16_t>(row - record.first_row + 1);
    record.rows[static_cast<size_t>(row)] = {static_cast<int16_t>(start), static_cast<int16_t>(count)};
  }
  return record;
}

std::vector<uint8_t> ViewConeMask(int heading) {
  constexpr double kPi = 3.14159265358979323846;
  // Heading 64 gives 1024 of 4096 units, a quarter turn, so the view direction is (-1, 0).
  const double yaw = 16.0 * heading * 2.0 * kPi / 4096.0;
  const double fx = -std::sin(yaw), fz = std::cos(yaw);
  // About 39.8 + 1.4 + 3 = 44.2 degrees.
  const double half = std::atan(320.0 / 384.0) + 16.0 * 2.0 * kPi / 4096.0 + 3.0 * kPi / 180.0;
  const double inside = std::cos(half);
  auto seen = [&](double x, double z) {
    const double length = std::sqrt(x * x + z * z);
    // Comparing cosines spares an acos: a smaller angle has a larger cosine.
    return length > 0 && (x * fx + z * fz) / length >= inside;
  };
  std::vector<uint8_t> mask(kSpanWindow * kSpanWindow, 0);
  constexpr int kSteps = 32;
  for (int dz = -15; dz <= 15; ++dz)
    for (int dx = -15; dx <= 15; ++dx) {
      bool in = std::abs(dx) <= 1 && std::abs(dz) <= 1;
      // The square of offsets from a point of the camera's cell to a point of this one.
      for (int s = 0; !in && s <= kSteps; ++s) {
        // Sampling the edge is enough: outside the nine near cells the square does not hold the
        // origin, so a cone that reaches it must cross its edge.
        const double t = -1.0 + 2.0 * s / kSteps;
        in = seen(dx + t, dz - 1.0) || seen(dx + t, dz + 1.0) || seen(dx - 1.0, dz + t) || seen(dx + 1.0, dz + t);
      }
      mask[static_cast<size_t>((dz + 15) * kSpanWindow + dx + 15)] = in ? 1 : 0;
    }
  return mask;
}

std::vector<KitSpanRecord> ViewConeSpans() {
  std::vector<KitSpanRecord> records;
  for (int h = 0; h < kSpanHeadings; ++h) records.push_back(SpanRecordOf(ViewConeMask(h)));
  return records;
}

std::vector<uint8_t> FrustumFileBytes(const std::vector<KitSpanRecord>& records) {
  std::vector<uint8_t> bytes;
  // The whole file is 4 + 256 * 128 = 32772 bytes.
  AppendI32(bytes, 0);
  for (const KitSpanRecord& r : records) {
    AppendU16(bytes, static_cast<uint16_t>(r.first_row));
    AppendU16(bytes, static_cast<uint16_t>(r.row_count));
    for (const auto& row : r.rows) {
      AppendU16(bytes, static_cast<uint16_t>(row[0]));
      AppendU16(bytes, static_cast<uint16_t>(row[1]));
    }
  }
  return bytes;
}

bool WriteFrustumFile(const std::string& path) { return WriteBytes(path, FrustumFileBytes(ViewConeSpans())); }

}  // namespace datakit
