#pragma once
// Which camera a view draws with. The views draw with the game server's
// default camera unless a game camera drives them: a 3D stage hands game
// camera 0 to its view while it is loaded (and the closing comic while it
// plays), so the stage is seen from where exploration and the story aim
// camera 0. The window frame puts every view back to the default before task
// phase 1; the camera's task then sets the camera it drives again (the
// look-at it poses from the camera's record, its field of view and clips),
// each frame.
#include <cstdint>

class KtCamera;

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

// Window thread, task phase 1 of camera `camera`'s task: its view takes
// `look_at` (the task's own) with the field of view and clips when the camera
// drives it.
void ApplyGameCameraView(int32_t camera, float field_of_view, float near_clip, float far_clip, KtCamera* look_at);

// Window thread: the look-at game camera 0-2's task posed last, which its
// view draws with (null for another camera or before its task's first pose),
// and its heading in degrees (as GameCamera::GetYaw; 0 without one).
KtCamera* GetGameCameraViewCopy(int32_t camera);
float GetGameCameraViewYaw(int32_t camera);
