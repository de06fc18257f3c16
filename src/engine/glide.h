// The Glide 2.x call table: the renderer's whole contract with the game.
//
// Every draw, state change, texture download, clear and swap of the game goes
// through GlideTable. Two back ends can fill it (engine/backend3d.h chooses): a
// Glide library loaded at run time (engine/glideload.h), or our own
// implementation of the Glide calls on the Direct3D-like device (engine/d3d/,
// private to the engine). Until one of them is installed every entry does
// nothing and returns 0. Where the back ends differ, the game calls the
// wrappers of engine/glidewrap.h instead.
//
// Entries 0 to 118 are the Glide 2.x calls, in the order both back ends fill
// them; 119 to 122 exist only on the Direct3D back end (they are null under the
// Glide library) and differ from the call whose arguments they take only in the
// depth they give a vertex.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

// --- Glide types ----------------------------------------------------------------

using FxU8 = uint8_t;
using FxI16 = int16_t;
using FxU16 = uint16_t;
using FxI32 = int32_t;
using FxU32 = uint32_t;
using FxBool = int32_t;
using FxFloat = float;

constexpr FxBool FXFALSE = 0;
constexpr FxBool FXTRUE = 1;

using GrColor_t = FxU32;  // 0xAARRGGBB (colour format ARGB)
using GrAlpha_t = FxU8;
using GrFog_t = FxU8;
using GrChipID_t = FxI32;
using GrMipMapId_t = FxI32;
// Enumerated Glide arguments: all plain 32-bit integers.
using GrAlphaBlendFnc_t = FxI32;
using GrAlphaSource_t = FxI32;
using GrAspectRatio_t = FxI32;
using GrBuffer_t = FxI32;
using GrChromakeyMode_t = FxI32;
using GrCmpFnc_t = FxI32;
using GrColorCombineFnc_t = FxI32;
using GrColorFormat_t = FxI32;
using GrCombineFactor_t = FxI32;
using GrCombineFunction_t = FxI32;
using GrCombineLocal_t = FxI32;
using GrCombineOther_t = FxI32;
using GrCullMode_t = FxI32;
using GrDepthBufferMode_t = FxI32;
using GrDitherMode_t = FxI32;
using GrFogMode_t = FxI32;
using GrHint_t = FxI32;
using GrLfbSrcFmt_t = FxI32;
using GrLfbWriteMode_t = FxI32;
using GrLock_t = FxI32;
using GrLOD_t = FxI32;
using GrMipMapMode_t = FxI32;
using GrNCCTable_t = FxI32;
using GrOriginLocation_t = FxI32;
using GrScreenRefresh_t = FxI32;
using GrScreenResolution_t = FxI32;
using GrTexBaseRange_t = FxI32;
using GrTexTable_t = FxI32;
using GrTextureClampMode_t = FxI32;
using GrTextureCombineFnc_t = FxI32;
using GrTextureFilterMode_t = FxI32;
using GrTextureFormat_t = FxI32;

// The Glide vertex: 60 bytes, fifteen floats.
struct GrTmuVertex {
  float sow, tow;  // texel coordinates (0..256 across a page) times oow
  float oow;       // unused by the game
};
struct GrVertex {
  float x, y;  // screen position in pixels
  float z;     // unused (depth comes from oow)
  float r, g, b;  // colour, 0..255 each
  float ooz;   // unused
  float a;     // unused
  float oow;   // 1/w: 1.0 for 2D under the Glide library, 1/64 under Direct3D
  GrTmuVertex tmuvtx[2];  // the first texture unit; the second is unused
};
static_assert(sizeof(GrVertex) == 60);
static_assert(offsetof(GrVertex, oow) == 32);
static_assert(offsetof(GrVertex, tmuvtx) == 36);

// A texture description. The game always describes one 256 x 256 level:
// smallLod = largeLod = GR_LOD_256, aspectRatio GR_ASPECT_1x1, format
// GR_TEXFMT_P_8 or GR_TEXFMT_ARGB_1555.
struct GrTexInfo {
  GrLOD_t smallLod;
  GrLOD_t largeLod;
  GrAspectRatio_t aspectRatio;
  GrTextureFormat_t format;
  void* data;
};

// What grLfbLock fills.
struct GrLfbInfo_t {
  FxI32 size;  // set by the caller before the lock
  void* lfbPtr;
  FxU32 strideInBytes;
  GrLfbWriteMode_t writeMode;
  GrOriginLocation_t origin;
};

