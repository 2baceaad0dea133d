#include "model_components/map_sea.h"

#include <new>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"

namespace {

constexpr int32_t kNodeKind = kKtSortSmallerFirst;
constexpr int32_t kCompareLessEqual = 3;
constexpr int32_t kCullFront = 1;  // the mirror flips the winding

// A colour target needs a view to draw into and one to be read through; a
// depth target its depth view.
bool Usable(const KtRenderTarget* target, bool depth) {
  if (target == nullptr || target->GetTextureWrapper() == nullptr) return false;
  if (depth) return target->GetDepthStencilViewWrapper() != nullptr;
  return target->GetRenderTargetViewWrapper() != nullptr && target->GetViewWrapper() != nullptr;
}

}  // namespace

const char* const MapSea::kNodeNames[kNodeCount] = {
    "Map::Sea::Reflect Clear", "Map::Sea::Reflect", "Map::Sea::Refract Clear",
    "Map::Sea::Refract",       "Map::Sea::Final Clear", "Map::Sea::Final",
};

MapSea::MapSea(KtRenderTarget* reflection_color, KtRenderTarget* reflection_depth, KtRenderTarget* refraction_color,
               KtRenderTarget* refraction_depth)
    : shading_(new MapSeaShading()) {
  SetTargets(reflection_color, reflection_depth, refraction_color, refraction_depth);
}

MapSea::~MapSea() {
  ReleaseTargets();
  delete shading_;
}

KtRenderTarget* MapSea::_MakeTarget(int32_t kind, const char* name, uint32_t flags, Kt2RenderBuffer** buffer) {
  *buffer = new (std::nothrow) Kt2RenderBuffer(kind, kTargetSize, kTargetSize, 1, 0, Kt2RenderBuffer::kMemoryVram);
  if (*buffer == nullptr) {
    KtLog(KtLogLevel::kError, "sea: no memory for the render buffer of \"%s\"", name);
    return nullptr;
  }
  KtRenderTarget* target = new (std::nothrow) KtRenderTarget((*buffer)->CreateTargetRecord(name, flags));
  if (target == nullptr) {
    KtLog(KtLogLevel::kError, "sea: no memory for the render target \"%s\"", name);
    delete *buffer;
    *buffer = nullptr;
  }
  return target;
}

void MapSea::SetTargets(KtRenderTarget* reflection_color, KtRenderTarget* reflection_depth,
                        KtRenderTarget* refraction_color, KtRenderTarget* refraction_depth) {
  if (set_up_ != 0) return;
  set_up_ = 1;
  skip_logged_ = false;
  for (KtPassNode*& node : nodes_) node = nullptr;
  refraction_color_buffer_ = refraction_depth_buffer_ = reflection_color_buffer_ = reflection_depth_buffer_ = nullptr;

  refraction_color_ = refraction_color;
  if (refraction_color_ == nullptr) {
    refraction_color_ = _MakeTarget(kKtRenderTargetKindColor, "Sea Refraction", 0, &refraction_color_buffer_);
  }
  refraction_depth_ = refraction_depth;
  if (refraction_depth_ == nullptr) {
    refraction_depth_ = _MakeTarget(kKtRenderTargetKindDepth, "Sea Refraction Depth", kKtRenderTargetDisplayable,
                                    &refraction_depth_buffer_);
  }
  reflection_color_ = reflection_color;
  if (reflection_color_ == nullptr) {
    reflection_color_ = _MakeTarget(kKtRenderTargetKindColor, "Sea Reflection", kKtRenderTargetDisplayable,
                                    &reflection_color_buffer_);
  }
  // The reflection draws with the refraction's depth target unless it has its own.
  reflection_depth_ = reflection_depth != nullptr ? reflection_depth : refraction_depth_;
  if (reflection_depth_ == nullptr) {
    reflection_depth_ = _MakeTarget(kKtRenderTargetKindDepth, "Sea Refraction Depth", kKtRenderTargetDisplayable,
                                    &reflection_depth_buffer_);
  }

  if (const char* what = _UnusableTarget()) {
    KtLog(KtLogLevel::kError, "sea: the %s target could not be made; the sea is not drawn", what);
    skip_logged_ = true;
  }
}

const char* MapSea::_UnusableTarget() const {
  const struct {
    const KtRenderTarget* target;
    bool depth;
    const char* what;
  } checks[] = {{refraction_color_, false, "refraction colour"},
                {refraction_depth_, true, "refraction depth"},
                {reflection_color_, false, "reflection colour"},
                {reflection_depth_, true, "reflection depth"}};
  for (const auto& check : checks)
    if (!Usable(check.target, check.depth)) return check.what;
  return nullptr;
}

void MapSea::ReleaseTargets() {
  // A target is ours exactly when we made its buffer.
  struct Owned {
    KtRenderTarget** target;
    Kt2RenderBuffer** buffer;
  } const owned[] = {{&reflection_depth_, &reflection_depth_buffer_},
                     {&reflection_color_, &reflection_color_buffer_},
                     {&refraction_depth_, &refraction_depth_buffer_},
                     {&refraction_color_, &refraction_color_buffer_}};
  for (const Owned& o : owned) {
    if (*o.buffer == nullptr) continue;
    // Frames recorded with the target may still be played.
    KtReleaseRenderTarget(*o.target);
    delete *o.buffer;
    *o.buffer = nullptr;
  }
  // Given and shared targets are forgotten, not deleted.
  reflection_color_ = reflection_depth_ = refraction_color_ = refraction_depth_ = nullptr;
  set_up_ = 0;
  for (KtPassNode*& node : nodes_) node = nullptr;
  textures_.Clear();
  shading_->Release();
}

