/*
 * Text is queued with a cell position and a colour, then drawn as 8x8 glyphs straight into the
 * locked back buffer. AddDebugText copies a string into a fixed pool and records the cursor and
 * colour of that moment; DrawDebugTextList later draws the queue and resets queue, pool and cursor
 * for the next round. Queuing and drawing share one cursor and one colour, so drawing changes
 * both. The clock, the compass line and the watch table format text and feed the same queue, while
 * DrawDebugTextLine bypasses it. DrawFrontEndFps borrows only the font and writes to an 8-bit
 * buffer it is given.
 */
#include "shell/debugconsole.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debuglog.h"
#include "core/random.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "platform/display/pixelformat.h"
#include "platform/timers/clock.h"

// --- the console --------------------------------------------------------------

DebugTextEntry DebugTextQueue[DEBUG_TEXT_QUEUE_SIZE];
// Entries in use, and so the index of the next free slot in DebugTextQueue.
int32_t DebugTextCount = 0;
char DebugTextPool[DEBUG_TEXT_POOL_SIZE];
// Bytes of the pool in use, terminators included. Queued entries point into the pool, so this may
// go back to 0 only when the queue is empty.
int32_t DebugTextPoolFill = 0;
// The cursor counts 8x8 cells, not pixels: column 3, row 2 is the pixel (24, 16).
int32_t DebugTextColumn = 0, DebugTextRow = 0;
// Red in the top 5 bits, green in the middle 6, blue in the low 5; 0xFFFF is white.
uint16_t DebugTextColour = 0xFFFF;
// Non-zero makes PrintDebugText and PrintClock queue nothing. AddDebugText itself does not look at
// it.
int32_t DebugTextOff = 0;
// Non-zero keeps DrawDebugTextList from drawing, yet the list is still emptied, so strings do not
// pile up until the queue is full.
int32_t DebugTextDrawOff = 0;

