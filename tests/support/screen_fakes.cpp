/*
 * Puts recorders behind GlideTable, so code that draws through the table runs without a Glide
 * library and leaves a readable trace. InstallRecordingGlide resets the one shared recording,
 * marks the Glide back end active and fills in the entries, so it has to run before the code under
 * test draws. From then on most entries append a line of text to the recording, and a few also
 * keep pointers or vertices that the text can't show. Tests read the trace with TakeCalls and
 * compare it with strings built by Call, the same formatter the recorders use, so both sides agree
 * on spelling.
 */
#include "engine/backend3d.h"
#include "support/screen_fakes.h"

#include <cstdio>

namespace screen_test {

namespace {

// One instance for the whole program: the table holds plain function pointers, which carry no
// state of their own, so the recorders must find the recording here.
RecordingGlide g_glide;

// Arguments travel as doubles, which hold 32-bit integers and floats exactly. Callers cast
// integers and enums because a braced list rejects the implicit narrowing to double.
void Add(const char* name, std::initializer_list<double> args) { g_glide.calls.push_back(Call(name, args)); }

void GlideInit() { Add("grGlideInit", {}); }
void GlideShutdown() { Add("grGlideShutdown", {}); }
// The configuration struct is left unwritten; the caller gets nothing back but query_result, which
// a test can set to FXFALSE to play a failed query.
FxBool QueryHardware(GrHwConfiguration*) {
  Add("grSstQueryHardware", {});
  return g_glide.query_result;
}
void SstSelect(int which) { Add("grSstSelect", {static_cast<double>(which)}); }
// The window handle is left out of the record because its value differs between runs, while the
// remaining arguments can be compared as text.
FxBool WinOpen(WindowHandle, GrScreenResolution_t resolution, GrScreenRefresh_t refresh, GrColorFormat_t format,
               GrOriginLocation_t origin, int colour_buffers, int aux_buffers) {
  Add("grSstWinOpen", {static_cast<double>(resolution), static_cast<double>(refresh), static_cast<double>(format),
                       static_cast<double>(origin), static_cast<double>(colour_buffers),
                       static_cast<double>(aux_buffers)});
  return g_glide.open_result;
}
void WinClose() { Add("grSstWinClose", {}); }
void DepthBufferMode(GrDepthBufferMode_t mode) { Add("grDepthBufferMode", {static_cast<double>(mode)}); }
void DepthMask(FxBool mask) { Add("grDepthMask", {static_cast<double>(mask)}); }
void DepthBufferFunction(GrCmpFnc_t f) { Add("grDepthBufferFunction", {static_cast<double>(f)}); }
void CullMode(GrCullMode_t mode) { Add("grCullMode", {static_cast<double>(mode)}); }
void ClipWindow(FxU32 a, FxU32 b, FxU32 c, FxU32 d) {
  Add("grClipWindow", {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c), static_cast<double>(d)});
}
void BufferClear(GrColor_t colour, GrAlpha_t alpha, FxU16 depth) {
  Add("grBufferClear", {static_cast<double>(colour), static_cast<double>(alpha), static_cast<double>(depth)});
}
void BufferSwap(int interval) { Add("grBufferSwap", {static_cast<double>(interval)}); }
void AlphaTestReference(GrAlpha_t v) { Add("grAlphaTestReferenceValue", {static_cast<double>(v)}); }
void ConstantColour(GrColor_t v) { Add("grConstantColorValue", {static_cast<double>(v)}); }
void FogColour(GrColor_t v) { Add("grFogColorValue", {static_cast<double>(v)}); }
// Records the density but leaves the fog table unfilled, so its contents mean nothing after this
// call.
void FogGenerateExp(GrFog_t*, float density) { Add("guFogGenerateExp", {static_cast<double>(density)}); }
void FogTable(const GrFog_t*) { Add("grFogTable", {}); }
void FogMode(GrFogMode_t mode) { Add("grFogMode", {static_cast<double>(mode)}); }
void ColourMask(FxBool rgb, FxBool alpha) {
  Add("grColorMask", {static_cast<double>(rgb), static_cast<double>(alpha)});
}
void TexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t f) {
  Add("grTexCombineFunction", {static_cast<double>(tmu), static_cast<double>(f)});
}
void ColourCombine(GrCombineFunction_t f, GrCombineFactor_t factor, GrCombineLocal_t local, GrCombineOther_t other,
                   FxBool invert) {
  Add("grColorCombine", {static_cast<double>(f), static_cast<double>(factor), static_cast<double>(local),
                         static_cast<double>(other), static_cast<double>(invert)});
}
void BlendFunction(GrAlphaBlendFnc_t a, GrAlphaBlendFnc_t b, GrAlphaBlendFnc_t c, GrAlphaBlendFnc_t d) {
  Add("grAlphaBlendFunction",
      {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c), static_cast<double>(d)});
}
// The vertices are copied whole because the text carries just x and y; a test checks the other
// fields through the recording's line, which the next call overwrites.
void DrawLine(const GrVertex* a, const GrVertex* b) {
  g_glide.line[0] = *a;
  g_glide.line[1] = *b;
  Add("grDrawLine", {a->x, a->y, b->x, b->y});
}
// Keeps the pointer, not a copy of the palette: it tells which palette was sent, and reading
// through it later needs the caller's data to be still alive and unchanged.
void DownloadTable(GrChipID_t tmu, GrTexTable_t type, void* data) {
  g_glide.downloaded_palettes.push_back(data);
  Add("grTexDownloadTable", {static_cast<double>(tmu), static_cast<double>(type)});
}
// The text holds start, even_odd and format; the data pointer goes to downloads instead, since an
// address would make the text differ from run to run.
void DownloadMipMap(GrChipID_t, FxU32 start, FxU32 even_odd, GrTexInfo* info) {
  g_glide.downloads.push_back({start, info->format, info->data});
  Add("grTexDownloadMipMap", {static_cast<double>(start), static_cast<double>(even_odd),
                              static_cast<double>(info->format)});
}
void TexSource(GrChipID_t, FxU32 start, FxU32 even_odd, GrTexInfo*) {
  Add("grTexSource", {static_cast<double>(start), static_cast<double>(even_odd)});
}
void TexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t min, GrTextureFilterMode_t mag) {
  Add("grTexFilterMode", {static_cast<double>(tmu), static_cast<double>(min), static_cast<double>(mag)});
}
FxU32 TexMinAddress(GrChipID_t) { return 0; }
// Unit 0 spans 0 to max_address, while other units report 0 for both ends and so offer no texture
// memory. Neither address query is recorded, so expected call lists don't include them.
FxU32 TexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? g_glide.max_address : 0; }

}  // namespace