// What grSstQueryHardware fills: one record per board. The layout of the
// board-specific part belongs to the library; the game only reads the result,
// so the record is generously sized for whatever a library writes.
constexpr int GLIDE_MAX_BOARDS = 4;
struct GrTMUConfig_t {
  FxI32 tmuRev;
  FxI32 tmuRam;  // megabytes
};
struct GrVoodooConfig_t {
  FxI32 fbRam;  // megabytes
  FxI32 fbiRev;
  FxI32 nTexelfx;
  FxBool sliDetect;
  GrTMUConfig_t tmuConfig[3];
};
struct GrBoardConfig_t {
  FxI32 type;  // GR_SSTTYPE_*
  union {
    GrVoodooConfig_t VoodooConfig;
    FxU8 reserved[128];
  } sstBoard;
};
struct GrHwConfiguration {
  FxI32 num_sst;
  GrBoardConfig_t SSTs[GLIDE_MAX_BOARDS];
};

// Opaque records of calls the game never makes.
struct GrState { FxU8 pad[512]; };
struct GrSstPerfStats_t { FxU32 pixelsIn, chromaFail, zFuncFail, aFuncFail, pixelsOut; };
struct Gu3dfInfo;
struct GrMipMapInfo;
struct GuNccTable;

// --- Glide constants --------------------------------------------------------------

