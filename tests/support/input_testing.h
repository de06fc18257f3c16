// Helpers of the input tests: a window to give the devices, and script lines
// addressed to the next poll.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/dinput.h"
#include "platform/window/window.h"

namespace input_testing {

inline intptr_t QuietProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return DefaultWindowProc(window, message, wparam, lparam);
}

// The one main window, opened under a class of the tests' own.
inline WindowHandle OpenTestWindow() {
  WindowClassInfo info = {};
  info.procedure = QuietProc;
  info.class_name = "InputTest";
  info.cursor = ArrowCursor();
  RegisterWindowClass(info);
  return CreatePopupWindow("InputTest", "input", 0, 0, 640, 480, GetProgramInstance());
}

// Every message queued now, in order.
inline std::vector<uint32_t> QueuedMessages() {
  std::vector<uint32_t> seen;
  WindowMessage m;
  while (GetWindowMessage(&m)) seen.push_back(m.message);
  return seen;
}

// A script line, printf-style, that must be accepted.
__attribute__((format(printf, 1, 2))) inline void Script(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ASSERT_EQ(AddInputScriptLine(line), 1) << line;
}

// A script event for the next poll ("key down Z", "axis 0 x -32768").
inline void Next(const std::string& event) { Script("%u %s", InputPollCount() + 1, event.c_str()); }

// The first raw position that the -31..31 range with dead zone 3 reads as `value`.
inline int32_t RawFor(int32_t value) {
  for (int32_t raw = -32768; raw <= 32767; raw++) {
    if (ScaleJoystickAxis(raw, -31, 31, 3) == value) return raw;
  }
  ADD_FAILURE() << "no raw position reads " << value;
  return 0;
}

// Lines the input layer reported to its log sink.
inline std::vector<std::string>& SinkLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void RecordSinkLine(const char* line) { SinkLines().emplace_back(line); }

}  // namespace input_testing
