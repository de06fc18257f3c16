// The input script: one event per line, addressed by input poll number (the
// format is in the "Scripted input" section of README.md). A malformed line is
// reported with its number and skipped; the run goes on without it.
#include "platform/input/dinput_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/env/switches.h"
#include "platform/input/dinput_backend.h"
#include "platform/input/dinput_testing.h"
#include "platform/window/window.h"

namespace {

// Turns script text into a queue of events ordered by poll number, then plays the queue into the
// scripted input state as polls go by. Text from the file, a string or a single line passes
// through ParseLine, which either declares joysticks at once or yields an event to queue.
// ApplyInputScriptEvents moves a cursor along the queue and writes each due event into the state
// that ScriptedInputState hands out. A joystick must be declared before a line names it, because
// lines are checked as they are parsed. The line number, cursor and last applied poll carry over
// between calls until a reset.
enum EventKind : int32_t { EV_KEY, EV_AXIS, EV_BUTTON, EV_LOSE_KEYBOARD, EV_LOSE_JOYSTICK, EV_UNPLUG, EV_PLUG, EV_CLOSE };

struct ScriptEvent {
  uint32_t poll;
  EventKind kind;
  // Their meaning follows the kind: key code and down for a key; joystick, axis and value for an
  // axis; joystick, button and down for a button; the joystick alone in a for losing, plugging and
  // unplugging. Unused ones are 0.
  int32_t a, b, c;
};

constexpr size_t MAX_LINE_LENGTH = 255;
constexpr long MAX_SCRIPT_BYTES = 16L << 20;
constexpr int MAX_WORDS = 8;

ScriptedInput g_state = {};
std::vector<ScriptEvent> g_events;  // by poll; events of one poll keep the script's order
size_t g_next_event = 0;            // the first not yet applied
uint32_t g_applied_through = 0;     // the last poll whose events were applied
int32_t g_line_number = 0;
bool g_loaded = false;

__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  char line[400];
  char message[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::snprintf(line, sizeof line, "ReadInputScript: line %d: %s", g_line_number, message);
  ReportInputProblem(line);
}

bool ParseNumber(const char* text, long long lo, long long hi, long long* out) {
  if (text == nullptr || *text == '\0') return false;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  // Text with no digits leaves end at its first character, so the terminator test refuses it as
  // well as "12x". The result is written only on success.
  if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
  *out = value;
  return true;
}

bool SameWord(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Names are matched first, in lower case only, then a plain index: "rz" and "5" both give 5.
// Whether the joystick has that axis is for the caller to check.
int32_t AxisIndex(const char* word) {
  static const char* const kNames[JOYSTICK_AXIS_COUNT] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};
  for (int32_t i = 0; i < JOYSTICK_AXIS_COUNT; i++) {
    if (SameWord(word, kNames[i])) return i;
  }
  long long n = 0;
  if (ParseNumber(word, 0, JOYSTICK_AXIS_COUNT - 1, &n)) return static_cast<int32_t>(n);
  return -1;
}

// "down" 1, "up" 0, anything else -1.
int32_t Direction(const char* word) {
  if (SameWord(word, "down")) return 1;
  if (SameWord(word, "up")) return 0;
  return -1;
}

// A declared joystick's index, or -1 (reported).
int32_t Joystick(const char* word) {
  long long n = 0;
  // Checked against the joysticks declared so far: with two declared, "1" passes and "2" is
  // reported, even if a later line declares more.
  if (!ParseNumber(word, 0, MAX_SCRIPTED_JOYSTICKS - 1, &n) || n >= g_state.joystick_count) {
    Report("no joystick \"%s\" declared", word);
    return -1;
  }
  return static_cast<int32_t>(n);
}

// joysticks COUNT [axes N] [buttons N] [ff] [gamepad]
bool DeclareJoysticks(char** words, int count) {
  long long n = 0;
  if (count < 2 || !ParseNumber(words[1], 1, MAX_SCRIPTED_JOYSTICKS, &n)) {
    Report("joysticks needs a count of 1 to 16");
    return false;
  }
  // The declaration is taken whole or not at all: with 12 joysticks present, 5 more would make 17,
  // so none is added.
  if (g_state.joystick_count + n > MAX_SCRIPTED_JOYSTICKS) {
    Report("more than 16 joysticks declared");
    return false;
  }
  ScriptedJoystick pattern = {};
  pattern.axes = 2;
  pattern.buttons = 12;
  pattern.attached = 1;
  for (int i = 2; i < count; i++) {
    long long value = 0;
    if (SameWord(words[i], "ff")) {
      pattern.force_feedback = 1;
    } else if (SameWord(words[i], "gamepad")) {
      pattern.gamepad = 1;
    } else if (SameWord(words[i], "axes") && i + 1 < count && ParseNumber(words[i + 1], 0, JOYSTICK_AXIS_COUNT, &value)) {
      pattern.axes = static_cast<int32_t>(value);
      i++;
    } else if (SameWord(words[i], "buttons") && i + 1 < count &&
               ParseNumber(words[i + 1], 0, JOYSTICK_BUTTON_COUNT, &value)) {
      pattern.buttons = static_cast<int32_t>(value);
      i++;
    } else {
      Report("joysticks: \"%s\" is not axes 0..8, buttons 0..32, ff or gamepad", words[i]);
      return false;
    }
  }
  // Reached only once every option has parsed, so a bad option leaves the count unchanged. The
  // copies take the next free indices: after two joysticks, a count of 3 fills 2, 3 and 4.
  for (long long i = 0; i < n; i++) g_state.joysticks[g_state.joystick_count++] = pattern;
  return true;
}

// The event of a line that starts with a poll number; false when malformed (reported).
bool ParseEvent(char** words, int count, ScriptEvent* event) {
  long long poll = 0;
  // The upper bound is the largest uint32_t, so the casts below lose nothing.
  if (!ParseNumber(words[0], 1, 0xFFFFFFFFLL, &poll)) {
    Report("\"%s\" is neither a poll number (1 or more) nor joysticks", words[0]);
    return false;
  }
  // Once poll 10 has been applied, a line for poll 10 or earlier is refused, as its moment is
  // over. Before the first poll the mark is 0, so polls from 1 on are accepted.
  if (static_cast<uint32_t>(poll) <= g_applied_through) {
    Report("poll %s has passed", words[0]);
    return false;
  }
  *event = ScriptEvent{static_cast<uint32_t>(poll), EV_CLOSE, 0, 0, 0};
  if (count < 2) {
    Report("poll %s has no event", words[0]);
    return false;
  }
  const char* command = words[1];
  const int args = count - 2;
  char** arg = words + 2;
  if (SameWord(command, "key")) {
    // The count is tested before the word is read, so a wrong number of words and a bad direction
    // share one report.
    int32_t down = args == 2 ? Direction(arg[0]) : -1;
    if (down < 0) {
      Report("key needs down or up and a key");
      return false;
    }
    int32_t code = KeyCodeFromName(arg[1]);
    if (code < 0) {
      Report("unknown key \"%s\"", arg[1]);
      return false;
    }
    event->kind = EV_KEY;
    event->a = code;
    event->b = down;
    return true;
  }
  if (SameWord(command, "axis")) {
    if (args != 3) {
      Report("axis needs a joystick, an axis and a value");
      return false;
    }
    int32_t joystick = Joystick(arg[0]);
    if (joystick < 0) return false;
    int32_t axis = AxisIndex(arg[1]);
    // A known axis name is not enough: a joystick with the default two axes has x and y, so "z",
    // index 2, is refused. This also keeps the index valid for Apply.
    if (axis < 0 || axis >= g_state.joysticks[joystick].axes) {
      Report("joystick has no axis \"%s\"", arg[1]);
      return false;
    }
    long long value = 0;
    if (!ParseNumber(arg[2], -32768, 32767, &value)) {
      Report("axis value \"%s\" is not -32768..32767", arg[2]);
      return false;
    }
    *event = ScriptEvent{event->poll, EV_AXIS, joystick, axis, static_cast<int32_t>(value)};
    return true;
  }
  if (SameWord(command, "button")) {
    if (args != 3) {
      Report("button needs a joystick, a button and down or up");
      return false;
    }
    int32_t joystick = Joystick(arg[0]);
    if (joystick < 0) return false;
    long long button = 0;
    if (!ParseNumber(arg[1], 0, JOYSTICK_BUTTON_COUNT - 1, &button) || button >= g_state.joysticks[joystick].buttons) {
      Report("joystick has no button \"%s\"", arg[1]);
      return false;
    }
    int32_t down = Direction(arg[2]);
    if (down < 0) {
      Report("button needs down or up, not \"%s\"", arg[2]);
      return false;
    }
    *event = ScriptEvent{event->poll, EV_BUTTON, joystick, static_cast<int32_t>(button), down};
    return true;
  }
  if (SameWord(command, "lose")) {
    if (args == 1 && SameWord(arg[0], "keyboard")) {
      event->kind = EV_LOSE_KEYBOARD;
      return true;
    }
    if (args == 2 && SameWord(arg[0], "joystick")) {
      int32_t joystick = Joystick(arg[1]);
      if (joystick < 0) return false;
      *event = ScriptEvent{event->poll, EV_LOSE_JOYSTICK, joystick, 0, 0};
      return true;
    }
    Report("lose needs keyboard or joystick and its number");
    return false;
  }
  if (SameWord(command, "unplug") || SameWord(command, "plug")) {
    if (args != 1) {
      Report("%s needs a joystick", command);
      return false;
    }
    int32_t joystick = Joystick(arg[0]);
    if (joystick < 0) return false;
    *event = ScriptEvent{event->poll, SameWord(command, "plug") ? EV_PLUG : EV_UNPLUG, joystick, 0, 0};
    return true;
  }
  if (SameWord(command, "close")) {
    if (args != 0) {
      Report("close takes nothing after it");
      return false;
    }
    event->kind = EV_CLOSE;
    return true;
  }
  Report("unknown event \"%s\"", command);
  return false;
}

enum class LineKind { EMPTY, DECLARATION, EVENT, MALFORMED };

// One line, without its line end: a blank or comment line, a joystick
// declaration (applied at once), an event (in *event), or a malformed line
// (reported).
LineKind ParseLine(std::string text, ScriptEvent* event) {
  // Counted before any return, so blank, comment and malformed lines keep the reported numbers in
  // step with the file.
  g_line_number++;
  // A CRLF line is read like an LF one, so its CR does not count to the length.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // Measured before the comment is stripped, so a long comment makes the line malformed too.
  if (text.size() > MAX_LINE_LENGTH) {
    Report("longer than 255 characters");
    return LineKind::MALFORMED;
  }
  size_t hash = text.find('#');
  if (hash != std::string::npos) text.resize(hash);
  // strtok writes terminators into its input, hence the writable copy. The words point into this
  // buffer and must not outlive the call; the event keeps numbers only.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  char* words[MAX_WORDS];
  int count = 0;
  for (char* word = std::strtok(buffer.data(), " \t\r\v\f"); word != nullptr; word = std::strtok(nullptr, " \t\r\v\f")) {
    // Eight words are enough for the longest declaration: joysticks 4 axes 8 buttons 32 ff
    // gamepad. A ninth refuses the line instead of being dropped.
    if (count == MAX_WORDS) {
      Report("more than 8 words");
      return LineKind::MALFORMED;
    }
    words[count++] = word;
  }
  if (count == 0) return LineKind::EMPTY;
  if (SameWord(words[0], "joysticks")) return DeclareJoysticks(words, count) ? LineKind::DECLARATION : LineKind::MALFORMED;
  return ParseEvent(words, count, event) ? LineKind::EVENT : LineKind::MALFORMED;
}

// Compares the poll alone, so events of one poll count as equal and both the stable sort and
// upper_bound leave their order alone.
bool ByPoll(const ScriptEvent& a, const ScriptEvent& b) { return a.poll < b.poll; }

// A whole script: its lines read in file order, then one stable sort by poll,
// so the events of one poll keep the script's order. Only whole lines before
// the size limit count; the line the limit cuts is reported, not read as the
// stub of itself.
void ReadScriptText(std::string text) {
  bool cut = false;
  if (text.size() > static_cast<size_t>(MAX_SCRIPT_BYTES)) {
    // The search starts at the last byte inside the limit, so a line ending exactly there is kept.
    // With no line end in that range nothing is read.
    const size_t last_end = text.rfind('\n', static_cast<size_t>(MAX_SCRIPT_BYTES) - 1);
    text.resize(last_end == std::string::npos ? 0 : last_end + 1);
    cut = true;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ScriptEvent event;
    if (ParseLine(text.substr(start, end - start), &event) == LineKind::EVENT) g_events.push_back(event);
    start = end + 1;
  }
  // Only the part from the cursor on is sorted, since events before it are already applied. New
  // events at polls 5, 3, 5 become 3, 5, 5, with the first 5 still ahead of the second.
  std::stable_sort(g_events.begin() + static_cast<long>(g_next_event), g_events.end(), ByPoll);
  if (cut) {
    // ParseLine did not see the cut line, so the number is moved on by hand for the report.
    g_line_number++;
    Report("past the 16 MiB a script may hold; this line and the rest are ignored");
  }
}

void ReadScriptFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::string line = std::string("ReadInputScript: cannot open ") + path;
    ReportInputProblem(line.c_str());
    return;
  }
  // One byte past the limit is enough to know the script is longer.
  std::string text;
  char chunk[4096];
  size_t n = 0;
  while (text.size() <= static_cast<size_t>(MAX_SCRIPT_BYTES) && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    text.append(chunk, n);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart. It must be
  // asked before fclose ends the stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    // A folder opens, then fails its first read.
    std::string line = std::string("ReadInputScript: cannot read ") + path;
    ReportInputProblem(line.c_str());
    return;
  }
  ReadScriptText(std::move(text));
}

