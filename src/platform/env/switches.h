// The TAVREN_* environment switches, all read through one small parser so that
// every switch takes its values the same way. A switch that is set to a bad
// value is never silently ignored: it is reported once on standard error,
// naming the switch and the value, and the switch reads as unset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SwitchState : int32_t {
  SWITCH_UNSET,  // not in the environment
  SWITCH_SET,    // set to a good value
  SWITCH_BAD,    // set to a value the switch does not take (reported)
};

// A flag: "1" is on and "0" off; anything else (the empty value included) is bad.
SwitchState ReadFlagSwitch(const char* name, bool* on);
// True when the flag is set to "1".
bool SwitchOn(const char* name);

// A whole number of 0..max written in decimal digits alone: no sign, no
// spaces, no other base, no exponent. *value is written only when SWITCH_SET.
SwitchState ReadNumberSwitch(const char* name, uint32_t max, uint32_t* value);

// Two whole numbers written "A,B": each decimal digits alone within its range
// min..max, one comma between them and nothing else. *first and *second are
// written only when SWITCH_SET.
struct NumberRange {
  uint32_t min, max;
};
SwitchState ReadNumberPairSwitch(const char* name, NumberRange first_range, NumberRange second_range,
                                 uint32_t* first, uint32_t* second);

// A text (a file name, a list of folders): the value when set and not empty,
// else null (an empty value is reported).
const char* SwitchText(const char* name);

// The folders of a colon-separated list (TAVREN_CD_PATH, LD_LIBRARY_PATH), in
// order, empty entries left out; none for null.
std::vector<std::string> SplitFolderList(const char* list);

// The parsers alone, on a value in hand: true when it is good.
bool ParseFlagValue(const char* value, bool* on);
bool ParseNumberValue(const char* value, uint32_t max, uint32_t* out);
bool ParseNumberPairValue(const char* value, NumberRange first_range, NumberRange second_range, uint32_t* first,
                          uint32_t* second);
