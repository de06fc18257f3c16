// The span shaders: one tight loop per combination of target format, depth,
// texture filter, combine and blend, four pixels at a time in SSE2.
//
// Colours travel as 16-bit lanes, two pixels to a register, each pixel blue,
// green, red, alpha in 0..255; depth, 1/w and the texture coordinates as four
// floats, one pixel to a lane. A pixel goes through: the depth test (a group
// whose four pixels all fail stops here, before any texture is read), the
// texture, the stage-0 combine, the alpha test, the blend, the quantising to
// the target with the ordered dither, and the writes of colour and depth.
//
// Every step is integer arithmetic or an IEEE single operation without fused
// multiply-adds, so a pixel's value depends only on the draw's inputs.
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/raster_internal.h"

namespace raster {
namespace {

// round(a * b / 255) for a, b in 0..255, exactly.
inline __m128i Mul8(__m128i a, __m128i b) {
  // The sum is at most 255 * 255 + 128 = 65153, so it fits an unsigned 16-bit lane. The high half
  // of t * 257 then does the division: for 200 * 128, t is 25728 and the result is 100.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The compare is signed, so lanes must stay below 32768; the sum of two channels reaches 510 at
// most.
inline __m128i Min255(__m128i a) { return _mm_min_epi16(a, _mm_set1_epi16(255)); }
inline __m128i Invert(__m128i a) { return _mm_sub_epi16(_mm_set1_epi16(255), a); }

// Each pixel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }

// floor(x) as an integer; NaN and anything beyond +-2^30 are held at +-2^30.
inline __m128i FloorToInt(__m128 x) {
  // _mm_max_ps returns its second operand when either one is NaN, which is what sends NaN to
  // -2^30. With the operands swapped, NaN would pass through.
  x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-1073741824.0f)), _mm_set1_ps(1073741824.0f));
  const __m128i t = _mm_cvttps_epi32(x);
  // The conversion cuts towards zero, so a negative fraction comes out one too high; the compare's
  // all-ones mask is -1 and corrects it. For -1.25, t is -1, -1 > -1.25 holds, and the result is
  // -2.
  return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), x)));
}

// 16-bit lane masks for two pixels: colour channels and alpha.
inline __m128i ColourLanes() { return _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0); }
inline __m128i AlphaLanes() { return _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1); }

// --- the ordered dither ------------------------------------------------------------

// What is added to each 8-bit channel before it is cut to 5 or 6 bits, by row
// and by column: 0..7 for red and blue, 0..3 for green.
struct DitherTable {
  // [row & 3][first column & 3][pixel pair][lane]
  alignas(16) int16_t lanes[4][4][2][8];
};

// Each entry holds four neighbouring columns laid out in advance, so a span that starts at any
// column loads its pattern without a shuffle. Row 1, first column 0, pixel 0 has b = 12, which
// gives 6, 3, 6 for blue, green and red.
constexpr DitherTable MakeDitherTable() {
  constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  DitherTable t{};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int p = 0; p < 4; ++p) {
        const int b = kBayer[y][(x + p) & 3];
        int16_t* lane = &t.lanes[y][x][p / 2][(p % 2) * 4];
        lane[0] = static_cast<int16_t>(b >> 1);
        lane[1] = static_cast<int16_t>(b >> 2);
        lane[2] = static_cast<int16_t>(b >> 1);
        lane[3] = 0;
      }
  return t;
}

constexpr DitherTable kDither = MakeDitherTable();
// Zeros in the same shape, so Pack565 takes the same steps whether or not the draw dithers.
alignas(16) constexpr int16_t kNoDither[2][8] = {};

// --- target pixels -------------------------------------------------------------------

