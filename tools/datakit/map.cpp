/*
 * Places objects on the city grid and turns the result, and the visibility masks, into lump bytes.
 * BuildMap sorts placements into statics and region objects, links them into cells through
 * MapCellOf, RegionOfCell and CellInRegion, and returns a KitMap that MapLumpBody writes out field
 * by field. A KitMap can also be filled by hand, since MapLumpBody writes its blocks without
 * checking them against the header. VisibilityStream packs one window and VisibilityLumpBody
 * gathers the streams behind offset tables.
 */
#include "datakit/map.h"

#include <algorithm>
#include <cmath>

#include "datakit/bytes.h"

namespace datakit {

std::vector<uint8_t> EmptyCellMap() { return {0}; }

std::vector<uint8_t> FullCellMap(const std::vector<uint16_t>& first_links) {
  std::vector<uint8_t> map = {1};
  for (uint16_t link : first_links) AppendU16(map, link);
  return map;
}

// A group starting {5, kNoLink, 7} with the rest empty gives mask 0xA000, then 5 and 7. An empty
// group still writes its zero mask, because groups are found by position.
std::vector<uint8_t> GroupedCellMap(const std::vector<uint16_t>& first_links) {
  std::vector<uint8_t> map = {2};
  for (size_t group = 0; group < first_links.size(); group += 16) {
    uint16_t mask = 0;
    std::vector<uint16_t> values;
    for (size_t i = 0; i < 16 && group + i < first_links.size(); ++i) {
      if (first_links[group + i] == kNoLink) continue;
      mask = static_cast<uint16_t>(mask | (0x8000u >> i));
      values.push_back(first_links[group + i]);
    }
    AppendU16(map, mask);
    for (uint16_t v : values) AppendU16(map, v);
  }
  return map;
}

std::vector<uint8_t> MapLumpBody(const KitMap& map) {
  const KitMapHeader& h = map.header;
  std::vector<uint8_t> body;
  AppendI32(body, h.across);
  AppendI32(body, h.down);
  AppendI32(body, h.cell_size);
  const int32_t size = h.region_size;
  // A set region_count goes into the header as it is, even if it differs from the number of blocks
  // written below. A region size of 0 gives 0 instead of a division by zero.
  const int32_t count = h.region_count ? *h.region_count : (size > 0 ? (h.across / size) * (h.down / size) : 0);
  AppendI32(body, count);
  AppendI32(body, size);
  AppendI32(body, 0);
  AppendI32(body, 0);
  AppendF32(body, h.ambient);
  for (float v : h.light) AppendF32(body, v);

  AppendI32(body, static_cast<int32_t>(map.statics.size()));
  for (const KitStaticObject& o : map.statics) {
    AppendU16(body, 0);
    AppendU16(body, o.model);
    AppendF32(body, o.x);
    AppendF32(body, o.y);
    AppendF32(body, o.z);
    AppendI32(body, o.heading);
  }
  for (const KitRegionBlock& region : map.regions) {
    AppendI32(body, static_cast<int32_t>(region.links.size()));
    for (const KitLink& link : region.links) {
      AppendU16(body, link.object);
      AppendU16(body, link.next);
    }
    AppendI32(body, static_cast<int32_t>(region.cell_map.size()));
    body.insert(body.end(), region.cell_map.begin(), region.cell_map.end());
    AppendI32(body, static_cast<int32_t>(region.objects.size()));
    for (const KitRegionObject& o : region.objects) {
      // The mask keeps a model number above 0x7FFF from setting the hidden bit by accident.
      AppendU16(body, static_cast<uint16_t>((o.model & 0x7FFF) | (o.hidden ? kHiddenObject : 0)));
      AppendU16(body, 0);
      AppendF32(body, o.x);
      AppendF32(body, o.y);
      AppendF32(body, o.z);
      AppendU16(body, static_cast<uint16_t>(o.heading));
      AppendU16(body, 0);
    }
  }
  return body;
}

// With 64 cells, v = -1500 gives (96000 - 1500) / 3000 = 31.5, so cell 31. The cast truncates
// towards zero, so a coordinate less than one cell below the low edge also gives 0.
int32_t MapCellOf(int32_t cells, float v) {
  const float half = static_cast<float>((cells / 2) * kMapCellSize);
  return static_cast<int32_t>((half + v) * (1.0f / static_cast<float>(kMapCellSize)));
}

// With 64 cells across and regions of 16, cell (20, 35) lies in region 2 x 4 + 1 = 9, and
// CellInRegion gives 3 x 16 + 4 = 52. Both divide by the region size, which must not be 0.
int32_t RegionOfCell(const KitMapHeader& header, int32_t cx, int32_t cz) {
  const int32_t size = header.region_size;
  return (cz / size) * (header.across / size) + cx / size;
}

int32_t CellInRegion(const KitMapHeader& header, int32_t cx, int32_t cz) {
  const int32_t size = header.region_size;
  return (cz % size) * size + cx % size;
}

// Works in two passes. Region objects are numbered after the statics, so no link can be written
// until every placement has been sorted and the static count is final.
KitMap BuildMap(const KitMapHeader& header, const std::vector<KitPlacement>& placements) {
  KitMap map;
  map.header = header;
  const int32_t size = header.region_size;
  const int32_t regions = (header.across / size) * (header.down / size);
  map.regions.resize(static_cast<size_t>(regions));

  struct Placed {
    bool is_static;
    int32_t region;
    int32_t index;  // among the statics or the region's objects
    int32_t cx0, cz0, cx1, cz1;
  };
  std::vector<Placed> placed;
  for (const KitPlacement& p : placements) {
    const int32_t cx = MapCellOf(header.across, p.x), cz = MapCellOf(header.down, p.z);
    // A flat radius of 0 gives 1560 / 3000, rounded up to 1 cell each way; 1440 still gives 1, and
    // anything clearly larger gives 2.
    const int32_t reach = static_cast<int32_t>(std::ceil((p.flat_radius + kObjectReachBeyondRadius) / kMapCellSize));
    Placed q{};
    // The rectangle is clipped to the map. A placement too far outside to reach it ends with its
    // first cell past its last, so it is stored but linked from nowhere.
    q.cx0 = std::max(cx - reach, 0);
    q.cz0 = std::max(cz - reach, 0);
    q.cx1 = std::min(cx + reach, header.across - 1);
    q.cz1 = std::min(cz + reach, header.down - 1);
    const bool inside = cx >= 0 && cz >= 0 && cx < header.across && cz < header.down;
    // An object centred outside the map gets region -1 and is always made static, so -1 never
    // indexes the region list below.
    q.region = inside ? RegionOfCell(header, cx, cz) : -1;
    bool one_region = inside;
    for (int32_t z = q.cz0; z <= q.cz1 && one_region; ++z)
      for (int32_t x = q.cx0; x <= q.cx1; ++x)
        if (RegionOfCell(header, x, z) != q.region) one_region = false;
    q.is_static = !one_region && !(p.hidden && inside);
    if (q.is_static) {
      q.index = static_cast<int32_t>(map.statics.size());
      map.statics.push_back({p.model, p.x, p.y, p.z, p.heading});
    } else {
      KitRegionBlock& block = map.regions[static_cast<size_t>(q.region)];
      q.index = static_cast<int32_t>(block.objects.size());
      block.objects.push_back({p.model, p.hidden, p.x, p.y, p.z, static_cast<int16_t>(p.heading)});
    }
    placed.push_back(q);
  }

  // Per region and cell, the object numbers linked from it, then the chains.
  const int32_t statics = static_cast<int32_t>(map.statics.size());
  // Chains are collected per cell first, because a cell's links must be written next to each
  // other.
  const int32_t cells = size * size;
  std::vector<std::vector<std::vector<uint16_t>>> chains(static_cast<size_t>(regions),
                                                         std::vector<std::vector<uint16_t>>(static_cast<size_t>(cells)));
  for (const Placed& q : placed) {
    for (int32_t z = q.cz0; z <= q.cz1; ++z)
      for (int32_t x = q.cx0; x <= q.cx1; ++x) {
        const int32_t region = RegionOfCell(header, x, z);
        if (region < 0 || region >= regions) continue;
        // A region object's number has meaning only inside its own region, so a hidden placement
        // that reaches further is linked from its own region's cells alone.
        if (!q.is_static && region != q.region) continue;
        // With 5 statics, object 2 of a region is number 7.
        const int32_t object = q.is_static ? q.index : statics + q.index;
        chains[static_cast<size_t>(region)][static_cast<size_t>(CellInRegion(header, x, z))].push_back(
            static_cast<uint16_t>(object));
      }
  }
  for (int32_t r = 0; r < regions; ++r) {
    KitRegionBlock& block = map.regions[static_cast<size_t>(r)];
    std::vector<uint16_t> first(static_cast<size_t>(cells), kNoLink);
    for (int32_t c = 0; c < cells; ++c) {
      const std::vector<uint16_t>& chain = chains[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (chain.empty()) continue;
      first[static_cast<size_t>(c)] = static_cast<uint16_t>(block.links.size());
      for (size_t i = 0; i < chain.size(); ++i) {
        // Before the push, the list size is this link's own index, so the next link is one more. A
        // chain of three starting at 10 takes links 10, 11 and 12, with next values 11, 12 and
        // kNoLink.
        const uint16_t next = i + 1 < chain.size() ? static_cast<uint16_t>(block.links.size() + 1) : kNoLink;
        block.links.push_back({chain[i], next});
      }
    }
    if (block.links.empty()) block.cell_map = EmptyCellMap();
    else block.cell_map = cells % 16 == 0 ? GroupedCellMap(first) : FullCellMap(first);
  }
  return map;
}

// A fully visible window becomes {120, 1, 3}: 120 groups cover cells 0 to 959, and one literal
// byte carries the last two.
std::vector<uint8_t> VisibilityStream(const std::vector<uint8_t>& window) {
  constexpr int kLength = kWindowCells + 1;
  // Cells past the end of the mask count as visible, which covers the spare cell of a 961-byte
  // window.
  auto visible = [&](int cell) { return cell >= kLength || cell >= static_cast<int>(window.size()) || window[cell] != 0; };
  auto full_group = [&](int cell) {
    // A run may not pass cell 962, so the last two cells fail here and fall to a literal.
    if (cell + 8 > kLength) return false;
    for (int i = 0; i < 8; ++i)
      if (!visible(cell + i)) return false;
    return true;
  };
  std::vector<uint8_t> stream;
  int cell = 0;
  while (cell < kLength) {
    int r = 0;
    while (r < 255 && full_group(cell)) {
      ++r;
      cell += 8;
    }
    stream.push_back(static_cast<uint8_t>(r));
    std::vector<uint8_t> literal;
    // A literal stops at the first full group, which the next run takes. It also stays empty if
    // the run stopped only because its count byte was full.
    while (cell < kLength && literal.size() < 255 && (literal.empty() ? r < 255 || !full_group(cell) : !full_group(cell))) {
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b)
        if (cell + b < kLength && visible(cell + b)) bits = static_cast<uint8_t>(bits | 1 << b);
      literal.push_back(bits);
      cell += 8;
    }
    stream.push_back(static_cast<uint8_t>(literal.size()));
    stream.insert(stream.end(), literal.begin(), literal.end());
  }
  return stream;
}

std::vector<uint8_t> VisibilityLumpBody(const KitVisibility& regions) {
  constexpr size_t table = 16;
  std::vector<uint8_t> body(table + 4 * regions.size(), 0);
  for (size_t r = 0; r < regions.size(); ++r) {
    const size_t cells = body.size();
    SetU32(body, table + 4 * r, static_cast<uint32_t>(cells));
    // The cell table is reserved before any stream is added, so the body size at each stream's
    // start gives its offset. That offset is never 0, which leaves 0 free to mean the whole
    // window.
    for (size_t c = 0; c < regions[r].size(); ++c) AppendU32(body, 0);
    for (size_t c = 0; c < regions[r].size(); ++c) {
      if (regions[r][c].empty()) continue;
      SetU32(body, cells + 4 * c, static_cast<uint32_t>(body.size() - cells));
      const std::vector<uint8_t> stream = VisibilityStream(regions[r][c]);
      body.insert(body.end(), stream.begin(), stream.end());
    }
  }
  return body;
}

}  // namespace datakit
