/*
 * Loads the per-model car tables, finds the clean, damaged and low model of each slot, and bends a
 * private mesh per car to match its damage. LoadCosmeticsAndDenting fills whole tables from the
 * level files; SetPlayerCarCosmetics and InitCarModels then replace slot 0 with the player's
 * chosen car, so they must run after it. InitCarModels also turns each clean and damaged pair into
 * per-vertex deltas. From then on damage goes through QueueCarDents and ProcessDentQueue to
 * ApplyCarDents, which rebuilds the mesh that the car drawer uses. Dent index -1 is the player,
 * and mesh and car state both sit at dent index + 1.
 */
#include "car/carmodels.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "car/cars.h"
#include "car/damage.h"
#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "engine/modelprep.h"
#include "frontend/config.h"
#include "mission/mscript.h"
#include "platform/files/paths.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "traffic/traffic.h"
#include "world/models.h"
#include "world/textures.h"

int32_t PlayerCarType = 0;
TextureArea* CarShineArea = nullptr;
// For each model and damage zone, the vertices that the zone moves; DENT_LIST_END closes a list
// shorter than its room.
uint8_t DentZoneVertices[CAR_MODEL_SLOT_COUNT][CAR_DAMAGE_ZONES][DENT_LIST_SIZE] = {};
uint8_t CarShinePolygons[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_POLYGONS] = {};
uint8_t CarDamageGroups[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_POLYGONS] = {};
CarCosmetics CarCosmeticsTable[CAR_MODEL_SLOT_COUNT] = {};

Model* CleanCarModels[CAR_MODEL_SLOT_COUNT] = {};
Model* DamagedCarModels[CAR_MODEL_SLOT_COUNT] = {};
Model* LowCarModels[CAR_MODEL_SLOT_COUNT] = {};
// How far each vertex moves per unit of damage. It stays zero where the slot has no damaged model
// to move towards.
FloatVector DentDeltas[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_VERTICES] = {};
int32_t CarPolygonDataSizes[CAR_MODEL_SLOT_COUNT] = {};
CarMesh CarMeshes[CAR_MESH_COUNT] = {};