// Four 5-6-5 pixels (the low 64 bits) widened to 8 bits by repeating their top
// bits; alpha reads 255.
inline void Expand565(__m128i px, __m128i* p01, __m128i* p23) {
  // This unpack and the 32-bit one below give each pixel four 16-bit copies, one for each channel
  // to be masked out of.
  const __m128i d = _mm_unpacklo_epi16(px, px);
  const __m128i mask = _mm_setr_epi16(0x001F, 0x07E0, static_cast<int16_t>(0xF800), 0, 0x001F, 0x07E0,
                                      static_cast<int16_t>(0xF800), 0);
  const __m128i up = _mm_setr_epi16(2048, 1, 1, 0, 2048, 1, 1, 0);  // blue to red's place
  // A 5-bit v at the top of its lane gives v * 2048 * 264 >> 16, which is v * 8.25 cut to an
  // integer, the same as (v << 3) | (v >> 2): 16 becomes 132 and 31 becomes 255. Green starts at
  // bit 5, so its factor works out at 4.0625, and 63 becomes 255.
  const __m128i widen = _mm_setr_epi16(264, 8320, 264, 0, 264, 8320, 264, 0);
  const __m128i alpha = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  *p01 = _mm_or_si128(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(_mm_unpacklo_epi32(d, d), mask), up), widen),
                      alpha);
  *p23 = _mm_or_si128(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(_mm_unpackhi_epi32(d, d), mask), up), widen),
                      alpha);
}

// Four pixels to 5-6-5 (the low 64 bits), the dither added first.
inline __m128i Pack565(__m128i p01, __m128i p23, __m128i d01, __m128i d23) {
  // An SSE2 shift moves all lanes by one count, so the high half of a multiply stands in for a
  // separate shift per channel. The zero for alpha drops it.
  const __m128i cut = _mm_setr_epi16(8192, 16384, 8192, 0, 8192, 16384, 8192, 0);  // >> 3, >> 2, >> 3
  const __m128i place = _mm_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0);
  // The clamp must come before the cut: 255 + 7 = 262 would give 32, more than five bits hold, and
  // spill out of the channel's field. The multiply-add leaves two 32-bit parts per pixel, blue +
  // green * 32 and red * 2048.
  const __m128i a = _mm_madd_epi16(_mm_mulhi_epu16(Min255(_mm_add_epi16(p01, d01)), cut), place);
  const __m128i b = _mm_madd_epi16(_mm_mulhi_epu16(Min255(_mm_add_epi16(p23, d23)), cut), place);
  const __m128 low = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 high = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  // SSE2 packs 32-bit lanes only with signed saturation, so the 0..65535 value is moved down by
  // 32768 and its top bit flipped back after the pack. White is 65535, packs as 32767 and returns
  // to 0xFFFF.
  const __m128i sum = _mm_sub_epi32(_mm_add_epi32(_mm_castps_si128(low), _mm_castps_si128(high)),
                                    _mm_set1_epi32(32768));
  return _mm_xor_si128(_mm_packs_epi32(sum, sum), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

// --- texture samplers ------------------------------------------------------------------

inline void TexelOffsets(const Texture& tx, __m128i iu, __m128i iv, int32_t* out) {
  // row * (width + 1) + column
  const __m128i row = _mm_add_epi32(_mm_sll_epi32(iv, _mm_cvtsi32_si128(tx.width_log2)), iv);
  // With width 8, row 2 and column 5 this is 16 + 2 + 5 = 23. It holds only while width equals 1
  // << width_log2.
  _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(row, iu));
}

// The nearest texel: floor(u * width), wrapped.
inline void SamplePoint(const Texture& tx, __m128 u, __m128 v, __m128i* t01, __m128i* t23) {
  // Masking wraps only when the size is a power of two. It also wraps negative columns, since they
  // are two's complement: -1 & 7 is 7, the last column.
  const __m128i iu = _mm_and_si128(FloorToInt(_mm_mul_ps(u, _mm_set1_ps(static_cast<float>(tx.width)))),
                                   _mm_set1_epi32(tx.width - 1));
  const __m128i iv = _mm_and_si128(FloorToInt(_mm_mul_ps(v, _mm_set1_ps(static_cast<float>(tx.height)))),
                                   _mm_set1_epi32(tx.height - 1));
  alignas(16) int32_t o[4];
  TexelOffsets(tx, iu, iv, o);
  const uint32_t* t = tx.texels;
  // SSE2 has no gather, so the offsets go through memory and the texels are read one by one.
  const __m128i px = _mm_setr_epi32(static_cast<int32_t>(t[o[0]]), static_cast<int32_t>(t[o[1]]),
                                    static_cast<int32_t>(t[o[2]]), static_cast<int32_t>(t[o[3]]));
  const __m128i zero = _mm_setzero_si128();
  *t01 = _mm_unpacklo_epi8(px, zero);
  *t23 = _mm_unpackhi_epi8(px, zero);
}

