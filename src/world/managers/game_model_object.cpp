#include "world/managers/game_model_object.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "files/package_manager.h"
#include "graphics/env.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt_light_probe.h"
#include "model/kt2_model_mesh.h"
#include "model_components/model.h"
#include "model_components/model_items.h"
#include "model_components/model_sea_renderer.h"
#include "model_components/shadow_server.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "world/managers/game_model_frame_views.h"
#include "world/managers/game_model_manager.h"
#include "world/managers/game_model_resource.h"

namespace {

constexpr float kGameModelPi = 3.14159265358979f;
constexpr float kGameModelDegrees = kGameModelPi / 180.0f;
// Below this the other layers' weight is dropped and the fade snaps.
constexpr float kGameModelLightestWeight = 1.0f / 256.0f;
constexpr float kGameModelSmallestW = 0.001f;

float WrapDegrees(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a;
}

bool SameColour(const KtVector& a, const KtVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// The node's matrix in the model's own space: its local matrices up to the root.
KtMatrix NodeModelMatrix(const Kt2ModelSceneTreeNode& node) {
  KtMatrix m;
  MatrixIdentity(&m);
  for (const Kt2ModelSceneTreeNode* n = &node; n != nullptr; n = n->parent) {
    if (n->local == nullptr) continue;
    KtMatrix next;
    MatrixMultiply(&next, &m, n->local);
    m = next;
  }
  return m;
}

bool NodeHasMesh(const Kt2ModelSceneTreeNode& node) {
  for (uint16_t i = 0; i < node.attachment_count; ++i) {
    if (node.attachments[i].kind == Kt2ModelSceneTreeAttachment::kMesh) return true;
  }
  return false;
}

void SetNodeVisible(Kt2ModelSceneTreeNode* node, int32_t visible) {
  if (visible != 0) {
    node->draw_flags |= Kt2ModelSceneTreeNode::kVisible;
  } else {
    node->draw_flags &= ~uint32_t(Kt2ModelSceneTreeNode::kVisible);
  }
  node->MarkChanged();
}

bool ValidList(Kt2ModelSceneTreeNode* const* nodes, int32_t count) { return nodes != nullptr && count > 0; }

}  // namespace

// --- the component draws ---------------------------------------------------

void GameModelComponentDraw::Draw(Op::Model& model, const KtMatrix& /*world*/) { model.DrawMaskSet1(nullptr, nullptr, 0); }

void GameModelComponentDraw::DrawFlagged(Op::Model& model, const KtMatrix& /*world*/) {
  model.DrawMaskSet0(nullptr, nullptr, 0);
}

void GameModelComponentDraw::DrawMasked(Op::Model& model, const KtMatrix& /*world*/) {
  // The override record: factor 1, blending on with (4, 5, 4, 5).
  model.SetBlendOverride(1, Op::ModelBlendOverride{});
  model.DrawMaskSet1(nullptr, nullptr, 0);
  model.SetBlendOverride(0, Op::ModelBlendOverride{});
}

void GameModelComponentDraw::DrawHdrAlphaLayer(Op::Model& model, const KtMatrix& world) {
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetHdrAlphaLayer().DrawLayers(env, &world, nullptr, 0, 0);
}

void GameModelComponentDraw::DrawAlphaLayer(Op::Model& model, const KtMatrix& world) {
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetAlphaLayer().DrawLayers(env, &world, nullptr, 0, 0);
}

void GameModelComponentDraw::DrawOffscreen(Op::Model& model, const KtMatrix& world) {
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetOffscreen().DrawPass(env, &world);
}

void GameModelComponentDraw::DrawConcentration(Op::Model& model, const KtMatrix& world, int32_t which) {
  // The concentration component draws in one pass; its second and third
  // draws (the edge and the overlay of the view) are part of that one.
  if (which != 0) return;
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetConcentration().DrawPass(env, &world);
}

void GameModelComponentDraw::DrawBloom(Op::Model& model, const KtMatrix& world) {
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetBloom().DrawPass(env, &world);
}

void GameModelComponentDraw::DrawProjectionMap(Op::Model& model, const KtMatrix& world) {
  if (KtEnv* env = KtEnv::GetCurrent()) model.GetProjectionMap().DrawPass(env, &world);
}

void GameModelComponentDraw::DrawAttachments(Op::Model& /*model*/, const KtMatrix& /*world*/) {
  // The model's attached items draw with its own scene trees: nothing more here.
}

void GameModelComponentDraw::PushShadowCaster(Op::Model& model, const KtMatrix& /*world*/) {
  // The server refuses casters past its 512 of a frame.
  if (Op::ShadowServer* server = Op::ShadowServer::GetInstance()) server->AddCaster(&model.GetShadowDepth(), 0);
}

void GameModelComponentDraw::SetOverlay(Op::Model& /*model*/, bool /*on*/) {
  // The model draws its overlay passes through its own draw slots: no flag to switch.
}

void GameModelComponentDraw::SetSceneColor(Op::Model& model, const KtVector& colour) { model.SetMaterialColor(colour); }

GameModelComponentDraw* GameModelComponentDraw::GetInstance() {
  static GameModelComponentDraw draw;
  return &draw;
}

// --- the set-up job ----------------------------------------------------------

void GameModelObject::GameModelObjectSetupJob::Execute() {
  if (target != nullptr) target->SetUp();
}

// --- life --------------------------------------------------------------------

GameModelObject::GameModelObject(KtTask* parent, GameModelResource* resource, Op::ModelUpdater* updater,
                                 Op::ModelSeaRenderer* sea_renderer, int32_t animation_size, int32_t asynchronous)
    : KtTask(parent, ""),
      updater_(updater),
      sea_renderer_(sea_renderer),
      resource_(resource),
      draw_(GameModelComponentDraw::GetInstance()),
      views_(GameModelFrameViews::GetInstance()),
      animation_size_(animation_size),
      asynchronous_(asynchronous != 0 ? 1 : 0) {
  MatrixIdentity(&world_matrix_);
  MatrixIdentity(&shadow_matrix_);
  if (const GameModelManager* manager = GameModelManager::GetInstance()) {
    if (manager->GetDraw() != nullptr) draw_ = manager->GetDraw();
    if (manager->GetViews() != nullptr) views_ = manager->GetViews();
  }
  layer_count_ = resource_ != nullptr ? resource_->GetLayerCount() : 1;
  Begin();
  if (asynchronous_ != 0) {
    job_target_ = this;
    job_.target = this;
    KtJobPush(&job_, 0, 0);
  }
}

GameModelObject::~GameModelObject() {
  // The set-up may still run on its worker: the model goes after it.
  job_.Wait(1);
  ReleaseModel();
}

void GameModelObject::Begin() {
  const GameModelManager* manager = GameModelManager::GetInstance();
  light_probe_ = manager != nullptr ? manager->GetLightProbe() : nullptr;
  if (asynchronous_ == 0) SetUp();
  for (ScreenPosition& s : screen_) s = ScreenPosition{};
  animation_playing_ = 0;
  animation_time_ = 0.0f;
  current_layer_ = -1;
  fade_length_ = 0.0f;
}

void GameModelObject::ReleaseModel() {
  delete model_;
  model_ = nullptr;
}

Op::Model* GameModelObject::CreateModel() { return new (std::nothrow) Op::Model(Op::ModelItemFactory::GetInstance(), 3); }

int32_t GameModelObject::SetUp() {
  if (IsReady() != 0) return 1;
  if (resource_ == nullptr || resource_->GetFile(GameModelResource::kModelSlot) == nullptr) return 0;
  // Set-up on a worker never overlaps the package manager's own work on resources.
  std::unique_lock<std::mutex> hold;
  if (asynchronous_ != 0) hold = std::unique_lock<std::mutex>(KtResourceBuildLock());
  const Kt2ResourceFile* model_file = resource_->GetFile(GameModelResource::kModelSlot);
  resource_id_ = model_file->GetHeaderWord();
  if (model_ == nullptr) model_ = CreateModel();
  if (model_ == nullptr) return 0;
  Op::ModelResourceSetupPack pack;
  pack.Reset();
  using Pack = Op::ModelResourceSetupPack;
  const int32_t kinds[GameModelResource::kSlotCount] = {Pack::kModel, Pack::kShader, Pack::kSecondaryModel,
                                                        Pack::kLightMap, Pack::kToon1};
  for (int32_t slot = 0; slot < GameModelResource::kSlotCount; ++slot) {
    if (Kt2ResourceFile* file = resource_->GetFile(slot)) pack.SetEntry(kinds[slot], file);
  }
  if (animation_size_ != 0) {
    pack.SetOptions(1, layer_count_, animation_size_, animation_size_);
  } else {
    pack.SetOptions(0, 0, 0, 0);
  }
  Op::ModelResourceSetuper().SetUp(model_, pack);
  // The trees cull against the drawing view's frustum (one row per view).
  for (uint32_t i = 0; i < model_->GetSceneTreeCount(); ++i) {
    model_->GetSceneTree(i)->SetCulling(1);
    model_->GetSceneTree(i)->SetCullMode(1);
  }
  if (asynchronous_ == 0) SetReady(1);
  return 1;
}

// --- frame hooks -------------------------------------------------------------

void GameModelObject::PrePhase2() {
  if (IsReady() == 0 && asynchronous_ != 0) {
    // The worker hands the model back through the job's state word alone.
    if (job_.GetState() != 0) return;
    SetReady(1);
  }
  if (IsDead()) return;
  if (killed_ != 0) {
    KtTask::Kill();
    return;
  }
  start_delay_ = start_delay_ > 0 ? start_delay_ - 1 : 0;
  matrix_view_ = -1;
  if (model_ == nullptr) return;
  Op::ModelProjectionMap& map = model_->GetProjectionMap();
  map.enabled = int32_t(projection_map_.enabled);
  if (projection_map_.enabled != 0) {
    map.texture = projection_map_.texture;
    for (int32_t r = 0; r < 4; ++r) {
      const KtVector& row = projection_map_.rows[r];
      map.texture_matrix.m[r][0] = row.x;
      map.texture_matrix.m[r][1] = row.y;
      map.texture_matrix.m[r][2] = row.z;
      map.texture_matrix.m[r][3] = row.w;
    }
    map.alpha = projection_map_.alpha;
    map.alpha_test = projection_map_.alpha_test;
    map.address = projection_map_.address;
    map.filter = projection_map_.filter;
  }
  // The display value has no counterpart in the model: the draw flags and
  // the view mask say whether it shows.
  (void)display_value_;
  StepAnimationBlend();
  const KtVector position{transform_.position[0], transform_.position[1], transform_.position[2], 1.0f};
  if (light_probe_ != nullptr) ApplyLightProbe(light_probe_, position);
  // The trees take this frame's placement at the next world-matrix update.
  KtMatrix world;
  if (matrix_given_ != 0) {
    world = world_matrix_;
  } else {
    const KtVector rotation{transform_.rotation[0], transform_.rotation[1], transform_.rotation[2], 1.0f};
    const KtVector scale{transform_.scale[0], transform_.scale[1], transform_.scale[2], 1.0f};
    ComposeMatrix(position, rotation, scale, &world);
  }
  model_->GetModelScene()->SetWorldMatrix(world);
  for (uint32_t i = 0; i < model_->GetSceneTreeCount(); ++i) {
    if (Kt2ModelSceneTreeNode* root = model_->GetSceneTree(i)->GetNode(0)) {
      root->state |= Kt2ModelSceneTreeNode::kLocalChanged;
      root->MarkChanged();
    }
  }
  (void)update_mode_;  // the trees update every frame they are flagged, in the one mode they have
  if (updater_ != nullptr) updater_->Add(model_);
}

void GameModelObject::PostPhase2() {
  if (IsReady() == 0 || killed_ != 0 || model_ == nullptr) return;
  bool any = false;
  for (uint32_t i = 0; i < model_->GetSceneTreeCount(); ++i) {
    const Kt2ModelSceneTreeNode* root = model_->GetSceneTree(i)->GetNode(0);
    if (root == nullptr) continue;
    if (!any) {
      bounds_min_ = root->box_minimum;
      bounds_max_ = root->box_maximum;
      any = true;
      continue;
    }
    bounds_min_.x = std::fmin(bounds_min_.x, root->box_minimum.x);
    bounds_min_.y = std::fmin(bounds_min_.y, root->box_minimum.y);
    bounds_min_.z = std::fmin(bounds_min_.z, root->box_minimum.z);
    bounds_max_.x = std::fmax(bounds_max_.x, root->box_maximum.x);
    bounds_max_.y = std::fmax(bounds_max_.y, root->box_maximum.y);
    bounds_max_.z = std::fmax(bounds_max_.z, root->box_maximum.z);
  }
  if (sea_renderer_ != nullptr && model_->GetSea().GetNodeIndex() != -1) sea_renderer_->Add(model_);
}

void GameModelObject::_ApplySceneColor(int32_t pass) {
  if (pass == 9) {
    if (last_pass_ != 9 || colour_b_changed_ != 0) draw_->SetSceneColor(*model_, colour_b_);
    colour_b_changed_ = 0;
  } else {
    if (last_pass_ == 9 || colour_a_changed_ != 0) draw_->SetSceneColor(*model_, colour_a_);
    colour_a_changed_ = 0;
  }
  last_pass_ = pass;
}

void GameModelObject::PrePhase3(int32_t pass) {
  if (IsReady() == 0 || killed_ != 0 || start_delay_ != 0 || (draw_flags_ & kDrawVisible) == 0 || model_ == nullptr) {
    return;
  }
  const int32_t view = views_->GetCurrentView();
  if (view < 0 || view >= 8 || (view_mask_ & (1u << view)) == 0) return;
  for (uint32_t i = 0; i < model_->GetSceneTreeCount(); ++i) {
    model_->GetSceneTree(i)->SetCullViewIndex(uint32_t(views_->GetViewOrder(view)));
  }
  KtMatrix world;
  GetWorldMatrix(&world);
  const float depth = view < kViewCount ? screen_[view].depth : 0.0f;
  if (hide_near_ > 0.0f && depth < hide_near_) return;
  _DrawPass(pass, world, view, depth);
}

void GameModelObject::_DrawPass(int32_t pass, const KtMatrix& world, int32_t view, float depth) {
  const bool in_a = (view_mask_a_ & (1u << view)) != 0;
  const bool opaque = (draw_flags_ & kDrawOpaque) != 0 && concentration_only_ == 0;
  const bool alt = alt_draw_mode_ != 0;
  const bool alt_flag = alt_draw_flag_ != 0;
  Op::Model& model = *model_;
  switch (pass) {
    case 0:
      if (early_pass_ != 0 || concentration_only_ != 0) return;
      _ApplySceneColor(pass);
      shadow_matrix_ = world;
      PushShadowCaster(shadow_matrix_);
      return;
    case 1:
      if (early_pass_ == 0 || !opaque) return;
      _ApplySceneColor(pass);
      draw_->Draw(model, world);
      return;
    case 2:
      if (in_a || early_pass_ != 0 || alt || !opaque) return;
      _ApplySceneColor(pass);
      draw_->Draw(model, world);
      return;
    case 3:
      if (!opaque) return;
      _ApplySceneColor(pass);
      draw_->DrawFlagged(model, world);
      return;
    case 4:
      if ((draw_flags_ & kDrawHdrAlpha) == 0 || concentration_only_ != 0) return;
      _ApplySceneColor(pass);
      if (!alt) {
        draw_->DrawHdrAlphaLayer(model, world);
      } else if (!alt_flag) {
        draw_->DrawMasked(model, world);
      }
      DrawExtras();
      return;
    case 5:
      if ((draw_flags_ & kDrawHdrAlpha) == 0 || concentration_only_ != 0) return;
      _ApplySceneColor(pass);
      if (alt && alt_flag) draw_->DrawMasked(model, world);
      return;
    case 7:
      if ((draw_flags_ & kDrawAlpha) == 0 || concentration_only_ != 0) return;
      _ApplySceneColor(pass);
      if (!alt) {
        draw_->DrawAlphaLayer(model, world);
      } else if (!alt_flag) {
        draw_->DrawMasked(model, world);
      }
      return;
    case 8:
      if ((draw_flags_ & kDrawAlpha) == 0 || concentration_only_ != 0) return;
      _ApplySceneColor(pass);
      if (alt && alt_flag) draw_->DrawMasked(model, world);
      return;
    case 9:
      if (!in_a || !opaque) return;
      _ApplySceneColor(pass);
      draw_->SetOverlay(model, true);
      if (!alt) {
        draw_->Draw(model, world);
      } else if (!alt_flag) {
        draw_->DrawMasked(model, world);
      }
      draw_->SetOverlay(model, false);
      return;
    case 10:
      if (!in_a || !opaque || !alt || !alt_flag) return;
      _ApplySceneColor(pass);
      draw_->SetOverlay(model, true);
      draw_->DrawMasked(model, world);
      draw_->SetOverlay(model, false);
      return;
    case 11:
      if (pass11_near_ > 0.0f && depth < pass11_near_) return;
      if (pass11_far_ > 0.0f && depth > pass11_far_) return;
      draw_->DrawOffscreen(model, world);
      return;
    case 12:
    case 13:
    case 14:
      if (early_pass_ != 0 || (draw_flags_ & kDrawOpaque) == 0 || concentration_only_ == 0) return;
      _ApplySceneColor(pass);
      draw_->DrawConcentration(model, world, pass - 12);
      return;
    case 15:
      if (!opaque) return;
      _ApplySceneColor(pass);
      draw_->DrawBloom(model, world);
      return;
    case 16:
      if (projection_map_.enabled == 0) return;
      draw_->DrawProjectionMap(model, world);
      return;
    default:
      return;
  }
}

void GameModelObject::DrawExtras() {
  if (model_ == nullptr) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env != nullptr) env->PushState();
  // Bits 0x20, 0x40 and 0x200 are the model's spare draws, 0x80 the stage
  // collision's debug lines and 0x400 a bounds box: none of them draws.
  if ((draw_flags_ & kDrawAttachments) != 0) draw_->DrawAttachments(*model_, world_matrix_);
  if (env != nullptr) env->PopState();
}

