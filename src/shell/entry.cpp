// The program entry: start-up in a fixed order, the main menu, shutdown in the
// reverse order; the main window and its procedure; the message pump; the
// display start-up; the fatal stop and the crash stop.
#include "shell/entry.h"

#include <cstdio>
#include <cstring>

#include "camera/director.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/timers.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "platform/files/paths.h"
#include "shell/debugconsole.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "sound/cdaudio.h"
#include "sound/sound.h"
#include "traffic/chairs.h"

WindowHandle MainWindow = nullptr;
AppHandle AppInstance = nullptr;
int32_t WindowActive = 0;
int32_t FullScreen = 0;
int32_t ExitCode = 0;
int32_t FrontEndEnabled = 0;
int32_t QuitRequested = 0;
ProcessRef ProcessHandle = nullptr;
int32_t SavedScreenSaverActive = 0;

// The line of the language file that says the settings could not be read.
static constexpr int32_t STARTUP_FAILURE_LINE = 306;
// The window procedure never sees more than this in one pump, so no pump can spin for ever.
static constexpr int MAX_MESSAGES_PER_PUMP = 10000;

static char StartupMessage[256];      // the copy of the start-up failure message
static char ExitMessage[1024];        // ExitWithError's own copy of its text
static CursorHandle SavedCursor = nullptr;
static int32_t ScreenSaverSaved = 0;  // 1 once SavedScreenSaverActive holds the system's setting
static int32_t StopDepth = 0;         // ExitWithError calls under way
static int32_t ErrorBoxShown = 0;

static void RestoreScreenSaver() {
  // Before start-up read the setting there is nothing to put back, and writing
  // the zero-initialised copy would switch the player's screen saver off.
  if (ScreenSaverSaved) TRACE_CALL(SetScreenSaverActive(SavedScreenSaverActive));
}

static void ClearCheatWords() {
  SecretCarChoice = 0;
  CheatDoubleTorque = 0;
  CheatNoFelony = 0;
  CheatNoDamage = 0;
  CheatNoContactDamage = 0;
  CheatOverheadCamera = 0;
  CheatMaxFelony = 0;
  std::memset(CheatFlags, 0, sizeof CheatFlags);
}

// Missing or damaged settings, or a display that did not open: the language
// file's own message for it, then the fatal stop.
[[noreturn]] static void StartupFailure() {
  TRACE_CALL(LoadLanguageText());
  std::snprintf(StartupMessage, sizeof StartupMessage, "%s", LanguageLines[STARTUP_FAILURE_LINE]);
  TRACE_CALL(FreeLanguageText());
  TRACE_CALL(ShutdownDirector());
  TRACE_CALL(ExitWithError(StartupMessage));
  __builtin_unreachable();
}

