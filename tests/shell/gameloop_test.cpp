// The game loop: the frame timer's three modes, the pass (warm-up, catch-up
// ticks, the stops), the order and gating of the logic tick and the render
// frame, the countdowns and the in-game keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/director.h"
#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/cars.h"
#include "car/physics.h"
#include "core/debuglog.h"
#include "core/random.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "hud/pause.h"
#include "hud/radar.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "mission/setpieces.h"
#include "platform/window/window_testing.h"
#include "shell/debugconsole.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gameloop_support.h"
#include "shell/gameloop_testing.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "sound/cdaudio.h"
#include "support/testing.h"
#include "traffic/traffic.h"
#include "world/daynight.h"
#include "world/weather.h"

namespace {

// A clock that moves only when the loop sleeps, so every wait is exact.
uint32_t g_now = 0;
// Counts the calls to the clock. WithoutFrameLockOneTickWithoutReadingTheClock checks it for zero,
// which the returned tick count alone could not show.
int g_clock_reads = 0;
// Reading the clock does not move it. A wait that polled the time without ever sleeping would
// therefore spin for good under this fixture, so a loop change that drops the sleep shows up as a
// hang, not as a failed check.
uint32_t FakeClock() {
  g_clock_reads++;
  return g_now;
}
// Moves the clock by exactly the time asked for, so the difference in g_now across a call is the
// total time slept. The tests rely on that to check waits to the millisecond, with 20 ms to a
// tick.
void FakeSleep(uint32_t ms) { g_now += ms; }

// The fog modes in the order they were set. The call trace holds only the name of the call, so
// this list is what tells switching fog off from switching it on again.
std::vector<int32_t> g_fog_modes;
void RecordFogMode(GrFogMode_t mode) { g_fog_modes.push_back(static_cast<int32_t>(mode)); }

// Presses a key for one poll: down now, up before.
void Press(uint8_t key) {
  // The high bit marks a key as down, as in a DirectInput keyboard state.
  KeyState[key] = 0x80;
  PrevKeyState[key] = 0;
}
// Down in both polls, so code that looks for a fresh press sees none, while code that looks at the
// key's level goes on acting. Tests pair it with Press to tell the two kinds of key apart.
void Hold(uint8_t key) {
  KeyState[key] = 0x80;
  PrevKeyState[key] = 0x80;
}
// Both polls are cleared together. Clearing KeyState alone would leave keys that look just
// released, and clearing PrevKeyState alone would turn held keys into fresh presses.
void ReleaseAllKeys() {
  std::memset(KeyState, 0, sizeof KeyState);
  std::memset(PrevKeyState, 0, sizeof PrevKeyState);
}

// Drives the loop with a hand-moved clock and no frame lock, the keyboard idle and the window
// active. Tests then change the one or two globals they are about, run a pass, a tick or a frame,
// and compare the traced calls and the globals left behind.
class GameLoop : public ::testing::Test {
 protected:
  // Several tests call this again for each of their cases. It puts back only the globals named
  // here: GameTicks, GamePaused and the director mode, for example, are not among them, so a case
  // that depends on those must set them itself.
  void SetUp() override {
    GameClock = FakeClock;
    GameSleep = FakeSleep;
    g_now = 100000;
    g_clock_reads = 0;
    // With the base at the present, no tick is due yet. Tests that want ticks waiting move the
    // base back, 20 ms for each tick.
    TickBaseTime = g_now;
    std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof KeyBindings);
    ReleaseAllKeys();
    GameRunning = 1;
    WindowActive = 1;
    Screen3DOpen = 1;
    // With both locks off a pass runs one tick and does not look at the clock, so tests that
    // ignore timing get one tick for each call of RunGameFrame.
    FrameLockAuto = 0;
    FrameLockEnabled = 0;
    FrameLockDivisor = 1;
    // With music on and no track playing, an unpaused pass would try to start the CD and add its
    // calls to the trace.
    CDMusicEnabled = 0;
    DebugTextOff = 1;
    // A sinking car uses this countdown up, so it has to be full again before each test.
    SinkCountdown = SINK_COUNTDOWN_TICKS;
    // Puts the recorder into the Glide function table, through which the renderer sets the fog.
    // The list is emptied next, so it holds only the modes of the test at hand.
    GlideTable.grFogMode = RecordFogMode;
    g_fog_modes.clear();
  }

  // Runs the warm-up pass, so that later passes are ordinary ones.
  void WarmUp() {
    // A tick count of zero makes the next pass the warm-up, which runs two ticks whatever the
    // frame lock says. The assertion below leaves only this helper when it fails, so the calling
    // test would still go on.
    GameTicks = 0;
    RunGameFrame();
    ASSERT_EQ(GameTicks, 2);
  }
};

// --- the frame timer -------------------------------------------------------------

struct AutoWaitCase {
  // TickBaseTime and the clock as they stand before the call. Their unsigned difference is the
  // time that has passed, which stays right when the clock has wrapped between the two.
  uint32_t base;
  uint32_t now;
  int32_t ticks;
  uint32_t base_behind_now;  // TickBaseTime afterwards = now - this
};

// 45 ms make two ticks of 20 with 5 ms left over, so the base ends at 1040. 219 ms make ten ticks
// and keep 19. 500 ms would be 25 ticks: ten are counted and the base jumps to the present. From
// 0xFFFFFFF0 to 0x14 is 36 ms, one tick with 16 left.
TEST_F(GameLoop, AutomaticFrameLockCountsWholeTicksKeepsTheFractionAndCapsAtTen) {
  const AutoWaitCase cases[] = {
      {1000, 1045, 2, 5},
      {1000, 1219, 10, 19},
      {1000, 1500, 10, 0},         // time beyond ten ticks is dropped
      {0xFFFFFFF0u, 0x14, 1, 16},  // the clock wrapped: 36 ms
  };
  FrameLockAuto = 1;
  int32_t elapsed = 0;
  for (const AutoWaitCase& c : cases) {
    TickBaseTime = c.base;
    g_now = c.now;
    int32_t n = WaitForGameTicks(0);
    EXPECT_EQ(n, c.ticks) << "elapsed " << (c.now - c.base);
    // Only FakeSleep moves g_now, so an unchanged clock means that the call returned without
    // sleeping.
    EXPECT_EQ(g_now, c.now) << "no wait was needed";
    EXPECT_EQ(TickBaseTime, c.now - c.base_behind_now);
    // ElapsedTicks is a running sum over calls, not the result of the last one: 2, 12, 22 and 23
    // over the four cases.
    elapsed += n;
    EXPECT_EQ(ElapsedTicks, elapsed);
  }
}

