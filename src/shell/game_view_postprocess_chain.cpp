#include "shell/game_view_postprocess_chain.h"

#include <cstring>

#include "kernel/log.h"
#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_blur_effects.h"
#include "postprocess/postprocess_depth_effects.h"
#include "postprocess/postprocess_filter_effects.h"
#include "postprocess/postprocess_fog.h"
#include "postprocess/postprocess_heat_shimmer.h"
#include "postprocess/postprocess_light_effects.h"
#include "postprocess/postprocess_record_walker.h"
#include "postprocess/postprocess_touch_filter_effect.h"

ViewPostprocessNode::ViewPostprocessNode() = default;
ViewPostprocessNode::~ViewPostprocessNode() = default;

namespace {

struct TypeEntry {
  int32_t type;
  ViewPostprocessKindInfo info;
};

// Record type -> node kind, flags makesPicture, outputCapable, keepsTarget,
// sceneBound, the pass defaults its passes take, and whether it reads depth.
constexpr ViewPostprocessRegionDefaults kDepthStencil = ViewPostprocessRegionDefaults::kWithDepthStencil;
constexpr ViewPostprocessRegionDefaults kStencilOnly = ViewPostprocessRegionDefaults::kStencilOnly;
constexpr ViewPostprocessRegionDefaults kNoRegion = ViewPostprocessRegionDefaults::kNone;
constexpr TypeEntry kTypes[] = {
    {1, {0, 1, 1, 0, 0, kDepthStencil, 0}},   {2, {2, 1, 0, 0, 0, kDepthStencil, 0}},
    {3, {3, 1, 1, 0, 0, kDepthStencil, 0}},   {4, {4, 1, 1, 1, 0, kDepthStencil, 0}},
    {5, {5, 1, 1, 0, 0, kDepthStencil, 0}},   {6, {6, 1, 1, 1, 0, kNoRegion, 0}},
    {7, {7, 1, 1, 1, 0, kNoRegion, 0}},       {8, {8, 1, 1, 0, 1, kNoRegion, 1}},
    {9, {9, 1, 0, 0, 0, kDepthStencil, 0}},   {11, {11, 1, 0, 1, 1, kStencilOnly, 1}},
    {12, {12, 1, 0, 1, 1, kStencilOnly, 1}},  {13, {13, 1, 0, 1, 1, kStencilOnly, 1}},
    {14, {14, 0, 0, 0, 1, kDepthStencil, 1}}, {15, {15, 1, 0, 0, 1, kDepthStencil, 1}},
    {16, {16, 1, 0, 0, 1, kDepthStencil, 1}}, {17, {17, 0, 0, 0, 0, kNoRegion, 0}},
    {18, {18, 0, 0, 0, 0, kNoRegion, 0}},     {19, {19, 1, 0, 0, 0, kDepthStencil, 0}},
    {20, {20, 1, 0, 0, 1, kStencilOnly, 1}},  {32, {22, 1, 1, 0, 0, kDepthStencil, 0}},
    {33, {23, 1, 0, 0, 0, kDepthStencil, 0}}, {34, {24, 1, 1, 0, 0, kDepthStencil, 0}},
    {35, {25, 1, 1, 1, 0, kNoRegion, 0}},     {36, {26, 1, 1, 0, 0, kNoRegion, 0}},
    {37, {27, 1, 1, 1, 0, kNoRegion, 0}},     {38, {28, 1, 1, 1, 0, kNoRegion, 0}},
    {39, {29, 1, 1, 0, 1, kNoRegion, 1}},     {40, {30, 1, 0, 0, 0, kDepthStencil, 0}},
    {41, {31, 1, 0, 1, 1, kDepthStencil, 1}}, {42, {32, 1, 0, 1, 1, kDepthStencil, 1}},
    {43, {33, 1, 0, 1, 1, kDepthStencil, 1}}, {44, {34, 1, 0, 0, 1, kDepthStencil, 1}},
    {45, {35, 1, 0, 0, 1, kDepthStencil, 1}}, {46, {36, 1, 0, 0, 0, kNoRegion, 0}},
    {47, {37, 1, 0, 0, 1, kStencilOnly, 1}},  {48, {38, 1, 0, 0, 1, kStencilOnly, 1}},
    {64, {39, 1, 1, 0, 0, kDepthStencil, 0}}, {65, {40, 1, 1, 0, 0, kNoRegion, 0}},
    {66, {41, 1, 1, 0, 0, kDepthStencil, 0}}, {67, {42, 1, 0, 0, 0, kDepthStencil, 0}},
    {68, {43, 1, 0, 0, 0, kDepthStencil, 0}}, {69, {44, 1, 1, 1, 0, kDepthStencil, 0}},
    {96, {45, 1, 1, 0, 0, kDepthStencil, 0}},
};

// The colour filter's parameter data: a mode, two triples (each padded to
// four floats) and two scalars.
struct ColorFilterData {
  uint32_t mode;
  float a[4];
  float b[4];
  float s1;
  float s2;
};
static_assert(sizeof(ColorFilterData) == 44);

// The blend colour filter of a kind-1 node, from its mode and factors.
void MakeBlendColorFilter(ViewPostprocessNode* node) {
  auto filter = std::make_unique<KtPostprocessBlendColorFilter>();
  filter->SetMode(static_cast<uint32_t>(node->blend_mode));
  filter->SetFactor(node->blend_factors);
  node->effect = std::move(filter);
}

// Type 1: the cheaper blend colour filter when the mode is 3-5, the second
// triple is grey and the last scalar lies in [0, 1], or without parameters.
void BuildColorFilter(ViewPostprocessNode* node, const KtPostprocessRecord& record) {
  if (record.data == nullptr || record.size < sizeof(ColorFilterData)) {
    // No parameters: the blend filter with the colour filter's defaults (mode 0, factors 1).
    node->kind = kPostprocessKindBlendColorFilter;
    node->keeps_target = 1;
    node->blend_mode = 0;
    for (float& f : node->blend_factors) f = 1.0f;
    MakeBlendColorFilter(node);
    return;
  }
  ColorFilterData d;
  std::memcpy(&d, record.data, sizeof(d));
  const bool blend = d.mode >= 3 && d.mode <= 5 && d.b[0] == d.b[1] && d.b[1] == d.b[2] && d.s2 >= 0.0f && d.s2 <= 1.0f;
  if (blend) {
    node->kind = kPostprocessKindBlendColorFilter;
    node->keeps_target = 1;
    node->blend_mode = int32_t(d.mode) - 3;
    for (int i = 0; i < 3; ++i) node->blend_factors[i] = d.s1 * d.a[i] * d.b[i] * d.s2;
    node->blend_factors[3] = d.b[0] * d.s2;
    MakeBlendColorFilter(node);
    return;
  }
  auto filter = std::make_unique<KtPostprocessColorFilter>();
  filter->SetType(d.mode);
  const float a[4] = {d.a[0], d.a[1], d.a[2], 0.0f};
  const float b[4] = {d.b[0], d.b[1], d.b[2], 0.0f};
  filter->SetFactor0(a);
  filter->SetFactor1(b);
  filter->SetIntensity0(d.s1);
  filter->SetIntensity1(d.s2);
  node->effect = std::move(filter);
}

// The engine effect of a kind, with its defaults; null for the kinds this
// program has no effect class for yet (they pass the picture on unchanged).
std::unique_ptr<KtPostprocessEffect> MakeEngineEffect(int32_t kind) {
  switch (kind) {
    case 2: return std::make_unique<KtPostprocessBoxFilter>();
    case 3: return std::make_unique<KtPostprocessSquareBlur>();
    case 4: return std::make_unique<KtPostprocessGaussBlur>();
    case 5: return std::make_unique<KtPostprocessRadialBlur>();
    case 6: return std::make_unique<KtPostprocessBloom>();
    case 7: return std::make_unique<KtPostprocessGlare>();
    case 8: return std::make_unique<KtPostprocessLensGodray>();
    case 9: return std::make_unique<KtPostprocessHeatShimmer>();
    case 11: return std::make_unique<KtPostprocessZFog>();
    case 12: return std::make_unique<KtPostprocessHFog>();
    case 13: return std::make_unique<KtPostprocessFog>();
    case 15: return std::make_unique<KtPostprocessDepthEdge>();
    case 16: return std::make_unique<KtPostprocessDepthAA>();
    case 19: return std::make_unique<KtPostprocessToneMap>();
    case 20: return std::make_unique<KtPostprocessDOF>();
    case 39: return std::make_unique<GradationYColor>();
    case 41: return std::make_unique<PostprocessTouchFilter>();
    default: return nullptr;
  }
}

}  // namespace

