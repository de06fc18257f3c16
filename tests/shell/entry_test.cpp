// The program entry: the window procedure's message table and the activation
// messages, the start-up and shutdown order, the fatal stop, quitting, and the
// crash stop. Everything runs headless; the stops run in forked children.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "datakit/config.h"
#include "datakit/demo.h"
#include "datakit/langtext.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "sound/cdaudio.h"
#include "support/testing.h"

namespace {

using testing_support::GameFolder;
using testing_support::ReadFileBytes;

// --- helpers -------------------------------------------------------------------

struct ChildResult {
  int exit_status = -1;  // -1 when it did not exit normally
  // Stays 0 unless a signal ended the child, so a normal exit and a crash can be told apart.
  int signal = 0;
  std::string err;
};

// Runs `body` in a forked child whose standard error goes to a file; the child
// ends however `body` ends it (a body that returns exits with 99).
ChildResult RunInChild(const std::function<void()>& body) {
  std::string err_path = GameFolder() + "/.entry_child_err";
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    // A body that stops the program through exit never comes back here, so its own status reaches
    // the parent.
    body();
    // _exit flushes no streams and runs no exit handlers, so the flush is done by hand. The 99
    // then tells a body that returned from a stop that ended with status 0.
    std::fflush(nullptr);
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildResult r;
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  // Read after the wait, when the child has written all it is going to write.
  std::vector<uint8_t> err = ReadFileBytes(err_path);
  r.err.assign(err.begin(), err.end());
  ::unlink(err_path.c_str());
  return r;
}

// Each name is followed by a space, the last one too, so expected text ends in "ShowMessageBox \n"
// and an empty record prints as "calls: \n".
std::string JoinedCalls() {
  std::string s;
  for (const std::string& c : RecordedCalls()) s += c + " ";
  return s;
}

// Prints the recorded calls on standard error as the child ends.
void PrintCallsAtExit() {
  // The handler runs when the child ends through exit, and neither on _exit nor on death by a
  // signal; the crash test relies on that. Call this inside the child, or the test process would
  // print the line as well.
  std::atexit([] { std::fprintf(stderr, "calls: %s\n", JoinedCalls().c_str()); });
}

// The calls of `trace` that are in `names`, in their order.
std::vector<std::string> Only(const std::vector<std::string>& trace, const std::set<std::string>& names) {
  // Repeated names are kept, so a call that is made twice has to be expected twice.
  std::vector<std::string> out;
  for (const std::string& c : trace) {
    if (names.count(c)) out.push_back(c);
  }
  return out;
}

// A last line without a newline still counts, and a final newline adds no empty line, so back() on
// the result is the last line written.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(b));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// --- the window procedure ------------------------------------------------------------

std::vector<uint32_t> g_control_codes;
// This value matches none of the codes the tests expect, so nothing is refused until a test
// changes it.
FxU32 g_refused_code = 0xFFFFFFFFu;

// A refused code is recorded too, so a test sees the request as well as its refusal.
FxBool FakeSstControl(FxU32 code) {
  g_control_codes.push_back(code);
  return code == g_refused_code ? FXFALSE : FXTRUE;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock stands still when read, so a test can tell what the pump itself adds to it.
    SetVirtualClockStep(0);
    // A back end whose window control the test sees.
    BackEndActive = 1;
    // In place before the first pump, since the activation messages waiting there already lead to
    // window-control calls.
    GlideTable.grSstControl = FakeSstControl;
    ProcessHandle = GetCurrentProcess();
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    // This leaves the activation pair queued. Tests that begin with Pump() do so to get it out of
    // the way of their own events.
    ASSERT_EQ(InitWindow(GetProgramInstance(), SW_SHOWNORMAL), 1);
    ASSERT_NE(MainWindow, nullptr);
  }
  // Runs the pump once and gives the window-control codes it caused.
  std::vector<uint32_t> Pump() {
    // Cleared first, so the result holds only the codes of this one pass.
    g_control_codes.clear();
    DispatchPendingMessages();
    return g_control_codes;
  }
};

