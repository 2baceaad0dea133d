// Culling and drawing of the scene trees: the cull job of a view, which
// marks each node done (and culled when outside), and the draw walk, which
// culls by those marks, by the camera's frustum or by a plane set and hands
// every shown mesh to the model's mesh drawer.
#include <cfloat>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "collision/tests/frustum_classify.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/completion.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_services.h"
#include "kernel/job.h"
#include "kernel/job_function_call.h"
#include "kernel/job_server.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/box_placement.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_scene_tree_jobs.h"
#include "resource/model_data.h"

namespace {

bool IsEmptyBox(const Kt2ModelSceneTreeNode& node) { return node.box_minimum.x > node.box_maximum.x; }

// Where a node's box lies for a cull: an empty box (nothing measured yet) is never culled.
int32_t TestObb(const Kt2ModelSceneTreeNode& node, const KtFrustum& frustum, const KtMatrix& matrix) {
  if (IsEmptyBox(node)) return kKtFrustumClassIntersecting;
  KtObb box;
  PlaceBoxByMatrix(&box, node.box_minimum, node.box_maximum, matrix);
  return FrustumObbClassify(frustum, box);
}

int32_t TestPlanes(const Kt2ModelSceneTreeNode& node, const KtFrustum& planes) {
  if (IsEmptyBox(node)) return kKtFrustumClassIntersecting;
  return FrustumAabbClassify(planes, KtAabb{node.box_minimum, node.box_maximum});
}

// WaitJobs sleeps on one of these, chosen by the tree's address: a
// condition variable sleeps at once, where the standard atomic wait gives
// the core away several times first (each a switch on a busy machine).
// They are never destroyed: a worker may still be ringing one (after the
// waiter saw the count drop) while the process exits.
constexpr size_t kJobsEndBuckets = 64;

// Table 0 ends jobs and batches, table 1 rows.
template <int kTable>
KtCompletion* Buckets() {
  alignas(KtCompletion) static unsigned char storage[sizeof(KtCompletion) * kJobsEndBuckets];
  static KtCompletion* const buckets = new (storage) KtCompletion[kJobsEndBuckets];
  return buckets;
}

KtCompletion& JobsEnd(const Kt2ModelSceneTree* tree) {
  return Buckets<0>()[(reinterpret_cast<uintptr_t>(tree) / alignof(Kt2ModelSceneTree)) % kJobsEndBuckets];
}

// Only the last job wakes the owner: WaitJobs waits for none left, and a
// wake at each job woke it to find another one still running. The tree is
// not touched after the count drops (its owner may free it then); only its
// address picks the bucket.
void FinishJob(const Kt2ModelSceneTree* tree, std::atomic<uint32_t>& pending) {
  if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) JobsEnd(tree).Ring();
}

// A draw that waits for another thread's cull of a row sleeps on one of
// these, chosen by the tree and the row, as WaitJobs does: rung once the row
// is marked, and only when somebody sleeps (otherwise one load).
KtCompletion& RowEnd(const Kt2ModelSceneTree* tree, uint32_t row) {
  return Buckets<1>()[(reinterpret_cast<uintptr_t>(tree) / alignof(Kt2ModelSceneTree) + row) % kJobsEndBuckets];
}

}  // namespace

void Kt2ModelSceneTree::ClearCullBits() {
  WaitJobs();
  for (uint32_t r = 0; r < kMaxCullViews; ++r) {
    // A row no cull wrote since its last clear is all zeros already.
    if (row_marked_[r].load(std::memory_order_relaxed) == 0) continue;
    for (uint32_t i = r * row_bytes_; i < (r + 1) * row_bytes_; ++i) {
      done_bits_[i].store(0, std::memory_order_relaxed);
      culled_bits_[i].store(0, std::memory_order_relaxed);
    }
    row_marked_[r].store(0, std::memory_order_relaxed);
  }
  for (uint32_t r = 0; r < kMaxCullViews; ++r) {
    row_finished_[r].store(0, std::memory_order_relaxed);
    row_claimed_[r].store(0, std::memory_order_relaxed);
    row_posted_[r].store(0, std::memory_order_release);
    row_warned_[r].store(0, std::memory_order_relaxed);
  }
}