// One pixel's two columns, each mixed down its 2 texels by the row weight:
// (top * (256 - fy) + bottom * fy) >> 8, as 32-bit lanes.
template <int P>
inline void MixColumns(const uint32_t* t, int32_t offset, int32_t stride, __m128i wy, __m128i* left,
                       __m128i* right) {
  // Eight bytes hold the texel and its right neighbour. Neither this load nor the one below wraps,
  // so the last column and row reach column `width` and row `height`. The texel array needs that
  // extra column and row, repeating the first ones if the filter is to wrap without a seam.
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + offset));
  const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + offset + stride));
  // Interleaving puts each channel's top and bottom bytes side by side, in the order of the weight
  // pair. With 100 above 200 and fy 64, the sum is 19200 + 12800, and >> 8 gives 125.
  const __m128i pairs = _mm_unpacklo_epi8(top, bottom);
  const __m128i zero = _mm_setzero_si128();
  // P * 0x55 repeats the two-bit lane number P four times, so pixel P's weight pair fills the
  // register.
  const __m128i w = _mm_shuffle_epi32(wy, P * 0x55);
  *left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), w), 8);
  *right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), w), 8);
}

// Two pixels' columns mixed across by their column weights: (left * (256 - fx) + right * fx) >> 8.
template <int P>
inline __m128i MixRows(__m128i l0, __m128i r0, __m128i l1, __m128i r1, __m128i wx) {
  const __m128i l = _mm_packs_epi32(l0, l1), r = _mm_packs_epi32(r0, r1);
  // The low half belongs to pixel P and the high half to pixel P + 1, so each half takes its own
  // column weights.
  const __m128i a = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(l, r), _mm_shuffle_epi32(wx, P * 0x55)), 8);
  const __m128i b =
      _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(l, r), _mm_shuffle_epi32(wx, (P + 1) * 0x55)), 8);
  return _mm_packs_epi32(a, b);
}

// Bilinear, texel centres at half-integers: the four texels around
// (u * width - 0.5, v * height - 0.5), weighted in 1/256ths.
inline void SampleLinear(const Texture& tx, __m128 u, __m128 v, __m128i* t01, __m128i* t23) {
  const __m128 half = _mm_set1_ps(128.0f);
  // Scaling by 256 leaves the texel number from bit 8 up and the weight in the low eight bits; 128
  // is half a texel. At u = 0, cu is -128: the arithmetic shift gives -1, which wraps to the last
  // column, and fx is 128, so that column and the one after it count half each.
  const __m128i cu = FloorToInt(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(static_cast<float>(tx.width * 256))), half));
  const __m128i cv = FloorToInt(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(static_cast<float>(tx.height * 256))), half));
  const __m128i iu = _mm_and_si128(_mm_srai_epi32(cu, 8), _mm_set1_epi32(tx.width - 1));
  const __m128i iv = _mm_and_si128(_mm_srai_epi32(cv, 8), _mm_set1_epi32(tx.height - 1));
  const __m128i byte = _mm_set1_epi32(255), full = _mm_set1_epi32(256);
  const __m128i fx = _mm_and_si128(cu, byte), fy = _mm_and_si128(cv, byte);
  // Weight pairs (256 - f, f) as two 16-bit halves of each pixel's lane.
  const __m128i wx = _mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(full, fx));
  const __m128i wy = _mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(full, fy));
  alignas(16) int32_t o[4];
  TexelOffsets(tx, iu, iv, o);
  const int32_t stride = tx.width + 1;
  __m128i l0, r0, l1, r1, l2, r2, l3, r3;
  MixColumns<0>(tx.texels, o[0], stride, wy, &l0, &r0);
  MixColumns<1>(tx.texels, o[1], stride, wy, &l1, &r1);
  MixColumns<2>(tx.texels, o[2], stride, wy, &l2, &r2);
  MixColumns<3>(tx.texels, o[3], stride, wy, &l3, &r3);
  *t01 = MixRows<0>(l0, r0, l1, r1, wx);
  *t23 = MixRows<2>(l2, r2, l3, r3, wx);
}

