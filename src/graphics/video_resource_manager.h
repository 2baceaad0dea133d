#pragma once
// The one way to give up what a recorded frame may still use: GPU wrappers,
// objects that own them, heap memory that recorded draws read. The frame that
// records is played back by the video thread while the next one records, and
// the window thread executes the result after that, so a release made in frame
// N is carried out on the window thread at the end of frame N + 2 (AdvanceFrame),
// never earlier. Before EnableDeferral (tools, tests of the lower layers), while
// a release runs a destructor that releases further objects, and in the task
// server's deletion pass on the thread that runs it (those tasks died two
// passes ago and are no longer drawn), releases are carried out at once.
//
// Releases may come from any thread, with or without frame memory: requests
// are recycled records the manager keeps, so no thread needs a packet and a
// request never lives in frame memory that turns over before its flush.
//
// A release made off the window thread does not start its two frames at once:
// the window thread may go on recording draws with the object until it has run
// the commands that thread posted before the release (the logic thread's frame
// reaches it a frame or more later). Such releases wait in a batch behind a
// marker posted through the window-command poster; the marker hands the batch
// to the frame in which it runs. Releases in a row with no other post between
// them share one batch and one marker.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class KtD3DDeviceChild;
struct KtRenderTarget;

class KtVideoResourceManager {
 public:
  // How the object was allocated.
  enum : int32_t { kModeObject = 0, kModeArray = 1, kModeHeap = 2, kModeD3D = 3 };
  // What it is, and so how it is destroyed.
  enum : int32_t {
    kKindPlainMemory = 16,  // operator delete (mode 0), delete[] (1), KtHeapFree (2)
    kKindHeapMemory = 18,   // KtHeapFree (mode 2 only)
    kKindFunction = 19,     // the destroy function given with the request
    kKindD3DObject = 21,    // KtD3DDeviceChild::Release, whatever the mode
  };
  // The task server's release modes: 0 normal, 2 its deletion pass.
  enum : int32_t { kReleaseAtOnce = 0, kDeletionPass = 2 };
  using Destroy = void (*)(void* object);

  // The one manager of the process, made on first use.
  static KtVideoResourceManager* GetInstance();
  // EnableDeferral, and DrainAll at process exit.
  static void Activate();

  // Queues the release (or carries it out at once, see above). A null object
  // is ignored; kinds this layer does not know destroy nothing.
  void Release(int32_t mode, int32_t kind, void* object, Destroy destroy = nullptr);
  // KtHeapFree of a heap block.
  void FreeMemory(void* block) { Release(kModeHeap, kKindHeapMemory, block); }
  // destroy(object).
  void ReleaseObject(void* object, Destroy destroy) {
    if (destroy != nullptr) Release(kModeObject, kKindFunction, object, destroy);
  }
  // One reference of the wrapper.
  void ReleaseD3DObject(KtD3DDeviceChild* wrapper);
  // Deletes the render target (its device objects go through ReleaseD3DObject).
  void ReleaseRenderTarget(KtRenderTarget* target);

  void EnableDeferral() { deferral_.store(1, std::memory_order_release); }
  int32_t deferral() const { return deferral_.load(std::memory_order_acquire); }
  // Set by the task server around its deletion pass; holds for the calling thread.
  void SetReleaseMode(int32_t mode);
  int32_t release_mode() const { return deletion_pass_.load(std::memory_order_acquire); }

  // Window thread, end of frame: carries out the releases of two frames ago.
  // The thread that calls it is taken as the window thread.
  void AdvanceFrame();
  // Deferral off, then AdvanceFrame until nothing waits (shut-down).
  void DrainAll();
  bool HasPendingReleases();

 private:
  struct Request {
    Request* next;
    int32_t mode;
    int32_t kind;
    void* object;
    Destroy destroy;
  };
  struct List {
    Request* first = nullptr;
    Request* last = nullptr;
    int32_t count = 0;
  };
  // Releases from another thread waiting for their marker to run.
  struct Batch {
    uint64_t id = 0;
    List list;
    Batch* next = nullptr;
    bool own_marker_only = false;  // its marker waits in the thread's post batch
  };
  static constexpr int32_t kRingSize = 3;

  KtVideoResourceManager() = default;
  bool _AtOnce() const;
  static void _Destroy(int32_t mode, int32_t kind, void* object, Destroy destroy);
  Request* _TakeRequestLocked();
  void _FreeRequestLocked(Request* request);
  void _Rotate();
  static void _Append(List* list, Request* request);
  static void _Splice(List* list, List* more);
  bool _OnWindowThread() const;
  // Off the window thread: the release joins the open batch or starts one behind a new marker.
  void _ReleaseBehindMarker(Request request);
  // Window thread (the marker), or a failed post: batches up to `id` join
  // this frame's list (`all`: those waiting for their own marker too).
  void _ReleaseBatchesLocked(uint64_t id, bool all = false);
  static void _RunMarker(void* payload);

  List ring_[kRingSize];
  int32_t ring_index_ = 0;
  List free_;          // recycled requests
  std::mutex lock_;    // the ring, its index, the free records and the batches
  Batch* batches_ = nullptr;  // oldest first
  Batch* last_batch_ = nullptr;
  uint64_t batch_id_ = 0;         // the last batch made
  uint64_t released_through_ = 0; // batches up to this id have joined the ring
  Batch* open_batch_ = nullptr;   // the batch a release may still join
  uint64_t open_serial_ = 0;      // the poster's serial right after its marker
  std::atomic<std::thread::id> window_thread_{};
  std::atomic<int32_t> deferral_{0};
  std::atomic<int32_t> deletion_pass_{0};
  std::atomic<std::thread::id> deletion_thread_{};
};
