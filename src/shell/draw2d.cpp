/*
 * Draws flat, shaded and textured rectangles and lines through Glide, and writes frames and cell
 * grids as BMP files. The drawing functions settle colour combine and blend mode first, then build
 * vertices with a constant 1/w and hand them to GlideTable. The state caches outlive each call, so
 * a drawer marks a state unknown when the next one must send it again. For a screenshot the front
 * buffer is locked, converted to bottom-up blue, green, red rows, unlocked and then saved. Both
 * BMP writers share the header, padding and finishing helpers, and a file that fails part-way is
 * deleted.
 */
#include "shell/draw2d.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/memory.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "platform/display/pixelformat.h"
#include "platform/files/paths.h"
#include "shell/entry.h"
#include "world/textures.h"

// --- shared state calls ---------------------------------------------------------

float Vertex2DDepth() { return GlideBackEnd() ? 1.0f : 1.0f / 64.0f; }

GrVertex MakeScreenVertex(float x, float y, float r, float g, float b, float oow) {
  GrVertex v{};
  v.x = x;
  v.y = y;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = 255.0f;
  v.oow = oow;
  return v;
}

void SetColorCombine2D(int32_t combine) { SelectColorCombine(combine); }

// With 100 on screen and 50 drawn in a channel, mode 0 gives 50, mode 3 gives 150 and mode 2 gives
// about 80, which is 100 * (1 - 50/255). Mode 1 scales what is on screen by one minus the source
// alpha.
void SetBlendMode2D(int32_t mode) {
  // Source and destination colour factors, then alpha factors, by blend mode.
  static constexpr GrAlphaBlendFnc_t BLENDS[4][4] = {
      {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO},
  };
  // The range test must come before the table lookup. The cache is updated only together with a
  // real call, so it has to match what Glide was last told or a needed change would be skipped.
  if (mode < 0 || mode > 3 || CurrentBlendMode == mode) return;
  const GrAlphaBlendFnc_t* b = BLENDS[mode];
  GlideTable.grAlphaBlendFunction(b[0], b[1], b[2], b[3]);
  CurrentBlendMode = static_cast<uint8_t>(mode);
}

// --- rectangles -------------------------------------------------------------------

namespace {

// Position in final screen pixels and a byte per channel. The callers fill it with brace lists, so
// the field order matters.
struct Corner {
  float x, y;
  uint8_t r, g, b;
};

GrVertex MakeVertex(float x, float y, uint8_t r, uint8_t g, uint8_t b) {
  return MakeScreenVertex(x, y, r, g, b, Vertex2DDepth());
}

GrVertex MakeVertex(const Corner& c) { return MakeVertex(c.x, c.y, c.r, c.g, c.b); }

// 0x123456 splits into 0x12, 0x34 and 0x56; the casts drop the higher bits, so a top byte in the
// colour has no effect.
void SplitColour(uint32_t colour, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = static_cast<uint8_t>(colour >> 16);
  *g = static_cast<uint8_t>(colour >> 8);
  *b = static_cast<uint8_t>(colour);
}

// An untextured rectangle in iterated colour. The one-colour rectangles split
// along (top-left, bottom-right) with their second triangle wound top-left,
// top-right, bottom-right; the shaded ones wind it top-left, bottom-right,
// top-right.
void DrawUntexturedRect(const Corner& topLeft, const Corner& topRight, const Corner& bottomRight,
                        const Corner& bottomLeft, int32_t blend, bool shaded) {
  SetColorCombine2D(COLOR_COMBINE_ITERATED);
  SetBlendMode2D(blend);
  const GrVertex tl = MakeVertex(topLeft), tr = MakeVertex(topRight);
  const GrVertex br = MakeVertex(bottomRight), bl = MakeVertex(bottomLeft);
  // Both triangles share the top-left to bottom-right edge, so with shading the centre is the mean
  // of those two corners: 0 and 200 give 100 there, whatever the other two hold.
  GlideTable.guDrawTriangleWithClip(&tl, &br, &bl);
  if (shaded)
    GlideTable.guDrawTriangleWithClip(&tl, &br, &tr);
  else
    GlideTable.guDrawTriangleWithClip(&tl, &tr, &br);
  // The next textured drawer sends its own combine again.
  CurrentColorCombine = STATE_UNKNOWN;
}

// Gives all four corners the same colour, so that interpolating between them yields a flat fill.
void DrawOneColourRect(float x, float y, float width, float height, uint32_t colour, int32_t blend) {
  uint8_t r, g, b;
  SplitColour(colour, &r, &g, &b);
  const float right = x + width, bottom = y + height;
  DrawUntexturedRect({x, y, r, g, b}, {right, y, r, g, b}, {right, bottom, r, g, b}, {x, bottom, r, g, b}, blend,
                     false);
}

}  // namespace

