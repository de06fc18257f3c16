/*
 * Plays the part of Glide by writing calls into one shared record and giving back answers the test
 * has chosen. FillRecorderEntries puts these functions into a call table; the game code then calls
 * through the table, and the test reads the record as texts, names or whole calls. Installing the
 * recorder replaces the whole record, so answers and lock memory must be set after it. Drawing and
 * texture entries produce no pixels; they only keep what they were handed.
 */
#include "support/glide_recorder.h"

#include <cstdio>
#include <utility>

#include "engine/backend3d.h"
#include "engine/screen3d.h"

namespace glide_recorder {

namespace {

// Vertices are copied, so the caller may reuse its own at once. `data` is only the pointer: what
// it points to is not kept and may have changed or gone by the time a test looks.
void Add(const char* name, Args args = {}, std::vector<GrVertex> vertices = {}, const void* data = nullptr) {
  Recorder().calls.push_back(GlideCall{name, std::move(args), std::move(vertices), data});
}

// Passing through int64_t keeps unsigned 32-bit values positive, and a double holds each of them
// exactly.
double D(int64_t v) { return static_cast<double>(v); }

// Start and end, the hardware and the window.
void GlideInit() { Add("grGlideInit"); }
void GlideShutdown() { Add("grGlideShutdown"); }
FxBool QueryHardware(GrHwConfiguration* config) {
  Add("grSstQueryHardware");
  // A failed query leaves the caller's structure untouched.
  if (config != nullptr && Recorder().query_result) config->num_sst = 1;
  return Recorder().query_result;
}
void SstSelect(int which) { Add("grSstSelect", {D(which)}); }
// The window handle is left out of the arguments, so an expected text needs no handle value.
FxBool WinOpen(WindowHandle, GrScreenResolution_t resolution, GrScreenRefresh_t refresh, GrColorFormat_t format,
               GrOriginLocation_t origin, int colour_buffers, int aux_buffers) {
  Add("grSstWinOpen", {D(resolution), D(refresh), D(format), D(origin), D(colour_buffers), D(aux_buffers)});
  return Recorder().open_result;
}
void WinClose() { Add("grSstWinClose"); }
FxBool Control(FxU32 code) {
  Add("grSstControl", {D(code)});
  return FXTRUE;
}

// States.
void DepthBufferMode(GrDepthBufferMode_t mode) { Add("grDepthBufferMode", {D(mode)}); }
void DepthMask(FxBool mask) { Add("grDepthMask", {D(mask)}); }
void DepthBiasLevel(FxI16 level) { Add("grDepthBiasLevel", {D(level)}); }
void DepthBufferFunction(GrCmpFnc_t f) { Add("grDepthBufferFunction", {D(f)}); }
void CullMode(GrCullMode_t mode) { Add("grCullMode", {D(mode)}); }
void ClipWindow(FxU32 a, FxU32 b, FxU32 c, FxU32 d) { Add("grClipWindow", {D(a), D(b), D(c), D(d)}); }
void BufferClear(GrColor_t colour, GrAlpha_t alpha, FxU16 depth) {
  Add("grBufferClear", {D(colour), D(alpha), D(depth)});
}
void BufferSwap(int interval) { Add("grBufferSwap", {D(interval)}); }
void AlphaTestReference(GrAlpha_t v) { Add("grAlphaTestReferenceValue", {D(v)}); }
void ConstantColour(GrColor_t v) { Add("grConstantColorValue", {D(v)}); }
void FogColour(GrColor_t v) { Add("grFogColorValue", {D(v)}); }
// The table is not written to. The density is a float widened to double, so 0.1f reads as
// 0.100000001 in the text; an expected call must pass 0.1f, not 0.1.
void FogGenerateExp(GrFog_t*, float density) { Add("guFogGenerateExp", {static_cast<double>(density)}); }
void FogTable(const GrFog_t*) { Add("grFogTable"); }
void FogMode(GrFogMode_t mode) { Add("grFogMode", {D(mode)}); }
void ColourMask(FxBool rgb, FxBool alpha) { Add("grColorMask", {D(rgb), D(alpha)}); }
void TexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t f) { Add("grTexCombineFunction", {D(tmu), D(f)}); }
void ColourCombine(GrCombineFunction_t f, GrCombineFactor_t c, GrCombineLocal_t l, GrCombineOther_t o, FxBool i) {
  Add("grColorCombine", {D(f), D(c), D(l), D(o), D(i)});
}
void AlphaCombine(GrCombineFunction_t f, GrCombineFactor_t c, GrCombineLocal_t l, GrCombineOther_t o, FxBool i) {
  Add("grAlphaCombine", {D(f), D(c), D(l), D(o), D(i)});
}
void BlendFunction(GrAlphaBlendFnc_t a, GrAlphaBlendFnc_t b, GrAlphaBlendFnc_t c, GrAlphaBlendFnc_t d) {
  Add("grAlphaBlendFunction", {D(a), D(b), D(c), D(d)});
}
void TexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t min, GrTextureFilterMode_t mag) {
  Add("grTexFilterMode", {D(tmu), D(min), D(mag)});
}