// With the base at the present no tick is due, so the call has to sleep rather than return zero.
// It must stop at exactly 20 ms: a sleep step that overshot would leave the clock past the tick
// and fail the check.
TEST_F(GameLoop, AutomaticFrameLockWaitsForAWholeTick) {
  FrameLockAuto = 1;
  TickBaseTime = g_now;
  const uint32_t start = g_now;
  EXPECT_EQ(WaitForGameTicks(0), 1);
  EXPECT_EQ(g_now - start, 20u);
  EXPECT_EQ(TickBaseTime, g_now);
}

// The divisor is a number of ticks for each pass, so 3 waits 60 ms. Values below one count as one
// and values above ten as ten: 0 and -4 wait 20 ms, 11 and 1000 wait 200 ms.
TEST_F(GameLoop, FixedFrameLockWaitsForTheDivisorClampedToOneToTen) {
  const struct {
    int32_t divisor;
    int32_t ticks;
  } cases[] = {{1, 1}, {3, 3}, {10, 10}, {0, 1}, {-4, 1}, {11, 10}, {1000, 10}};
  FrameLockEnabled = 1;
  for (const auto& c : cases) {
    FrameLockDivisor = c.divisor;
    // Each case starts its wait from the present, so that time left from the case before cannot
    // shorten it.
    TickBaseTime = g_now;
    const uint32_t start = g_now;
    EXPECT_EQ(WaitForGameTicks(0), c.ticks) << "divisor " << c.divisor;
    EXPECT_EQ(g_now - start, 20u * static_cast<uint32_t>(c.ticks)) << "divisor " << c.divisor;
  }
}

// The base lies 500 ms back, which the automatic lock would turn into ten ticks. Without a lock
// each call gives one tick, leaves the base where it was, and still adds to ElapsedTicks, which
// goes from 7 to 9.
TEST_F(GameLoop, WithoutFrameLockOneTickWithoutReadingTheClock) {
  ElapsedTicks = 7;
  TickBaseTime = g_now - 500;
  EXPECT_EQ(WaitForGameTicks(0), 1);
  EXPECT_EQ(WaitForGameTicks(0), 1);
  EXPECT_EQ(g_clock_reads, 0);
  EXPECT_EQ(ElapsedTicks, 9);
  EXPECT_EQ(TickBaseTime, g_now - 500);
}

// --- the pass ----------------------------------------------------------------------

TEST_F(GameLoop, FirstPassWarmsUpWithTwoTicksAndTwoFramesAndKeepsThePause) {
  // The pause is set before the pass and must be set after it, although the ticks between run
  // unpaused. The missing HandlePauseMenuInput is the proof, since a paused tick calls it.
  GamePaused = 1;
  GameTicks = 0;
  RenderedFrames = 0;
  Calls calls = Traced([] { RunGameFrame(); });
  EXPECT_EQ(GameTicks, 2);
  EXPECT_EQ(RenderedFrames, 2);
  EXPECT_EQ(GamePaused, 1);
  // The flag is down again when the pass ends. Left up, it would let later fly-by ticks run the
  // steps that a fly-by holds back.
  EXPECT_EQ(WarmUpPass, 0);
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 2);
  EXPECT_EQ(Count(calls, "RenderGameFrame"), 2);
  // The warm-up ticks run unpaused.
  EXPECT_FALSE(Has(calls, "HandlePauseMenuInput"));
  // Guards the iterator range below, which would run past the end of a shorter trace.
  ASSERT_GE(calls.size(), 6u);
  // The opening steps in order: the pause is settled and the in-car camera set before the first
  // tick, and the effect sprite lists are emptied just ahead of it.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 6),
            (Calls{"UpdatePause", "SetInCarCamera", "RequestPause", "UpdatePause", "ResetEffectSpriteLists",
                   "UpdateGameTick"}));
}

// The base is set 60 ms back, so three ticks are due. One runs before the wait is even asked, the
// wait returns three, and the other two follow as catch-up ticks. The count goes from the
// warm-up's 2 to 5, with a single frame drawn.
TEST_F(GameLoop, AutomaticPassRunsTheTicksThatPassedThenOneFrame) {
  WarmUp();
  FrameLockAuto = 1;
  TickBaseTime = g_now - 60;
  int32_t frames = RenderedFrames;
  Calls calls = Traced([] { RunGameFrame(); });
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 3);
  EXPECT_EQ(Count(calls, "RenderGameFrame"), 1);
  EXPECT_EQ(GameTicks, 5);
  EXPECT_EQ(RenderedFrames, frames + 1);
  // The first tick runs before the wait, the frame after all of them.
  auto first_tick = std::find(calls.begin(), calls.end(), "UpdateGameTick");
  auto wait = std::find(calls.begin(), calls.end(), "WaitForGameTicks");
  auto frame = std::find(calls.begin(), calls.end(), "RenderGameFrame");
  EXPECT_LT(first_tick, wait);
  EXPECT_LT(wait, frame);
  // Searching on from the frame and reaching the end shows that no tick follows the drawing within
  // the pass.
  EXPECT_EQ(std::find(frame, calls.end(), "UpdateGameTick"), calls.end());
}

// The fixed lock runs as many ticks as its divisor, so five passes at divisor 5 make 25. The last
// case sets both locks: the automatic one wins and the divisor of 4 is ignored. Five passes draw
// five frames in every mode.
TEST_F(GameLoop, FrameLockModesSetTicksPerPass) {
  const struct {
    int32_t lock_auto, lock_enabled, divisor;
    int32_t ticks_per_pass;
  } cases[] = {{0, 0, 1, 1}, {0, 1, 2, 2}, {0, 1, 5, 5}, {1, 0, 1, 1}, {1, 1, 4, 1}};
  for (const auto& c : cases) {
    // Puts the locks back to off, so that the warm-up of this case does not run under the settings
    // of the case before.
    SetUp();
    WarmUp();
    FrameLockAuto = c.lock_auto;
    FrameLockEnabled = c.lock_enabled;
    FrameLockDivisor = c.divisor;
    // Nothing is due at the start, so under the automatic lock each pass sleeps until one tick has
    // gone by and then runs just that one.
    TickBaseTime = g_now;
    Calls calls = Traced([] {
      for (int pass = 0; pass < 5; pass++) RunGameFrame();
    });
    EXPECT_EQ(Count(calls, "UpdateGameTick"), 5 * c.ticks_per_pass) << "divisor " << c.divisor;
    EXPECT_EQ(Count(calls, "RenderGameFrame"), 5);
  }
}

