// The level file: which one the game opens, the walk over its lumps, the
// lumps this file reads itself (position pairs, the unused lump 6), and what
// runs once the level is in.
#include "world/level.h"

#include <climits>
#include <cstring>

#include "engine/modelgeom.h"
#include "engine/screen3d.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "hud/radar.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "platform/files/paths.h"
#include "platform/window/window.h"
#include "core/bytes.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "shell/entry.h"
#include "core/files.h"
#include "shell/gamestart.h"
#include "core/memory.h"
#include "shell/screentext.h"
#include "world/map.h"
#include "world/models.h"
#include "world/roadmap.h"
#include "world/textures.h"

PositionPairRecord* PositionPairBuffers[2] = {nullptr, nullptr};
int32_t PositionPairCounts[2] = {0, 0};

static constexpr int32_t CITY_CAR_PARK = 4;
static constexpr int32_t CITY_TRAINING = 5;
static constexpr int32_t LUMP_HEADER_SIZE = 8;
static constexpr int32_t SKIP_PIECE_SIZE = 0x10000;
static constexpr const char* LEVEL_DATA_CAPTION = "ERROR IN _LEVEL_ DATA";

// --- reading a lump body ---------------------------------------------------------

bool ReadLumpBytes(LumpBody& body, void* dest, int32_t bytes) {
  if (bytes < 0 || bytes > body.left) return false;
  if (bytes == 0) return true;
  if (body.quiet) {
    if (std::fread(dest, 1, static_cast<size_t>(bytes), body.file) != static_cast<size_t>(bytes)) return false;
  } else {
    ReadFileProgress(dest, bytes, 1, body.file);
    if (LastReadFileProgressBytes != bytes) return false;
  }
  body.left -= bytes;
  return true;
}

bool ReadLumpInt32(LumpBody& body, int32_t* value) {
  uint8_t bytes[4];
  if (!ReadLumpBytes(body, bytes, 4)) return false;
  *value = static_cast<int32_t>(GetLittleEndian32(bytes));
  return true;
}

bool ReadLumpUint16(LumpBody& body, uint16_t* value) {
  uint8_t bytes[2];
  if (!ReadLumpBytes(body, bytes, 2)) return false;
  *value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool ReadLumpInt16(LumpBody& body, int16_t* value) {
  uint16_t raw = 0;
  if (!ReadLumpUint16(body, &raw)) return false;
  *value = static_cast<int16_t>(raw);
  return true;
}

bool SkipLumpBytes(LumpBody& body, int32_t bytes) {
  if (bytes < 0 || bytes > body.left) return false;
  if (std::fseek(body.file, bytes, SEEK_CUR) != 0) return false;
  body.left -= bytes;
  return true;
}

bool ReadLumpIntoNewBlock(LumpBody& body, int32_t bytes, int32_t spare, void** block) {
  *block = nullptr;
  if (bytes < 0 || bytes > body.left) return false;
  void* taken = ALLOC_MEMORY(bytes + spare);
  if (taken == nullptr) return true;
  if (!ReadLumpBytes(body, taken, bytes)) {
    FreeMemory(taken);
    return false;
  }
  *block = taken;
  return true;
}

// --- which level ------------------------------------------------------------------

int32_t GetLevelFileName(char* name, size_t size) {
  if (name == nullptr || size == 0) return 0;
  name[0] = '\0';
  const char* fixed = nullptr;
  if (MotelMode) fixed = "Levels\\flat.lev";
  else if (CityIndex == CITY_CAR_PARK || InterviewFlag) fixed = "Levels\\iview.lev";
  else if (CityIndex == CITY_TRAINING) fixed = "Levels\\train.lev";
  if (fixed != nullptr) {
    std::snprintf(name, size, "%s", fixed);
    return 1;
  }
  // The mission's LOADMAP name; an empty one means the script chose none.
  const size_t length = strnlen(MissionLevelName, MISSION_LEVEL_NAME_SIZE);
  if (length == MISSION_LEVEL_NAME_SIZE) {
    WriteDebugLog("OpenLevelFile: the mission's level name is not terminated.");
    return 0;
  }
  if (length == 0) std::snprintf(name, size, "%s", "Levels\\Miami_01.lev");
  else std::snprintf(name, size, "Levels\\%s", MissionLevelName);
  return 1;
}

FILE* OpenLevelFile() {
  char name[16 + MISSION_LEVEL_NAME_SIZE];
  if (!GetLevelFileName(name, sizeof name)) return nullptr;
  return OpenGameFile(name, "rb");
}

// --- lumps 4 and 6 ------------------------------------------------------------------

static PositionPairPoint ReadPositionPoint(const uint8_t* at) {
  PositionPairPoint point{};
  point.x = static_cast<int32_t>(GetLittleEndian32(at));
  point.y = static_cast<int32_t>(GetLittleEndian32(at + 4));
  point.z = static_cast<int32_t>(GetLittleEndian32(at + 8));
  point.w = 1.0f;
  for (int i = 0; i < 3; ++i) point.values[i] = static_cast<int16_t>(at[12 + 2 * i] | at[13 + 2 * i] << 8);
  return point;
}

// Lumps of type 4 the walk of the current file has met.
static int32_t g_position_pair_lumps = 0;

int32_t LoadPositionPairRecords(FILE* file, int32_t size) {
  LumpBody body{file, size};
  const int32_t count = size / POSITION_PAIR_FILE_RECORD_SIZE;
  // The file's first such lump goes into block 0, any later one into block 1.
  const int block = g_position_pair_lumps++ == 0 ? 0 : 1;
  FreeBlock(PositionPairBuffers[block]);
  PositionPairCounts[block] = 0;
  const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(PositionPairRecord));
  auto* records =
      bytes <= INT32_MAX ? static_cast<PositionPairRecord*>(ALLOC_MEMORY(static_cast<int32_t>(bytes))) : nullptr;
  if (records == nullptr) {
    WriteDebugLogF("LoadPositionPairRecords: no memory for %d records.", count);
    return 1;
  }
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[POSITION_PAIR_FILE_RECORD_SIZE];
    if (!ReadLumpBytes(body, raw, sizeof raw)) {
      FreeMemory(records);
      return 0;
    }
    PositionPairRecord& record = records[i];
    record.first = ReadPositionPoint(raw);
    record.second = ReadPositionPoint(raw + 20);
    record.values[0] = static_cast<uint32_t>(raw[40] | raw[41] << 8);
    record.values[1] = static_cast<uint32_t>(raw[42] | raw[43] << 8);
  }
  PositionPairBuffers[block] = records;
  PositionPairCounts[block] = count;
  return 1;
}