enum : FxI32 {
  GR_CMP_NEVER = 0, GR_CMP_LESS = 1, GR_CMP_EQUAL = 2, GR_CMP_LEQUAL = 3,
  GR_CMP_GREATER = 4, GR_CMP_NOTEQUAL = 5, GR_CMP_GEQUAL = 6, GR_CMP_ALWAYS = 7,
};
enum : FxI32 {
  GR_BLEND_ZERO = 0, GR_BLEND_SRC_ALPHA = 1, GR_BLEND_SRC_COLOR = 2, GR_BLEND_DST_COLOR = 2,
  GR_BLEND_DST_ALPHA = 3, GR_BLEND_ONE = 4, GR_BLEND_ONE_MINUS_SRC_ALPHA = 5,
  GR_BLEND_ONE_MINUS_SRC_COLOR = 6, GR_BLEND_ONE_MINUS_DST_COLOR = 6,
  GR_BLEND_ONE_MINUS_DST_ALPHA = 7, GR_BLEND_ALPHA_SATURATE = 15, GR_BLEND_PREFOG_COLOR = 15,
};
enum : FxI32 {
  GR_COMBINE_FUNCTION_ZERO = 0, GR_COMBINE_FUNCTION_NONE = 0, GR_COMBINE_FUNCTION_LOCAL = 1,
  GR_COMBINE_FUNCTION_LOCAL_ALPHA = 2, GR_COMBINE_FUNCTION_SCALE_OTHER = 3,
  GR_COMBINE_FUNCTION_BLEND_OTHER = 3, GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL = 4,
  GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA = 5,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL = 6,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL = 7,
  GR_COMBINE_FUNCTION_BLEND = 7,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA = 8,
  GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL = 9, GR_COMBINE_FUNCTION_BLEND_LOCAL = 9,
  GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA = 16,
};
enum : FxI32 {
  GR_COMBINE_FACTOR_ZERO = 0, GR_COMBINE_FACTOR_NONE = 0, GR_COMBINE_FACTOR_LOCAL = 1,
  GR_COMBINE_FACTOR_OTHER_ALPHA = 2, GR_COMBINE_FACTOR_LOCAL_ALPHA = 3,
  GR_COMBINE_FACTOR_TEXTURE_ALPHA = 4, GR_COMBINE_FACTOR_ONE = 8,
  GR_COMBINE_FACTOR_ONE_MINUS_LOCAL = 9, GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA = 10,
  GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA = 11, GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA = 12,
};
enum : FxI32 { GR_COMBINE_LOCAL_ITERATED = 0, GR_COMBINE_LOCAL_CONSTANT = 1, GR_COMBINE_LOCAL_DEPTH = 2 };
enum : FxI32 { GR_COMBINE_OTHER_ITERATED = 0, GR_COMBINE_OTHER_TEXTURE = 1, GR_COMBINE_OTHER_CONSTANT = 2 };
enum : FxI32 { GR_CULL_DISABLE = 0, GR_CULL_NEGATIVE = 1, GR_CULL_POSITIVE = 2 };
enum : FxI32 {
  GR_DEPTHBUFFER_DISABLE = 0, GR_DEPTHBUFFER_ZBUFFER = 1, GR_DEPTHBUFFER_WBUFFER = 2,
  GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS = 3, GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS = 4,
};
enum : FxI32 { GR_DITHER_DISABLE = 0, GR_DITHER_2x2 = 1, GR_DITHER_4x4 = 2 };
enum : FxI32 { GR_FOG_DISABLE = 0, GR_FOG_WITH_ITERATED_ALPHA = 1, GR_FOG_WITH_TABLE = 2 };
constexpr int GR_FOG_TABLE_SIZE = 64;
enum : FxI32 { GR_BUFFER_FRONTBUFFER = 0, GR_BUFFER_BACKBUFFER = 1, GR_BUFFER_AUXBUFFER = 2 };
enum : FxI32 { GR_LFB_READ_ONLY = 0, GR_LFB_WRITE_ONLY = 1 };
enum : FxI32 {
  GR_LFBWRITEMODE_565 = 0, GR_LFBWRITEMODE_555 = 1, GR_LFBWRITEMODE_1555 = 2,
  GR_LFBWRITEMODE_888 = 4, GR_LFBWRITEMODE_8888 = 5, GR_LFBWRITEMODE_ANY = 0xFF,
};
enum : FxI32 { GR_ORIGIN_UPPER_LEFT = 0, GR_ORIGIN_LOWER_LEFT = 1 };
enum : FxI32 { GR_COLORFORMAT_ARGB = 0, GR_COLORFORMAT_ABGR = 1, GR_COLORFORMAT_RGBA = 2, GR_COLORFORMAT_BGRA = 3 };
enum : FxI32 { GR_REFRESH_60Hz = 0 };
enum : FxI32 {
  GR_RESOLUTION_320x200 = 0, GR_RESOLUTION_320x240 = 1, GR_RESOLUTION_400x256 = 2,
  GR_RESOLUTION_512x384 = 3, GR_RESOLUTION_640x200 = 4, GR_RESOLUTION_640x350 = 5,
  GR_RESOLUTION_640x400 = 6, GR_RESOLUTION_640x480 = 7, GR_RESOLUTION_800x600 = 8,
  GR_RESOLUTION_960x720 = 9, GR_RESOLUTION_856x480 = 10, GR_RESOLUTION_512x256 = 11,
  GR_RESOLUTION_1024x768 = 12, GR_RESOLUTION_1280x1024 = 13, GR_RESOLUTION_1600x1200 = 14,
  GR_RESOLUTION_400x300 = 15, GR_RESOLUTION_NONE = 0xFF,
};
enum : FxI32 {
  GR_TEXFMT_RGB_332 = 0, GR_TEXFMT_YIQ_422 = 1, GR_TEXFMT_ALPHA_8 = 2, GR_TEXFMT_INTENSITY_8 = 3,
  GR_TEXFMT_ALPHA_INTENSITY_44 = 4, GR_TEXFMT_P_8 = 5, GR_TEXFMT_ARGB_8332 = 8,
  GR_TEXFMT_AYIQ_8422 = 9, GR_TEXFMT_RGB_565 = 10, GR_TEXFMT_ARGB_1555 = 11,
  GR_TEXFMT_ARGB_4444 = 12, GR_TEXFMT_ALPHA_INTENSITY_88 = 13, GR_TEXFMT_AP_88 = 14,
};
enum : FxI32 {
  GR_LOD_256 = 0, GR_LOD_128 = 1, GR_LOD_64 = 2, GR_LOD_32 = 3, GR_LOD_16 = 4,
  GR_LOD_8 = 5, GR_LOD_4 = 6, GR_LOD_2 = 7, GR_LOD_1 = 8,
};
enum : FxI32 {
  GR_ASPECT_8x1 = 0, GR_ASPECT_4x1 = 1, GR_ASPECT_2x1 = 2, GR_ASPECT_1x1 = 3,
  GR_ASPECT_1x2 = 4, GR_ASPECT_1x4 = 5, GR_ASPECT_1x8 = 6,
};
enum : FxI32 { GR_TEXTABLE_NCC0 = 0, GR_TEXTABLE_NCC1 = 1, GR_TEXTABLE_PALETTE = 2 };
enum : FxI32 { GR_TEXTUREFILTER_POINT_SAMPLED = 0, GR_TEXTUREFILTER_BILINEAR = 1 };
enum : FxI32 { GR_TEXTURECLAMP_WRAP = 0, GR_TEXTURECLAMP_CLAMP = 1 };
enum : FxI32 {
  GR_TEXTURECOMBINE_ZERO = 0, GR_TEXTURECOMBINE_DECAL = 1, GR_TEXTURECOMBINE_OTHER = 2,
  GR_TEXTURECOMBINE_ADD = 3, GR_TEXTURECOMBINE_MULTIPLY = 4, GR_TEXTURECOMBINE_SUBTRACT = 5,
  GR_TEXTURECOMBINE_ONE = 10,
};
enum : FxI32 { GR_MIPMAP_DISABLE = 0, GR_MIPMAP_NEAREST = 1, GR_MIPMAP_NEAREST_DITHER = 2 };
enum : FxU32 { GR_MIPMAPLEVELMASK_EVEN = 1, GR_MIPMAPLEVELMASK_ODD = 2, GR_MIPMAPLEVELMASK_BOTH = 3 };
enum : FxI32 { GR_TMU0 = 0, GR_TMU1 = 1, GR_TMU2 = 2 };
enum : FxU32 { GR_CONTROL_ACTIVATE = 1, GR_CONTROL_DEACTIVATE = 2, GR_CONTROL_RESIZE = 3, GR_CONTROL_MOVE = 4 };
enum : FxI32 { GR_SSTTYPE_VOODOO = 0, GR_SSTTYPE_SST96 = 1, GR_SSTTYPE_AT3D = 2, GR_SSTTYPE_Voodoo2 = 3 };