// 40 ms make two ticks, and this director mode multiplies them by five: ten ticks, but still only
// one frame for the pass.
TEST_F(GameLoop, PlayToCameraRunsFiveTimesTheTicks) {
  WarmUp();
  FrameLockAuto = 1;
  DirectorMode = DIRECTOR_MODE_PLAY_TO_CAMERA;
  TickBaseTime = g_now - 40;
  Calls calls = Traced([] { RunGameFrame(); });
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 10);
  EXPECT_EQ(Count(calls, "RenderGameFrame"), 1);
}

// Ticks left before TickThatEndsTheGame clears GameRunning. The test sets it after the warm-up, so
// the two warm-up ticks do not use it up.
int g_ticks_until_stop = 0;
// Goes in through GameTickFunction. It runs the real tick first, so the trace still counts
// UpdateGameTick, and clears GameRunning only afterwards, as a subsystem might in the middle of a
// pass.
void TickThatEndsTheGame() {
  UpdateGameTick();
  if (--g_ticks_until_stop == 0) GameRunning = 0;
}

// Three ticks are due, and the game ends in the first or the second. The loop has to look at
// GameRunning after each tick: the remaining ticks, the music check, the sound check and the frame
// must all be left out.
TEST_F(GameLoop, ATickThatClearsGameRunningEndsThePassAtOnce) {
  for (int stop_at : {1, 2}) {
    SetUp();
    WarmUp();
    FrameLockAuto = 1;
    // Music on with no track playing is the state in which a full pass calls InitCDAudio. Without
    // it, the check that the call is missing would prove nothing.
    CDMusicEnabled = 1;
    CDPlaying = 0;
    TickBaseTime = g_now - 60;  // three ticks are due
    g_ticks_until_stop = stop_at;
    GameTickFunction = TickThatEndsTheGame;
    int32_t frames = RenderedFrames;
    Calls calls = Traced([] { RunGameFrame(); });
    // Put back before the next case, whose warm-up needs plain ticks, and before any later test.
    GameTickFunction = UpdateGameTick;
    EXPECT_EQ(Count(calls, "UpdateGameTick"), stop_at);
    EXPECT_FALSE(Has(calls, "RenderGameFrame"));
    EXPECT_FALSE(Has(calls, "InitCDAudio"));
    EXPECT_FALSE(Has(calls, "SilenceChannelsWhenSoundOff"));
    EXPECT_EQ(RenderedFrames, frames);
    // Stopping in the first tick skips the wait as well.
    EXPECT_EQ(Has(calls, "WaitForGameTicks"), stop_at > 1);
  }
}

// Both ticks call HandlePauseMenuInput, so the pause is already set when the first of them runs.
// The ticks must go on while nothing is drawn, since they are what polls the input and serves the
// pause menu.
TEST_F(GameLoop, AnInactiveWindowPausesTheGameAndStopsDrawingButTicksGoOn) {
  WarmUp();
  WindowActive = 0;
  int32_t frames = RenderedFrames;
  int32_t ticks = GameTicks;
  Calls calls = Traced([] {
    RunGameFrame();
    RunGameFrame();
  });
  EXPECT_EQ(GamePaused, 1);
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 2);
  EXPECT_EQ(Count(calls, "HandlePauseMenuInput"), 2);
  EXPECT_FALSE(Has(calls, "RenderGameFrame"));
  EXPECT_EQ(RenderedFrames, frames);
  EXPECT_EQ(GameTicks, ticks);  // paused ticks are not ticks of play
  // Coming back does not unpause: only the pause menu does.
  WindowActive = 1;
  RunGameFrame();
  EXPECT_EQ(GamePaused, 1);
  EXPECT_EQ(RenderedFrames, frames + 1);
}

// Three passes show the hand-over. While the fly-by runs, the letterbox is drawn and the clock
// stands still. In the pass that finds FlyByDone set, the letterbox is drawn once more and
// FlyByActive is cleared after it. The third pass has no letterbox and counts a tick again.
TEST_F(GameLoop, TheEndOfAFlyByClearsItAfterTheFrame) {
  WarmUp();
  FlyByActive = 1;
  FlyByDone = 0;
  int32_t ticks = GameTicks;
  Calls calls = Traced([] { RunGameFrame(); });
  EXPECT_EQ(FlyByActive, 1);
  EXPECT_EQ(GameTicks, ticks);  // the fly-by freezes the game clock
  EXPECT_TRUE(Has(calls, "DrawLetterbox"));
  FlyByDone = 1;
  calls = Traced([] { RunGameFrame(); });
  EXPECT_TRUE(Has(calls, "DrawLetterbox"));
  EXPECT_EQ(FlyByActive, 0);
  calls = Traced([] { RunGameFrame(); });
  EXPECT_FALSE(Has(calls, "DrawLetterbox"));
  EXPECT_EQ(GameTicks, ticks + 1);
}

// The check for a silent CD runs in every unpaused pass. If the failed play did not clear
// CDMusicEnabled, the loop would open the CD again on each pass, so the third pass must make no
// attempt.
TEST_F(GameLoop, MusicRestartsWhenNoTrackPlaysAndAFailedPlayStopsTheRetries) {
  WarmUp();
  CityIndex = 2;
  CDMusicEnabled = 1;
  CDPlaying = 0;
  GamePaused = 1;
  Calls calls = Traced([] { RunGameFrame(); });
  EXPECT_FALSE(Has(calls, "PlayCDTrack"));  // not while paused
  GamePaused = 0;
  calls = Traced([] { RunGameFrame(); });
  EXPECT_EQ(Count(calls, "InitCDAudio"), 1);
  EXPECT_EQ(Count(calls, "PlayCDTrack"), 1);
  // There is no CD: the play failed and switched the music off.
  EXPECT_EQ(CDMusicEnabled, 0);
  calls = Traced([] { RunGameFrame(); });
  EXPECT_FALSE(Has(calls, "PlayCDTrack"));
}

// --- the logic tick --------------------------------------------------------------------