namespace {

// The font as pictures: '#' is a pixel. Lower-case letters go to glyphs 1..26
// (and to their ASCII places as well), the at sign to glyph 0 and 64.
struct GlyphArt {
  char code;
  // Top row first, eight characters a row; the leftmost character becomes the highest bit of the
  // row's byte.
  const char* rows[8];
};

// A code without a picture here stays blank in the font, and its inverse in the upper half becomes
// a solid block.
constexpr GlyphArt kGlyphArt[] = {
    {'@', {".#####..", "##...##.", "##.####.", "##.####.",
           "##.###..", "##......", ".#####..", "........"}},
    {'a', {"........", "........", ".####...", ".....##.",
           ".######.", "##...##.", ".######.", "........"}},
    {'b', {"##......", "##......", "######..", "##...##.",
           "##...##.", "##...##.", "######..", "........"}},
    {'c', {"........", "........", ".#####..", "##......",
           "##......", "##......", ".#####..", "........"}},
    {'d', {".....##.", ".....##.", ".######.", "##...##.",
           "##...##.", "##...##.", ".######.", "........"}},
    {'e', {"........", "........", ".#####..", "##...##.",
           "#######.", "##......", ".#####..", "........"}},
    {'f', {"...###..", "..##....", "..##....", ".#####..",
           "..##....", "..##....", "..##....", "........"}},
    {'g', {"........", "........", ".######.", "##...##.",
           "##...##.", ".######.", ".....##.", ".#####.."}},
    {'h', {"##......", "##......", "######..", "##...##.",
           "##...##.", "##...##.", "##...##.", "........"}},
    {'i', {"...##...", "........", "..###...", "...##...",
           "...##...", "...##...", "..####..", "........"}},
    {'j', {".....##.", "........", "....###.", ".....##.",
           ".....##.", ".....##.", "##...##.", ".#####.."}},
    {'k', {"##......", "##......", "##..##..", "##.##...",
           "####....", "##.##...", "##..##..", "........"}},
    {'l', {"..###...", "...##...", "...##...", "...##...",
           "...##...", "...##...", "..####..", "........"}},
    {'m', {"........", "........", "##.##...", "#######.",
           "##.#.##.", "##.#.##.", "##...##.", "........"}},
    {'n', {"........", "........", "######..", "##...##.",
           "##...##.", "##...##.", "##...##.", "........"}},
    {'o', {"........", "........", ".#####..", "##...##.",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'p', {"........", "........", "######..", "##...##.",
           "##...##.", "######..", "##......", "##......"}},
    {'q', {"........", "........", ".######.", "##...##.",
           "##...##.", ".######.", ".....##.", ".....##."}},
    {'r', {"........", "........", "##.####.", "###.....",
           "##......", "##......", "##......", "........"}},
    {'s', {"........", "........", ".######.", "##......",
           ".#####..", ".....##.", "######..", "........"}},
    {'t', {"..##....", "..##....", ".#####..", "..##....",
           "..##....", "..##....", "...###..", "........"}},
    {'u', {"........", "........", "##...##.", "##...##.",
           "##...##.", "##...##.", ".######.", "........"}},
    {'v', {"........", "........", "##...##.", "##...##.",
           "##...##.", ".##.##..", "..###...", "........"}},
    {'w', {"........", "........", "##...##.", "##.#.##.",
           "##.#.##.", "#######.", ".##.##..", "........"}},
    {'x', {"........", "........", "##...##.", ".##.##..",
           "..###...", ".##.##..", "##...##.", "........"}},
    {'y', {"........", "........", "##...##.", "##...##.",
           "##...##.", ".######.", ".....##.", ".#####.."}},
    {'z', {"........", "........", "#######.", "....##..",
           "..###...", ".##.....", "#######.", "........"}},
    {' ', {"........", "........", "........", "........",
           "........", "........", "........", "........"}},
    {'!', {"...##...", "...##...", "...##...", "...##...",
           "...##...", "........", "...##...", "........"}},
    {'"', {".##.##..", ".##.##..", ".#..#...", "........",
           "........", "........", "........", "........"}},
    {'#', {".##.##..", ".##.##..", "#######.", ".##.##..",
           "#######.", ".##.##..", ".##.##..", "........"}},
    {'$', {"..##....", ".#####..", "##......", ".####...",
           ".....##.", "#####...", "..##....", "........"}},
    {'%', {"##...##.", "##..##..", "...##...", "..##....",
           ".##.....", "##..##..", "#...##..", "........"}},
    {'&', {"..###...", ".##.##..", "..###...", ".###.##.",
           "##.###..", "##..##..", ".###.##.", "........"}},
    {'\'', {"...##...", "...##...", "..##....", "........",
           "........", "........", "........", "........"}},
    {'(', {"....##..", "...##...", "..##....", "..##....",
           "..##....", "...##...", "....##..", "........"}},
    {')', {"..##....", "...##...", "....##..", "....##..",
           "....##..", "...##...", "..##....", "........"}},
    {'*', {"........", ".##..##.", "..####..", "########",
           "..####..", ".##..##.", "........", "........"}},
    {'+', {"........", "...##...", "...##...", ".######.",
           "...##...", "...##...", "........", "........"}},
    {',', {"........", "........", "........", "........",
           "........", "...##...", "...##...", "..##...."}},
    {'-', {"........", "........", "........", ".######.",
           "........", "........", "........", "........"}},
    {'.', {"........", "........", "........", "........",
           "........", "...##...", "...##...", "........"}},
    {'/', {"......##", ".....##.", "....##..", "...##...",
           "..##....", ".##.....", "##......", "........"}},
    {'0', {".#####..", "##...##.", "##..###.", "##.####.",
           "####.##.", "###..##.", ".#####..", "........"}},
    {'1', {"...##...", "..###...", "...##...", "...##...",
           "...##...", "...##...", ".######.", "........"}},
    {'2', {".#####..", "##...##.", ".....##.", "...###..",
           ".###....", "##......", "#######.", "........"}},
    {'3', {".#####..", "##...##.", ".....##.", "..####..",
           ".....##.", "##...##.", ".#####..", "........"}},
    {'4', {"....###.", "...####.", "..##.##.", ".##..##.",
           "#######.", ".....##.", ".....##.", "........"}},
    {'5', {"#######.", "##......", "######..", ".....##.",
           ".....##.", "##...##.", ".#####..", "........"}},
    {'6', {"..####..", ".##.....", "##......", "######..",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'7', {"#######.", ".....##.", "....##..", "...##...",
           "..##....", "..##....", "..##....", "........"}},
    {'8', {".#####..", "##...##.", "##...##.", ".#####..",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'9', {".#####..", "##...##.", "##...##.", ".######.",
           ".....##.", "....##..", ".####...", "........"}},
    {':', {"........", "...##...", "...##...", "........",
           "........", "...##...", "...##...", "........"}},
    {';', {"........", "...##...", "...##...", "........",
           "........", "...##...", "...##...", "..##...."}},
    {'<', {"....##..", "...##...", "..##....", ".##.....",
           "..##....", "...##...", "....##..", "........"}},
    {'=', {"........", "........", ".######.", "........",
           ".######.", "........", "........", "........"}},
    {'>', {".##.....", "..##....", "...##...", "....##..",
           "...##...", "..##....", ".##.....", "........"}},
    {'?', {".#####..", "##...##.", ".....##.", "...###..",
           "...##...", "........", "...##...", "........"}},
    {'A', {"..###...", ".##.##..", "##...##.", "##...##.",
           "#######.", "##...##.", "##...##.", "........"}},
    {'B', {"######..", "##...##.", "##...##.", "######..",
           "##...##.", "##...##.", "######..", "........"}},
    {'C', {".#####..", "##...##.", "##......", "##......",
           "##......", "##...##.", ".#####..", "........"}},
    {'D', {"#####...", "##..##..", "##...##.", "##...##.",
           "##...##.", "##..##..", "#####...", "........"}},
    {'E', {"#######.", "##......", "##......", "#####...",
           "##......", "##......", "#######.", "........"}},
    {'F', {"#######.", "##......", "##......", "#####...",
           "##......", "##......", "##......", "........"}},
    {'G', {".#####..", "##...##.", "##......", "##.####.",
           "##...##.", "##...##.", ".######.", "........"}},
    {'H', {"##...##.", "##...##.", "##...##.", "#######.",
           "##...##.", "##...##.", "##...##.", "........"}},
    {'I', {".######.", "...##...", "...##...", "...##...",
           "...##...", "...##...", ".######.", "........"}},
    {'J', {"...####.", ".....##.", ".....##.", ".....##.",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'K', {"##...##.", "##..##..", "##.##...", "####....",
           "##.##...", "##..##..", "##...##.", "........"}},
    {'L', {"##......", "##......", "##......", "##......",
           "##......", "##......", "#######.", "........"}},
    {'M', {"##...##.", "###.###.", "#######.", "##.#.##.",
           "##...##.", "##...##.", "##...##.", "........"}},
    {'N', {"##...##.", "###..##.", "####.##.", "##.####.",
           "##..###.", "##...##.", "##...##.", "........"}},
    {'O', {".#####..", "##...##.", "##...##.", "##...##.",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'P', {"######..", "##...##.", "##...##.", "######..",
           "##......", "##......", "##......", "........"}},
    {'Q', {".#####..", "##...##.", "##...##.", "##...##.",
           "##.#.##.", "##..##..", ".###.##.", "........"}},
    {'R', {"######..", "##...##.", "##...##.", "######..",
           "##.##...", "##..##..", "##...##.", "........"}},
    {'S', {".#####..", "##...##.", "##......", ".#####..",
           ".....##.", "##...##.", ".#####..", "........"}},
    {'T', {"######..", "..##....", "..##....", "..##....",
           "..##....", "..##....", "..##....", "........"}},
    {'U', {"##...##.", "##...##.", "##...##.", "##...##.",
           "##...##.", "##...##.", ".#####..", "........"}},
    {'V', {"##...##.", "##...##.", "##...##.", "##...##.",
           ".##.##..", "..###...", "...#....", "........"}},
    {'W', {"##...##.", "##...##.", "##...##.", "##.#.##.",
           "#######.", "###.###.", "##...##.", "........"}},
    {'X', {"##...##.", ".##.##..", "..###...", "..###...",
           "..###...", ".##.##..", "##...##.", "........"}},
    {'Y', {"##..##..", "##..##..", "##..##..", ".####...",
           "..##....", "..##....", "..##....", "........"}},
    {'Z', {"#######.", ".....##.", "....##..", "...##...",
           "..##....", ".##.....", "#######.", "........"}},
    {'[', {"..####..", "..##....", "..##....", "..##....",
           "..##....", "..##....", "..####..", "........"}},
    {'\\', {"##......", ".##.....", "..##....", "...##...",
           "....##..", ".....##.", "......##", "........"}},
    {']', {"..####..", "....##..", "....##..", "....##..",
           "....##..", "....##..", "..####..", "........"}},
    {'^', {"...#....", "..###...", ".##.##..", "##...##.",
           "........", "........", "........", "........"}},
    {'_', {"........", "........", "........", "........",
           "........", "........", "........", "########"}},
    {'`', {"..##....", "...##...", "....##..", "........",
           "........", "........", "........", "........"}},
    {'{', {"....###.", "...##...", "...##...", ".###....",
           "...##...", "...##...", "....###.", "........"}},
    {'|', {"...##...", "...##...", "...##...", "...##...",
           "...##...", "...##...", "...##...", "........"}},
    {'}', {".###....", "...##...", "...##...", "....###.",
           "...##...", "...##...", ".###....", "........"}},
    {'~', {".###.##.", "##.###..", "........", "........",
           "........", "........", "........", "........"}},
};

// Turns the pictures into one byte per glyph row. The font starts zeroed, the pictures fill places
// below 128, and the upper half is derived from them at the end.
constexpr std::array<std::array<uint8_t, 8>, 256> BuildDebugFont() {
  std::array<std::array<uint8_t, 8>, 256> font{};
  for (const GlyphArt& art : kGlyphArt) {
    std::array<uint8_t, 8> glyph{};
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        // Column b sets bit 0x80 >> b, so "##...##." gives 0x80 + 0x40 + 0x04 + 0x02 = 0xC6.
        if (art.rows[r][b] == '#') glyph[r] = static_cast<uint8_t>(glyph[r] | (0x80 >> b));
      }
    }
    // Going through unsigned char keeps the index from turning negative where char is signed.
    const int code = static_cast<unsigned char>(art.code);
    font[code] = glyph;
    if (code == '@') font[0] = glyph;
    // 'a' is 97 and lands on glyph 1; 'z' is 122 and lands on 26.
    if (code >= 'a' && code <= 'z') font[code - 96] = glyph;
  }
  // Glyphs 128 to 255 are the inverse of 0 to 127, so this must run after the lower half is
  // complete. The space at 32, for example, gives a full block at 160.
  for (int i = 0; i < 128; ++i) {
    for (int r = 0; r < 8; ++r) font[128 + i][r] = static_cast<uint8_t>(~font[i][r]);
  }
  return font;
}

// The glyph a character is drawn with: a..z have their own glyphs 1..26.
uint8_t GlyphIndex(char c) {
  // The unsigned code of a character above 127 selects the inverse glyphs instead of a negative
  // index.
  const uint8_t code = static_cast<uint8_t>(c);
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 96) : code;
}

// Whole cells in a row; a remainder of less than 8 pixels is not counted. A width of 640 gives 80.
int32_t ScreenCellsWide() { return Screen3DWidth / 8; }

}  // namespace

// constinit makes the compiler reject the font unless it is built at compile time, so it is ready
// before any start-up code runs and costs nothing then.
constinit const std::array<std::array<uint8_t, 8>, 256> DebugFont = BuildDebugFont();

// Copies the text, so the caller's buffer may be reused at once; PrintClock and PrintDebugWatches
// pass local arrays. Null text, a full queue or a full pool drops the string.
void AddDebugText(const char* text) {
  if (text == nullptr || DebugTextCount < 0 || DebugTextCount >= DEBUG_TEXT_QUEUE_SIZE) return;
  if (DebugTextPoolFill < 0 || DebugTextPoolFill >= DEBUG_TEXT_POOL_SIZE) return;
  // The whole string and its terminator must fit what is left of the pool; a
  // string that does not is dropped, like a string past the queue's end.
  const size_t room = static_cast<size_t>(DEBUG_TEXT_POOL_SIZE - DebugTextPoolFill);
  // The scan stops after `room` bytes. With 10 bytes left, 9 characters and their terminator fit;
  // a result of 10 means no terminator was found in time, and the string is dropped.
  const size_t length = strnlen(text, room);
  if (length >= room) return;

  // A slot is taken only after all checks have passed, so a dropped string leaves queue, pool and
  // cursor as they were.
  DebugTextEntry& entry = DebugTextQueue[DebugTextCount++];
  entry.text = DebugTextPool + DebugTextPoolFill;
  // Colour and position are stored before the loop below moves the cursor: they describe where the
  // string begins.
  entry.colour = DebugTextColour;
  entry.column = DebugTextColumn;
  entry.row = DebugTextRow;
  const int32_t cells = ScreenCellsWide();
  // Copying also walks the cursor over the text, so that the next string queued follows this one.
  for (size_t i = 0; i < length; ++i) {
    entry.text[i] = text[i];
    if (text[i] == '\n') {
      NextDebugTextLine();
    } else if (++DebugTextColumn >= cells) {
      NextDebugTextLine();
    }
  }
  entry.text[length] = '\0';
  // The extra byte is the terminator, which keeps the next string from overwriting it.
  DebugTextPoolFill += static_cast<int32_t>(length) + 1;
}

namespace {

// A locked back buffer, in whatever layout the screen runs.
struct DebugTarget {
  uint8_t* base;
  // Rows are stepped by this and not by width times pixel size, as a row may carry padding.
  int64_t stride;  // bytes a row
  // In pixels; the limits DrawGlyph clips against.
  int64_t width, height;
  int32_t bytes;  // a pixel: 2, 3 or 4
  FrameBufferLock layout;  // the channels' losses and shifts
};

// The console's 5-6-5 colour in the buffer's layout. Each channel is widened to
// 8 bits by repeating its top bits, so white stays full white on a 32-bit screen.
uint32_t PackDebugColour(const DebugTarget& target, uint16_t colour) {
  // Shifts bind tighter than &, so each field is moved down first and masked afterwards.
  const uint32_t r5 = colour >> 11 & 0x1F, g6 = colour >> 5 & 0x3F, b5 = colour & 0x1F;
  // For example, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop
  // at 248 for full red.
  const uint32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
  const FrameBufferLock& f = target.layout;
  return PackChannel(r, f.redLoss, f.redShift) | PackChannel(g, f.greenLoss, f.greenShift) |
         PackChannel(b, f.blueLoss, f.blueShift);
}

// One glyph with its top-left pixel at (x, y): set bits take the pixel value,
// clear bits leave the pixel. Whatever falls outside the buffer is not drawn.
void DrawGlyph(const DebugTarget& target, int64_t x, int64_t y, uint8_t glyph, uint32_t pixel) {
  for (int r = 0; r < 8; ++r) {
    const int64_t py = y + r;
    // Clipping is done row by row and pixel by pixel, so a glyph that is partly outside still
    // shows its inner part.
    if (py < 0 || py >= target.height) continue;
    uint8_t* row = target.base + py * target.stride;
    const uint8_t bits = DebugFont[glyph][r];
    for (int b = 0; b < 8; ++b) {
      const int64_t px = x + b;
      if ((bits & (0x80 >> b)) == 0 || px < 0 || px >= target.width) continue;
      uint8_t* p = row + px * target.bytes;
      // Stores the low `bytes` bytes, lowest first: a 2-byte pixel 0xF800 is written as 0x00,
      // 0xF8. Single-byte writes also cover 3-byte pixels, which no integer type matches.
      for (int32_t i = 0; i < target.bytes; ++i) p[i] = static_cast<uint8_t>(pixel >> (8 * i));
    }
  }
}

// Locks the back buffer for writing. The lock gives the first pixel, the row
// stride and the pixel layout; the buffer is the 3D screen's size.
int LockDebugTarget(DebugTarget* target) {
  FrameBufferLock lock{};
  // The size field is set before the call, following the Glide convention for lock structures.
  lock.size = sizeof(GrLfbInfo_t);
  if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock)) return 0;
  const int32_t bytes = lock.bitsPerPixel / 8;
  // Only whole-byte pixels of 2 to 4 bytes fit the 32-bit pixel value and the byte loop in
  // DrawGlyph. The limits on losses and shifts keep the channel packing within the width of its
  // operands.
  const bool drawable = lock.pointer != nullptr && lock.bitsPerPixel % 8 == 0 && bytes >= 2 && bytes <= 4 &&
                        lock.redLoss < 8 && lock.greenLoss < 8 && lock.blueLoss < 8 && lock.redShift < 32 &&
                        lock.greenShift < 32 && lock.blueShift < 32;
  if (!drawable) {
    // The lock did succeed here, and a caller that gets 0 does not unlock, so it has to be
    // released before returning.
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    return 0;
  }
  target->base = static_cast<uint8_t*>(lock.pointer);
  target->stride = lock.stride;
  target->bytes = bytes;
  // A row can hold no more pixels than its stride has room for.
  target->width = std::min<int64_t>(Screen3DWidth, target->stride / bytes);
  target->height = Screen3DHeight;
  target->layout = lock;
  return 1;
}

// Call once for each LockDebugTarget that returned 1, and not after a 0.
void UnlockDebugTarget() { UnlockFrameBuffer(GR_BUFFER_BACKBUFFER); }

// The string at the cursor in the current colour; the cursor follows it.
void DrawDebugTextInto(const DebugTarget& target, const char* text) {
  // The colour cannot change within a string, so it is packed once and not for each glyph.
  const uint32_t pixel = PackDebugColour(target, DebugTextColour);
  for (const char* c = text; *c != '\0'; ++c) {
    // A newline returns to column 0, not to the column where the string began.
    if (*c == '\n') {
      NextDebugTextLine();
      continue;
    }
    // Widening to 64 bits before multiplying keeps a cursor set far off the screen from
    // overflowing; DrawGlyph then clips it.
    DrawGlyph(target, int64_t{DebugTextColumn} * 8, int64_t{DebugTextRow} * 8, GlyphIndex(*c), pixel);
    ++DebugTextColumn;
  }
}

}  // namespace

