#pragma once
// Which camera a view draws with. The views draw with the game server's
// default camera unless a game camera drives them: a 3D stage hands game
// camera 0 to its view while it is loaded (and the closing comic while it
// plays), so the stage is seen from where
// exploration and the story aim camera 0. The window frame puts every view
// back to the default before task phase 1; the camera's task then sets the
// camera it drives again (its look-at and field of view), each frame.
#include <cstdint>

// Logic thread: game camera `camera` drives its view (its view index) from
// the next window frame on while anyone holds it; each hand is given back by
// one take.
void HandGameCameraToView(int32_t camera);
void TakeGameCameraFromView(int32_t camera);

// Window thread, task phase 1 of camera `camera`'s task: its view takes the
// camera when the camera drives it.
void ApplyGameCameraView(int32_t camera);