bool Kt2ModelSceneTree::IsNodeDone(uint32_t row, uint32_t index) const {
  if (row >= kMaxCullViews || index >= node_count_) return false;
  return (done_bits_[row * row_bytes_ + index / 8].load(std::memory_order_acquire) >> (index % 8)) & 1;
}

bool Kt2ModelSceneTree::IsNodeCulled(uint32_t row, uint32_t index) const {
  if (row >= kMaxCullViews || index >= node_count_) return false;
  return (culled_bits_[row * row_bytes_ + index / 8].load(std::memory_order_relaxed) >> (index % 8)) & 1;
}

void Kt2ModelSceneTree::_MarkRange(uint32_t row, uint32_t first, uint32_t end, bool culled) const {
  std::atomic<uint8_t>* done = done_bits_ + size_t(row) * row_bytes_;
  std::atomic<uint8_t>* marks = culled_bits_ + size_t(row) * row_bytes_;
  // Only the thread that claimed the row writes its bits (and the owner
  // clears them with no job running), so each byte is read and stored once
  // rather than changed bit by bit with locked instructions, which cost more
  // than the cull's own tests. Culled bits first, so that a reader that sees
  // a node done sees its culled bit too.
  for (uint32_t i = first; i < end;) {
    const uint32_t byte = i / 8;
    const uint32_t stop = end < (byte + 1) * 8 ? end : (byte + 1) * 8;
    uint8_t bits = 0;
    for (; i < stop; ++i) bits = uint8_t(bits | (1u << (i % 8)));
    if (culled) marks[byte].store(uint8_t(marks[byte].load(std::memory_order_relaxed) | bits), std::memory_order_relaxed);
    done[byte].store(uint8_t(done[byte].load(std::memory_order_relaxed) | bits), std::memory_order_release);
  }
}

bool Kt2ModelSceneTree::_ClaimAndCull(uint32_t row) const {
  if (row_claimed_[row].exchange(1, std::memory_order_acq_rel) != 0) return false;
  _CullRow(row);
  row_finished_[row].store(1, std::memory_order_release);
  RowEnd(this, row).Ring();
  return true;
}

bool Kt2ModelSceneTree::_AwaitRow(uint32_t row) const {
  if (row_finished_[row].load(std::memory_order_acquire) != 0) return true;
  // Bits cleared and no job for the row: the marks would never come.
  if (row_posted_[row].load(std::memory_order_acquire) == 0) {
    if (row_warned_[row].exchange(1, std::memory_order_relaxed) == 0) {
      KtLog(KtLogLevel::kWarning, "model: scene tree \"%s\" drawn with cull view %u, which has no cull job; drawn unculled",
            GetResource() != nullptr ? GetResource()->GetName() : "", row);
    }
    return false;
  }
  // A job still queued would cost a worker's wake-up and this draw a sleep:
  // the draw culls the row itself, and the job then finds nothing to do.
  if (_ClaimAndCull(row)) return true;
  // Another thread is culling it: sleep until it rings (a short watch first,
  // as the rest of a row's cull is usually a few microseconds).
  RowEnd(this, row).WaitUntil([this, row] { return row_finished_[row].load(std::memory_order_acquire) != 0; });
  return true;
}

// ---------------------------------------------------------------- draw batches

namespace {
thread_local Kt2ModelSceneTreeDrawBatch* t_open_batch = nullptr;
}  // namespace

// The runs a batch posted and not yet ended. Held by the batch and by each
// run, and freed by the last of them, so a batch may close before its runs end.
struct Kt2ModelSceneTreeDrawBatch::Sync {
  std::atomic<uint32_t> pending{0};
  std::atomic<uint32_t> holders{1};
  static void Release(Sync* sync) {
    if (sync->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete sync;
  }
};

// The draw jobs of one run, drawn in order by whoever claims it first: the
// worker whose job it is, or the posting thread while no worker has started
// it. Held by its job and by the batch, and freed by the last of them.
struct Kt2ModelSceneTreeDrawRun {
  std::vector<void*> jobs;
  Kt2ModelSceneTreeDrawBatch::Sync* sync = nullptr;
  // The poster's render state as it was at the post, for a draw on the posting thread (null: none).
  KtRenderState* state = nullptr;
  std::atomic<uint32_t> claimed{0};
  std::atomic<uint32_t> holders{1};

