// The process entry: everything the game does happens inside WinMain.
#include "shell/entry.h"

int main() { return WinMain(GetProgramInstance(), nullptr, "", SW_SHOWNORMAL); }
