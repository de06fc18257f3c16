// The sky: models 0-3 of the level, scaled up once a game and drawn around the
// camera behind everything, with a palette by city and weather, on a sky page
// patched at game start for night, rain, dawn and dusk.
#include "world/sky.h"

#include "camera/camera.h"
#include "car/damage.h"
#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "world/daynight.h"
#include "world/models.h"
#include "world/textures.h"
#include "world/weather.h"

int32_t SkyHeading = 0;
int32_t SkyModelsReady = 0;

static constexpr int32_t SKY_MODELS = 4;
static constexpr float SKY_SCALE = 1.7f;
static constexpr FxI16 SKY_DEPTH_BIAS = 0x7FFF;
static constexpr int32_t SKY_CITIES = 7;
static constexpr int32_t SKY_VARIANTS = 5;  // day, night, rain, rain at night, dawn or dusk
static constexpr int32_t VARIANT_DAWN_DUSK = 4;
static constexpr int32_t PATCHED_CITIES = 4;  // cities 0-3 have sky areas
static constexpr int32_t PAGE_SIDE = 256;

static const int32_t SKY_PALETTES[SKY_CITIES][SKY_VARIANTS] = {
    {2, 20, 21, 20, 22}, {2, 20, 21, 20, 22}, {2, 2, 2, 2, 2}, {2, 20, 21, 20, 22},
    {2, 2, 2, 2, 2},     {2, 2, 2, 2, 2},     {2, 2, 2, 2, 2},
};

// Per city 0-3, two area names per variant (the second may be empty).
static const char* const SKY_AREA_NAMES[PATCHED_CITIES * 10] = {
    "PCSKY",    "",         "MIANIGHT", "",         "MIAMRAIN", "",         "MIANIGHT", "",         "MIAMDAWN", "",
    "SFRANSKY", "SFRANSK+", "NIGHTSKY", "NIGHTSK+", "SF_RAIN",  "SF_RAIN+", "NIGHTSKY", "NIGHTSK+", "SF_DAWN",  "SF_DAWN+",
    "",         "",         "",         "",         "",         "",         "",         "",         "",         "",
    "NY_SKY",   "",         "NY_NIGHT", "",         "NY_RAIN",  "",         "NY_NIGHT", "",         "NY_DUSK",  "",
};

static int32_t SkyVariant() {
  if (DawnActive || DuskActive) return VARIANT_DAWN_DUSK;
  return (NightActive ? 1 : 0) + 2 * (RainActive ? 1 : 0);
}

int32_t GetSkyPalette() {
  const int32_t city = CityIndex >= 0 && CityIndex < SKY_CITIES ? CityIndex : 0;
  return SKY_PALETTES[city][SkyVariant()];
}

static void ShowSkyDataBox(const char* text) {
  WriteDebugLogF("PrepareSkyModels: %s", text);
  ShowMessageBox(MainWindow, text, "ERROR IN _LEVEL_ DATA", MB_OK);
}

// A variant area can be copied onto its day area: both lie on their pages,
// the pages have RAM copies of the sky page's depth, and the sizes agree.
static bool CanCopySkyArea(const TextureArea& from, const TextureArea& to) {
  for (const TextureArea* area : {&from, &to}) {
    const TexturePage& page = TexturePages[area->page];
    const bool pair = (page.flags & TEXPAGE_PAIR) != 0;
    if (page.data == nullptr || pair == (SkyPage16Bit != 0)) return false;
    if (area->x + area->width + 1 > PAGE_SIDE || area->y + area->height + 1 > PAGE_SIDE) return false;
  }
  return from.width == to.width && from.height == to.height;
}

void PrepareSkyModels() {
  SkyModelsReady = 0;
  if (ModelTable == nullptr || ModelCount < SKY_MODELS) {
    ShowSkyDataBox("The level has fewer than 4 models:\nit has no sky.");
    return;
  }
  for (int32_t i = 0; i < SKY_MODELS; ++i)
    if (ModelTable[i] == nullptr) return;
  for (int32_t i = 0; i < SKY_MODELS; ++i) {
    ScaleModelVertices(ModelTable[i], SKY_SCALE, SKY_SCALE, SKY_SCALE);
    ScaleModelPlanes(ModelTable[i], SKY_SCALE);
  }
  SkyModelsReady = 1;

  if (CityIndex < 0 || CityIndex >= PATCHED_CITIES) return;
  const int32_t day = CityIndex * 10;
  const int32_t variant = day + (SkyVariant() == VARIANT_DAWN_DUSK ? 8 : 4 * (RainActive ? 1 : 0) + 2 * (NightActive ? 1 : 0));
  if (variant == day) return;
  int32_t page = -1;
  for (int32_t k = 0; k < 2; ++k) {
    if (SKY_AREA_NAMES[variant + k][0] == '\0') break;
    const TextureArea* from = FindTextureArea(SKY_AREA_NAMES[variant + k]);
    const TextureArea* to = FindTextureArea(SKY_AREA_NAMES[day + k]);
    if (from == nullptr || to == nullptr) return;  // no patch, and nothing sent again
    if (!CanCopySkyArea(*from, *to)) {
      ShowSkyDataBox("A sky area does not fit its day area, its page\nor a page kept in memory: the sky is not changed.");
      return;
    }
    // The areas hold their width and height minus one: the copy covers them whole.
    const uint8_t* texels = TexturePages[from->page].data;
    uint8_t* into = TexturePages[to->page].data;
    if (SkyPage16Bit) CopyTexelRect16(texels, from->x, from->y, from->width + 1, from->height + 1, into, to->x, to->y);
    else CopyTexelRect8(texels, from->x, from->y, from->width + 1, from->height + 1, into, to->x, to->y);
    page = to->page;
  }
  if (page >= 0) RefreshTexturePage(page, TexturePages[page].data);
}

void DrawSky() {
  if (!SkyModelsReady || ModelTable == nullptr || ModelCount < SKY_MODELS || YRotationTable == nullptr ||
      PolyRoutines == nullptr)
    return;
  SetTexturePalette(GetSkyPalette());
  CurrentMatrix = &CameraMatrixTransposed;
  FloatVector position = {0.0f, 40.0f, 36.0f, 1.0f};
  MultiplyVectorMatrix(&position);
  const FloatMatrix& rotation = YRotationTable[SkyHeading & 4095];
  // Behind everything already drawn, and hiding nothing drawn after it.
  const int32_t kept = SetDepthMask(0);
  GlideTable.grDepthBiasLevel(SKY_DEPTH_BIAS);
  for (int32_t i = 0; i < SKY_MODELS; ++i)
    if (ModelTable[i] != nullptr) DrawModel(ModelTable[i], rotation, position, 1);
  GlideTable.grDepthBiasLevel(0);
  SetDepthMask(kept);
}

// not built yet
void SetSkyModelColours(uint8_t, uint8_t, uint8_t) {}
