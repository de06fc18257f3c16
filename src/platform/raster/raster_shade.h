// The span shaders: one set of tight loops per combination of target format,
// depth, texture filter, combine and blend, four pixels at a time.
//
// This file is compiled once per instruction set: raster_spans.cpp builds it
// for SSE2, raster_spans_avx2.cpp for AVX2 (RASTER_AVX2 set, every function
// here compiled for that set, the system headers included before it).
// Each build sits in its own unnamed namespace, so the two never share a
// function, and each uses the same operations in the same order on each
// pixel: the picture does not depend on the set.
//
// Colours travel as 16-bit lanes, two pixels to a register, each pixel blue,
// green, red, alpha in 0..255; depth, 1/w and the texture coordinates as four
// floats, one pixel to a lane. A pixel goes through: the depth test (a group
// whose four pixels all fail stops here, before any texture is read), the
// texture, the stage-0 combine, the alpha test, the blend, the quantising to
// the target with the ordered dither, and the writes of colour and depth.
//
// Two ways through a triangle. Row by row: each span in two passes, the first
// working out depths, depth tests and texel addresses for up to 64 groups (a
// stream of independent arithmetic the processor overlaps), the second
// fetching, filtering, shading and writing them. Small triangles, whose rows
// are too short to fill groups of four: their pixels gathered into one list
// across rows, four list entries to a group, each lane with its own address.
//
// Every pixel's values are worked out from the triangle's planes at the
// pixel's own column and row (a span's from the first column the scissor lets
// it reach, whatever tile is drawn), so a tile boundary never changes a pixel.
// Every step is integer arithmetic or an IEEE single operation without fused
// multiply-adds, so a pixel's value depends only on the draw's inputs.
//
// Needs, before it: <emmintrin.h> (and <immintrin.h> for AVX2), <array>,
// <cstddef>, <cstring>, <type_traits>, <utility>, ddraw_objects.h and raster_internal.h;
// RASTER_FIND_SHADER names the table's look-up.
namespace raster {
namespace {

// The 16-bit lane operations of the colour steps, on a register of two
// pixels and, in the AVX2 build, of four (each 128-bit half as the SSE2 form).
template <typename V>
V Splat16(int16_t v);
template <>
inline __m128i Splat16<__m128i>(int16_t v) { return _mm_set1_epi16(v); }
inline __m128i Add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i Sub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
inline __m128i MulLo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
inline __m128i MulHiU16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
inline __m128i Min16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
// Each pixel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
#if defined(RASTER_AVX2)
template <>
inline __m256i Splat16<__m256i>(int16_t v) { return _mm256_set1_epi16(v); }
inline __m256i Add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i Sub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
inline __m256i MulLo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
inline __m256i MulHiU16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
inline __m256i Min16(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
inline __m256i SpreadAlpha(__m256i a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
inline __m256i Join(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }
inline __m256i Both(const int16_t* lanes) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)));
}
#endif

// round(a * b / 255) for a, b in 0..255, exactly.
template <typename V>
inline V Mul8(V a, V b) {
  const V t = Add16(MulLo16(a, b), Splat16<V>(128));
  return MulHiU16(t, Splat16<V>(257));
}

template <typename V>
inline V Min255(V a) { return Min16(a, Splat16<V>(255)); }
template <typename V>
inline V Invert(V a) { return Sub16(Splat16<V>(255), a); }

// floor(x) as an integer. NaN and anything beyond the 32-bit range give the
// processor's "integer indefinite", 0x80000000, which is as good as any texel.
inline __m128i FloorToInt(__m128 x) {
  const __m128i t = _mm_cvttps_epi32(x);
  return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), x)));
}

// 16-bit lane masks for two pixels: colour channels and alpha.
inline __m128i ColourLanes() { return _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0); }
inline __m128i AlphaLanes() { return _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1); }

// --- the ordered dither ------------------------------------------------------------

// What is added to each 8-bit channel before it is cut to 5 or 6 bits, by row
// and by column: -4..3 for red and blue, -2..1 for green. Centred offsets and
// a destination read back at the middle of its step (Expand565) make a pixel
// that a blend leaves unchanged quantise to itself again, so repeated blends
// do not creep.
struct DitherTable {
  // [row & 3][first column & 3][pixel pair][lane]
  alignas(16) int16_t lanes[4][4][2][8];
};

constexpr DitherTable MakeDitherTable() {
  constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  DitherTable t{};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int p = 0; p < 4; ++p) {
        const int b = kBayer[y][(x + p) & 3];
        int16_t* lane = &t.lanes[y][x][p / 2][(p % 2) * 4];
        lane[0] = static_cast<int16_t>((b >> 1) - 4);
        lane[1] = static_cast<int16_t>((b >> 2) - 2);
        lane[2] = static_cast<int16_t>((b >> 1) - 4);
        lane[3] = 0;
      }
  return t;
}

constexpr DitherTable kDither = MakeDitherTable();
alignas(16) constexpr int16_t kNoDither[2][8] = {};

// The same offsets one pixel at a time: [(row & 3) * 4 + (column & 3)][lane].
struct PixelDither {
  alignas(8) int16_t lanes[16][4];
};
constexpr PixelDither MakePixelDither() {
  PixelDither t{};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) t.lanes[y * 4 + x][c] = kDither.lanes[y][x][0][c];
  return t;
}
constexpr PixelDither kPixelDitherTable = MakePixelDither();
constexpr const int16_t (&kDitherPixel)[16][4] = kPixelDitherTable.lanes;

// --- target pixels -------------------------------------------------------------------

// How a 5-6-5 destination reads back in 8 bits: top bits repeated (exact
// white and black) when nothing is dithered, the middle of each step when it is.
struct Widening {
  alignas(16) int16_t scale[8];
  alignas(16) int16_t offset[8];
};
constexpr Widening kRepeatBits = {{264, 8320, 264, 0, 264, 8320, 264, 0}, {0, 0, 0, 255, 0, 0, 0, 255}};
constexpr Widening kMidStep = {{256, 8192, 256, 0, 256, 8192, 256, 0}, {4, 2, 4, 255, 4, 2, 4, 255}};

// Four 5-6-5 pixels (the low 64 bits) widened to 8 bits; alpha reads 255.
[[gnu::always_inline]] inline void Expand565(__m128i px, __m128i scale, __m128i offset, __m128i* p01, __m128i* p23) {
  const __m128i d = _mm_unpacklo_epi16(px, px);
  const __m128i mask = _mm_setr_epi16(0x001F, 0x07E0, static_cast<int16_t>(0xF800), 0, 0x001F, 0x07E0,
                                      static_cast<int16_t>(0xF800), 0);
  const __m128i up = _mm_setr_epi16(2048, 1, 1, 0, 2048, 1, 1, 0);  // blue to red's place
  *p01 = _mm_or_si128(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(_mm_unpacklo_epi32(d, d), mask), up), scale),
                      offset);
  *p23 = _mm_or_si128(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(_mm_unpackhi_epi32(d, d), mask), up), scale),
                      offset);
}

// Four pixels to 5-6-5 (the low 64 bits), the dither added first.
[[gnu::always_inline]] inline __m128i Pack565(__m128i p01, __m128i p23, __m128i d01, __m128i d23) {
  const __m128i cut = _mm_setr_epi16(8192, 16384, 8192, 0, 8192, 16384, 8192, 0);  // >> 3, >> 2, >> 3
  const __m128i place = _mm_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0);
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_madd_epi16(_mm_mulhi_epu16(Min255(_mm_max_epi16(_mm_add_epi16(p01, d01), zero)), cut), place);
  const __m128i b = _mm_madd_epi16(_mm_mulhi_epu16(Min255(_mm_max_epi16(_mm_add_epi16(p23, d23), zero)), cut), place);
  const __m128 low = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 high = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i sum = _mm_sub_epi32(_mm_add_epi32(_mm_castps_si128(low), _mm_castps_si128(high)),
                                    _mm_set1_epi32(32768));
  return _mm_xor_si128(_mm_packs_epi32(sum, sum), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

#if defined(RASTER_AVX2)
// Expand565 for AVX2: the four pixels widened in one register, [0 1 | 2 3].
[[gnu::always_inline]] inline __m256i Expand565x4(__m128i px, const Widening& w) {
  const __m128i d = _mm_unpacklo_epi16(px, px);
  const __m256i x = Join(_mm_unpacklo_epi32(d, d), _mm_unpackhi_epi32(d, d));
  const __m256i mask = _mm256_setr_epi16(0x001F, 0x07E0, static_cast<int16_t>(0xF800), 0, 0x001F, 0x07E0,
                                         static_cast<int16_t>(0xF800), 0, 0x001F, 0x07E0,
                                         static_cast<int16_t>(0xF800), 0, 0x001F, 0x07E0,
                                         static_cast<int16_t>(0xF800), 0);
  const __m256i up = _mm256_setr_epi16(2048, 1, 1, 0, 2048, 1, 1, 0, 2048, 1, 1, 0, 2048, 1, 1, 0);
  return _mm256_or_si256(_mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_and_si256(x, mask), up), Both(w.scale)),
                         Both(w.offset));
}

// Pack565 for AVX2: pixels [0 1 | 2 3] and their dither in one register each.
[[gnu::always_inline]] inline __m128i Pack565x4(__m256i p, __m256i dither) {
  const __m256i cut = _mm256_setr_epi16(8192, 16384, 8192, 0, 8192, 16384, 8192, 0, 8192, 16384, 8192, 0, 8192,
                                        16384, 8192, 0);
  const __m256i place = _mm256_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0, 1, 32, 2048, 0, 1, 32, 2048, 0);
  const __m256i ab = _mm256_madd_epi16(
      _mm256_mulhi_epu16(Min255(_mm256_max_epi16(_mm256_add_epi16(p, dither), _mm256_setzero_si256())), cut), place);
  const __m128i a = _mm256_castsi256_si128(ab), b = _mm256_extracti128_si256(ab, 1);
  const __m128 low = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 high = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i sum = _mm_sub_epi32(_mm_add_epi32(_mm_castps_si128(low), _mm_castps_si128(high)),
                                    _mm_set1_epi32(32768));
  return _mm_xor_si128(_mm_packs_epi32(sum, sum), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}
#endif

// --- texture samplers ------------------------------------------------------------------