namespace {

constexpr int32_t COSMETICS_RECORD_SIZE = 364;
constexpr int32_t DENT_ZONE_TABLE_SIZE = CAR_MODEL_SLOT_COUNT * CAR_DAMAGE_ZONES * DENT_LIST_SIZE;  // 5760
constexpr int32_t DENT_POLYGON_TABLE_SIZE = CAR_MODEL_SLOT_COUNT * CAR_MODEL_MAX_POLYGONS;           // 4416
// The dent file is three tables back to back, 5760 + 4416 + 4416 = 14592 bytes. LoadDentFile
// copies by these offsets, so a changed limit has to stop the build here.
static_assert(DENT_ZONE_TABLE_SIZE + 2 * DENT_POLYGON_TABLE_SIZE == DENT_FILE_SIZE);
// Full damage. It equals the 4096 by which ComputeSlotTables divides, so a vertex at this weight
// lands exactly on the damaged model's position.
constexpr int32_t ZONE_WEIGHT_MAX = 4096;
constexpr const char* LEVEL_DATA_CAPTION = "ERROR IN _LEVEL_ DATA";

constexpr const char* COSMETICS_FILES[CITY_COUNT] = {
    "LEVELS\\MIAMI_01.COS", "LEVELS\\FRISCO_01.COS", "LEVELS\\LA_01.COS", "LEVELS\\NY_01.COS",
    "LEVELS\\IVIEW.COS",    "LEVELS\\TRAIN.COS",     "LEVELS\\NC_01.COS",
};
// Has to stay the index of the NC_01 entry in COSMETICS_FILES, because LoadDentFile compares it
// with the same CityIndex.
constexpr int32_t CITY_NC = 6;

// Holds dent indices, not mesh numbers. QueueCarDents refuses duplicates and indices out of range,
// so there is at most one entry per mesh.
int32_t g_dent_queue[CAR_MESH_COUNT];
int32_t g_dent_queue_count = 0;

// --- the files ------------------------------------------------------------------------

// The first `size` bytes of a file into `scratch`; false when it cannot be
// opened or is shorter.
bool ReadWholeTable(const char* name, uint8_t* scratch, int32_t size) {
  FILE* file = OpenGameFile(name, "rb");
  if (file == nullptr) return false;
  ReadFileProgress(scratch, size, 1, file);
  // The byte count is a global left by the last read, so it is taken right after ReadFileProgress.
  // A longer file passes, with its tail ignored.
  const bool whole = LastReadFileProgressBytes == size;
  std::fclose(file);
  return whole;
}

float GetLittleEndianFloat(const uint8_t* at) { return std::bit_cast<float>(GetLittleEndian32(at)); }
int16_t GetLittleEndianShort(const uint8_t* at) { return static_cast<int16_t>(GetLittleEndian16(at)); }

CosmeticsPoint ReadPoint(const uint8_t* at) {
  return {GetLittleEndianFloat(at), GetLittleEndianFloat(at + 4), GetLittleEndianFloat(at + 8),
          GetLittleEndianFloat(at + 12)};
}

CosmeticsShortPoint ReadShortPoint(const uint8_t* at) {
  return {GetLittleEndianShort(at), GetLittleEndianShort(at + 2), GetLittleEndianShort(at + 4),
          GetLittleEndianShort(at + 6)};
}

// One 364-byte record, field by field at its file offsets.
CarCosmetics ReadCosmeticsRecord(const uint8_t* r) {
  // The offsets add up to the record size: 14 points of 16 bytes end at 224, 4 wheel points of 8
  // at 256, torque and flags at 260, 12 hull points of 8 at 356, and four shorts at 364.
  CarCosmetics c;
  for (int i = 0; i < 2; i++) c.headlightPoints[i] = ReadPoint(r + 16 * i);
  for (int i = 0; i < 4; i++) c.indicatorPoints[i] = ReadPoint(r + 32 + 16 * i);
  for (int i = 0; i < 2; i++) c.rearLightPoints[i] = ReadPoint(r + 96 + 16 * i);
  c.reversingLightPoint = ReadPoint(r + 128);
  c.unusedPoint = ReadPoint(r + 144);
  c.sirenPoint = ReadPoint(r + 160);
  c.exhaustPoint = ReadPoint(r + 176);
  c.engineSmokePoint = ReadPoint(r + 192);
  c.enginePuffPoint = ReadPoint(r + 208);
  for (int i = 0; i < 4; i++) c.wheelPoints[i] = ReadShortPoint(r + 224 + 8 * i);
  c.torque = GetLittleEndianShort(r + 256);
  c.lightFlags = GetLittleEndian16(r + 258);
  for (int i = 0; i < 12; i++) c.hullPoints[i] = ReadShortPoint(r + 260 + 8 * i);
  c.halfWidth = GetLittleEndianShort(r + 356);
  c.halfHeight = GetLittleEndianShort(r + 358);
  c.halfLength = GetLittleEndianShort(r + 360);
  c.spare = GetLittleEndianShort(r + 362);
  return c;
}

void LoadCosmeticsFile() {
  WriteDebugLog("*** Loading cosmetics data ***");
  // A CityIndex outside the table falls back to the first city's file.
  const char* name = COSMETICS_FILES[CityIndex >= 0 && CityIndex < CITY_COUNT ? CityIndex : 0];
  // Static keeps the block off the stack; the function must not run twice at the same time.
  static uint8_t scratch[COSMETICS_FILE_SIZE];
  if (!ReadWholeTable(name, scratch, COSMETICS_FILE_SIZE)) {
    // A short file is read into the scratch block alone: the table keeps its cars.
    WriteDebugLog("XXX Cosmetics data failed to load!");
    return;
  }
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++)
    CarCosmeticsTable[slot] = ReadCosmeticsRecord(scratch + COSMETICS_RECORD_SIZE * slot);
  WriteDebugLog("*** Cosmetics data loaded ***");
}