// Takes entries from the last to the first, so where strings overlap, the one queued earliest is
// drawn last and ends on top.
void DrawDebugTextList() {
  // One lock for the whole list: every lock flushes the queued triangles and
  // breaks the scene, and a busy frame queues a hundred strings and more.
  DebugTarget target{};
  // The conditions are tested in this order so that the lock is not even tried when there is
  // nothing to draw.
  const bool locked = DebugTextCount > 0 && !DebugTextDrawOff && LockDebugTarget(&target);
  while (DebugTextCount > 0) {
    const DebugTextEntry& entry = DebugTextQueue[--DebugTextCount];
    // The colour is not put back after the loop: it stays that of the entry taken last, which is
    // the first one queued.
    DebugTextColour = static_cast<uint16_t>(entry.colour);
    DebugTextColumn = entry.column;
    DebugTextRow = entry.row;
    // Without the lock the loop still runs on, which empties the queue.
    if (locked) DrawDebugTextInto(target, entry.text);
  }
  if (locked) UnlockDebugTarget();
  DebugTextColumn = 0;
  DebugTextRow = 0;
  // No queued entry points into the pool any more, so its space can be used again from the start.
  DebugTextPoolFill = 0;
}

// Draws at once at the current cursor and colour under a lock of its own, and leaves the cursor
// behind the text. For many strings the queue is cheaper, as it locks once.
void DrawDebugTextLine(const char* text) {
  if (text == nullptr) return;
  DebugTarget target{};
  if (!LockDebugTarget(&target)) return;
  DrawDebugTextInto(target, text);
  UnlockDebugTarget();
}

