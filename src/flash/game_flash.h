#pragma once
// The two draws of a flash player and its reset. The screen composition calls
// Draw in the 2D layers and Draw3D in the 3D passes; each draws only the
// players of its kind (the player's 3D flag), computes one matrix, pushes one
// render state and hands the pass node and sort key down the display tree.
//
// 2D: the player's position (pixels of the virtual screen), scale and
// rotation (z rotates; x and y foreshorten the axes, a card flip).
// 3D: 100 flash units make one world unit, flash y points down, the position
// is in world units; with the 3D transform on, the 3D position, scale and
// angles place the whole player (yaw offset by half a turn).
#include <cstdint>

class GxFlashPlayer;
struct KtPassNode;

class GameFlash {
 public:
  static void Draw(GxFlashPlayer* player, KtPassNode* node, float sort_key);
  static void Draw3D(GxFlashPlayer* player, KtPassNode* node, float sort_key);
  // Clears the main timeline's frame state and removes everything it displays.
  static void Reset(GxFlashPlayer* player);

  // The 2D transform of the player: rows (a, b), (c, d), (tx, ty).
  static void Compute2DTransform(const GxFlashPlayer& player, float out[6]);
  // The world matrix the 3D draw stores in the player (16 floats, row vectors).
  // `view` (the camera's view matrix, 16 floats) is read only by billboards,
  // which turn to face the camera; null faces +z.
  static void Compute3DWorldMatrix(const GxFlashPlayer& player, const float* view, float out[16]);
};