void GameModelObject::PushShadowCaster(const KtMatrix& matrix) {
  if (model_ != nullptr && (draw_flags_ & kDrawShadowCaster) != 0) draw_->PushShadowCaster(*model_, matrix);
}

// --- placement ---------------------------------------------------------------

void GameModelObject::ComposeMatrix(const KtVector& position, const KtVector& rotation, const KtVector& scale,
                                    KtMatrix* out) {
  KtMatrix* target = out != nullptr ? out : &world_matrix_;
  KtQuaternion q{0.0f, 0.0f, 0.0f, 1.0f};
  const KtVector angles{rotation.x, rotation.y, rotation.z, 0.0f};
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix turn;
  QuaternionToMatrix(&turn, &q);
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t c = 0; c < 3; ++c) target->m[r][c] = s[r] * turn.m[r][c];
    target->m[r][3] = 0.0f;
  }
  target->m[3][0] = position.x;
  target->m[3][1] = position.y;
  target->m[3][2] = position.z;
  target->m[3][3] = 1.0f;
}

int32_t GameModelObject::GetWorldMatrix(KtMatrix* out) {
  const int32_t view = views_->GetCurrentView();
  if (view == matrix_view_) {
    if (out != nullptr) *out = world_matrix_;
    return 1;
  }
  matrix_view_ = view;
  if (matrix_given_ == 0) {
    const KtVector position{transform_.position[0], transform_.position[1], transform_.position[2], 1.0f};
    KtVector rotation{transform_.rotation[0], transform_.rotation[1], transform_.rotation[2], 1.0f};
    const KtVector scale{transform_.scale[0], transform_.scale[1], transform_.scale[2], 1.0f};
    if (face_camera_ != 0) rotation.y = WrapDegrees(views_->GetCameraYaw(view) + 180.0f) * kGameModelDegrees;
    ComposeMatrix(position, rotation, scale, &world_matrix_);
  }
  if (out != nullptr) *out = world_matrix_;
  const KtVector at{world_matrix_.m[3][0], world_matrix_.m[3][1], world_matrix_.m[3][2], 1.0f};
  const KtVector p = views_->ProjectToCurrentView(at);
  float w = p.w;
  if (std::fabs(w) < kGameModelSmallestW) w = kGameModelSmallestW;
  if (view >= 0 && view < kViewCount) {
    screen_[view].x = (p.x / w + 1.0f) * 0.5f * kScreenWidth;
    screen_[view].y = (1.0f - p.y / w) * 0.5f * kScreenHeight;
    screen_[view].depth = w;
  }
  return 1;
}