void LoadDentFile() {
  WriteDebugLog("*** Loading denting data ***");
  // The cities other than NC share one denting file.
  const char* name = CityIndex == CITY_NC ? "LEVELS\\NC_01.DEN" : "LEVELS\\miami_01.DEN";
  static uint8_t scratch[DENT_FILE_SIZE];
  if (!ReadWholeTable(name, scratch, DENT_FILE_SIZE)) {
    WriteDebugLog("XXX Dentings data failed to load!");
    return;
  }
  // Reached with a complete file alone, so after a failed load the three tables keep their former
  // contents together instead of mixing two sets.
  std::memcpy(DentZoneVertices, scratch, DENT_ZONE_TABLE_SIZE);
  std::memcpy(CarShinePolygons, scratch + DENT_ZONE_TABLE_SIZE, DENT_POLYGON_TABLE_SIZE);
  std::memcpy(CarDamageGroups, scratch + DENT_ZONE_TABLE_SIZE + DENT_POLYGON_TABLE_SIZE, DENT_POLYGON_TABLE_SIZE);
  WriteDebugLog("*** Dentings data loaded ***");
}

// --- the models ------------------------------------------------------------------------

struct SlotModelNames {
  const char* clean;
  const char* damaged;
  const char* low;            // null: the clean model
  const char* missingClean;   // the box texts
  const char* missingDamaged;
  const char* missingLow;     // null: a missing low model says nothing
};

constexpr SlotModelNames POLICE_NAMES = {
    "COPCARCLEAN", "COPCARDAM", "COPCARLOW", "Could not find clean cop car model.\n Change name in LEV file.",
    "Could not find damaged cop car model.\n Change name in LEV file.",
    "Could not find low cop car model.\n Change name in LEV file."};
constexpr const char* MISSING_CIVILIAN_CLEAN = "Could not find clean civ car model.\n Change name in LEV file.";
constexpr const char* MISSING_CIVILIAN_DAMAGED = "Could not find damaged civ car model.\n  Change name in LEV file.";
constexpr const char* MISSING_CIVILIAN_LOW = "Could not find low civ car model.\n  Change name in LEV file.";

void ShowLevelDataBox(const char* text, const char* caption) {
  ShowMessageBox(MainWindow, text, caption, MB_OK);
}

// The model of that name; a missing one shows the box (when it has a text).
Model* FindCarModel(const char* name, const char* missing, const char* caption) {
  Model* model = FindModel(name);
  if (model == nullptr && missing != nullptr) ShowLevelDataBox(missing, caption);
  return model;
}

// A car model beyond the meshes' room is refused with the level-data box.
Model* CheckCarModelSize(Model* model, const char* name) {
  if (model == nullptr) return nullptr;
  // These limits guard the fixed arrays: FillMesh copies by the model's own counts, and
  // ApplyCarDents indexes its local weights by vertex. A refused model becomes null and is treated
  // like a missing one from here on.
  if (model->vertexCount <= CAR_MODEL_MAX_VERTICES && model->polygonCount <= CAR_MODEL_MAX_POLYGONS) return model;
  char text[160];
  std::snprintf(text, sizeof text, "Car model %s has %u vertices and %u polygons (at most %d and %d).\n Change it in LEV file.",
                name, model->vertexCount, model->polygonCount, CAR_MODEL_MAX_VERTICES, CAR_MODEL_MAX_POLYGONS);
  WriteDebugLogF("InitCarModels: %s is too large for a car.", name);
  ShowLevelDataBox(text, LEVEL_DATA_CAPTION);
  return nullptr;
}

void FindSlotModels(int32_t slot, const SlotModelNames& n, const char* caption) {
  CleanCarModels[slot] = CheckCarModelSize(FindCarModel(n.clean, n.missingClean, caption), n.clean);
  DamagedCarModels[slot] = CheckCarModelSize(FindCarModel(n.damaged, n.missingDamaged, caption), n.damaged);
  // Without a low name the slot shares the clean model's pointer, so distant cars draw in full
  // detail.
  if (n.low == nullptr) {
    LowCarModels[slot] = CleanCarModels[slot];
    return;
  }
  LowCarModels[slot] = CheckCarModelSize(FindCarModel(n.low, n.missingLow, caption), n.low);
}