  bool Claim() { return claimed.exchange(1, std::memory_order_acq_rel) == 0; }
  static void Release(Kt2ModelSceneTreeDrawRun* run) {
    if (run->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete run;
  }
  // Draws the run's trees with `render_state`, then counts the run ended.
  void Draw(KtRenderState* render_state);
  // Draws it on the posting thread, on its copy of the poster's state.
  void DrawHere();
};

// What a thread's batches keep between frames, so that a frame's batches
// (several a frame, each as large as the last) take nothing from the heap:
// the open batch's gathered list and the run table of a post, and the run
// the posting thread draws itself (never handed to a worker, so it is done
// with when the post returns). Each is taken out while in use, so a post
// reached again from within a draw makes its own.
struct Kt2ModelSceneTreeDrawBatch::Spare {
  std::vector<Entry> gathered;
  std::vector<Kt2ModelSceneTreeDrawRun*> made;
  std::unique_ptr<Kt2ModelSceneTreeDrawRun> own;
};

Kt2ModelSceneTreeDrawBatch::Spare& Kt2ModelSceneTreeDrawBatch::_Spare() {
  thread_local Spare spare;
  return spare;
}

namespace {
KtCompletion& BatchEnd(const void* sync) {
  return Buckets<0>()[(reinterpret_cast<uintptr_t>(sync) / 64) % kJobsEndBuckets];
}
}  // namespace

void Kt2ModelSceneTreeDrawRun::Draw(KtRenderState* render_state) {
  for (void* job : jobs) Kt2ModelSceneTree::_RunDrawJob(job, render_state);
  if (Kt2ModelSceneTreeDrawBatch::Sync* done = sync) {
    sync = nullptr;
    // Only the last run rings, and only a sleeping batch owner costs it more than a load.
    if (done->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) BatchEnd(done).Ring();
    Kt2ModelSceneTreeDrawBatch::Sync::Release(done);
  }
}

void Kt2ModelSceneTreeDrawRun::DrawHere() {
  // As the draw job would: the copy made current for the draws, the
  // thread's own state put back after.
  if (state == nullptr) {
    Draw(nullptr);
    return;
  }
  KtIRenderService& render = KtGetRenderService();
  KtRenderState* previous = render.ExchangeRenderState(state);
  Draw(state);
  render.ExchangeRenderState(previous);
}

Kt2ModelSceneTreeDrawBatch::Kt2ModelSceneTreeDrawBatch(int32_t jobs) {
  if (jobs <= 0) {
    jobs = 1;
    sized_by_nodes_ = true;
    if (const KtJobServer* server = KtJobServer::GetInstance(); server != nullptr && server->usable()) {
      // The posting thread draws one run itself.
      if (const _ktJobServerExecCpuThread* draw = server->cpu_thread(kKtJobClassDraw)) jobs = draw->thread_count() + 1;
    }
  }
  jobs_ = jobs > 0 ? jobs : 1;
  if (t_open_batch == nullptr) {
    t_open_batch = this;
    owner_ = true;
    gathered_ = std::move(_Spare().gathered);
  }
}

Kt2ModelSceneTreeDrawBatch::~Kt2ModelSceneTreeDrawBatch() {
  Post();
  // The runs no worker has started are drawn here rather than left to wake one.
  _DrawUntakenRuns();
  if (owner_) {
    t_open_batch = nullptr;
    gathered_.clear();
    _Spare().gathered = std::move(gathered_);
  }
  if (sync_ != nullptr) Sync::Release(sync_);
}

void Kt2ModelSceneTreeDrawBatch::Wait() {
  Post();
  _DrawUntakenRuns();
  if (sync_ == nullptr || sync_->pending.load(std::memory_order_acquire) == 0) return;
  Sync* sync = sync_;
  BatchEnd(sync).WaitUntil([sync] { return sync->pending.load(std::memory_order_acquire) == 0; });
}

Kt2ModelSceneTreeDrawBatch* Kt2ModelSceneTreeDrawBatch::GetCurrent() { return t_open_batch; }

void Kt2ModelSceneTreeDrawBatch::_DrawUntakenRuns() {
  // Last posted first: the workers take the runs in posting order, so the
  // last ones are the likeliest to be still waiting.
  for (auto it = posted_.rbegin(); it != posted_.rend(); ++it) {
    Kt2ModelSceneTreeDrawRun* run = *it;
    if (run->Claim()) {
      run->DrawHere();
      ++runs_drawn_here_;
    }
    Kt2ModelSceneTreeDrawRun::Release(run);
  }
  posted_.clear();
}

void Kt2ModelSceneTreeDrawBatch::Post() {
  if (gathered_.empty()) return;
  uint64_t total = 0;
  for (const Entry& e : gathered_) total += uint64_t(e.weight) + 1;  // an empty tree still costs its job's walk
  uint64_t wanted = uint64_t(jobs_);
  if (sized_by_nodes_) {
    // A run for the posting thread, and one more for each worker the nodes are worth.
    const uint64_t worth = total / kNodesPerWorkerRun + 1;
    if (worth < wanted) wanted = worth;
  }
  const uint32_t runs = static_cast<uint32_t>(gathered_.size() < wanted ? gathered_.size() : wanted);
  // Consecutive draws go to one run until it holds its share of the nodes,
  // so each run is about as long and the posting order is kept within it.
  const auto run_of = [&](uint64_t before) {
    const uint32_t r = static_cast<uint32_t>(before * runs / total);
    return r >= runs ? runs - 1 : r;
  };
  // The last run that gets a draw is this thread's: made from the spare.
  const uint32_t own_run = run_of(total - uint64_t(gathered_.back().weight) - 1);
  Spare& spare = _Spare();
  std::vector<Kt2ModelSceneTreeDrawRun*> made = std::move(spare.made);
  made.assign(runs, nullptr);
  std::unique_ptr<Kt2ModelSceneTreeDrawRun> spare_own = std::move(spare.own);
  if (spare_own == nullptr) spare_own.reset(new (std::nothrow) Kt2ModelSceneTreeDrawRun);
  made[own_run] = spare_own.get();
  uint64_t before = 0;
  for (const Entry& e : gathered_) {
    const uint32_t r = run_of(before);
    before += uint64_t(e.weight) + 1;
    void* job = e.job;
    if (made[r] == nullptr) made[r] = new (std::nothrow) Kt2ModelSceneTreeDrawRun;
    if (made[r] == nullptr) {
      Kt2ModelSceneTree::_RunDrawJob(job, nullptr);  // no memory for a run: drawn here
      continue;
    }
    made[r]->jobs.push_back(job);
  }
  gathered_.clear();
  // The last run is this thread's; the others go to the workers, which are
  // woken once for all of them after the last push.
  Kt2ModelSceneTreeDrawRun* own = made[own_run];
  made[own_run] = nullptr;
  int32_t pushed = 0;
  {
    const KtJobWakeHold hold;
    for (Kt2ModelSceneTreeDrawRun* run : made) {
      if (run == nullptr) continue;
      if (sync_ == nullptr) sync_ = new (std::nothrow) Sync;
      if (sync_ != nullptr) {
        run->sync = sync_;
        sync_->holders.fetch_add(1, std::memory_order_relaxed);
        sync_->pending.fetch_add(1, std::memory_order_acq_rel);
      }
      run->state = KtGetRenderService().SnapshotRenderState();
      // One hold for the job and one for this batch, which may still draw it.
      run->holders.store(2, std::memory_order_relaxed);
      posted_.push_back(run);
      ++posted_jobs_;
      ++pushed;
      KtCallDrawFunctionJob("Kt2ModelSceneTree::DrawRun", &Kt2ModelSceneTree::_RunDrawRun, run);
    }
  }
  if (pushed > 0) {
    if (KtJobServer* server = KtJobServer::GetInstance(); server != nullptr) {
      if (_ktJobServerExecCpuThread* draw = server->cpu_thread(kKtJobClassDraw)) draw->WakeWorkers(pushed);
    }
  }
  made.clear();
  spare.made = std::move(made);
  if (own != nullptr) {
    own->state = KtGetRenderService().SnapshotRenderState();
    own->claimed.store(1, std::memory_order_relaxed);
    ++posted_jobs_;
    own->DrawHere();
    ++runs_drawn_here_;
    if (own != spare_own.get()) {
      Kt2ModelSceneTreeDrawRun::Release(own);
    } else if (spare.own == nullptr) {
      // No one else held it: emptied and kept for the thread's next post.
      own->jobs.clear();
      own->state = nullptr;
      own->claimed.store(0, std::memory_order_relaxed);
      spare.own = std::move(spare_own);
    }
  }
}

void Kt2ModelSceneTree::_RunDrawRun(void* data, KtRenderState* state) {
  auto* run = static_cast<Kt2ModelSceneTreeDrawRun*>(data);
  if (run->Claim()) run->Draw(state);
  Kt2ModelSceneTreeDrawRun::Release(run);
}

void Kt2ModelSceneTree::WaitJobs() {
  // A tree with no job pending has none gathered either (a draw counts its
  // job before the batch gathers it): its wait leaves the batch alone.
  // Posting here for every tree cut a batch into a job per tree whenever
  // trees cleared their marks (PostCullJobs) between the draws.
  if (pending_jobs_.load(std::memory_order_acquire) == 0) return;
  // Draws of this thread's open batch not posted yet would never finish;
  // its runs no worker has started are drawn here rather than slept for.
  if (Kt2ModelSceneTreeDrawBatch* batch = t_open_batch; batch != nullptr) {
    batch->Post();
    batch->_DrawUntakenRuns();
  }
  JobsEnd(this).WaitUntil([this] { return pending_jobs_.load(std::memory_order_acquire) == 0; });
}

void Kt2ModelSceneTree::PostCull(const Kt2ModelCullView& view, uint32_t index) {
  if (index >= kMaxCullViews || cull_jobs_ == nullptr || node_count_ == 0) return;
  cull_jobs_[index] = CullJob{this, index, view};
  row_finished_[index].store(0, std::memory_order_relaxed);
  row_claimed_[index].store(0, std::memory_order_relaxed);
  row_posted_[index].store(1, std::memory_order_release);
  // A model that draws through jobs has the row culled by the first draw job
  // that reads it, on the worker that draws (see _AwaitRow). A cull job of its
  // own cost a second wake-up and a hand-over between two workers for a walk
  // no longer than the draw's own, and the job server's cost per job was
  // already more than a tree's whole draw.
  if (const Kt2Model* model = GetModel(); model != nullptr && (model->GetOptions() & Kt2Model::kOptionDrawJobs) != 0) {
    return;
  }
  pending_jobs_.fetch_add(1, std::memory_order_acq_rel);
  KtCallFunctionJobInClass("Kt2ModelSceneTree::Cull", kKtJobClassDraw, &Kt2ModelSceneTree::_RunCullJob,
                           &cull_jobs_[index]);
}

void Kt2ModelSceneTree::_RunCullJob(void* data, KtRenderState*) {
  auto* job = static_cast<CullJob*>(data);
  job->tree->_ClaimAndCull(job->row);
  FinishJob(job->tree, job->tree->pending_jobs_);
}

void Kt2ModelSceneTree::_CullRow(uint32_t row) const {
  if (row >= kMaxCullViews || node_count_ == 0 || cull_jobs_ == nullptr) return;
  row_marked_[row].store(1, std::memory_order_relaxed);
  const Kt2ModelCullView& view = cull_jobs_[row].view;
  if (cull_mode_ != 0 || view.mode == Kt2ModelCullView::kOff) {
    _MarkRange(row, 0, node_count_, false);
    return;
  }
  KtMatrix matrix;
  KtFrustum planes;
  if (view.mode == Kt2ModelCullView::kFrustum) {
    MatrixMultiply(&matrix, &view.a, &view.b);
  } else {
    CarryFrustumByMatrix(&planes, view.a, view.test);
  }
  const uint32_t end = _SubtreeEnd(0);
  uint32_t i = 0;
  while (i < end) {
    const Kt2ModelSceneTreeNode& node = nodes_[i];
    const uint32_t subtree_end = _SubtreeEnd(i);
    int32_t side = kKtFrustumClassOutside;
    if (node.kinds & (Kt2ModelSceneTreeNode::kKindMesh | Kt2ModelSceneTreeNode::kKindLight)) {
      side = view.mode == Kt2ModelCullView::kFrustum ? TestObb(node, view.test, matrix) : TestPlanes(node, planes);
    }
    if (side == kKtFrustumClassOutside) {
      _MarkRange(row, i, subtree_end, true);
      i = subtree_end;
    } else if (side == kKtFrustumClassInside) {
      _MarkRange(row, i, subtree_end, false);
      i = subtree_end;
    } else {
      _MarkRange(row, i, i + 1, false);
      ++i;
    }
  }
  // Nodes past the first root are never drawn; marked so nothing waits on them.
  if (end < node_count_) _MarkRange(row, end, node_count_, true);
}

bool Kt2ModelSceneTree::_DrawTest(const Kt2ModelSceneTreeNode& node, const Kt2ModelSceneTreeDrawRecord& record) const {
  using Node = Kt2ModelSceneTreeNode;
  if ((node.kinds & Node::kKindMesh) == 0 || (node.draw_flags & Node::kNeverDrawn) != 0) return false;
  if (node.draw_flags & Node::kAlwaysDrawn) return true;
  const bool visible =
      (node.draw_flags & Node::kVisible) != 0 || (record.flags & Kt2ModelSceneTreeDrawRecord::kIgnoreVisibility) != 0;
  return visible && (node.draw_flags & record.node_filter & Node::kFilterBits) != 0 &&
         (record.mask_word & node.mask_bits) != 0;
}

void Kt2ModelSceneTree::DrawLights(const KtMatrix* matrix) {
  const Kt2ResourceItem* resource = GetResource();
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeSceneTree || node_count_ == 0) return;
  if (static_cast<const Kt2ModelSceneTreeData*>(resource)->GetLightLinkCount() == 0) return;
  using Node = Kt2ModelSceneTreeNode;
  const uint32_t end = _SubtreeEnd(0);
  uint32_t i = 0;
  while (i < end) {
    const Node& node = nodes_[i];
    const bool shown = ((node.draw_flags & Node::kVisible) != 0 || visibility_ == 0) &&
                       (node.draw_flags & node_filter_ & Node::kFilterBits) != 0 && node.mask_bits != 0;
    const bool counts = (node.kinds & Node::kKindLight) != 0 && (node.draw_flags & Node::kNeverDrawn) == 0 &&
                        (shown || (node.draw_flags & Node::kAlwaysDrawn) != 0);
    if (!counts) {
      i = _SubtreeEnd(i);
      continue;
    }
    for (uint32_t k = 0; k < node.attachment_count; ++k) {
      if (node.attachments[k].kind == Kt2ModelSceneTreeAttachment::kLight) {
        static_cast<Kt2ModelLight*>(node.attachments[k].item)->Apply(*node.world, matrix);
      }
    }
    ++i;
  }
}

void Kt2ModelSceneTree::Draw(KtEnv* env, int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data,
                             int32_t user_data_size) {
  const Kt2ResourceItem* resource = GetResource();
  Kt2Model* model = GetModel();
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeSceneTree || model == nullptr || node_count_ == 0) {
    return;
  }
  if (static_cast<const Kt2ModelSceneTreeData*>(resource)->GetMeshLinkCount() == 0) return;
  const Kt2ModelScene* scene = model->GetModelScene();
  Kt2ModelSceneTreeDrawRecord record{};
  record.extra_matrix = extra;
  record.user_data = user_data;
  record.user_data_size = user_data_size;
  record.mask_set = mask_set;
  record.mask_word = scene->GetMaskWord(mask_set == 0 ? 0 : 1);
  record.node_filter = node_filter_;
  record.flags = (visibility_ == 0 ? uint32_t(Kt2ModelSceneTreeDrawRecord::kIgnoreVisibility) : 0u) |
                 (culling_ != 0 ? uint32_t(Kt2ModelSceneTreeDrawRecord::kCulling) : 0u) |
                 (scene->GetDrawWord(4) != 0 ? uint32_t(Kt2ModelSceneTreeDrawRecord::kSortKeyFromScene) : 0u);
  record.cull_face = model->GetDrawWord(2);
  record.cull_mode = cull_mode_;
  record.cull_view = cull_view_;
  record.plane_data = scene->GetUserPointer0();
  record.view_adjust = scene->GetUserPointer1();
  record.draw_slot = draw_slot_;
  record.index_level = index_level_;
  const uint32_t depth_word = scene->GetDrawWord(3);
  std::memcpy(&record.depth_value, &depth_word, sizeof(float));
  for (int32_t k = 0; k < 3; ++k) record.constant_slots[k] = scene->GetDrawWord(k);
  record.model_words[0] = model->GetDrawWord(4);
  record.model_words[1] = model->GetDrawWord(5);