// The 32-bit lane operations of the texel addresses, on four lanes and, in
// the AVX2 build, on eight (two groups): the footprints below are written
// once for both widths, so every lane goes through the same steps.
struct Four {
  using F = __m128;
  using I = __m128i;
  static F Splat(float v) { return _mm_set1_ps(v); }
  static I Splat(int32_t v) { return _mm_set1_epi32(v); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static I Add(I a, I b) { return _mm_add_epi32(a, b); }
  static I Sub(I a, I b) { return _mm_sub_epi32(a, b); }
  static I And(I a, I b) { return _mm_and_si128(a, b); }
  static I Or(I a, I b) { return _mm_or_si128(a, b); }
  static I ShiftLeft16(I a) { return _mm_slli_epi32(a, 16); }
  static I ShiftRight8(I a) { return _mm_srai_epi32(a, 8); }
  static I ShiftLeft(I a, int32_t n) { return _mm_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  static I Floor(F x) { return FloorToInt(x); }
  static I Zero() { return _mm_setzero_si128(); }
  static I Xor(I a, I b) { return _mm_xor_si128(a, b); }
  static I Ramp(int32_t a) { return _mm_setr_epi32(0, a, 2 * a, 3 * a); }  // lane i: i * a
  static int32_t SignBits(I a) { return _mm_movemask_ps(_mm_castsi128_ps(a)); }
};
#if defined(RASTER_AVX2)
struct Eight {
  using F = __m256;
  using I = __m256i;
  static F Splat(float v) { return _mm256_set1_ps(v); }
  static I Splat(int32_t v) { return _mm256_set1_epi32(v); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static I Add(I a, I b) { return _mm256_add_epi32(a, b); }
  static I Sub(I a, I b) { return _mm256_sub_epi32(a, b); }
  static I And(I a, I b) { return _mm256_and_si256(a, b); }
  static I Or(I a, I b) { return _mm256_or_si256(a, b); }
  static I ShiftLeft16(I a) { return _mm256_slli_epi32(a, 16); }
  static I ShiftRight8(I a) { return _mm256_srai_epi32(a, 8); }
  static I ShiftLeft(I a, int32_t n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  // floor(x) as FloorToInt does it, lane by lane.
  static I Floor(F x) {
    const I t = _mm256_cvttps_epi32(x);
    return _mm256_add_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(t), x, _CMP_GT_OS)));
  }
  static I Zero() { return _mm256_setzero_si256(); }
  static I Xor(I a, I b) { return _mm256_xor_si256(a, b); }
  static I Ramp(int32_t a) {
    return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(a));
  }
  static int32_t SignBits(I a) { return _mm256_movemask_ps(_mm256_castsi256_ps(a)); }
};
#endif

// Where a group's texels are: the index of each pixel's (top-left) texel,
// row * (width + 1) + column, and for bilinear each pixel's weight pairs
// (256 - f) | f << 16 across and down.
template <typename W>
struct FootprintOf {
  typename W::I offset, wx, wy;
};
using Footprint = FootprintOf<Four>;

template <typename W>
inline typename W::I TexelOffsets(const Texture& tx, typename W::I iu, typename W::I iv) {
  return W::Add(W::Add(W::ShiftLeft(iv, tx.width_log2), iv), iu);
}

// The nearest texel: floor(u * width), wrapped.
template <typename W = Four>
[[gnu::always_inline]] inline FootprintOf<W> PointFootprint(const Texture& tx, typename W::F u, typename W::F v) {
  const auto iu = W::And(W::Floor(W::Mul(u, W::Splat(static_cast<float>(tx.width)))), W::Splat(tx.width - 1));
  const auto iv = W::And(W::Floor(W::Mul(v, W::Splat(static_cast<float>(tx.height)))), W::Splat(tx.height - 1));
  return FootprintOf<W>{TexelOffsets<W>(tx, iu, iv), W::Zero(), W::Zero()};
}

// Bilinear, texel centres at half-integers: the four texels around
// (u * width - 0.5, v * height - 0.5), weighted in 1/256ths.
template <typename W = Four>
[[gnu::always_inline]] inline FootprintOf<W> LinearFootprint(const Texture& tx, typename W::F u, typename W::F v) {
  const auto half = W::Splat(128.0f);
  const auto cu = W::Floor(W::Sub(W::Mul(u, W::Splat(static_cast<float>(tx.width * 256))), half));
  const auto cv = W::Floor(W::Sub(W::Mul(v, W::Splat(static_cast<float>(tx.height * 256))), half));
  const auto iu = W::And(W::ShiftRight8(cu), W::Splat(tx.width - 1));
  const auto iv = W::And(W::ShiftRight8(cv), W::Splat(tx.height - 1));
  const auto byte = W::Splat(255), full = W::Splat(256);
  const auto fx = W::And(cu, byte), fy = W::And(cv, byte);
  return FootprintOf<W>{TexelOffsets<W>(tx, iu, iv), W::Or(W::ShiftLeft16(fx), W::Sub(full, fx)),
                        W::Or(W::ShiftLeft16(fy), W::Sub(full, fy))};
}

#if defined(RASTER_AVX2)
[[gnu::always_inline]] inline __m256 DepthPasses8(uint32_t func, __m256 z, __m256 old) {
  switch (func) {
    case D3DCMP_LESS: return _mm256_cmp_ps(z, old, _CMP_LT_OS);
    case D3DCMP_EQUAL: return _mm256_cmp_ps(z, old, _CMP_EQ_OQ);
    case D3DCMP_LESSEQUAL: return _mm256_cmp_ps(z, old, _CMP_LE_OS);
    case D3DCMP_GREATER: return _mm256_cmp_ps(old, z, _CMP_LT_OS);
    case D3DCMP_NOTEQUAL: return _mm256_cmp_ps(z, old, _CMP_NEQ_UQ);
    case D3DCMP_GREATEREQUAL: return _mm256_cmp_ps(old, z, _CMP_LE_OS);
    default: return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  }
}
#endif

[[gnu::always_inline]] inline void FetchPoint(const uint32_t* t, const int32_t* o, __m128i* t01, __m128i* t23) {
  const __m128i px = _mm_setr_epi32(static_cast<int32_t>(t[o[0]]), static_cast<int32_t>(t[o[1]]),
                                    static_cast<int32_t>(t[o[2]]), static_cast<int32_t>(t[o[3]]));
  const __m128i zero = _mm_setzero_si128();
  *t01 = _mm_unpacklo_epi8(px, zero);
  *t23 = _mm_unpackhi_epi8(px, zero);
}

// One pixel's two columns, each mixed down its 2 texels by the row weight:
// (top * (256 - fy) + bottom * fy) >> 8, as 32-bit lanes.
template <int P>
[[gnu::always_inline]] inline void MixColumns(const uint32_t* t, int32_t offset, int32_t stride, __m128i wy,
                                              __m128i* left, __m128i* right) {
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + offset));
  const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + offset + stride));
  const __m128i pairs = _mm_unpacklo_epi8(top, bottom);
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_shuffle_epi32(wy, P * 0x55);
  *left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), w), 8);
  *right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), w), 8);
}

// Two pixels' columns mixed across by their column weights: (left * (256 - fx) + right * fx) >> 8.
template <int P>
[[gnu::always_inline]] inline __m128i MixRows(__m128i l0, __m128i r0, __m128i l1, __m128i r1, __m128i wx) {
  const __m128i l = _mm_packs_epi32(l0, l1), r = _mm_packs_epi32(r0, r1);
  const __m128i a = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(l, r), _mm_shuffle_epi32(wx, P * 0x55)), 8);
  const __m128i b =
      _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(l, r), _mm_shuffle_epi32(wx, (P + 1) * 0x55)), 8);
  return _mm_packs_epi32(a, b);
}

#if defined(RASTER_AVX2)
// FetchPoint's four texels in one register, [0 1 | 2 3].
[[gnu::always_inline]] inline __m256i FetchPoint4(const uint32_t* t, const int32_t* o) {
  return _mm256_cvtepu8_epi16(_mm_setr_epi32(static_cast<int32_t>(t[o[0]]), static_cast<int32_t>(t[o[1]]),
                                             static_cast<int32_t>(t[o[2]]), static_cast<int32_t>(t[o[3]])));
}

// FetchLinear's four filtered texels in one register, [0 1 | 2 3]. Two
// pixels to a register, one to each 128-bit half: the same steps as the
// SSE2 form, in the same order, on each pixel.
[[gnu::always_inline]] inline __m256i FetchLinear4(const uint32_t* t, int32_t stride, const int32_t* o, __m128i wx,
                                                   __m128i wy) {
  auto pair = [&](int32_t a, int32_t b) {
    const __m256i top = _mm256_set_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + b)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + a)));
    const __m256i bottom = _mm256_set_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + b + stride)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + a + stride)));
    return _mm256_unpacklo_epi8(top, bottom);
  };
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wy256 = _mm256_castsi128_si256(wy), wx256 = _mm256_castsi128_si256(wx);
  const __m256i w01 = _mm256_permutevar8x32_epi32(wy256, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  const __m256i w23 = _mm256_permutevar8x32_epi32(wy256, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
  const __m256i p01 = pair(o[0], o[1]), p23 = pair(o[2], o[3]);
  const __m256i left01 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(p01, zero), w01), 8);
  const __m256i right01 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(p01, zero), w01), 8);
  const __m256i left23 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(p23, zero), w23), 8);
  const __m256i right23 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(p23, zero), w23), 8);
  // Halves: [pixel 0 | pixel 2] and [pixel 1 | pixel 3].
  const __m256i l = _mm256_packs_epi32(left01, left23), r = _mm256_packs_epi32(right01, right23);
  const __m256i wx01 = _mm256_permutevar8x32_epi32(wx256, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  const __m256i wx23 = _mm256_permutevar8x32_epi32(wx256, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
  const __m256i a = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(l, r), wx01), 8);
  const __m256i b = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(l, r), wx23), 8);
  const __m256i mixed = _mm256_packs_epi32(a, b);  // [p0 p2 | p1 p3]
  return _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
}
#endif