// The indices are used unchecked because ParseEvent has checked them, and joysticks are dropped
// only by ResetInputScript, which clears the events as well.
void Apply(const ScriptEvent& e) {
  switch (e.kind) {
    case EV_KEY: g_state.keys[e.a] = e.b ? 0x80 : 0; break;
    case EV_AXIS: g_state.joysticks[e.a].axis[e.b] = static_cast<int16_t>(e.c); break;
    case EV_BUTTON: g_state.joysticks[e.a].button[e.b] = e.c ? 0x80 : 0; break;
    // A flag, not a count: two losses before the next read are seen as one.
    case EV_LOSE_KEYBOARD: g_state.keyboard_loss = 1; break;
    case EV_LOSE_JOYSTICK: g_state.joysticks[e.a].loss_pending = 1; break;
    // Axis and button values are left alone, so a joystick plugged in again shows what it held,
    // plus any changes scripted meanwhile.
    case EV_UNPLUG: g_state.joysticks[e.a].attached = 0; break;
    case EV_PLUG: g_state.joysticks[e.a].attached = 1; break;
    case EV_CLOSE: {
      // As the window system asks a window to close.
      WindowHandle window = OpenPlatformWindow();
      if (window != nullptr) PostWindowMessage(window, WM_CLOSE, 0, 0);
      break;
    }
  }
}

}  // namespace

