// The per-tick trace of a headless run (TAVREN_TRACE=FILE): one line for each
// logic tick that advances GameTicks, so that two runs, or a run and its
// replay, can be compared tick for tick. It only reads the game's state.
#pragma once

#include <cstdint>
#include <string>

// The trace's first line: the fields in order.
constexpr const char* TICK_TRACE_HEADER =
    "# ticks controls pos.x pos.y pos.z heading speed running digest camera cam.x cam.y cam.z frames";

// FNV-1a (64 bits) of the 66 car records.
uint64_t DigestCars();
// The line of the current state, without its line end.
std::string FormatTickTraceLine();
// After a tick that advanced GameTicks: the line, into the file TAVREN_TRACE
// names when the run is headless (opened, and its header written, on the
// first line). Nothing without the switch.
void WriteTickTrace();
// Closes the trace file; harmless when none is open.
void CloseTickTrace();