void NextDebugTextLine() {
  DebugTextColumn = 0;
  // Past the last row that fits completely, the cursor returns to the top. At a height of 480 that
  // row is (480 - 8) / 8 = 59, so row 60 becomes 0.
  if (++DebugTextRow > (Screen3DHeight - 8) / 8) DebugTextRow = 0;
}

// Takes any values; cells outside the screen are clipped when drawn.
void SetDebugTextCursor(int32_t column, int32_t row) {
  DebugTextColumn = column;
  DebugTextRow = row;
}

// Truncation toward zero; values no cell number can hold give 0.
static int32_t TruncateCell(float v) {
  // Converting a float outside the int32_t range is undefined in C++, hence the test first. NaN
  // fails both comparisons and gives 0 too; 3.9 gives 3 and -0.5 gives 0.
  return (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int32_t>(v) : 0;
}

void SetDebugTextCursorF(float column, float row) { SetDebugTextCursor(TruncateCell(column), TruncateCell(row)); }

void SetDebugTextColour(int32_t red, int32_t green, int32_t blue) {
  // Keeps the low 8 bits of each channel without clamping, so 256 counts as 0. For example (255,
  // 128, 0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
  DebugTextColour = static_cast<uint16_t>(((red & 0xFF) >> 3) << 11 | ((green & 0xFF) >> 2) << 5 | (blue & 0xFF) >> 3);
}

void SetDebugTextRGB(uint8_t red, uint8_t green, uint8_t blue) { SetDebugTextColour(red, green, blue); }

void PrintDebugText(const char* text) {
  // The switch is tested when text is queued, so strings already in the queue are still drawn
  // after it is set.
  if (!DebugTextOff) AddDebugText(text);
}

void PrintDebugNewLine() { NextDebugTextLine(); }

void PrintClock() {
  if (DebugTextOff) return;
  const DebugTimeOfDay t = DebugTimeOfDaySource(0);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%02d:%02d.%02d", t.hour, t.minute, t.second);
  // Right-aligned on the bottom row: at 640x480 the 8 characters of "12:34.56" start at column 72,
  // row 59. The last one fills the row, so the cursor then wraps to the top-left; its earlier
  // position is not restored.
  SetDebugTextCursor(ScreenCellsWide() - length, Screen3DHeight / 8 - 1);
  AddDebugText(text);
}

void PrintCompassDirection(int32_t heading) {
  static const char* const kDirections[4] = {"NORTH", "EAST", "SOUTH", "WEST"};
  char text[16];
  // The mask keeps the index within the four names whatever number comes back. The longest line,
  // with NORTH, needs 12 of the 16 bytes.
  std::snprintf(text, sizeof text, "Dir: %s\n", kDirections[GetAngleQuadrant(heading) & 3]);
  AddDebugText(text);
}

// Expects one byte a pixel and rows of 640 bytes, and writes to the top 8 rows from the left edge.
// Each call counts as one frame, so call it once a frame.
void DrawFrontEndFps(uint8_t* buffer, uint8_t ink, uint8_t paper) {
  static uint32_t frames = 0, last_count_ms = 0;
  static int32_t fps = 0;
  if (buffer == nullptr) return;
  ++frames;
  const uint32_t now = timeGetTime();
  // Unsigned subtraction still gives the right span when the millisecond clock wraps round to 0.
  const uint32_t elapsed = now - last_count_ms;
  if (elapsed > 1000) {
    // The rate is refreshed after more than a second and divided by the time really passed: 62
    // frames in 1033 ms give 62000 / 1033 = 60. The 64-bit product cannot overflow.
    fps = static_cast<int32_t>(uint64_t{frames} * 1000 / elapsed);
    frames = 0;
    last_count_ms = now;
  }
  char text[24];  // at most 23 glyphs: well inside a 640-pixel row
  // The trailing spaces paint over what a longer number left behind, for instance when 100fps is
  // followed by 99fps.
  std::snprintf(text, sizeof text, "%dfps    ", fps);
  for (int i = 0; text[i] != '\0'; ++i) {
    const auto& glyph = DebugFont[GlyphIndex(text[i])];
    for (int r = 0; r < 8; ++r) {
      uint8_t* row = buffer + r * 640 + i * 8;
      // Clear bits are painted with `paper`, unlike in DrawGlyph, so the old figure is replaced
      // without clearing the buffer first.
      for (int b = 0; b < 8; ++b) row[b] = (glyph[r] & (0x80 >> b)) ? ink : paper;
    }
  }
}

// --- watches ------------------------------------------------------------------

DebugWatch DebugWatchList[DEBUG_WATCH_COUNT];

// Uses the first slot whose name is null, the mark of a free one; with no free slot the watch is
// dropped silently. The pointers are stored as given, so name and value must stay valid until the
// watch is removed.
void AddDebugWatch(const char* name, const void* value, uint8_t kind, uint8_t size) {
  for (DebugWatch& watch : DebugWatchList) {
    if (watch.name == nullptr) {
      watch = DebugWatch{name, value, kind, size};
      return;
    }
  }
}

void RemoveDebugWatch(const void* value) {
  for (DebugWatch& watch : DebugWatchList) {
    // Matches by address alone and stops at the first hit: an address added twice has to be
    // removed twice.
    if (watch.name != nullptr && watch.value == value) {
      watch.name = nullptr;
      return;
    }
  }
}

// The watched value, read at its size, without sign.
static uint32_t ReadWatchBits(const DebugWatch& watch) {
  switch (watch.size) {
    case DEBUG_WATCH_BYTE: {
      uint8_t v;
      // memcpy reads the bytes whatever the type or alignment of the watched variable.
      std::memcpy(&v, watch.value, sizeof v);
      return v;
    }
    case DEBUG_WATCH_16BIT: {
      uint16_t v;
      std::memcpy(&v, watch.value, sizeof v);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, watch.value, sizeof v);
      return v;
    }
  }
}

