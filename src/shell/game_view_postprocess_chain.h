#pragma once
// A view's postprocess chain: a doubly linked list of effect nodes built from
// postprocess parameter blocks. Every edit names a priority, so several
// sources keep their own layers on one view: an edit replaces only the nodes
// of its priority and inserts the new ones in priority order (higher
// priorities run later). After each edit the chain is planned: which nodes
// write into the other of two alternating targets, where the output stage
// starts, and whether a copy node must be appended so that the picture ends
// in the output target.
//
// Window thread only. The effects draw through RunViewPostprocessChain
// (game_view_postprocess.h).
#include <cstddef>
#include <cstdint>
#include <memory>

class KtPostprocessEffect;
class PostprocessAnime;

// Node kinds (the record type's effect); kinds 22-38 and 45 are the animated wrappers.
enum ViewPostprocessKind : int32_t {
  kPostprocessKindColorFilter = 0,
  kPostprocessKindBlendColorFilter = 1,
  kPostprocessKindHeatShimmer = 9,
  kPostprocessKindDepthLinear = 14,
  kPostprocessKindCopy = 21,  // added by planning
  kPostprocessKindAnimeHeatShimmer = 30,
  kPostprocessKindFill = 44,
  kPostprocessKindCount = 46,
};

// Which pass defaults a kind's passes take: the region's depth-stencil target
// and stencil test, the stencil test alone (the fogs and the depth of field
// test depth themselves), or the defaults as they are.
enum class ViewPostprocessRegionDefaults : int32_t { kWithDepthStencil, kStencilOnly, kNone };

struct ViewPostprocessNode {
  ViewPostprocessNode* next = nullptr;
  ViewPostprocessNode* previous = nullptr;
  int32_t kind = 0;
  int32_t priority = 0;  // -1 for a copy node added by planning
  // Set when the node is built.
  int32_t makes_picture = 0;
  int32_t output_capable = 0;
  int32_t keeps_target = 0;
  int32_t scene_bound = 0;
  ViewPostprocessRegionDefaults region_defaults = ViewPostprocessRegionDefaults::kWithDepthStencil;
  int32_t reads_depth = 0;  // the effect is given the depth target
  // Set by planning.
  int32_t output_start = 0;
  int32_t flips_target = 0;
  // The engine effect (null for kinds whose effect this program does not draw
  // yet, and for the copy node), or the animated wrapper that holds one.
  std::unique_ptr<KtPostprocessEffect> effect;
  std::unique_ptr<PostprocessAnime> anime;
  // Kind 1: blend mode (colour-filter mode - 3) and the four blend factors.
  int32_t blend_mode = 0;
  float blend_factors[4] = {};
  // Kind 9: the heat shimmer's strength scale (the edit's weight).
  float weight = 1.0f;

  ViewPostprocessNode();
  ~ViewPostprocessNode();
  ViewPostprocessNode(const ViewPostprocessNode&) = delete;
  ViewPostprocessNode& operator=(const ViewPostprocessNode&) = delete;
};

// The kind and flags a record type makes; false for a type that makes no node.
struct ViewPostprocessKindInfo {
  int32_t kind;
  int32_t makes_picture, output_capable, keeps_target, scene_bound;
  ViewPostprocessRegionDefaults region_defaults;
  int32_t reads_depth;
};
bool FindViewPostprocessKind(int32_t type, ViewPostprocessKindInfo* info);

class ViewPostprocessChain {
 public:
  ViewPostprocessChain() = default;
  ~ViewPostprocessChain() { Clear(); }
  ViewPostprocessChain(const ViewPostprocessChain&) = delete;
  ViewPostprocessChain& operator=(const ViewPostprocessChain&) = delete;

  ViewPostprocessNode* first() const { return first_; }
  bool empty() const { return first_ == nullptr; }
  int32_t size() const;

  // One edit: the nodes of `priority` and every copy node go, the block's
  // nodes come in, and the chain is planned again (with the output stage for
  // a 3D chain). A null block only removes. A broken block adds the records
  // read before the break (logged).
  void Edit(const void* block, size_t size, int32_t priority, float weight, bool output_stage);

  // The block's records in order, one node per known type, inserted before the
  // first node whose priority is not lower (at the end when none is).
  void Build(const void* block, size_t size, int32_t priority, float weight);
  // From the last node backwards, every node of `priority` or below 0; a
  // priority below 0 removes every node.
  void Remove(int32_t priority);
  // Sets output_start and flips_target and appends a copy node when needed.
  void Plan(bool output_stage);
  void Clear() { Remove(-1); }

 private:
  void _Unlink(ViewPostprocessNode* node);
  // Links the list `head` ... `tail` in before `before` (at the end when null).
  void _Splice(ViewPostprocessNode* head, ViewPostprocessNode* tail, ViewPostprocessNode* before);
  ViewPostprocessNode* _Last() const;

  ViewPostprocessNode* first_ = nullptr;
};

// The built-in block of SetViewFillPostprocess: one fill record of 32 zero bytes.
const uint8_t* ViewFillPostprocessBlock(size_t* size);
