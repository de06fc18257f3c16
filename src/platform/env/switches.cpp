/*
 * Reads switches from the environment and checks their text strictly. Each reader fetches the
 * value with getenv, hands it to a parser that knows nothing of the environment, and turns the
 * outcome into a SwitchState. A rejected value goes to one shared reporter, whose set of names is
 * the only state kept between calls. Parsers write their results only on success, so a caller's
 * default survives an unset or bad switch.
 */
#include "platform/env/switches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

// Each bad switch is reported once, however often it is read.
static void ReportBadSwitch(const char* name, const char* value, const char* wanted) {
  // The lock is held over both the lookup and the print, so two threads reading the same bad
  // switch cannot both report it.
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> hold(lock);
  // The set is keyed by name alone: a second, different bad value of the same switch stays silent.
  if (!reported.insert(name).second) return;
  std::fprintf(stderr, "%s: \"%s\" is not %s\n", name, value, wanted);
}

bool ParseFlagValue(const char* value, bool* on) {
  if (value == nullptr || (std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0)) return false;
  if (on != nullptr) *on = value[0] == '1';
  return true;
}

bool ParseNumberValue(const char* value, uint32_t max, uint32_t* out) {
  if (value == nullptr || *value == '\0') return false;
  uint64_t n = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<uint64_t>(*p - '0');
    // Testing after each digit keeps n from wrapping: it was at most max before the step, so it
    // never passes 42949672959, which fits 64 bits. Leading zeros are accepted, so "007" gives 7.
    if (n > max) return false;
  }
  if (out != nullptr) *out = static_cast<uint32_t>(n);
  return true;
}

bool ParseNumberPairValue(const char* value, NumberRange first_range, NumberRange second_range, uint32_t* first,
                          uint32_t* second) {
  if (value == nullptr) return false;
  const char* comma = std::strchr(value, ',');
  if (comma == nullptr) return false;
  const std::string head(value, static_cast<size_t>(comma - value));
  uint32_t a = 0, b = 0;
  if (!ParseNumberValue(head.c_str(), first_range.max, &a) || a < first_range.min) return false;
  // A second comma ends up in this half and fails as a non-digit, so "1,2,3" is refused. Both
  // halves are parsed into locals first, so a bad second number leaves *first untouched.
  if (!ParseNumberValue(comma + 1, second_range.max, &b) || b < second_range.min) return false;
  if (first != nullptr) *first = a;
  if (second != nullptr) *second = b;
  return true;
}

SwitchState ReadFlagSwitch(const char* name, bool* on) {
  const char* value = std::getenv(name);
  if (value == nullptr) return SWITCH_UNSET;
  if (ParseFlagValue(value, on)) return SWITCH_SET;
  ReportBadSwitch(name, value, "0 or 1");
  return SWITCH_BAD;
}

bool SwitchOn(const char* name) {
  bool on = false;
  return ReadFlagSwitch(name, &on) == SWITCH_SET && on;
}

SwitchState ReadNumberSwitch(const char* name, uint32_t max, uint32_t* value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return SWITCH_UNSET;
  if (ParseNumberValue(text, max, value)) return SWITCH_SET;
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "a whole number from 0 to %u", max);
  ReportBadSwitch(name, text, wanted);
  return SWITCH_BAD;
}

SwitchState ReadNumberPairSwitch(const char* name, NumberRange first_range, NumberRange second_range,
                                 uint32_t* first, uint32_t* second) {
  const char* text = std::getenv(name);
  if (text == nullptr) return SWITCH_UNSET;
  if (ParseNumberPairValue(text, first_range, second_range, first, second)) return SWITCH_SET;
  // With four ten-digit limits the text takes 94 characters and its terminator, which just fits.
  char wanted[96];
  std::snprintf(wanted, sizeof wanted, "two whole numbers A,B with A from %u to %u and B from %u to %u",
                first_range.min, first_range.max, second_range.min, second_range.max);
  ReportBadSwitch(name, text, wanted);
  return SWITCH_BAD;
}

// The pointer leads into the environment itself, so it must not be freed, and a later setenv of
// the same name may invalidate it.
const char* SwitchText(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return nullptr;
  if (*value != '\0') return value;
  ReportBadSwitch(name, value, "a name");
  return nullptr;
}

std::vector<std::string> SplitFolderList(const char* list) {
  std::vector<std::string> folders;
  if (list == nullptr) return folders;
  std::string folder;
  for (const char* p = list;; ++p) {
    // The terminator counts as a separator too, so the last folder is stored before returning:
    // "/a::/b" gives "/a" and "/b".
    if (*p == ':' || *p == '\0') {
      if (!folder.empty()) folders.push_back(folder);
      folder.clear();
      if (*p == '\0') return folders;
    } else {
      folder.push_back(*p);
    }
  }
}