// Writes at most `capacity` bytes with the terminator and cuts longer text. A null value or an
// unknown kind leaves an empty string.
void FormatDebugWatchValue(const DebugWatch& watch, char* out, int capacity) {
  if (out == nullptr || capacity <= 0) return;
  out[0] = '\0';
  if (watch.value == nullptr) return;
  const size_t cap = static_cast<size_t>(capacity);
  // Cases that use `bits` need a kind no higher than DEBUG_WATCH_SIGNED, or they would see 0. For
  // other kinds nothing is read here, since a short string may not have four bytes to read.
  const uint32_t bits = watch.kind <= DEBUG_WATCH_SIGNED ? ReadWatchBits(watch) : 0;
  switch (watch.kind) {
    case DEBUG_WATCH_HEX: {
      // The widths include the "0x" prefix: a byte of 10 prints as 0x0a. Zero gets no prefix from
      // the # flag, so a zero byte prints as 0000.
      const char* format = watch.size == DEBUG_WATCH_BYTE ? "%#04x" : watch.size == DEBUG_WATCH_16BIT ? "%#06x" : "%#010x";
      std::snprintf(out, cap, format, bits);
      break;
    }
    case DEBUG_WATCH_BINARY: {
      // "0", the binary digits without leading zeros, "b".
      char digits[33];
      int n = 0;
      uint32_t v = bits;
      // Collects the digits lowest first and reverses them below: 6 yields 0, 1, 1 and prints as
      // 0110b. The do loop runs once even for 0, which prints as 00b.
      do {
        digits[n++] = static_cast<char>('0' + (v & 1));
        v >>= 1;
      } while (v != 0);
      char text[36];
      int t = 0;
      text[t++] = '0';
      while (n > 0) text[t++] = digits[--n];
      text[t++] = 'b';
      text[t] = '\0';
      std::snprintf(out, cap, "%s", text);
      break;
    }
    case DEBUG_WATCH_UNSIGNED:
      std::snprintf(out, cap, "%u", bits);
      break;
    case DEBUG_WATCH_SIGNED: {
      // The bits were read without sign, so they are narrowed to the watched size first: a byte of
      // 0xFF becomes -1 and not 255.
      const int32_t v = watch.size == DEBUG_WATCH_BYTE    ? static_cast<int8_t>(bits)
                        : watch.size == DEBUG_WATCH_16BIT ? static_cast<int16_t>(bits)
                                                          : static_cast<int32_t>(bits);
      std::snprintf(out, cap, "%d", v);
      break;
    }
    case DEBUG_WATCH_FLOAT: {
      float f;
      // Reads a whole float whatever the watch's size says.
      std::memcpy(&f, watch.value, sizeof f);
      std::snprintf(out, cap, "%f", static_cast<double>(f));
      break;
    }
    case DEBUG_WATCH_STRING:
      // The value address is that of the characters themselves, not of a pointer to them.
      std::snprintf(out, cap, "%s", static_cast<const char*>(watch.value));
      break;
    default:
      break;
  }
}

// Lists the watches from the top-left cell, one to a line. Values become text here, so the screen
// shows them as they were at this call, not at the time of drawing.
void PrintDebugWatches() {
  SetDebugTextCursor(0, 0);
  for (const DebugWatch& watch : DebugWatchList) {
    // Removed watches leave gaps in the table, so the loop skips them and goes on to the end.
    if (watch.name == nullptr) continue;
    char value[96];
    FormatDebugWatchValue(watch, value, sizeof value);
    char line[160];
    // Long values are cut to 95 characters and the whole line to 159.
    std::snprintf(line, sizeof line, "%s: %s", watch.name, value);
    AddDebugText(line);
    NextDebugTextLine();
  }
}
