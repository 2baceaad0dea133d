#include "trial_minigames/theory_arming_chain_task.h"

#include <cstring>
#include <new>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "kernel/window_command_poster.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr int32_t kTriangleStrip = 5, kCompareAlways = 7;
// Position, colour and one texture coordinate, transformed by the
// world-view-projection; the colour times the texture.
constexpr int32_t kVsLocalColourTexture = 13, kPsColourTexture = 3;
constexpr int32_t kSrcAlpha = 4, kInvSrcAlpha = 5, kAdd = 0, kWriteAll = 15;
// The depth reset: position only, virtual-screen pixels to device
// coordinates, no pixel output (colour writes are off).
constexpr int32_t kVsVirtualScreenPosition = 21, kPsNoColour = 28;
constexpr float kVirtualWidth = 1920.0f, kVirtualHeight = 1080.0f;
// The anchor above and before the model's origin, for chains without a joint.
constexpr float kAnchor[3] = {0.0f, 0.8f, 1.2f};

template <class Payload>
void Post(void (*function)(void*), const Payload& payload) {
  KtGetWindowCommandPoster().Post(function, &payload, sizeof(payload));
}

struct CreateCommand {
  KtTask* parent;
  TheoryArmingChainWorld* world;
  TheoryArmingChainTaskCell* cell;
};
struct CellCommand {
  TheoryArmingChainTaskCell* cell;
};
struct TextureCommand {
  TheoryArmingChainTaskCell* cell;
  Kt2ResourceFile* file;
};
struct SlotCommand {
  TheoryArmingChainTaskCell* cell;
  int32_t slot;
};
struct CommonCommand {
  TheoryArmingChainTaskCell* cell;
  TheoryArmingChainCommon common;
};
struct RecordsCommand {
  TheoryArmingChainTaskCell* cell;
  TheoryArmingChainDraw records[TheoryArmingChainView::kChains];
  float model[3];
  bool has_model;
};

// The cell's task on the window thread (null when it could not be made).
TheoryArmingChainEp6Task* TaskOf(TheoryArmingChainTaskCell* cell) {
  return cell->task.load(std::memory_order_relaxed);
}

// x, y, z; the packed colour (red in the lowest byte); u, v.
struct Vertex {
  float position[3];
  uint32_t colour;
  float uv[2];
};

}  // namespace

TheoryArmingChainEp6Task::TheoryArmingChainEp6Task(KtTask* parent, TheoryArmingChainWorld& world)
    : KtTask(parent, "TheoryArmingChainEp6Task"), world_(world) {}

void TheoryArmingChainEp6Task::SetRecords(const TheoryArmingChainDraw (&records)[kChains]) {
  std::memcpy(records_, records, sizeof(records_));
}

void TheoryArmingChainEp6Task::SetModelPosition(const float (&position)[3], bool defined) {
  std::memcpy(model_position_, position, sizeof(model_position_));
  has_model_position_ = defined;
}