void GameModelObject::ApplyLightProbe(KtLightProbe* probe, const KtVector& position) {
  if (model_ == nullptr || probe == nullptr) return;
  Op::ModelLightProbe& component = model_->GetLightProbe();
  // SetProbe rebinds only a different set; the same one keeps its instance.
  component.SetProbe(probe);
  const float at[3] = {position.x, position.y, position.z};
  component.Update(at);
}

void GameModelObject::SetDraw(GameModelDraw* draw) { draw_ = draw != nullptr ? draw : GameModelComponentDraw::GetInstance(); }

void GameModelObject::SetViews(GameModelViews* views) { views_ = views != nullptr ? views : GameModelFrameViews::GetInstance(); }

Kt2ModelAnimation* GameModelObject::GetAnimation() const { return _Model() != nullptr ? _Model()->GetAnimation() : nullptr; }

void GameModelObject::SetPosition(const KtVector& v) {
  transform_.position[0] = v.x;
  transform_.position[1] = v.y;
  transform_.position[2] = v.z;
  transform_.position[3] = 1.0f;
}

void GameModelObject::SetRotation(const KtVector& v) {
  transform_.rotation[0] = v.x;
  transform_.rotation[1] = v.y;
  transform_.rotation[2] = v.z;
  transform_.rotation[3] = 1.0f;
}

