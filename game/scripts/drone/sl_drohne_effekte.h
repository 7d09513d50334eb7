// The small classes that serve the drone: the reprogramming ray, its guns' flash light, the camera that follows
// it, and two level entities: a place the mother ship beams drones to and a trigger that removes drones.
#pragma once

#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_global_entity.h"

inline constexpr int kDroneRayModel = int(0xA000FE36u);
// The ray's three sequences, by key, in the order it plays them.
inline constexpr uint32_t kDroneRaySequences[3] = {0x2C1A5130u, 0x9FB387D4u, 0x1A9C751Eu};
inline constexpr float kDroneLightLife = 0.1f;
inline constexpr float kDroneCamDistance = 3.0f, kDroneCamPitch = 45, kDroneCamNear = 0.4f, kDroneCamFar = 50;
// The property a beam position reads its place from, and how much higher it gives it.
inline constexpr uint32_t kDroneBeamPosProperty = 0xDEF1561Eu;
inline constexpr float kDroneBeamPosLift = 0.25f;

struct o_drohne_umprogrammieren : o_baseanim {};
struct o_drohne_shot_light : o_light {};
struct o_drohne_cam : o_tracker_cam {};
struct o_func_beam_pos_drohne : o_global_entity {
  CXvec3 position;
};
struct o_func_exit_drohne : o_global_entity {};

inline constexpr SLslot<void(r_vector&)> slot_func_beam_pos_drohne_get_position{kGlobalEntitySlots};

// The flash light's colour: each channel 0.6 - 0.2 x u, from three random numbers u in [0, 1].
CXvec3 GLdroneLightColour(float u0, float u1, float u2);

void SLregisterDroneEffects();
