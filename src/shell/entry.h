// The program entry and the main window: start-up, shutdown, the window
// procedure, the message pump every loop calls, the display start-up and the
// two fatal stops.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

extern WindowHandle MainWindow;      // the main window; owner of the program's message boxes
extern AppHandle AppInstance;        // the instance, stored on WM_CREATE
extern int32_t WindowActive;         // 1 while the window belongs to the active application
extern int32_t FullScreen;           // 1 when the display runs full screen (hides the cursor)
extern int32_t ExitCode;             // what WinMain returns: 0, or 100
extern int32_t FrontEndEnabled;      // 1 from start-up on: the program runs through the front end
extern int32_t QuitRequested;        // 1 once the window was asked to close: every loop leaves
extern ProcessRef ProcessHandle;     // the current process, for priority changes
extern int32_t SavedScreenSaverActive;  // the screen-saver setting found at start-up

// The whole life of the program; returns ExitCode.
int32_t WinMain(AppHandle instance, AppHandle previous, const char* command_line, int32_t show_command);

// MainWindow and AppInstance to none; ResetChairPool.
void InitStartupGlobals();
// Deletes the scratch waypoint and camera files, clears the director, mode 0.
void ResetDirectorAtStartup();
// Frees the director's cameras and waypoints, mode 0.
void ShutdownDirector();

// Registers the class "Tavren" and opens the main window; returns 1, or 0 when no window opened.
int32_t InitWindow(AppHandle instance, int32_t show_command);

// The main window's procedure.
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Handles every queued message without waiting; every loop calls it once a pass.
void DispatchPendingMessages();

// Starts the 3D back end and opens the 3D screen; GameRunning = 1 when it opened.
void InitDisplay(AppHandle instance, int32_t show_command, int32_t window_mode);

// The fatal stop: shuts everything down, shows `message` in an "ERROR" box, ends with status 0.
[[noreturn]] void ExitWithError(const char* message);

// Installs HandleFatalException as the fatal filter, or removes any filter.
void InstallExceptionFilter();
void RemoveExceptionFilter();

// The crash stop: stops timers, display and sound, shows the crash box; returns 1.
int32_t HandleFatalException(FatalSignalInfo* info);
