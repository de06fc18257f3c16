// Fuzz target: the parser of the TAVREN_* switches' values. A number it takes
// is decimal digits alone, within its range, and is the value those digits
// say; a pair it takes is two such numbers around one comma; a flag it
// takes is "0" or "1".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/fuzz_support.h"
#include "platform/env/switches.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 64) return 0;
  // The first four bytes are the range, the rest the value (up to its first zero byte).
  const uint32_t max = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                       static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  const std::string value(reinterpret_cast<const char*>(data + 4), size - 4);
  const char* text = value.c_str();
  uint32_t number = 0;
  if (ParseNumberValue(text, max, &number)) {
    Check(*text != '\0' && number <= max);
    uint64_t said = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      Check(*p >= '0' && *p <= '9');
      said = said * 10 + static_cast<uint64_t>(*p - '0');
      Check(said <= max);
    }
    Check(said == number);
  }
  // A pair is two such numbers around the one comma, each in its range.
  uint32_t first = 0, second = 0;
  const NumberRange low = {max / 4, max / 2}, high = {0, max};
  if (ParseNumberPairValue(text, low, high, &first, &second)) {
    const char* comma = std::strchr(text, ',');
    Check(comma != nullptr && std::strchr(comma + 1, ',') == nullptr);
    Check(first >= low.min && first <= low.max && second <= high.max);
    uint32_t again = 0;
    Check(ParseNumberValue(comma + 1, high.max, &again) && again == second);
  }
  bool on = false;
  const std::string plain(text);
  Check(ParseFlagValue(text, &on) == (plain == "0" || plain == "1"));
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  for (const char* value :
       {"5000", "4294967295", "99999999999", "1e3", "-5", "0x10", "100 ", "1", "0", "", "8,0", "1073741824,12", ",", "5,6,7"}) {
    std::string seed = std::string("\xFF\xFF\xFF\xFF", 4) + value;
    add(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  }
}
