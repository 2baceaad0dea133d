#include "shell/trophy_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_memory.h"
#include "platform/storefront.h"
#include "support/log_capture.h"

namespace {

class TrophyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::RunningStorefront(), nullptr);  // the runs below have no storefront
    manager_ = TrophyManager::Create();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override { TrophyManager::Destroy(); }

  TrophyManager* manager_ = nullptr;
};

TEST_F(TrophyManagerTest, NothingQueuedStepsDoNothing) {
  EXPECT_EQ(TrophyManager::Create(), manager_);  // made once
  for (int32_t i = 0; i < 10; ++i) manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kStopped);  // not started: stays stopped

  manager_->Start();
  for (int32_t i = 0; i < 10; ++i) manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);
  EXPECT_EQ(manager_->GetCurrentId(), -1);
  EXPECT_FALSE(manager_->GetTrophy().IsStorePending());
  manager_->Start();  // only from the stopped state
  manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);
}

// Ids queued before the start are issued in slot order, one every three
// steps, the first on the sixth step; without a storefront each is consumed.
TEST_F(TrophyManagerTest, QueuedIdsAreIssuedInOrderEveryThreeSteps) {
  manager_->Unlock(5);
  manager_->Unlock(0);  // dropped
  manager_->Unlock(7);
  manager_->Unlock(9);
  EXPECT_EQ(manager_->GetQueuedCount(), 3);
  manager_->Start();
  std::vector<std::pair<int32_t, int32_t>> issued;  // (step, id)
  for (int32_t step = 1; step <= 14; ++step) {
    const int32_t before = manager_->GetState();
    manager_->Step();
    if (before == TrophyManager::kUnlocking && manager_->GetState() == TrophyManager::kUnlocking) {
      issued.emplace_back(step, manager_->GetCurrentId());
    }
  }
  EXPECT_EQ(issued, (std::vector<std::pair<int32_t, int32_t>>{{6, 5}, {9, 7}, {12, 9}}));
  EXPECT_EQ(manager_->GetQueuedCount(), 0);
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);

  for (int32_t i = 0; i < TrophyManager::kQueueSize + 1; ++i) manager_->Unlock(1 + i % 40);
  EXPECT_EQ(manager_->GetQueuedCount(), TrophyManager::kQueueSize);  // the 21st is dropped
}

// The manager over a running storefront on the in-memory disk; a frame is one
// logic step and one run of the callback pump, as the game makes them.
class TrophyStorefrontTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kAppId = 4242;
  static constexpr const char* kStatsPath = "/home/tester/.local/share/briselvekto-q7/user_stats";

  void TearDown() override { Stop(); }

  static platform::StorefrontOptions Options() {
    platform::StorefrontOptions options;
    options.app_id = kAppId;
    options.environment = [](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "HOME") return std::string("/home/tester");
      return std::nullopt;
    };
    options.log = [](const std::string& line) { ADD_FAILURE() << line; };
    return options;
  }
  void Start() {
    ASSERT_TRUE(platform::StartStorefront(Options()));
    manager_ = TrophyManager::Create();
    ASSERT_NE(manager_, nullptr);
    // What reaches the storefront's listeners, beside the manager's own.
    listener_ = platform::RunningStorefront()->UserStats().AddListener(
        {nullptr, [this](const auto&) { ++stores_; },
         [this](const platform::StorefrontUserAchievementStored& r) { ++stored_[r.name]; }});
    manager_->Start();
    Settle();
  }
  void Stop() {
    TrophyManager::Destroy();
    manager_ = nullptr;
    platform::StopStorefront();
  }

  void Frame() {
    manager_->Step();
    platform::RunStorefrontCallbacks();
  }
  // Frames until everything asked for has been issued, stored and reported.
  void Settle() {
    for (int32_t frame = 0; frame < 400; ++frame) {
      Frame();
      if (manager_->GetState() == TrophyManager::kIdle && manager_->GetQueuedCount() == 0 &&
          manager_->GetClearQueuedCount() == 0 && !manager_->GetTrophy().IsStorePending() &&
          platform::RunningStorefront()->Pump().GetPendingCount() == 0) {
        return;
      }
    }
    ADD_FAILURE() << "the manager did not settle";
  }
  std::string StatsFile() {
    std::vector<uint8_t> bytes;
    disk_.GetFile(kStatsPath, &bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  platform::MemoryFileSystem disk_;
  platform::ScopedFileSystem scoped_{&disk_};
  TrophyManager* manager_ = nullptr;
  int32_t listener_ = 0;
  int32_t stores_ = 0;                    // stats-stored callbacks
  std::map<std::string, int32_t> stored_;  // achievement-stored callbacks by name
};

std::vector<int32_t> Range(int32_t first, int32_t last) {  // inclusive, either direction
  std::vector<int32_t> ids;
  for (int32_t id = first;; id += first <= last ? 1 : -1) {
    ids.push_back(id);
    if (id == last) return ids;
  }
}
std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> ids;
  for (const auto& part : parts) ids.insert(ids.end(), part.begin(), part.end());
  return ids;
}

