/*
 * Turns a level description into the bytes of a level file and supplies a small level to feed it.
 * LevelLumps decides which parts of the description are present and has each one packed into a
 * typed lump; LevelFileBytes then puts the count, types and lengths around them. The small level
 * starts in FontLevel, which draws its characters into a pair of 8-bit pages and records where
 * each one lies, after which the cars are added. Page numbers and the font palette slot link the
 * pages, the areas and the separate page palette list, so they must change together.
 */
#include "datakit/level.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "datakit/bytes.h"
#include "datakit/cars.h"

namespace datakit {

namespace {

// These helpers only append, so in the functions below the order of the calls is the layout of the
// file.
void PutU16(std::vector<uint8_t>& out, uint16_t value) { AppendU16(out, value); }
void PutU32(std::vector<uint8_t>& out, uint32_t value) { AppendU32(out, value); }
void PutI32(std::vector<uint8_t>& out, int32_t value) { AppendI32(out, value); }

void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, size_t size) {
  // Short texel blocks are padded with zeros, long ones cut: a record keeps its size.
  const size_t kept = bytes.size() < size ? bytes.size() : size;
  out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
  out.resize(out.size() + (size - kept), 0);
}

// The casts keep the bit pattern of negative values: -1 is stored as FF FF.
void PutPoint(std::vector<uint8_t>& out, const KitPositionPoint& point) {
  PutI32(out, point.x);
  PutI32(out, point.y);
  PutI32(out, point.z);
  for (int16_t v : point.values) PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, 0);  // padding
}

}  // namespace

uint16_t Texel1555(int red, int green, int blue, int alpha) {
  // Each colour keeps its low five bits, so 31 is full and 32 wraps to 0; any non-zero alpha sets
  // the top bit. Full red with alpha gives 0x8000 | 0x7C00 = 0xFC00.
  return static_cast<uint16_t>((alpha ? 0x8000 : 0) | (red & 31) << 10 | (green & 31) << 5 | (blue & 31));
}

std::vector<uint8_t> SolidPage16(uint16_t texel) {
  std::vector<uint8_t> page;
  page.reserve(kPage16BitBytes);
  // Two bytes a texel, hence half as many rounds as the page has bytes.
  for (int i = 0; i < kPage16BitBytes / 2; ++i) PutU16(page, texel);
  return page;
}

std::vector<uint8_t> SolidPage8(uint8_t index) { return std::vector<uint8_t>(kPage8BitBytes, index); }

// `flags` must not hold kPagePair: TexturesLumpBody goes by that bit and would write the texels as
// the first half of an 8-bit pair.
KitPage Page16(uint16_t flags, uint16_t id, uint16_t texel) {
  KitPage page;
  page.flags = flags;
  page.id = id;
  page.texels = SolidPage16(texel);
  return page;
}

KitPage PagePair(uint16_t flags, uint16_t id, uint8_t first_index, uint8_t second_index) {
  KitPage page;
  // The bit is set here whatever the caller passes, since it is what makes TexturesLumpBody write
  // the second half.
  page.flags = static_cast<uint16_t>(flags | kPagePair);
  page.id = id;
  page.texels = SolidPage8(first_index);
  page.second = SolidPage8(second_index);
  // Both halves carry the same flags and id; a caller who needs them to differ changes the second
  // ones afterwards.
  page.second_flags = page.flags;
  page.second_id = id;
  return page;
}

KitPalette GreyPalette(int16_t slot) {
  KitPalette palette;
  palette.slot = slot;
  // The same value in all three colour bytes: index 0x80 becomes 0x00808080.
  for (uint32_t i = 0; i < 256; ++i) palette.colours[i] = i << 16 | i << 8 | i;
  return palette;
}

// --- lump bodies --------------------------------------------------------------------

std::vector<uint8_t> TexturesLumpBody(const std::vector<KitPalette>& palettes, const std::vector<KitPage>& pages) {
  std::vector<uint8_t> body;
  PutU16(body, static_cast<uint16_t>(palettes.size()));
  for (const KitPalette& palette : palettes) {
    PutU16(body, static_cast<uint16_t>(palette.slot));
    for (uint32_t colour : palette.colours) PutU32(body, colour);  // bytes blue, green, red, 0
  }
  int32_t count = 0;
  // The count is in single pages, not in entries of `pages`: one pair and one 16-bit page make 3.
  for (const KitPage& page : pages) count += (page.flags & kPagePair) ? 2 : 1;
  PutI32(body, count);
  for (const KitPage& page : pages) {
    PutU16(body, page.flags);
    PutU16(body, page.id);
    // No length is stored with a page; the pair bit alone tells which layout follows, so each
    // block must have its exact size.
    if (page.flags & kPagePair) {
      PutBytes(body, page.texels, kPage8BitBytes);
      PutU16(body, page.second_flags);
      PutU16(body, page.second_id);
      PutBytes(body, page.second, kPage8BitBytes);
    } else {
      PutBytes(body, page.texels, kPage16BitBytes);
    }
  }
  return body;
}

