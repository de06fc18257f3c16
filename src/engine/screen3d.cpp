// The 3D screen and the frame layer. Every Glide call goes through GlideTable,
// whichever back end fills it.
#include "engine/screen3d.h"

#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/backend3d.h"
#include "engine/glidewrap.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "world/daynight.h"
#include "world/textures.h"

int32_t Screen3DWidth = 0;
int32_t Screen3DHeight = 0;
uint8_t Screen3DOpen = 0;

float ViewSize = 0.0f;
float TableViewSize = 0.0f;
float FocalLength = 0.0f;
float AmbientLight = 0.0f;
float MapCellScale = 0.0f;
float DrawDistance = 0.0f;
int32_t MaxProjectDepth = 0;
int32_t FrameCount3D = 0;
int32_t ViewportRefreshCount = 0;
float ViewportLeft = 0.0f, ViewportTop = 0.0f, ViewportRight = 0.0f, ViewportBottom = 0.0f;
float ScreenCentreX = 0.0f, ScreenCentreY = 0.0f;
float SnapCentreX = 0.0f, SnapCentreY = 0.0f;

int32_t CurrentTexturePage = STATE_UNKNOWN;
int32_t CurrentColorCombine = STATE_UNKNOWN;
uint8_t CurrentBlendMode = BLEND_MODE_UNKNOWN;
int32_t AlphaTestState = STATE_UNKNOWN;
int32_t CurrentPalette = 0;
int32_t DepthMaskState = 1;

uint8_t FogEnabled = 0;
uint8_t FogTable[GR_FOG_TABLE_SIZE] = {};
uint8_t ClearColourEachFrame = 1;

GrHwConfiguration GlideHardwareConfig = {};

static constexpr float DEFAULT_FOCAL_LENGTH = 1152.0f;
static constexpr float DEFAULT_AMBIENT_LIGHT = 0.5f;
static constexpr float DEFAULT_DRAW_DISTANCE = 42000.0f;
static constexpr float MAP_CELL_SIZE = 3000.0f;
static constexpr int32_t FIRST_VERTEX_CACHE_STAMP = 28011972;
static constexpr GrAlpha_t ALPHA_TEST_REFERENCE = 130;
static constexpr GrColor_t CONSTANT_COLOUR = 0xBB000000u;
static constexpr GrColor_t DARK_NIGHT_FOG_COLOUR = 0x000000u;
static constexpr GrColor_t FOGGY_FOG_COLOUR = 0xAAAAAAu;
static constexpr float DARK_NIGHT_FOG_DENSITY = 0.0001f;
static constexpr float FOGGY_FOG_DENSITY = 0.00012f;
static constexpr FxU16 FAR_DEPTH = 0xFFFF;
// A zoomed view snaps back to the whole screen once a step lands this close to it.
static constexpr float FULL_VIEW_LOW = 0.99f;
static constexpr float FULL_VIEW_HIGH = 1.01f;

// The full-screen widths a Glide board can show, with their resolution codes.
struct GlideResolution {
  int32_t width;
  GrScreenResolution_t code;
};
static constexpr GlideResolution GLIDE_RESOLUTIONS[] = {
    {320, GR_RESOLUTION_320x240},   {512, GR_RESOLUTION_512x384},   {640, GR_RESOLUTION_640x480},
    {800, GR_RESOLUTION_800x600},   {1024, GR_RESOLUTION_1024x768}, {1280, GR_RESOLUTION_1280x1024},
    {1600, GR_RESOLUTION_1600x1200},
};

// The resolution code for the screen; -1 when a full screen of that width does not exist.
static int32_t ResolutionCode(int32_t fullScreen) {
  if (!fullScreen) return GR_RESOLUTION_NONE;
  for (const GlideResolution& r : GLIDE_RESOLUTIONS)
    if (r.width == Screen3DWidth) return r.code;
  return -1;
}

// --- opening and closing --------------------------------------------------------

int32_t Init3DHardware() {
  StartGlide();
  return QueryGlideHardware(&GlideHardwareConfig) == 1 ? 1 : 0;
}