void FindAllCarModels(int32_t type) {
  char clean[32], damaged[32];
  // Types count from 0 and model names from 1: type 0 looks for PLAYERCAR1CLEAN.
  std::snprintf(clean, sizeof clean, "PLAYERCAR%dCLEAN", type + 1);
  std::snprintf(damaged, sizeof damaged, "PLAYERCAR%dDAM", type + 1);
  FindSlotModels(0, {clean, damaged, nullptr, "Could not find clean player car model.\n Change name in LEV file.",
                     "Could not find damaged player car model.\n Change name in LEV file.", nullptr},
                 LEVEL_DATA_CAPTION);
  FindSlotModels(POLICE_MODEL_SLOT, POLICE_NAMES, LEVEL_DATA_CAPTION);
  // Slot 2 takes the same three CIVCAR1 models as slot 3, the first civilian. USEBADGUYMODEL
  // changes nothing but whether a missing low model brings up a box.
  FindSlotModels(2, {"CIVCAR1CLEAN", "CIVCAR1DAM", "CIVCAR1LOW",
                     "Could not find clean bad guy car model.\n Change name in LEV file.",
                     "Could not find damaged bad guy model.\n Change name in LEV file.",
                     USEBADGUYMODEL == 1 ? "Could not find low bad guy model.\n Change name in LEV file." : nullptr},
                 LEVEL_DATA_CAPTION);
  // Civilians 1 to 9 fill slots 3 to 11.
  for (int32_t civilian = 1; civilian <= 9; civilian++) {
    char names[3][24];
    std::snprintf(names[0], sizeof names[0], "CIVCAR%dCLEAN", civilian);
    std::snprintf(names[1], sizeof names[1], "CIVCAR%dDAM", civilian);
    std::snprintf(names[2], sizeof names[2], "CIVCAR%dLOW", civilian);
    // A civilian's box is captioned with the name looked for.
    const int32_t slot = 2 + civilian;
    CleanCarModels[slot] = CheckCarModelSize(FindCarModel(names[0], MISSING_CIVILIAN_CLEAN, names[0]), names[0]);
    DamagedCarModels[slot] = CheckCarModelSize(FindCarModel(names[1], MISSING_CIVILIAN_DAMAGED, names[1]), names[1]);
    LowCarModels[slot] = CheckCarModelSize(FindCarModel(names[2], MISSING_CIVILIAN_LOW, names[2]), names[2]);
  }
}

// Sizes of a model's polygon records, walked by type; -1 when a record's type
// does not occur.
int32_t MeasurePolygonData(const Model* model) {
  // Records vary in length, so the next one is found by adding the size that belongs to this one's
  // type. A type without a size leaves no way to go on, hence the -1.
  const uint8_t* record = ModelPolygonList(model);
  int32_t bytes = 0;
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const uint8_t type = record[bytes];
    if (!IsValidPolyType(type)) return -1;
    bytes += PolyRecordSizes[type];
  }
  return bytes;
}