void GameModelObject::SetScale(const KtVector& v) {
  transform_.scale[0] = v.x;
  transform_.scale[1] = v.y;
  transform_.scale[2] = v.z;
  transform_.scale[3] = 1.0f;
}

void GameModelObject::SetMatrix(const KtMatrix& m) {
  world_matrix_ = m;
  matrix_given_ = 1;
  matrix_view_ = -1;
}

const GameModelObject::ScreenPosition& GameModelObject::GetScreenPosition(int32_t view) const {
  static const ScreenPosition kNone;
  return view >= 0 && view < kViewCount ? screen_[view] : kNone;
}

void GameModelObject::GetCachedBounds(KtVector* minimum, KtVector* maximum) const {
  if (minimum != nullptr) *minimum = bounds_min_;
  if (maximum != nullptr) *maximum = bounds_max_;
}

// --- colours and component settings -------------------------------------------

void GameModelObject::SetColor(const KtVector& colour) {
  if (SameColour(colour, colour_a_)) return;
  colour_a_ = colour;
  colour_a_changed_ = 1;
}

void GameModelObject::SetPass9Color(const KtVector& colour) {
  if (SameColour(colour, colour_b_)) return;
  colour_b_ = colour;
  colour_b_changed_ = 1;
}

void GameModelObject::SetAltDrawMode(int32_t mode) {
  // The masked draw stands for the alternate shading of the model's
  // materials: the passes switch, the materials keep their shaders.
  if (mode != alt_draw_mode_) alt_draw_mode_ = mode;
}