int32_t Allocate3DHardware(WindowHandle window, int32_t fullScreen, int32_t keepView) {
  MoveWindow(window, 0, 0, Screen3DWidth, Screen3DHeight, 1);
  InitViewDefaults();
  // From here on every float-to-integer conversion of the engine truncates.
  SetFpuTruncateMode();
  GlideTable.grSstSelect(0);
  int32_t resolution = ResolutionCode(fullScreen);
  if (resolution < 0) return 0;
  if (!OpenGlideWindow(window, resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1)) return 0;

  SelectPolyRoutineTables(GlideBackEnd() == 1);
  GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  SetDepthMask(1);
  GlideTable.grDepthBufferFunction(GR_CMP_LEQUAL);
  GlideTable.grCullMode(GR_CULL_DISABLE);
  if (keepView == 0) {
    ViewSize = 1.0f;
    SetViewport3D(0, 0, 1);
    VertexCacheStamp = FIRST_VERTEX_CACHE_STAMP;
    FrameCount3D = FIRST_FRAME_COUNT;
  }
  // A reopened screen knows nothing of the states sent before it.
  CurrentTexturePage = STATE_UNKNOWN;
  CurrentColorCombine = STATE_UNKNOWN;
  CurrentBlendMode = BLEND_MODE_UNKNOWN;
  GlideTable.grAlphaTestReferenceValue(ALPHA_TEST_REFERENCE);
  GlideTable.grConstantColorValue(CONSTANT_COLOUR);
  SetupFog();
  GlideTable.grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
  Screen3DOpen = 1;
  CurrentTexFilterMode = STATE_UNKNOWN;
  return 1;
}

void Release3DHardware() {
  Screen3DOpen = 0;
  StopGlide();
  RestoreFpuMode();
}

void InitViewDefaults() {
  FocalLength = DEFAULT_FOCAL_LENGTH;
  AmbientLight = DEFAULT_AMBIENT_LIGHT;
  MapCellScale = 1.0f / MAP_CELL_SIZE;
  // In the front end the options' draw distance stays.
  if (FrontEndEnabled == 0) DrawDistance = DEFAULT_DRAW_DISTANCE;
  TableViewSize = TABLE_VIEW_SIZE_NONE;
  MaxProjectDepth = RECIPROCAL_TABLE_SIZE;
  CurrentPalette = 0;
  AlphaTestState = STATE_UNKNOWN;
  ViewportRefreshCount = 0;
}

// --- the view window -----------------------------------------------------------------

// A window edge in pixels: truncated, and never left of or above the screen.
static FxU32 EdgePixel(float edge) {
  int32_t pixel = TruncateFloatToInt(edge);
  return pixel < 0 ? 0u : static_cast<FxU32>(pixel);
}

static void ClipToViewport() {
  GlideTable.grClipWindow(EdgePixel(ViewportLeft), EdgePixel(ViewportTop), EdgePixel(ViewportRight),
                          EdgePixel(ViewportBottom));
}

void BuildReciprocalTable() {
  float k = ViewSize;
  ReciprocalTable[0] = 0.0f;
  for (int32_t i = 1; i < RECIPROCAL_TABLE_SIZE; i++) ReciprocalTable[i] = k / static_cast<float>(i);
}

void SetViewport3D(int32_t offsetX, int32_t offsetY, int32_t clearMode) {
  const float w = static_cast<float>(Screen3DWidth);
  const float h = static_cast<float>(Screen3DHeight);
  if (ViewSize != TableViewSize) {
    // The table takes its scale from ViewSize: for the moment it holds the
    // zoom of a 640-wide screen scaled to this one.
    TableViewSize = ViewSize;
    ViewSize = w / 640.0f * ViewSize;
    BuildReciprocalTable();
    ViewSize = TableViewSize;
  }
  if (LevelLoading) {
    ViewportLeft = 0.0f;
    ViewportTop = 0.0f;
    ViewportRight = w;
    ViewportBottom = h;
  } else {
    ViewportLeft = w / 2.0f + static_cast<float>(offsetX) - w * ViewSize / 2.0f;
    ViewportTop = h / 2.0f + static_cast<float>(offsetY) - h * ViewSize / 2.0f;
    ViewportRight = ViewportLeft + w * ViewSize;
    ViewportBottom = ViewportTop + h * ViewSize;
  }
  const int32_t halfWidth = Screen3DWidth / 2;
  const int32_t halfHeight = Screen3DHeight / 2;
  ScreenCentreX = static_cast<float>(halfWidth + offsetX);
  ScreenCentreY = static_cast<float>(halfHeight + offsetY);
  SnapCentreX = (static_cast<float>(offsetX) + SNAP_BIAS) + static_cast<float>(halfWidth);
  SnapCentreY = (static_cast<float>(offsetY) + SNAP_BIAS) + static_cast<float>(halfHeight);

  switch (clearMode & 0xFF) {
    case 1:
      GlideTable.grClipWindow(0, 0, static_cast<FxU32>(Screen3DWidth), static_cast<FxU32>(Screen3DHeight));
      GlideTable.grBufferClear(0, 0, FAR_DEPTH);
      ClipToViewport();
      break;
    case 2:
      ClipToViewport();
      GlideTable.grBufferClear(0, 0, FAR_DEPTH);
      break;
    default:
      ClipToViewport();
      break;
  }
  SetDepthScale(ViewSize);
}