[[gnu::always_inline]] inline void FetchLinear(const uint32_t* t, int32_t stride, const int32_t* o, __m128i wx,
                                               __m128i wy, __m128i* t01, __m128i* t23) {
#if defined(RASTER_AVX2)
  const __m256i m = FetchLinear4(t, stride, o, wx, wy);
  *t01 = _mm256_castsi256_si128(m);
  *t23 = _mm256_extracti128_si256(m, 1);
#else
  __m128i l0, r0, l1, r1, l2, r2, l3, r3;
  MixColumns<0>(t, o[0], stride, wy, &l0, &r0);
  MixColumns<1>(t, o[1], stride, wy, &l1, &r1);
  MixColumns<2>(t, o[2], stride, wy, &l2, &r2);
  MixColumns<3>(t, o[3], stride, wy, &l3, &r3);
  *t01 = MixRows<0>(l0, r0, l1, r1, wx);
  *t23 = MixRows<2>(l2, r2, l3, r3, wx);
#endif
}

// --- combine and blend -----------------------------------------------------------------

[[gnu::always_inline]] inline __m128i Pick(Source s, __m128i diffuse, __m128i texel, __m128i factor) {
  switch (s) {
    case SOURCE_DIFFUSE: return diffuse;
    case SOURCE_TEXTURE: return texel;
    case SOURCE_FACTOR: return factor;
    default: return _mm_set1_epi16(255);
  }
}

// The stage-0 combine for any arguments: X * Y, colour and alpha lanes each from their own source.
[[gnu::always_inline]] inline __m128i CombineAny(const State& st, __m128i diffuse, __m128i texel, __m128i factor) {
  const __m128i colour = ColourLanes(), alpha = AlphaLanes();
  const __m128i x = _mm_or_si128(_mm_and_si128(Pick(st.colour_x, diffuse, texel, factor), colour),
                                 _mm_and_si128(Pick(st.alpha_x, diffuse, texel, factor), alpha));
  const __m128i y = _mm_or_si128(_mm_and_si128(Pick(st.colour_y, diffuse, texel, factor), colour),
                                 _mm_and_si128(Pick(st.alpha_y, diffuse, texel, factor), alpha));
  return Mul8(x, y);
}

template <typename V>
[[gnu::always_inline]] inline V BlendFactor(uint32_t f, V src, V dst) {
  switch (f) {
    case D3DBLEND_ZERO: return Splat16<V>(0);
    case D3DBLEND_SRCCOLOR: return src;
    case D3DBLEND_INVSRCCOLOR: return Invert(src);
    case D3DBLEND_SRCALPHA: return SpreadAlpha(src);
    case D3DBLEND_INVSRCALPHA: return Invert(SpreadAlpha(src));
    case D3DBLEND_INVDESTALPHA: return Splat16<V>(0);  // targets have no alpha: it reads 1
    case D3DBLEND_DESTCOLOR: return dst;
    case D3DBLEND_INVDESTCOLOR: return Invert(dst);
    default: return Splat16<V>(255);  // ONE, DESTALPHA
  }
}

template <typename V>
[[gnu::always_inline]] inline V Blend(const State& st, BlendKind kind, V src, V dst) {
  switch (kind) {
    case BLEND_ADD: return Min255(Add16(src, dst));
    case BLEND_MULTIPLY_ADD: return Min255(Add16(Mul8(src, dst), dst));
    case BLEND_DARKEN: return Mul8(dst, Invert(src));
    case BLEND_SCREEN: return Min255(Add16(src, Mul8(dst, Invert(src))));
    case BLEND_KEEP: return dst;
    case BLEND_TRANSLUCENT: {
      const V a = SpreadAlpha(src);
      return Min255(Add16(Mul8(src, a), Mul8(dst, Invert(a))));
    }
    default:
      return Min255(Add16(Mul8(src, BlendFactor(st.src_blend, src, dst)),
                          Mul8(dst, BlendFactor(st.dest_blend, src, dst))));
  }
}

// --- the last group of a span -------------------------------------------------------

// Stores the first `n` (1..3) pixels of a group, and their depths when `zp`
// is set: nothing past them is written.
template <int BPP>
[[gnu::always_inline]] inline void StoreTail(uint8_t* cp, uint8_t* zp, int32_t n, __m128i px, __m128i z) {
  const int32_t c0 = _mm_cvtsi128_si32(px), c1 = _mm_cvtsi128_si32(_mm_srli_si128(px, 4));
  const int32_t c2 = _mm_cvtsi128_si32(_mm_srli_si128(px, 8));
  const int32_t z0 = _mm_cvtsi128_si32(z), z2 = _mm_cvtsi128_si32(_mm_srli_si128(z, 8));
  const uint16_t h0 = static_cast<uint16_t>(c0), h2 = static_cast<uint16_t>(c1);  // 5-6-5: pixels 0 and 2
  switch (n) {
    case 1:
      if (BPP == 2) std::memcpy(cp, &h0, 2);
      else std::memcpy(cp, &c0, 4);
      if (zp != nullptr) std::memcpy(zp, &z0, 4);
      break;
    case 2:
      if (BPP == 2) std::memcpy(cp, &c0, 4);
      else _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
      if (zp != nullptr) _mm_storel_epi64(reinterpret_cast<__m128i*>(zp), z);
      break;
    default:
      if (BPP == 2) {
        std::memcpy(cp, &c0, 4);
        std::memcpy(cp + 4, &h2, 2);
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
        std::memcpy(cp + 8, &c2, 4);
      }
      if (zp != nullptr) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(zp), z);
        std::memcpy(zp + 8, &z2, 4);
      }
      break;
  }
}

// The first `bytes` (at most 16) bytes at p, the rest of the register zero:
// the pixels past the end of a span may be a neighbouring tile's, which
// another thread is drawing, so they are never read.
[[gnu::always_inline]] inline __m128i LoadFirst(const uint8_t* p, int32_t bytes) {
  alignas(16) uint8_t b[16] = {};
  std::memcpy(b, p, static_cast<size_t>(bytes));
  return _mm_load_si128(reinterpret_cast<const __m128i*>(b));
}

// New depth against the buffer's, by the depth function.
[[gnu::always_inline]] inline __m128 DepthPasses(uint32_t func, __m128 z, __m128 old) {
  switch (func) {
    case D3DCMP_LESS: return _mm_cmplt_ps(z, old);
    case D3DCMP_EQUAL: return _mm_cmpeq_ps(z, old);
    case D3DCMP_LESSEQUAL: return _mm_cmple_ps(z, old);
    case D3DCMP_GREATER: return _mm_cmplt_ps(old, z);
    case D3DCMP_NOTEQUAL: return _mm_cmpneq_ps(z, old);
    case D3DCMP_GREATEREQUAL: return _mm_cmple_ps(old, z);
    default: return _mm_castsi128_ps(_mm_set1_epi32(-1));
  }
}

// Two pixels' alpha against the reference, as a mask over all their lanes.
[[gnu::always_inline]] inline __m128i AlphaPasses(uint32_t func, __m128i p, __m128i ref) {
  __m128i pass;
  switch (func) {
    case D3DCMP_LESS: pass = _mm_cmplt_epi16(p, ref); break;
    case D3DCMP_EQUAL: pass = _mm_cmpeq_epi16(p, ref); break;
    case D3DCMP_LESSEQUAL: pass = _mm_cmplt_epi16(p, _mm_add_epi16(ref, _mm_set1_epi16(1))); break;
    case D3DCMP_GREATER: pass = _mm_cmpgt_epi16(p, ref); break;
    case D3DCMP_NOTEQUAL: pass = _mm_xor_si128(_mm_cmpeq_epi16(p, ref), _mm_set1_epi16(-1)); break;
    default: pass = _mm_cmpgt_epi16(p, _mm_sub_epi16(ref, _mm_set1_epi16(1))); break;  // GREATEREQUAL
  }
  return SpreadAlpha(pass);
}

constexpr uint8_t kBitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// --- the shaders ------------------------------------------------------------------------

template <int BPP, DepthPath DP, TexturePath TP, CombinePath CP, BlendPath BP>
struct Shade {
  static constexpr bool kDepth = DP == DEPTH_ON;
  static constexpr bool kTexture = TP != TEXTURE_NONE;
  static constexpr int kChunk = 64;  // groups a span is shaded in at a time
  static constexpr int kChunkPixelsLog2 = 8;
  static_assert(4 * kChunk == 1 << kChunkPixelsLog2, "a chunk's colour step is a shift");

  // The draw's fixed values, copied out of the state so that stores to the
  // target (which may alias anything) never make the compiler read them again.
  struct Fixed {
    uint8_t* colour;
    ptrdiff_t colour_pitch;
    uint8_t* depth;
    ptrdiff_t depth_pitch;
    int64_t x0, x1;
    uint32_t z_func;
    bool z_write, alpha_test;
    uint32_t alpha_func;
    int16_t alpha_ref;
    bool dither;
    BlendKind blend;
    Texture texture;
    const State* state;  // the rare paths read their sources and factors from here
    const Widening* widening;
    alignas(16) int16_t keep[8], constant[8], factor[8];

    explicit Fixed(const State& st)
        : colour(st.target.colour), colour_pitch(st.target.colour_pitch), depth(st.target.depth),
          depth_pitch(st.target.depth_pitch), x0(st.target.x0), x1(st.target.x1), z_func(st.z_func),
          z_write(st.z_write != 0), alpha_test(st.alpha_test != 0), alpha_func(st.alpha_func),
          alpha_ref(static_cast<int16_t>(st.alpha_ref)), dither(BPP == 2 && st.dither), blend(st.blend),
          texture(st.texture), state(&st), widening(BPP == 2 && st.dither ? &kMidStep : &kRepeatBits) {
      std::memcpy(keep, st.keep, sizeof keep);
      std::memcpy(constant, st.constant, sizeof constant);
      std::memcpy(factor, st.factor, sizeof factor);
    }
  };

  // What the first pass leaves for the second, per group of four pixels.
  struct Prepared {
    __m128i mask;     // the pixels that passed coverage and the depth test
    __m128 z, old_z;  // their clamped depths, and what the buffer held
    __m128i wx, wy;
    alignas(16) int32_t offset[4];
  };