void GameModelObject::SetOffscreenColor(int32_t on, const KtVector& colour) {
  if (_Model() == nullptr) return;
  Op::ModelOffscreen& offscreen = _Model()->GetOffscreen();
  offscreen.enabled = on;
  offscreen.colour[0] = colour.x;
  offscreen.colour[1] = colour.y;
  offscreen.colour[2] = colour.z;
  offscreen.colour[3] = colour.w;
  if (on != 0) tint_ = colour;
}

void GameModelObject::SetOffscreenMode(int32_t mode) {
  if (_Model() != nullptr) _Model()->GetOffscreen().offset_on = mode;
}

void GameModelObject::SetConcentrationMode(int32_t mode) {
  if (_Model() != nullptr) _Model()->GetConcentration().active = mode;
}

void GameModelObject::SetConcentrationColor(float value, const KtVector& colour) {
  if (_Model() == nullptr) return;
  Op::ModelConcentration& c = _Model()->GetConcentration();
  c.anime_count = value;
  c.colour[0] = colour.x;
  c.colour[1] = colour.y;
  c.colour[2] = colour.z;
  c.colour[3] = colour.w;
}

void GameModelObject::SetConcentrationEdgeColor(float value, const KtVector& colour) {
  if (_Model() == nullptr) return;
  Op::ModelConcentration& c = _Model()->GetConcentration();
  c.start_count = value;
  c.anime_line_colour[0] = colour.x;
  c.anime_line_colour[1] = colour.y;
  c.anime_line_colour[2] = colour.z;
  c.anime_line_colour[3] = colour.w;
}

void GameModelObject::SetConcentrationVector(const KtVector& v) {
  if (_Model() == nullptr) return;
  Op::ModelConcentration& c = _Model()->GetConcentration();
  c.start_line_colour[0] = v.x;
  c.start_line_colour[1] = v.y;
  c.start_line_colour[2] = v.z;
  c.start_line_colour[3] = v.w;
}

// --- animation ---------------------------------------------------------------