const Calls kFullPlayTick = {
    "ReloadFpuTruncateMode", "PollInput", "HandleGameKeys", "HandleCameraKeys", "HandleDirector",
    "ReadControlBits", "ProcessCutScene", "UpdateCamera", "BuildViewPlanes", "AdvanceCreditsRoll", "DrawMap",
    "UpdateDawnLighting", "UpdateDuskLighting", "SpawnAmbientLitter", "UpdateEventScripts",
    "UpdateSmashedObjects", "ProcessHelicopter", "UpdateBombBox", "UpdateChairs", "UpdatePedestrians",
    "ScarePedsNearPursuers", "SpawnSnow", "UpdateSnow", "UpdateReplay", "UpdateTraffic",
    "CollideCarsWithScenery", "UpdatePolice", "CheckPlayerFelonies", "UpdateTrafficLights",
    "UpdatePlayerTyreEffects", "UpdateLeaderCarSkids", "StepCarPhysics", "CheckPlayerCarSinking",
    "CheckPlayerCarOverturned",
    "ProcessDentQueue", "UpdatePlayerDamageTotal", "CyclePaletteColours", "SpawnRain", "UpdateRain",
    "UpdateWorldEffects", "UpdateMission", "CheckTrailCones", "UpdateMapPulse", "AnimateInterviewTicks",
    "UpdateGameSounds", "UpdateSound", "UpdatePause"};

// Every gate is opened at once, so the trace must equal the whole list, in order and without
// repeats. The tick count of 5 lets the game keys in, and ChaseRecording brings in the leader's
// skid marks.
TEST_F(GameLoop, PlayTickCallsEverySubsystemInOrder) {
  GameTicks = 5;
  CreditsRollActive = 1;
  DawnActive = 1;
  DuskActive = 1;
  HelicopterActive = 1;
  BombBoxActive = 1;
  SnowActive = 1;
  RainActive = 1;
  ChaseRecording = 1;
  // Close to the top of its range to show the wrap: 4090 + 60 is 4150, and masking with 4095
  // leaves 54.
  WaterWavePhase = 4090;
  EXPECT_EQ(Traced([] { UpdateGameTick(); }), kFullPlayTick);
  EXPECT_EQ(GameTicks, 6);
  EXPECT_EQ(WaterWavePhase, (4090 + 60) & 4095);
}

// With the gates closed, the trace must be the full list less the gated steps. Deriving it this
// way means a new step is entered once in kFullPlayTick, and in the gated list as well if it
// depends on a flag.
TEST_F(GameLoop, PlainPlayTickLeavesOutTheGatedSteps) {
  GameTicks = 1;  // the game keys start at the second tick
  Calls expected;
  const Calls gated = {"HandleGameKeys", "HandleCameraKeys", "AdvanceCreditsRoll", "UpdateDawnLighting",
                       "UpdateDuskLighting", "ProcessHelicopter", "UpdateBombBox", "SpawnSnow", "UpdateSnow",
                       "UpdateLeaderCarSkids", "SpawnRain", "UpdateRain"};
  for (const std::string& call : kFullPlayTick)
    if (std::find(gated.begin(), gated.end(), call) == gated.end()) expected.push_back(call);
  EXPECT_EQ(Traced([] { UpdateGameTick(); }), expected);
}

// The whole trace is compared, so any step added to the tick without a pause check fails here.
// HandleGameKeys still runs, but without HandleCameraKeys after it, and the tick count stays at 5.
TEST_F(GameLoop, PausedTickRunsTheCameraTheMapAndThePauseMenuOnly) {
  GameTicks = 5;
  GamePaused = 1;
  Calls calls = Traced([] { UpdateGameTick(); });
  EXPECT_EQ(calls, (Calls{"ReloadFpuTruncateMode", "PollInput", "HandleGameKeys", "HandleDirector", "UpdateCamera",
                          "BuildViewPlanes", "DrawMap", "UpdateMapPulse", "HandlePauseMenuInput", "UpdateSound",
                          "UpdatePause"}));
  EXPECT_EQ(GameTicks, 5);
}

// The steps a fly-by holds back, shared by the two tests below: an ordinary fly-by tick must run
// none of them and a warm-up tick must run them all. A step that is held back in the tick belongs
// in this list too.
const Calls kHeldSteps = {"UpdateEventScripts", "UpdateChairs", "UpdatePedestrians", "ScarePedsNearPursuers",
                          "UpdateReplay", "UpdateTraffic", "CollideCarsWithScenery", "UpdatePolice",
                          "CheckPlayerFelonies", "UpdateTrafficLights", "StepCarPhysics", "CheckPlayerCarSinking",
                          "UpdateMission"};

TEST_F(GameLoop, FlyByFreezesTheHeldStepsAndTheGameClock) {
  GameTicks = 5;
  FlyByActive = 1;
  // Any value but zero would do: it makes the clearing visible.
  SteeringFeedback = 1234;
  Calls calls = Traced([] { UpdateGameTick(); });
  for (const std::string& call : kHeldSteps) EXPECT_FALSE(Has(calls, call)) << call;
  EXPECT_FALSE(Has(calls, "HandleGameKeys"));
  EXPECT_FALSE(Has(calls, "HandleDirector"));
  EXPECT_FALSE(Has(calls, "UpdateCamera"));
  EXPECT_TRUE(Has(calls, "UpdateFlyBy"));
  EXPECT_TRUE(Has(calls, "UpdateWorldEffects"));
  EXPECT_EQ(GameTicks, 5);
  EXPECT_EQ(SteeringFeedback, 0);  // no jolt without the physics step
}

// The same fly-by with the warm-up flag up. The held steps run, so traffic, pedestrians and the
// mission have been through a tick before the first pictures, yet the game clock stays at zero.
TEST_F(GameLoop, FlyByDuringTheWarmUpStillFillsTheWorld) {
  GameTicks = 0;
  FlyByActive = 1;
  WarmUpPass = 1;
  SteeringFeedback = 1234;
  Calls calls = Traced([] { UpdateGameTick(); });
  for (const std::string& call : kHeldSteps) EXPECT_TRUE(Has(calls, call)) << call;
  EXPECT_TRUE(Has(calls, "UpdateFlyBy"));
  EXPECT_EQ(GameTicks, 0);
  EXPECT_NE(SteeringFeedback, 0);  // the physics step ran: only a tick without it drops the jolt
}