TEST_F(MainWindowTest, TheNewWindowBecomesActive) {
  EXPECT_EQ(AppInstance, GetProgramInstance()) << "stored on WM_CREATE";
  EXPECT_EQ(WindowActive, 0) << "the activation messages are only queued";
  // Two codes for two messages: WM_ACTIVATEAPP and WM_ACTIVATE each lead to a call with 1.
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(WindowActive, 1);
  EXPECT_EQ(RecordedPriorityClass(), HIGH_PRIORITY_CLASS);
}

// The state expected after the event has been pumped; codes lists the window-control calls in
// their order.
struct ActivationCase {
  const char* name;
  WindowEventKind kind;
  int32_t window_active;
  int32_t priority;
  std::vector<uint32_t> codes;
};

TEST_F(MainWindowTest, ActivationFollowsTheWindowEvents) {
  Pump();
  // The cases run in order on one window, each from the state the last one left. A focus change
  // sends two messages, so it gives two codes and changes the priority. Minimising and restoring
  // send WM_ACTIVATE alone, so they give one code and leave the priority as it was. Restoring
  // without the focus sends nothing.
  const std::vector<ActivationCase> cases = {
      {"focus lost", WINDOW_EVENT_FOCUS_LOST, 0, NORMAL_PRIORITY_CLASS, {2, 2}},
      {"focus gained", WINDOW_EVENT_FOCUS_GAINED, 1, HIGH_PRIORITY_CLASS, {1, 1}},
      {"minimised", WINDOW_EVENT_MINIMISED, 0, HIGH_PRIORITY_CLASS, {2}},
      {"restored", WINDOW_EVENT_RESTORED, 1, HIGH_PRIORITY_CLASS, {1}},
      {"minimised again", WINDOW_EVENT_MINIMISED, 0, HIGH_PRIORITY_CLASS, {2}},
      {"focus lost while minimised", WINDOW_EVENT_FOCUS_LOST, 0, NORMAL_PRIORITY_CLASS, {2, 2}},
      {"restored without focus", WINDOW_EVENT_RESTORED, 0, NORMAL_PRIORITY_CLASS, {}},
      {"focus back", WINDOW_EVENT_FOCUS_GAINED, 1, HIGH_PRIORITY_CLASS, {1, 1}},
  };
  for (const ActivationCase& c : cases) {
    ScriptWindowEvent(0, c.kind);
    EXPECT_EQ(Pump(), c.codes) << c.name;
    EXPECT_EQ(WindowActive, c.window_active) << c.name;
    EXPECT_EQ(RecordedPriorityClass(), c.priority) << c.name;
  }
}

TEST_F(MainWindowTest, AMoveTheBackEndRefusesClosesTheProgram) {
  Pump();
  ScriptWindowEvent(0, WINDOW_EVENT_MOVED, 10, 10);
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{4}));
  EXPECT_EQ(QuitRequested, 0);

  // From here the back end refuses the move. The procedure answers by posting a close, which the
  // running pump still picks up, so QuitRequested is set when Pump returns although the recorded
  // codes are the same as before.
  g_refused_code = 4;
  ScriptWindowEvent(0, WINDOW_EVENT_MOVED, 20, 20);
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{4}));
  EXPECT_EQ(QuitRequested, 1) << "the close it posts is handled in the same pump";
  // The window is still there: it still hears the window system.
  ScriptWindowEvent(0, WINDOW_EVENT_FOCUS_LOST);
  Pump();
  EXPECT_EQ(WindowActive, 0);
}

TEST_F(MainWindowTest, ClosingQuitsAndStopsARunningGame) {
  Pump();
  // GameRunning and GameExitAction start with values that differ from what a close during a game
  // sets, so a change cannot go unnoticed. GameInProgress alone decides between the two halves of
  // the test.
  GameRunning = 1;
  GameExitAction = GAME_EXIT_LEAVE;
  GameInProgress = 0;
  ScriptWindowEvent(0, WINDOW_EVENT_CLOSE);
  Pump();
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(GameRunning, 1) << "no game runs: only the quit flag";
  EXPECT_EQ(GameExitAction, GAME_EXIT_LEAVE);

  // The first close set the flag, so it is cleared to let the second one prove itself. The window
  // survived that close and can receive another.
  QuitRequested = 0;
  GameInProgress = 1;
  ScriptWindowEvent(0, WINDOW_EVENT_CLOSE);
  Pump();
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(GameRunning, 0);
  EXPECT_EQ(GameExitAction, GAME_EXIT_QUIT);
}

