#include "graphics/draw_entries.h"

#include <atomic>
#include <cfloat>

#include "graphics/env.h"

namespace {

// Set by the logic thread, taken by the window thread once a frame when it
// latches them; the latched copies and their edges are the window thread's.
std::atomic<int32_t> g_switch[kKtDrawSwitchCount];
int32_t g_latched[kKtDrawSwitchCount];
int32_t g_went_off[kKtDrawSwitchCount];

// The server's constructor resets the switches; before that they hold the same.
const bool g_initialised = (KtResetDrawSwitches(), true);

bool On(int32_t index) { return g_latched[index] != 0; }

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kLessEqual = 3;
constexpr int32_t kEqual = 2;

// One view's passes; `stencil` and `reference` are the view's.
class ViewPasses {
 public:
  ViewPasses(KtEnv* env, KtDrawEntryHost* host, int32_t view) : env_(env), host_(host), view_(view) {
    host->GetViewStencil(view, &stencil_, &reference_);
  }

  void Node(KtDrawEntryNode node) { env_->SetPassNode(host_->GetViewNode(view_, node)); }
  void Stencil() {
    env_->SetStencilEnable(stencil_, 0);
    env_->SetStencilFunc(kEqual, reference_);
  }
  void RenderTargets() {
    env_->SetRenderTarget(kKtRenderTargetColor0, host_->GetRenderColorTarget());
    env_->SetRenderTarget(kKtRenderTargetDepth, host_->GetRenderDepthTarget());
  }
  void OutputTargets() {
    env_->SetRenderTarget(kKtRenderTargetColor0, host_->GetViewOutputTarget(view_));
    env_->SetRenderTarget(kKtRenderTargetDepth, host_->GetRenderDepthTarget());
  }
  void Phase(int32_t pass) { host_->RunPhase3(pass); }

  // Passes whose set-up is view stencil, targets and the depth settings, then
  // one or two nodes in the same push.
  void Simple(KtDrawEntryNode first, int32_t first_pass, KtDrawEntryNode second, int32_t second_pass, bool output,
              bool depth_test, bool depth_write) {
    env_->PushState();
    Stencil();
    if (output) {
      OutputTargets();
    } else {
      RenderTargets();
    }
    if (depth_test) env_->SetDepthTest(1, kLessEqual);
    if (!depth_write) env_->SetDepthWrite(0);
    Node(first);
    Phase(first_pass);
    if (second_pass >= 0) {
      Node(second);
      Phase(second_pass);
    }
    env_->PopState();
  }

  // A clear command with the largest key into `node`, ahead of what the pass's
  // tasks draw. In INIT (larger keys first) it is the node's first command and
  // the tasks draw into PROJ, a later node. BLOOM orders smaller keys first, so
  // the clear is the last of BLOOM's own commands; the bloom draws go into the
  // child nodes the models make under it, and a node's children run after its
  // own commands, so the clear still comes before them.
  // The pass's own draws that follow get the default callback again: left
  // as the clear, every draw of the pass would clear the target once more.
  void ClearFirst(KtPassNode* node, KtDrawCallback clear) {
    env_->SetClearColor(kOpaqueBlack);
    env_->SetDrawCallback(clear);
    env_->AddDrawCommand(node, FLT_MAX, 0);
    env_->SetDefaultDrawCallback();
  }

