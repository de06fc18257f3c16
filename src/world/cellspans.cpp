// The view cones: FRUSTRUM.DAT's span record for each of 256 headings, and
// the two working sets built from it at game start, one for the main view and
// one for the rear-view mirror.
#include <cstring>

#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "core/memory.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "world/map.h"

CellSpanTable FrustumSpans[CELL_SPAN_HEADINGS] = {};
CellSpanTable* CurrentCellSpans = nullptr;
CellSpanTable* ViewCellSpans = nullptr;
CellSpanTable* MirrorCellSpans = nullptr;
int32_t MirrorSpansReady = 0;

static constexpr const char* FRUSTUM_FILE = "FRUSTRUM.DAT";
static constexpr int32_t SPAN_RECORD_SIZE = 128;
static constexpr int32_t WINDOW = VIEW_WINDOW_CELLS;
static constexpr int32_t SPAN_SET_BYTES = CELL_SPAN_HEADINGS * static_cast<int32_t>(sizeof(CellSpanTable));

bool IsCellSpanTableValid(const CellSpanTable& record) {
  if (record.firstRow < -1 || record.firstRow >= WINDOW || record.rowCount < 0) return false;
  if (record.firstRow == -1 ? record.rowCount != 0 : record.firstRow + record.rowCount > WINDOW) return false;
  for (const CellSpanRow& row : record.rows) {
    if (row.start < -1 || row.start >= WINDOW) return false;
    if (row.start >= 0 && (row.count < 0 || row.start + row.count > WINDOW)) return false;
  }
  return true;
}

static int16_t ReadInt16At(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

int32_t LoadFrustumTable() {
  // One byte more than the file takes tells a long file from an exact one.
  static uint8_t bytes[FRUSTUM_FILE_SIZE + 1];
  const int32_t length = LoadFileToBuffer(FRUSTUM_FILE, bytes, sizeof bytes);
  if (length <= 0) {
    WriteDebugLog("LoadFrustumTable: Unable to read FRUSTRUM.DAT.");
    return -1;
  }
  static CellSpanTable read[CELL_SPAN_HEADINGS];
  bool good = length >= FRUSTUM_FILE_SIZE;
  for (int32_t h = 0; good && h < CELL_SPAN_HEADINGS; ++h) {
    const uint8_t* at = bytes + 4 + h * SPAN_RECORD_SIZE;
    CellSpanTable& r = read[h];
    r.firstRow = ReadInt16At(at);
    r.rowCount = ReadInt16At(at + 2);
    for (int32_t row = 0; row < WINDOW; ++row) {
      r.rows[row].start = ReadInt16At(at + 4 + 4 * row);
      r.rows[row].count = ReadInt16At(at + 6 + 4 * row);
    }
    good = IsCellSpanTableValid(r);
  }
  if (!good) {
    // The drawer would walk rows and columns outside its window: the spans stay as they were.
    WriteDebugLogF("LoadFrustumTable: FRUSTRUM.DAT (%d bytes) holds spans outside the 31 x 31 window.", length);
    ShowMessageBox(MainWindow, "FRUSTRUM.DAT is damaged:\nthe view cones are not read.", "ERROR IN _LEVEL_ DATA", MB_OK);
    return -1;
  }
  std::memcpy(FrustumSpans, read, sizeof FrustumSpans);
  return 0;
}

void CompressCellSpans(CellSpanTable* record, const uint8_t* mask) {
  record->firstRow = -1;
  record->rowCount = 0;
  for (int32_t i = 0; i < WINDOW; ++i) {
    CellSpanRow& row = record->rows[i];
    row.start = -1;
    row.count = 0;
    for (int32_t j = 0; j < WINDOW; ++j) {
      if (mask[i * WINDOW + j] == 0) continue;
      if (record->firstRow == -1) record->firstRow = static_cast<int16_t>(i);
      record->rowCount++;
      row.start = static_cast<int16_t>(j);
      // The count runs to the row's end: a row's cells are taken to be one run.
      for (int32_t k = j; k < WINDOW; ++k) row.count = static_cast<int16_t>(row.count + (mask[i * WINDOW + k] != 0));
      break;
    }
  }
}

// Each heading's cone from FrustumSpans, without the cells beyond the radius.
static void BuildSpanSet(CellSpanTable* set, float radius) {
  for (int32_t h = 0; h < CELL_SPAN_HEADINGS; ++h) {
    uint8_t mask[WINDOW * WINDOW] = {};
    const CellSpanTable& cone = FrustumSpans[h];
    for (int32_t row = cone.firstRow == -1 ? 0 : cone.firstRow; row < WINDOW; ++row) {
      const CellSpanRow& span = cone.rows[row];
      if (span.start < 0) continue;
      for (int32_t k = span.start; k < span.start + span.count && k < WINDOW; ++k) mask[row * WINDOW + k] = 1;
    }
    for (int32_t dz = -VIEW_HALF_CELLS; dz <= VIEW_HALF_CELLS; ++dz)
      for (int32_t dx = -VIEW_HALF_CELLS; dx <= VIEW_HALF_CELLS; ++dx)
        if (static_cast<float>(dx * dx + dz * dz) > radius * radius)
          mask[(dz + VIEW_HALF_CELLS) * WINDOW + dx + VIEW_HALF_CELLS] = 0;
    CompressCellSpans(&set[h], mask);
  }
}

void BuildViewCellSpans() {
  FreeBlock(ViewCellSpans);
  ViewCellSpans = static_cast<CellSpanTable*>(ALLOC_MEMORY(SPAN_SET_BYTES));
  if (ViewCellSpans == nullptr) {
    WriteDebugLog("BuildViewCellSpans: no memory for the view's spans.");
    return;
  }
  // The draw distance is in world units: it drops no cell of the window, and
  // the main view keeps its whole cone.
  BuildSpanSet(ViewCellSpans, DrawDistance);
}

void BuildMirrorCellSpans(float radius) {
  FreeMirrorCellSpans();
  MirrorCellSpans = static_cast<CellSpanTable*>(ALLOC_MEMORY(SPAN_SET_BYTES));
  if (MirrorCellSpans == nullptr) {
    WriteDebugLog("BuildMirrorCellSpans: no memory for the mirror's spans: the mirror is off.");
    MirrorEnabled = 0;
    return;
  }
  BuildSpanSet(MirrorCellSpans, radius);
  MirrorSpansReady = 1;
}

void FreeMirrorCellSpans() {
  FreeBlock(MirrorCellSpans);
  MirrorSpansReady = 0;
}