void GameModelObject::StepAnimationBlend() {
  Kt2ModelAnimation* animation = GetAnimation();
  if (animation == nullptr) {
    animation_time_ = 0.0f;
    return;
  }
  const int32_t layers = layer_count_;
  for (int32_t i = 0; i < layers; ++i) {
    if (Kt2ModelAnimation::Track* layer = animation->GetTrack(i)) layer->time_step = animation_time_;
  }
  Kt2ModelAnimation::Track* current = animation->GetTrack(current_layer_);
  if (current != nullptr && fade_length_ > 0.0f) {
    const float w = animation_time_ / fade_length_ + current->weight;
    if (w >= 1.0f) {
      current->weight = 1.0f;
      for (int32_t i = 0; i < layers; ++i) {
        if (i == current_layer_ || animation->GetTrack(i) == nullptr) continue;
        animation->SetData(i, nullptr, 1);
        animation->GetTrack(i)->playing = false;
        animation->GetTrack(i)->weight = 0.0f;
      }
      fade_length_ = 0.0f;
    } else {
      float others = 0.0f;
      for (int32_t i = 0; i < layers; ++i) {
        if (i != current_layer_ && animation->GetTrack(i) != nullptr) others += animation->GetTrack(i)->weight;
      }
      if (others >= kGameModelLightestWeight) {
        const float k = (1.0f - w) / others;
        for (int32_t i = 0; i < layers; ++i) {
          if (i != current_layer_ && animation->GetTrack(i) != nullptr) animation->GetTrack(i)->weight *= k;
        }
        current->weight = w;
      } else {
        current->weight = 1.0f;
        for (int32_t i = 0; i < layers; ++i) {
          if (i != current_layer_ && animation->GetTrack(i) != nullptr) animation->GetTrack(i)->weight = 0.0f;
        }
      }
    }
  }
  animation_time_ = 0.0f;
  animation->Update();
}

void GameModelObject::PlayAnimation(const Kt2ModelAnimationData* data, int32_t loop_value, float fade_frames,
                                    float start_frame) {
  Kt2ModelAnimation* animation = GetAnimation();
  if (animation == nullptr) return;
  if (layer_count_ <= 1) fade_frames = 0.0f;
  int32_t chosen = 0;
  if (current_layer_ >= 0 && layer_count_ >= 2) {
    float lightest = 0.0f;
    for (int32_t i = 0; i < layer_count_; ++i) {
      const Kt2ModelAnimation::Track* t = animation->GetTrack(i);
      if (t == nullptr) continue;
      if (i == 0 || t->weight < lightest) {
        lightest = t->weight;
        chosen = i;
      }
    }
  }
  Kt2ModelAnimation::Track* layer = animation->GetTrack(chosen);
  if (layer == nullptr) return;
  animation->SetData(chosen, data, 1);
  layer->play_mode = loop_value;
  layer->playing = data != nullptr;
  layer->time = start_frame >= 0.0f ? start_frame : 0.0f;
  animation_time_ = 0.0f;
  current_layer_ = chosen;
  if (fade_frames > 0.0f) {
    fade_length_ = fade_frames;
    layer->weight = 0.0f;
  } else {
    layer->weight = 1.0f;
    for (int32_t i = 0; i < layer_count_; ++i) {
      if (i == chosen || animation->GetTrack(i) == nullptr) continue;
      animation->SetData(i, nullptr, 1);
      animation->GetTrack(i)->playing = false;
      animation->GetTrack(i)->weight = 0.0f;
    }
    fade_length_ = 0.0f;
  }
  animation_playing_ = 1;
}

void GameModelObject::StopAnimation() {
  if (animation_playing_ == 0) return;
  current_layer_ = -1;
  animation_time_ = 0.0f;
  animation_playing_ = 0;
  if (_Model() != nullptr) _Model()->StopAnimation();
}

void GameModelObject::SetAnimationFrame(float frame) {
  if (animation_playing_ == 0) return;
  Kt2ModelAnimation* animation = GetAnimation();
  Kt2ModelAnimation::Track* layer = animation != nullptr ? animation->GetTrack(current_layer_) : nullptr;
  if (layer != nullptr) layer->time = frame;
}

float GameModelObject::GetAnimationFrame() const {
  if (animation_playing_ == 0) return 0.0f;
  const Kt2ModelAnimation* animation = GetAnimation();
  const Kt2ModelAnimation::Track* layer = animation != nullptr ? animation->GetTrack(current_layer_) : nullptr;
  return layer != nullptr ? layer->time : 0.0f;
}

float GameModelObject::GetAnimationLength(const Kt2ModelAnimationData* data) const {
  if (data != nullptr) return data->GetDuration();
  if (animation_playing_ == 0) return 0.0f;
  const Kt2ModelAnimation* animation = GetAnimation();
  const Kt2ModelAnimation::Track* layer = animation != nullptr ? animation->GetTrack(current_layer_) : nullptr;
  return layer != nullptr && layer->motion != nullptr ? layer->motion->GetDuration() : 0.0f;
}

int32_t GameModelObject::IsAnimationFinished() const {
  if (animation_playing_ == 0) return 1;
  const Kt2ModelAnimation* animation = GetAnimation();
  const Kt2ModelAnimation::Track* layer = animation != nullptr ? animation->GetTrack(current_layer_) : nullptr;
  if (layer == nullptr) return 1;
  if (layer->play_mode != Kt2ModelAnimation::kOnce) return 0;
  if (layer->motion == nullptr) return layer->time >= 0.0f ? 1 : 0;
  return layer->time >= layer->motion->GetDuration() ? 1 : 0;
}

// --- nodes -------------------------------------------------------------------

bool GameModelObject::NodeNameMatches(const char* name, const char* pattern) {
  if (name == nullptr || pattern == nullptr || pattern[0] == '\0') return false;
  size_t j = 0;
  for (size_t i = 0;; ++i) {
    const char c = name[i];
    if (pattern[j] == '\0') {
      if (c == '\0' || c == '|') return true;
      j = 0;
    }
    if (c == '\0') return false;
    // A mismatch starts the pattern again at the next character: the
    // mismatched one is not tried as the pattern's first.
    j = c == pattern[j] ? j + 1 : 0;
  }
}