void ComputeSlotTables(int32_t slot) {
  const Model* clean = CleanCarModels[slot];
  const Model* damaged = DamagedCarModels[slot];
  // Zeroed before the early returns below, so a slot that fails a check has no movement left from
  // an earlier model.
  for (FloatVector& delta : DentDeltas[slot]) delta = {0.0f, 0.0f, 0.0f, 0.0f};
  CarPolygonDataSizes[slot] = 0;
  if (clean == nullptr) return;
  const int32_t size = MeasurePolygonData(clean);
  // FillMesh copies this many bytes into a traffic mesh's polygon room, and ApplyCarDents walks
  // the records by type. A model that fails here is dropped before either can run on it.
  if (size < 0 || size > CAR_MODEL_POLYGON_BYTES) {
    WriteDebugLogF("InitCarModels: slot %d's clean model has broken polygons.", slot);
    CleanCarModels[slot] = nullptr;
    return;
  }
  CarPolygonDataSizes[slot] = size;
  // The clean model stays usable without a damaged one: its car is drawn, but its vertices do not
  // move.
  if (damaged == nullptr) return;
  // The damaged model has the clean one's vertex order; past its own vertices
  // there is nothing to move towards.
  const FloatVector* a = ModelVertexList(clean);
  const FloatVector* b = ModelVertexList(damaged);
  const int32_t shared = damaged->vertexCount < clean->vertexCount ? damaged->vertexCount : clean->vertexCount;
  for (int32_t v = 0; v < shared; v++) {
    FloatVector& delta = DentDeltas[slot][v];
    // With clean x 100 and damaged x 60 the delta is -40 / 4096, so weight 2048 puts the vertex at
    // 80 and weight 4096 at 60.
    delta.x = (b[v].x - a[v].x) / 4096.0f;
    delta.y = (b[v].y - a[v].y) / 4096.0f;
    delta.z = (b[v].z - a[v].z) / 4096.0f;
  }
}

// Copies the clean model of `slot` into the mesh: vertices and planes, and for
// a traffic car its polygon records.
void FillMesh(CarMesh& mesh, int32_t slot, bool traffic) {
  const Model* clean = CleanCarModels[slot];
  // With -1 here the mesh matches no model slot, so DrawCarBody will not use whatever it still
  // contains.
  if (clean == nullptr) {
    mesh.filledFrom = -1;
    return;
  }
  std::memcpy(mesh.vertices, ModelVertexList(clean), sizeof(FloatVector) * clean->vertexCount);
  std::memcpy(mesh.planes, ModelPlaneList(clean), sizeof(ModelPlane) * clean->polygonCount);
  // The player's mesh gets no polygon records of its own; DrawCarBody leaves the model's polygons
  // in place for it.
  if (traffic) std::memcpy(mesh.polygons, ModelPolygonList(clean), static_cast<size_t>(CarPolygonDataSizes[slot]));
  mesh.filledFrom = static_cast<int8_t>(slot);
}

// The plane through a polygon's first three corners, its normal into the car.
ModelPlane PlaneThrough(const FloatVector& a, const FloatVector& b, const FloatVector& c) {
  const float ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  // The negated cross product of the two edges that leave b. For a = (1, 0, 5), b = (0, 0, 5), c =
  // (0, 1, 5) the normal is (0, 0, -1) and the distance, b along the normal, is -5.
  float nx = -(uy * vz - uz * vy), ny = -(uz * vx - ux * vz), nz = -(ux * vy - uy * vx);
  float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Corners in one line have no normal; dividing by 1 then leaves a zero plane instead of NaNs.
  if (length == 0.0f) length = 1.0f;
  nx /= length;
  ny /= length;
  nz /= length;
  return {nx, ny, nz, b.x * nx + b.y * ny + b.z * nz};
}

}  // namespace

int32_t GetPlayerCarTypeIndex(const char* caller) {
  // PlayerCarType itself is left as it is; callers index the 18-entry tables with the returned
  // value.
  if (PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT) return PlayerCarType;
  WriteDebugLogF("%s: car type %d is not one of the 18; the first is used.", caller, PlayerCarType);
  return 0;
}

void LoadCosmeticsAndDenting() {
  LoadCosmeticsFile();
  LoadDentFile();
}

void SetPlayerCarCosmetics() {
  // Slot 0 of the level's file is overwritten, so this has to follow LoadCosmeticsAndDenting,
  // which would put the file's record back.
  CarCosmeticsTable[0] = PlayerCarCosmetics[GetPlayerCarTypeIndex("SetPlayerCarCosmetics")];
}

const CarCosmetics& GetCarCosmetics(int32_t modelSlot) {
  // An unknown slot gets the player's record, so the returned reference stays inside the table.
  if (modelSlot < 0 || modelSlot >= CAR_MODEL_SLOT_COUNT) modelSlot = 0;
  return CarCosmeticsTable[modelSlot];
}