// --- combine and blend -----------------------------------------------------------------

inline __m128i Pick(Source s, __m128i diffuse, __m128i texel, __m128i factor) {
  // The default acts as a factor of one, because Mul8 by 255 returns the other operand unchanged.
  switch (s) {
    case SOURCE_DIFFUSE: return diffuse;
    case SOURCE_TEXTURE: return texel;
    case SOURCE_FACTOR: return factor;
    default: return _mm_set1_epi16(255);
  }
}

// The stage-0 combine for any arguments: X * Y, colour and alpha lanes each from their own source.
inline __m128i CombineAny(const State& st, __m128i diffuse, __m128i texel, __m128i factor) {
  // Both operands are assembled lane by lane first, so a single multiply serves colour and alpha
  // even when they name different sources.
  const __m128i colour = ColourLanes(), alpha = AlphaLanes();
  const __m128i x = _mm_or_si128(_mm_and_si128(Pick(st.colour_x, diffuse, texel, factor), colour),
                                 _mm_and_si128(Pick(st.alpha_x, diffuse, texel, factor), alpha));
  const __m128i y = _mm_or_si128(_mm_and_si128(Pick(st.colour_y, diffuse, texel, factor), colour),
                                 _mm_and_si128(Pick(st.alpha_y, diffuse, texel, factor), alpha));
  return Mul8(x, y);
}

// Factors use the 0..255 scale of Mul8, so 255 means one. Target alpha counts as 255, which makes
// DESTALPHA the same as ONE and its inverse the same as ZERO.
inline __m128i BlendFactor(uint32_t f, __m128i src, __m128i dst) {
  switch (f) {
    case 1: return _mm_setzero_si128();                 // ZERO
    case 3: return src;                                 // SRCCOLOR
    case 4: return Invert(src);                         // INVSRCCOLOR
    case 5: return SpreadAlpha(src);                    // SRCALPHA
    case 6: return Invert(SpreadAlpha(src));            // INVSRCALPHA
    case 8: return _mm_setzero_si128();                 // INVDESTALPHA: targets have no alpha
    case 9: return dst;                                 // DESTCOLOR
    case 10: return Invert(dst);                        // INVDESTCOLOR
    default: return _mm_set1_epi16(255);                // ONE, DESTALPHA
  }
}

// The named cases skip the two factor lookups of the default. Both inputs must already be in
// 0..255, as Mul8 and Invert rely on it.
inline __m128i Blend(const State& st, __m128i src, __m128i dst) {
  switch (st.blend) {
    case BLEND_ADD: return Min255(_mm_add_epi16(src, dst));
    case BLEND_MULTIPLY_ADD: return Min255(_mm_add_epi16(Mul8(src, dst), dst));
    case BLEND_DARKEN: return Mul8(dst, Invert(src));
    case BLEND_SCREEN: return Min255(_mm_add_epi16(src, Mul8(dst, Invert(src))));
    case BLEND_KEEP: return dst;
    // Gives the same result as factors 5 and 6 in the default. Source 200 with alpha 128 over 100
    // is 100 + 50 = 150.
    case BLEND_TRANSLUCENT: {
      const __m128i a = SpreadAlpha(src);
      return Min255(_mm_add_epi16(Mul8(src, a), Mul8(dst, Invert(a))));
    }
    default:
      return Min255(_mm_add_epi16(Mul8(src, BlendFactor(st.src_blend, src, dst)),
                                  Mul8(dst, BlendFactor(st.dest_blend, src, dst))));
  }
}

