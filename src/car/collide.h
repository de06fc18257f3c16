// Car-against-scenery collision.
#pragma once

// Scenery collisions of the player, the chase leader and the active traffic.
void CollideCarsWithScenery();
