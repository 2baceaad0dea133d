#pragma once
// Kt2ModelSceneTree: the node hierarchy of a model, built from a scene-tree
// block. Nodes lie in one array in depth-first order with skip links (the
// node after each subtree), so every walk is a loop. Each node has a local
// and a world matrix, a world box over its attachments and descendants,
// visibility and filter bits, and attachments bound by name to the model's
// meshes, collision meshes and lights. World matrices and boxes are
// recomputed only below changed nodes; nodes are culled against up to eight
// cull views by jobs, and drawn directly or by a draw job per tree and call
// (or a few large jobs for many trees, through a draw batch).
#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"
#include "model/kt2_model_item.h"
#include "model/kt2_model_name_map.h"
#include "model/kt2_model_node_drawer.h"

class KtEnv;
class Kt2ModelSceneTree;
struct Kt2ModelCullView;
struct Kt2ModelSceneTreeDrawRun;
struct SceneTreeNode;

struct Kt2ModelSceneTreeAttachment {
  enum : uint32_t { kNone = 0, kMesh = 1, kCollisionMesh = 2, kLight = 3 };
  Kt2ModelItem* item;  // the mesh, collision mesh or light; null for kind 0
  uint32_t kind;
};

struct alignas(16) Kt2ModelSceneTreeNode {
  enum : uint32_t {
    kDescendantChanged = 0x40,
    kLocalChanged = 0x80,
    kOwnerVisibility = 0x200,
    kIdentityLocal = 0x1000,
    kSharedMatrices = 0x2000,
    kOwnsLocal = 0x4000,
    kOwnsWorld = 0x8000,
  };
  enum : uint32_t {
    kFilterBits = 0xFFFFFF,
    kDefaultVisible = 0x10000000,
    kVisible = 0x20000000,
    kAlwaysDrawn = 0x40000000,
    kNeverDrawn = 0x80000000u,
  };
  enum : uint16_t { kKindMesh = 1, kKindCollisionMesh = 2, kKindLight = 4 };

  KtVector box_minimum;  // world space, w = 1
  KtVector box_maximum;
  KtMatrix* local;
  KtMatrix* world;
  const SceneTreeNode* source;
  uint32_t state;
  uint32_t draw_flags;
  Kt2ModelSceneTreeAttachment* attachments;
  uint16_t attachment_count;
  uint16_t kinds;  // of this node and every descendant
  uint32_t mask_bits;
  uint8_t* user_data;
  Kt2ModelSceneTreeNode* parent;
  Kt2ModelSceneTreeNode* first_child;
  Kt2ModelSceneTreeNode* next_sibling;
  Kt2ModelSceneTreeNode* skip;
  uint32_t index;
  uint32_t depth;

  // Sets 0x40 here and on each ancestor until one already has it.
  void MarkChanged();
};

// Gathers the draw jobs that scene trees post on this thread while it is
// open, and posts them as a few large jobs rather than one per tree: a
// tree's draw is a few microseconds, less than the job server's cost of one
// job, so twenty trees as twenty jobs drew slower on the workers than on one
// thread. `Post` (and the close) splits what was gathered into at most
// `jobs` runs of consecutive draws of about equal nodes, each run drawing its
// trees in the order they were posted. The posting thread draws one run
// itself, at the post, and hands the others to the draw workers, woken
// together once for them (a batch small enough for one run wakes nobody);
// a wait on the batch (or on one of its trees) then draws here the runs no
// worker has started yet, rather than sleeping while a worker wakes for them.
// A tree waited for (`Kt2ModelSceneTree::WaitJobs`) on the gathering thread
// posts the batch first. Every draw of one batch runs with the caller's
// render state as it is at the post (each run on a copy of its own), so open
// one around draws between which the caller sets no state of its own (the
// records carry everything a tree's draw reads). One open batch a thread;
// batches do not nest (an inner one gathers nothing).
class Kt2ModelSceneTreeDrawBatch {
 public:
  // `jobs` 0: one run for the posting thread and one a draw worker of the
  // job server, fewer when the gathered trees are too small to be worth a
  // worker's wake-up each (one without a server).
  explicit Kt2ModelSceneTreeDrawBatch(int32_t jobs = 0);
  ~Kt2ModelSceneTreeDrawBatch();
  Kt2ModelSceneTreeDrawBatch(const Kt2ModelSceneTreeDrawBatch&) = delete;
  Kt2ModelSceneTreeDrawBatch& operator=(const Kt2ModelSceneTreeDrawBatch&) = delete;