  // The first pass over `groups` groups (the last `valid` pixels wide): the
  // depth test with depth function FUNC, then where the texels are.
  template <uint32_t FUNC>
  static void Prepare(const Fixed& f, Prepared* out, int32_t groups, int32_t valid, const uint8_t* zp, __m128 k,
                      __m128 a, __m128 step) {
    const __m128 z0 = _mm_shuffle_ps(a, a, 0x00), dz = _mm_shuffle_ps(step, step, 0x00);
    const __m128 w0 = _mm_shuffle_ps(a, a, 0x55), dw = _mm_shuffle_ps(step, step, 0x55);
    const __m128 uw0 = _mm_shuffle_ps(a, a, 0xAA), duw = _mm_shuffle_ps(step, step, 0xAA);
    const __m128 vw0 = _mm_shuffle_ps(a, a, 0xFF), dvw = _mm_shuffle_ps(step, step, 0xFF);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    int32_t g = 0;
#if defined(RASTER_AVX2)
    // Two whole groups at a time while another group follows them.
    {
      const __m256 z8 = _mm256_set_m128(z0, z0), dz8 = _mm256_set_m128(dz, dz);
      const __m256 w8 = _mm256_set_m128(w0, w0), dw8 = _mm256_set_m128(dw, dw);
      const __m256 uw8 = _mm256_set_m128(uw0, uw0), duw8 = _mm256_set_m128(duw, duw);
      const __m256 vw8 = _mm256_set_m128(vw0, vw0), dvw8 = _mm256_set_m128(dvw, dvw);
      for (; g + 2 < groups; g += 2, k = _mm_add_ps(k, _mm_set1_ps(8.0f))) {
        const __m256 k8 = _mm256_set_m128(_mm_add_ps(k, _mm_set1_ps(4.0f)), k);
        Prepared& p = out[g];
        Prepared& q = out[g + 1];
        __m256i mask = _mm256_set1_epi32(-1);
        if (kDepth) {
          const __m256 z = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(z8, _mm256_mul_ps(dz8, k8)), _mm256_setzero_ps()),
                                         _mm256_set1_ps(1.0f));
          const __m256 old = _mm256_loadu_ps(reinterpret_cast<const float*>(zp + 16 * g));
          mask = _mm256_castps_si256(DepthPasses8(FUNC, z, old));
          p.z = _mm256_castps256_ps128(z);
          q.z = _mm256_extractf128_ps(z, 1);
          p.old_z = _mm256_castps256_ps128(old);
          q.old_z = _mm256_extractf128_ps(old, 1);
        }
        p.mask = _mm256_castsi256_si128(mask);
        q.mask = _mm256_extracti128_si256(mask, 1);
        if (kTexture && (!kDepth || _mm256_movemask_ps(_mm256_castsi256_ps(mask)) != 0)) {
          const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(w8, _mm256_mul_ps(dw8, k8)));
          const __m256 u = _mm256_mul_ps(_mm256_add_ps(uw8, _mm256_mul_ps(duw8, k8)), r);
          const __m256 v = _mm256_mul_ps(_mm256_add_ps(vw8, _mm256_mul_ps(dvw8, k8)), r);
          const FootprintOf<Eight> fp =
              TP == TEXTURE_POINT ? PointFootprint<Eight>(f.texture, u, v) : LinearFootprint<Eight>(f.texture, u, v);
          _mm_store_si128(reinterpret_cast<__m128i*>(p.offset), _mm256_castsi256_si128(fp.offset));
          _mm_store_si128(reinterpret_cast<__m128i*>(q.offset), _mm256_extracti128_si256(fp.offset, 1));
          p.wx = _mm256_castsi256_si128(fp.wx);
          q.wx = _mm256_extracti128_si256(fp.wx, 1);
          p.wy = _mm256_castsi256_si128(fp.wy);
          q.wy = _mm256_extracti128_si256(fp.wy, 1);
        }
      }
    }
#endif
    for (; g < groups; ++g, k = _mm_add_ps(k, _mm_set1_ps(4.0f))) {
      Prepared& p = out[g];
      __m128i mask = g + 1 < groups ? _mm_set1_epi32(-1) : _mm_cmplt_epi32(lane, _mm_set1_epi32(valid));
      if (kDepth) {
        // max first: a NaN depth becomes 0.
        p.z = _mm_min_ps(_mm_max_ps(_mm_add_ps(z0, _mm_mul_ps(dz, k)), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        p.old_z = g + 1 < groups ? _mm_loadu_ps(reinterpret_cast<const float*>(zp + 16 * g))
                                 : _mm_castsi128_ps(LoadFirst(zp + 16 * g, 4 * valid));
        mask = _mm_and_si128(mask, _mm_castps_si128(DepthPasses(FUNC, p.z, p.old_z)));
      }
      p.mask = mask;
      if (kTexture && (!kDepth || _mm_movemask_ps(_mm_castsi128_ps(mask)) != 0)) {
        const __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(w0, _mm_mul_ps(dw, k)));
        const __m128 u = _mm_mul_ps(_mm_add_ps(uw0, _mm_mul_ps(duw, k)), q);
        const __m128 v = _mm_mul_ps(_mm_add_ps(vw0, _mm_mul_ps(dvw, k)), q);
        const Footprint fp = TP == TEXTURE_POINT ? PointFootprint(f.texture, u, v) : LinearFootprint(f.texture, u, v);
        _mm_store_si128(reinterpret_cast<__m128i*>(p.offset), fp.offset);
        p.wx = fp.wx;
        p.wy = fp.wy;
      }
    }
  }

  // The stage-0 combine of four pixels' texels and diffuse colours.
  [[gnu::always_inline]] static inline void Combine(const Fixed& f, __m128i t01, __m128i t23, __m128i d01,
                                                    __m128i d23, __m128i* p01, __m128i* p23) {
    if (CP == COMBINE_GENERIC) {
      const __m128i factor = _mm_load_si128(reinterpret_cast<const __m128i*>(f.factor));
      *p01 = CombineAny(*f.state, d01, t01, factor);
      *p23 = CombineAny(*f.state, d23, t23, factor);
      return;
    }
#if defined(RASTER_AVX2)
    if (kTexture) {
      const __m256i opaque = _mm256_and_si256(_mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1),
                                              _mm256_set1_epi16(255));
      const __m256i d = Mul8(Join(t01, t23), _mm256_or_si256(Join(d01, d23), opaque));
      const __m256i p = _mm256_or_si256(_mm256_and_si256(d, Both(f.keep)), Both(f.constant));
      *p01 = _mm256_castsi256_si128(p);
      *p23 = _mm256_extracti128_si256(p, 1);
      return;
    }
#endif
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(f.keep));
    const __m128i constant = _mm_load_si128(reinterpret_cast<const __m128i*>(f.constant));
    if (kTexture) {
      const __m128i opaque = _mm_and_si128(AlphaLanes(), _mm_set1_epi16(255));
      d01 = Mul8(t01, _mm_or_si128(d01, opaque));
      d23 = Mul8(t23, _mm_or_si128(d23, opaque));
    }
    *p01 = _mm_or_si128(_mm_and_si128(d01, keep), constant);
    *p23 = _mm_or_si128(_mm_and_si128(d23, keep), constant);
  }

  // The alpha test on four combined pixels: `mask` loses those that fail.
  [[gnu::always_inline]] static inline void AlphaTest(const Fixed& f, __m128i p01, __m128i p23, __m128i* mask) {
    if (!f.alpha_test) return;
    const __m128i ref = _mm_set1_epi16(f.alpha_ref);
    *mask = _mm_and_si128(*mask,
                          _mm_packs_epi32(AlphaPasses(f.alpha_func, p01, ref), AlphaPasses(f.alpha_func, p23, ref)));
  }

  // Four pixels as the target stores them, blended with `old` (the four
  // pixels there now, as stored) and kept as they were where `mask` is clear.
  // `kind` is the draw's blend, a constant where the caller knows it.
  [[gnu::always_inline]] static inline __m128i Pack(const Fixed& f, BlendKind kind, __m128i mask, __m128i p01,
                                                    __m128i p23, __m128i old, __m128i dither01, __m128i dither23,
                                                    bool whole) {
    const __m128i zero = _mm_setzero_si128();
    __m128i px;
    if (BPP == 2) {
#if defined(RASTER_AVX2)
      __m256i p = Join(p01, p23);
      if (BP == BLEND_ON) p = Blend(*f.state, kind, p, Expand565x4(old, *f.widening));
      px = Pack565x4(p, Join(dither01, dither23));
#else
      if (BP == BLEND_ON) {
        __m128i o01, o23;
        Expand565(old, _mm_load_si128(reinterpret_cast<const __m128i*>(f.widening->scale)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(f.widening->offset)), &o01, &o23);
        p01 = Blend(*f.state, kind, p01, o01);
        p23 = Blend(*f.state, kind, p23, o23);
      }
      px = Pack565(p01, p23, dither01, dither23);
#endif
      if (!whole) {
        const __m128i m16 = _mm_packs_epi32(mask, mask);
        px = _mm_or_si128(_mm_and_si128(px, m16), _mm_andnot_si128(m16, old));
      }
    } else {
      if (BP == BLEND_ON) {
        const __m128i opaque = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        p01 = Blend(*f.state, kind, p01, _mm_or_si128(_mm_unpacklo_epi8(old, zero), opaque));
        p23 = Blend(*f.state, kind, p23, _mm_or_si128(_mm_unpackhi_epi8(old, zero), opaque));
      }
      const __m128i colour = ColourLanes();
      px = _mm_packus_epi16(_mm_and_si128(p01, colour), _mm_and_si128(p23, colour));
      if (!whole) px = _mm_or_si128(_mm_and_si128(px, mask), _mm_andnot_si128(mask, old));
    }
    return px;
  }