int32_t WinMain(AppHandle instance, AppHandle, const char*, int32_t show_command) {
  FrontEndEnabled = 1;
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  ClearCheatWords();
  GameRunning = 0;
  TRACE_CALL(ResetMemoryLog());
  Screen3DWidth = 640;
  Screen3DHeight = 480;

  TRACE_CALL(WriteDebugLog("Tavren - Log File -"));
  TRACE_CALL(WriteDebugLog("Tavren V6.3w for Linux"));
  TRACE_CALL(WriteDebugLog(""));
  TRACE_CALL(WriteDebugLog("Welcome to the city. Keep your eyes on the mirror."));
  TRACE_CALL(WriteDebugLog("Every line below is one thing the game did."));
  TRACE_CALL(WriteDebugLog(""));

  TRACE_CALL(InitStartupGlobals());
  TRACE_CALL(ResetDirectorAtStartup());

  if (!TRACE_RESULT(InitWindow(instance, show_command))) TRACE_CALL(ExitWithError("[WinMain] InitWindow failed"));

  DebugTextDrawOff = 1;
  FrontEndEnabled = 1;
  CDMusicEnabled = 0;  // the settings say whether the CD plays

  if (!TRACE_RESULT(LoadConfig())) StartupFailure();

  TRACE_CALL(InitDisplay(instance, show_command, 2));
  if (GameRunning == 0) StartupFailure();

  if (!TRACE_RESULT(InitTimers())) {
    TRACE_CALL(ShutdownDirector());
    TRACE_CALL(ExitWithError("[WinMain] Failed to initialise timers."));
  }

  ProcessHandle = GetCurrentProcess();
  TRACE_CALL(SetPriorityClass(ProcessHandle, HIGH_PRIORITY_CLASS));
  SavedCursor = TRACE_RESULT(SetCursor(nullptr));
  SavedScreenSaverActive = TRACE_RESULT(GetScreenSaverActive());
  ScreenSaverSaved = 1;
  TRACE_CALL(SetScreenSaverActive(0));
  TRACE_CALL(InitSystems());
  TRACE_CALL(InstallExceptionFilter());

  DebugTextOff = 1;
  TRACE_CALL(RunMainMenu());

  TRACE_CALL(DispatchPendingMessages());
  TRACE_CALL(ShutdownTimers());
  TRACE_CALL(SetPriorityClass(ProcessHandle, NORMAL_PRIORITY_CLASS));
  TRACE_CALL(RemoveExceptionFilter());
  TRACE_CALL(ShutdownSystems());
  TRACE_CALL(Release3DHardware());
  TRACE_CALL(Free3DDevices());
  TRACE_CALL(ReportMemoryLeaks(MainWindow));
  TRACE_CALL(SetCursor(SavedCursor));
  TRACE_CALL(ShutdownDirector());
  RestoreScreenSaver();
  return ExitCode;
}

void InitStartupGlobals() {
  MainWindow = nullptr;
  AppInstance = nullptr;
  TRACE_CALL(ResetChairPool());
}

void ResetDirectorAtStartup() {
  TRACE_CALL(DeleteWaypointFile());
  TRACE_CALL(DeleteGameFile("REPLAYDATA\\USER\\$TEMP$.CAMS"));
  std::memset(DirectorState, 0, sizeof DirectorState);
  TRACE_CALL(SetDirectorMode(0, 0, 0));
}

void ShutdownDirector() {
  TRACE_CALL(FreeDirectorCameras());
  TRACE_CALL(FreeWaypoints());
  TRACE_CALL(SetDirectorMode(0, 0, 0));
}

int32_t InitWindow(AppHandle instance, int32_t show_command) {
  WindowClassInfo window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.procedure = MainWindowProc;
  window_class.instance = instance;
  window_class.cursor = ArrowCursor();
  window_class.background_rgb = 0x000000;
  window_class.class_name = "Tavren";
  RegisterWindowClass(window_class);  // a second registration failing changes nothing

  MainWindow = CreatePopupWindow("Tavren", "Tavren V6.3w", 0, 0, Screen3DWidth, Screen3DHeight, instance);
  if (MainWindow == nullptr) return 0;
  ShowPlatformWindow(MainWindow, show_command);
  return 1;
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_CREATE: {
      const CreateInfo* create = reinterpret_cast<const CreateInfo*>(lparam);
      if (create != nullptr) AppInstance = create->instance;
      break;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_MOVE:
      // A back end that cannot follow the move ends the program.
      if (ControlGlideWindow(GR_CONTROL_MOVE) == 0) PostWindowMessage(window, WM_CLOSE, 0, 0);
      break;
    case WM_ACTIVATE:
      if (LowWord(wparam) != 0 && HighWord(wparam) == 0) {
        ControlGlideWindow(GR_CONTROL_ACTIVATE);
        WindowActive = 1;
      } else {
        WindowActive = 0;
        ControlGlideWindow(GR_CONTROL_DEACTIVATE);
      }
      break;
    case WM_ACTIVATEAPP:
      WindowActive = static_cast<int32_t>(wparam);
      if (wparam != 0) {
        ControlGlideWindow(GR_CONTROL_ACTIVATE);
        SetPriorityClass(ProcessHandle, HIGH_PRIORITY_CLASS);
      } else {
        ControlGlideWindow(GR_CONTROL_DEACTIVATE);
        SetPriorityClass(ProcessHandle, NORMAL_PRIORITY_CLASS);
      }
      break;
    case WM_SETCURSOR:
      SetCursor(FullScreen == 1 ? nullptr : ArrowCursor());
      return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return 0;  // keys are read from the input devices
    case WM_CLOSE:
      // Closing ends the program through its own flags: a running game stops as
      // if quit from its menu, every loop then leaves, and the window stays
      // open until the process ends.
      QuitRequested = 1;
      if (GameInProgress) {
        GameRunning = 0;
        GameExitAction = GAME_EXIT_QUIT;
      }
      return 0;
    case MM_MCINOTIFY:
      if (wparam == MCI_NOTIFY_SUCCESSFUL || wparam == MCI_NOTIFY_FAILURE) CDPlaying = 0;
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wparam, lparam);
}