int32_t SkipLevelLump(FILE* file, int32_t size) {
  // Read (so the loading bar counts it) and thrown away, a piece at a time:
  // the body may be as large as the file.
  LumpBody body{file, size};
  const int32_t piece = size < SKIP_PIECE_SIZE ? size : SKIP_PIECE_SIZE;
  void* scratch = ALLOC_MEMORY(piece);
  if (scratch == nullptr) return 1;  // the walk seeks over the body anyway
  bool ok = true;
  while (ok && body.left > 0) ok = ReadLumpBytes(body, scratch, body.left < piece ? body.left : piece);
  FreeMemory(scratch);
  return ok ? 1 : 0;
}

// --- the walk ---------------------------------------------------------------------------

struct LumpReader {
  const char* name;  // as traced
  int32_t (*read)(FILE* file, int32_t size);
};

// By lump type. Types without a reader (3, 18, and those whose readers are
// not here) are skipped: the walk always goes on at the end of the body.
static const LumpReader LUMP_READERS[LEVEL_LUMP_TYPE_COUNT] = {
    {"LoadTexturePages", LoadTexturePages},
    {"LoadLevelModels", LoadLevelModels},
    {"LoadMapHeader", LoadMapHeader},
    {nullptr, nullptr},  // 3 never present
    {"LoadPositionPairRecords", LoadPositionPairRecords},
    {"LoadTextureAreas", LoadTextureAreas},
    {"SkipLevelLump", SkipLevelLump},
    {"LoadRoadCellMap", LoadRoadCellMap},
    {nullptr, nullptr},  // 8 road segments
    {nullptr, nullptr},  // 9 junctions
    {"LoadGroundSurfaces", LoadGroundSurfaces},
    {"LoadRoadSurfaceMap", LoadRoadSurfaceMap},
    {"LoadModelNames", LoadModelNames},
    {"LoadEventModels", LoadEventModels},
    {"LoadVisibilityData", LoadVisibilityData},
    {"LoadRegionTexturePageSets", LoadRegionTexturePageSets},
    {nullptr, nullptr},  // 16 road segment bounds
    {nullptr, nullptr},  // 17 pursuit points
    {nullptr, nullptr},  // 18 skipped by seeking
    {nullptr, nullptr},  // 19 street lamps
    {nullptr, nullptr},  // 20 chairs
};