// --- the call table ---------------------------------------------------------------
//
// One entry per Glide call. "unused": the game never makes the call. The
// Direct3D back end's answer to each call is in engine/d3d/.

struct GlideCallTable {
  void (*grAADrawLine)(const GrVertex* va, const GrVertex* vb);                    // 0 unused
  void (*grAADrawPoint)(const GrVertex* p);                                        // 1 unused
  void (*grAADrawPolygon)(int nverts, const int ilist[], const GrVertex vlist[]);  // 2 unused
  void (*grAADrawPolygonVertexList)(int nverts, const GrVertex vlist[]);           // 3 unused
  void (*grAADrawTriangle)(const GrVertex* a, const GrVertex* b, const GrVertex* c,
                           FxBool ab_aa, FxBool bc_aa, FxBool ca_aa);               // 4 unused
  // 5: how a drawn pixel mixes with the frame buffer (GR_BLEND_* factors).
  void (*grAlphaBlendFunction)(GrAlphaBlendFnc_t rgb_sf, GrAlphaBlendFnc_t rgb_df,
                               GrAlphaBlendFnc_t alpha_sf, GrAlphaBlendFnc_t alpha_df);
  // 6: where a pixel's alpha comes from.
  void (*grAlphaCombine)(GrCombineFunction_t function, GrCombineFactor_t factor,
                         GrCombineLocal_t local, GrCombineOther_t other, FxBool invert);
  void (*grAlphaControlsITRGBLighting)(FxBool enable);                 // 7 unused
  void (*grAlphaTestFunction)(GrCmpFnc_t function);                    // 8: alpha test compare
  void (*grAlphaTestReferenceValue)(GrAlpha_t value);                  // 9: alpha test reference
  // 10: clears the clip window of the back buffer to colour and depth.
  void (*grBufferClear)(GrColor_t color, GrAlpha_t alpha, FxU16 depth);
  int (*grBufferNumPending)();                                         // 11 unused
  void (*grBufferSwap)(int swap_interval);                             // 12: shows the back buffer
  void (*grCheckForRoom)(FxI32 n);                                     // 13 unused
  void (*grChromakeyMode)(GrChromakeyMode_t mode);                     // 14 unused
  void (*grChromakeyValue)(GrColor_t value);                           // 15 unused
  // 16: drawing is clipped to minx..maxx-1, miny..maxy-1.
  void (*grClipWindow)(FxU32 minx, FxU32 miny, FxU32 maxx, FxU32 maxy);
  // 17: where a pixel's colour comes from (iterated, texture, constant).
  void (*grColorCombine)(GrCombineFunction_t function, GrCombineFactor_t factor,
                         GrCombineLocal_t local, GrCombineOther_t other, FxBool invert);
  void (*grColorMask)(FxBool rgb, FxBool alpha);                       // 18: colour writes on/off
  void (*grConstantColorValue4)(float a, float r, float g, float b);   // 19 unused
  void (*grConstantColorValue)(GrColor_t value);                       // 20: the constant colour
  void (*grCullMode)(GrCullMode_t mode);                               // 21: back-face culling
  void (*grDepthBiasLevel)(FxI16 level);                               // 22: depth bias
  void (*grDepthBufferFunction)(GrCmpFnc_t function);                  // 23: depth compare
  void (*grDepthBufferMode)(GrDepthBufferMode_t mode);                 // 24: depth buffer on/off
  void (*grDepthMask)(FxBool mask);                                    // 25: depth writes on/off
  void (*grDisableAllEffects)();                                       // 26 unused
  void (*grDitherMode)(GrDitherMode_t mode);                           // 27 unused
  void (*grDrawLine)(const GrVertex* v1, const GrVertex* v2);          // 28: one line
  void (*grDrawPlanarPolygon)(int nverts, const int ilist[], const GrVertex vlist[]);  // 29 unused
  void (*grDrawPlanarPolygonVertexList)(int nverts, const GrVertex vlist[]);           // 30 unused
  void (*grDrawPoint)(const GrVertex* pt);                                             // 31 unused
  void (*grDrawPolygon)(int nverts, const int ilist[], const GrVertex vlist[]);        // 32 unused
  void (*grDrawPolygonVertexList)(int nverts, const GrVertex vlist[]);  // 33: a convex polygon (a quad)
  void (*grDrawTriangle)(const GrVertex* a, const GrVertex* b, const GrVertex* c);  // 34: one triangle
  void (*grFogColorValue)(GrColor_t fogcolor);                         // 35: fog colour
  void (*grFogMode)(GrFogMode_t mode);                                 // 36: fog on/off
  void (*grFogTable)(const GrFog_t ft[GR_FOG_TABLE_SIZE]);             // 37: fog density table
  void (*grGammaCorrectionValue)(float value);                         // 38 unused
  void (*grGlideGetState)(GrState* state);                             // 39 unused
  void (*grGlideGetVersion)(char version[80]);                         // 40 unused
  void (*grGlideSetState)(const GrState* state);                       // 41 unused
  void (*grGlideShamelessPlug)(FxBool on);                             // 42 unused
  void (*grHints)(GrHint_t hintType, FxU32 hintMask);                  // 43 unused
  void (*grLfbConstantAlpha)(GrAlpha_t alpha);                         // 44 unused
  void (*grLfbConstantDepth)(FxU16 depth);                             // 45: depth of frame-buffer writes
  // 46: direct access to a colour buffer; FXTRUE with `info` filled.
  FxBool (*grLfbLock)(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t writeMode,
                      GrOriginLocation_t origin, FxBool pixelPipeline, GrLfbInfo_t* info);
  FxBool (*grLfbReadRegion)(GrBuffer_t src_buffer, FxU32 src_x, FxU32 src_y, FxU32 src_width,
                            FxU32 src_height, FxU32 dst_stride, void* dst_data);  // 47 unused
  FxBool (*grLfbUnlock)(GrLock_t type, GrBuffer_t buffer);             // 48: ends a grLfbLock
  void (*grLfbWriteColorFormat)(GrColorFormat_t colorFormat);          // 49 unused
  void (*grLfbWriteColorSwizzle)(FxBool swizzleBytes, FxBool swapWords);  // 50 unused
  FxBool (*grLfbWriteRegion)(GrBuffer_t dst_buffer, FxU32 dst_x, FxU32 dst_y, GrLfbSrcFmt_t src_format,
                             FxU32 src_width, FxU32 src_height, FxI32 src_stride,
                             void* src_data);                          // 51 unused
  void (*grRenderBuffer)(GrBuffer_t buffer);                           // 52 unused
  void (*grResetTriStats)();                                           // 53 unused
  void (*grSplash)(float x, float y, float width, float height, FxU32 frame);  // 54 unused
  void (*grSstIdle)();                                                 // 55: waits for the board
  FxBool (*grSstIsBusy)();                                             // 56 unused
  void (*grSstOrigin)(GrOriginLocation_t origin);                      // 57 unused
  void (*grSstPerfStats)(GrSstPerfStats_t* pStats);                    // 58: pixel counters
  FxBool (*grSstQueryBoards)(GrHwConfiguration* hwConfig);             // 59 unused
  void (*grSstResetPerfStats)();                                       // 60: clears the counters
  FxU32 (*grSstScreenHeight)();                                        // 61 unused
  FxU32 (*grSstScreenWidth)();                                         // 62 unused
  void (*grSstSelect)(int which_sst);                                  // 63: chooses the board
  FxU32 (*grSstStatus)();                                              // 64 unused
  FxBool (*grSstVRetraceOn)();                                         // 65 unused
  FxU32 (*grSstVideoLine)();                                           // 66 unused
  FxU32 (*grTexCalcMemRequired)(GrLOD_t lodmin, GrLOD_t lodmax, GrAspectRatio_t aspect,
                                GrTextureFormat_t fmt);                // 67 unused
  void (*grTexClampMode)(GrChipID_t tmu, GrTextureClampMode_t s_clampmode,
                         GrTextureClampMode_t t_clampmode);            // 68 unused
  void (*grTexCombine)(GrChipID_t tmu, GrCombineFunction_t rgb_function, GrCombineFactor_t rgb_factor,
                       GrCombineFunction_t alpha_function, GrCombineFactor_t alpha_factor,
                       FxBool rgb_invert, FxBool alpha_invert);        // 69 unused
  void (*grTexCombineFunction)(GrChipID_t tmu, GrTextureCombineFnc_t fnc);  // 70: texture unit output
  void (*grTexDetailControl)(GrChipID_t tmu, int lod_bias, FxU8 detail_scale,
                             float detail_max);                        // 71 unused
  // 72: copies a texture into texture memory at `startAddress`.
  void (*grTexDownloadMipMap)(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info);
  void (*grTexDownloadMipMapLevel)(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod, GrLOD_t largeLod,
                                   GrAspectRatio_t aspectRatio, GrTextureFormat_t format,
                                   FxU32 evenOdd, void* data);         // 73 unused
  void (*grTexDownloadMipMapLevelPartial)(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod,
                                          GrLOD_t largeLod, GrAspectRatio_t aspectRatio,
                                          GrTextureFormat_t format, FxU32 evenOdd, void* data,
                                          int start, int end);         // 74 unused
  // 75: the palette of 8-bit textures (GR_TEXTABLE_PALETTE: 256 x 0x00RRGGBB).
  void (*grTexDownloadTable)(GrChipID_t tmu, GrTexTable_t type, void* data);
  void (*grTexDownloadTablePartial)(GrChipID_t tmu, GrTexTable_t type, void* data, int start,
                                    int end);                          // 76 unused
  // 77: point or bilinear sampling.
  void (*grTexFilterMode)(GrChipID_t tmu, GrTextureFilterMode_t minfilter_mode,
                          GrTextureFilterMode_t magfilter_mode);
  void (*grTexLodBiasValue)(GrChipID_t tmu, float bias);               // 78 unused
  FxU32 (*grTexMaxAddress)(GrChipID_t tmu);                            // 79: top of texture memory
  FxU32 (*grTexMinAddress)(GrChipID_t tmu);                            // 80: bottom of texture memory
  void (*grTexMipMapMode)(GrChipID_t tmu, GrMipMapMode_t mode, FxBool lodBlend);  // 81 unused
  void (*grTexMultibase)(GrChipID_t tmu, FxBool enable);                          // 82 unused
  void (*grTexMultibaseAddress)(GrChipID_t tmu, GrTexBaseRange_t range, FxU32 startAddress,
                                FxU32 evenOdd, GrTexInfo* info);       // 83 unused
  void (*grTexNCCTable)(GrChipID_t tmu, GrNCCTable_t table);           // 84 unused
  // 85: the texture that following triangles sample.
  void (*grTexSource)(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info);
  FxU32 (*grTexTextureMemRequired)(FxU32 evenOdd, GrTexInfo* info);    // 86 unused
  void (*grTriStats)(FxU32* trisProcessed, FxU32* trisDrawn);          // 87 unused
  FxBool (*gu3dfGetInfo)(const char* filename, Gu3dfInfo* info);       // 88 unused
  FxBool (*gu3dfLoad)(const char* filename, Gu3dfInfo* data);          // 89 unused
  void (*guAADrawTriangleWithClip)(const GrVertex* a, const GrVertex* b, const GrVertex* c);  // 90 unused
  void (*guAlphaSource)(GrAlphaSource_t mode);                                  // 91 unused
  void (*guColorCombineFunction)(GrColorCombineFnc_t fnc);                      // 92 unused
  void (*guDrawPolygonVertexListWithClip)(int nverts, const GrVertex vlist[]);  // 93 unused
  // 94: one triangle, clipped to the clip window.
  void (*guDrawTriangleWithClip)(const GrVertex* a, const GrVertex* b, const GrVertex* c);
  int (*guEncodeRLE16)(void* dst, void* src, FxU32 width, FxU32 height);  // 95 unused
  FxU32 (*guEndianSwapBytes)(FxU32 value);                             // 96 unused
  FxU16 (*guEndianSwapWords)(FxU32 value);                             // 97 unused
  void (*guFogGenerateExp2)(GrFog_t fogtable[], float density);        // 98 unused
  void (*guFogGenerateExp)(GrFog_t fogtable[], float density);         // 99: fills an exponential fog table
  void (*guFogGenerateLinear)(GrFog_t fogtable[], float nearZ, float farZ);  // 100 unused
  float (*guFogTableIndexToW)(int i);                                  // 101 unused
  GrMipMapId_t (*guTexAllocateMemory)(GrChipID_t tmu, FxU8 odd_even_mask, int width, int height,
                                      GrTextureFormat_t fmt, GrMipMapMode_t mm_mode,
                                      GrLOD_t smallest_lod, GrLOD_t largest_lod, GrAspectRatio_t aspect,
                                      GrTextureClampMode_t s_clamp_mode,
                                      GrTextureClampMode_t t_clamp_mode,
                                      GrTextureFilterMode_t minfilter_mode,
                                      GrTextureFilterMode_t magfilter_mode, float lod_bias,
                                      FxBool trilinear);               // 102 unused
  FxBool (*guTexChangeAttributes)(GrMipMapId_t mmid, int width, int height, GrTextureFormat_t fmt,
                                  GrMipMapMode_t mm_mode, GrLOD_t smallest_lod, GrLOD_t largest_lod,
                                  GrAspectRatio_t aspect, GrTextureClampMode_t s_clamp_mode,
                                  GrTextureClampMode_t t_clamp_mode,
                                  GrTextureFilterMode_t minFilterMode,
                                  GrTextureFilterMode_t magFilterMode);  // 103 unused
  void (*guTexCombineFunction)(GrChipID_t tmu, GrTextureCombineFnc_t fnc);  // 104 unused
  FxU16* (*guTexCreateColorMipMap)();                                  // 105 unused
  void (*guTexDownloadMipMap)(GrMipMapId_t mmid, const void* src, const GuNccTable* nccTable);  // 106 unused
  void (*guTexDownloadMipMapLevel)(GrMipMapId_t mmid, GrLOD_t lod, const void** src);  // 107 unused
  GrMipMapId_t (*guTexGetCurrentMipMap)(GrChipID_t tmu);               // 108 unused
  GrMipMapInfo* (*guTexGetMipMapInfo)(GrMipMapId_t mmid);              // 109 unused
  FxU32 (*guTexMemQueryAvail)(GrChipID_t tmu);                         // 110 unused
  void (*guTexMemReset)();                                             // 111 unused
  void (*guTexSource)(GrMipMapId_t id);                                // 112 unused
  void (*grGlideInit)();                                               // 113: starts the library
  void (*grGlideShutdown)();                                           // 114: closes the window, stops
  FxBool (*grSstQueryHardware)(GrHwConfiguration* hwconfig);           // 115: FXTRUE when a board exists
  // 116: opens the 3D screen (resolution GR_RESOLUTION_NONE: in the window); FXTRUE when open.
  FxBool (*grSstWinOpen)(WindowHandle hWnd, GrScreenResolution_t screen_resolution,
                         GrScreenRefresh_t refresh_rate, GrColorFormat_t color_format,
                         GrOriginLocation_t origin_location, int nColBuffers, int nAuxBuffers);
  void (*grSstWinClose)();                                             // 117: closes the 3D screen
  FxBool (*grSstControl)(FxU32 code);                                  // 118: GR_CONTROL_*; FXFALSE closes
  // Direct3D only (null under the Glide library): as 28, 33, 34 and 94 with the variant depth.
  void (*DrawLineDepthVariant)(const GrVertex* v1, const GrVertex* v2);                       // 119 unused
  void (*DrawVertexListDepthVariant)(int nverts, const GrVertex vlist[]);                     // 120 unused
  void (*DrawTriangleDepthVariant)(const GrVertex* a, const GrVertex* b, const GrVertex* c);  // 121
  void (*DrawClippedTriangleDepthVariant)(const GrVertex* a, const GrVertex* b,
                                          const GrVertex* c);                                 // 122
};

