#pragma once
// The achievement service. Code that detects an accomplishment asks for it by
// id (1-40) with TrophyManager::Unlock; the request only goes into a queue, so
// no caller waits for the storefront. TrophyManager::Step, once per logic
// frame, hands the queued ids one at a time to Trophy, which talks to the
// storefront's user statistics. The storefront keeps the achieved state;
// nothing is shown and nothing goes into the save image.
//
// Threads: Create runs during start-up before the logic thread, Start once on
// the window thread, Step and Unlock on the logic thread; one lock keeps the
// state machine and the queues whole between them.
#include <atomic>
#include <cstdint>
#include <mutex>

class LogicFrameService;

namespace platform {
class StorefrontUserStats;
}

// The storefront's names of the achievements, indexed by id.
inline constexpr int32_t kTrophyCount = 41;
extern const char* const kTrophyApiNames[kTrophyCount];

// The game's side of the storefront's user statistics.
class Trophy {
 public:
  // Asks for the current statistics unless they are already valid; the result
  // of the request (false without a storefront).
  bool RequestStats();
  // Marks the achievement; false without valid statistics or when it is held already.
  bool Unlock(int32_t id);
  // Takes an achievement back; false without valid statistics or when it is not held.
  bool Clear(int32_t id);
  // Stores a pending change; kept pending while the store is refused.
  void Update();

  // Set by the statistics-received callback (window thread).
  void SetStatsValid(bool valid) { stats_valid_.store(valid ? 1 : 0); }
  bool IsStatsValid() const { return stats_valid_.load() != 0; }
  bool IsStorePending() const { return store_pending_.load() != 0; }

 private:
  bool _Ready() const { return user_stats_ != nullptr && stats_valid_.load() != 0; }

  platform::StorefrontUserStats* user_stats_ = nullptr;  // null until the first request
  std::atomic<int32_t> stats_valid_{0};
  std::atomic<int32_t> store_pending_{0};
};

class TrophyManager {
 public:
  static constexpr int32_t kQueueSize = 20;
  enum State : int32_t {
    kStopped = 0,
    kRequestStats = 1,
    kSettleStats = 2,
    kIdle = 3,
    kUnlocking = 4,
    kClearing = 5,
    kSettleRequest = 6,
    kStopping = 7,
  };

  // The manager's slot of the logic frame: Step, when the manager exists.
  static LogicFrameService& FrameService();

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static TrophyManager* Create();
  static TrophyManager* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();

  // Once the resident data has loaded: from the stopped state, start asking for the statistics.
  void Start();
  // Queues an id in the lowest free slot; id 0 (granted only by the storefront
  // side) and requests that find the queue full are dropped.
  void Unlock(int32_t id);
  // Once per logic frame: stores a pending change, then one action of the state
  // machine. Each working state runs its action on the step after it was
  // entered and moves on at the next, so an id takes three steps.
  void Step();

  int32_t GetState() const;
  int32_t GetCurrentId() const;
  // Ids waiting in the unlock queue.
  int32_t GetQueuedCount() const;
  Trophy& GetTrophy() { return trophy_; }

 private:
  void _Enter(State state);
  void _TakeWork();

  mutable std::mutex lock_;
  Trophy trophy_;
  int32_t state_ = kStopped;
  int32_t entry_ = 0;  // 1 while the current state's action has not run
  int32_t unlock_queue_[kQueueSize];
  int32_t clear_queue_[kQueueSize];
  int32_t current_id_ = -1;
  int32_t stop_request_ = 0;

  TrophyManager();
};