#if defined(RASTER_AVX2)
  // Combine, AlphaTest and Pack on the four pixels in one register, [0 1 | 2 3]:
  // the same steps on each pixel, without taking the register apart between them.
  [[gnu::always_inline]] static inline __m256i Combine4(const Fixed& f, __m256i t, __m256i d) {
    if (CP == COMBINE_GENERIC || !kTexture) {
      __m128i p01, p23;
      Combine(f, _mm256_castsi256_si128(t), _mm256_extracti128_si256(t, 1), _mm256_castsi256_si128(d),
              _mm256_extracti128_si256(d, 1), &p01, &p23);
      return Join(p01, p23);
    }
    const __m256i opaque = _mm256_and_si256(_mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1),
                                            _mm256_set1_epi16(255));
    const __m256i m = Mul8(t, _mm256_or_si256(d, opaque));
    return _mm256_or_si256(_mm256_and_si256(m, Both(f.keep)), Both(f.constant));
  }

  [[gnu::always_inline]] static inline void AlphaTest4(const Fixed& f, __m256i p, __m128i* mask) {
    AlphaTest(f, _mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1), mask);
  }

  [[gnu::always_inline]] static inline __m128i Pack4(const Fixed& f, BlendKind kind, __m128i mask, __m256i p,
                                                     __m128i old, __m256i dither, bool whole) {
    if (BPP != 2)
      return Pack(f, kind, mask, _mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1), old,
                  _mm256_castsi256_si128(dither), _mm256_extracti128_si256(dither, 1), whole);
    if (BP == BLEND_ON) p = Blend(*f.state, kind, p, Expand565x4(old, *f.widening));
    __m128i px = Pack565x4(p, dither);
    if (!whole) {
      const __m128i m16 = _mm_packs_epi32(mask, mask);
      px = _mm_or_si128(_mm_and_si128(px, m16), _mm_andnot_si128(m16, old));
    }
    return px;
  }
#endif

  // The second pass: texels, combine, alpha test, blend (of kind KIND), and
  // the writes. The groups but the last are whole; the last may be short.
  template <BlendKind KIND>
  static void Finish(const Fixed& f, const Prepared* in, int32_t groups, int32_t valid, uint8_t* cp, uint8_t* zp,
                     __m128i c, __m128i dc1, __m128i dither01, __m128i dither23, uint32_t* pixels) {
    const __m128i dc2 = _mm_add_epi32(dc1, dc1), dc3 = _mm_add_epi32(dc2, dc1), dc4 = _mm_add_epi32(dc2, dc2);
    const __m128i zero = _mm_setzero_si128();
#if !defined(RASTER_AVX2)
    const __m128i top = _mm_set1_epi16(255);
#endif
    const int32_t stride = f.texture.width + 1;
    const bool depth_out = kDepth && f.z_write;
#if defined(RASTER_AVX2)
    // The four pixels' colours stepped in two registers, pixels [0 | 2] and
    // [1 | 3], so that one pack leaves them as [0 1 | 2 3]: the same sums,
    // wrapping alike, as the four below.
    __m256i c02 = Join(c, _mm_add_epi32(c, dc2)), c13 = Join(_mm_add_epi32(c, dc1), _mm_add_epi32(c, dc3));
    const __m256i dc4x2 = _mm256_broadcastsi128_si256(dc4);
    const __m256i dither = Join(dither01, dither23);
#endif
    uint32_t written = 0;
    // Group g; `full` when all four of its pixels are in the span.
    auto group = [&](const Prepared& p, auto full_tag) {
      constexpr bool full = decltype(full_tag)::value;
      __m128i mask = p.mask;
      if (_mm_movemask_ps(_mm_castsi128_ps(mask)) == 0) return;

#if defined(RASTER_AVX2)
      __m256i t = Splat16<__m256i>(255);
      if (TP == TEXTURE_POINT) t = FetchPoint4(f.texture.texels, p.offset);
      if (TP == TEXTURE_LINEAR) t = FetchLinear4(f.texture.texels, stride, p.offset, p.wx, p.wy);
      const __m256i d = Min255(_mm256_max_epi16(
          _mm256_packs_epi32(_mm256_srai_epi32(c02, 16), _mm256_srai_epi32(c13, 16)), _mm256_setzero_si256()));
      const __m256i pixel = Combine4(f, t, d);
      AlphaTest4(f, pixel, &mask);
#else
      __m128i t01 = top, t23 = top;
      if (TP == TEXTURE_POINT) FetchPoint(f.texture.texels, p.offset, &t01, &t23);
      if (TP == TEXTURE_LINEAR) FetchLinear(f.texture.texels, stride, p.offset, p.wx, p.wy, &t01, &t23);
      __m128i d01 = _mm_packs_epi32(_mm_srai_epi32(c, 16), _mm_srai_epi32(_mm_add_epi32(c, dc1), 16));
      __m128i d23 =
          _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(c, dc2), 16), _mm_srai_epi32(_mm_add_epi32(c, dc3), 16));
      d01 = _mm_min_epi16(_mm_max_epi16(d01, zero), top);
      d23 = _mm_min_epi16(_mm_max_epi16(d23, zero), top);
      __m128i p01, p23;
      Combine(f, t01, t23, d01, d23, &p01, &p23);
      AlphaTest(f, p01, p23, &mask);
#endif
      const int32_t bits = _mm_movemask_ps(_mm_castsi128_ps(mask));
      if (bits == 0) return;

      const bool whole = full && bits == 0xF;
      __m128i old = zero;
      if (BP == BLEND_ON || !whole)
        old = !full ? LoadFirst(cp, valid * BPP)
              : BPP == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp))
                         : _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
#if defined(RASTER_AVX2)
      const __m128i px = Pack4(f, KIND, mask, pixel, old, dither, whole);
#else
      const __m128i px = Pack(f, KIND, mask, p01, p23, old, dither01, dither23, whole);
