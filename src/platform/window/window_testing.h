// Test hooks of the window layer: the message boxes shown, and scripted
// window-system events on the headless back end.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "platform/window/window_backend.h"

// `listener` also receives every message box (null: none).
void SetMessageBoxListener(void (*listener)(const char* caption, const char* text, uint32_t flags));

// A window back end that stands in for the one chosen at start-up (null: that one again).
void SetWindowBackend(const WindowBackend* backend);

// Headless: a window-system event (window_backend.h) delivered to the queue
// once the virtual clock reaches `at_ms` (0: at the next peek), as the sdl back
// end turns its window events into messages.
void ScriptWindowEvent(uint32_t at_ms, WindowEventKind kind, int32_t x = 0, int32_t y = 0);
