/*
 * Glide draw calls come in through the d3d functions, which choose one of two vertex converters
 * and pass the vertices to AppendTriangle or DrawLineNow. AppendTriangle writes converted vertices
 * into the bucket of CurrentPage, where they wait until FlushTriangleBatches binds each page's
 * texture and hands its vertices to Draw. Depth is settled at conversion, so a new DepthBias or
 * DepthScale touches only later triangles. Textures and render states are those the device has at
 * the flush, so code that changes them must flush first if waiting triangles are to keep the old
 * ones.
 */
#include "engine/d3d/batching.h"

#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "engine/glidewrap.h"

D3DTLVERTEX VertexBuckets[VERTEX_BUCKETS][BUCKET_VERTICES] = {};
int32_t BucketCounts[VERTEX_BUCKETS] = {};
int32_t CurrentPage = 0;
int32_t SavedPage = 0;
float DepthBias = 0.0f;
float DepthScale = 1.0f;
float DepthScaleTimes64 = 64.0f;

namespace {

// An unbiased w of 64 (oow 1/64) lands at sz 0, a w of 128 at 0.5, and sz nears 1 as w grows.
constexpr float kDepthFactor = 64.0f;
constexpr float kTextureScale = 1.0f / 256.0f;
constexpr float kNegativeBiasScale = 0.03846f;
constexpr uint32_t kDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

D3DDrawHook g_draw_hook = nullptr;

// Does not test D3DDevice: the flush and DrawLineNow both rule out null before they call it.
void Draw(D3DPRIMITIVETYPE type, D3DTLVERTEX* vertices, uint32_t count) {
  if (g_draw_hook != nullptr) g_draw_hook(type, vertices, count);
  D3DDevice->DrawPrimitive(type, D3DFVF_TLVERTEX, vertices, count, kDrawFlags);
}

// One colour channel: effects add to colours, so a component may pass 255 (or
// come out negative or NaN); clamped, it never spills into its neighbour.
uint32_t ColourChannel(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 255.0f) return 255;
  return static_cast<uint32_t>(value);  // truncates
}

// Everything but the depth.
void ConvertCommon(const GrVertex* in, D3DTLVERTEX* out) {
  out->sx = in->x;
  out->sy = in->y;
  out->rhw = in->oow;
  // Packed as 0x00RRGGBB: r 255, g 128, b 0 gives 0x00FF8000.
  out->color = ColourChannel(in->r) << 16 | ColourChannel(in->g) << 8 | ColourChannel(in->b);
  out->specular = 0;
  // sow and tow come multiplied by oow, so one division undoes that and scales to texture units:
  // oow 0.5 and sow 64 give tu 64 / 128 = 0.5.
  const float scale = kTextureScale / in->oow;
  out->tu = in->tmuvtx[0].sow * scale;
  out->tv = in->tmuvtx[0].tow * scale;
}

using Converter = void (*)(const GrVertex*, D3DTLVERTEX*);

// A bucket takes 1365 whole triangles: at 4095 vertices only one slot is left, so the next
// triangle forces a flush. The flush zeroes the count even without a device, so there is room
// afterwards.
void AppendTriangle(Converter convert, const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  if (!D3DWindowOpen || a == nullptr || b == nullptr || c == nullptr) return;
  if (CurrentPage < 0 || CurrentPage >= VERTEX_BUCKETS) return;
  // A full bucket is drawn first (with all the others, to keep their order).
  if (BUCKET_VERTICES - BucketCounts[CurrentPage] < 3) FlushTriangleBatches();
  int32_t& count = BucketCounts[CurrentPage];
  D3DTLVERTEX* slot = VertexBuckets[CurrentPage] + count;
  convert(a, slot);
  convert(b, slot + 1);
  convert(c, slot + 2);
  count += 3;
}

// The first four vertices as two triangles (a list of three gives one).
void AppendVertexList(Converter convert, int count, const GrVertex list[]) {
  if (list == nullptr || count < 3) return;
  AppendTriangle(convert, &list[0], &list[1], &list[2]);
  if (count >= 4) AppendTriangle(convert, &list[0], &list[2], &list[3]);
}