TEST_F(MainWindowTest, KeysAreSwallowed) {
  Pump();
  for (uint32_t message : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
    // SendWindowMessage calls the procedure directly, which gives the test its return value; a
    // posted message would only show its effects.
    EXPECT_EQ(SendWindowMessage(MainWindow, message, 68, 0), 0) << message;
  }
  ScriptWindowEvent(0, WINDOW_EVENT_KEY_DOWN, 68, 1);  // F10
  ScriptWindowEvent(0, WINDOW_EVENT_KEY_UP, 68, 1);
  // No window-control call comes out of the key events, and the checks below show that they
  // neither deactivate the window nor quit.
  EXPECT_TRUE(Pump().empty());
  EXPECT_EQ(WindowActive, 1);
  EXPECT_EQ(QuitRequested, 0);
}

TEST_F(MainWindowTest, TheCursorHidesOnlyInFullScreen) {
  FullScreen = 1;
  // The result 1 reports the message as handled in both modes; only the cursor that gets set
  // differs.
  EXPECT_EQ(SendWindowMessage(MainWindow, WM_SETCURSOR, 0, 0), 1);
  EXPECT_EQ(CurrentCursor(), nullptr);
  FullScreen = 0;
  EXPECT_EQ(SendWindowMessage(MainWindow, WM_SETCURSOR, 0, 0), 1);
  EXPECT_EQ(CurrentCursor(), ArrowCursor());
}

TEST_F(MainWindowTest, OnlyAnEndedOrFailedTrackClearsTheCdFlag) {
  const std::vector<std::pair<uint32_t, int32_t>> cases = {
      {MCI_NOTIFY_SUCCESSFUL, 0}, {MCI_NOTIFY_SUPERSEDED, 1}, {MCI_NOTIFY_ABORTED, 1}, {MCI_NOTIFY_FAILURE, 0}};
  for (const auto& [code, after] : cases) {
    // Set again for each code, or a case that clears the flag would decide the result of the next
    // one.
    CDPlaying = 1;
    PostWindowMessage(MainWindow, MM_MCINOTIFY, code, 0);
    Pump();
    EXPECT_EQ(CDPlaying, after) << code;
  }
}

TEST_F(MainWindowTest, DestroyingPostsTheQuitMessage) {
  // Empties the queue, so the first message found after WM_DESTROY has to be the one the procedure
  // posted.
  Pump();
  SendWindowMessage(MainWindow, WM_DESTROY, 0, 0);
  WindowMessage m;
  // A peek is used because the pump would take WM_QUIT out of the queue before the test could look
  // at it.
  ASSERT_EQ(PeekWindowMessage(&m, 0), 1);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wparam, 0u);
}

TEST_F(MainWindowTest, ThePumpNeverWaitsAndMovesTheVirtualClock) {
  Pump();
  SetVirtualClock(1000);
  DispatchPendingMessages();
  DispatchPendingMessages();
  // Reads add nothing here, so the 2 ms come from the two passes, one each. The pass with three
  // messages adds one more and makes 1003.
  EXPECT_EQ(timeGetTime(), 1002u);
  // However many messages a pass handles, the clock moves once.
  for (int i = 0; i < 3; i++) ASSERT_EQ(PostWindowMessage(MainWindow, WM_KEYDOWN, 0x1E, 0), 1);
  DispatchPendingMessages();
  EXPECT_EQ(timeGetTime(), 1003u);
  WindowMessage m;
  EXPECT_EQ(PeekWindowMessage(&m, 0), 0) << "every message was handled";
}

// --- start-up and shutdown -------------------------------------------------------------