std::vector<uint8_t> TextureAreasLumpBody(const std::vector<KitTextureArea>& areas) {
  std::vector<uint8_t> body;
  PutI32(body, static_cast<int32_t>(areas.size()));
  for (const KitTextureArea& area : areas) {
    // Names are cut at eight characters and padded with zeros. A name of exactly eight has no
    // closing zero: "FONT126" has one, an eight-letter name does not.
    for (size_t i = 0; i < 8; ++i) body.push_back(i < area.name.size() ? static_cast<uint8_t>(area.name[i]) : 0);
    body.push_back(area.page);
    body.push_back(area.x);
    body.push_back(area.y);
    body.push_back(area.width_minus_1);
    body.push_back(area.height_minus_1);
    // Fills the record up to 16 bytes: 8 for the name, 5 for the fields, 3 of padding.
    for (int i = 0; i < 3; ++i) body.push_back(0);
  }
  return body;
}

std::vector<uint8_t> ModelNamesLumpBody(const std::vector<std::string>& names) {
  std::vector<uint8_t> body;
  // No count is written; names are told apart by their closing zero and found by position. An
  // empty name still takes one byte and so holds its place.
  for (const std::string& name : names) {
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
  }
  return body;
}

std::vector<uint8_t> PositionPairsLumpBody(const std::vector<KitPositionPair>& pairs) {
  std::vector<uint8_t> body;
  // No count here either: the number of pairs follows from the length of the lump, as the records
  // are of one size.
  for (const KitPositionPair& pair : pairs) {
    PutPoint(body, pair.first);
    PutPoint(body, pair.second);
    PutU16(body, pair.values[0]);
    PutU16(body, pair.values[1]);
  }
  return body;
}

std::vector<uint8_t> RegionPageSetsLumpBody(const std::vector<std::vector<uint8_t>>& sets) {
  // The size is fixed, however many sets are given; sets beyond kRegionPageSetCount are ignored.
  std::vector<uint8_t> body(kRegionPageSetCount * kRegionPageSetSize, 0);
  for (int r = 0; r < kRegionPageSetCount; ++r) {
    uint8_t* record = body.data() + r * kRegionPageSetSize;
    // Comes before the test below, so that a region without a set gets 64 empty entries and not
    // zeros, which would name page 0. The rest of the record stays zero.
    std::memset(record, kNoPage, 64);
    if (static_cast<size_t>(r) >= sets.size()) continue;
    // A set longer than 64 pages is cut.
    for (size_t i = 0; i < sets[r].size() && i < 64; ++i) record[i] = sets[r][i];
  }
  return body;
}

int PinnedPageUnits(const LevelDescription& level) {
  int units = 0;
  // A pair counts once here, though TexturesLumpBody counts it as two pages, and a page with both
  // flags also counts once. Only the first half's flags are looked at.
  for (const KitPage& page : level.pages) units += (page.flags & (kPageSky | kPageCarPinned)) ? 1 : 0;
  return units;
}

