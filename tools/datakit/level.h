// Level files ("Levels\*.LEV") and the cities' page palette lists ("*.D3D").
//
// A level file, little-endian throughout:
//   +0  int32 lump count
//   +4  lumps back to back: int32 type, int32 body size, the body
//
// Lump bodies written here:
//   0  textures: uint16 palette count, records {int16 slot, 256 x uint32
//      0x00RRGGBB}; int32 page count (each 8-bit page counts 1); page records
//      {uint16 flags, uint16 id, 131072 bytes of 1-5-5-5 texels}, or with flag
//      0x10 two 8-bit pages {uint16 flags, uint16 id, 65536 bytes, uint16
//      flags2, uint16 id2, 65536 bytes}
//   4  position pairs: 44-byte records {3 x int32, 3 x int16, 2 pad, 3 x
//      int32, 3 x int16, 2 pad, uint16, uint16}
//   5  texture areas: int32 count, 16-byte records {char[8] name, uint8 page,
//      x, y, width - 1, height - 1, 3 spare}
//   12 model names: NUL-terminated, in model order
//   15 region page sets: 1024 records of 70 bytes, bytes 0..63 page numbers,
//      255 ends a list
//   2  the map (datakit/map.h); 7, 10, 11 the road map (datakit/roadmap.h)
//   6, 18 and any other: raw bodies
//
// A .D3D file: int32 entry count, then per entry int32 page, int32 n and n
// int32 palette slots.
//
// Tests describe a level in code and the writer lays it out; damaged files
// are made by editing the lumps or the bytes it returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datakit/map.h"
#include "datakit/model.h"
#include "datakit/roadmap.h"