// Two pixels' alpha test as a 16-bit mask over all their lanes.
inline __m128i AlphaPasses(const State& st, __m128i p) {
  // The three state values must be all ones or zero, as each one switches a whole compare on or
  // off. "Greater or equal" sets two of them: with a reference of 128, alpha 128 passes through
  // the equal term.
  const __m128i ref = _mm_set1_epi16(static_cast<int16_t>(st.alpha_ref));
  const __m128i pass = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(p, ref), _mm_set1_epi16(static_cast<int16_t>(st.alpha_less))),
                   _mm_and_si128(_mm_cmpeq_epi16(p, ref), _mm_set1_epi16(static_cast<int16_t>(st.alpha_equal)))),
      _mm_and_si128(_mm_cmpgt_epi16(p, ref), _mm_set1_epi16(static_cast<int16_t>(st.alpha_greater))));
  // The compare ran on the colour lanes too; spreading alpha's verdict overwrites theirs.
  return SpreadAlpha(pass);
}

// --- the shaders ------------------------------------------------------------------------

template <int BPP, DepthPath DP, TexturePath TP, CombinePath CP, BlendPath BP>
struct Shade {
  // These are compile-time constants tested with a plain if, so each branch in Run must still
  // compile for every combination, including those that never take it.
  static constexpr bool kDepth = DP == DEPTH_ON;
  static constexpr bool kTexture = TP != TEXTURE_NONE;

  // Shades n pixels from column x, with the values in `s` taken at that column. It does no
  // clipping of its own, does nothing when n is 0 or less, and adds to *written without resetting
  // it.
  static inline void Run(const State& st, const SpanStart& s, int32_t x, int32_t y, int32_t n, uint32_t* written) {
    const Target& tg = st.target;
    // Widening before the multiply keeps large offsets out of 32-bit overflow. Pitches are in
    // bytes, which is why the depth row is offset before its cast to float.
    uint8_t* const crow = tg.colour + static_cast<ptrdiff_t>(y) * tg.colour_pitch + static_cast<ptrdiff_t>(x) * BPP;
    float* const zrow = kDepth ? reinterpret_cast<float*>(tg.depth + static_cast<ptrdiff_t>(y) * tg.depth_pitch) + x
                               : nullptr;
    const __m128 four = _mm_set1_ps(4.0f);
    // Pixel numbers within the span. Depth, 1/w and the texture coordinates are worked out as
    // start + slope * k for each group, so rounding errors do not pile up along the span.
    __m128 k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);

