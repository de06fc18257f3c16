// The on-screen debug console.
//
// The console queues short text lines during a frame and draws them with an
// 8 x 8 one-bit font straight into the locked back buffer at the end of the
// frame. Start-up switches the console off, so in normal play it queues text
// and throws it away.
#pragma once

#include <array>
#include <cstdint>

// --- the console --------------------------------------------------------------

constexpr int DEBUG_TEXT_QUEUE_SIZE = 128;   // strings a frame can queue
constexpr int DEBUG_TEXT_POOL_SIZE = 4160;   // characters they share, terminators included
constexpr int DEBUG_WATCH_COUNT = 32;

// One queued string: where it starts on screen and in which colour.
struct DebugTextEntry {
  char* text;       // into the text pool
  uint32_t colour;  // RGB 5-6-5
  int32_t column;   // 8-pixel cells from the left
  int32_t row;      // 8-pixel cells from the top
};

extern DebugTextEntry DebugTextQueue[DEBUG_TEXT_QUEUE_SIZE];
extern int32_t DebugTextCount;                     // strings queued this frame
extern char DebugTextPool[DEBUG_TEXT_POOL_SIZE];
extern int32_t DebugTextPoolFill;                  // next free character of the pool
extern int32_t DebugTextColumn, DebugTextRow;      // the cursor, in cells
extern uint16_t DebugTextColour;                   // RGB 5-6-5
extern int32_t DebugTextOff;      // 1: the printing operations add nothing
extern int32_t DebugTextDrawOff;  // 1: DrawDebugTextList empties the queue without drawing

// 256 glyphs of 8 row bytes, top row first, bit 7 the leftmost pixel: 0 the at
// sign, 1..26 lower case, 32..63 punctuation and digits, 65..90 upper case, and
// 128..255 the inverse of 0..127.
extern const std::array<std::array<uint8_t, 8>, 256> DebugFont;

// Queues the text at the cursor in the current colour; the cursor follows it.
// A full queue, or a pool without room for the whole string, drops it.
void AddDebugText(const char* text);

// Draws every queued string (the last queued first) under one lock of the back
// buffer, empties the queue and the pool and puts the cursor at (0, 0).
void DrawDebugTextList();

// Draws one string at the cursor into the locked back buffer (transparent where
// the glyph has no pixel), clipped to the buffer, in the buffer's pixel layout.
void DrawDebugTextLine(const char* text);

// Cursor to column 0 of the next row; past the last row it wraps to row 0.
void NextDebugTextLine();

void SetDebugTextCursor(int32_t column, int32_t row);
void SetDebugTextCursorF(float column, float row);  // truncates both

// DebugTextColour from 8-bit red, green and blue.
void SetDebugTextColour(int32_t red, int32_t green, int32_t blue);
void SetDebugTextRGB(uint8_t red, uint8_t green, uint8_t blue);

// AddDebugText unless DebugTextOff.
void PrintDebugText(const char* text);
void PrintDebugNewLine();

// The local time "hh:mm.ss" at the bottom-right of the screen, unless DebugTextOff.
void PrintClock();

// "Dir: NORTH" (EAST, SOUTH, WEST) for a 12-bit heading.
void PrintCompassDirection(int32_t heading);

// Frames per second, "%dfps    ", written into an 8-bit frame buffer of 640 bytes
// a row at its start: every glyph pixel set to ink or paper.
void DrawFrontEndFps(uint8_t* buffer, uint8_t ink, uint8_t paper);

// --- watches ------------------------------------------------------------------

enum DebugWatchKind : uint8_t {
  DEBUG_WATCH_HEX = 0,
  DEBUG_WATCH_BINARY = 1,
  DEBUG_WATCH_UNSIGNED = 2,
  DEBUG_WATCH_SIGNED = 3,
  DEBUG_WATCH_FLOAT = 4,
  DEBUG_WATCH_STRING = 5,
};

enum DebugWatchSize : uint8_t {
  DEBUG_WATCH_BYTE = 0,
  DEBUG_WATCH_16BIT = 1,
  DEBUG_WATCH_32BIT = 2,
};

struct DebugWatch {
  const char* name;   // null: a free watch
  const void* value;
  uint8_t kind;       // DebugWatchKind
  uint8_t size;       // DebugWatchSize
};

extern DebugWatch DebugWatchList[DEBUG_WATCH_COUNT];

// Stores the watch in the first free slot; nothing when all are used.
void AddDebugWatch(const char* name, const void* value, uint8_t kind, uint8_t size);

// Frees the first watch of that value.
void RemoveDebugWatch(const void* value);

// Cursor (0, 0), then one line a watch: "name: value".
void PrintDebugWatches();

// The text a watch shows after "name: " (at most `capacity` - 1 characters).
void FormatDebugWatchValue(const DebugWatch& watch, char* out, int capacity);