std::string Call(const char* name, std::initializer_list<double> args) {
  std::string call = std::string(name) + "(";
  bool first = true;
  for (double a : args) {
    char text[32];
    // Nine significant digits tell any two floats apart, and whole numbers up to 999999999 print
    // in full: {0, 640} becomes "0,640". Larger ones turn to exponent form, so 4294967295 prints
    // as "4.2949673e+09" and close neighbours can look alike.
    std::snprintf(text, sizeof text, "%s%.9g", first ? "" : ",", a);
    call += text;
    first = false;
  }
  return call + ")";
}

RecordingGlide& Recording() { return g_glide; }

RecordingGlide& InstallRecordingGlide() {
  // Assigning over the object keeps its address, so references from earlier calls stay valid but
  // now see an empty record and the default answers. Set custom answers after installing, or they
  // are lost here.
  g_glide = RecordingGlide{};
  BackEndActive = 1;
  BackEndKind = DEVICE3D_GLIDE;
  GlideTable.grGlideInit = GlideInit;
  GlideTable.grGlideShutdown = GlideShutdown;
  GlideTable.grSstQueryHardware = QueryHardware;
  GlideTable.grSstSelect = SstSelect;
  GlideTable.grSstWinOpen = WinOpen;
  GlideTable.grSstWinClose = WinClose;
  GlideTable.grDepthBufferMode = DepthBufferMode;
  GlideTable.grDepthMask = DepthMask;
  GlideTable.grDepthBufferFunction = DepthBufferFunction;
  GlideTable.grCullMode = CullMode;
  GlideTable.grClipWindow = ClipWindow;
  GlideTable.grBufferClear = BufferClear;
  GlideTable.grBufferSwap = BufferSwap;
  GlideTable.grAlphaTestReferenceValue = AlphaTestReference;
  GlideTable.grConstantColorValue = ConstantColour;
  GlideTable.grFogColorValue = FogColour;
  GlideTable.guFogGenerateExp = FogGenerateExp;
  GlideTable.grFogTable = FogTable;
  GlideTable.grFogMode = FogMode;
  GlideTable.grColorMask = ColourMask;
  GlideTable.grTexCombineFunction = TexCombineFunction;
  GlideTable.grColorCombine = ColourCombine;
  GlideTable.grAlphaBlendFunction = BlendFunction;
  GlideTable.grDrawLine = DrawLine;
  GlideTable.grTexDownloadTable = DownloadTable;
  GlideTable.grTexDownloadMipMap = DownloadMipMap;
  GlideTable.grTexSource = TexSource;
  GlideTable.grTexFilterMode = TexFilterMode;
  GlideTable.grTexMinAddress = TexMinAddress;
  GlideTable.grTexMaxAddress = TexMaxAddress;
  return g_glide;
}

std::vector<std::string> TakeCalls() {
  std::vector<std::string> calls;
  // Swapping with an empty vector hands over the calls and clears the record in one step.
  // Downloads, palettes and the last line are untouched and keep growing or standing until the
  // next install.
  calls.swap(g_glide.calls);
  return calls;
}

}  // namespace screen_test