    __m128 z0{}, dz{}, zless{}, zequal{}, zgreater{}, zalways{};
    if (kDepth) {
      z0 = _mm_set1_ps(s.z);
      dz = _mm_set1_ps(s.dz);
      // Integer masks reused as float bit patterns: all ones lets a compare's result through, zero
      // blocks it.
      zless = _mm_castsi128_ps(_mm_set1_epi32(st.z_less));
      zequal = _mm_castsi128_ps(_mm_set1_epi32(st.z_equal));
      zgreater = _mm_castsi128_ps(_mm_set1_epi32(st.z_greater));
      zalways = _mm_castsi128_ps(_mm_set1_epi32(st.z_always));
    }
    __m128 w0{}, dw{}, uw0{}, duw{}, vw0{}, dvw{};
    if (kTexture) {
      w0 = _mm_set1_ps(s.w);
      dw = _mm_set1_ps(s.dw);
      uw0 = _mm_set1_ps(s.uw);
      duw = _mm_set1_ps(s.duw);
      vw0 = _mm_set1_ps(s.vw);
      dvw = _mm_set1_ps(s.dvw);
    }
    // The first pixel's four channels in 16.16 fixed point. Colour advances by integer addition,
    // which is exact, so it can be carried from group to group. These loads need 16-byte
    // alignment.
    __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(s.colour));
    const __m128i dc1 = _mm_load_si128(reinterpret_cast<const __m128i*>(s.dcolour));
    const __m128i dc2 = _mm_add_epi32(dc1, dc1), dc3 = _mm_add_epi32(dc2, dc1), dc4 = _mm_add_epi32(dc2, dc2);
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(st.keep));
    const __m128i constant = _mm_load_si128(reinterpret_cast<const __m128i*>(st.constant));
    const __m128i factor = _mm_load_si128(reinterpret_cast<const __m128i*>(st.factor));
    // The pattern is tied to the target position, not to the span, so neighbouring spans line up.
    // As i moves in fours, every group starts at the same column modulo 4 and one load serves the
    // whole span.
    const int16_t(*dither)[8] = BPP == 2 && st.dither ? kDither.lanes[y & 3][x & 3] : kNoDither;
    const __m128i dither01 = _mm_load_si128(reinterpret_cast<const __m128i*>(dither[0]));
    const __m128i dither23 = _mm_load_si128(reinterpret_cast<const __m128i*>(dither[1]));
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    uint32_t count = 0;

    // The steps of k and c belong in the loop header: a group dropped by `continue` must still
    // advance them, or later pixels would get the wrong depth and colour.
    for (int32_t i = 0; i < n; i += 4, k = _mm_add_ps(k, four), c = _mm_add_epi32(c, dc4)) {
      const int32_t valid = n - i < 4 ? n - i : 4;
      // With n = 6 the second group has valid = 2, so only lanes 0 and 1 start out set.
      __m128i mask = _mm_cmplt_epi32(lane, _mm_set1_epi32(valid));
      // A group cut short by the span's end works on copies, so nothing past
      // the span is read or written.
      uint8_t* cp = crow + static_cast<ptrdiff_t>(i) * BPP;
      float* zp = kDepth ? zrow + i : nullptr;
      alignas(16) uint8_t ctemp[16];
      alignas(16) float ztemp[4];
      if (valid < 4) {
        // Lanes past `valid` hold no pixel; the mask keeps them out of the tests and the count,
        // and only `valid` pixels are copied back.
        std::memcpy(ctemp, cp, static_cast<size_t>(valid) * BPP);
        cp = ctemp;
        if (kDepth) {
          std::memcpy(ztemp, zp, static_cast<size_t>(valid) * 4);
          zp = ztemp;
        }
      }

      __m128 zc{}, zb{};
      if (kDepth) {
        // max first: a NaN depth becomes 0.
        zc = _mm_min_ps(_mm_max_ps(_mm_add_ps(z0, _mm_mul_ps(dz, k)), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        zb = _mm_loadu_ps(zp);
        // All three compares are false when the stored depth is NaN, so "always" needs a mask of
        // its own and cannot be made from the other three.
        const __m128 pass = _mm_or_ps(_mm_or_ps(_mm_and_ps(_mm_cmplt_ps(zc, zb), zless),
                                                _mm_and_ps(_mm_cmpeq_ps(zc, zb), zequal)),
                                      _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(zc, zb), zgreater), zalways));
        mask = _mm_and_si128(mask, _mm_castps_si128(pass));
        // Nothing has been stored yet, so leaving here needs no copying back, even for a short
        // group.
        if (_mm_movemask_ps(_mm_castsi128_ps(mask)) == 0) continue;
      }

      // Without a texture the texel reads 255 in each lane, which is a factor of one in the
      // generic combine.
      __m128i t01 = top, t23 = top;
      if (kTexture) {
        // The texture coordinates arrive multiplied by 1/w, which is linear across the screen, and
        // dividing by the interpolated 1/w recovers them: 0.25 over 0.5 gives q = 2 and u = 0.5. A
        // divisor of 0 yields infinity or NaN, which FloorToInt holds in range before the wrap.
        const __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(w0, _mm_mul_ps(dw, k)));
        const __m128 u = _mm_mul_ps(_mm_add_ps(uw0, _mm_mul_ps(duw, k)), q);
        const __m128 v = _mm_mul_ps(_mm_add_ps(vw0, _mm_mul_ps(dvw, k)), q);
        if (TP == TEXTURE_POINT) SamplePoint(st.texture, u, v, &t01, &t23);
        else SampleLinear(st.texture, u, v, &t01, &t23);
      }

      // The arithmetic shift drops the fraction and keeps the sign. Interpolation can overshoot,
      // so the clamp that follows brings -3 to 0 and 260 to 255, the range Mul8 needs.
      __m128i d01 = _mm_packs_epi32(_mm_srai_epi32(c, 16), _mm_srai_epi32(_mm_add_epi32(c, dc1), 16));
      __m128i d23 = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(c, dc2), 16), _mm_srai_epi32(_mm_add_epi32(c, dc3), 16));
      d01 = _mm_min_epi16(_mm_max_epi16(d01, zero), top);
      d23 = _mm_min_epi16(_mm_max_epi16(d23, zero), top);

      __m128i p01, p23;
      if (CP == COMBINE_GENERIC) {
        p01 = CombineAny(st, d01, t01, factor);
        p23 = CombineAny(st, d23, t23, factor);
      } else if (kTexture) {
        // OR-ing 255 into diffuse's alpha lane makes it one, so alpha comes from the texel alone
        // while colour is texel * diffuse. Then `keep` clears lanes and `constant` fills them; a
        // kept lane needs a zero constant to stay as computed.
        const __m128i opaque = AlphaLanes();
        p01 = _mm_or_si128(_mm_and_si128(Mul8(t01, _mm_or_si128(d01, _mm_and_si128(opaque, top))), keep), constant);
        p23 = _mm_or_si128(_mm_and_si128(Mul8(t23, _mm_or_si128(d23, _mm_and_si128(opaque, top))), keep), constant);
      } else {
        p01 = _mm_or_si128(_mm_and_si128(d01, keep), constant);
        p23 = _mm_or_si128(_mm_and_si128(d23, keep), constant);
      }

      if (st.alpha_test) {
        // Each verdict covers a pixel's four 16-bit lanes, and the signed pack turns -1 into -1,
        // leaving one 32-bit mask per pixel in the form of the depth mask.
        mask = _mm_and_si128(mask, _mm_packs_epi32(AlphaPasses(st, p01), AlphaPasses(st, p23)));
        if (_mm_movemask_ps(_mm_castsi128_ps(mask)) == 0) continue;
      }

      // A group with all four pixels live and no blending skips reading the target.
      const bool whole = _mm_movemask_ps(_mm_castsi128_ps(mask)) == 0xF;
      if (BPP == 2) {
        __m128i old = zero;
        if (BP == BLEND_ON || !whole) old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
        if (BP == BLEND_ON) {
          __m128i o01, o23;
          Expand565(old, &o01, &o23);
          p01 = Blend(st, p01, o01);
          p23 = Blend(st, p23, o23);
        }
        __m128i px = Pack565(p01, p23, dither01, dither23);
        if (!whole) {
          // Merging happens on packed pixels, so a rejected pixel keeps its exact bits instead of
          // going through the expansion and the dither.
          const __m128i m16 = _mm_packs_epi32(mask, mask);
          px = _mm_or_si128(_mm_and_si128(px, m16), _mm_andnot_si128(m16, old));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
      } else {
        __m128i old = zero;
        if (BP == BLEND_ON || !whole) old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
        if (BP == BLEND_ON) {
          // Target alpha is forced to 255 for the blend, whatever the fourth byte holds, matching
          // what Expand565 returns.
          const __m128i opaque = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
          p01 = Blend(st, p01, _mm_or_si128(_mm_unpacklo_epi8(old, zero), opaque));
          p23 = Blend(st, p23, _mm_or_si128(_mm_unpackhi_epi8(old, zero), opaque));
        }
        // Clearing the alpha lanes writes 0 to the fourth byte of each live pixel.
        const __m128i colour = ColourLanes();
        __m128i px = _mm_packus_epi16(_mm_and_si128(p01, colour), _mm_and_si128(p23, colour));
        if (!whole) px = _mm_or_si128(_mm_and_si128(px, mask), _mm_andnot_si128(mask, old));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), px);
      }
      // Depth waits for the alpha test, so a pixel rejected there leaves no depth behind. What is
      // stored is the clamped value that was compared.
      if (kDepth && st.z_write) {
        const __m128 m = _mm_castsi128_ps(mask);
        _mm_storeu_ps(zp, _mm_or_ps(_mm_and_ps(zc, m), _mm_andnot_ps(m, zb)));
      }
      if (valid < 4) {
        std::memcpy(crow + static_cast<ptrdiff_t>(i) * BPP, ctemp, static_cast<size_t>(valid) * BPP);
        if (kDepth && st.z_write) std::memcpy(zrow + i, ztemp, static_cast<size_t>(valid) * 4);
      }
      // Counts pixels that passed every test; lanes past the span's end were masked out from the
      // start.
      count += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(mask)))));
    }
    *written += count;
  }

  // Entry for a span whose start values are ready; the caller must have cut it to the target.
  static void Span(const State& st, const SpanStart& s, int32_t x, int32_t y, int32_t n, uint32_t* written) {
    Run(st, s, x, y, n, written);
  }

  // The row walk: both edges step exactly, the scissor cuts each span.
  static void Triangle(const State& st, const Setup& t, uint32_t* written) {
    // The edges are copied because they are stepped, while the setup stays const.
    Edge along = t.long_edge;
    // When no rows lie above y_mid the walk starts on the lower edge, as the switch inside the
    // loop may never be reached.
    Edge other = t.y_begin < t.y_mid ? t.upper_edge : t.lower_edge;
    const int64_t x0 = st.target.x0, x1 = st.target.x1;
    SpanStart s;
    // Slopes are the same for the whole triangle and are set once; the start values change with
    // each row.
    s.dz = t.dz;
    s.dw = t.dw;
    s.duw = t.duw;
    s.dvw = t.dvw;
    std::memcpy(s.dcolour, t.dcolour, sizeof s.dcolour);
    for (int32_t y = t.y_begin; y < t.y_end; ++y) {
      // lower_edge is taken up unstepped, so its x must already be right for this row.
      if (y == t.y_mid) other = t.lower_edge;
      int64_t l = t.long_edge_left ? along.x : other.x;
      int64_t r = t.long_edge_left ? other.x : along.x;
      // Spans run from l up to but not including r. The bounds stay 64-bit until after the cut, so
      // far-off edges do not overflow the casts. With l = -3, r = 5 and x0 = 0, five pixels are
      // drawn from column 0.
      if (l < x0) l = x0;
      if (r > x1) r = x1;
      if (l < r) {
        // Called after the cut, so the values belong to the first pixel drawn and not to the edge.
        StartSpan<kDepth, kTexture>(t, static_cast<int32_t>(l), y, &s);
        Run(st, s, static_cast<int32_t>(l), y, static_cast<int32_t>(r - l), written);
      }
      // Both edges step even on rows with nothing to draw, or later rows would be displaced.
      along.Step();
      other.Step();
    }
  }
};