void ShrinkViewport() {
  if (!(ViewSize > MIN_VIEW_SIZE)) return;
  ViewSize -= VIEW_SIZE_STEP;
  SetViewport3D(0, 0, 1);
  ViewportRefreshCount = 2;
}

void EnlargeViewport() {
  if (!(ViewSize < 1.0f)) return;
  ViewSize += VIEW_SIZE_STEP;
  if (ViewSize > FULL_VIEW_LOW && ViewSize < FULL_VIEW_HIGH) ViewSize = 1.0f;
  SetViewport3D(0, 0, 1);
  ViewportRefreshCount = 2;
}

// --- fog and frames ------------------------------------------------------------------

void SetupFog() {
  if (DarkNightActive && !FogEnabled) {
    // A dark night always has black fog.
    GlideTable.grFogColorValue(DARK_NIGHT_FOG_COLOUR);
    GlideTable.guFogGenerateExp(FogTable, DARK_NIGHT_FOG_DENSITY);
    FogEnabled = 1;
  } else {
    // The fog of foggy days; set up even when FogEnabled keeps it from showing.
    GlideTable.grFogColorValue(FOGGY_FOG_COLOUR);
    GlideTable.guFogGenerateExp(FogTable, FOGGY_FOG_DENSITY);
  }
  GlideTable.grFogTable(FogTable);
}

void Begin3DFrame() {
  GlideTable.grFogMode(FogEnabled ? GR_FOG_WITH_TABLE : GR_FOG_DISABLE);
  // Frames that keep their picture (while a level loads) clear depth only.
  if (!ClearColourEachFrame) GlideTable.grColorMask(FXFALSE, FXFALSE);
  GlideTable.grBufferClear(0, 0, FAR_DEPTH);
  if (!ClearColourEachFrame) GlideTable.grColorMask(FXTRUE, FXFALSE);
}

void End3DFrame() {
  GlideTable.grBufferSwap(0);
  if (ViewportRefreshCount != 0) {
    SetViewport3D(0, 0, 1);
    ViewportRefreshCount--;
  }
  FrameCount3D++;
}

// --- states ----------------------------------------------------------------------------

int32_t SetDepthMask(int32_t state) {
  int32_t previous = DepthMaskState;
  DepthMaskState = state;
  GlideTable.grDepthMask(state);
  return previous;
}

int32_t SetTexturePalette(int32_t slot) {
  int32_t previous = CurrentPalette;
  if (slot == -1) {
    CurrentPalette = -1;
    return previous;
  }
  if (slot == CurrentPalette) return previous;
  // A slot that holds no palette keeps the one in use.
  if (slot < 0 || slot >= PALETTE_SLOT_COUNT || !PaletteSlotLoaded[slot]) return previous;
  DownloadTexturePalette(GR_TMU0, GR_TEXTABLE_PALETTE, PaletteSlots[slot], slot);
  CurrentPalette = slot;
  return previous;
}

void SelectColorCombine(int32_t combine) {
  if (CurrentColorCombine == combine) return;
  if (combine == COLOR_COMBINE_ITERATED) {
    GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                              GR_COMBINE_OTHER_CONSTANT, FXFALSE);
  } else if (combine == COLOR_COMBINE_TEXTURE) {
    GlideTable.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                              GR_COMBINE_OTHER_TEXTURE, FXFALSE);
  } else {
    return;
  }
  CurrentColorCombine = combine;
}
