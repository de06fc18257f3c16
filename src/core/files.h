// File helpers.
//
// Every data-file read goes through ReadFileProgress, which reads in pieces and
// counts the bytes, and tells whoever watches the count (the loading bar, while
// a level loads) after each read. Around it stand the whole-file helpers and
// the search of the CD-ROM drives (and of the extra data folders named in
// TAVREN_CD_PATH) for films. Every game name goes through the resolver
// (platform/files/paths.h); all files are opened, read and closed within one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// --- reads -------------------------------------------------------------------

extern int32_t LoadingBytesRead;  // bytes counted by ReadFileProgress (the loading bar resets it)
constexpr int32_t READ_FILE_PIECE_SIZE = 0xFFFF;  // a single-element read goes in pieces of this

// Called after every ReadFileProgress once the bytes are counted; null: nobody
// watches. The loading bar sets it while it is on.
extern void (*ReadProgressHook)();
// Reads size x count bytes into dest (a single element in pieces of 65535 bytes),
// adds size x count to LoadingBytesRead and calls ReadProgressHook. Always
// returns true. A short read fills the unread rest of the destination with zeros,
// writes "ReadFileProgress: short read" to the log and is recorded below.
// A negative size or count reads nothing.
bool ReadFileProgress(void* dest, int32_t size, int32_t count, FILE* file);

extern int32_t LastReadFileProgressBytes;  // bytes the last ReadFileProgress really read
extern int32_t ReadFileProgressShortReads; // short reads since program start

// The block read ReadFileProgress uses (std::fread); tests point it at a recorder.
extern size_t (*ReadFileBlock)(void* dest, size_t size, size_t count, FILE* file);

// Length of an open file in bytes, the position back at the start; 0 when it
// cannot be told or is 2 GB or more.
int32_t GetFileLength(FILE* file);

// --- whole files ---------------------------------------------------------------
// Reads at most `capacity` bytes of the file into `buffer`; returns the number of
// bytes read, 0 when the file cannot be opened. A file longer than the buffer is
// logged and only its first `capacity` bytes are read.
int32_t LoadFileToBuffer(const char* path, void* buffer, int32_t capacity);

// A new tracked block holding the whole file followed by one zero byte (so text
// parsers always find a terminator inside the block); null when the file is
// missing, empty or memory runs out. The caller frees it with FreeMemory.
void* LoadFileToNewBuffer(const char* path);

// As LoadFileToNewBuffer; *out_length is the file's length when a block is
// returned and 0 whenever the result is null.
void* LoadFileToNewBufferSized(const char* path, int32_t* out_length);

// As LoadFileToNewBufferSized, but reads at most the first `limit` bytes of a
// longer file (the block is then limit + 1 bytes). *out_file_length, when
// given, is the whole file's length (0 when the file is missing).
void* LoadFilePrefixToNewBuffer(const char* path, int32_t limit, int32_t* out_length, int64_t* out_file_length);

// Creates or truncates the file and writes the data; 1 when written, else 0.
int32_t SaveBufferToFile(const char* path, const void* data, int32_t length);

// Replaces the file whole through the one durable replace helper
// (platform/files/replace.h): the target is the existing file whatever its
// letter case, else the name as given. A crash or power cut at any moment
// leaves the old file or the new one; every save of the game goes through
// here. 1 when written and flushed, else 0 (the old file then stays as it was).
int32_t ReplaceFileWithBuffer(const char* path, const void* data, int32_t length);

// --- CD-ROM drives ---------------------------------------------------------------
// Searches the mounted CD-ROM file systems (iso9660, udf) in mount-table order,
// then the folders of TAVREN_CD_PATH (colon separated), for `name` (resolved under
// each root, any letter case, never outside it). 1 and the root folder in `root`
// (and the file's own path in `found_path`, when given) when one holds the file;
// else 0, with both left as they were.
int32_t FindFileOnCD(const char* name, std::string& root, std::string* found_path = nullptr);

// A data file looked for in the game folder first, then on the CD roots; 1 and
// its path in `path` when found, else 0.
int32_t FindFileInGameOrCD(const char* name, std::string& path);

// The mount table FindFileOnCD reads (the system's by default; tests point it
// at a file of their own in the same format).
extern const char* CdMountTablePath;
