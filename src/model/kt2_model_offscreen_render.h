#pragma once
// One frame of an engine model drawn into an offscreen colour and depth
// target and read back: the model's scene trees culled by the camera's
// frustum and drawn with mask set 1 through the model's mesh drawer, which
// the caller sets. When the job server's draw workers have environments
// (Kt2ModelRenderWorkers gives them theirs, as the game server does), a model
// that asks for draw jobs draws through them as the game's stage draws its
// models: its trees' draws gathered in a draw batch, the runs posted to the
// draw workers and drawn there or here, and the workers' commands gathered
// with this thread's. Without such workers the draws are made in place. What
// a tool shows of a model and what the model pictures of the tests are made
// with.
//
// The camera looks from an eye point at a target point (y up); without one
// it frames the model's bounds from the front, a little to the right and
// above. The model's world matrices are brought up to date first; the
// scene's world x view x projection slot is set to the default shaders'
// constant when the model has none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_thread_hook.h"

class Kt2Model;
class KtDynamicPacket;
class KtDynamicPacketServer;
struct KtEnv;
class KtGraphicServer;
class KtJobServer;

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
  // The trees' draws gathered in a draw batch, as the stage draws its models;
  // false: each tree's draw a job of its own, as draws outside a batch go.
  bool batch = true;
  // The batch's runs (0: as the game sizes them, one for this thread and one
  // a draw worker the trees' nodes are worth).
  int32_t draw_runs = 0;
};

// The draw workers of offscreen frames as the game server makes its own: the
// frame memory, an environment per draw worker, the thread tables and hook
// that bind each draw worker to one as it starts, and the job server whose
// workers those are. Made before any job server or frame memory exists (a
// tool's start); torn down in reverse (the workers first).
class Kt2ModelRenderWorkers {
 public:
  Kt2ModelRenderWorkers();
  ~Kt2ModelRenderWorkers();
  Kt2ModelRenderWorkers(const Kt2ModelRenderWorkers&) = delete;
  Kt2ModelRenderWorkers& operator=(const Kt2ModelRenderWorkers&) = delete;

  // `threads_per_class` workers of each job class. False with the reason
  // when a job server or frame memory exists already (their workers would
  // have no environments of these).
  bool Start(int32_t threads_per_class, std::string* error);
  void Stop();
  // The commands worker `i` recorded in the last frame.
  int32_t GetRecordedCount(int32_t i) const;

 private:
  std::unique_ptr<KtDynamicPacketServer> pool_;
  std::unique_ptr<KtDynamicPacket> packets_[kKtGraphicWorkerCount];
  std::unique_ptr<KtEnv> envs_[kKtGraphicWorkerCount];
  std::unique_ptr<KtJobServer> jobs_;
  KtGraphicThreadTables previous_tables_;
  bool started_ = false;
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
