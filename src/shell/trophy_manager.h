#pragma once
// The achievement service. Code that detects an accomplishment asks for it by
// id (1-40) with TrophyManager::Unlock; the request only goes into a queue, so
// no caller waits for the storefront. TrophyManager::Step, once per logic
// frame, hands the queued ids one at a time to Trophy, which talks to the
// storefront's user statistics. The storefront keeps the achieved state;
// nothing is shown and nothing goes into the save image.
//
// Ids are checked where they come in: Unlock takes 1-40 only ("ID_ALL", id 0,
// is granted by Trophy itself once the other forty are held), and any other id
// is refused with a log line, never used as an index.
//
// Threads: Create runs during start-up before the logic thread, Start once on
// the window thread, Step and Unlock on the logic thread; the manager's lock
// keeps the state machine and the queues whole between them. Trophy has a lock
// of its own for its flags, which the storefront's callbacks change on the
// window thread (inside the callback pump) while Step reads them; the manager's
// lock is taken before Trophy's, never the other way round.
#include <cstdint>
#include <mutex>

class LogicFrameService;

namespace platform {
class StorefrontUserStats;
struct StorefrontUserStatsReceived;
struct StorefrontUserStatsStored;
struct StorefrontUserAchievementStored;
}  // namespace platform

// The storefront's names of the achievements, indexed by id.
inline constexpr int32_t kTrophyCount = 41;
inline constexpr int32_t kTrophyIdAll = 0;  // "ID_ALL": ids 1-40 all held
extern const char* const kTrophyApiNames[kTrophyCount];

// The game's side of the storefront's user statistics. The constructor
// registers the three user-statistics callbacks with the running storefront
// (none without one) and the destructor removes them; they are delivered by the
// storefront's callback pump (platform::RunStorefrontCallbacks at the end of
// the window thread's frame) and act only on this application's id.
class Trophy {
 public:
  Trophy();
  ~Trophy();
  Trophy(const Trophy&) = delete;
  Trophy& operator=(const Trophy&) = delete;

  // Asks for the current statistics unless they are already valid; the result
  // of the request (false without a storefront).
  bool RequestStats();
  // Marks the achievement; false without valid statistics, for an id outside
  // 0-40 or when it is held already.
  bool Unlock(int32_t id);
  // Takes an achievement back; false without valid statistics, for an id outside
  // 0-40 or when it is not held.
  bool Clear(int32_t id);
  // Whether the storefront holds the achievement; false without valid statistics.
  bool IsAchieved(int32_t id);
  // Stores a pending change; kept pending while the store is refused.
  void Update();
  // Grants "ID_ALL" (once: not when it is held) when ids 1-40 are all held;
  // after every successful store and when the statistics arrive.
  void CheckAllUnlocked();

  // The three callbacks; each ignores another application's id and everything
  // before the first request of the statistics.
  void OnUserStatsReceived(const platform::StorefrontUserStatsReceived& received);
  void OnUserStatsStored(const platform::StorefrontUserStatsStored& stored);
  void OnUserAchievementStored(const platform::StorefrontUserAchievementStored& stored);

  bool IsStatsValid() const;
  bool IsStorePending() const;

 private:
  bool _Ready() const { return user_stats_ != nullptr && stats_valid_ != 0; }
  bool _IsAchieved(const char* name) const;
  void _CheckAllUnlocked();
  bool _IsOurs(uint32_t app_id) const;

  mutable std::mutex lock_;
  platform::StorefrontUserStats* user_stats_ = nullptr;  // null until the first request
  int32_t stats_valid_ = 0;
  int32_t store_pending_ = 0;
  // Where the callbacks are registered, and the storefront's generation then: a
  // storefront stopped since has taken its registrations with it.
  platform::StorefrontUserStats* registered_with_ = nullptr;
  uint64_t registered_generation_ = 0;
  int32_t listener_ = 0;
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
  // Queues an id (1-40) in the lowest free slot; requests that find the queue
  // full are dropped. Any other id, 0 included (granted only by Trophy), is
  // refused with a log line.
  void Unlock(int32_t id);
  // Queues an achievement (0-40) to be taken back; unlocks go first. Dropped
  // when the queue is full; any other id is refused with a log line. (No caller
  // in the game.)
  void QueueClear(int32_t id);
  // From idle, stop once the queues are empty. (No caller in the game.)
  void RequestStop();
  // From idle: settle again after the statistics (state 2) or after a request
  // (state 6); nothing in another state. (No caller in the game.)
  void RequestSettleStats();
  void RequestSettle();
  // Stopped or idle.
  bool IsIdle() const;
  // Once per logic frame: stores a pending change, then one action of the state
  // machine. Each working state runs its action on the step after it was
  // entered and moves on at the next, so an id takes three steps.
  void Step();

  int32_t GetState() const;
  int32_t GetCurrentId() const;
  // Ids waiting in the unlock queue, and in the clear queue.
  int32_t GetQueuedCount() const;
  int32_t GetClearQueuedCount() const;
  Trophy& GetTrophy() { return trophy_; }

 private:
  void _Enter(State state);
  void _TakeWork();
  // Queues in the lowest free slot; false when full.
  static bool _Queue(int32_t* queue, int32_t id);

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
