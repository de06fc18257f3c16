// Car-against-car and car-against-scenery collision, and the damage zones.
#pragma once

#include <cstdint>

struct CarState;

// 1 when the oriented boxes of A and B overlap: the depth, a contact point, the
// normal (4.12, from A towards B) and the offset (A's up half-axis when the
// contact corner lies on the upper side, else 0); 0 when they are apart.
int32_t CollideCarBoxes(const CarState* a, const CarState* b, int32_t* depth, int32_t point[3], int32_t normal[3],
                        int32_t offset[3]);
// Books a car-contact impulse in the damage zone of the hit point (relative to
// the car's position); 1 when damage was booked.
int32_t ApplyCarImpactDamage(CarState* car, const int32_t point[3], int32_t impulse);
// Scenery collisions of the player, the chase leader and the active traffic.
void CollideCarsWithScenery();