// Lines are drawn at once, before any triangles still waiting.
void DrawLineNow(Converter convert, const GrVertex* a, const GrVertex* b) {
  if (!D3DWindowOpen || D3DDevice == nullptr || a == nullptr || b == nullptr) return;
  D3DTLVERTEX pair[2];
  convert(a, &pair[0]);
  convert(b, &pair[1]);
  // No texture is bound here, so a line takes whatever texture and stage states the device has
  // now, whatever CurrentPage says.
  Draw(D3DPT_LINELIST, pair, 2);
}

}  // namespace

// Keeps the two globals in step; writing DepthScale alone would leave the biased depth using an
// old product.
void SetDepthScale(float scale) {
  DepthScale = scale;
  DepthScaleTimes64 = kDepthFactor * scale;
}

void ConvertGlideVertex(const GrVertex* in, D3DTLVERTEX* out) {
  ConvertCommon(in, out);
  // Without a bias the scale cancels out, so it is left out. With scale 1, oow 1/128 and bias 100
  // the other branch gives 1 - 64 / 228, about 0.72 instead of 0.5: a positive bias moves the
  // vertex away.
  if (DepthBias == 0.0f) out->sz = 1.0f - kDepthFactor * in->oow;
  else out->sz = 1.0f - DepthScaleTimes64 / (DepthScale / in->oow + DepthBias);
}

void ConvertGlideVertexDepthVariant(const GrVertex* in, D3DTLVERTEX* out) {
  ConvertCommon(in, out);
  if (DepthBias == 0.0f) out->sz = 1.0f - kDepthFactor * in->oow;
  else out->sz = 1.0f - DepthScaleTimes64 / (in->oow + DepthBias);
}

void FlushTriangleBatches() {
  if (D3DDevice == nullptr) {
    DiscardTriangleBatches();
    return;
  }
  bool any = false;
  for (int32_t count : BucketCounts) any = any || count != 0;
  if (!any) return;
  uint32_t colour_op = D3DTOP_MODULATE;
  D3DDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colour_op);
  for (int32_t p = 0; p < VERTEX_BUCKETS; ++p) {
    if (BucketCounts[p] == 0) continue;
    // The untextured bucket has the highest index, so switching the colour op off here cannot
    // reach a textured bucket; the op read above is put back after the loop.
    if (p == UNTEXTURED_BUCKET) {
      D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
      D3DDevice->SetTexture(0, nullptr);
    } else if (D3DTexturePages[p].emulated) {
      BindEmulatedPage(p);
    } else {
      D3DDevice->SetTexture(0, D3DTexturePages[p].texture);
    }
    Draw(D3DPT_TRIANGLELIST, VertexBuckets[p], static_cast<uint32_t>(BucketCounts[p]));
    // Only the count marks vertices as live; the old ones stay in the array until overwritten.
    BucketCounts[p] = 0;
  }
  D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, colour_op);
}

void DiscardTriangleBatches() {
  for (int32_t& count : BucketCounts) count = 0;
}

void SetD3DDrawHook(D3DDrawHook hook) { g_draw_hook = hook; }

namespace d3d {

// Level 10 gives a bias of 10.0, level -10 one of -0.3846. No flush is needed, since waiting
// triangles already carry their depth.
void grDepthBiasLevel(FxI16 level) {
  const int32_t v = level;  // the low 16 bits, signed
  if (v == 0) DepthBias = 0.0f;
  else if (v > 0) DepthBias = static_cast<float>(v);
  else DepthBias = static_cast<float>(v) * kNegativeBiasScale;
}

void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  AppendTriangle(ConvertGlideVertex, a, b, c);
}

// Direct3D clips: the same as grDrawTriangle.
void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  AppendTriangle(ConvertGlideVertex, a, b, c);
}

void grDrawPolygonVertexList(int count, const GrVertex list[]) { AppendVertexList(ConvertGlideVertex, count, list); }

void grDrawLine(const GrVertex* a, const GrVertex* b) { DrawLineNow(ConvertGlideVertex, a, b); }

void DrawLineDepthVariant(const GrVertex* a, const GrVertex* b) { DrawLineNow(ConvertGlideVertexDepthVariant, a, b); }

void DrawVertexListDepthVariant(int count, const GrVertex list[]) {
  AppendVertexList(ConvertGlideVertexDepthVariant, count, list);
}

void DrawTriangleDepthVariant(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  AppendTriangle(ConvertGlideVertexDepthVariant, a, b, c);
}

void DrawClippedTriangleDepthVariant(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  AppendTriangle(ConvertGlideVertexDepthVariant, a, b, c);
}

}  // namespace d3d