void ClearDentingState() {
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++) {
    CleanCarModels[slot] = DamagedCarModels[slot] = LowCarModels[slot] = nullptr;
    CarPolygonDataSizes[slot] = 0;
  }
  std::memset(DentDeltas, 0, sizeof DentDeltas);
  for (CarMesh& mesh : CarMeshes) {
    // MESH_REFILL makes the next ResetCarDents copy the model again, and filledFrom -1 keeps
    // DrawCarBody off the mesh until then.
    mesh.modelSlot = MESH_REFILL;
    mesh.filledFrom = -1;
    mesh.dentLevel = DENT_LEVEL_UNDAMAGED;
  }
  // Entries still waiting would refer to models that have just been cleared.
  g_dent_queue_count = 0;
}

void InitCarModels() {
  // Comes first, as it wipes the models and meshes that the steps below set up.
  ClearDentingState();
  CarShineArea = FindTextureArea("CARSHINE");
  // Without its texture area the shine is turned off altogether; finding the area does not turn it
  // on.
  if (CarShineArea == nullptr) CarShineEnabled = 0;
  const int32_t type = GetPlayerCarTypeIndex("InitCarModels");
  // The player's car type brings its own dent zones and shine classes, which replace slot 0 of
  // what LoadDentFile read.
  std::memcpy(DentZoneVertices[0], PlayerCarDentZones[type], sizeof DentZoneVertices[0]);
  std::memcpy(CarShinePolygons[0], PlayerCarShineClasses[type], sizeof CarShinePolygons[0]);
  FindAllCarModels(type);
  // Needs all the models found, and must come before a mesh is filled: it can still drop a clean
  // model, and it sets the byte count that FillMesh copies for traffic.
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++) ComputeSlotTables(slot);
  // FindSlotModels already made this copy, but ComputeSlotTables may have set the clean model to
  // null since; repeating it keeps the low pointer from naming a refused model.
  LowCarModels[0] = CleanCarModels[0];  // the player's car has no low model of its own
  InitDamageTexturePage();
  ResetCarDents(-1);
}

int32_t GetDentModelSlot(int32_t dentIndex) {
  if (dentIndex == -1) return 0;
  if (dentIndex < 0 || dentIndex >= CAR_AI_STATE_COUNT) return -1;
  const int32_t slot = CarAiStates[dentIndex].modelSlot;
  // -1 tells ResetCarDents and ApplyCarDents to leave the car alone.
  return slot < CAR_MODEL_SLOT_COUNT ? slot : -1;
}

void ResetCarDents(int32_t dentIndex) {
  const int32_t slot = GetDentModelSlot(dentIndex);
  if (slot < 0) return;
  CarMesh& mesh = CarMeshes[dentIndex + 1];
  // A mesh still marked with this slot has not been dented since its last fill, because
  // ApplyCarDents changes the mark to MESH_REFILL, so the copy can be skipped. Slot 0 is refilled
  // regardless.
  if (mesh.modelSlot == slot && slot != 0) return;
  mesh.modelSlot = static_cast<uint8_t>(slot);
  FillMesh(mesh, slot, dentIndex >= 0);
  mesh.dentLevel = DENT_LEVEL_UNDAMAGED;
}

