#include <cstdio>

#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "graphics/render_state.h"
#include "kernel/string_hash.h"
#include "model/camera_layer_name_ids.h"
#include "model_components/game_render_manager.h"

namespace {

constexpr int32_t kViews = kKtCameraLayerCameras;
constexpr const char* kPrefixes[kViews] = {"cam0_", "cam1_", "cam2_"};

// The names of both kinds for the three views, written once.
struct PassNames {
  char text[2][kViews][GameRenderManager::kPassNameCount][24];
  const char* pointers[2][kViews][GameRenderManager::kPassNameCount];
  PassNames() {
    const char* const bases[2] = {"alpha", "alphaHdr"};
    for (int32_t kind = 0; kind < 2; ++kind) {
      for (int32_t view = 0; view < kViews; ++view) {
        for (int32_t k = 0; k < GameRenderManager::kPassNameCount; ++k) {
          char* name = text[kind][view][k];
          if (k == 0) {
            std::snprintf(name, sizeof(text[0][0][0]), "%s%s", kPrefixes[view], bases[kind]);
          } else {
            std::snprintf(name, sizeof(text[0][0][0]), "%s%s%d", kPrefixes[view], bases[kind], k - 1);
          }
          pointers[kind][view][k] = name;
        }
      }
    }
  }
};

const PassNames& Names() {
  static const PassNames names;
  return names;
}

int32_t ViewOf(int32_t view) { return view >= 0 && view < kViews ? view : 0; }
bool NumberInside(int32_t number) { return number >= 0 && number < GameRenderManager::kPassNameCount; }

int32_t CreateViewNodes(KtEnv& env, int32_t kind, int32_t view, KtPassNode** out) {
  const KtRenderState* state = env.state();
  KtPassNode* parent = state != nullptr ? state->pass_node : nullptr;
  if (parent == nullptr) return 0;
  const int32_t v = ViewOf(view);
  uint32_t hashes[GameRenderManager::kPassNameCount];
  for (int32_t k = 0; k < GameRenderManager::kPassNameCount; ++k)
    hashes[k] = kind == 0 ? KtGetCameraAlphaLayerId(v, k) : KtGetCameraAlphaHdrLayerId(v, k);
  return GameRenderManager::CreatePassNodes(env, parent, Names().pointers[kind][v], hashes,
                                            GameRenderManager::kPassNameCount, out);
}

}  // namespace

const char* GameRenderManager::GetPassPrefix(int32_t view) { return kPrefixes[ViewOf(view)]; }

const char* GameRenderManager::GetAlphaPassName(int32_t view, int32_t number) {
  return NumberInside(number) ? Names().pointers[0][ViewOf(view)][number] : nullptr;
}

const char* GameRenderManager::GetAlphaHdrPassName(int32_t view, int32_t number) {
  return NumberInside(number) ? Names().pointers[1][ViewOf(view)][number] : nullptr;
}

uint32_t GameRenderManager::GetAlphaPassHash(int32_t view, int32_t number) {
  return KtGetCameraAlphaLayerId(ViewOf(view), number);
}

uint32_t GameRenderManager::GetAlphaHdrPassHash(int32_t view, int32_t number) {
  return KtGetCameraAlphaHdrLayerId(ViewOf(view), number);
}

int32_t GameRenderManager::CreateAlphaPassNodes(KtEnv& env, int32_t view, KtPassNode** out) {
  return CreateViewNodes(env, 0, view, out);
}

int32_t GameRenderManager::CreateAlphaHdrPassNodes(KtEnv& env, int32_t view, KtPassNode** out) {
  return CreateViewNodes(env, 1, view, out);
}

int32_t GameRenderManager::CreatePassNodes(KtEnv& env, KtPassNode* parent, const char* const* names,
                                           const uint32_t* hashes, int32_t count, KtPassNode** out) {
  if (parent == nullptr || names == nullptr) return 0;
  int32_t made = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (names[i] == nullptr) continue;
    const uint32_t hash = hashes != nullptr && hashes[i] != 0 ? hashes[i] : KtStringHash(names[i]);
    KtPassNode* node = env.CreateNode(parent, names[i], hash, kKtPassDefaultSortMode);
    if (out != nullptr) out[i] = node;
    if (node != nullptr) ++made;
  }
  return made;
}

KtPassNode* GameRenderManager::FindPassNode(KtPassNode* const* nodes, int32_t count, uint32_t hash) {
  if (nodes == nullptr) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr && nodes[i]->name_hash == hash) return nodes[i];
  }
  return nullptr;
}