namespace {

template <typename F>
void ForEachNode(const Op::Model& model, F&& f) {
  for (uint32_t t = 0; t < model.GetSceneTreeCount(); ++t) {
    const Kt2ModelSceneTree* tree = model.GetSceneTree(t);
    for (uint32_t n = 0; n < tree->GetNodeCount(); ++n) {
      if (!f(tree->GetNode(n))) return;
    }
  }
}

const char* NodeName(const Kt2ModelSceneTreeNode* node) {
  return node->source != nullptr && node->source->name != nullptr ? node->source->name : "";
}

}  // namespace

int32_t GameModelObject::FindNodes(Kt2ModelSceneTreeNode** out, int32_t capacity, const char* pattern) const {
  if (pattern != nullptr && pattern[0] == '\0') return capacity == 0 ? 1 : 0;
  if (_Model() == nullptr) return 1;
  int32_t found = 0;
  bool fits = true;
  ForEachNode(*_Model(), [&](Kt2ModelSceneTreeNode* node) {
    if (pattern != nullptr && !NodeNameMatches(NodeName(node), pattern)) return true;
    if (found >= capacity || out == nullptr) {
      fits = false;
      return false;
    }
    out[found++] = node;
    return true;
  });
  return fits ? 1 : 0;
}

int32_t GameModelObject::CountNodes(const char* pattern) const {
  if (_Model() == nullptr || (pattern != nullptr && pattern[0] == '\0')) return 0;
  int32_t count = 0;
  ForEachNode(*_Model(), [&](Kt2ModelSceneTreeNode* node) {
    if (pattern == nullptr || NodeNameMatches(NodeName(node), pattern)) ++count;
    return true;
  });
  return count;
}

Kt2ModelSceneTreeNode* GameModelObject::_FindNodeByHash(uint32_t hash) const {
  if (_Model() == nullptr) return nullptr;
  for (uint32_t t = 0; t < _Model()->GetSceneTreeCount(); ++t) {
    if (Kt2ModelSceneTreeNode* node = _Model()->GetSceneTree(t)->FindNode(hash)) return node;
  }
  return nullptr;
}

int32_t GameModelObject::GetBounds(KtVector* minimum, KtVector* maximum) const {
  if (_Model() == nullptr || minimum == nullptr || maximum == nullptr) return 0;
  bool any = false;
  ForEachNode(*_Model(), [&](Kt2ModelSceneTreeNode* node) {
    if (!any) {
      *minimum = node->box_minimum;
      *maximum = node->box_maximum;
      any = true;
      return true;
    }
    minimum->x = std::fmin(minimum->x, node->box_minimum.x);
    minimum->y = std::fmin(minimum->y, node->box_minimum.y);
    minimum->z = std::fmin(minimum->z, node->box_minimum.z);
    maximum->x = std::fmax(maximum->x, node->box_maximum.x);
    maximum->y = std::fmax(maximum->y, node->box_maximum.y);
    maximum->z = std::fmax(maximum->z, node->box_maximum.z);
    return true;
  });
  return any ? 1 : 0;
}

int32_t GameModelObject::GetNodesBounds(Kt2ModelSceneTreeNode* const* nodes, int32_t count, KtVector* minimum,
                                        KtVector* maximum) const {
  if (!ValidList(nodes, count) || minimum == nullptr || maximum == nullptr) return 0;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const Kt2ModelSceneTreeNode* node = nodes[i];
    if (node == nullptr) continue;
    if (!any) {
      *minimum = node->box_minimum;
      *maximum = node->box_maximum;
      any = true;
      continue;
    }
    minimum->x = std::fmin(minimum->x, node->box_minimum.x);
    minimum->y = std::fmin(minimum->y, node->box_minimum.y);
    minimum->z = std::fmin(minimum->z, node->box_minimum.z);
    maximum->x = std::fmax(maximum->x, node->box_maximum.x);
    maximum->y = std::fmax(maximum->y, node->box_maximum.y);
    maximum->z = std::fmax(maximum->z, node->box_maximum.z);
  }
  return any ? 1 : 0;
}

int32_t GameModelObject::GetNodeMatrix(KtMatrix* out, Kt2ModelSceneTreeNode* const* nodes, int32_t count) const {
  if (out == nullptr || !ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr && nodes[i]->local != nullptr) *out = *nodes[i]->local;
  }
  return 1;
}

int32_t GameModelObject::GetNodeWorldMatrix(KtMatrix* out, const char* name) {
  if (out == nullptr || name == nullptr) return 0;
  if (_Model() == nullptr) return 1;
  const Kt2ModelSceneTreeNode* node = _FindNodeByHash(KtStringHash(name));
  // A name no tree has is reported, rather than answered with the first node.
  if (node == nullptr) return 0;
  KtMatrix world;
  GetWorldMatrix(&world);
  const KtMatrix local = NodeModelMatrix(*node);
  MatrixMultiply(out, &local, &world);
  return 1;
}

