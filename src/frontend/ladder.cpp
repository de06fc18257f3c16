/*
 * Holds the ladder program and the career's place in it, which ApplyCareerSave can restore.
 */
#include "frontend/ladder.h"

LadderInstruction LadderProgram[LADDER_PROGRAM_SIZE] = {};
int32_t LadderInstructionCount = 0;
// Resuming at index 5 makes this LadderProgram + 5.
LadderInstruction* LadderCurrent = LadderProgram;
uint32_t LadderTriggerBits = 0;
int32_t LadderCity = 0;
int32_t CareerCarChoice = 0;

// not built yet
int32_t CompileLadder() { return 0; }

// not built yet
void RunLadder() {}

void EndLadder() {}