void DispatchPendingMessages() {
  WindowMessage message;
  for (int n = 0; n < MAX_MESSAGES_PER_PUMP && PeekWindowMessage(&message, 0); n++) {
    GetWindowMessage(&message);
    TranslateWindowMessage(&message);
    DispatchWindowMessage(&message);
  }
}

void InitDisplay(AppHandle, int32_t, int32_t window_mode) {
  TRACE_CALL(Select3DDevice(ConfigRecord.DisplayDeviceIndex, ConfigRecord.No8BitTexturesOption,
                            ConfigRecord.TripleBufferOption));
  if (!TRACE_RESULT(Init3DHardware())) return;
  FullScreen = window_mode == 1 ? 0 : 1;
  if (TRACE_RESULT(Allocate3DHardware(MainWindow, FullScreen, 0))) GameRunning = 1;
  TRACE_CALL(GetTextureFormatInfo(&TextureFormat));
}

// The end of a fatal stop: the box (once), the screen saver, the process.
[[noreturn]] static void FinishFatalStop() {
  if (!ErrorBoxShown) {
    ErrorBoxShown = 1;
    TRACE_CALL(ShowMessageBox(MainWindow, ExitMessage, "ERROR", MB_OK));
  }
  RestoreScreenSaver();
  EndProcess(0);
}

void ExitWithError(const char* message) {
  // A shutdown step that fails and stops again adds nothing: the first stop's
  // message is shown and the process ends.
  if (StopDepth++ > 0) FinishFatalStop();
  // The text may be a language line that ShutdownSystems frees.
  std::snprintf(ExitMessage, sizeof ExitMessage, "%s", message != nullptr ? message : "");
  WriteDebugLogF("ExitWithError: %s", ExitMessage);
  TRACE_CALL(ShutdownTimers());
  TRACE_CALL(ShutdownSystems());
  TRACE_CALL(Release3DHardware());
  TRACE_CALL(Free3DDevices());
  TRACE_CALL(RemoveExceptionFilter());
  ErrorBoxShown = 1;
  TRACE_CALL(ShowMessageBox(MainWindow, ExitMessage, "ERROR", MB_OK));
  TRACE_CALL(ReportMemoryLeaks(MainWindow));
  FinishFatalStop();
}

void InstallExceptionFilter() { SetUnhandledExceptionFilter(HandleFatalException); }

void RemoveExceptionFilter() { SetUnhandledExceptionFilter(nullptr); }

int32_t HandleFatalException(FatalSignalInfo*) {
  // Runs inside the crash: best effort, no log line and no leak report.
  TRACE_CALL(RemoveExceptionFilter());
  TRACE_CALL(ShutdownTimers());
  TRACE_CALL(Release3DHardware());
  TRACE_CALL(Free3DDevices());
  TRACE_CALL(ShutdownSound());
  TRACE_CALL(ShowMessageBox(nullptr, "Application Error\nClick OK to close.", "Tavren Exception Handler",
                            MB_OK | MB_ICONERROR));
  return 1;
}
