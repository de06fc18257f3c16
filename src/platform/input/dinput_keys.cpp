// DirectInput key codes: where each key sits on a USB keyboard (both number
// keys by position, not by what they type), and the names input scripts use.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/input/dinput.h"

namespace {

// One table drives the translation from USB usage to key code, from key code to name and from name
// to key code. The usage direction is flattened at compile time into a 256-entry array, so that
// lookup is a single index, while the two name lookups walk the rows in order and take the first
// match. Row order therefore decides which name a code listed twice reports. Aliases are tried
// only after the main names, and nothing changes at run time, so calls may come in any order.
struct KeyEntry {
  int16_t usage;  // USB keyboard usage (SDL scancode); 0 for a key no USB usage stands for
  uint8_t code;
  const char* name;
};

// In key-code order where one usage has one code; a code reached from two
// usages is listed twice, its name first.
constexpr KeyEntry kKeys[] = {
    {41, 0x01, "ESCAPE"},     {30, 0x02, "1"},          {31, 0x03, "2"},         {32, 0x04, "3"},
    {33, 0x05, "4"},          {34, 0x06, "5"},          {35, 0x07, "6"},         {36, 0x08, "7"},
    {37, 0x09, "8"},          {38, 0x0A, "9"},          {39, 0x0B, "0"},         {45, 0x0C, "MINUS"},
    {46, 0x0D, "EQUALS"},     {42, 0x0E, "BACK"},       {43, 0x0F, "TAB"},       {20, 0x10, "Q"},
    {26, 0x11, "W"},          {8, 0x12, "E"},           {21, 0x13, "R"},         {23, 0x14, "T"},
    {28, 0x15, "Y"},          {24, 0x16, "U"},          {12, 0x17, "I"},         {18, 0x18, "O"},
    {19, 0x19, "P"},          {47, 0x1A, "LBRACKET"},   {48, 0x1B, "RBRACKET"},  {40, 0x1C, "RETURN"},
    {224, 0x1D, "LCONTROL"},  {4, 0x1E, "A"},           {22, 0x1F, "S"},         {7, 0x20, "D"},
    {9, 0x21, "F"},           {10, 0x22, "G"},          {11, 0x23, "H"},         {13, 0x24, "J"},
    {14, 0x25, "K"},          {15, 0x26, "L"},          {51, 0x27, "SEMICOLON"}, {52, 0x28, "APOSTROPHE"},
    {53, 0x29, "GRAVE"},      {225, 0x2A, "LSHIFT"},    {49, 0x2B, "BACKSLASH"},
    {50, 0x2B, "BACKSLASH"},  // the ISO key beside Return sits where the US backslash does
    {29, 0x2C, "Z"},          {27, 0x2D, "X"},          {6, 0x2E, "C"},          {25, 0x2F, "V"},
    {5, 0x30, "B"},           {17, 0x31, "N"},          {16, 0x32, "M"},         {54, 0x33, "COMMA"},
    {55, 0x34, "PERIOD"},     {56, 0x35, "SLASH"},      {229, 0x36, "RSHIFT"},   {85, 0x37, "MULTIPLY"},
    {226, 0x38, "LMENU"},     {44, 0x39, "SPACE"},      {57, 0x3A, "CAPITAL"},   {58, 0x3B, "F1"},
    {59, 0x3C, "F2"},         {60, 0x3D, "F3"},         {61, 0x3E, "F4"},        {62, 0x3F, "F5"},
    {63, 0x40, "F6"},         {64, 0x41, "F7"},         {65, 0x42, "F8"},        {66, 0x43, "F9"},
    {67, 0x44, "F10"},        {83, 0x45, "NUMLOCK"},    {71, 0x46, "SCROLL"},    {95, 0x47, "NUMPAD7"},
    {96, 0x48, "NUMPAD8"},    {97, 0x49, "NUMPAD9"},    {86, 0x4A, "SUBTRACT"},  {92, 0x4B, "NUMPAD4"},
    {93, 0x4C, "NUMPAD5"},    {94, 0x4D, "NUMPAD6"},    {87, 0x4E, "ADD"},       {89, 0x4F, "NUMPAD1"},
    {90, 0x50, "NUMPAD2"},    {91, 0x51, "NUMPAD3"},    {98, 0x52, "NUMPAD0"},   {99, 0x53, "DECIMAL"},
    {100, 0x56, "OEM_102"},   {68, 0x57, "F11"},        {69, 0x58, "F12"},       {104, 0x64, "F13"},
    {105, 0x65, "F14"},       {106, 0x66, "F15"},       {136, 0x70, "KANA"},     {135, 0x73, "ABNT_C1"},
    {138, 0x79, "CONVERT"},   {139, 0x7B, "NOCONVERT"}, {137, 0x7D, "YEN"},      {103, 0x8D, "NUMPADEQUALS"},
    {0, 0x90, "CIRCUMFLEX"},  {206, 0x91, "AT"},        {203, 0x92, "COLON"},    {0, 0x93, "UNDERLINE"},
    {0, 0x94, "KANJI"},       {0, 0x95, "STOP"},        {0, 0x96, "AX"},         {0, 0x97, "UNLABELED"},
    {88, 0x9C, "NUMPADENTER"}, {228, 0x9D, "RCONTROL"}, {133, 0xB3, "NUMPADCOMMA"}, {84, 0xB5, "DIVIDE"},
    {70, 0xB7, "SYSRQ"},
    {154, 0xB7, "SYSRQ"},     // print screen with Alt held
    {230, 0xB8, "RMENU"},     {72, 0xC5, "PAUSE"},      {74, 0xC7, "HOME"},      {82, 0xC8, "UP"},
    {75, 0xC9, "PRIOR"},      {80, 0xCB, "LEFT"},       {79, 0xCD, "RIGHT"},     {77, 0xCF, "END"},
    {81, 0xD0, "DOWN"},       {78, 0xD1, "NEXT"},       {73, 0xD2, "INSERT"},    {76, 0xD3, "DELETE"},
    {227, 0xDB, "LWIN"},      {231, 0xDC, "RWIN"},      {101, 0xDD, "APPS"},     {102, 0xDE, "POWER"},
};

// Names people write for some keys.
struct KeyAlias {
  const char* name;
  uint8_t code;
};
constexpr KeyAlias kAliases[] = {
    {"ESC", 0x01},       {"BACKSPACE", 0x0E}, {"ENTER", 0x1C},  {"LCTRL", 0x1D},    {"CAPSLOCK", 0x3A},
    {"LALT", 0x38},      {"RCTRL", 0x9D},     {"RALT", 0xB8},   {"PGUP", 0xC9},     {"PAGEUP", 0xC9},
    {"PGDN", 0xD1},      {"PAGEDOWN", 0xD1},  {"NUMPADSTAR", 0x37}, {"NUMPADMINUS", 0x4A},
    {"NUMPADPLUS", 0x4E}, {"NUMPADPERIOD", 0x53}, {"NUMPADSLASH", 0xB5},
};

struct UsageTable {
  uint8_t codes[256] = {};
};

// Rows with usage 0 are skipped, so slot 0 and the slots no row fills stay 0, the same answer
// KeyCodeFromUsage gives out of range. Two usages may share a code: 49 and 50 both give 0x2B. Were
// two rows to share a usage, the later one would win.
constexpr UsageTable BuildUsageTable() {
  UsageTable table;
  for (const KeyEntry& k : kKeys) {
    if (k.usage > 0 && k.usage < 256) table.codes[k.usage] = k.code;
  }
  return table;
}
constexpr UsageTable kUsageTable = BuildUsageTable();

bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; a++, b++) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == '\0' && *b == '\0';
}

