// Smash scoring.
#pragma once

// Level start: smash scoring.
void InitSmashScore();