void DrawFlatRect(float x, float y, float width, float height, uint32_t colour) {
  DrawOneColourRect(x, y, width, height, colour, 0);
}

// Mode 3 adds to what is on screen, so colour 0x000000 leaves the picture unchanged.
void DrawAdditiveRect(float x, float y, float width, float height, uint32_t colour) {
  DrawOneColourRect(x, y, width, height, colour, 3);
}

void DrawShadedRect(float x, float y, float width, float height, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1,
                    uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, uint8_t r3, uint8_t g3,
                    uint8_t b3) {
  // The parameter sets are not in clockwise order, but DrawUntexturedRect takes its corners
  // clockwise from the top left; hence set 3 goes second and set 1 third.
  const float right = x + width, bottom = y + height;
  DrawUntexturedRect({x, y, r0, g0, b0}, {right, y, r3, g3, b3}, {right, bottom, r1, g1, b1},
                     {x, bottom, r2, g2, b2}, 0, true);
}

void DrawShadedRectScaled(float x, float y, float width, float height, uint32_t topLeft, uint32_t topRight,
                          uint32_t bottomRight, uint32_t bottomLeft) {
  // The corners are completed in virtual units before scaling, so that width and height shrink
  // with the view as well as the position.
  Corner c[4] = {{x, y, 0, 0, 0}, {x + width, y, 0, 0, 0}, {x + width, y + height, 0, 0, 0}, {x, y + height, 0, 0, 0}};
  const uint32_t colours[4] = {topLeft, topRight, bottomRight, bottomLeft};
  for (int i = 0; i < 4; ++i) {
    ScaleToScreen(&c[i].x, &c[i].y);
    SplitColour(colours[i], &c[i].r, &c[i].g, &c[i].b);
  }
  DrawUntexturedRect(c[0], c[1], c[2], c[3], 0, true);
}

void ScaleToScreen(float* x, float* y) {
  *x = ((*x / 640.0f - 0.5f) * ViewSize + 0.5f) * static_cast<float>(Screen3DWidth);
  *y = ((*y / 480.0f - 0.5f) * ViewSize + 0.5f) * static_cast<float>(Screen3DHeight);
}

void DrawSpriteRect(float x, float y, float scaleX, float scaleY, const TextureArea* area, uint8_t r, uint8_t g,
                    uint8_t b, int32_t blend) {
  // A page that is not resident would show whatever its old slot holds now.
  if (area == nullptr || !IsTexturePageResident(area->page)) return;
  SetColorCombine2D(COLOR_COMBINE_TEXTURE);
  SetBlendMode2D(blend);
  BindTexturePage(area->page);
  // A negative scale gives a negative size: scaleX -2 on an area 16 wide puts the far edge at x -
  // 32. The texture coordinates keep their order, which is what mirrors the picture.
  const float width = scaleX * static_cast<float>(area->width);
  const float height = scaleY * static_cast<float>(area->height);
  // Half a texel in from every edge, so that no neighbour bleeds in.
  const float k = Vertex2DDepth();
  // Glide takes texture coordinates already multiplied by 1/w, hence the factor k, which must
  // equal the oow of the vertices. An area at x = 32, 16 wide, runs from texel 32.5 to 47.5; with
  // k = 1/64 that is 0.5078125 to 0.7421875.
  const float left = (static_cast<float>(area->x) + 0.5f) * k;
  const float top = (static_cast<float>(area->y) + 0.5f) * k;
  const float right = (static_cast<float>(area->x) + static_cast<float>(area->width) - 0.5f) * k;
  const float bottom = (static_cast<float>(area->y) + static_cast<float>(area->height) - 0.5f) * k;
  // Vertices run clockwise from the top left, and s and t below follow the same order; changing
  // one without the others would twist the image.
  GrVertex v[4] = {MakeVertex(x, y, r, g, b), MakeVertex(x + width, y, r, g, b),
                   MakeVertex(x + width, y + height, r, g, b), MakeVertex(x, y + height, r, g, b)};
  const float s[4] = {left, right, right, left};
  const float t[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    v[i].tmuvtx[0].sow = s[i];
    v[i].tmuvtx[0].tow = t[i];
  }
  GlideTable.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
  GlideTable.guDrawTriangleWithClip(&v[2], &v[3], &v[0]);
}