#endif
      __m128i znew = zero;
      if (depth_out) {
        const __m128 m = _mm_castsi128_ps(mask);
        znew = _mm_castps_si128(_mm_or_ps(_mm_and_ps(p.z, m), _mm_andnot_ps(m, p.old_z)));
      }
      if (full) {
        if (BPP == 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), px);
        if (depth_out) _mm_storeu_si128(reinterpret_cast<__m128i*>(zp), znew);
      } else {
        StoreTail<BPP>(cp, depth_out ? zp : nullptr, valid, px, znew);
      }
      written += kBitCount[bits];
    };
    const int32_t whole_groups = valid == 4 ? groups : groups - 1;
    for (int32_t g = 0; g < whole_groups; ++g, c = _mm_add_epi32(c, dc4), cp += 4 * BPP, zp += kDepth ? 16 : 0
#if defined(RASTER_AVX2)
         , c02 = _mm256_add_epi32(c02, dc4x2), c13 = _mm256_add_epi32(c13, dc4x2)
#endif
    )
      group(in[g], std::true_type{});
    if (whole_groups < groups) group(in[whole_groups], std::false_type{});
    *pixels += written;
  }

  // Finish for the draw's blend kind, each a loop of its own.
  static void FinishAny(const Fixed& f, const Prepared* in, int32_t groups, int32_t valid, uint8_t* cp, uint8_t* zp,
                        __m128i c, __m128i dc, __m128i dither01, __m128i dither23, uint32_t* pixels) {
    if (BP == BLEND_OFF) return Finish<BLEND_KEEP>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
    switch (f.blend) {
      case BLEND_ADD: return Finish<BLEND_ADD>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      case BLEND_MULTIPLY_ADD:
        return Finish<BLEND_MULTIPLY_ADD>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      case BLEND_DARKEN: return Finish<BLEND_DARKEN>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      case BLEND_SCREEN: return Finish<BLEND_SCREEN>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      case BLEND_KEEP: return Finish<BLEND_KEEP>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      case BLEND_TRANSLUCENT:
        return Finish<BLEND_TRANSLUCENT>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      default: return Finish<BLEND_FACTORS>(f, in, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
    }
  }

  // --- small triangles ---

  static constexpr int32_t kTinyArea = 512;  // bounding boxes up to this many pixels...
  static constexpr int32_t kTinyWidth = 12;  // ...and this wide are shaded as lane lists
  static constexpr int32_t kBppLog2 = BPP == 2 ? 1 : 2;
  // Four pixels' 16-bit lanes, [0 1 | 2 3]: one register under AVX2, two under SSE2.
#if defined(RASTER_AVX2)
  using Quad = __m256i;
  static Quad Top() { return Splat16<__m256i>(255); }
#else
  struct Quad {
    __m128i p01, p23;
  };
  static Quad Top() { return Quad{_mm_set1_epi16(255), _mm_set1_epi16(255)}; }
#endif
  // Whether the lists hold each entry's colour and depth offsets and dither
  // row; under AVX2 each group works them out from its column and row.
#if defined(RASTER_AVX2)
  static constexpr bool kAddressLists = false;
#else
  static constexpr bool kAddressLists = true;
#endif

  static bool IsTiny(const State& st, const Setup& t) {
    const int32_t w = t.x_end - t.x_begin, h = t.y_end - t.y_begin;
    return st.lane_lists && w <= kTinyWidth && w * h <= kTinyArea;
  }

  // The covered columns of a small triangle's rows from edge functions,
  // without the row walk's divisions: for the edge from P down to Q, a pixel
  // (X, Y) lies at or right of it when (256 X - xP) dy - (256 Y - yP) dx >= 0,
  // the very test the walk's rounded-up crossing makes, so each row gets the
  // same columns. A right edge's value is complemented (~e = -e - 1), so that
  // a pixel is in where both of its row's edges read >= 0. Rows above the
  // middle corner take the upper short edge, the rest the lower one, as in
  // the walk. The values fit 32 bits while the triangle spans at most 64
  // pixels each way; a larger one (cut down by the scissor) is left to the
  // walk. Calls add(y, x, m) for each row's m >= 1 pixels from column x;
  // false when the walk must do it.
#if defined(RASTER_AVX2)
  using CoverLanes = Eight;
#else
  using CoverLanes = Four;
#endif
  static constexpr int32_t kCoverLanes = sizeof(CoverLanes::I) / 4;
  static constexpr int32_t kCoverRegisters = (kTinyWidth + kCoverLanes - 1) / kCoverLanes;

  template <typename Add>
  [[gnu::always_inline]] static inline bool TinyCover(const Setup& t, const Clip& clip, int32_t first, int32_t last,
                                                      Add& add) {
    using W = CoverLanes;
    constexpr int64_t kReach = 64 * 256;
    const int64_t x_min = t.xa < t.xb ? (t.xa < t.xc ? t.xa : t.xc) : (t.xb < t.xc ? t.xb : t.xc);
    const int64_t x_max = t.xa > t.xb ? (t.xa > t.xc ? t.xa : t.xc) : (t.xb > t.xc ? t.xb : t.xc);
    if (x_max - x_min > kReach || static_cast<int64_t>(t.yc) - t.ya > kReach) return false;
    const int32_t x0 = t.x_begin > clip.x0 ? t.x_begin : clip.x0, x1 = t.x_end < clip.x1 ? t.x_end : clip.x1;
    if (x0 >= x1) return true;
    const uint32_t columns = (1u << (x1 - x0)) - 1;  // at most kTinyWidth of them
    // Edge P->Q at column x0 of row y, and its steps; complemented when it bounds the right.
    struct EdgeValues {
      typename W::I e[kCoverRegisters];
      typename W::I down;
    };
    auto edge = [&](int64_t xp, int64_t yp, int64_t xq, int64_t yq, int32_t y, bool right) {
      const int64_t dx = xq - xp, dy = yq - yp;
      const int64_t at64 = (static_cast<int64_t>(x0) * 256 - xp) * dy - (static_cast<int64_t>(y) * 256 - yp) * dx;
      const int32_t at = static_cast<int32_t>(at64);
      const int32_t across = static_cast<int32_t>(256 * dy), down = static_cast<int32_t>(-256 * dx);
      EdgeValues v;
      const typename W::I flip = W::Splat(right ? -1 : 0);
      const typename W::I ramp = W::Add(W::Splat(at), W::Ramp(across));
      for (int r = 0; r < kCoverRegisters; ++r)
        v.e[r] = W::Xor(W::Add(ramp, W::Splat(across * kCoverLanes * r)), flip);
      v.down = right ? W::Sub(W::Zero(), W::Splat(down)) : W::Splat(down);
      return v;
    };
    const bool long_left = t.long_edge_left != 0;
    EdgeValues along = edge(t.xa, t.ya, t.xc, t.yc, first, !long_left);
    auto rows = [&](EdgeValues& other, int32_t from, int32_t to) {
      for (int32_t y = from; y < to; ++y) {
        uint32_t out = 0;
        for (int r = 0; r < kCoverRegisters; ++r) {
          out |= static_cast<uint32_t>(W::SignBits(W::Or(along.e[r], other.e[r]))) << (kCoverLanes * r);
          along.e[r] = W::Add(along.e[r], along.down);
          other.e[r] = W::Add(other.e[r], other.down);
        }
        const uint32_t in = ~out & columns;
        if (in == 0) continue;
        const int32_t left = __builtin_ctz(in), right = 32 - __builtin_clz(in);  // the columns are one run
        add(y, x0 + left, right - left);
      }
    };
    const int32_t mid = t.y_mid < first ? first : t.y_mid > last ? last : t.y_mid;
    if (first < mid) {
      EdgeValues upper = edge(t.xa, t.ya, t.xb, t.yb, first, long_left);
      rows(upper, first, mid);
    }
    if (mid < last) {
      EdgeValues lower = edge(t.xb, t.yb, t.xc, t.yc, mid, long_left);
      rows(lower, mid, last);
    }
    return true;
  }

  // A small triangle's pixels, packed four to a group whatever their rows, so
  // short spans do not leave most lanes empty. Each lane evaluates the planes
  // at its own pixel; only the triangle's own pixels are read and written.
  static void Tiny(const Fixed& f, const Setup& t, const Clip& clip, uint32_t* pixels) {
    alignas(16) int32_t lx[kTinyArea + 8], ly[kTinyArea + 8], co[kTinyArea + 8], zo[kTinyArea + 8];
    alignas(16) int32_t dither_of[kTinyArea + 8];  // each pixel's row of kDitherPixel
    int32_t n = 0;
    const int32_t first = t.y_begin > clip.y0 ? t.y_begin : clip.y0, last = t.y_end < clip.y1 ? t.y_end : clip.y1;
    if (first >= last) return;
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    // Appends the m pixels of row y from column x.
    auto add = [&](int32_t y, int32_t x, int32_t m) {
      __m128i xv = _mm_add_epi32(_mm_set1_epi32(x - t.x_begin), lane);
      const __m128i yv = _mm_set1_epi32(y - t.y_begin);
      const __m128i row_dither = _mm_set1_epi32((y & 3) * 4);
      __m128i xd = _mm_add_epi32(_mm_set1_epi32(x), lane);
      __m128i cv = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(y * f.colour_pitch) + x * BPP),
                                 _mm_slli_epi32(lane, BPP == 2 ? 1 : 2));
      __m128i zv = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(y * f.depth_pitch) + x * 4), _mm_slli_epi32(lane, 2));
      for (int32_t j = 0; j < m; j += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lx + n + j), xv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ly + n + j), yv);
        if (kAddressLists) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(co + n + j), cv);
          if (kDepth) _mm_storeu_si128(reinterpret_cast<__m128i*>(zo + n + j), zv);
          if (BPP == 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dither_of + n + j),
                             _mm_add_epi32(row_dither, _mm_and_si128(xd, _mm_set1_epi32(3))));
        }
        xd = _mm_add_epi32(xd, _mm_set1_epi32(4));
        xv = _mm_add_epi32(xv, _mm_set1_epi32(4));
        cv = _mm_add_epi32(cv, _mm_set1_epi32(4 * BPP));
        zv = _mm_add_epi32(zv, _mm_set1_epi32(16));
      }
      n += m;
    };
    if (!TinyCover(t, clip, first, last, add)) {
      RowWalk rows(t, first, f.x0, f.x1);
      for (int32_t y = first; y < last; ++y) {
        int64_t l, r;
        rows.Columns(y, &l, &r);
        if (l < clip.x0) l = clip.x0;
        if (r > clip.x1) r = clip.x1;
        if (l >= r) continue;
        const int32_t m = static_cast<int32_t>(r - l);
        if (n + m > kTinyArea) break;  // cannot happen inside the bounding box; never overrun
        add(y, static_cast<int32_t>(l), m);
      }
    }
    if (n == 0) return;
    // Lanes past the last pixel repeat it, so their reads stay on the triangle.
    for (int32_t k = n; k < n + 3; ++k) {
      lx[k] = lx[n - 1];
      ly[k] = ly[n - 1];
      if (kAddressLists) {
        co[k] = co[n - 1];
        if (kDepth) zo[k] = zo[n - 1];
        if (BPP == 2) dither_of[k] = dither_of[n - 1];
      }
    }

    // The planes from the bounding box's corner, in single precision: the
    // offsets are small.
    const double x0 = t.x_begin;
    __m128 at[PLANE_COUNT], dx[PLANE_COUNT], dy[PLANE_COUNT];
#if defined(RASTER_AVX2)
    // Four planes to a register of doubles, the same operations and
    // roundings as the one-by-one form below; each value then in all lanes.
    __m256 at8[PLANE_COUNT], dx8[PLANE_COUNT], dy8[PLANE_COUNT];
    {
      alignas(16) float at_f[PLANE_COUNT], dx_f[PLANE_COUNT], dy_f[PLANE_COUNT];
      for (int h = 0; h < PLANE_COUNT; h += 4) {
        const __m256d scale = _mm256_set1_pd(h >= PLANE_BLUE ? 1.0 / 65536.0 : 1.0);
        const __m256d pa = _mm256_loadu_pd(t.at + h), pdx = _mm256_loadu_pd(t.dx + h), pdy = _mm256_loadu_pd(t.dy + h);
        _mm_store_ps(at_f + h, _mm256_cvtpd_ps(_mm256_mul_pd(
                                   _mm256_add_pd(pa, _mm256_mul_pd(pdx, _mm256_set1_pd(x0))), scale)));
        _mm_store_ps(dx_f + h, _mm256_cvtpd_ps(_mm256_mul_pd(pdx, scale)));
        _mm_store_ps(dy_f + h, _mm256_cvtpd_ps(_mm256_mul_pd(pdy, scale)));
      }
      for (int k = 0; k < PLANE_COUNT; ++k) {
        at8[k] = _mm256_broadcast_ss(at_f + k);
        dx8[k] = _mm256_broadcast_ss(dx_f + k);
        dy8[k] = _mm256_broadcast_ss(dy_f + k);
        at[k] = _mm256_castps256_ps128(at8[k]);
        dx[k] = _mm256_castps256_ps128(dx8[k]);
        dy[k] = _mm256_castps256_ps128(dy8[k]);
      }
    }
#else
    for (int k = 0; k < PLANE_COUNT; ++k) {
      const double scale = k >= PLANE_BLUE ? 1.0 / 65536.0 : 1.0;
      at[k] = _mm_set1_ps(static_cast<float>((t.at[k] + t.dx[k] * x0) * scale));
      dx[k] = _mm_set1_ps(static_cast<float>(t.dx[k] * scale));
      dy[k] = _mm_set1_ps(static_cast<float>(t.dy[k] * scale));
    }
#endif
    auto plane = [&](int k, __m128 fx, __m128 fy) {
      return _mm_add_ps(_mm_add_ps(at[k], _mm_mul_ps(dx[k], fx)), _mm_mul_ps(dy[k], fy));
    };
    const __m128i top = _mm_set1_epi16(255), zero = _mm_setzero_si128();
    const int32_t stride = f.texture.width + 1;
    const bool depth_out = kDepth && f.z_write;

    // Four list entries (`valid` of them, 1..4; their colour and depth
    // offsets c4 and z4, their rows of kDitherPixel d4) once their depths
    // are tested (`mask`, `z`, what the buffer held `zb`), their texels
    // fetched and their diffuse colours known: the combine, the alpha test,
    // the blend and the writes.
    auto finish = [&](const int32_t* c4, const int32_t* z4, const int32_t* d4, int32_t valid, __m128i mask, __m128 z,
                      __m128 zb, Quad t, Quad d) {
#if defined(RASTER_AVX2)
      const __m256i pixel = Combine4(f, t, d);
      AlphaTest4(f, pixel, &mask);
#else
      __m128i p01, p23;
      Combine(f, t.p01, t.p23, d.p01, d.p23, &p01, &p23);
      AlphaTest(f, p01, p23, &mask);
#endif
      const int32_t bits = _mm_movemask_ps(_mm_castsi128_ps(mask));
      if (bits == 0) return;

      // The four pixels there now, and their dither.
      __m128i old, dither01, dither23;
      if (BPP == 2) {
        uint16_t o16[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&o16[k], f.colour + c4[k], 2);
        old = _mm_setr_epi16(static_cast<int16_t>(o16[0]), static_cast<int16_t>(o16[1]), static_cast<int16_t>(o16[2]),
                             static_cast<int16_t>(o16[3]), 0, 0, 0, 0);
      } else {
        int32_t o32[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&o32[k], f.colour + c4[k], 4);
        old = _mm_setr_epi32(o32[0], o32[1], o32[2], o32[3]);
      }
      if (f.dither) {
        const int16_t* d[4];
        for (int k = 0; k < 4; ++k) d[k] = kDitherPixel[d4[k]];
        dither01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d[0])),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d[1])));
        dither23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d[2])),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d[3])));
      } else {
        dither01 = dither23 = zero;
      }
