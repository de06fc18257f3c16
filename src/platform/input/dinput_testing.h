// Test hooks of the input devices on the headless back end: script lines added
// from code, the poll count, and the record of the force-feedback effects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input/dinput.h"

// Adds one line of input script after the file's lines (the script file is read
// first when it has not been); 1, or 0 when the line is malformed (reported
// like a malformed line of the file).
int32_t AddInputScriptLine(const char* line);
// Reads a whole script given as text, as the file's text is read (its lines
// numbered after those read so far, its events after those already there).
void ReadInputScriptText(const char* text, size_t length);
// Forgets every script line, event and declared joystick; the file is not read again.
void ResetInputScript();
// The events not yet applied, in the order they will be: their count and the
// poll of each (0 outside 0..count-1).
int32_t InputScriptEventCount();
uint32_t InputScriptEventPoll(int32_t index);
// The number of BeginInputPoll calls so far.
uint32_t InputPollCount();

// What the recording force-feedback device was sent.
enum : int32_t { FORCE_CREATED = 0, FORCE_SET = 1, FORCE_RELEASED = 2 };
struct ForceRecord {
  int32_t joystick;  // the scripted joystick's index
  int32_t effect;    // the effect's number on that joystick, in creation order from 0
  int32_t operation; // FORCE_*
  uint32_t flags;    // the SetEffectParameters flags
  ConstantForceParams params;
};
int32_t ForceRecordCount();
const ForceRecord* GetForceRecord(int32_t index);  // null outside 0..count-1