  // Posts what has been gathered (drawing its own run); the batch stays open for further draws.
  void Post();
  // Posts what has been gathered, draws here the posted runs that no worker
  // has taken, then sleeps until every run this batch posted has ended: one
  // sleep for the whole batch, rung by the run that ends last.
  void Wait();
  // The draws gathered and not yet posted; the runs made so far (each a job
  // or drawn on the posting thread); of those, the runs the posting thread drew.
  uint32_t GetGatheredCount() const { return static_cast<uint32_t>(gathered_.size()); }
  uint32_t GetPostedJobCount() const { return posted_jobs_; }
  uint32_t GetRunsDrawnHere() const { return runs_drawn_here_; }

  // The batch open on the calling thread (null: none).
  static Kt2ModelSceneTreeDrawBatch* GetCurrent();

  // A run is worth a worker's wake-up from about this many nodes of trees
  // on (the workers' draws of fewer take less than the wake-up costs).
  static constexpr uint64_t kNodesPerWorkerRun = 2000;

 private:
  friend class Kt2ModelSceneTree;
  friend struct Kt2ModelSceneTreeDrawRun;
  struct Entry {
    void* job;  // a tree's draw job
    uint32_t weight;
  };
  void _Add(void* job, uint32_t weight) { gathered_.push_back({job, weight}); }
  // Draws here the posted runs no worker has started, last posted first.
  void _DrawUntakenRuns();
  struct Spare;  // what the thread's batches reuse from frame to frame
  static Spare& _Spare();

  std::vector<Entry> gathered_;
  struct Sync;  // the posted runs still running, shared with them
  Sync* sync_ = nullptr;
  // Posted runs this batch may still draw itself (it holds each until then).
  std::vector<Kt2ModelSceneTreeDrawRun*> posted_;
  int32_t jobs_ = 1;
  bool sized_by_nodes_ = false;
  uint32_t posted_jobs_ = 0;
  uint32_t runs_drawn_here_ = 0;
  bool owner_ = false;  // this one is the thread's open batch
};

class Kt2ModelSceneTree : public Kt2ModelItem {
 public:
  static constexpr uint32_t kMaxCullViews = 8;
  static constexpr uint32_t kMaxAttachPrefix = 127;

  explicit Kt2ModelSceneTree(uint32_t user_data_size = 0);
  ~Kt2ModelSceneTree() override;

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // After a rebuild: counts skinned meshes and gathers mask-group bits.
  void Finish();

  // Attaching the whole tree to a node of another tree: "TREE|..." names the
  // tree by the part before the first '|' and the node by the whole name.
  // Null (and no attach node) when not found, or for a prefix over 127 bytes.
  Kt2ModelSceneTreeNode* SetAttachName(const char* name);
  void ResolveAttach();
  Kt2ModelSceneTreeNode* GetAttachNode() const { return attach_node_; }
  const char* GetAttachName() const { return attach_name_; }

  // World matrices and boxes below changed nodes; `parent` is the parent of the root.
  void UpdateWorldMatrices(const KtMatrix& parent);
  // Copies the matrix into the root's own local matrix and marks it changed.
  void SetRootLocalMatrix(const KtMatrix& matrix);
  void MarkRootChanged();
  const KtMatrix* GetRootLocalMatrix() const { return node_count_ != 0 ? nodes_[0].local : nullptr; }

  // Draws with the scene's mask set; through a draw job when the model says so.
  void Draw(KtEnv* env, int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size);
  // The light pass: every light attached under a shown node is placed by its
  // node's world matrix (times `matrix` when given).
  void DrawLights(const KtMatrix* matrix);
  // Posts the cull job of one view (its index is the row of cull bits it fills).
  // A model that draws through jobs posts none: its first draw job of the row
  // culls it on the worker that draws.
  void PostCull(const Kt2ModelCullView& view, uint32_t index);
  void ClearCullBits();
  // Waits for this tree's cull and draw jobs.
  void WaitJobs();

  Kt2ModelSceneTreeNode* FindNode(uint32_t name_hash) const;
  Kt2ModelSceneTreeNode* FindNode(const char* name) const;
  // Null past the node count.
  Kt2ModelSceneTreeNode* GetNode(uint32_t index) const { return index < node_count_ ? &nodes_[index] : nullptr; }
  uint32_t GetNodeCount() const { return node_count_; }
  uint32_t GetAttachmentCount() const { return attachment_count_; }
  uint32_t GetSkinnedMeshCount() const { return skinned_mesh_count_; }
  bool IsNodeDone(uint32_t row, uint32_t index) const;
  bool IsNodeCulled(uint32_t row, uint32_t index) const;