// UpdateReplay and the scenery collision must survive the branch that leaves out the traffic. The
// collision is counted, not just looked for, so that running it on both branches would show.
TEST_F(GameLoop, TrainingRunHasNoTrafficPoliceFeloniesOrTrafficLights) {
  TrainingRun = 1;
  Calls calls = Traced([] { UpdateGameTick(); });
  EXPECT_TRUE(Has(calls, "UpdateReplay"));
  EXPECT_EQ(Count(calls, "CollideCarsWithScenery"), 1);
  for (const char* call : {"UpdateTraffic", "UpdatePolice", "CheckPlayerFelonies", "UpdateTrafficLights"})
    EXPECT_FALSE(Has(calls, call)) << call;
}

// In the stopping cases bit 0x20 is always set and the low bits follow the sign of the speed: 1
// for forward, 2 for backward, none at rest. Held controls skip the reading. When a chase has
// ended the keys are still read, but the stopping bits replace the result.
TEST_F(GameLoop, ControlBitsFollowHeldControlsReplaysAndChaseEnds) {
  const uint32_t untouched = 0x1234;
  const struct {
    const char* name;
    int32_t held, training, stream_ended, lost, caught;
    uint8_t replay_mode;
    int32_t speed;
    bool read;
    uint32_t bits;
  } cases[] = {
      {"live", 0, 0, 0, 0, 0, REPLAY_RECORDING, 100, true, 0},
      {"replay plays back", 0, 0, 0, 0, 0, REPLAY_PLAYBACK, 100, false, untouched},
      {"replay in training", 0, 1, 0, 0, 0, REPLAY_PLAYBACK, 100, true, 0},
      {"held, moving forward", 1, 0, 0, 0, 0, REPLAY_NONE, 5, false, 0x21},
      {"held, moving backward", 1, 0, 0, 0, 0, REPLAY_NONE, -5, false, 0x22},
      {"held, at rest", 1, 0, 0, 0, 0, REPLAY_NONE, 0, false, 0x20},
      {"leader stream ended", 0, 0, 1, 0, 0, REPLAY_NONE, 7, true, 0x21},
      {"leader lost", 0, 0, 0, 1, 0, REPLAY_NONE, -7, true, 0x22},
      {"leader caught", 0, 0, 0, 0, 1, REPLAY_NONE, 0, true, 0x20},
  };
  for (const auto& c : cases) {
    PlayerControlsHeld = c.held;
    TrainingRun = c.training;
    ChaseLeaderStreamEnded = c.stream_ended;
    ChaseLeaderLost = c.lost;
    ChaseLeaderCaught = c.caught;
    ReplayMode = c.replay_mode;
    Cars[0].forwardSpeed = c.speed;
    // A pattern that none of the other cases produces. Finding it unchanged after the playback
    // case shows that the tick left the replay's own bits alone.
    ControlBits = untouched;
    Calls calls = Traced([] { UpdateGameTick(); });
    EXPECT_EQ(Has(calls, "ReadControlBits"), c.read) << c.name;
    EXPECT_EQ(ControlBits, c.bits) << c.name;
  }
}

// The delay goes 2, 1, 0, and the page opens in the tick that reaches zero, not in the one after.
// GamePaused is how the open page shows here.
TEST_F(GameLoop, MissionEndDelayOpensTheEndOfMissionPageWhenItRunsOut) {
  MissionEndDelay = 2;
  UpdateGameTick();
  EXPECT_EQ(MissionEndDelay, 1);
  EXPECT_EQ(GamePaused, 0);
  UpdateGameTick();
  EXPECT_EQ(MissionEndDelay, 0);
  EXPECT_EQ(GamePaused, 1);
}

// The countdown starts at 180 and loses one a tick, so after 180 ticks it is zero and the mission
// is still on. The next tick finds it at zero and fails the mission. The camera turns by -22 a
// tick in a circle of 4096: 2048 - 3960 wraps to 2184, then 2162.
TEST_F(GameLoop, SinkingCarIsCircledFor181TicksThenTheMissionFails) {
  CarSinking = 1;
  // Starting from the in-car view shows that sinking forces the chase camera, without which the
  // circling angle would have no effect.
  CameraMode = CAMERA_IN_CAR;
  ChaseCameraAngle = 2048;
  for (int tick = 1; tick <= 180; tick++) UpdateGameTick();
  EXPECT_EQ(ExitCode, 0);
  EXPECT_EQ(GamePaused, 0);
  EXPECT_EQ(SinkCountdown, 0);
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
  EXPECT_EQ(ChaseCameraAngle, (2048 - 22 * 180) & 4095);
  UpdateGameTick();
  EXPECT_EQ(ExitCode, 100);
  EXPECT_EQ(MissionObjective, MISSION_FAILED);
  EXPECT_EQ(MissionFailReason, MISSION_FAIL_SUNK);
  EXPECT_EQ(GamePaused, 1);
  EXPECT_EQ(ChaseCameraAngle, (2048 - 22 * 181) & 4095);
}

// Runs longer than the whole countdown. Once the mission has failed for any reason, sinking must
// neither use the countdown nor turn the camera, and must not overwrite the exit code or open the
// page a second time.
TEST_F(GameLoop, NoSinkCountdownOnceTheMissionHasFailed) {
  CarSinking = 1;
  MissionObjective = MISSION_FAILED;
  ChaseCameraAngle = 100;
  for (int tick = 0; tick < 200; tick++) UpdateGameTick();
  EXPECT_EQ(SinkCountdown, SINK_COUNTDOWN_TICKS);
  EXPECT_EQ(ChaseCameraAngle, 100);
  EXPECT_EQ(ExitCode, 0);
  EXPECT_EQ(GamePaused, 0);
}

// --- the render frame ------------------------------------------------------------------