#if defined(RASTER_AVX2)
      const __m128i px = Pack4(f, f.blend, mask, pixel, old, Join(dither01, dither23), false);
#else
      const __m128i px = Pack(f, f.blend, mask, p01, p23, old, dither01, dither23, false);
#endif
      __m128 znew{};
      if (depth_out) {
        const __m128 m = _mm_castsi128_ps(mask);
        znew = _mm_or_ps(_mm_and_ps(z, m), _mm_andnot_ps(m, zb));
      }
      alignas(16) uint8_t out[16];
      alignas(16) float zout[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), px);
      _mm_store_ps(zout, znew);
      for (int k = 0; k < valid; ++k) {
        std::memcpy(f.colour + c4[k], out + k * BPP, BPP);
        if (depth_out) std::memcpy(f.depth + z4[k], &zout[k], 4);
      }
      *pixels += kBitCount[bits];
    };

    int32_t i = 0;
#if defined(RASTER_AVX2)
    // Two groups at a time while the second has a pixel of its own (so no
    // read passes the three repeated entries): the planes, depths, texel
    // addresses and colours of eight entries in one register each, every
    // lane through the same steps as below.
    if (i + 4 < n) {
      auto plane8 = [&](int k, __m256 fx, __m256 fy) {
        return _mm256_add_ps(_mm256_add_ps(at8[k], _mm256_mul_ps(dx8[k], fx)), _mm256_mul_ps(dy8[k], fy));
      };
      const __m256i lane8 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
      const __m256i colour_pitch8 = _mm256_set1_epi32(static_cast<int32_t>(f.colour_pitch));
      const __m256i depth_pitch8 = _mm256_set1_epi32(static_cast<int32_t>(f.depth_pitch));
      const __m256i three8 = _mm256_set1_epi32(3);
      for (; i + 4 < n; i += 8) {
        const int32_t valid = n - i < 8 ? n - i : 8;
        __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(valid), lane8);
        const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lx + i));
        const __m256i iy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ly + i));
        const __m256 fx = _mm256_cvtepi32_ps(ix), fy = _mm256_cvtepi32_ps(iy);
        // Where the entries are in the target and the z-buffer, and their dither.
        const __m256i px = _mm256_add_epi32(ix, _mm256_set1_epi32(t.x_begin));
        const __m256i py = _mm256_add_epi32(iy, _mm256_set1_epi32(t.y_begin));
        alignas(32) int32_t c8[8], z8[8], d8[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(c8),
                           _mm256_add_epi32(_mm256_mullo_epi32(py, colour_pitch8), _mm256_slli_epi32(px, kBppLog2)));
        if (kDepth)
          _mm256_store_si256(reinterpret_cast<__m256i*>(z8),
                             _mm256_add_epi32(_mm256_mullo_epi32(py, depth_pitch8), _mm256_slli_epi32(px, 2)));
        if (BPP == 2)
          _mm256_store_si256(reinterpret_cast<__m256i*>(d8),
                             _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(py, three8), 2),
                                              _mm256_and_si256(px, three8)));
        __m256 z = _mm256_setzero_ps(), zb = _mm256_setzero_ps();
        if (kDepth) {
          z = _mm256_min_ps(_mm256_max_ps(plane8(PLANE_Z, fx, fy), _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
          float old[8];
          for (int k = 0; k < 8; ++k) std::memcpy(&old[k], f.depth + z8[k], 4);
          zb = _mm256_setr_ps(old[0], old[1], old[2], old[3], old[4], old[5], old[6], old[7]);
          mask = _mm256_and_si256(mask, _mm256_castps_si256(DepthPasses8(f.z_func, z, zb)));
          if (_mm256_movemask_ps(_mm256_castsi256_ps(mask)) == 0) continue;
        }
        FootprintOf<Eight> fp{};
        alignas(32) int32_t o[8];
        if (kTexture) {
          const __m256 q = _mm256_div_ps(_mm256_set1_ps(1.0f), plane8(PLANE_W, fx, fy));
          const __m256 u = _mm256_mul_ps(plane8(PLANE_UW, fx, fy), q), v = _mm256_mul_ps(plane8(PLANE_VW, fx, fy), q);
          fp = TP == TEXTURE_POINT ? PointFootprint<Eight>(f.texture, u, v) : LinearFootprint<Eight>(f.texture, u, v);
          _mm256_store_si256(reinterpret_cast<__m256i*>(o), fp.offset);
        }
        // The diffuse colour: each 128-bit half packs its own group as the four-wide steps do.
        const __m256i b = _mm256_cvttps_epi32(plane8(PLANE_BLUE, fx, fy));
        const __m256i g = _mm256_cvttps_epi32(plane8(PLANE_GREEN, fx, fy));
        const __m256i r = _mm256_cvttps_epi32(plane8(PLANE_RED, fx, fy));
        const __m256i a = _mm256_cvttps_epi32(plane8(PLANE_ALPHA, fx, fy));
        const __m256i bg = _mm256_packs_epi32(b, g), ra = _mm256_packs_epi32(r, a);
        const __m256i br = _mm256_unpacklo_epi16(bg, ra), ga = _mm256_unpackhi_epi16(bg, ra);
        const __m256i top8 = _mm256_set1_epi16(255), zero8 = _mm256_setzero_si256();
        const __m256i d01 = _mm256_min_epi16(_mm256_max_epi16(_mm256_unpacklo_epi16(br, ga), zero8), top8);
        const __m256i d23 = _mm256_min_epi16(_mm256_max_epi16(_mm256_unpackhi_epi16(br, ga), zero8), top8);

        auto half = [&](auto high_tag) {
          constexpr int h = decltype(high_tag)::value;
          const __m128i m = _mm256_extracti128_si256(mask, h);
          if (kDepth && _mm_movemask_ps(_mm_castsi128_ps(m)) == 0) return;
          __m256i tx = Splat16<__m256i>(255);
          if (TP == TEXTURE_POINT) tx = FetchPoint4(f.texture.texels, o + 4 * h);
          if (TP == TEXTURE_LINEAR)
            tx = FetchLinear4(f.texture.texels, stride, o + 4 * h, _mm256_extracti128_si256(fp.wx, h),
                              _mm256_extracti128_si256(fp.wy, h));
          // This group's [0 1 | 2 3] from the two groups' [0 1] and [2 3].
          const __m256i diffuse = _mm256_permute2x128_si256(d01, d23, h == 0 ? 0x20 : 0x31);
          finish(c8 + 4 * h, z8 + 4 * h, d8 + 4 * h, h == 0 ? 4 : valid - 4, m, _mm256_extractf128_ps(z, h),
                 _mm256_extractf128_ps(zb, h), tx, diffuse);
        };
        half(std::integral_constant<int, 0>{});
        half(std::integral_constant<int, 1>{});
      }
    }
#endif
    for (; i < n; i += 4) {
      const int32_t valid = n - i < 4 ? n - i : 4;
      __m128i mask = _mm_cmplt_epi32(lane, _mm_set1_epi32(valid));
      const __m128i ix = _mm_load_si128(reinterpret_cast<const __m128i*>(lx + i));
      const __m128i iy = _mm_load_si128(reinterpret_cast<const __m128i*>(ly + i));
      const __m128 fx = _mm_cvtepi32_ps(ix), fy = _mm_cvtepi32_ps(iy);
      const int32_t* c4 = co + i;
      const int32_t* z4 = zo + i;
      const int32_t* d4 = dither_of + i;
#if defined(RASTER_AVX2)
      alignas(16) int32_t c4s[4], z4s[4], d4s[4];
      {
        const __m128i px = _mm_add_epi32(ix, _mm_set1_epi32(t.x_begin));
        const __m128i py = _mm_add_epi32(iy, _mm_set1_epi32(t.y_begin));
        const __m128i three = _mm_set1_epi32(3);
        _mm_store_si128(reinterpret_cast<__m128i*>(c4s),
                        _mm_add_epi32(_mm_mullo_epi32(py, _mm_set1_epi32(static_cast<int32_t>(f.colour_pitch))),
                                      _mm_slli_epi32(px, kBppLog2)));
        if (kDepth)
          _mm_store_si128(reinterpret_cast<__m128i*>(z4s),
                          _mm_add_epi32(_mm_mullo_epi32(py, _mm_set1_epi32(static_cast<int32_t>(f.depth_pitch))),
                                        _mm_slli_epi32(px, 2)));
        if (BPP == 2)
          _mm_store_si128(reinterpret_cast<__m128i*>(d4s),
                          _mm_add_epi32(_mm_slli_epi32(_mm_and_si128(py, three), 2), _mm_and_si128(px, three)));
        c4 = c4s;
        z4 = z4s;
        d4 = d4s;
      }
#endif

      __m128 z{}, zb{};
      if (kDepth) {
        z = _mm_min_ps(_mm_max_ps(plane(PLANE_Z, fx, fy), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        float old[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&old[k], f.depth + z4[k], 4);
        zb = _mm_setr_ps(old[0], old[1], old[2], old[3]);
        mask = _mm_and_si128(mask, _mm_castps_si128(DepthPasses(f.z_func, z, zb)));
        if (_mm_movemask_ps(_mm_castsi128_ps(mask)) == 0) continue;
      }

      Quad tx = Top();
      if (kTexture) {
        const __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), plane(PLANE_W, fx, fy));
        const __m128 u = _mm_mul_ps(plane(PLANE_UW, fx, fy), q), v = _mm_mul_ps(plane(PLANE_VW, fx, fy), q);
        const Footprint fp = TP == TEXTURE_POINT ? PointFootprint(f.texture, u, v) : LinearFootprint(f.texture, u, v);
        alignas(16) int32_t o[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), fp.offset);
#if defined(RASTER_AVX2)
        tx = TP == TEXTURE_POINT ? FetchPoint4(f.texture.texels, o)
                                 : FetchLinear4(f.texture.texels, stride, o, fp.wx, fp.wy);
#else
        if (TP == TEXTURE_POINT) FetchPoint(f.texture.texels, o, &tx.p01, &tx.p23);
        else FetchLinear(f.texture.texels, stride, o, fp.wx, fp.wy, &tx.p01, &tx.p23);
#endif
      }

      // The diffuse colour, channel by channel, then pixel by pixel.
      const __m128i b = _mm_cvttps_epi32(plane(PLANE_BLUE, fx, fy));
      const __m128i g = _mm_cvttps_epi32(plane(PLANE_GREEN, fx, fy));
      const __m128i r = _mm_cvttps_epi32(plane(PLANE_RED, fx, fy));
      const __m128i a = _mm_cvttps_epi32(plane(PLANE_ALPHA, fx, fy));
      const __m128i bg = _mm_packs_epi32(b, g), ra = _mm_packs_epi32(r, a);
      const __m128i br = _mm_unpacklo_epi16(bg, ra), ga = _mm_unpackhi_epi16(bg, ra);
      const __m128i d01 = _mm_min_epi16(_mm_max_epi16(_mm_unpacklo_epi16(br, ga), zero), top);
      const __m128i d23 = _mm_min_epi16(_mm_max_epi16(_mm_unpackhi_epi16(br, ga), zero), top);