static int32_t LevelDataError(const char* name, int32_t index, int32_t type, const char* what) {
  char text[192];
  if (type >= 0)
    std::snprintf(text, sizeof text, "Level file %s is damaged:\nlump %d (type %d) %s.", name, index, type, what);
  else
    std::snprintf(text, sizeof text, "Level file %s is damaged:\nlump %d %s.", name, index, what);
  WriteDebugLogF("LoadLevel: %s: lump %d type %d %s.", name, index, type, what);
  TRACE_CALL(ShowMessageBox(MainWindow, text, LEVEL_DATA_CAPTION, MB_OK));
  return 0;
}

int32_t ReadLevelFile(FILE* file, const char* name) {
  const int64_t length = GetFileLength(file);
  LumpBody header{file, static_cast<int32_t>(length)};
  int32_t count = 0;
  if (!ReadLumpInt32(header, &count) || count < 0) return LevelDataError(name, 0, -1, "count is missing or negative");
  int64_t at = 4;
  g_position_pair_lumps = 0;
  // The map and the road map are checked against this file's header, not the last level's.
  ResetMapHeader();
  ResetRoadMapSize();
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = -1, size = -1;
    if (at + LUMP_HEADER_SIZE > length || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
      return LevelDataError(name, i, -1, "header lies past the end of the file");
    header.left = LUMP_HEADER_SIZE;
    ReadLumpInt32(header, &type);
    ReadLumpInt32(header, &size);
    const int64_t end = at + LUMP_HEADER_SIZE + size;
    if (size < 0 || end > length) return LevelDataError(name, i, type, "ends past the end of the file");
    const LumpReader* reader = type >= 0 && type < LEVEL_LUMP_TYPE_COUNT ? &LUMP_READERS[type] : nullptr;
    if (reader != nullptr && reader->read != nullptr) {
      if (CallTraceEnabled) TraceCall(reader->name);
      const int32_t read = reader->read(file, size);
      if (read == 0) return LevelDataError(name, i, type, "holds data that does not fit");
      if (read == LUMP_DROPPED) LevelDataError(name, i, type, "does not fit its map and is left out");
      // A reader never reads past its body; one that did would be a fault of ours.
      const long now = std::ftell(file);
      if (now < 0 || now > end) return LevelDataError(name, i, type, "was read past its end");
    }
    at = end;
  }
  return 1;
}

void FreeLevelLumpBlocks() {
  FreeModelArea();
  FreeEventModels();
  FreeTexturePageRam();
  FreeBlock(TextureAreas);
  TextureAreaCount = 0;
  FreeBlock(ModelNames);
  ModelNamesSize = 0;
  for (int i = 0; i < 2; ++i) {
    FreeBlock(PositionPairBuffers[i]);
    PositionPairCounts[i] = 0;
  }
  FreeMapCellTables();
  FreeRoadMapBlobs();
  FreeBlock(VisibilityData);
  VisibilityDataSize = 0;
}

int32_t LoadLevel() {
  // Lump 0 rewrites the palette slots: the next palette asked for is sent whatever it is.
  TRACE_CALL(SetTexturePalette(-1));
  char name[16 + MISSION_LEVEL_NAME_SIZE];
  FILE* file = nullptr;
  if (GetLevelFileName(name, sizeof name)) file = TRACE_RESULT(OpenGameFile(name, "rb"));
  // The last level's names must not find this level's models.
  FreeBlock(ModelNames);
  ModelNamesSize = 0;
  if (file == nullptr) {
    WriteDebugLogF("LoadLevel: cannot open %s.", name);
    return 0;
  }
  const int32_t read = ReadLevelFile(file, name);
  std::fclose(file);
  if (!read) {
    FreeLevelLumpBlocks();
    return 0;
  }
  TRACE_CALL(SetTexturePalette(1));
  TRACE_CALL(FindWheelModels());
  TRACE_CALL(LoadGameFonts());
  TRACE_CALL(InitHud());
  TRACE_CALL(LoadOverviewMap());
  TRACE_CALL(FindSeaTextureArea());
  return 1;
}