  if ((model->GetOptions() & Kt2Model::kOptionDrawJobs) == 0) {
    DrawRecord(env, record);
    return;
  }
  // The payload and its copies live in the frame's memory; a thread without
  // any (a tool, a test) takes them from the heap and the job frees them.
  const size_t size = sizeof(DrawJob) + size_t(user_data_size > 0 ? user_data_size : 0);
  void* memory = env != nullptr && env->packet() != nullptr ? env->packet()->Alloc(size) : nullptr;
  const bool heap = memory == nullptr;
  if (heap) memory = ::operator new(size, std::align_val_t(alignof(DrawJob)), std::nothrow);
  if (memory == nullptr) {
    DrawRecord(env, record);
    return;
  }
  auto* job = new (memory) DrawJob{this, record, {}, heap};
  if (extra != nullptr) {
    job->extra = *extra;
    job->record.extra_matrix = &job->extra;
  }
  if (user_data != nullptr && user_data_size > 0) {
    auto* copy = reinterpret_cast<uint8_t*>(job + 1);
    std::memcpy(copy, user_data, size_t(user_data_size));
    job->record.user_data = copy;
  }
  pending_jobs_.fetch_add(1, std::memory_order_acq_rel);
  if (Kt2ModelSceneTreeDrawBatch* batch = t_open_batch) {
    batch->_Add(job, node_count_);
    return;
  }
  KtCallDrawFunctionJob("Kt2ModelSceneTree::Draw", &Kt2ModelSceneTree::_RunDrawJob, job);
}