bool MapSea::OwnsTarget(int32_t which) const {
  switch (which) {
    case 0: return reflection_color_buffer_ != nullptr;
    case 1: return reflection_depth_buffer_ != nullptr;
    case 2: return refraction_color_buffer_ != nullptr;
    case 3: return refraction_depth_buffer_ != nullptr;
    default: return false;
  }
}

bool MapSea::IsDrawable() const {
  return set_up_ != 0 && shading_->HasShaders() && _UnusableTarget() == nullptr;
}

void MapSea::MirrorView(KtMatrix* out, const KtMatrix& view, float height) {
  KtMatrix m;
  for (int32_t c = 0; c < 4; ++c) {
    m.m[0][c] = view.m[0][c];
    m.m[1][c] = -view.m[1][c];
    m.m[2][c] = view.m[2][c];
    m.m[3][c] = 2.0f * height * view.m[1][c] + view.m[3][c];
  }
  *out = m;
}

void MapSea::SetupNodes(KtEnv* env) {
  for (KtPassNode*& node : nodes_) node = nullptr;
  if (env == nullptr || env->state() == nullptr) return;
  if (!IsDrawable()) {
    if (!skip_logged_) KtLog(KtLogLevel::kError, "sea: its targets or shaders are missing; the sea is not drawn");
    skip_logged_ = true;
    return;
  }
  skip_logged_ = false;
  KtPassNode* parent = env->state()->pass_node;
  KtPassNode* root = env->CreateNode(parent, kRootNodeName, 0, kKtSortNone);
  if (root == nullptr) return;
  KtPassNode* made[kNodeCount] = {};
  for (int32_t chain = 0; chain < kNodeCount; chain += 2) {
    made[chain] = env->CreateNode(root, kNodeNames[chain], 0, kNodeKind);
    made[chain + 1] = env->CreateNode(made[chain], kNodeNames[chain + 1], 0, kNodeKind);
    if (made[chain + 1] == nullptr) return;  // out of frame memory: nothing this frame
  }
  for (int32_t i = 0; i < kNodeCount; ++i) nodes_[i] = made[i];
}

void MapSea::DrawRefraction(KtEnv* env, KtRenderTarget* source_color) {
  if (env == nullptr || nodes_[kNodeRefract] == nullptr) return;
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, refraction_color_);
  env->SetRenderTarget(kKtRenderTargetDepth, refraction_depth_);
  shading_->DrawCopy(env, nodes_[kNodeRefract], source_color, textures_.Get(source_color), refraction_color_);
  env->PopState();
}

void MapSea::BeginReflection(KtEnv* env) {
  if (env == nullptr || nodes_[kNodeReflectClear] == nullptr || reflection_open_) return;
  env->PushState();
  env->ChangeStateFlags(kKtStateKeepViewport, 0);
  env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
  env->SetRenderTarget(kKtRenderTargetColor0, reflection_color_);
  env->SetRenderTarget(kKtRenderTargetDepth, reflection_depth_);
  env->SetDrawCallback(&KtEngineClearColorDepthCallback);
  env->AddDrawCommand(nodes_[kNodeReflectClear], 0.0f, 0);
  env->PopState();

  env->PushState();
  reflection_open_ = true;
  env->SetRenderTarget(kKtRenderTargetColor0, reflection_color_);
  env->SetRenderTarget(kKtRenderTargetDepth, reflection_depth_);
  env->SetPassNode(nodes_[kNodeReflect]);
  env->ChangeStateFlags(kKtStateKeepViewport, 0);
  env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
  if (KtCameraBlock* camera = env->GetWritableCamera()) {
    KtMatrix mirrored;
    MirrorView(&mirrored, camera->matrices[kKtCameraView], GetHeight());
    camera->matrices[kKtCameraView] = mirrored;
    MatrixInverse(&camera->matrices[kKtCameraInverseView], &mirrored, true);
  }
  env->ChangeStateFlags(kKtStateViewProjectionDirty, kKtStateViewNotSet);
  env->SetColorWriteMask(0, 15);
  env->SetDepthWrite(1);
  env->SetDepthTest(1, kCompareLessEqual);
  env->SetCullMode(kCullFront);
}

void MapSea::EndReflection(KtEnv* env) {
  if (env == nullptr || !reflection_open_) return;
  env->PopState();
  reflection_open_ = false;
}

void MapSea::DrawSurface(KtEnv* env, KtRenderTarget* depth_target, const KtMatrix* world,
                         KtRenderTarget* refraction_color) {
  if (env == nullptr || visible_ == 0 || nodes_[kNodeFinal] == nullptr) return;
  KtRenderTarget* refraction = refraction_color != nullptr ? refraction_color : refraction_color_;
  shading_->DrawSurface(env, nodes_[kNodeFinal], depth_target, world, textures_.Get(reflection_color_),
                        textures_.Get(refraction));
}