bool FindViewPostprocessKind(int32_t type, ViewPostprocessKindInfo* info) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type != type) continue;
    *info = entry.info;
    return true;
  }
  return false;
}

const uint8_t* ViewFillPostprocessBlock(size_t* size) {
  // 2 skipped bytes (1, 0), a fill record whose 32 zero bytes start at the
  // 16-byte boundary after its size byte, and the end record.
  alignas(16) static const uint8_t kBlock[49] = {1, 0, 69, 44};
  *size = sizeof(kBlock);
  return kBlock;
}

int32_t ViewPostprocessChain::size() const {
  int32_t count = 0;
  for (const ViewPostprocessNode* node = first_; node != nullptr; node = node->next) ++count;
  return count;
}

ViewPostprocessNode* ViewPostprocessChain::_Last() const {
  ViewPostprocessNode* node = first_;
  while (node != nullptr && node->next != nullptr) node = node->next;
  return node;
}

void ViewPostprocessChain::_Unlink(ViewPostprocessNode* node) {
  if (node->previous != nullptr) node->previous->next = node->next;
  else first_ = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  node->next = node->previous = nullptr;
}

void ViewPostprocessChain::_Splice(ViewPostprocessNode* head, ViewPostprocessNode* tail,
                                   ViewPostprocessNode* before) {
  ViewPostprocessNode* after = before != nullptr ? before->previous : _Last();
  head->previous = after;
  tail->next = before;
  (after != nullptr ? after->next : first_) = head;
  if (before != nullptr) before->previous = tail;
}