// --- the table ---------------------------------------------------------------------------

constexpr int kTextures = 3, kCombines = 2, kBlends = 2, kDepths = 2, kFormats = 2;

// Splits the index into its choices, with blend changing fastest. Index 29 gives blend 1, combine
// 0, texture 1, depth 0 and format 1. The order must mirror the formula in FindShader.
template <size_t I>
constexpr Shader Entry() {
  constexpr int blend = I % kBlends;
  constexpr int combine = (I / kBlends) % kCombines;
  constexpr int texture = (I / (kBlends * kCombines)) % kTextures;
  constexpr int depth = (I / (kBlends * kCombines * kTextures)) % kDepths;
  constexpr int format = I / (kBlends * kCombines * kTextures * kDepths);
  using S = Shade<format == 0 ? 2 : 4, static_cast<DepthPath>(depth), static_cast<TexturePath>(texture),
                  static_cast<CombinePath>(combine), static_cast<BlendPath>(blend)>;
  return Shader{&S::Triangle, &S::Span};
}

template <size_t... I>
constexpr std::array<Shader, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
  return {Entry<I>()...};
}

// Instantiates all 2 * 2 * 3 * 2 * 2 = 48 shaders, in index order.
constexpr auto kShaders = MakeTable(std::make_index_sequence<kFormats * kDepths * kTextures * kCombines * kBlends>{});

}  // namespace

Shader FindShader(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                  BlendPath blend) {
  // Any size other than 4 selects the 16-bit shaders. The enum values must run from 0 and stay
  // below their counts, or the index would name another shader or leave the table.
  const int format = bytes_per_pixel == 4 ? 1 : 0;
  const size_t index = static_cast<size_t>(
      (((format * kDepths + depth) * kTextures + texture) * kCombines + combine) * kBlends + blend);
  return kShaders[index];
}

}  // namespace raster