ScriptedInput& ScriptedInputState() { return g_state; }

void LoadInputScriptOnce() {
  if (g_loaded) return;
  // Set before the file is read, so a file that cannot be opened is reported once and not tried
  // again.
  g_loaded = true;
  const char* path = SwitchText("TAVREN_INPUT");
  if (path != nullptr) ReadScriptFile(path);
}

void ApplyInputScriptEvents(uint32_t poll) {
  LoadInputScriptOnce();
  while (g_next_event < g_events.size() && g_events[g_next_event].poll <= poll) Apply(g_events[g_next_event++]);
  // Polls may skip ahead: going from 3 to 7 applies the events of 4 to 7 in order. The mark does
  // not move back if a lower poll is passed.
  if (poll > g_applied_through) g_applied_through = poll;
}

int32_t AddInputScriptLine(const char* line) {
  LoadInputScriptOnce();
  if (line == nullptr) return 0;
  std::string text(line);
  // One line: anything after a line end is not part of it.
  size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  ScriptEvent event;
  const LineKind kind = ParseLine(text, &event);
  if (kind == LineKind::EVENT) {
    // The waiting events are already sorted, so the new one goes behind those of its own poll: a 5
    // added to 3, 5, 5, 8 lands just before the 8.
    auto later = std::upper_bound(g_events.begin() + static_cast<long>(g_next_event), g_events.end(), event, ByPoll);
    g_events.insert(later, event);
  }
  // Blank lines, comments and declarations count as success although they queue nothing.
  return kind == LineKind::MALFORMED ? 0 : 1;
}

void ReadInputScriptText(const char* text, size_t length) {
  LoadInputScriptOnce();
  if (text != nullptr) ReadScriptText(std::string(text, length));
}

void ResetInputScript() {
  g_state = {};
  g_events.clear();
  g_next_event = 0;
  g_applied_through = 0;
  g_line_number = 0;
  g_loaded = true;
}

int32_t InputScriptEventCount() { return static_cast<int32_t>(g_events.size() - g_next_event); }

uint32_t InputScriptEventPoll(int32_t index) {
  // The index counts from the cursor: after four events have been applied, index 0 is the fifth.
  if (index < 0 || index >= InputScriptEventCount()) return 0;
  return g_events[g_next_event + static_cast<size_t>(index)].poll;
}