void ApplyCarDents(int32_t dentIndex) {
  const int32_t slot = GetDentModelSlot(dentIndex);
  if (slot < 0 || CleanCarModels[slot] == nullptr) return;
  const Model* clean = CleanCarModels[slot];
  CarMesh& mesh = CarMeshes[dentIndex + 1];
  // A mesh that holds another model's shape takes this one's whole first.
  if (mesh.filledFrom != slot) FillMesh(mesh, slot, dentIndex >= 0);
  // Marks the mesh as no longer clean, so that ResetCarDents really restores it even when the car
  // keeps its model.
  mesh.modelSlot = MESH_REFILL;
  const int32_t vertexCount = clean->vertexCount;
  const FloatVector* cleanVertices = ModelVertexList(clean);
  // Dents are worked out from the clean shape instead of added to the last one. Running twice with
  // the same damage gives the same shape, and lower damage straightens the car again.
  std::memcpy(mesh.vertices, cleanVertices, sizeof(FloatVector) * vertexCount);

  // Each listed vertex takes its zone's damage; listed in a second zone, the
  // average of the two. The first listing sets the weight even when it is 0,
  // so the order of the zones does not change the average.
  const CarState& car = Cars[dentIndex + 1];
  int32_t weight[CAR_MODEL_MAX_VERTICES] = {};
  bool listed[CAR_MODEL_MAX_VERTICES] = {};
  int32_t largest = 0;
  for (int32_t zone = 0; zone < CAR_DAMAGE_ZONES; zone++) {
    int32_t damage = car.damage[zone];
    if (damage < 0) damage = 0;
    if (damage > ZONE_WEIGHT_MAX) damage = ZONE_WEIGHT_MAX;
    if (damage > largest) largest = damage;
    for (const uint8_t v : DentZoneVertices[slot][zone]) {
      if (v == DENT_LIST_END) break;
      if (v >= vertexCount) continue;  // a list from another model: nothing to move
      // Damage 3000 in one zone and 1000 in the next gives 2000. A third listing is averaged with
      // that running value, so a further 0 brings it to 1000.
      int32_t w = listed[v] ? (weight[v] + damage) >> 1 : damage;
      if (w > ZONE_WEIGHT_MAX) w = ZONE_WEIGHT_MAX;
      weight[v] = w;
      listed[v] = true;
    }
  }
  for (int32_t v = 0; v < vertexCount; v++) {
    if (weight[v] == 0) continue;
    const float w = static_cast<float>(weight[v]);
    const FloatVector& delta = DentDeltas[slot][v];
    mesh.vertices[v].x = cleanVertices[v].x + w * delta.x;
    mesh.vertices[v].y = cleanVertices[v].y + w * delta.y;
    mesh.vertices[v].z = cleanVertices[v].z + w * delta.z;
  }

  // The planes follow the moved corners.
  const uint8_t* record = ModelPolygonList(clean);
  // The polygon records come from the clean model, whose types MeasurePolygonData has checked,
  // while the corners come from the dented mesh. Planes left as they were would no longer match
  // the moved faces.
  for (int32_t i = 0; i < clean->polygonCount; i++) {
    const PolyRecord* polygon = reinterpret_cast<const PolyRecord*>(record);
    mesh.planes[i] = PlaneThrough(mesh.vertices[polygon->vertex[0]], mesh.vertices[polygon->vertex[1]],
                                  mesh.vertices[polygon->vertex[2]]);
    record += PolyRecordSizes[polygon->type];
  }
  UpdateCarDamageTextures(dentIndex + 1);
  // The worst zone lowers the level by one for each 64 points: 1000 takes off 15 and the full 4096
  // takes off 64. Damage below 64 leaves the level undamaged although vertices may have moved.
  const int32_t level = DENT_LEVEL_UNDAMAGED - (largest >> 6);
  mesh.dentLevel = level > 0 ? level : 0;
}

void QueueCarDents(int32_t dentIndex) {
  if (dentIndex < -1 || dentIndex >= CAR_AI_STATE_COUNT) return;
  // One entry is enough however often a car is hit, since ApplyCarDents reads the damage when the
  // queue is processed, not when the car is queued.
  for (int32_t i = 0; i < g_dent_queue_count; i++)
    if (g_dent_queue[i] == dentIndex) return;
  g_dent_queue[g_dent_queue_count++] = dentIndex;
}

// Takes the newest entry first and leaves the queue empty. The count drops before the car is
// handled, so its entry is already gone while ApplyCarDents runs.
void ProcessDentQueue() {
  while (g_dent_queue_count > 0) ApplyCarDents(g_dent_queue[--g_dent_queue_count]);
}

// Hands out the live array, not a copy: its entries hold until the queue is next changed,
// processed or cleared.
int32_t GetDentQueue(const int32_t** entries) {
  *entries = g_dent_queue;
  return g_dent_queue_count;
}