// The calls WinMain makes itself, in the order it makes them.
const std::vector<std::string> kStartUpAndShutdown = {
    "ResetMemoryLog", "InitStartupGlobals", "ResetDirectorAtStartup", "InitWindow", "InitDisplay",
    "InitTimers", "SetPriorityClass", "SetCursor", "GetScreenSaverActive", "SetScreenSaverActive",
    "InitSystems", "InstallExceptionFilter", "RunMainMenu",
    // shutdown
    "ShutdownTimers", "SetPriorityClass", "RemoveExceptionFilter", "ShutdownSystems", "Release3DHardware",
    "Free3DDevices", "ReportMemoryLeaks", "SetCursor", "ShutdownDirector", "SetScreenSaverActive"};

class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datakit::WriteDemoFolder(GameFolder()));
    // Leftovers of an earlier run that start-up deletes.
    testing_support::MakeSubFolder("REPLAYDATA/USER");
    testing_support::WriteFileBytes(GameFolder() + "/REPLAYDATA/USER/$TEMP$.CAMS", {1, 2, 3});
    // Values other than 0, so that the run can be seen to reset them.
    SecretCarChoice = 7;
    CheatMaxFelony = 1;
    CheatFlags[10] = 1;
    // Switched on last, so the preparation above leaves no calls in the record.
    CallTraceEnabled = true;
  }
};