// The depth target back to its clear value over the whole screen, colour
// untouched: what the pass draws after the chains is not hidden by the
// courtroom drawn before them.
void TheoryArmingChainEp6Task::_ResetDepth(const TheoryArmingChainPlace& place) {
  KtEnv* env = place.env;
  if (place.depth == nullptr) return;
  auto* quad = static_cast<float(*)[3]>(env->packet()->Alloc(4 * sizeof(float[3])));
  if (quad == nullptr) return;
  env->PushState();
  env->ResetFixedState();
  if (place.color != nullptr) env->SetRenderTarget(0, place.color);
  env->SetRenderTarget(kKtRenderTargetDepth, place.depth);
  env->SetVirtualScreen(kVirtualWidth, kVirtualHeight);
  const KtTargetBlock* targets = env->current_state() != nullptr ? env->current_state()->targets() : nullptr;
  const float depth = targets != nullptr ? static_cast<float>(targets->clear_depth & 0xFFFFFF) / 16777215.0f : 1.0f;
  const float corners[4][2] = {{0.0f, 0.0f}, {kVirtualWidth, 0.0f}, {0.0f, kVirtualHeight}, {kVirtualWidth, kVirtualHeight}};
  for (int32_t i = 0; i < 4; ++i) {
    quad[i][0] = corners[i][0];
    quad[i][1] = corners[i][1];
    quad[i][2] = depth;
  }
  env->SetColorWriteMask(0, 0);
  // The test passes everywhere; switched off it would write no depth either.
  env->SetDepthTest(1, kCompareAlways);
  env->SetDepthWrite(1);
  env->SetVertexShader(GetBuiltinVertexShader(kVsVirtualScreenPosition));
  env->SetPixelShader(GetBuiltinPixelShader(kPsNoColour));
  env->SetVertexDeclaration(GetVertexDeclarationP3());
  env->SetDefaultDrawCallback();
  env->SetVertexStream(0, quad, sizeof(float[3]), 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  env->AddDrawCommand(place.node, kSortKey, 0);
  ++depth_resets_;
  env->PopState();
}

void TheoryArmingChainEp6Task::PrePhase3() {
  drawn_ = 0;
  TheoryArmingChainPlace place;
  if (!world_.GetPlace(&place) || place.env == nullptr || place.node == nullptr || place.env->packet() == nullptr) {
    return;
  }
  _ResetDepth(place);
  if (texture_ == nullptr || model_slot_ < 0 || !has_model_position_) return;
  float anchor[3];
  for (int i = 0; i < 3; ++i) anchor[i] = model_position_[i] + kAnchor[i];
  // A camera at x = y = 0 is one not yet placed: the last real one stands in.
  if (place.camera[0] != 0.0f || place.camera[1] != 0.0f) {
    std::memcpy(last_camera_, place.camera, sizeof(last_camera_));
    has_camera_ = true;
  }
  if (!has_camera_) return;

  KtEnv* env = place.env;
  static const int32_t wvp_index = KtShaderParameterManager::GetInstance() != nullptr
                                       ? KtShaderParameterManager::GetInstance()->GetIndex(
                                             "_kt_world_view_projection_matrix")
                                       : -1;
  env->PushState();
  env->ResetFixedState();
  if (place.color != nullptr) env->SetRenderTarget(0, place.color);
  if (place.depth != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, place.depth);
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetColorWriteMask(0, kWriteAll);
  env->SetBlendEnable(0, 1);
  env->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
  env->SetBlendOp(kAdd, kAdd);
  env->SetVertexShader(GetBuiltinVertexShader(kVsLocalColourTexture));
  env->SetPixelShader(GetBuiltinPixelShader(kPsColourTexture));
  env->SetVertexDeclaration(GetVertexDeclarationP3CT());
  env->SetTexture(0, texture_);
  env->SetTextureAddress(0, 0);
  env->SetTextureFilter(0, 1);
  env->SetDefaultDrawCallback();
  for (int32_t i = 0; i < kChains; ++i) {
    const TheoryArmingChainDraw& r = records_[i];
    if (r.state < TheoryArmingChain::kStartIn || r.texture != 0) continue;
    float joint[3];
    bool found = r.joint[0] != '\0';
    if (found) {
      float at[3];
      found = world_.GetJointPosition(model_slot_, r.joint, at);
      if (found) std::memcpy(joint, at, sizeof(joint));
      if (!found && !joint_warned_[i]) {
        // Once per chain: the joint may come later (the opponent still loading).
        joint_warned_[i] = true;
        KtLog(KtLogLevel::kWarning, "chains: chain %d's joint \"%.31s\" is not on the opponent; it ends above and before him",
              i, r.joint);
      }
    }
    if (!found) std::memcpy(joint, anchor, sizeof(joint));
    TheoryArmingChainVertex strip[4];
    BuildTheoryArmingChainStrip(r.target, joint, r.progress, last_camera_, common_, r.pattern, strip);
    KtMatrix world = {};
    for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
    for (int i = 0; i < 3; ++i) world.m[3][i] = r.target[i];
    KtMatrix wvp;
    MatrixMultiply(&wvp, &world, &place.view_projection);
    // The two layers, layer 1 over layer 0, each in its own colour.
    for (int32_t layer = 0; layer < 2; ++layer) {
      auto* v = static_cast<Vertex*>(env->packet()->Alloc(4 * sizeof(Vertex)));
      if (v == nullptr) break;
      for (int32_t i = 0; i < 4; ++i) {
        std::memcpy(v[i].position, strip[i].position, sizeof(v[i].position));
        const float* c = r.colour[layer];
        v[i].colour = KtPackColor(c[0], c[1], c[2], c[3]);
        const float* uv = layer == 0 ? strip[i].uv0 : strip[i].uv1;
        v[i].uv[0] = uv[0];
        v[i].uv[1] = uv[1];
      }
      if (KtRenderState* state = env->current_state()) state->SetConstantMatrix(wvp_index, wvp);
      env->SetVertexStream(0, v, sizeof(Vertex), 4);
      env->SetPrimitive(0, kTriangleStrip, 0, 4);
      env->AddDrawCommand(place.node, kSortKey, 0);
    }
    ++drawn_;
  }
  env->PopState();
}

GameTheoryArmingChainView::~GameTheoryArmingChainView() { Kill(); }

void GameTheoryArmingChainView::CreateTask() {
  if (cell_ != nullptr) return;
  cell_ = new (std::nothrow) TheoryArmingChainTaskCell;
  if (cell_ == nullptr) return;
  Post(
      [](void* p) {
        const auto* c = static_cast<const CreateCommand*>(p);
        c->cell->task.store(new (std::nothrow) TheoryArmingChainEp6Task(c->parent, *c->world),
                            std::memory_order_release);
      },
      CreateCommand{parent_, &world_, cell_});
}

// The package stays loaded until the chain object has ended the task.
void GameTheoryArmingChainView::SetTexture(Kt2ResourceFile* file) {
  if (cell_ == nullptr) return;
  Post([](void* p) {
    const auto* c = static_cast<const TextureCommand*>(p);
    if (TheoryArmingChainEp6Task* task = TaskOf(c->cell)) task->SetTexture(c->file != nullptr ? c->file->GetTexture(0) : nullptr);
  }, TextureCommand{cell_, file});
}

void GameTheoryArmingChainView::SetModelSlot(int32_t slot) {
  model_slot_ = slot;
  if (cell_ == nullptr) return;
  Post([](void* p) {
    const auto* c = static_cast<const SlotCommand*>(p);
    if (TheoryArmingChainEp6Task* task = TaskOf(c->cell)) task->SetModelSlot(c->slot);
  }, SlotCommand{cell_, slot});
}

void GameTheoryArmingChainView::SetCommon(const TheoryArmingChainCommon& common) {
  if (cell_ == nullptr) return;
  Post([](void* p) {
    const auto* c = static_cast<const CommonCommand*>(p);
    if (TheoryArmingChainEp6Task* task = TaskOf(c->cell)) task->SetCommon(c->common);
  }, CommonCommand{cell_, common});
}

void GameTheoryArmingChainView::Push(const TheoryArmingChainDraw (&chains)[kChains]) {
  if (cell_ == nullptr) return;
  RecordsCommand command{cell_, {}, {}, false};
  std::memcpy(command.records, chains, sizeof(command.records));
  // Read here, on the thread that moves the model, and carried with the
  // records: the draw sees one logic frame's position, never one half written.
  command.has_model = model_slot_ >= 0 && world_.GetModelPosition(model_slot_, command.model);
  Post([](void* p) {
    const auto* c = static_cast<const RecordsCommand*>(p);
    if (TheoryArmingChainEp6Task* task = TaskOf(c->cell)) {
      task->SetRecords(c->records);
      task->SetModelPosition(c->model, c->has_model);
    }
  }, command);
}

void GameTheoryArmingChainView::Kill() {
  if (cell_ == nullptr) return;
  // Posted after every command that names the cell: the task ends and the cell goes.
  Post([](void* p) {
    TheoryArmingChainTaskCell* cell = static_cast<const CellCommand*>(p)->cell;
    if (KtTask* task = TaskOf(cell)) {
      if (task->GetParent() != nullptr) {
        task->Kill();
      } else {
        task->DestroyNow();
      }
    }
    delete cell;
  }, CellCommand{cell_});
  cell_ = nullptr;
}