// Drawing.
void DrawLine(const GrVertex* a, const GrVertex* b) {
  Recorder().line[0] = *a;
  Recorder().line[1] = *b;
  // The end points go in as numbers too, so a line can be checked by its text. Triangles carry
  // their corners only in `vertices`, and their text has empty brackets.
  Add("grDrawLine", {a->x, a->y, b->x, b->y}, {*a, *b});
}
void DrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  Add("grDrawTriangle", {}, {*a, *b, *c});
}
void DrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  Add("guDrawTriangleWithClip", {}, {*a, *b, *c});
}
void DrawPolygon(int n, const GrVertex v[]) {
  // Copies n vertices, so v must hold at least that many.
  Add("grDrawPolygonVertexList", {D(n)}, std::vector<GrVertex>(v, v + n));
}
void DrawTriangleDepthVariant(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  // Recorded under its own name, which lets a test tell this route from grDrawTriangle.
  Add("DrawTriangleDepthVariant", {}, {*a, *b, *c});
}
void DrawClippedTriangleDepthVariant(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  Add("DrawClippedTriangleDepthVariant", {}, {*a, *b, *c});
}

// Textures.
void DownloadTable(GrChipID_t tmu, GrTexTable_t type, void* data) {
  Recorder().downloaded_palettes.push_back(data);
  Add("grTexDownloadTable", {D(tmu), D(type)}, {}, data);
}
void DownloadMipMap(GrChipID_t tmu, FxU32 start, FxU32 even_odd, GrTexInfo* info) {
  // Format and texel pointer are read out now, because the caller may fill the same GrTexInfo
  // again for its next download.
  Recorder().downloads.push_back({start, info->format, info->data});
  Add("grTexDownloadMipMap", {D(tmu), D(start), D(even_odd), D(info->format)}, {}, info->data);
}
void TexSource(GrChipID_t tmu, FxU32 start, FxU32 even_odd, GrTexInfo* info) {
  // Here the pointer kept is the description itself, not its texels, unlike in DownloadMipMap.
  Add("grTexSource", {D(tmu), D(start), D(even_odd)}, {}, info);
}
FxU32 TexMinAddress(GrChipID_t) { return 0; }
// Units other than 0 answer 0, equal to their lowest address, so they appear to have no memory.
// Neither bounds query is recorded.
FxU32 TexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? Recorder().max_address : 0; }

// The frame buffer.
FxBool LfbLock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t mode, GrOriginLocation_t origin, FxBool pipeline,
               GrLfbInfo_t* info) {
  // Recorded before the outcome is known, so a refused lock still appears among the calls, while
  // `locks` counts only those granted. On refusal `info` is left as it was.
  Add("grLfbLock", {D(type), D(buffer), D(mode), D(origin), D(pipeline)});
  GlideRecorder& r = Recorder();
  if (r.lock_fails) return FXFALSE;
  ++r.locks;
  // Points straight into the vector, so lock_memory must be sized before the lock and not resized
  // while the game holds the pointer.
  info->lfbPtr = r.lock_memory.data();
  info->strideInBytes = r.lock_stride;
  // A Glide frame buffer is 5-6-5, whatever a read asks for.
  info->writeMode = mode == GR_LFBWRITEMODE_ANY ? GR_LFBWRITEMODE_565 : mode;
  info->origin = origin;
  return FXTRUE;
}
FxBool LfbUnlock(GrLock_t type, GrBuffer_t buffer) {
  Add("grLfbUnlock", {D(type), D(buffer)});
  ++Recorder().unlocks;
  return FXTRUE;
}

}  // namespace

std::string GlideCall::Text() const {
  std::string text = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    char number[32];
    // Nine significant digits tell any two floats apart. Whole numbers of up to nine digits print
    // plainly; a longer one takes exponent form, 4278190080 becoming 4.27819008e+09.
    std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : ",", args[i]);
    text += number;
  }
  return text + ")";
}

// Returned by reference so that assigning a fresh GlideRecorder to it resets everything at once.
GlideRecorder& Recorder() {
  static GlideRecorder recorder;
  return recorder;
}