TEST_F(GameLoop, FullFrameDrawsInOrderWithFogOffAroundSkidsAndWeather) {
  // Switches on every optional part of a frame that can be shown together. The list has no
  // pedestrians and no sun, which the plain frame below does draw, so the two tests between them
  // cover both sides of those choices.
  FogOptionEnabled = 1;
  FogEnabled = 1;
  NightActive = 1;
  ExplosionActive = 1;
  LampLightsEnabled = 1;
  BombBoxActive = 1;
  ChaseRecording = 1;
  HelicopterActive = 1;
  RainActive = 1;
  SnowActive = 1;
  MissionLoaded = 1;
  MirrorEnabled = 1;
  ReplayMode = REPLAY_RECORDING;
  CreditsRollActive = 1;
  GamePaused = 1;
  WaterEnabled = 1;
  // A count left by the frame's earlier steps. It must be back at zero once the frame is over, or
  // the lights would pile up from frame to frame.
  WetRoadLightCount = 9;
  Calls calls = Traced([] { RenderGameFrame(); });
  // The name stands in the trace four times, but five modes are recorded further down: the mode
  // set as the frame opens reaches the recorder without an entry of this name.
  const std::string fog = "GlideTable.grFogMode";
  EXPECT_EQ(calls,
            (Calls{"KeepCameraForFrame", "Begin3DFrame", "ClearPointLights", "UpdateCamera", "BuildViewPlanes",
                   "AddFrameDynamicLights",
                   "UpdateExplosionLight", "AddStreetLampLights", "DrawTargetMarkers", "DrawMap", "DrawEventHook",
                   "DrawSmashedObjects", "ResetShineTriangles", "DrawCar", "DrawBombBox", fog,
                   "DrawPlayerSkidMarks", "DrawLeaderSkidMarks", fog, "DrawTrafficCars", "DrawShineTriangles",
                   "ProcessCutScene", "DrawEventModels", "DrawTargetLightPools", "DrawWaterMapObjects", "DrawSky",
                   "DrawSmashedObjects", fog, "DrawSnow", "DrawRain", fog, "ProcessHelicopter",
                   "DrawWorldEffects", "DrawHeadlightPools", "DrawWetRoadLights", "DrawExplosion",
                   "DrawBlendedMapObjects", "DrawTrailCones", "DrawCheckpointMarker", "DrawCountdownModel",
                   "DrawMissionTexts", "DrawRearViewMirror", "DrawRaceMessages", "DrawHudTimers",
                   "DrawInterview", "DrawHud", "DrawReplayIndicator", "DrawDirector", "DrawPauseMenu",
                   "DrawCreditsRoll", "PrintClock", "PrintGameFps", "DrawDebugTextList",
                   "AssignLampFlareSlots", "End3DFrame", "RestoreCameraAfterFrame"}));
  // The frame opens with the fog table on, then turns it off around the skid marks and the weather.
  EXPECT_EQ(g_fog_modes, (std::vector<int32_t>{GR_FOG_WITH_TABLE, GR_FOG_DISABLE, GR_FOG_WITH_TABLE, GR_FOG_DISABLE,
                                               GR_FOG_WITH_TABLE}));
  EXPECT_EQ(WaterEnabled, 1);
  EXPECT_EQ(WetRoadLightCount, 0);
  EXPECT_EQ(FogEnabled, 1);
}

// The player allows fog, but the level has none. The fog name is missing from the list, so the
// skid marks are drawn without the calls that would switch it off and on around them.
TEST_F(GameLoop, PlainFrameDrawsPedestriansAndTheSunWithoutFogCalls) {
  FogOptionEnabled = 1;
  Calls calls = Traced([] { RenderGameFrame(); });
  EXPECT_EQ(calls,
            (Calls{"KeepCameraForFrame", "Begin3DFrame", "ClearPointLights", "UpdateCamera", "BuildViewPlanes",
                   "DrawTargetMarkers",
                   "DrawMap", "DrawEventHook", "DrawSmashedObjects", "ResetShineTriangles", "DrawCar",
                   "DrawPlayerSkidMarks", "DrawTrafficCars", "DrawShineTriangles", "ProcessCutScene",
                   "DrawEventModels", "DrawPedestrians", "DrawPedestrianShadows", "DrawTargetLightPools",
                   "DrawWaterMapObjects", "DrawSky", "DrawSmashedObjects", "DrawWorldEffects",
                   "DrawHeadlightPools", "DrawBlendedMapObjects", "DrawTrailCones", "DrawSunAndLensFlare",
                   "DrawMissionTexts", "DrawHudTimers", "DrawInterview", "DrawHud", "DrawDirector", "PrintClock",
                   "PrintGameFps", "DrawDebugTextList", "AssignLampFlareSlots", "End3DFrame",
                   "RestoreCameraAfterFrame"}));
}

// The level has fog and the player has switched it off. FogEnabled must be 1 again afterwards,
// since it belongs to the level and not to the frame. During the frame it counts as off, which is
// why the sun is drawn.
TEST_F(GameLoop, FogOptionOffTurnsTheFrameFogOffAndPutsItBack) {
  FogOptionEnabled = 0;
  FogEnabled = 1;
  Calls calls = Traced([] { RenderGameFrame(); });
  // Only the frame's own opening call, with fog off.
  EXPECT_EQ(g_fog_modes, (std::vector<int32_t>{GR_FOG_DISABLE}));
  EXPECT_TRUE(Has(calls, "DrawSunAndLensFlare"));
  EXPECT_EQ(FogEnabled, 1);
}

// The map takes the place of the whole scene, but the camera is still kept and restored and the 3D
// frame opened and closed around the menu. Debug text is allowed here and must still not be drawn.
TEST_F(GameLoop, FullscreenMapDrawsOnlyThePauseMenu) {
  FullscreenMapShown = 1;
  GamePaused = 1;
  DebugTextOff = 0;
  EXPECT_EQ(Traced([] { RenderGameFrame(); }), (Calls{"KeepCameraForFrame", "Begin3DFrame", "DrawPauseMenu", "End3DFrame", "RestoreCameraAfterFrame"}));
}

TEST_F(GameLoop, FlyByFrameHidesTheHudAndEndsWithTheLetterbox) {
  FlyByActive = 1;
  Calls calls = Traced([] { RenderGameFrame(); });
  for (const char* call : {"UpdateCamera", "DrawHud", "DrawMissionTexts", "PrintClock", "PrintGameFps", "End3DFrame"})
    EXPECT_FALSE(Has(calls, call)) << call;
  EXPECT_TRUE(Has(calls, "BuildViewPlanes"));
  // The size is unsigned, so taking two from a shorter trace would wrap round to a huge index.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "DrawLetterbox");
  EXPECT_EQ(calls.back(), "RestoreCameraAfterFrame");
  // The warm-up shows the mission texts over the fly-by.
  WarmUpPass = 1;
  calls = Traced([] { RenderGameFrame(); });
  EXPECT_TRUE(Has(calls, "DrawMissionTexts"));
  EXPECT_FALSE(Has(calls, "DrawHud"));
}

// The timers go and the director's own display stays, so the two must not share one condition.
TEST_F(GameLoop, DirectorModesHideTheHudTimers) {
  DirectorMode = DIRECTOR_MODE_REVIEW_AUTO;
  Calls calls = Traced([] { RenderGameFrame(); });
  EXPECT_FALSE(Has(calls, "DrawHudTimers"));
  EXPECT_TRUE(Has(calls, "DrawDirector"));
}