// Only the text is folded to upper case, so the prefix must be given in upper case. A text shorter
// than the prefix stops at its own terminator, which cannot match, so nothing past it is read.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; text++, prefix++) {
    if (std::toupper(static_cast<unsigned char>(*text)) != *prefix) return false;
  }
  return true;
}

}  // namespace

uint8_t KeyCodeFromUsage(int32_t usage) {
  if (usage < 0 || usage > 255) return 0;
  return kUsageTable.codes[usage];
}

const char* KeyCodeName(uint8_t code) {
  // A linear walk, so 0x2B stops at the first BACKSLASH row. A code without a row, such as 0,
  // gives null.
  for (const KeyEntry& k : kKeys) {
    if (k.code == code) return k.name;
  }
  return nullptr;
}

int32_t KeyCodeFromName(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  // Hexadecimal goes first: "0x1E" gives 30, the code of A. A lone "0" is not caught here and is
  // looked up as the digit key, giving 0x0B.
  if (std::strncmp(name, "0x", 2) == 0 || std::strncmp(name, "0X", 2) == 0) {
    char* end = nullptr;
    long value = std::strtol(name + 2, &end, 16);
    // Refuses a bare "0x", trailing characters and 0, which stands for no key. A number too large
    // for long is clamped by strtol and so fails the upper bound too.
    if (end == name + 2 || *end != '\0' || value < 1 || value > 255) return -1;
    return static_cast<int32_t>(value);
  }
  // The prefix is optional and any case will do: "dik_escape" becomes "escape" and gives 1. A bare
  // "DIK_" leaves an empty name, which matches no row and ends in -1.
  if (StartsWithNoCase(name, "DIK_")) name += 4;
  for (const KeyEntry& k : kKeys) {
    if (SameName(name, k.name)) return k.code;
  }
  for (const KeyAlias& a : kAliases) {
    if (SameName(name, a.name)) return a.code;
  }
  return -1;
}