TEST_F(WholeRunTest, StartsRunsAGameAndShutsDownInOrder) {
  // Scripted before any window exists, the close waits for the window and for the virtual clock to
  // reach 3000. By then a game has been running, as the GameTicks check confirms.
  ScriptWindowEvent(3000, WINDOW_EVENT_CLOSE);
  SetMessageBoxListener([](const char* caption, const char* text, uint32_t) {
    // A box would mean that the run took an error path, so its text becomes the failure message.
    ADD_FAILURE() << "box " << caption << ": " << text;
  });
  int32_t status = WinMain(GetProgramInstance(), nullptr, "", SW_SHOWNORMAL);
  // Stops the recording before the checks, so that they read a finished list.
  CallTraceEnabled = false;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(status, ExitCode);

  std::set<std::string> names(kStartUpAndShutdown.begin(), kStartUpAndShutdown.end());
  // Calls outside the expected names are ignored, but a missing, extra or misplaced call of a
  // listed name fails the comparison.
  EXPECT_EQ(Only(RecordedCalls(), names), kStartUpAndShutdown) << JoinedCalls();

  const std::vector<std::string>& calls = RecordedCalls();
  // Gives the position of the first call of that name, so the comparisons below are about first
  // calls.
  auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
  EXPECT_LT(at("InitWindow"), at("LoadConfig"));
  EXPECT_LT(at("LoadConfig"), at("InitDisplay"));
  EXPECT_LT(at("RunMainMenu"), at("RunGameFrame")) << "a game ran inside the main menu";
  auto last_pump = std::find(calls.rbegin(), calls.rend(), "DispatchPendingMessages");
  ASSERT_NE(last_pump, calls.rend());
  // Searching backwards finds the last pump. One step back on a reverse iterator is one step
  // forward in the list, so this is the call made right after it.
  EXPECT_EQ(*(last_pump - 1), "ShutdownTimers") << "the shutdown starts with one last pump";

  EXPECT_EQ(QuitRequested, 1);
  EXPECT_GT(GameTicks, 0);
  EXPECT_EQ(GameInProgress, 0);
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(LanguageIndex, 4);
  EXPECT_EQ(FrontEndEnabled, 1);
  EXPECT_EQ(SecretCarChoice, 0);
  EXPECT_EQ(CheatMaxFelony, 0);
  EXPECT_EQ(CheatFlags[10], 0);
  EXPECT_EQ(RecordedPriorityClass(), NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(CurrentCursor(), ArrowCursor()) << "the cursor found at start-up is back";
  EXPECT_EQ(GetScreenSaverActive(), 1) << "the screen saver is back as it was found";
  EXPECT_FALSE(testing_support::FileExists(GameFolder() + "/REPLAYDATA/USER/$TEMP$.CAMS"));

  std::vector<std::string> log = FileLines(GameFolder() + "/debug.log");
  // Stops the test before a short log could be indexed past its end.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "Tavren - Log File -");
  EXPECT_EQ(log[2], "");
  EXPECT_EQ(log[5], "");
}

// --- the fatal stop -----------------------------------------------------------------------

TEST(StartUpFailure, NoSettingsShowsTheLanguageFilesLine306) {
  // Only the language file is written, so loading the settings fails while the message text can
  // still be found.
  ASSERT_TRUE(datakit::WriteTextFile(GameFolder() + "/LANG.ITA", datakit::DemoLanguageLines()));
  ChildResult r = RunInChild([] {
    PrintCallsAtExit();
    CallTraceEnabled = true;
    WinMain(GetProgramInstance(), nullptr, "", SW_SHOWNORMAL);
  });
  // Status 0 shows that WinMain ended the process through exit; had it returned, RunInChild would
  // report 99.
  EXPECT_EQ(r.exit_status, 0);
  // Standard error carries the UTF-8 form of the box's text, so the Latin-1 line is converted
  // before the search.
  EXPECT_NE(r.err.find("ERROR: " + Latin1ToUtf8(datakit::DemoLanguageLines()[306].c_str()) + "\n"), std::string::npos)
      << r.err;
  // The failure path loads the texts for the one line, then stops.
  EXPECT_NE(r.err.find("LoadConfig LoadLanguageText FreeLanguageText ShutdownDirector"), std::string::npos);
  EXPECT_EQ(r.err.find("InitDisplay"), std::string::npos) << r.err;
  std::vector<std::string> log = FileLines(GameFolder() + "/debug.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "Tavren - Log File -");
}

TEST(StartUpFailure, DamagedSettingsAndNoLanguageFileShowTheFallbackText) {
  datakit::ConfigFile bad;
  // The file exists, but it carries the magic of another kind of file, so this is the damaged case
  // and not the missing one.
  bad.magic = datakit::kCareerSaveMagic;
  ASSERT_TRUE(datakit::WriteConfigFile(GameFolder() + "/config.dat", bad));
  ChildResult r = RunInChild([] { WinMain(GetProgramInstance(), nullptr, "", SW_SHOWNORMAL); });
  EXPECT_EQ(r.exit_status, 0);
  // The child prints no call list, so its whole standard error can be compared with the one box.
  EXPECT_EQ(r.err, std::string("ERROR: ") + LanguageMissingText + "\n");
}

TEST(StartUpFailure, NoWindowStopsWithItsOwnText) {
  WindowClassInfo other = {};
  other.procedure = DefaultWindowProc;
  other.class_name = "Other";
  RegisterWindowClass(other);
  // Opened in the parent before the fork. The child inherits this state, so InitWindow inside
  // WinMain cannot open a second window.
  ASSERT_NE(CreatePopupWindow("Other", "", 0, 0, 640, 480, nullptr), nullptr);  // only one window opens
  ChildResult r = RunInChild([] {
    PrintCallsAtExit();
    CallTraceEnabled = true;
    WinMain(GetProgramInstance(), nullptr, "", SW_SHOWNORMAL);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.err.find("ERROR: [WinMain] InitWindow failed\n"), std::string::npos) << r.err;
  // The window comes before the settings at start-up, so a failure here must leave them unread.
  EXPECT_EQ(r.err.find("LoadConfig"), std::string::npos) << r.err;
  EXPECT_NE(FileLines(GameFolder() + "/debug.log").back().find("[WinMain] InitWindow failed"), std::string::npos);
}

TEST(ExitWithError, StopsEverythingInOrderAndEndsWithStatusZero) {
  ChildResult r = RunInChild([] {
    PrintCallsAtExit();
    CallTraceEnabled = true;
    ExitWithError("Out of luck");
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.err.find("ERROR: Out of luck\n"), std::string::npos) << r.err;
  // Cut from the call list onwards, so that a name in the box's text cannot be taken for a call.
  std::string calls = r.err.substr(r.err.find("calls: "));
  for (const char* step : {"ShutdownTimers", "ShutdownSystems", "Release3DHardware", "Free3DDevices",
                           "RemoveExceptionFilter", "ShowMessageBox", "ReportMemoryLeaks"}) {
    // Each step is searched for in what follows the step before it, because the erase drops
    // everything ahead of the match. Other calls may stand between two steps; their order is what
    // counts.
    size_t at = calls.find(step);
    ASSERT_NE(at, std::string::npos) << step << " in " << calls;
    calls.erase(0, at);
  }
  // Start-up never read the screen saver, so the stop leaves it alone.
  EXPECT_EQ(r.err.find("SetScreenSaverActive"), std::string::npos);
  EXPECT_EQ(FileLines(GameFolder() + "/debug.log").back(), "ExitWithError: Out of luck");
}

TEST(ExitWithError, KeepsItsOwnCopyOfALanguageLine) {
  ASSERT_TRUE(datakit::WriteTextFile(GameFolder() + "/LANG.ITA", datakit::NumberedLines()));
  ChildResult r = RunInChild([] {
    // Index 4 selects LANG.ITA, the file written above.
    LanguageIndex = 4;
    LoadLanguageText();
    ExitWithError(LanguageLines[12]);  // the shutdown frees the texts before the box
  });
  EXPECT_EQ(r.exit_status, 0);
  // An exact match shows that the line was still whole after its source had been freed.
  EXPECT_EQ(r.err, "ERROR: LINE012\n");
}

TEST(ExitWithError, AStepThatStopsAgainAddsNothing) {
  ChildResult r = RunInChild([] {
    PrintCallsAtExit();
    ALLOC_MEMORY(16);  // a leak, so that the leak report shows a box
    // The leak report, a step of the stop, fails and stops again.
    SetMessageBoxListener([](const char* caption, const char*, uint32_t) {
      // The box for "first" also reaches this listener and has to pass through; only the leak
      // report's box sets off the nested stop.
      if (std::string(caption) == "MEMORY FAULT") {
        // Recording starts just before the nested stop, so the empty list expected below means
        // that no recorded call was made from that point to the end of the process.
        CallTraceEnabled = true;
        ExitWithError("second");
      }
    });
    ExitWithError("first");
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.err.find("ERROR: first\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("second"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("calls: \n"), std::string::npos) << "the nested stop shows no second box: " << r.err;
}

// --- the crash stop ----------------------------------------------------------------------

TEST(FatalException, TheCrashStopsTimersDisplayAndSoundThenShowsItsBox) {
  ChildResult r = RunInChild([] {
    PrintCallsAtExit();
    // The box is the filter's last step: tell what came before it.
    SetMessageBoxListener([](const char*, const char*, uint32_t flags) {
      // Printed from inside the box call, because death by a signal runs no exit handler that
      // could print the list. Standard error is unbuffered, so the line is written before the
      // process dies.
      std::fprintf(stderr, "box flags %u after: %s\n", flags, JoinedCalls().c_str());
    });
    // Installed before recording starts, so the list begins with what the filter itself does.
    InstallExceptionFilter();
    CallTraceEnabled = true;
    ::raise(SIGSEGV);
  });
  // The crash still ends as a crash: the filter returns to a death by the same signal instead of
  // turning it into an exit status.
  EXPECT_EQ(r.signal, SIGSEGV);
  // 16 is MB_ICONERROR, with MB_OK adding 0. ShowMessageBox is in the list already because the
  // call is recorded before the listener runs.
  EXPECT_NE(r.err.find("box flags 16 after: RemoveExceptionFilter ShutdownTimers Release3DHardware "
                       "Free3DDevices ShutdownSound ShowMessageBox \n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Tavren Exception Handler: Application Error\nClick OK to close.\n"), std::string::npos);
  EXPECT_EQ(r.err.find("calls:"), std::string::npos) << "the process ends by the signal, not through exit";
  EXPECT_FALSE(testing_support::FileExists(GameFolder() + "/debug.log")) << "no log line on this path";
}

}  // namespace
