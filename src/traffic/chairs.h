// Chairs for pedestrians to sit on.
#pragma once

// Program start: empties the occupied-chair pool.
void ResetChairPool();
// Per tick: releases chairs outside the active cells.
void UpdateChairs();
// Program end: frees the chair lists.
void FreeChairs();
