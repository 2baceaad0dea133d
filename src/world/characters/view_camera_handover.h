#pragma once
// Which camera a view draws with. The views draw with the game server's
// default camera unless a game camera drives them: a 3D stage hands game
// camera 0 to its view while it is loaded (and the closing comic while it
// plays), so the stage is seen from where
// exploration and the story aim camera 0. The window frame puts every view
// back to the default before task phase 1; the camera's task then sets the
// camera it drives again (its look-at and field of view), each frame.
//
// The game cameras belong to the logic thread. The window thread draws with
// its own copy of each one's look-at and field of view, which the logic
// thread posts once a frame when they changed (HandOverGameCameraViews).
#include <cstdint>

class CameraManager;
class KtCamera;
class RenderCommandQueue;

// Logic thread: game camera `camera` drives its view (its view index) from
// the next window frame on while anyone holds it; each hand is given back by
// one take.
void HandGameCameraToView(int32_t camera);
void TakeGameCameraFromView(int32_t camera);
// Logic thread: game camera `camera` drives view `view` (0-2), whatever its
// view index, from the next window frame on until it is let go (the cut-in
// screen's per-view camera records bind each panel's view so). A bound camera
// counts as held; one bind is undone by one release.
void BindGameCameraToView(int32_t camera, int32_t view);
void ReleaseGameCameraBinding(int32_t camera);

// Logic thread, once a frame: posts the look-at and field of view of game
// cameras 0-2 that changed since the last post.
void HandOverGameCameraViews(const CameraManager& cameras, RenderCommandQueue& queue);

// Window thread, task phase 1 of camera `camera`'s task: its view takes the
// camera when the camera drives it and its look-at has been handed over.
void ApplyGameCameraView(int32_t camera);

// Window thread: the copy of game camera 0-2 the views draw with (null for
// another camera or before its first hand-over), and its heading in degrees
// (as GameCamera::GetYaw; 0 without a copy).
KtCamera* GetGameCameraViewCopy(int32_t camera);
float GetGameCameraViewYaw(int32_t camera);