int32_t GameModelObject::GetNodeYawPosition(KtVector* out, const char* name) const {
  if (out == nullptr || name == nullptr || _Model() == nullptr) return 0;
  const Kt2ModelSceneTreeNode* node = _FindNodeByHash(KtStringHash(name));
  if (node == nullptr) return 0;
  const KtMatrix m = NodeModelMatrix(*node);
  const float nx = m.m[3][0], ny = m.m[3][1], nz = m.m[3][2];
  const float a = WrapDegrees(-(transform_.rotation[1] / kGameModelDegrees)) * kGameModelDegrees;
  const float quarter = 90.0f * kGameModelDegrees;
  out->x = nx * std::sin(a + quarter) + (transform_.position[0] - nz * std::sin(a));
  out->y = ny + transform_.position[1];
  out->z = -(nx * std::sin(a + 2.0f * quarter)) + (transform_.position[2] + nz * std::sin(a + quarter));
  out->w = 1.0f;
  return 1;
}

int32_t GameModelObject::SetNodeMatrices(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtMatrix& matrix) {
  if (!ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    Kt2ModelSceneTreeNode* node = nodes[i];
    if (node == nullptr || (node->state & Kt2ModelSceneTreeNode::kOwnsLocal) == 0 || node->local == nullptr) continue;
    *node->local = matrix;
    node->state |= Kt2ModelSceneTreeNode::kLocalChanged;
    node->MarkChanged();
  }
  return 1;
}

int32_t GameModelObject::ResetNodeMatrices(Kt2ModelSceneTreeNode* const* nodes, int32_t count) {
  if (!ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    Kt2ModelSceneTreeNode* node = nodes[i];
    if (node == nullptr || (node->state & Kt2ModelSceneTreeNode::kOwnsLocal) == 0 || node->local == nullptr) continue;
    if (node->source != nullptr && node->source->matrix != nullptr) {
      std::memcpy(node->local->m, node->source->matrix, sizeof(float) * 16);
    } else {
      MatrixIdentity(node->local);
    }
    node->state |= Kt2ModelSceneTreeNode::kLocalChanged;
    node->MarkChanged();
  }
  return 1;
}

int32_t GameModelObject::OffsetNodes(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtVector& offset) {
  if (!ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    Kt2ModelSceneTreeNode* node = nodes[i];
    if (node == nullptr || (node->state & Kt2ModelSceneTreeNode::kOwnsLocal) == 0 || node->local == nullptr) continue;
    node->local->m[3][0] += offset.x;
    node->local->m[3][1] += offset.y;
    node->local->m[3][2] += offset.z;
    node->state |= Kt2ModelSceneTreeNode::kLocalChanged;
    node->MarkChanged();
  }
  return 1;
}

int32_t GameModelObject::SetAllNodesVisible(int32_t visible) {
  if (_Model() == nullptr) return 0;
  ForEachNode(*_Model(), [&](Kt2ModelSceneTreeNode* node) {
    if (NodeHasMesh(*node)) SetNodeVisible(node, visible);
    return true;
  });
  return 1;
}

int32_t GameModelObject::SetNodesVisible(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t visible) {
  if (!ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr && NodeHasMesh(*nodes[i])) SetNodeVisible(nodes[i], visible);
  }
  return 1;
}

int32_t GameModelObject::SetNodesHidden(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t shown) {
  if (!ValidList(nodes, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    Kt2ModelSceneTreeNode* node = nodes[i];
    if (node == nullptr) continue;
    node->draw_flags &= ~uint32_t(Kt2ModelSceneTreeNode::kAlwaysDrawn | Kt2ModelSceneTreeNode::kNeverDrawn);
    if (shown == 0) node->draw_flags |= Kt2ModelSceneTreeNode::kNeverDrawn;
    node->MarkChanged();
  }
  return 1;
}

namespace {

// The first colour of the materials of the node's meshes and of every node
// below it (the colour a node list gives its part of the model).
void ColourNodeChain(const Kt2ModelSceneTreeNode* node, const float (&colour)[4]) {
  const auto paint = [&](const Kt2ModelSceneTreeNode& at) {
    for (uint16_t i = 0; i < at.attachment_count; ++i) {
      const Kt2ModelSceneTreeAttachment& a = at.attachments[i];
      if (a.kind != Kt2ModelSceneTreeAttachment::kMesh || a.item == nullptr) continue;
      const Kt2ModelMaterial* engine = static_cast<const Kt2ModelMesh*>(a.item)->GetMaterial();
      Op::ModelMaterial* material = const_cast<Op::ModelMaterial*>(Op::AsGameMaterial(engine));
      if (material == nullptr) continue;
      for (uint32_t c = 0; c < 4; ++c) material->SetFirstColour(c, colour[c]);
    }
  };
  paint(*node);
  for (const Kt2ModelSceneTreeNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
    ColourNodeChain(child, colour);
  }
}

}  // namespace

int32_t GameModelObject::SetNodesColor(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtVector& colour) {
  if (!ValidList(nodes, count)) return 0;
  const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
  for (int32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr) ColourNodeChain(nodes[i], rgba);
  }
  return 1;
}

int32_t GameModelObject::ClearNodesColor(Kt2ModelSceneTreeNode* const* nodes, int32_t count) {
  if (!ValidList(nodes, count)) return 0;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr) ColourNodeChain(nodes[i], white);
  }
  return 1;
}

// Whether a material joins the offscreen and bloom passes is fixed by the
// draw-slot copies the model made for it at set-up: a node list switches
// neither, so these check the list and change nothing.
int32_t GameModelObject::SetNodesFlag200(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t /*on*/) {
  return ValidList(nodes, count) ? 1 : 0;
}

int32_t GameModelObject::SetNodesFlag400(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t /*on*/) {
  return ValidList(nodes, count) ? 1 : 0;
}