constexpr int GLIDE_TABLE_SIZE = 123;
constexpr int GLIDE_LIBRARY_CALLS = 119;  // entries 0..118 come from a Glide library
static_assert(sizeof(GlideCallTable) == GLIDE_TABLE_SIZE * sizeof(void (*)()));

extern GlideCallTable GlideTable;
// Every entry back to doing nothing and returning 0, as before any back end filled it.
void ResetGlideTable();

// The Glide calls in table order with the byte size of their arguments (the
// decorated export name is "_" name "@" bytes), for code that walks the table.
// X(name, bytes, called): `called` is 1 for the calls the game makes.
#define GLIDE_LIBRARY_CALL_LIST(X)                                                              \
  X(grAADrawLine, 8, 0) X(grAADrawPoint, 4, 0) X(grAADrawPolygon, 12, 0)                         \
  X(grAADrawPolygonVertexList, 8, 0) X(grAADrawTriangle, 24, 0) X(grAlphaBlendFunction, 16, 1)   \
  X(grAlphaCombine, 20, 1) X(grAlphaControlsITRGBLighting, 4, 0) X(grAlphaTestFunction, 4, 1)    \
  X(grAlphaTestReferenceValue, 4, 1) X(grBufferClear, 12, 1) X(grBufferNumPending, 0, 0)         \
  X(grBufferSwap, 4, 1) X(grCheckForRoom, 4, 0) X(grChromakeyMode, 4, 0)                         \
  X(grChromakeyValue, 4, 0) X(grClipWindow, 16, 1) X(grColorCombine, 20, 1)                      \
  X(grColorMask, 8, 1) X(grConstantColorValue4, 16, 0) X(grConstantColorValue, 4, 1)             \
  X(grCullMode, 4, 1) X(grDepthBiasLevel, 4, 1) X(grDepthBufferFunction, 4, 1)                   \
  X(grDepthBufferMode, 4, 1) X(grDepthMask, 4, 1) X(grDisableAllEffects, 0, 0)                   \
  X(grDitherMode, 4, 0) X(grDrawLine, 8, 1) X(grDrawPlanarPolygon, 12, 0)                        \
  X(grDrawPlanarPolygonVertexList, 8, 0) X(grDrawPoint, 4, 0) X(grDrawPolygon, 12, 0)            \
  X(grDrawPolygonVertexList, 8, 1) X(grDrawTriangle, 12, 1) X(grFogColorValue, 4, 1)             \
  X(grFogMode, 4, 1) X(grFogTable, 4, 1) X(grGammaCorrectionValue, 4, 0)                         \
  X(grGlideGetState, 4, 0) X(grGlideGetVersion, 4, 0) X(grGlideSetState, 4, 0)                   \
  X(grGlideShamelessPlug, 4, 0) X(grHints, 8, 0) X(grLfbConstantAlpha, 4, 0)                     \
  X(grLfbConstantDepth, 4, 1) X(grLfbLock, 24, 1) X(grLfbReadRegion, 28, 0)                      \
  X(grLfbUnlock, 8, 1) X(grLfbWriteColorFormat, 4, 0) X(grLfbWriteColorSwizzle, 8, 0)            \
  X(grLfbWriteRegion, 32, 0) X(grRenderBuffer, 4, 0) X(grResetTriStats, 0, 0)                    \
  X(grSplash, 20, 0) X(grSstIdle, 0, 1) X(grSstIsBusy, 0, 0) X(grSstOrigin, 4, 0)                \
  X(grSstPerfStats, 4, 1) X(grSstQueryBoards, 4, 0) X(grSstResetPerfStats, 0, 1)                 \
  X(grSstScreenHeight, 0, 0) X(grSstScreenWidth, 0, 0) X(grSstSelect, 4, 1)                      \
  X(grSstStatus, 0, 0) X(grSstVRetraceOn, 0, 0) X(grSstVideoLine, 0, 0)                          \
  X(grTexCalcMemRequired, 16, 0) X(grTexClampMode, 12, 0) X(grTexCombine, 28, 0)                 \
  X(grTexCombineFunction, 8, 1) X(grTexDetailControl, 16, 0) X(grTexDownloadMipMap, 16, 1)       \
  X(grTexDownloadMipMapLevel, 32, 0) X(grTexDownloadMipMapLevelPartial, 40, 0)                   \
  X(grTexDownloadTable, 12, 1) X(grTexDownloadTablePartial, 20, 0) X(grTexFilterMode, 12, 1)     \
  X(grTexLodBiasValue, 8, 0) X(grTexMaxAddress, 4, 1) X(grTexMinAddress, 4, 1)                   \
  X(grTexMipMapMode, 12, 0) X(grTexMultibase, 8, 0) X(grTexMultibaseAddress, 20, 0)              \
  X(grTexNCCTable, 8, 0) X(grTexSource, 16, 1) X(grTexTextureMemRequired, 8, 0)                  \
  X(grTriStats, 8, 0) X(gu3dfGetInfo, 8, 0) X(gu3dfLoad, 8, 0)                                   \
  X(guAADrawTriangleWithClip, 12, 0) X(guAlphaSource, 4, 0) X(guColorCombineFunction, 4, 0)      \
  X(guDrawPolygonVertexListWithClip, 8, 0) X(guDrawTriangleWithClip, 12, 1)                      \
  X(guEncodeRLE16, 16, 0) X(guEndianSwapBytes, 4, 0) X(guEndianSwapWords, 4, 0)                  \
  X(guFogGenerateExp2, 8, 0) X(guFogGenerateExp, 8, 1) X(guFogGenerateLinear, 12, 0)             \
  X(guFogTableIndexToW, 4, 0) X(guTexAllocateMemory, 60, 0) X(guTexChangeAttributes, 48, 0)      \
  X(guTexCombineFunction, 8, 0) X(guTexCreateColorMipMap, 0, 0) X(guTexDownloadMipMap, 12, 0)    \
  X(guTexDownloadMipMapLevel, 12, 0) X(guTexGetCurrentMipMap, 4, 0) X(guTexGetMipMapInfo, 4, 0)  \
  X(guTexMemQueryAvail, 4, 0) X(guTexMemReset, 0, 0) X(guTexSource, 4, 0) X(grGlideInit, 0, 1)   \
  X(grGlideShutdown, 0, 1) X(grSstQueryHardware, 4, 1) X(grSstWinOpen, 28, 1)                    \
  X(grSstWinClose, 0, 1) X(grSstControl, 4, 1)

// The four Direct3D-only entries, in table order.
#define GLIDE_DEPTH_VARIANT_LIST(X)                                                   \
  X(DrawLineDepthVariant) X(DrawVertexListDepthVariant) X(DrawTriangleDepthVariant)  \
  X(DrawClippedTriangleDepthVariant)