// What the entries not set here hold depends on the caller: the idle ones after ResetGlideTable,
// or null in the fake library's table.
void FillRecorderEntries(GlideCallTable* t) {
  t->grGlideInit = GlideInit;
  t->grGlideShutdown = GlideShutdown;
  t->grSstQueryHardware = QueryHardware;
  t->grSstSelect = SstSelect;
  t->grSstWinOpen = WinOpen;
  t->grSstWinClose = WinClose;
  t->grSstControl = Control;
  t->grDepthBufferMode = DepthBufferMode;
  t->grDepthMask = DepthMask;
  t->grDepthBiasLevel = DepthBiasLevel;
  t->grDepthBufferFunction = DepthBufferFunction;
  t->grCullMode = CullMode;
  t->grClipWindow = ClipWindow;
  t->grBufferClear = BufferClear;
  t->grBufferSwap = BufferSwap;
  t->grAlphaTestReferenceValue = AlphaTestReference;
  t->grConstantColorValue = ConstantColour;
  t->grFogColorValue = FogColour;
  t->guFogGenerateExp = FogGenerateExp;
  t->grFogTable = FogTable;
  t->grFogMode = FogMode;
  t->grColorMask = ColourMask;
  t->grTexCombineFunction = TexCombineFunction;
  t->grColorCombine = ColourCombine;
  t->grAlphaCombine = AlphaCombine;
  t->grAlphaBlendFunction = BlendFunction;
  t->grTexFilterMode = TexFilterMode;
  t->grDrawLine = DrawLine;
  t->grDrawTriangle = DrawTriangle;
  t->guDrawTriangleWithClip = DrawTriangleWithClip;
  t->grDrawPolygonVertexList = DrawPolygon;
  t->DrawTriangleDepthVariant = DrawTriangleDepthVariant;
  t->DrawClippedTriangleDepthVariant = DrawClippedTriangleDepthVariant;
  t->grTexDownloadTable = DownloadTable;
  t->grTexDownloadMipMap = DownloadMipMap;
  t->grTexSource = TexSource;
  t->grTexMinAddress = TexMinAddress;
  t->grTexMaxAddress = TexMaxAddress;
  t->grLfbLock = LfbLock;
  t->grLfbUnlock = LfbUnlock;
}

void InstallGlideRecorder() {
  Recorder() = GlideRecorder{};
  // Must come before the fill, or it would wipe out the recorder's entries.
  ResetGlideTable();
  FillRecorderEntries(&GlideTable);
  // A state remembered from an earlier test could otherwise make a call look redundant and keep it
  // out of this test's record.
  CurrentColorCombine = STATE_UNKNOWN;
  CurrentBlendMode = BLEND_MODE_UNKNOWN;
  CurrentTexturePage = STATE_UNKNOWN;
  AlphaTestState = STATE_UNKNOWN;
}

void RecordGlideBackEnd() {
  InstallGlideRecorder();
  BackEndActive = 1;
  BackEndKind = DEVICE3D_GLIDE;
}

void UseRecordedScreen(int32_t glide, int32_t w, int32_t h) {
  InstallGlideRecorder();
  BackEndKind = glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
  if (glide) BackEndActive = 1;
  Screen3DWidth = w;
  Screen3DHeight = h;
  ViewSize = 1.0f;
}

std::vector<std::string> TakeCalls() {
  std::vector<std::string> texts;
  // Texts are built before the record is emptied, so successive calls each return only what was
  // recorded since the one before.
  for (const GlideCall& c : Recorder().calls) texts.push_back(c.Text());
  Recorder().calls.clear();
  return texts;
}

std::string Call(const char* name, std::initializer_list<double> args) {
  // Goes through the same Text() as recorded calls, so expected and actual texts cannot differ in
  // number format.
  return GlideCall{name, args, {}, nullptr}.Text();
}

// Unlike TakeCalls, this leaves the record in place.
std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const GlideCall& c : Recorder().calls) names.push_back(c.name);
  return names;
}

// Returns copies, which stay valid after the record is cleared.
std::vector<GlideCall> CallsNamed(const std::string& name) {
  std::vector<GlideCall> out;
  for (const GlideCall& c : Recorder().calls)
    if (c.name == name) out.push_back(c);
  return out;
}

// Downloads, palettes, the last line and the lock counters are kept; only a new install resets
// those.
void ClearCalls() { Recorder().calls.clear(); }

TextureArea MakeArea(const char* name, uint8_t page, uint8_t x, uint8_t y, uint8_t w, uint8_t h) {
  TextureArea a{};
  // Copies at most the size of the field. A shorter name is followed by zeros from the
  // initialiser; one that fills the field has no terminator.
  std::memcpy(a.name, name, strnlen(name, sizeof a.name));
  a.page = page;
  a.x = x;
  a.y = y;
  a.width = w;
  a.height = h;
  return a;
}

}  // namespace glide_recorder