namespace datakit {

// Page flags of the file.
constexpr uint16_t kPageSky = 0x01;
constexpr uint16_t kPageLoad = 0x02;
constexpr uint16_t kPageCarPinned = 0x04;
constexpr uint16_t kPageCar = 0x08;
constexpr uint16_t kPagePair = 0x10;

constexpr int kPage8BitBytes = 256 * 256;
constexpr int kPage16BitBytes = 256 * 256 * 2;
constexpr int kRegionPageSetCount = 1024;
constexpr int kRegionPageSetSize = 70;
constexpr uint8_t kNoPage = 255;

// Lump types this writer lays out.
enum LumpType : int32_t {
  kLumpTextures = 0,
  kLumpModels = 1,
  kLumpPositionPairs = 4,
  kLumpTextureAreas = 5,
  kLumpUnused = 6,
  kLumpModelNames = 12,
  kLumpEventModels = 13,
  kLumpRegionPageSets = 15,
  kLumpSkipped = 18,
};

struct KitPalette {
  int16_t slot = 1;
  std::array<uint32_t, 256> colours{};  // 0x00RRGGBB
};

// One page record: a 16-bit page, or with kPagePair a pair of 8-bit pages.
struct KitPage {
  uint16_t flags = 0;
  uint16_t id = 0;
  std::vector<uint8_t> texels;   // 131072 bytes (1-5-5-5, little-endian), or the first 8-bit page
  std::vector<uint8_t> second;   // a pair's second 8-bit page
  uint16_t second_flags = 0, second_id = 0;
};

// A texture area as the file holds it: width and height minus 1.
struct KitTextureArea {
  std::string name;  // at most 8 characters are written
  uint8_t page = 0, x = 0, y = 0, width_minus_1 = 0, height_minus_1 = 0;
};

struct KitPositionPoint {
  int32_t x = 0, y = 0, z = 0;
  std::array<int16_t, 3> values{};
};
struct KitPositionPair {
  KitPositionPoint first, second;
  uint16_t values[2] = {0, 0};
};

// A model of the level and its name.
struct KitModel {
  std::string name;
  PackedModel model;
};

struct KitLump {
  int32_t type = 0;
  std::vector<uint8_t> body;
};

// A level in code. Lumps are written in ascending type; each optional part is
// left out when it is empty (or unset).
struct LevelDescription {
  std::vector<KitPalette> palettes;
  std::vector<KitPage> pages;
  bool textures = true;                                  // write lump 0 even with no palettes or pages
  // The level's models in index order: lump 1, and their names lump 12
  // (unless `models` or `model_names` stand in for them).
  std::vector<KitModel> named_models;
  std::optional<std::vector<uint8_t>> models;            // lump 1 body
  std::vector<KitPositionPair> position_pairs;           // lump 4, when not empty
  std::vector<KitTextureArea> areas;                     // lump 5, when not empty
  std::optional<std::vector<std::string>> model_names;   // lump 12
  std::vector<PackedModel> event_model_list;             // lump 13, when not empty
  std::optional<std::vector<uint8_t>> event_models;      // lump 13 body (in place of the list)
  // Lump 15: per region, its page numbers (at most 64; fewer end with 255).
  std::optional<std::vector<std::vector<uint8_t>>> region_page_sets;
  std::optional<KitMap> map;                             // lump 2
  // Lumps 7 and 11 (each left out when `road_ids` or `road_words` is false).
  std::optional<KitRoadMap> roads;
  bool road_ids = true, road_words = true;
  std::vector<KitGroundSurface> ground_surfaces;         // lump 10, when not empty
  std::optional<KitVisibility> visibility;               // lump 14
  std::vector<KitLump> extra_lumps;  // written after the others, as given
};

// 1-5-5-5 texel from 5-bit colour values.
uint16_t Texel1555(int red, int green, int blue, int alpha = 1);
// A page of one texel (16-bit) or one index (8-bit).
std::vector<uint8_t> SolidPage16(uint16_t texel);
std::vector<uint8_t> SolidPage8(uint8_t index);
KitPage Page16(uint16_t flags, uint16_t id, uint16_t texel);
KitPage PagePair(uint16_t flags, uint16_t id, uint8_t first_index, uint8_t second_index);
// A grey ramp: entry i is (i, i, i).
KitPalette GreyPalette(int16_t slot);

// The lump bodies.
std::vector<uint8_t> TexturesLumpBody(const std::vector<KitPalette>& palettes, const std::vector<KitPage>& pages);
std::vector<uint8_t> TextureAreasLumpBody(const std::vector<KitTextureArea>& areas);
std::vector<uint8_t> ModelNamesLumpBody(const std::vector<std::string>& names);
std::vector<uint8_t> PositionPairsLumpBody(const std::vector<KitPositionPair>& pairs);
std::vector<uint8_t> RegionPageSetsLumpBody(const std::vector<std::vector<uint8_t>>& sets);
// Lumps 1 and 13: int32 count, then per model int32 packed size and the packed model.
std::vector<uint8_t> ModelsLumpBody(const std::vector<PackedModel>& models);

// The texture-memory units the level's pinned pages take (a 16-bit page or a
// pair each; a car page counts whatever its car). Kit levels stay within
// kMaxPinnedUnits: the Direct3D back end has 32 texture slots.
constexpr int kMaxPinnedUnits = 16;
int PinnedPageUnits(const LevelDescription& level);

// The lumps of a description in the order they are written.
std::vector<KitLump> LevelLumps(const LevelDescription& level);
// A whole file: the lump count, then each lump's header and body.
std::vector<uint8_t> LevelFileBytes(const std::vector<KitLump>& lumps);
std::vector<uint8_t> LevelFileBytes(const LevelDescription& level);
bool WriteLevelFile(const std::string& path, const LevelDescription& level);

// A .D3D file.
struct KitPagePalettes {
  int32_t page = 0;
  std::vector<int32_t> slots;
};
std::vector<uint8_t> PagePaletteListBytes(const std::vector<KitPagePalettes>& entries);
bool WritePagePaletteList(const std::string& path, const std::vector<KitPagePalettes>& entries);

// The fonts every level carries: the glyph areas of "FONT" (codes 32..126)
// and "BIG" (digits 0..9) on a pinned 8-bit pair (pages 0 and 1), palette
// slots 1 and 24.
LevelDescription FontLevel();
// The smallest level a game starts in: the fonts, then the cars
// (datakit/cars.h: the wheel page and the player's car page as pages 2 and 3,
// the wheel models and the car models of every model slot); a city page
// palette list naming slot 24 for both font pages.
LevelDescription MinimalLevel();
std::vector<KitPagePalettes> MinimalPagePaletteList();

}  // namespace datakit