void ViewPostprocessChain::Edit(const void* block, size_t size, int32_t priority, float weight, bool output_stage) {
  if (first_ != nullptr) Remove(priority);
  Build(block, size, priority, weight);
  Plan(output_stage);
}

void ViewPostprocessChain::Build(const void* block, size_t size, int32_t priority, float weight) {
  if (block == nullptr) return;
  ViewPostprocessNode* head = nullptr;
  ViewPostprocessNode* tail = nullptr;
  KtPostprocessRecordWalker walker(block, size);
  KtPostprocessRecord record;
  while (walker.Next(&record)) {
    ViewPostprocessKindInfo info;
    if (!FindViewPostprocessKind(record.type, &info)) continue;
    auto node = std::make_unique<ViewPostprocessNode>();
    node->kind = info.kind;
    node->priority = priority;
    node->makes_picture = info.makes_picture;
    node->output_capable = info.output_capable;
    node->keeps_target = info.keeps_target;
    node->scene_bound = info.scene_bound;
    node->region_defaults = info.region_defaults;
    node->reads_depth = info.reads_depth;
    if (info.kind == kPostprocessKindColorFilter) {
      BuildColorFilter(node.get(), record);
    } else if (FindPostprocessAnimeLayout(record.type) != nullptr) {  // the preset kinds of the animated effects
      node->anime = CreatePostprocessAnime(record.type, record.data, record.size, weight);
    } else {
      node->effect = MakeEngineEffect(info.kind);
      // The effects that read a record's data take it; the others keep their defaults.
      if (node->effect != nullptr) node->effect->ReadParameterData(record.data, record.size);
      if (info.kind == kPostprocessKindHeatShimmer) node->weight = weight;
    }
    ViewPostprocessNode* raw = node.release();
    raw->previous = tail;
    (tail != nullptr ? tail->next : head) = raw;
    tail = raw;
  }
  if (walker.error() != nullptr) KtLog(KtLogLevel::kWarning, "postprocess block: %s", walker.error());
  if (head == nullptr) return;
  ViewPostprocessNode* before = first_;
  while (before != nullptr && before->priority < priority) before = before->next;
  _Splice(head, tail, before);
}

void ViewPostprocessChain::Remove(int32_t priority) {
  ViewPostprocessNode* node = _Last();
  while (node != nullptr) {
    ViewPostprocessNode* previous = node->previous;
    if (priority < 0 || node->priority == priority || node->priority < 0) {
      _Unlink(node);
      delete node;
    }
    node = previous;
  }
}

void ViewPostprocessChain::Plan(bool output_stage) {
  for (ViewPostprocessNode* node = first_; node != nullptr; node = node->next) node->output_start = node->flips_target = 0;
  ViewPostprocessNode* start = nullptr;
  if (output_stage) {
    ViewPostprocessNode* from = first_;
    for (ViewPostprocessNode* node = first_; node != nullptr; node = node->next)
      if (node->scene_bound) from = node;
    for (ViewPostprocessNode* node = from; node != nullptr; node = node->next) {
      if (node->output_capable) {
        start = node;
        break;
      }
    }
    if (start != nullptr) start->output_start = 1;
  }
  int32_t parity = 0;
  for (ViewPostprocessNode* node = first_; node != nullptr; node = node->next) {
    if (!node->makes_picture || node->keeps_target) continue;
    if (node->output_start && parity == 0) continue;
    node->flips_target = 1;
    parity ^= 1;
  }
  if (parity == 1) {
    ViewPostprocessNode* chosen = nullptr;
    if (start != nullptr && start->makes_picture && !start->flips_target) chosen = start;
    for (ViewPostprocessNode* node = first_; chosen == nullptr && node != nullptr; node = node->next)
      if (node->makes_picture && !node->flips_target) chosen = node;
    if (chosen != nullptr) {
      chosen->flips_target = 1;
      parity ^= 1;
    }
  }
  if ((!output_stage || start != nullptr) && parity == 0) return;
  auto copy = std::make_unique<ViewPostprocessNode>();
  copy->kind = kPostprocessKindCopy;
  copy->region_defaults = ViewPostprocessRegionDefaults::kNone;
  copy->priority = -1;
  copy->makes_picture = copy->output_capable = 1;
  copy->output_start = output_stage && start == nullptr ? 1 : 0;
  copy->flips_target = parity;
  ViewPostprocessNode* raw = copy.release();
  _Splice(raw, raw, nullptr);
}
