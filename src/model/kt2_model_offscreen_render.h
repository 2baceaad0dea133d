#pragma once
// One frame of an engine model drawn into an offscreen colour and depth
// target and read back: the model's scene trees culled by the camera's
// frustum and drawn on the calling thread (a model that asks for draw jobs
// has its draws made in place for the frame) with mask set 1 through the
// model's mesh drawer, which the caller sets. What a tool
// shows of a model and what the model pictures of the tests are made with.
//
// The camera looks from an eye point at a target point (y up); without one
// it frames the model's bounds from the front, a little to the right and
// above. The model's world matrices are brought up to date first; the
// scene's world x view x projection slot is set to the default shaders'
// constant when the model has none.
#include <cstdint>
#include <string>
#include <vector>

class Kt2Model;
class KtEnv;
class KtGraphicServer;

// What a frame draws of the model, with the frame's environment bound to
// the thread; the default draws the view's mask set.
class Kt2IModelRenderDraw {
 public:
  virtual ~Kt2IModelRenderDraw() = default;
  virtual void Draw(KtEnv& env, Kt2Model& model, int32_t mask_set);
};

struct Kt2ModelRenderView {
  int32_t width = 256;
  int32_t height = 256;
  bool has_eye = false;
  float eye[3] = {0, 0, 0};
  bool has_target = false;
  float target[3] = {0, 0, 0};
  float field_of_view = 45.0f;  // degrees, vertical
  int32_t mask_set = 1;
  float clear[3] = {20 / 255.0f, 30 / 255.0f, 60 / 255.0f};
  // Not owned; null: the default draw.
  Kt2IModelRenderDraw* draw = nullptr;
};

// The default eye and target for a model: its scene trees' bounds seen
// whole with the view's field of view.
void Kt2ModelFrameBounds(Kt2Model& model, float field_of_view, float eye[3], float target[3]);

// Plays the model to `frame` as the game steps a model once a frame: its
// animation's pose (track 0, made here, when `animated`; loop mode wraps),
// the skeleton job and the cloth job laid onto the joints, from frame 0 when
// the model has cloth (cloth carries its state from frame to frame); then the
// skinned meshes take their joints' skinning matrices. False with the reason
// when the animation cannot be made. The caller deletes the animation.
bool Kt2ModelPlayToFrame(Kt2Model& model, bool animated, int32_t frame, std::string* error);

// Draws the frame on `server` and reads it back (width x height RGBA rows).
// False with the reason in `error`.
bool Kt2ModelRenderOffscreen(KtGraphicServer* server, Kt2Model& model, const Kt2ModelRenderView& view,
                             std::vector<uint8_t>* rgba, std::string* error);