  void Run(int32_t drawn) {
    host_->SetCurrentView(view_, drawn);
    float field_of_view = 60.0f, near_z = 0.1f, far_z = 65535.0f;
    host_->GetViewProjection(view_, &field_of_view, &near_z, &far_z);
    env_->SetProjection(field_of_view, near_z, far_z, 1.0f, 1.0f);
    KtMatrix view_matrix, inverse;
    if (host_->GetViewMatrices(view_, &view_matrix, &inverse)) env_->SetViewMatrix(view_matrix, &inverse);
    if (view_ == 0 && On(7)) host_->OffscreenPass();
    RenderTargets();

    const bool shadows = host_->HasShadowServer();
    if (On(0)) {
      if (shadows) host_->ShadowUpdate(view_);
      env_->PushState();
      Node(kKtDrawNodeSdw0);
      Phase(0);
      env_->PopState();
    }
    host_->SceneLightBegin();
    if (shadows && On(0)) {
      env_->PushState();
      Node(kKtDrawNodeSdw1);
      host_->ShadowMapSetup();
      env_->SetDepthTest(1, kLessEqual);
      host_->ShadowDepthPass(view_);
      env_->PopState();
    } else if (shadows && g_went_off[0] != 0) {
      // The switch just went off: the set-up alone clears the shadow map once.
      env_->PushState();
      Node(kKtDrawNodeSdw1);
      host_->ShadowMapSetup();
      env_->PopState();
    }
    const bool concentration = host_->IsConcentrationActive();
    if (On(1) && !concentration) {
      env_->PushState();
      Stencil();
      RenderTargets();
      env_->SetDepthWrite(0);
      Node(kKtDrawNodeOpaq);
      Phase(1);
      env_->PopState();
    }
    if (On(2)) Simple(kKtDrawNodeOpaq, 2, kKtDrawNodeOpaq, -1, false, false, true);
    if (On(9) && host_->IsTouchFilterActive()) {
      env_->PushState();
      Node(kKtDrawNodeInit);
      env_->SetDepthTest(1, kLessEqual);
      env_->SetDepthWrite(0);
      env_->SetRenderTarget(kKtRenderTargetColor0, host_->GetTouchFilterTarget());
      env_->SetRenderTarget(kKtRenderTargetDepth, host_->GetRenderDepthTarget());
      ClearFirst(host_->GetViewNode(view_, kKtDrawNodeInit), &KtEngineClearColorCallback);
      Node(kKtDrawNodeProj);
      Phase(16);
      env_->PopState();
    }
    if (On(3) && !concentration) {
      env_->PushState();
      Node(kKtDrawNodeSea);
      Phase(3);
      env_->PopState();
    }
    if (On(4)) {
      Simple(kKtDrawNodeTran, 4, kKtDrawNodeTran2, 5, false, true, false);
      Simple(kKtDrawNodeAnhd, 7, kKtDrawNodeAnhd2, 8, false, true, false);
    }
    if (On(8) && host_->IsBloomActive()) {
      env_->PushState();
      env_->SetRenderTarget(kKtRenderTargetColor0, host_->GetBloomColorTarget());
      env_->SetRenderTarget(kKtRenderTargetDepth, host_->GetBloomDepthTarget());
      Node(kKtDrawNodeBloom);
      KtPassNode* bloom = host_->GetViewNode(view_, kKtDrawNodeBloom);
      // The game's screen pass clears the colour when it has one; the depth is always the entries'.
      const bool color_cleared = host_->ClearBloomColor(bloom, FLT_MAX);
      ClearFirst(bloom, color_cleared ? &KtEngineClearDepthCallback : &KtEngineClearColorDepthCallback);
      Phase(15);
      env_->PopState();
    }
    if (On(10) && concentration) {
      env_->PushState();
      Stencil();
      RenderTargets();
      Node(kKtDrawNodeConsOpaq);
      Phase(12);
      env_->PushState();
      env_->SetDepthWrite(0);
      Node(kKtDrawNodeCons);
      Phase(13);
      env_->PushState();
      Node(kKtDrawNodeConsTran);
      Phase(14);
      env_->PopState();
      env_->PopState();
      env_->PopState();
    }
    host_->CaptureViewMatrices(view_);
    if (On(5)) Simple(kKtDrawNodeOpaqcha, 9, kKtDrawNodeOpaqcha2, 10, true, false, true);
    host_->SceneLightEnd();
    if (On(6)) Simple(kKtDrawNode3dui, 17, kKtDrawNode3dui, -1, true, false, true);
    if (On(11)) {
      env_->PushState();
      Phase(18);
      env_->PopState();
    }
  }

 private:
  KtEnv* env_;
  KtDrawEntryHost* host_;
  int32_t view_;
  int32_t stencil_ = 0, reference_ = 0;
};

}  // namespace

void KtSetDrawSwitch(int32_t index, int32_t value) {
  if (index >= 0 && index < kKtDrawSwitchCount) g_switch[index].store(value, std::memory_order_relaxed);
}

void KtResetDrawSwitches() {
  for (int32_t i = 0; i < kKtDrawSwitchCount; ++i) {
    g_switch[i].store(1, std::memory_order_relaxed);
    g_latched[i] = 1;
    g_went_off[i] = 0;
  }
}

int32_t KtGetDrawSwitch(int32_t index) {
  return index >= 0 && index < kKtDrawSwitchCount ? g_switch[index].load(std::memory_order_relaxed) : 0;
}
int32_t KtGetDrawSwitchLatched(int32_t index) {
  return index >= 0 && index < kKtDrawSwitchCount ? g_latched[index] : 0;
}
int32_t KtGetDrawSwitchWentOff(int32_t index) {
  return index >= 0 && index < kKtDrawSwitchCount ? g_went_off[index] : 0;
}

void KtLatchDrawSwitches() {
  for (int32_t i = 0; i < kKtDrawSwitchCount; ++i) {
    g_went_off[i] = 0;
    const int32_t value = g_switch[i].load(std::memory_order_relaxed);
    if (value != g_latched[i]) {
      g_latched[i] = value;
      g_went_off[i] = value == 0 ? 1 : 0;
    }
  }
}

void KtDrawEntries(KtEnv* env, KtDrawEntryHost* host) {
  (void)g_initialised;
  if (env == nullptr || host == nullptr) return;
  env->PushState();
  env->SetDepthTest(1, kLessEqual);
  env->SetDepthWrite(1);
  if (host->HasShadowServer()) host->ShadowFrameBegin();
  int32_t drawn = 0;
  for (int32_t view = 0; view < host->GetViewCount(); ++view) {
    if (!host->IsViewDrawn(view)) continue;
    ViewPasses(env, host, view).Run(drawn);
    ++drawn;
  }
  env->PopState();
  KtLatchDrawSwitches();
}