void Kt2ModelSceneTree::_RunDrawJob(void* data, KtRenderState*) {
  auto* job = static_cast<DrawJob*>(data);
  const Kt2ModelSceneTree* tree = job->tree;
  tree->DrawRecord(KtEnv::GetCurrent(), job->record);
  const bool heap = job->heap;
  job->~DrawJob();
  if (heap) ::operator delete(job, std::align_val_t(alignof(DrawJob)), std::nothrow);
  FinishJob(tree, tree->pending_jobs_);
}

namespace {

// The frustum of an inverse projection, kept for the next record on the same
// thread: a frame draws many records under one camera, and the frustum is a
// function of the matrix alone, so an equal matrix (bit for bit) gives it
// again. Only the culling of view-space boxes reads it.
const KtFrustum& CameraFrustum(const KtMatrix& inverse_projection) {
  thread_local KtMatrix last_matrix;
  thread_local KtFrustum last_frustum;
  thread_local bool made = false;
  if (!made || std::memcmp(&last_matrix, &inverse_projection, sizeof(KtMatrix)) != 0) {
    FrustumFromInverse(&last_frustum, inverse_projection);
    last_matrix = inverse_projection;
    made = true;
  }
  return last_frustum;
}

}  // namespace

void Kt2ModelSceneTree::DrawRecord(KtEnv* env, const Kt2ModelSceneTreeDrawRecord& record) const {
  if (node_count_ == 0) return;
  using Node = Kt2ModelSceneTreeNode;
  KtMatrix view, projection;
  MatrixIdentity(&view);
  MatrixIdentity(&projection);
  KtFrustum camera_frustum;
  const KtMatrix* inverse_projection = nullptr;
  if (env != nullptr && env->camera() != nullptr) {
    env->UpdateProjection();
    env->UpdateViewProjection();
    const KtCameraBlock* camera = env->camera();
    view = camera->matrices[kKtCameraView];
    projection = camera->matrices[kKtCameraProjection];
    inverse_projection = &camera->matrices[kKtCameraInverseProjection];
  }
  const bool have_camera = inverse_projection != nullptr;

  bool culling = (record.flags & Kt2ModelSceneTreeDrawRecord::kCulling) != 0;
  const uint32_t mode = record.cull_mode;
  const uint32_t row = record.cull_view < kMaxCullViews ? record.cull_view : 0;
  KtMatrix cull_matrix;
  KtFrustum planes;
  if (culling && mode == 1) {
    // Boxes go into view space and meet the camera's frustum there.
    if (have_camera)
      camera_frustum = CameraFrustum(*inverse_projection);
    else
      culling = false;
    cull_matrix = view;
    if (record.extra_matrix != nullptr) MatrixMultiply(&cull_matrix, record.extra_matrix, &view);
    if (record.view_adjust != nullptr) MatrixMultiply(&cull_matrix, &cull_matrix, record.view_adjust);
  } else if (culling && mode == 2) {
    if (record.plane_data == nullptr) {
      culling = false;
    } else if (record.extra_matrix != nullptr) {
      CarryFrustumByMatrix(&planes, *record.extra_matrix, *record.plane_data);
    } else {
      planes = *record.plane_data;
    }
  } else if (culling && mode == 0) {
    // One wait for the whole row rather than one per node: a walk that slept
    // on each mark spent its time waking, not drawing.
    if (!_AwaitRow(row)) culling = false;
  } else if (culling && mode != 0) {
    culling = false;
  }

  Kt2IModelMeshDrawer& drawer = GetModel() != nullptr ? GetModel()->GetMeshDrawer() : Kt2GetNullMeshDrawer();
  KtRenderState* state = env != nullptr ? env->current_state() : nullptr;
  Kt2ModelDrawMatrices matrices;
  int32_t inside_depth = -1;
  int32_t shared_depth = -1;
  const uint32_t end = _SubtreeEnd(0);
  uint32_t i = 0;
  while (i < end) {
    const Node& node = nodes_[i];
    const int32_t depth = int32_t(node.depth);
    if (inside_depth >= 0 && depth <= inside_depth) inside_depth = -1;
    bool drawn = _DrawTest(node, record);
    if (drawn && culling) {
      if (mode == 0) {
        drawn = !IsNodeCulled(row, i);
      } else if (inside_depth < 0) {
        const int32_t side = mode == 1 ? TestObb(node, camera_frustum, cull_matrix) : TestPlanes(node, planes);
        if (side == kKtFrustumClassOutside) drawn = false;
        if (side == kKtFrustumClassInside) inside_depth = depth;
      }
    }
    if (!drawn) {
      i = _SubtreeEnd(i);
      continue;
    }
    bool compute = false;
    if (shared_depth < 0 || depth <= shared_depth) {
      shared_depth = -1;
      if (node.state & Node::kSharedMatrices) shared_depth = depth;
      compute = node.attachment_count != 0 || shared_depth == depth;
    }
    if (compute) {
      if (record.extra_matrix != nullptr) {
        MatrixMultiply(&matrices.world, node.world, record.extra_matrix);
      } else {
        matrices.world = *node.world;
      }
      MatrixMultiply(&matrices.world_view, &matrices.world, &view);
      MatrixMultiply(&matrices.world_view_projection, &matrices.world_view, &projection);
      if (state != nullptr) {
        if (record.constant_slots[0] != 0) state->SetConstantMatrix(int32_t(record.constant_slots[0]), matrices.world);
        if (record.constant_slots[1] != 0) {
          state->SetConstantMatrix(int32_t(record.constant_slots[1]), matrices.world_view);
        }
        if (record.constant_slots[2] != 0) {
          state->SetConstantMatrix(int32_t(record.constant_slots[2]), matrices.world_view_projection);
        }
      }
    }
    for (uint32_t k = 0; k < node.attachment_count; ++k) {
      const Kt2ModelSceneTreeAttachment& attachment = node.attachments[k];
      if (attachment.kind != Kt2ModelSceneTreeAttachment::kMesh) continue;
      auto* mesh = static_cast<Kt2ModelMesh*>(attachment.item);
      if (!mesh->IsEnabled() || mesh->GetGroup() < 0) continue;
      if (((record.mask_word >> (uint32_t(mesh->GetGroup()) & 31)) & 1) == 0) continue;
      drawer.DrawMesh(env, mesh, *this, node, matrices, record);
    }
    ++i;
  }
}