// However the forty arrive (repeats, bursts of twenty that share a store),
// "ID_ALL" is set and stored exactly once, and only once all forty are held.
TEST_F(TrophyStorefrontTest, TheFortyInAnyOrderGrantIdAllExactlyOnce) {
  std::vector<int32_t> shuffled = Range(1, 40);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<int32_t> doubled;
  for (int32_t id : Range(1, 40)) doubled.insert(doubled.end(), {id, id});
  struct Case {
    const char* name;
    std::vector<int32_t> ids;
    int32_t burst;  // ids queued together before the frames run
  };
  const Case cases[] = {
      {"ascending", Range(1, 40), 1},
      {"descending", Range(40, 1), 1},
      {"shuffled", shuffled, 1},
      {"each twice", doubled, 1},
      {"39 twice, then 40", Join({Range(1, 39), Range(39, 1), {40, 40, 1}}), 1},
      {"40 first", Join({{40}, Range(1, 39), {40}}), 1},
      {"bursts of 20", Join({Range(1, 40), Range(1, 40)}), 20},
      {"shuffled bursts of 7", Join({shuffled, shuffled}), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Trophy& trophy = manager_->GetTrophy();
    std::set<int32_t> held;
    for (size_t i = 0; i < c.ids.size(); i += c.burst) {
      for (size_t j = i; j < c.ids.size() && j < i + c.burst; ++j) {
        manager_->Unlock(c.ids[j]);
        held.insert(c.ids[j]);
      }
      Settle();
      EXPECT_EQ(trophy.IsAchieved(kTrophyIdAll), held.size() == 40u) << "after " << i + 1 << " ids";
    }
    for (int32_t id = 1; id <= 40; ++id) EXPECT_TRUE(trophy.IsAchieved(id)) << id;
    EXPECT_EQ(stored_["ID_ALL"], 1);
    EXPECT_EQ(stored_["ID_LEVEL_MAX"], 1);
    EXPECT_NE(StatsFile().find("achievement ID_ALL 1\n"), std::string::npos);
    const int32_t stores = stores_;
    for (int32_t id : {1, 40, 13}) manager_->Unlock(id);
    Settle();
    EXPECT_EQ(stores_, stores);  // all held: nothing more is stored
    Stop();
    disk_.Remove(kStatsPath);
    stores_ = 0;
    stored_.clear();
  }
}

// The statistics live in the user's folder: fresh objects over the same disk find
// what was stored, and an id held already issues no store.
TEST_F(TrophyStorefrontTest, AStoredAchievementSurvivesARestart) {
  Start();
  manager_->Unlock(5);
  manager_->Unlock(7);
  Settle();
  EXPECT_EQ(stored_, (std::map<std::string, int32_t>{{"ID_CHAPTER4_CLEAR", 1}, {"ID_ALL_CLEAR", 1}}));
  Stop();

  stores_ = 0;
  stored_.clear();
  Start();
  Trophy& trophy = manager_->GetTrophy();
  EXPECT_TRUE(trophy.IsAchieved(5));
  EXPECT_TRUE(trophy.IsAchieved(7));
  EXPECT_FALSE(trophy.IsAchieved(9));
  manager_->Unlock(5);
  Settle();
  EXPECT_EQ(stores_, 0);
  manager_->Unlock(9);
  Settle();
  EXPECT_EQ(stored_, (std::map<std::string, int32_t>{{"ID_EVENT_NECROMANCY", 1}}));
  Stop();

  // A run that ended between the store of the fortieth and that of "ID_ALL" left
  // the forty without it: the next start grants it.
  std::map<std::string, bool> forty;
  for (int32_t id = 1; id <= 40; ++id) forty[kTrophyApiNames[id]] = true;
  const std::string text = platform::StorefrontUserStats::Encode(forty, {});
  disk_.AddFile(kStatsPath, std::vector<uint8_t>(text.begin(), text.end()));
  stored_.clear();
  Start();
  EXPECT_TRUE(manager_->GetTrophy().IsAchieved(kTrophyIdAll));
  EXPECT_EQ(stored_, (std::map<std::string, int32_t>{{"ID_ALL", 1}}));
}

// Only 1-40 can be asked for (0 is the manager's own); any other id is refused
// with a log line and never reaches the queue or the storefront.
TEST_F(TrophyStorefrontTest, IdsOutsideTheTableAreRefusedWithALogLine) {
  Start();
  for (int32_t id : {0, -1, 41, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(id);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { manager_->Unlock(id); });
    EXPECT_NE(log.find("achievement " + std::to_string(id) + " refused"), std::string::npos) << log;
    EXPECT_EQ(manager_->GetQueuedCount(), 0);
    if (id != 0) {
      const std::string cleared = q7test::CaptureLog(KtLogLevel::kWarning, [&] { manager_->QueueClear(id); });
      EXPECT_NE(cleared.find("refused"), std::string::npos) << cleared;
      EXPECT_EQ(manager_->GetClearQueuedCount(), 0);
    }
    if (id != 0) {
      EXPECT_FALSE(manager_->GetTrophy().Unlock(id));
    }
  }
  Settle();
  EXPECT_EQ(stores_, 0);
  EXPECT_EQ(StatsFile(), "");
}

// The callbacks act only for this application and a good result; a store
// rejected as an invalid parameter validates the local statistics again.
TEST_F(TrophyStorefrontTest, CallbacksAreFilteredByApplicationAndResult) {
  ASSERT_TRUE(platform::StartStorefront(Options()));
  Trophy trophy;
  using platform::StorefrontResult;
  trophy.OnUserStatsReceived({kAppId, StorefrontResult::kOk});  // nothing asked for yet
  EXPECT_FALSE(trophy.IsStatsValid());
  ASSERT_TRUE(trophy.RequestStats());
  trophy.OnUserStatsReceived({kAppId + 1, StorefrontResult::kOk});
  trophy.OnUserStatsReceived({kAppId, StorefrontResult::kFail});
  trophy.OnUserStatsStored({kAppId + 1, StorefrontResult::kInvalidParam});
  EXPECT_FALSE(trophy.IsStatsValid());
  EXPECT_FALSE(trophy.Unlock(3));
  trophy.OnUserStatsStored({kAppId, StorefrontResult::kInvalidParam});
  EXPECT_TRUE(trophy.IsStatsValid());
  EXPECT_TRUE(trophy.Unlock(3));
  EXPECT_TRUE(trophy.IsStorePending());
  trophy.Update();
  EXPECT_FALSE(trophy.IsStorePending());
  EXPECT_EQ(platform::RunStorefrontCallbacks(), 2);  // received and stored, both to this trophy
  EXPECT_FALSE(trophy.RequestStats());               // valid: not asked again
  EXPECT_TRUE(trophy.Clear(3));
  EXPECT_FALSE(trophy.Clear(3));
  EXPECT_FALSE(trophy.IsAchieved(3));
}

// Unlocks go before clears; a stop waits for the queues to empty.
TEST_F(TrophyStorefrontTest, ClearsFollowUnlocksAndAStopWaitsForTheQueues) {
  Start();
  manager_->QueueClear(4);
  manager_->Unlock(4);
  manager_->RequestStop();
  EXPECT_TRUE(manager_->IsIdle());
  std::vector<int32_t> states;
  for (int32_t i = 0; i < 8; ++i) {
    manager_->Step();
    states.push_back(manager_->GetState());
  }
  using M = TrophyManager;
  EXPECT_EQ(states, (std::vector<int32_t>{M::kUnlocking, M::kUnlocking, M::kIdle, M::kClearing, M::kClearing,
                                          M::kIdle, M::kStopping, M::kStopped}));
  platform::RunStorefrontCallbacks();
  EXPECT_FALSE(manager_->GetTrophy().IsAchieved(4));
  EXPECT_NE(StatsFile().find("achievement ID_CHAPTER3_CLEAR 0\n"), std::string::npos);
  manager_->Start();
  for (int32_t i = 0; i < 4; ++i) manager_->Step();  // request, settle: two steps each
  EXPECT_EQ(manager_->GetState(), M::kIdle);
  manager_->RequestSettle();
  manager_->Step();
  EXPECT_EQ(manager_->GetState(), M::kSettleRequest);
  manager_->Step();
  EXPECT_EQ(manager_->GetState(), M::kIdle);
}

// As in the game: the callbacks run on the window thread's pump while the logic
// thread steps and unlocks.
TEST_F(TrophyStorefrontTest, CallbacksOnAnotherThreadWhileTheLogicSteps) {
  Start();
  std::atomic<bool> stop{false};
  std::thread window([&] {
    while (!stop.load()) {
      platform::RunStorefrontCallbacks();
      std::this_thread::yield();
    }
  });
  for (int32_t id : Range(40, 1)) {
    manager_->Unlock(id);
    for (int32_t i = 0; i < 4; ++i) manager_->Step();
  }
  Trophy& trophy = manager_->GetTrophy();
  for (int32_t i = 0; i < 10000 && !trophy.IsAchieved(kTrophyIdAll); ++i) {
    manager_->Step();
    std::this_thread::yield();
  }
  for (int32_t i = 0; i < 10; ++i) manager_->Step();  // the store of "ID_ALL"
  stop.store(true);
  window.join();
  Settle();
  EXPECT_TRUE(trophy.IsAchieved(kTrophyIdAll));
  EXPECT_EQ(stored_["ID_ALL"], 1);
  EXPECT_NE(StatsFile().find("achievement ID_ALL 1\n"), std::string::npos);
}

}  // namespace