std::vector<uint8_t> ModelsLumpBody(const std::vector<PackedModel>& models) {
  std::vector<uint8_t> body;
  PutI32(body, static_cast<int32_t>(models.size()));
  for (const PackedModel& model : models) {
    // Packed before anything is written, because its length goes in front of it.
    const std::vector<uint8_t> bytes = PackedModelBytes(model);
    PutI32(body, static_cast<int32_t>(bytes.size()));
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  return body;
}

// --- whole files ------------------------------------------------------------------------

std::vector<KitLump> LevelLumps(const LevelDescription& level) {
  std::vector<KitLump> lumps;
  // `textures` asks for the lump even when there is nothing to put in it; its body is then just
  // the two zero counts.
  if (level.textures || !level.palettes.empty() || !level.pages.empty())
    lumps.push_back({kLumpTextures, TexturesLumpBody(level.palettes, level.pages)});
  // Both lists are filled in one pass, so that name n belongs to model n in the two lumps made
  // from them.
  std::vector<PackedModel> named;
  std::vector<std::string> names;
  for (const KitModel& model : level.named_models) {
    named.push_back(model.model);
    names.push_back(model.name);
  }
  // A ready-made body takes the place of the named models. The names are chosen separately below,
  // so named_models can still supply those.
  if (level.models) lumps.push_back({kLumpModels, *level.models});
  else if (!named.empty()) lumps.push_back({kLumpModels, ModelsLumpBody(named)});
  if (level.map) lumps.push_back({kLumpMap, MapLumpBody(*level.map)});
  // An empty list leaves its lump out altogether, while region_page_sets, once set, gives a
  // full-size lump even if it holds no sets.
  if (!level.position_pairs.empty()) lumps.push_back({kLumpPositionPairs, PositionPairsLumpBody(level.position_pairs)});
  if (!level.areas.empty()) lumps.push_back({kLumpTextureAreas, TextureAreasLumpBody(level.areas)});
  // Road data alone writes nothing: road_ids and road_words each switch on one of its two lumps.
  if (level.roads && level.road_ids) lumps.push_back({kLumpRoadCells, RoadCellLumpBody(*level.roads)});
  if (!level.ground_surfaces.empty())
    lumps.push_back({kLumpGroundSurfaces, GroundSurfacesLumpBody(level.ground_surfaces)});
  if (level.roads && level.road_words) lumps.push_back({kLumpRoadSurfaces, RoadSurfaceLumpBody(*level.roads)});
  if (level.model_names) lumps.push_back({kLumpModelNames, ModelNamesLumpBody(*level.model_names)});
  else if (!names.empty()) lumps.push_back({kLumpModelNames, ModelNamesLumpBody(names)});
  if (level.event_models) lumps.push_back({kLumpEventModels, *level.event_models});
  else if (!level.event_model_list.empty()) lumps.push_back({kLumpEventModels, ModelsLumpBody(level.event_model_list)});
  if (level.visibility) lumps.push_back({kLumpVisibility, VisibilityLumpBody(*level.visibility)});
  if (level.region_page_sets) lumps.push_back({kLumpRegionPageSets, RegionPageSetsLumpBody(*level.region_page_sets)});
  // Added last and as they are; a type already written above then appears twice in the file.
  lumps.insert(lumps.end(), level.extra_lumps.begin(), level.extra_lumps.end());
  return lumps;
}

std::vector<uint8_t> LevelFileBytes(const std::vector<KitLump>& lumps) {
  std::vector<uint8_t> bytes;
  // A level with no lumps is just these four bytes; one lump with a 10-byte body makes 4 + 4 + 4 +
  // 10 = 22.
  PutI32(bytes, static_cast<int32_t>(lumps.size()));
  for (const KitLump& lump : lumps) {
    PutI32(bytes, lump.type);
    PutI32(bytes, static_cast<int32_t>(lump.body.size()));
    bytes.insert(bytes.end(), lump.body.begin(), lump.body.end());
  }
  return bytes;
}

std::vector<uint8_t> LevelFileBytes(const LevelDescription& level) { return LevelFileBytes(LevelLumps(level)); }

bool WriteLevelFile(const std::string& path, const LevelDescription& level) {
  return WriteBytes(path, LevelFileBytes(level));
}

std::vector<uint8_t> PagePaletteListBytes(const std::vector<KitPagePalettes>& entries) {
  std::vector<uint8_t> bytes;
  // MinimalPagePaletteList comes out as 2, then 0, 1, 24, then 1, 1, 24: seven numbers, 28 bytes.
  PutI32(bytes, static_cast<int32_t>(entries.size()));
  for (const KitPagePalettes& entry : entries) {
    PutI32(bytes, entry.page);
    PutI32(bytes, static_cast<int32_t>(entry.slots.size()));
    for (int32_t slot : entry.slots) PutI32(bytes, slot);
  }
  return bytes;
}

bool WritePagePaletteList(const std::string& path, const std::vector<KitPagePalettes>& entries) {
  return WriteBytes(path, PagePaletteListBytes(entries));
}

// --- the minimal level ---------------------------------------------------------------------

namespace {

// A 5 x 7 pixel font: rows top down, '#' ink. Letters serve both cases.
struct GlyphRows {
  char code;
  const char* rows[7];
};
// Each row must be five characters wide, as DrawGlyph reads columns 0 to 4 without looking for the
// end of the string.
constexpr GlyphRows kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
};

const GlyphRows* FindGlyph(int code) {
  // Lower-case letters find the capital's glyph. std::toupper accepts only unsigned char values or
  // EOF; the callers here pass 32 to 126.
  const char upper = static_cast<char>(std::toupper(code));
  for (const GlyphRows& glyph : kGlyphs)
    if (glyph.code == upper) return &glyph;
  // Reached for the space and for signs not in the table, such as '('; DrawGlyph then leaves the
  // cell blank.
  return nullptr;
}

// Draws a glyph into an 8-bit page at (x, y), each pixel `scale` texels wide.
void DrawGlyph(std::vector<uint8_t>& page, int code, int x, int y, int scale, uint8_t ink) {
  // The page is taken to be 256 texels wide and nothing is clipped, so the caller must choose x, y
  // and scale to keep the glyph inside it.
  const GlyphRows* glyph = FindGlyph(code);
  if (glyph == nullptr) return;
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 5; ++col) {
      if (glyph->rows[row][col] != '#') continue;
      // One font pixel becomes a square of scale x scale texels: at scale 2, row 3 and column 4
      // fill the texels 8 to 9 across and 6 to 7 down from (x, y).
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) page[(y + row * scale + dy) * 256 + x + col * scale + dx] = ink;
    }
}

