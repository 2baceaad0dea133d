#pragma once
// One frame of an engine model drawn into an offscreen colour and depth
// target and read back: the model's scene trees culled by the camera's
// frustum and drawn (as draw jobs when the model asks for them) with mask
// set 1 through the model's mesh drawer, which the caller sets. What a tool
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

// Draws the frame on `server` and reads it back (width x height RGBA rows).
// False with the reason in `error`.
bool Kt2ModelRenderOffscreen(KtGraphicServer* server, Kt2Model& model, const Kt2ModelRenderView& view,
                             std::vector<uint8_t>* rgba, std::string* error);
