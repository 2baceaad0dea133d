#include "model_components/ability_effect_multi_decal_mask.h"

#include <new>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "kernel/deferred_release.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model_components/model_ability_effect.h"
#include "resource/builtin_shader.h"

namespace Op {
namespace {

constexpr int32_t kQuadList = 7;
constexpr int32_t kCompareAlways = 7;
// Built-in vertex shader 2 (position as given, coordinate) and pixel shader 1
// (the texture as it is): the decal's mask written as sampled.
constexpr int32_t kMaskVertexShader = 2;
constexpr int32_t kMaskPixelShader = 1;
constexpr const char* kTargetName = "ability multi decalmask inner";

struct MaskVertex {
  float position[3];
  float uv[2];
};
static_assert(sizeof(MaskVertex) == 20);

}  // namespace

AbilityEffectMultiDecalMaskEffect::AbilityEffectMultiDecalMaskEffect(int32_t finish_loop)
    : AbilityEffectDecalMask(kAbilityEffectMultiDecal) {
  MatrixIdentity(&inverse_decal_);
  MatrixIdentity(&decal_matrix_);
  SetFinishLoop(finish_loop);
}

void AbilityEffectMultiDecalMaskEffect::UpdateProjection() {
  KtVector c1, c2;
  CurrentBox(&c1, &c2);
  KtMatrix rotation;
  QuaternionToMatrix(&rotation, &rotation_);
  KtMatrix view, view_projection;
  BuildDecalViewProjection(&view_projection, c1, c2, GetScale().x, GetScale().y, GetSize(), &rotation, &view);
  // A flat box has no inverse: the item then covers nothing rather than everything.
  if (!MatrixInverse(&inverse_decal_, &view_projection, true)) {
    KtMatrix nothing{};
    inverse_decal_ = nothing;
  }
  decal_matrix_ = inverse_decal_;
  SetDecalMatrices(GetDecalMatrix(), view, view_projection);
}

void AbilityEffectMultiDecalMaskItem::DrawMask(KtEnv* env) {
  if (env == nullptr || enabled == 0) return;
  // The item's own override stands in for its set's mask, as it does when an effect binds.
  const Kt2ResourceItem* mask = effect.GetTextureOverride(kAbilityTextureTransparency);
  if (mask == nullptr) mask = effect.GetTexture(kAbilityTextureTransparency);
  if (mask == nullptr || env->packet() == nullptr) return;
  auto* v = static_cast<MaskVertex*>(env->packet()->Alloc(4 * sizeof(MaskVertex)));
  if (v == nullptr) return;
  // The quad of the item's own projection, carried by its decal matrix into
  // the owner's projection here rather than by a shader constant: the mask
  // target's pass has no camera of its own to mix in.
  const MaskVertex corners[4] = {{{-1.0f, 1.0f, 0.0f}, {0.0f, 0.0f}},
                                 {{1.0f, 1.0f, 0.0f}, {1.0f, 0.0f}},
                                 {{1.0f, -1.0f, 0.0f}, {1.0f, 1.0f}},
                                 {{-1.0f, -1.0f, 0.0f}, {0.0f, 1.0f}}};
  for (int32_t k = 0; k < 4; ++k) {
    const KtVector p{corners[k].position[0], corners[k].position[1], corners[k].position[2], 1.0f};
    KtVector c;
    Vec4Transform(&c, &p, &effect.DecalMatrix());
    const float w = c.w != 0.0f ? c.w : 1.0f;
      // Depth plays no part (no depth target); halfway keeps it off the clip planes.
    v[k] = MaskVertex{{c.x / w, c.y / w, 0.5f}, {corners[k].uv[0], corners[k].uv[1]}};
  }
  env->SetTexture(0, mask);
  env->SetTextureAddress(0, 0);
  env->SetVertexShader(GetBuiltinVertexShader(kMaskVertexShader));
  env->SetPixelShader(GetBuiltinPixelShader(kMaskPixelShader));
  env->SetVertexDeclaration(GetVertexDeclarationP3T());
  env->SetVertexStream(0, v, sizeof(MaskVertex), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  env->AddDrawCommand(nullptr, 0.0f, 0);
}

AbilityEffectMultiDecalMask::AbilityEffectMultiDecalMask(ModelAbilityEffect* owner) : owner_(owner) {}

AbilityEffectMultiDecalMask::~AbilityEffectMultiDecalMask() {
  for (auto& item : active_) _Retire(std::move(item));
  for (auto& item : pending_) _Retire(std::move(item));
  if (owner_ != nullptr && target_texture_ != nullptr) {
    for (int32_t i = 0; i < ModelAbilityEffect::kSlotCount; ++i) {
      AbilityEffect* e = owner_->GetEffect(i);
      if (e != nullptr && e->GetTextureOverride(kAbilityTextureTransparency) == target_texture_) {
        e->SetTextureOverride(kAbilityTextureTransparency, nullptr);
      }
    }
  }
  _ReleaseTarget();
}

void AbilityEffectMultiDecalMask::_Retire(std::unique_ptr<AbilityEffectMultiDecalMaskItem> item) {
  // Frames recorded with the item may still run: it goes two frames later.
  if (item != nullptr) KtDeferredDelete(item.release());
}

void AbilityEffectMultiDecalMask::_ReleaseTarget() {
  textures_.Clear();
  // A texture handed in stays; the one over our own target goes with it.
  if (target_ != nullptr) target_texture_ = nullptr;
  if (target_ != nullptr) KtReleaseRenderTarget(target_);
  target_ = nullptr;
  if (buffer_ != nullptr) KtDeferredDelete(buffer_);
  buffer_ = nullptr;
}

KtRenderTarget* AbilityEffectMultiDecalMask::CreateTarget(uint32_t width, uint32_t height) {
  _ReleaseTarget();
  buffer_ = new (std::nothrow) Kt2RenderBuffer(Kt2RenderBuffer::kKindColor, width, height, 1, 0, 0);
  if (buffer_ == nullptr) return nullptr;
  target_ = buffer_->CreateRenderTarget(kTargetName, 0);
  target_texture_ = target_ != nullptr ? textures_.Get(target_) : nullptr;
  return target_;
}

int32_t AbilityEffectMultiDecalMask::AddItem(const AbilityEffectMultiDecalMaskItemDesc& desc) {
  auto item = std::unique_ptr<AbilityEffectMultiDecalMaskItem>(new (std::nothrow)
                                                                   AbilityEffectMultiDecalMaskItem(desc.finish_loop));
  if (item == nullptr) return 0;
  last_id_ = last_id_ + 1 == 0 ? 1 : last_id_ + 1;
  item->id = last_id_;
  item->value = desc.value;
  item->set_index = desc.set_index;
  item->effect.SetUp(desc.file);
  item->effect.SetParameter(&desc.parameter, sizeof(desc.parameter));
  item->effect.Start(desc.set_index, AbilityEffect::kPhaseIn, 2.0f);
  item->effect.SetRotation(desc.rotation);
  item->enabled = enabled_;
  pending_.push_back(std::move(item));
  return last_id_;
}

AbilityEffectMultiDecalMaskItem* AbilityEffectMultiDecalMask::FindItem(int32_t id) const {
  if (id == 0) return nullptr;
  for (const ItemList* list : {&active_, &pending_}) {
    for (const auto& item : *list) {
      if (item->id == id) return item.get();
    }
  }
  return nullptr;
}

bool AbilityEffectMultiDecalMask::HasItem(int32_t id) const { return FindItem(id) != nullptr; }

void AbilityEffectMultiDecalMask::RemoveItem(int32_t id) {
  if (id == 0) return;
  for (ItemList* list : {&active_, &pending_}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if ((*it)->id != id) continue;
      _Retire(std::move(*it));
      list->erase(it);
      return;
    }
  }
}

void AbilityEffectMultiDecalMask::FinishItem(int32_t id) {
  AbilityEffectMultiDecalMaskItem* item = FindItem(id);
  if (item == nullptr) return;
  const int32_t phase = item->effect.GetPhase();
  if (phase != AbilityEffect::kPhaseIdle && phase != AbilityEffect::kPhaseOut) {
    item->effect.Start(item->set_index, AbilityEffect::kPhaseOut, 2.0f);
  }
}

void AbilityEffectMultiDecalMask::FinishAll() {
  for (ItemList* list : {&active_, &pending_}) {
    for (auto& item : *list) FinishItem(item->id);
  }
}

void AbilityEffectMultiDecalMask::SetEnabled(int32_t enabled) {
  enabled_ = enabled;
  for (ItemList* list : {&active_, &pending_}) {
    for (auto& item : *list) item->enabled = enabled;
  }
}

bool AbilityEffectMultiDecalMask::SetItemScale(int32_t id, const KtVector& scale) {
  AbilityEffectMultiDecalMaskItem* item = FindItem(id);
  if (item == nullptr) return false;
  item->effect.SetScale(scale);
  return true;
}

void AbilityEffectMultiDecalMask::Update() {
  active_.splice(active_.end(), pending_);
  for (auto it = active_.begin(); it != active_.end();) {
    AbilityEffectMultiDecalMaskItem& item = **it;
    if (item.enabled == 0) {
      ++it;
      continue;
    }
    if (item.effect.GetPhase() != AbilityEffect::kPhaseIdle) item.effect.Update();
    if (item.effect.GetPhase() == AbilityEffect::kPhaseIdle) {
      _Retire(std::move(*it));
      it = active_.erase(it);
      continue;
    }
    ++it;
  }
}

void AbilityEffectMultiDecalMask::ApplyToModel() {
  AbilityEffect* active = owner_ != nullptr ? owner_->GetActive() : nullptr;
  if (active == nullptr) return;
  if (enabled_ == 0) {
    if (target_texture_ != nullptr && active->GetTextureOverride(kAbilityTextureTransparency) == target_texture_) {
      active->SetTextureOverride(kAbilityTextureTransparency, nullptr);
    }
    return;
  }
  active->SetTextureOverride(kAbilityTextureTransparency, target_texture_);
  const auto* decal = dynamic_cast<const AbilityEffectDecalMask*>(active);
  for (auto& item : active_) {
    if (item->enabled == 0) continue;
    item->effect.Draw();
    if (decal != nullptr) {
      MatrixMultiply(&item->effect.DecalMatrix(), &item->effect.DecalMatrix(), &decal->GetDecalViewProjection());
    }
  }
}

void AbilityEffectMultiDecalMask::Draw(KtEnv* env) {
  if (env == nullptr || enabled_ == 0 || target_ == nullptr) return;
  KtPassNode* parent = env->state()->pass_node;
  KtPassNode* clear = env->CreateNode(parent, "multi decal mask clear");
  if (clear == nullptr) return;
  env->PushState();
  env->ChangeStateFlags(kKtStateKeepViewport, 0);
  env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
  env->SetRenderTarget(kKtRenderTargetColor0, target_);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetClearColor(0xff000000u);
  env->SetDrawCallback(&KtEngineClearColorCallback);
  env->AddDrawCommand(clear, 0.0f, 0);
  env->PopState();

  env->PushState();
  KtPassNode* draw = env->CreateNode(parent, "multi decal mask draw");
  if (draw != nullptr) {
    env->SetPassNode(draw);
    env->ChangeStateFlags(kKtStateKeepViewport, 0);
    env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
    env->SetRenderTarget(kKtRenderTargetColor0, target_);
    env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
    env->SetDepthTest(0, kCompareAlways);
    env->SetDepthWrite(0);
    env->SetDefaultDrawCallback();
    // A decal turned over by its projection still counts.
    env->SetCullMode(0);
    env->SetBlendEnable(0, 1);
    env->SetBlendOp(0, 0);
    env->SetBlendFactor(4, 5, 0, 1);
    for (auto& item : active_) item->DrawMask(env);
  }
  env->PopState();
}

}  // namespace Op
