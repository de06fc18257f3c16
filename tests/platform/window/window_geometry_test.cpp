// The window calls the 3D screen and the display device use: moving and
// sizing the main window, its client size and place, the active window and
// the maximised show.
#include <gtest/gtest.h>

#include "platform/window/window.h"
#include "platform/window/window_testing.h"

namespace {

// Answers 0 to every message, so the windows get no behaviour from the test itself.
intptr_t Procedure(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

WindowHandle OpenWindow() {
  WindowClassInfo info = {};
  info.procedure = Procedure;
  info.class_name = "Geometry";
  // The class is registered first because the window is created by its name.
  RegisterWindowClass(info);
  return CreatePopupWindow("Geometry", "test", 10, 20, 640, 480, GetProgramInstance());
}

struct Geometry {
  // The -1 defaults match no expected geometry, so an output left unwritten shows up as a
  // mismatch.
  int32_t x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};
// Lets a failed comparison print the geometry in readable form; gtest finds it through the
// argument's namespace.
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

Geometry GeometryOf(WindowHandle window) {
  Geometry g;
  EXPECT_EQ(GetWindowClientSize(window, &g.width, &g.height), 1);
  EXPECT_EQ(GetWindowScreenOrigin(window, &g.x, &g.y), 1);
  return g;
}

TEST(WindowGeometry, TheClientAreaFollowsOpenMoveAndMaximise) {
  WindowHandle window = OpenWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GeometryOf(window), (Geometry{10, 20, 640, 480}));
  EXPECT_EQ(MoveWindow(window, 0, 0, 1024, 768, 1), 1);
  EXPECT_EQ(GeometryOf(window), (Geometry{0, 0, 1024, 768}));
  // A size the window cannot take changes nothing.
  EXPECT_EQ(MoveWindow(window, 5, 5, 0, 100, 1), 0);
  EXPECT_EQ(GeometryOf(window), (Geometry{0, 0, 1024, 768}));
  // Moves the window off the origin and shrinks it first; otherwise it would already have the
  // maximised geometry and the check would prove nothing.
  MoveWindow(window, 30, 40, 320, 240, 0);
  ShowPlatformWindow(window, SW_MAXIMIZE);
  EXPECT_EQ(GeometryOf(window), (Geometry{0, 0, 1024, 768}));  // the headless desktop
}

TEST(WindowGeometry, TheActiveWindowIsTheMainWindowWhileItHasTheFocus) {
  EXPECT_EQ(GetActivePlatformWindow(), nullptr);
  WindowHandle window = OpenWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetActivePlatformWindow(), window);
  ScriptWindowEvent(0, WINDOW_EVENT_FOCUS_LOST);
  WindowMessage message;
  // Peeks until no message is left, so the focus loss has been taken in before the query.
  while (PeekWindowMessage(&message, 1)) {
  }
  EXPECT_EQ(GetActivePlatformWindow(), nullptr);
  ScriptWindowEvent(0, WINDOW_EVENT_FOCUS_GAINED);
  // A single peek with 0 is enough here for the focus to return.
  PeekWindowMessage(&message, 0);
  EXPECT_EQ(GetActivePlatformWindow(), window);
  DestroyPlatformWindow(window);
  EXPECT_EQ(GetActivePlatformWindow(), nullptr);
}

TEST(WindowGeometry, WithoutAWindowNothingIsAnsweredOrMoved) {
  // Four sevens add up to 28, so one sum shows that neither failed call wrote to its outputs.
  int32_t w = 7, h = 7, x = 7, y = 7;
  EXPECT_EQ(GetWindowClientSize(nullptr, &w, &h), 0);
  EXPECT_EQ(GetWindowScreenOrigin(nullptr, &x, &y), 0);
  EXPECT_EQ(MoveWindow(nullptr, 0, 0, 640, 480, 1), 0);
  EXPECT_EQ(w + h + x + y, 28);  // the outputs are untouched
  WindowHandle window = OpenWindow();
  // The handle is kept after destruction on purpose: a stale handle must be refused just as null
  // is.
  DestroyPlatformWindow(window);
  EXPECT_EQ(GetWindowClientSize(window, &w, &h), 0);
  EXPECT_EQ(MoveWindow(window, 0, 0, 640, 480, 1), 0);
}

}  // namespace