// --- BMP files ----------------------------------------------------------------------

namespace {

constexpr int32_t BMP_HEADER_SIZE = 54;
constexpr int32_t MAX_SCREENSHOT_SIDE = 8192;
constexpr int32_t MAX_SCREENSHOT_NUMBER = 9999;

int32_t ScreenshotNumber = 0;  // the next number to write; 0 until the first screenshot looks

// Rows of a BMP are padded to whole 4-byte words.
int32_t BmpRowBytes(int32_t width, int32_t bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }

void FillBmpHeader(uint8_t header[BMP_HEADER_SIZE], int32_t width, int32_t height, int32_t bitsPerPixel,
                   int32_t pixelOffset) {
  // The size includes row padding: 5 x 2 pixels at 24 bits need 15 bytes a row, padded to 16, so
  // the image takes 32 bytes and a file with its pixels at offset 54 takes 86.
  const uint32_t image = static_cast<uint32_t>(BmpRowBytes(width, bitsPerPixel / 8)) * static_cast<uint32_t>(height);
  std::memset(header, 0, BMP_HEADER_SIZE);
  header[0] = 'B';
  header[1] = 'M';
  PutLittleEndian(header + 2, static_cast<uint32_t>(pixelOffset) + image, 4);
  PutLittleEndian(header + 10, static_cast<uint32_t>(pixelOffset), 4);
  // From here on it is the 40-byte BMP info header. The positive height declares the bottom row
  // first, the order in which the callers supply rows. Fields left at zero by the memset mean no
  // compression and, at 8 bits, a full palette of 256 entries.
  PutLittleEndian(header + 14, 40, 4);
  PutLittleEndian(header + 18, static_cast<uint32_t>(width), 4);
  PutLittleEndian(header + 22, static_cast<uint32_t>(height), 4);
  PutLittleEndian(header + 26, 1, 2);
  PutLittleEndian(header + 28, static_cast<uint32_t>(bitsPerPixel), 2);
  PutLittleEndian(header + 34, image, 4);
}

// Writes `height` rows of `rowBytes` bytes from `rows`, each padded with zeros.
bool WriteBmpRows(FILE* file, const uint8_t* rows, int32_t rowBytes, int32_t height, int32_t paddedBytes) {
  // Padding to a 4-byte multiple never needs more than 3 bytes, so this array covers every case.
  static const uint8_t zeros[4] = {};
  for (int32_t y = 0; y < height; ++y) {
    if (std::fwrite(rows + static_cast<size_t>(y) * static_cast<size_t>(rowBytes), 1, static_cast<size_t>(rowBytes),
                    file) != static_cast<size_t>(rowBytes))
      return false;
    const size_t pad = static_cast<size_t>(paddedBytes - rowBytes);
    if (pad > 0 && std::fwrite(zeros, 1, pad, file) != pad) return false;
  }
  return true;
}

// FNV-1a over the pixel bytes as they were read (blue, green, red, bottom row first).
uint32_t PixelChecksum(const uint8_t* bytes, int32_t count) {
  // The hash depends on unsigned multiplication wrapping at 32 bits; a signed type would overflow
  // with undefined behaviour.
  uint32_t hash = 2166136261u;
  for (int32_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

bool FileOpensForReading(const char* name) {
  FILE* file = OpenGameFile(name, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The whole file, or nothing: a file that could not be finished is removed.
bool FinishFile(FILE* file, bool written, const char* name) {
  // Closing flushes buffered data, so a full disk may show up only here; that is why its result
  // counts as part of the write.
  if (std::fclose(file) != 0) written = false;
  if (!written) DeleteGameFile(name);
  return written;
}

}  // namespace

void SaveScreenshot() {
  const int32_t width = Screen3DWidth, height = Screen3DHeight;
  // The upper limit also keeps the int32_t size arithmetic in range: 8192 x 8192 x 3 is 201326592
  // bytes.
  if (width <= 0 || height <= 0 || width > MAX_SCREENSHOT_SIDE || height > MAX_SCREENSHOT_SIDE) return;
  char name[32];
  if (ScreenshotNumber == 0) {
    // The first screenshot of the run goes to the first number not yet taken.
    int32_t n = 1;
    for (; n <= MAX_SCREENSHOT_NUMBER; ++n) {
      std::snprintf(name, sizeof name, "PIC_%04d.BMP", n);
      if (!FileOpensForReading(name)) break;
    }
    // If all 9999 names are taken, n ends at 10000 and the next check returns, in this call and in
    // later ones, without probing again.
    ScreenshotNumber = n;
  }
  if (ScreenshotNumber > MAX_SCREENSHOT_NUMBER) return;
  std::snprintf(name, sizeof name, "PIC_%04d.BMP", ScreenshotNumber);

  // Rows are packed without padding in memory, as ReadBackBufferRGB writes them; WriteBmpRows pads
  // them on the way to the file.
  const int32_t rowBytes = width * 3;
  uint8_t* pixels = static_cast<uint8_t*>(ALLOC_MEMORY(rowBytes * height));
  if (pixels == nullptr) return;
  if (!ReadBackBufferRGB(pixels)) {
    FreeMemory(pixels);
    return;
  }
  // Opened only after the frame has been read, so a failed read leaves no empty file behind.
  FILE* file = OpenGameFile(name, "wb");
  if (file == nullptr) {
    FreeMemory(pixels);
    return;
  }
  uint8_t header[BMP_HEADER_SIZE];
  FillBmpHeader(header, width, height, 24, BMP_HEADER_SIZE);
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                 WriteBmpRows(file, pixels, rowBytes, height, BmpRowBytes(width, 3));
  // Must be taken before the buffer is freed; it covers the pixels only, not the header or row
  // padding.
  const uint32_t check = PixelChecksum(pixels, rowBytes * height);
  FreeMemory(pixels);
  if (!FinishFile(file, written, name)) return;
  // The checksum lets a look at the log tell whether a picture shows the frame that was read.
  WriteDebugLogF("SaveScreenshot: %s, %d x %d, pixels %08X", name, width, height, check);
  // Reached only after a complete write, so a failed one tries the same number next time.
  ++ScreenshotNumber;
}

int32_t ConvertLockedPixels(const FrameBufferLock& lock, int32_t width, int32_t height, uint8_t* destination) {
  const int32_t bytes = lock.bitsPerPixel / 8;
  // Whole bytes are compared, so 24 bits (3 bytes) and 15 bits (which divides down to 1) are both
  // refused. A stride wider than the row is accepted; a narrower one would make rows overlap.
  if ((bytes != 2 && bytes != 4) || lock.pointer == nullptr || width <= 0 || height <= 0 ||
      lock.stride < static_cast<FxU32>(width * bytes))
    return 0;
  // Each channel: its bits moved down to bit 0, then up into the top of a byte.
  struct Channel {
    uint32_t shift, loss;
  };
  // The order of this table is the order of the output bytes: blue, green, red.
  const Channel channels[3] = {{lock.blueShift, lock.blueLoss}, {lock.greenShift, lock.greenLoss},
                               {lock.redShift, lock.redLoss}};
  const uint8_t* base = static_cast<const uint8_t*>(lock.pointer);
  uint8_t* out = destination;
  // Walks the source from its last row up while the output only moves forward, which produces the
  // bottom-up order a BMP needs.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* row = base + static_cast<size_t>(y) * lock.stride;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = 0;
      if (bytes == 2) {
        uint16_t v;
        // Copying with memcpy avoids any alignment demand on the locked pointer.
        std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
        p = v;
      } else {
        std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
      }
      for (const Channel& c : channels)
        *out++ = UnpackChannel(p, c.loss, c.shift);
    }
  }
  return 1;
}

int32_t ReadBackBufferRGB(uint8_t* destination) {
  const int32_t width = Screen3DWidth, height = Screen3DHeight;
  if (destination == nullptr || width <= 0 || height <= 0) return 0;
  // Glide expects the caller to fill in the structure size before locking.
  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  // A Glide frame buffer is always 5-6-5; the Direct3D one comes in the display's own format.
  if (!LockFrameBuffer(GR_BUFFER_FRONTBUFFER, &lock, GR_LFB_READ_ONLY)) return 0;
  // The result is held until after the unlock, so the buffer is released even when moving the lock
  // or converting the pixels fails.
  const int32_t result =
      MoveLockToWindow(&lock, width, height) ? ConvertLockedPixels(lock, width, height, destination) : 0;
  UnlockFrameBuffer(GR_BUFFER_FRONTBUFFER, GR_LFB_READ_ONLY);
  return result;
}

int32_t WriteCellGridBmp(const char* path, const int16_t* values, int32_t width, int32_t height) {
  constexpr int32_t PALETTE_OFFSET = BMP_HEADER_SIZE + 256 * 4;
  // The product is taken in 64 bits because 65536 x 65536 does not fit in 32; once it is limited
  // to 2^28, the plain int32_t products below cannot overflow.
  if (path == nullptr || values == nullptr || width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
      static_cast<int64_t>(width) * height > (1 << 28))
    return 0;
  uint8_t* cells = static_cast<uint8_t*>(ALLOC_MEMORY(width * height));
  if (cells == nullptr) return 0;
  for (int32_t i = 0; i < width * height; ++i) {
    const int16_t v = values[i];
    // The tests run in order, so 0x3FFF gives 1, 0x4000 gives 4 and 0x4001 gives 2. In the palette
    // below these show as green, white and red, with negative cells black.
    cells[i] = v < 0 ? 0 : v < 0x4000 ? 1 : v == 0x4000 ? 4 : 2;
  }
  FILE* file = OpenGameFile(path, "wb");
  if (file == nullptr) {
    FreeMemory(cells);
    return 0;
  }
  // One block of 16 colours (blue, green, red, unused), written 16 times:
  // black, green, red, blue, white, then green, blue, red, black over and over.
  static constexpr uint32_t BLOCK[16] = {0x000000, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x00FF00,
                                         0x0000FF, 0xFF0000, 0x000000, 0x00FF00, 0x0000FF, 0xFF0000,
                                         0x000000, 0x00FF00, 0x0000FF, 0xFF0000};
  uint8_t palette[256 * 4];
  // Stored little-endian, 0xFF0000 becomes the bytes 00 00 FF 00, the blue, green, red, unused
  // order of a BMP palette entry.
  for (int32_t i = 0; i < 256; ++i) PutLittleEndian(palette + i * 4, BLOCK[i % 16], 4);
  uint8_t header[BMP_HEADER_SIZE];
  FillBmpHeader(header, width, height, 8, PALETTE_OFFSET);
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                 std::fwrite(palette, 1, sizeof palette, file) == sizeof palette &&
                 WriteBmpRows(file, cells, width, height, BmpRowBytes(width, 1));
  FreeMemory(cells);
  return FinishFile(file, written, path) ? 1 : 0;
}

// --- lines -------------------------------------------------------------------------

static GrVertex LineVertex(float x, float y, uint32_t colour) {
  // Alpha stays 0 here, unlike in MakeScreenVertex; Draw2DLine uses blend mode 0, whose factors do
  // not read it.
  GrVertex v = {};
  ScaleToScreen(&x, &y);
  v.x = x;
  v.y = y;
  v.r = static_cast<float>((colour >> 16) & 0xFF);
  v.g = static_cast<float>((colour >> 8) & 0xFF);
  v.b = static_cast<float>(colour & 0xFF);
  v.oow = Vertex2DDepth();
  return v;
}

void Draw2DLine(float x0, float y0, float x1, float y1, uint32_t colour) {
  SetColorCombine2D(COLOR_COMBINE_ITERATED);
  SetBlendMode2D(0);
  // The viewport offsets do not apply: lines are placed on the whole screen.
  const GrVertex a = LineVertex(x0, y0, colour);
  const GrVertex b = LineVertex(x1, y1, colour);
  GlideTable.grDrawLine(&a, &b);
  // The next drawing routine sends its own states again.
  CurrentColorCombine = STATE_UNKNOWN;
  // Both caches are invalidated here, whereas DrawUntexturedRect resets only the combine and
  // leaves its blend mode cached.
  CurrentBlendMode = BLEND_MODE_UNKNOWN;
}
