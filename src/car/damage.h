// Damage textures and hubcaps.
#pragma once

// Frees the player car's damage texture page.
void FreeDamageTexturePage();
// Four hubcaps attached, random spin angles.
void ResetHubcaps();