// The drawn glyph is 10 x 14 texels, which leaves one texel free on each side of the cell.
constexpr int kFontCellW = 12, kFontCellH = 16;  // "FONT": 5 x 7 at twice the size, with a margin
// 20 x 28 texels drawn, with two free on each side.
constexpr int kBigCellW = 24, kBigCellH = 32;    // "BIG": at four times the size
// Must differ from 0, the index the blank pages are filled with.
constexpr uint8_t kInk = 1;
// Used both for the palette in FontLevel and in MinimalPagePaletteList, so that the list names a
// slot the level really has.
constexpr int16_t kFontPalette = 24;

}  // namespace

LevelDescription FontLevel() {
  LevelDescription level;
  level.palettes.push_back(GreyPalette(1));
  KitPalette fonts;
  fonts.slot = kFontPalette;
  fonts.colours[kInk] = 0x00FFFFFF;  // white ink on black
  level.palettes.push_back(fonts);

  // Both halves start filled with index 0, the background. kPageSky makes PinnedPageUnits count
  // the pair.
  KitPage pair = PagePair(kPageSky, 0, 0, 0);
  // 21 cells a row, with four texels left over at the right. The 95 characters need five rows, 80
  // of the page's 256 lines.
  const int perRow = 256 / kFontCellW;
  for (int code = 32; code <= 126; ++code) {
    const int cell = code - 32;
    // 'A' is code 65, cell 33: column 12 and row 1, so x = 144 and y = 16. The largest x is 240,
    // which still fits the area's byte.
    const int x = (cell % perRow) * kFontCellW, y = (cell / perRow) * kFontCellH;
    DrawGlyph(pair.texels, code, x + 1, y + 1, 2, kInk);
    // Each code gets an area, even one without a glyph, whose cell is blank. Page 0 is the first
    // half of the pair; the sizes are stored less one.
    level.areas.push_back({"FONT" + std::to_string(code), 0, static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                           kFontCellW - 1, kFontCellH - 1});
  }
  for (int digit = 0; digit <= 9; ++digit) {
    // Ten digits of 24 texels take 240 of the 256 columns, so one row holds them.
    const int x = digit * kBigCellW;
    DrawGlyph(pair.second, '0' + digit, x + 2, 2, 4, kInk);
    // Page 1 is the second half of the pair, where these digits were drawn.
    level.areas.push_back({"BIG" + std::to_string(digit), 1, static_cast<uint8_t>(x), 0, kBigCellW - 1, kBigCellH - 1});
  }
  // push_back copies the pair, so it has to come after the drawing; later changes to `pair` would
  // not reach the level.
  level.pages.push_back(pair);
  return level;
}

LevelDescription MinimalLevel() {
  LevelDescription level = FontLevel();
  // The font pair is already in the level as pages 0 and 1 by now, the numbers its areas and
  // MinimalPagePaletteList use.
  AddCarsToLevel(level);
  return level;
}

// One entry for each half of the font pair, both drawn with the same palette.
std::vector<KitPagePalettes> MinimalPagePaletteList() { return {{0, {kFontPalette}}, {1, {kFontPalette}}}; }

}  // namespace datakit
