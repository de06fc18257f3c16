// The career's mission ladder: the compiled MLADDER program and its runner.
#pragma once

#include <cstdint>

// One compiled ladder step.
struct LadderInstruction {
  int32_t op;                // LADDER_OP_*
  int32_t argument;          // city, room, mission, film or trigger bit
  LadderInstruction* next;   // the step to run next (a jump's target)
  LadderInstruction* alt;    // where IF and IFOK go when their test fails
};

enum : int32_t {
  LADDER_OP_ROOM = 1,     // a motel room: the player picks the next mission
  LADDER_OP_MISSION = 2,  // a mission to play
};
constexpr int32_t LADDER_PROGRAM_SIZE = 256;

extern LadderInstruction LadderProgram[LADDER_PROGRAM_SIZE];
extern int32_t LadderInstructionCount;   // the steps the last compile wrote
extern LadderInstruction* LadderCurrent; // the step to run next
extern uint32_t LadderTriggerBits;
extern int32_t LadderCity;               // 0..3
extern int32_t CareerCarChoice;

// Compiles "MLADDER.DML"; 1 when it compiled, with LadderCurrent at its first step.
int32_t CompileLadder();
// Runs the ladder from LadderCurrent until it stops.
void RunLadder();
// After RunLadder: nothing left to do.
void EndLadder();