// --- the keys -----------------------------------------------------------------------------

TEST_F(GameLoop, DrawDistanceKeysStepWhileHeldUpToTheirLimits) {
  // Each call moves the distance by 3000. From 27000 it takes four steps down to 15000, six up to
  // 45000, and for the mirror five up to 42000. Ten calls go past every limit.
  const struct {
    int binding;
    bool mirror;
    float expected;
    const char* rebuild;
  } cases[] = {
      {BIND_DRAW_NEARER, false, 15000.0f, "BuildViewCellSpans"},
      {BIND_DRAW_FURTHER, false, 45000.0f, "BuildViewCellSpans"},
      {BIND_MIRROR_NEARER, true, 15000.0f, "BuildMirrorCellSpans"},
      {BIND_MIRROR_FURTHER, true, 42000.0f, "BuildMirrorCellSpans"},
  };
  for (const auto& c : cases) {
    SetUp();
    GameTicks = 5;
    DrawDistance = 27000.0f;
    MirrorDrawDistance = 27000.0f;
    DetailPreset = 1;
    Hold(KeyBindings[c.binding]);
    Calls calls = Traced([] {
      for (int tick = 0; tick < 10; tick++) HandleGameKeys();
    });
    EXPECT_EQ(c.mirror ? MirrorDrawDistance : DrawDistance, c.expected) << c.binding;
    // The view and the mirror keep separate distances, so the one whose key is not held must stay
    // at 27000.
    EXPECT_EQ(c.mirror ? DrawDistance : MirrorDrawDistance, 27000.0f) << c.binding;
    // One rebuild for each step taken, here 4, 6, 4 and 5. Calls made at the limit change nothing
    // and must not rebuild the spans again.
    EXPECT_EQ(Count(calls, c.rebuild), static_cast<int>(std::abs(c.expected - 27000.0f) / 3000.0f)) << c.binding;
    EXPECT_EQ(DetailPreset, DETAIL_PRESET_CUSTOM);
  }
}

// Minus stays held through all three calls and shrinks the view each time, even together with
// Equals, which enlarges it. F12 saves only when the poll before had it up, so holding it gives
// one picture.
TEST_F(GameLoop, ZoomKeysActEveryTickAndTheScreenshotKeyOnlyOnThePress) {
  Hold(DIK_MINUS);
  Press(DIK_F12);
  Calls calls = Traced([] { HandleGameKeys(); });
  EXPECT_EQ(Count(calls, "ShrinkViewport"), 1);
  EXPECT_EQ(Count(calls, "SaveScreenshot"), 1);
  Hold(DIK_F12);
  Hold(DIK_EQUALS);
  calls = Traced([] { HandleGameKeys(); });
  EXPECT_EQ(Count(calls, "ShrinkViewport"), 1);
  EXPECT_EQ(Count(calls, "EnlargeViewport"), 1);
  EXPECT_FALSE(Has(calls, "SaveScreenshot"));
  // Paused, the zoom and screenshot keys still act.
  GamePaused = 1;
  Press(DIK_F12);
  calls = Traced([] { HandleGameKeys(); });
  EXPECT_EQ(Count(calls, "ShrinkViewport"), 1);
  EXPECT_EQ(Count(calls, "SaveScreenshot"), 1);
}

// The count in question is the one the tick starts with. At 1 the keys are ignored, at 2 they act,
// so the two ticks of the warm-up take no key presses.
TEST_F(GameLoop, GameKeysStartAtTheSecondTick) {
  GameTicks = 1;
  EXPECT_FALSE(Has(Traced([] { UpdateGameTick(); }), "HandleGameKeys"));
  GameTicks = 2;
  EXPECT_TRUE(Has(Traced([] { UpdateGameTick(); }), "HandleGameKeys"));
}

// The key is pressed afresh in every case, so only the director mode and the pause decide. The
// camera keys depend on the pause alone: the call is made in the open-menu case too.
TEST_F(GameLoop, EscapePausesOnlyInNormalPlayAndWhenNotPaused) {
  const struct {
    int32_t director_mode;
    int32_t paused;
    bool pauses;
  } cases[] = {{DIRECTOR_MODE_GAME, 0, true}, {DIRECTOR_MODE_OPEN_MENU, 0, false}, {DIRECTOR_MODE_GAME, 1, false}};
  for (const auto& c : cases) {
    DirectorMode = c.director_mode;
    GamePaused = c.paused;
    Press(DIK_ESCAPE);
    Calls calls = Traced([] { HandleGameKeys(); });
    EXPECT_EQ(Has(calls, "RequestPause"), c.pauses);
    // While paused the game keys stop before the camera keys.
    EXPECT_EQ(Has(calls, "HandleCameraKeys"), c.paused == 0);
  }
}

TEST_F(GameLoop, NextCameraKeyCyclesChaseInCarAndCarFront) {
  CameraMode = CAMERA_CHASE;
  const uint8_t next = KeyBindings[BIND_NEXT_CAMERA];
  const uint8_t expected[] = {CAMERA_IN_CAR, CAMERA_CAR_FRONT, CAMERA_CHASE, CAMERA_IN_CAR};
  for (uint8_t mode : expected) {
    // Wrong values on purpose, so that the checks show which ones the change of camera sets.
    InCarCameraCar = 5;
    ChaseCameraAngle = 7;
    Press(next);
    HandleCameraKeys();
    EXPECT_EQ(CameraMode, mode);
    // Entering the chase view puts the camera straight behind at its standard distance and height.
    // The other two views are tied to a car instead, and must go back to the player's, number 0.
    if (mode == CAMERA_CHASE) {
      EXPECT_EQ(ChaseCameraAngle, 2048);
      EXPECT_EQ(ChaseCameraDistance, 1280.0f);
      EXPECT_EQ(CameraGoal[1], -256.0f);
    } else {
      EXPECT_EQ(InCarCameraCar, 0);
    }
    // Held, the key does nothing more.
    Hold(next);
    HandleCameraKeys();
    EXPECT_EQ(CameraMode, mode);
  }
  // The tripod view is not part of the cycle. The key leaves it for the chase view.
  CameraMode = CAMERA_WATCH_CAR;
  Press(next);
  HandleCameraKeys();
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
}

