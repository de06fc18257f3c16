// The level file and its lumps.
//
// A level file is an int32 lump count and then the lumps back to back, each an
// int32 type, an int32 body size and the body (little-endian throughout).
// LoadLevel walks them in file order and hands each body to the reader of its
// type; the readers live with the data they fill (textures, models, the map,
// the roads, lamps, chairs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One record of the position-pair lump: two points, each with three values,
// then two values of the pair.
struct PositionPairPoint {
  int32_t x, y, z;
  float w;  // 1.0
  int16_t values[3];
};
struct PositionPairRecord {
  PositionPairPoint first, second;
  uint32_t values[2];
};

constexpr int32_t LEVEL_LUMP_TYPE_COUNT = 21;          // types 0..20
constexpr int32_t POSITION_PAIR_FILE_RECORD_SIZE = 44;  // one record in the lump body

// The level keeps two position-pair blocks (AllocMemory) until game end: the
// first lump of type 4 fills block 0, the next block 1, and a further one
// replaces block 1.
extern PositionPairRecord* PositionPairBuffers[2];
extern int32_t PositionPairCounts[2];

// The body of the lump being read. Reads never pass its end: a reader that
// asks for more than is left gets nothing and false, so a damaged count or
// size turns into a level-data error instead of reading the next lump.
struct LumpBody {
  FILE* file;
  int32_t left;        // bytes of the body not read yet
  bool quiet = false;  // read around the loading bar (a reader's sizing pass)
};

// Reads `bytes` bytes into `dest` (through ReadFileProgress unless quiet).
bool ReadLumpBytes(LumpBody& body, void* dest, int32_t bytes);
// Little-endian fields.
bool ReadLumpInt32(LumpBody& body, int32_t* value);
bool ReadLumpUint16(LumpBody& body, uint16_t* value);
bool ReadLumpInt16(LumpBody& body, int16_t* value);
// Seeks over `bytes` bytes of the body.
bool SkipLumpBytes(LumpBody& body, int32_t bytes);
// Reads `bytes` bytes of the body into a new block (AllocMemory) of `bytes` +
// `spare` bytes, the spare ones zero. False when the body is too short (no
// block); true with *block null when memory ran out (the body is left unread).
bool ReadLumpIntoNewBlock(LumpBody& body, int32_t bytes, int32_t spare, void** block);

// The name of the current game's level file ("Levels\..."), first match wins:
// the motel's, the car-park test's (city 4 or the interview flag), the
// training level's (city 5), the one the mission names, Miami's. 0 (and an
// empty name) when the mission's name has no terminator.
int32_t GetLevelFileName(char* name, size_t size);
// Opens that file for binary reading; null when it cannot be opened.
FILE* OpenLevelFile();
// Opens the current city's level file, reads its lumps and runs the post-load
// set-ups; 1, or 0 when no level file can be opened or its data is broken
// (after the "ERROR IN _LEVEL_ DATA" box, with everything it read freed).
int32_t LoadLevel();
// The lump walk of LoadLevel on an open file (named in the box); 1 or 0 as
// LoadLevel, without the set-ups and without closing the file.
int32_t ReadLevelFile(FILE* file, const char* name);
// Frees every block the lump readers took (a failed load; game end frees the
// same blocks in its own order).
void FreeLevelLumpBlocks();

// What a lump reader may return besides 1 (read) and 0 (broken: the load
// fails): the body was damaged and its feature dropped; the walk shows the
// level-data box and goes on.
constexpr int32_t LUMP_DROPPED = 2;

// The readers of lumps 4 and 6: 1, or 0 when the body is broken.
int32_t LoadPositionPairRecords(FILE* file, int32_t size);
int32_t SkipLevelLump(FILE* file, int32_t size);