#if defined(RASTER_AVX2)
      finish(c4, z4, d4, valid, mask, z, zb, tx, Join(d01, d23));
#else
      finish(c4, z4, d4, valid, mask, z, zb, tx, Quad{d01, d23});
#endif
    }
  }

  // One span: `n` pixels from column x of row y; `a` holds z, 1/w, u/w, v/w at
  // the span's origin, `skip` pixels to the left of x, and `step` their
  // steps, `c` the colour in 16.16 at the origin.
  [[gnu::always_inline]] static inline void Span(const Fixed& f, int32_t y, int32_t x, int32_t n, int32_t skip,
                                                 __m128 a, __m128 step, __m128i c, __m128i dc, uint32_t* pixels) {
    uint8_t* cp = f.colour + y * f.colour_pitch + static_cast<ptrdiff_t>(x) * BPP;
    uint8_t* zp = kDepth ? f.depth + y * f.depth_pitch + static_cast<ptrdiff_t>(x) * 4 : nullptr;
    const int16_t(*dither)[8] = f.dither ? kDither.lanes[y & 3][x & 3] : kNoDither;
    const __m128i dither01 = _mm_load_si128(reinterpret_cast<const __m128i*>(dither[0]));
    const __m128i dither23 = _mm_load_si128(reinterpret_cast<const __m128i*>(dither[1]));
    // The colour a whole chunk further on; only the last chunk is shorter,
    // and nothing reads the colour after it.
    const __m128i dc_chunk = _mm_slli_epi32(dc, kChunkPixelsLog2);
    __m128 k = _mm_add_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps(static_cast<float>(skip)));
    if (skip != 0) {
      // The colour `skip` steps on, wrapping as the steps one by one would.
      alignas(16) uint32_t cv[4], dv[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(cv), c);
      _mm_store_si128(reinterpret_cast<__m128i*>(dv), dc);
      for (int i = 0; i < 4; ++i) cv[i] += dv[i] * static_cast<uint32_t>(skip);
      c = _mm_load_si128(reinterpret_cast<const __m128i*>(cv));
    }
    Prepared prepared[kChunk];
    while (n > 0) {
      const int32_t pixels_now = n < 4 * kChunk ? n : 4 * kChunk;
      const int32_t groups = (pixels_now + 3) / 4, valid = pixels_now - 4 * (groups - 1);
      switch (kDepth ? f.z_func : D3DCMP_ALWAYS) {
        case D3DCMP_LESS: Prepare<D3DCMP_LESS>(f, prepared, groups, valid, zp, k, a, step); break;
        case D3DCMP_EQUAL: Prepare<D3DCMP_EQUAL>(f, prepared, groups, valid, zp, k, a, step); break;
        case D3DCMP_LESSEQUAL: Prepare<D3DCMP_LESSEQUAL>(f, prepared, groups, valid, zp, k, a, step); break;
        case D3DCMP_GREATER: Prepare<D3DCMP_GREATER>(f, prepared, groups, valid, zp, k, a, step); break;
        case D3DCMP_NOTEQUAL: Prepare<D3DCMP_NOTEQUAL>(f, prepared, groups, valid, zp, k, a, step); break;
        case D3DCMP_GREATEREQUAL: Prepare<D3DCMP_GREATEREQUAL>(f, prepared, groups, valid, zp, k, a, step); break;
        default: Prepare<D3DCMP_ALWAYS>(f, prepared, groups, valid, zp, k, a, step); break;
      }
      FinishAny(f, prepared, groups, valid, cp, zp, c, dc, dither01, dither23, pixels);
      n -= pixels_now;
      cp += static_cast<ptrdiff_t>(pixels_now) * BPP;
      if (kDepth) zp += static_cast<ptrdiff_t>(pixels_now) * 4;
      k = _mm_add_ps(k, _mm_set1_ps(static_cast<float>(pixels_now)));
      c = _mm_add_epi32(c, dc_chunk);
    }
  }

  // The row walk of each triangle: both edges step exactly, the scissor cuts
  // each span and the clip then cuts it to the tile; each row's planes are
  // evaluated afresh at the span's first column inside the scissor.
  static void Triangles(const State& st, const Setup* setups, int32_t count, const Clip& clip, uint32_t* written) {
    const Fixed f(st);
    uint32_t pixels = 0;
    for (int32_t i = 0; i < count; ++i) {
      const Setup& t = setups[i];
      if (IsTiny(st, t)) {
        Tiny(f, t, clip, &pixels);
        continue;
      }
      const int32_t first = t.y_begin > clip.y0 ? t.y_begin : clip.y0, last = t.y_end < clip.y1 ? t.y_end : clip.y1;
      if (first >= last) continue;
      RowWalk rows(t, first, f.x0, f.x1);
      const __m128d zw0 = _mm_load_pd(t.at), uv0 = _mm_load_pd(t.at + 2);
      const __m128d bg0 = _mm_load_pd(t.at + 4), ra0 = _mm_load_pd(t.at + 6);
      const __m128d zw_dy = _mm_load_pd(t.dy), uv_dy = _mm_load_pd(t.dy + 2);
      const __m128d bg_dy = _mm_load_pd(t.dy + 4), ra_dy = _mm_load_pd(t.dy + 6);
      const __m128d zw_dx = _mm_load_pd(t.dx), uv_dx = _mm_load_pd(t.dx + 2);
      const __m128d bg_dx = _mm_load_pd(t.dx + 4), ra_dx = _mm_load_pd(t.dx + 6);
      const RowSteps steps(t);
      const __m128 step = _mm_load_ps(steps.step);
      const __m128i dc = _mm_load_si128(reinterpret_cast<const __m128i*>(steps.dcolour));
      for (int32_t y = first; y < last; ++y) {
        int64_t l, r;
        rows.Columns(y, &l, &r);
        const int64_t lt = l > clip.x0 ? l : clip.x0, rt = r < clip.x1 ? r : clip.x1;
        if (lt >= rt) continue;
        const __m128d down = _mm_set1_pd(static_cast<double>(y - t.y_begin));
        const __m128d zw = _mm_add_pd(zw0, _mm_mul_pd(zw_dy, down)), uv = _mm_add_pd(uv0, _mm_mul_pd(uv_dy, down));
        const __m128d bg = _mm_add_pd(bg0, _mm_mul_pd(bg_dy, down)), ra = _mm_add_pd(ra0, _mm_mul_pd(ra_dy, down));
        const __m128d x = _mm_set1_pd(static_cast<double>(l));
        __m128 a = _mm_setzero_ps();
        if (kDepth || kTexture)
          a = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(zw, _mm_mul_pd(zw_dx, x))),
                            _mm_cvtpd_ps(_mm_add_pd(uv, _mm_mul_pd(uv_dx, x))));
        const __m128i c = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(bg, _mm_mul_pd(bg_dx, x))),
                                             _mm_cvttpd_epi32(_mm_add_pd(ra, _mm_mul_pd(ra_dx, x))));
        Span(f, y, static_cast<int32_t>(lt), static_cast<int32_t>(rt - lt), static_cast<int32_t>(lt - l), a, step, c,
             dc, &pixels);
      }
    }
    *written += pixels;
  }

  // A single pixel, for lines.
  static void Pixel(const State& st, const raster::Pixel& p, int32_t x, int32_t y, uint32_t* written) {
    const Fixed f(st);
    uint32_t pixels = 0;
    Span(f, y, x, 1, 0, _mm_load_ps(p.attributes), _mm_setzero_ps(),
         _mm_load_si128(reinterpret_cast<const __m128i*>(p.colour)), _mm_setzero_si128(), &pixels);
    *written += pixels;
  }
};

// --- the table ---------------------------------------------------------------------------

constexpr int kTextures = 3, kCombines = 2, kBlends = 2, kDepths = 2, kFormats = 2;

template <size_t I>
constexpr Shader Entry() {
  constexpr int blend = I % kBlends;
  constexpr int combine = (I / kBlends) % kCombines;
  constexpr int texture = (I / (kBlends * kCombines)) % kTextures;
  constexpr int depth = (I / (kBlends * kCombines * kTextures)) % kDepths;
  constexpr int format = I / (kBlends * kCombines * kTextures * kDepths);
  using S = Shade<format == 0 ? 2 : 4, static_cast<DepthPath>(depth), static_cast<TexturePath>(texture),
                  static_cast<CombinePath>(combine), static_cast<BlendPath>(blend)>;
  return Shader{&S::Triangles, &S::Pixel};
}

template <size_t... I>
constexpr std::array<Shader, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
  return {Entry<I>()...};
}

constexpr auto kShaders = MakeTable(std::make_index_sequence<kFormats * kDepths * kTextures * kCombines * kBlends>{});

}  // namespace

Shader RASTER_FIND_SHADER(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                  BlendPath blend) {
  const int format = bytes_per_pixel == 4 ? 1 : 0;
  const size_t index = static_cast<size_t>(
      (((format * kDepths + depth) * kTextures + texture) * kCombines + combine) * kBlends + blend);
  return kShaders[index];
}

}  // namespace raster