// Left wins over right, and right over back. Looking back turns on from the side already looked
// at: a positive angle goes to plus half a turn, zero or a negative one to minus half, so the view
// does not swing through the front. With no key held the target is zero.
TEST_F(GameLoop, LookKeysInPriorityOrderAndLookingBackKeepsTheSide) {
  // Angles are 4096 to a turn with 16 fraction bits, so a quarter is 1024 * 65536.
  const int32_t quarter = 1024 * 65536, half = 2048 * 65536;
  const struct {
    std::vector<int> held;
    int32_t before;
    int32_t after;
  } cases[] = {
      {{BIND_LOOK_LEFT}, 0, quarter},
      {{BIND_LOOK_RIGHT}, 0, -quarter},
      {{BIND_LOOK_LEFT, BIND_LOOK_RIGHT}, 0, quarter},
      {{BIND_LOOK_RIGHT, BIND_LOOK_BACK}, 0, -quarter},
      {{BIND_LOOK_BACK}, quarter, half},
      {{BIND_LOOK_BACK}, half, half},
      {{BIND_LOOK_BACK}, -quarter, -half},
      {{BIND_LOOK_BACK}, 0, -half},
      {{}, half, 0},
  };
  for (const auto& c : cases) {
    // Hold only adds keys, so those of the case before have to be let go first.
    ReleaseAllKeys();
    for (int binding : c.held) Hold(KeyBindings[binding]);
    CameraLookTarget = c.before;
    HandleCameraKeys();
    EXPECT_EQ(CameraLookTarget, c.after);
  }
}

// The first press, made in another view, copies the camera's place and starts with the zoom off.
// Further presses find the tripod view already set and only flip the zoom: 1, 0, 1.
TEST_F(GameLoop, TripodKeyTakesTheCameraPositionAndThenTogglesTheZoom) {
  CameraMode = CAMERA_CHASE;
  CameraPosition = {100.0f, -200.0f, 300.0f, 0.0f};
  const uint8_t tripod = KeyBindings[BIND_TRIPOD_CAMERA];
  Press(tripod);
  HandleCameraKeys();
  EXPECT_EQ(CameraMode, CAMERA_WATCH_CAR);
  EXPECT_EQ(TripodZoom, 0);
  EXPECT_EQ(TripodPosition[0], 100.0f);
  EXPECT_EQ(TripodPosition[1], -200.0f);
  EXPECT_EQ(TripodPosition[2], 300.0f);
  for (uint8_t zoom : {1, 0, 1}) {
    // Pressing again clears the key's earlier state, which the toggle needs: a key that merely
    // stays down does not count as a new press.
    Press(tripod);
    HandleCameraKeys();
    EXPECT_EQ(CameraMode, CAMERA_WATCH_CAR);
    EXPECT_EQ(TripodZoom, zoom);
  }
}

// Both kinds of key are tried, a fresh press and a held one. The look target of 5 must survive
// too: with no director mode set, even a call without look keys would write zero there.
TEST_F(GameLoop, CameraKeysDoNothingInDirectorModes) {
  DirectorMode = DIRECTOR_MODE_REVIEW_AUTO;
  CameraMode = CAMERA_CHASE;
  CameraLookTarget = 5;
  Press(KeyBindings[BIND_NEXT_CAMERA]);
  Hold(KeyBindings[BIND_LOOK_LEFT]);
  HandleCameraKeys();
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
  EXPECT_EQ(CameraLookTarget, 5);
}

// --- quitting -----------------------------------------------------------------------------

TEST(GameLoopQuit, ClosingTheWindowDuringAGameQuitsIt) {
  // Goes through the real start-up instead of the fixture: level files, window, 3D hardware, then
  // the main menu.
  ASSERT_TRUE(testing_support::WriteMinimalLevels());
  Screen3DWidth = 640;
  Screen3DHeight = 480;
  ASSERT_EQ(InitWindow(nullptr, 0), 1);
  // The window's messages have to be handled before the state that depends on them is checked. An
  // inactive window would pause the game and stop the drawing that this test counts.
  DispatchPendingMessages();
  ASSERT_EQ(WindowActive, 1);
  // The display opens as start-up opens it.
  Select3DDevice(0, 0, 0);
  ASSERT_EQ(Init3DHardware(), 1);
  ASSERT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  // The close has to be scripted beforehand, because the test gets no turn of its own while
  // RunMainMenu is running.
  ScriptWindowEvent(2000, WINDOW_EVENT_CLOSE);
  RunMainMenu();
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(GameRunning, 0);
  EXPECT_EQ(GameExitAction, GAME_EXIT_QUIT);
  EXPECT_EQ(GameInProgress, 0);
  // Two of each is what the warm-up pass alone gives, so the game really started before it was
  // closed.
  EXPECT_GE(GameTicks, 2);
  EXPECT_GE(RenderedFrames, 2);
  std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  std::string text(log.begin(), log.end());
  char line[96];
  // Built from the final counters, so the log must report the same totals that the loop left
  // behind.
  std::snprintf(line, sizeof line, "RunGame: game ended after %d ticks, %d frames", GameTicks, RenderedFrames);
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

// --- the random numbers in a chase ---------------------------------------------------

TEST(ChaseRandom, RecordingAndPlaybackHoldTheNumbersAtTheTickCount) {
  // In a chase a draw returns the tick count with the top bit cleared, so recording and playback
  // get the same number at the same tick. For -5 the bits are 0xFFFFFFFB, which gives 0x7FFFFFFB.
  struct Case {
    int32_t recording, playback, ticks, expected;
  };
  const Case cases[] = {
      {1, 0, 1234, 1234},
      {0, 1, 77, 77},
      {1, 1, 0, 0},
      {0, 1, -5, 0x7FFFFFFB},  // a wrapped count still gives 0..0x7FFFFFFF
  };
  SeedGameRandom(54321, 217265);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recording << c.playback << " at " << c.ticks);
    ChaseRecording = c.recording;
    ChasePlayback = c.playback;
    GameTicks = c.ticks;
    // Both halves of the generator's state are kept, to show that a draw during a chase moves
    // neither. Outside the chase the sequence then goes on from where it stood.
    const uint32_t lcg = GameRandomLcg, xs = GameRandomXor;
    EXPECT_EQ(GetGameRandom(), c.expected);
    EXPECT_EQ(GameRandomLcg, lcg);
    EXPECT_EQ(GameRandomXor, xs);
    // Outside a chase the numbers move on.
    ChaseRecording = 0;
    ChasePlayback = 0;
    GetGameRandom();
    EXPECT_NE(GameRandomLcg, lcg);
  }
}

}  // namespace
