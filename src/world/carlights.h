// Car light sprites: the brake, tail, head, reversing and indicator lights and
// the police light bars of the cars drawn this frame, queued for the sorted
// sprite list.
#pragma once

#include <cstdint>

// Per drawn car (car slot): its rear lights lit as brake lights, or as tail
// lights (at night); its headlight flares; its reversing lights; its
// indicators on side 0, 1 or 2 (both).
void QueueBrakeLights(int32_t car);
void QueueTailLights(int32_t car);
void QueueHeadlights(int32_t car);
void QueueReversingLights(int32_t car);
void QueueIndicatorLights(int32_t car, int32_t side);
// The light bar of a police car at the bar's turning angle, at a brightness 0..1.
void QueueSirenLights(int32_t car, int16_t* sirenAngle, float level);