  uint32_t GetCulling() const { return culling_; }
  uint32_t GetCullMode() const { return cull_mode_; }
  uint32_t GetCullViewIndex() const { return cull_view_; }
  uint32_t GetNodeFilter() const { return node_filter_; }
  void SetCulling(uint32_t on) { culling_ = on; }
  void SetCullMode(uint32_t mode) { cull_mode_ = mode; }
  // Rows 0-7; others are refused.
  void SetCullViewIndex(uint32_t index) {
    if (index < kMaxCullViews) cull_view_ = index;
  }
  void SetNodeFilter(uint32_t filter) { node_filter_ = filter & Kt2ModelSceneTreeNode::kFilterBits; }
  void SetVisibilityFlag(uint32_t flag) { visibility_ = flag; }
  void SetDrawSlot(uint32_t slot) { draw_slot_ = slot; }
  void SetIndexLevel(uint32_t level) { index_level_ = level; }

  Kt2ModelSceneTree* GetNextTree() const { return next_tree_; }
  void SetNextTree(Kt2ModelSceneTree* tree) { next_tree_ = tree; }

  // Calls back for every node in order with its running depth.
  template <typename F>
  void Walk(F&& callback) const {
    int32_t depth = 0;
    for (uint32_t i = 0; i < node_count_; ++i) {
      callback(nodes_[i], depth);
      depth -= _Step(i);
    }
  }

  // The draw of one record on the calling thread (what a draw job runs).
  void DrawRecord(KtEnv* env, const Kt2ModelSceneTreeDrawRecord& record) const;
  // The cull of one view row on the calling thread (what a cull job runs).
  void CullRow(uint32_t row) { _CullRow(row); }

 private:
  struct CullJob;
  struct DrawJob;
  static void _RunCullJob(void* data, struct KtRenderState*);
  static void _RunDrawJob(void* data, struct KtRenderState*);
  static void _RunDrawRun(void* data, struct KtRenderState*);
  friend class Kt2ModelSceneTreeDrawBatch;
  friend struct Kt2ModelSceneTreeDrawRun;
  int32_t _Step(uint32_t i) const;
  void _Free();
  bool _DrawTest(const Kt2ModelSceneTreeNode& node, const Kt2ModelSceneTreeDrawRecord& record) const;
  // Makes every mark of `row` usable before a draw walks it: runs the row's
  // cull here when its job has not started, else sleeps once until the job
  // has marked the whole row. False when no cull job was posted for the row
  // since its bits were cleared.
  bool _AwaitRow(uint32_t row) const;
  // The cull of a posted row, by whichever comes first: its job or a draw.
  bool _ClaimAndCull(uint32_t row) const;
  void _CullRow(uint32_t row) const;
  void _MarkRange(uint32_t row, uint32_t first, uint32_t end, bool culled) const;
  uint32_t _SubtreeEnd(uint32_t index) const;

  uint32_t user_data_size_;
  Kt2ModelSceneTreeNode* nodes_ = nullptr;
  uint32_t node_count_ = 0;
  Kt2ModelSceneTreeAttachment* attachments_ = nullptr;
  uint32_t attachment_count_ = 0;
  uint32_t skinned_mesh_count_ = 0;
  KtMatrix* matrices_ = nullptr;  // the nodes' own local and world matrices
  uint8_t* user_data_ = nullptr;
  char* attach_name_ = nullptr;
  Kt2ModelSceneTreeNode* attach_node_ = nullptr;
  Kt2ModelNameMap<Kt2ModelSceneTreeNode*>* names_ = nullptr;
  uint32_t culling_ = 0;
  uint32_t cull_mode_ = 0;
  uint32_t node_filter_ = 1;
  uint32_t visibility_ = 1;
  // Eight rows of (node count + 7) / 8 bytes each; bit i of a row is node i.
  std::atomic<uint8_t>* done_bits_ = nullptr;
  std::atomic<uint8_t>* culled_bits_ = nullptr;
  uint32_t row_bytes_ = 0;
  // Set (and waited on) once a row's every node is marked.
  mutable std::atomic<uint8_t> row_finished_[kMaxCullViews] = {};
  // Set by whoever runs the posted row's cull: its job, or a draw that got there first.
  mutable std::atomic<uint8_t> row_claimed_[kMaxCullViews] = {};
  std::atomic<uint8_t> row_posted_[kMaxCullViews] = {};
  mutable std::atomic<uint8_t> row_warned_[kMaxCullViews] = {};
  // Set by a cull that writes the row's bits: ClearCullBits clears only
  // those rows (a tree culled by one view cleared eight rows every frame).
  mutable std::atomic<uint8_t> row_marked_[kMaxCullViews] = {};
  CullJob* cull_jobs_ = nullptr;  // one per row
  // Cull and draw jobs posted and not yet finished; WaitJobs sleeps on it.
  mutable std::atomic<uint32_t> pending_jobs_{0};
  uint32_t cull_view_ = 0;
  uint32_t draw_slot_ = 0;
  uint32_t index_level_ = 0;
  Kt2ModelSceneTree* next_tree_ = nullptr;
};
