#include "platform/storefront.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_memory.h"
#include "support/temp_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace storefront_test {

namespace {

using platform::MemoryFileFaults;
using platform::MemoryFileSystem;
using platform::ScopedFileSystem;
using platform::Storefront;
using platform::StorefrontEnvironment;
using platform::StorefrontFileReadResult;
using platform::StorefrontFileWriteResult;
using platform::StorefrontOptions;
using platform::StorefrontResult;

StorefrontEnvironment Environment(std::map<std::string, std::string> variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

constexpr const char kFolder[] = "/home/tester/.local/share/briselvekto-q7/";

std::vector<uint8_t> StorefrontBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A storefront over the in-memory disk, its log lines collected.
struct Fixture {
  explicit Fixture(std::vector<std::string>* log, std::string language = "") {
    options.language = std::move(language);
    options.app_id = 4242;
    options.environment = Environment({{"HOME", "/home/tester"}, {"LANG", "fr_FR.UTF-8"}});
    options.log = [log](const std::string& line) { log->push_back(line); };
  }
  StorefrontOptions options;
};

// A running storefront over an in-memory disk.
class StorefrontOnDisk : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
  ScopedFileSystem scoped{&disk};
  std::vector<std::string> log;
  Fixture fixture{&log};
  Storefront storefront{fixture.options};
};

TEST(StorefrontTest, LanguageFromTheLocale) {
  struct Case {
    std::map<std::string, std::string> environment;
    const char* language;
  };
  const Case cases[] = {
      {{}, "english"},
      {{{"LANG", "ja_JP.UTF-8"}}, "japanese"},
      {{{"LANG", "ja"}}, "japanese"},
      {{{"LANG", "fr_BE@euro"}}, "french"},
      {{{"LANG", "zh_CN.UTF-8"}}, "schinese"},
      {{{"LANG", "zh_TW.Big5"}}, "tchinese"},
      {{{"LANG", "zh_HK.UTF-8"}}, "english"},
      {{{"LANG", "zh"}}, "english"},
      {{{"LANG", "C.UTF-8"}}, "english"},
      {{{"LANG", "de_DE.UTF-8"}}, "english"},
      {{{"LANG", "jap"}}, "english"},
      // LC_ALL, then LC_MESSAGES, then LANG; an empty variable counts as unset.
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "fr_FR"}}, "english"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "fr_FR"}}, "japanese"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_TW"}}, "tchinese"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.environment.empty() ? "(empty)" : c.environment.begin()->second;
    SCOPED_TRACE(shown);
    EXPECT_EQ(platform::StorefrontLanguageFromLocale(Environment(c.environment)), c.language);
    StorefrontOptions options;
    options.environment = Environment(c.environment);
    options.log = [](const std::string&) {};
    Storefront storefront(options);
    EXPECT_STREQ(storefront.Apps().GetCurrentGameLanguage(), c.language);
  }
}

TEST(StorefrontTest, TheLanguageOptionWinsAndIsPassedAsGiven) {
  std::vector<std::string> log;
  for (const char* name : {"japanese", "english", "french", "schinese", "tchinese", "klingon"}) {
    Fixture fixture(&log, name);
    Storefront storefront(fixture.options);
    EXPECT_STREQ(storefront.Apps().GetCurrentGameLanguage(), name);
  }
  Fixture fixture(&log);  // LANG=fr_FR
  EXPECT_STREQ(Storefront(fixture.options).Apps().GetCurrentGameLanguage(), "french");
  EXPECT_EQ(Storefront(fixture.options).Utils().GetAppId(), 4242u);
}

TEST(StorefrontTest, UserFolder) {
  using Env = std::map<std::string, std::string>;
  EXPECT_EQ(platform::StorefrontUserFolder(Environment(Env{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/a"}})),
            "/data/briselvekto-q7/");
  EXPECT_EQ(platform::StorefrontUserFolder(Environment(Env{{"XDG_DATA_HOME", "/data/"}})), "/data/briselvekto-q7/");
  // Empty or relative XDG_DATA_HOME: the default under HOME.
  EXPECT_EQ(platform::StorefrontUserFolder(Environment(Env{{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}})),
            "/home/a/.local/share/briselvekto-q7/");
  EXPECT_EQ(platform::StorefrontUserFolder(Environment(Env{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/a/"}})),
            "/home/a/.local/share/briselvekto-q7/");
  EXPECT_EQ(platform::StorefrontUserFolder(Environment(Env{})), "");

  // Without a folder nothing is kept, and the calls say so instead of writing somewhere else.
  MemoryFileSystem disk;
  ScopedFileSystem scoped(&disk);
  std::vector<std::string> log;
  StorefrontOptions options;
  options.environment = Environment(Env{});
  options.log = [&log](const std::string& line) { log.push_back(line); };
  Storefront storefront(options);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(storefront.RemoteStorage().FileWriteAsync("a.dat", "x", 1, nullptr), 0u);
  EXPECT_TRUE(storefront.UserStats().RequestCurrentStats());
  EXPECT_TRUE(storefront.UserStats().SetAchievement("ACH_1"));
  EXPECT_TRUE(storefront.UserStats().StoreStats());
  StorefrontResult stored = StorefrontResult::kOk;
  storefront.UserStats().SetListener({nullptr, [&](const auto& r) { stored = r.result; }, nullptr});
  storefront.UserStats().StoreStats();
  storefront.Pump().Run();
  EXPECT_NE(stored, StorefrontResult::kOk);
  for (const std::string& call : disk.GetCallRecord()) EXPECT_NE(call.rfind("create", 0), 0u) << call;
}

TEST(StorefrontTest, ThePumpDeliversInQueueOrderOnItsOwnThread) {
  platform::StorefrontCallbackPump pump;
  std::vector<std::pair<int, int>> delivered;  // (poster, sequence)
  std::vector<std::thread::id> threads;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < 4; ++poster) {
    posters.emplace_back([&, poster] {
      for (int i = 0; i < 200; ++i) {
        pump.Post([&, poster, i] {
          delivered.emplace_back(poster, i);
          threads.push_back(std::this_thread::get_id());
        });
      }
    });
  }
  for (std::thread& thread : posters) thread.join();
  EXPECT_EQ(pump.GetPendingCount(), 800);
  EXPECT_TRUE(delivered.empty());  // nothing before the pump runs
  EXPECT_EQ(pump.Run(), 800);
  ASSERT_EQ(delivered.size(), 800u);
  int next[4] = {};
  for (const auto& [poster, i] : delivered) EXPECT_EQ(i, next[poster]++);
  for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());

  // A result queued while delivering waits for the next run.
  int second = 0;
  pump.Post([&] { pump.Post([&] { ++second; }); });
  EXPECT_EQ(pump.Run(), 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(pump.Run(), 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(pump.Run(), 0);
}

TEST_F(StorefrontOnDisk, RemoteStorageRoundTrip) {
  auto& remote = storefront.RemoteStorage();

  std::vector<StorefrontResult> writes;
  const std::string save = "slot bytes 0123456789";
  const platform::StorefrontCall call = remote.FileWriteAsync(
      "SAVE-DATA00.dat", save.data(), save.size(), [&](const StorefrontFileWriteResult& r) { writes.push_back(r.result); });
  EXPECT_NE(call, 0u);
  EXPECT_TRUE(writes.empty());  // only the pump delivers
  std::vector<uint8_t> on_disk;
  ASSERT_TRUE(disk.GetFile(std::string(kFolder) + "remote/SAVE-DATA00.dat", &on_disk));
  EXPECT_EQ(on_disk, StorefrontBytes(save));
  EXPECT_TRUE(remote.FileExists("SAVE-DATA00.dat"));
  EXPECT_EQ(remote.GetFileSize("SAVE-DATA00.dat"), static_cast<int32_t>(save.size()));

  std::vector<StorefrontFileReadResult> reads;
  auto keep = [&](const StorefrontFileReadResult& r) { reads.push_back(r); };
  EXPECT_NE(remote.FileReadAsync("SAVE-DATA00.dat", 0, 1000, keep), call);
  remote.FileReadAsync("SAVE-DATA00.dat", 11, 4, keep);
  remote.FileReadAsync("SAVE-DATA00.dat", 1000, 4, keep);  // past the end: nothing
  remote.FileReadAsync("SAVE-DATA01.dat", 0, 4, keep);
  EXPECT_EQ(storefront.Pump().Run(), 5);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], StorefrontResult::kOk);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].result, StorefrontResult::kOk);
  EXPECT_EQ(reads[0].data, StorefrontBytes(save));
  EXPECT_EQ(reads[1].data, StorefrontBytes("0123"));
  EXPECT_EQ(reads[1].offset, 11u);
  EXPECT_EQ(reads[2].result, StorefrontResult::kOk);
  EXPECT_TRUE(reads[2].data.empty());
  EXPECT_EQ(reads[3].result, StorefrontResult::kFileNotFound);

  EXPECT_TRUE(remote.FileDelete("SAVE-DATA00.dat"));
  EXPECT_FALSE(remote.FileExists("SAVE-DATA00.dat"));
  EXPECT_EQ(remote.GetFileSize("SAVE-DATA00.dat"), 0);
  EXPECT_FALSE(remote.FileDelete("SAVE-DATA00.dat"));

  // Names that would leave the folder or collide with the temporary file are refused.
  for (const char* name : {"", ".", "..", "../stats", "a/b", "a\\b", ".hidden", "x.tmp", "tab\there"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(remote.FileWriteAsync(name, "x", 1, nullptr), 0u);
    EXPECT_EQ(remote.FileReadAsync(name, 0, 1, nullptr), 0u);
    EXPECT_FALSE(remote.FileExists(name));
  }
  EXPECT_EQ(remote.FileWriteAsync(nullptr, "x", 1, nullptr), 0u);
  EXPECT_EQ(remote.FileWriteAsync(std::string(256, 'a').c_str(), "x", 1, nullptr), 0u);
  EXPECT_EQ(storefront.Pump().Run(), 0);
}

TEST_F(StorefrontOnDisk, ItsFoldersAreMadeThroughTheFileLayerBeforeEachWrite) {
  storefront.RemoteStorage().FileWriteAsync("SAVE-DATA00.dat", "abc", 3, nullptr);
  ASSERT_TRUE(storefront.UserStats().RequestCurrentStats());
  ASSERT_TRUE(storefront.UserStats().StoreStats());
  const std::string folder = kFolder;
  std::vector<std::string> made;
  for (const std::string& call : disk.GetCallRecord()) {
    if (call.rfind("create", 0) == 0) made.push_back(call);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"create-folder " + folder + "remote",
                                            "create " + folder + "remote/SAVE-DATA00.dat.tmp",
                                            "create-folder " + folder.substr(0, folder.size() - 1),
                                            "create " + folder + "user_stats.tmp"}));
}

TEST_F(StorefrontOnDisk, RemoteDeleteAndExistsAnswerThroughThePump) {
  auto& remote = storefront.RemoteStorage();
  remote.FileWriteAsync("SAVE-DATA07.dat", "x", 1, nullptr);
  std::vector<bool> exists;
  std::vector<StorefrontResult> deletes;
  auto keep_exists = [&](const platform::StorefrontFileExistsResult& r) { exists.push_back(r.exists); };
  auto keep_delete = [&](const platform::StorefrontFileDeleteResult& r) { deletes.push_back(r.result); };
  EXPECT_NE(remote.FileExistsAsync("SAVE-DATA07.dat", keep_exists), 0u);
  EXPECT_NE(remote.FileDeleteAsync("SAVE-DATA07.dat", keep_delete), 0u);
  EXPECT_NE(remote.FileExistsAsync("SAVE-DATA07.dat", keep_exists), 0u);
  EXPECT_NE(remote.FileDeleteAsync("SAVE-DATA07.dat", keep_delete), 0u);
  EXPECT_EQ(remote.FileExistsAsync("../user_stats", keep_exists), 0u);
  EXPECT_EQ(remote.FileDeleteAsync("x.tmp", keep_delete), 0u);
  EXPECT_TRUE(exists.empty());  // only the pump delivers
  storefront.Pump().Run();
  EXPECT_EQ(exists, (std::vector<bool>{true, false}));
  EXPECT_EQ(deletes, (std::vector<StorefrontResult>{StorefrontResult::kOk, StorefrontResult::kFileNotFound}));
  EXPECT_FALSE(disk.HasFile(std::string(kFolder) + "remote/SAVE-DATA07.dat"));
}

TEST_F(StorefrontOnDisk, RemoteWritesAreAtomicAndReportTheirFailure) {
  const std::string path = std::string(kFolder) + "remote/SAVE-DATA03.dat";
  const std::vector<uint8_t> old_bytes = StorefrontBytes("old save");
  const std::string new_bytes = "the new, longer save";

  // A crash at every step leaves the old save or the new one, whole.
  for (int64_t step = 0;; ++step) {
    disk.AddFile(path, old_bytes);
    MemoryFileFaults faults;
    faults.crash_at_step = step;
    disk.SetFaults(faults);
    storefront.RemoteStorage().FileWriteAsync("SAVE-DATA03.dat", new_bytes.data(), new_bytes.size(), nullptr);
    const bool crashed = disk.HasCrashed();
    disk.Restart();
    std::vector<uint8_t> after;
    ASSERT_TRUE(disk.GetFile(path, &after)) << step;
    EXPECT_TRUE(after == old_bytes || after == StorefrontBytes(new_bytes)) << step;
    if (!crashed) {
      EXPECT_EQ(after, StorefrontBytes(new_bytes));
      break;
    }
  }

  // A full disk: the result says so and the old save stays.
  disk.AddFile(path, old_bytes);
  MemoryFileFaults full;
  full.disk_capacity = 10;
  disk.SetFaults(full);
  StorefrontResult result = StorefrontResult::kOk;
  storefront.RemoteStorage().FileWriteAsync("SAVE-DATA03.dat", new_bytes.data(), new_bytes.size(),
                                            [&](const StorefrontFileWriteResult& r) { result = r.result; });
  storefront.Pump().Run();
  EXPECT_EQ(result, StorefrontResult::kNoSpace);
  std::vector<uint8_t> after;
  ASSERT_TRUE(disk.GetFile(path, &after));
  EXPECT_EQ(after, old_bytes);
  EXPECT_FALSE(log.empty());
}

TEST(StorefrontTest, UserStatisticsPersistAndReportThroughThePump) {
  MemoryFileSystem disk;
  ScopedFileSystem scoped(&disk);
  std::vector<std::string> log;
  Fixture fixture(&log);
  std::vector<std::string> events;
  platform::StorefrontUserStatsListener listener;
  listener.stats_received = [&](const auto& r) {
    events.push_back("received " + std::to_string(r.app_id) + " " + std::to_string(int(r.result)));
  };
  listener.stats_stored = [&](const auto& r) {
    events.push_back("stored " + std::to_string(r.app_id) + " " + std::to_string(int(r.result)));
  };
  listener.achievement_stored = [&](const auto& r) { events.push_back("achievement " + r.name); };
  {
    Storefront storefront(fixture.options);
    auto& stats = storefront.UserStats();
    stats.SetListener(listener);
    bool achieved = true;
    // Nothing is known before the statistics were received.
    EXPECT_FALSE(stats.SetAchievement("ACH_01"));
    EXPECT_FALSE(stats.GetAchievement("ACH_01", &achieved));
    EXPECT_FALSE(stats.StoreStats());
    ASSERT_TRUE(stats.RequestCurrentStats());
    ASSERT_TRUE(stats.GetAchievement("ACH_01", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_TRUE(stats.SetAchievement("ACH_01"));
    EXPECT_TRUE(stats.SetAchievement("ACH_01"));  // once only in the stored callbacks
    EXPECT_TRUE(stats.SetAchievement("ACH_07"));
    EXPECT_TRUE(stats.SetAchievement("ACH_09"));
    EXPECT_TRUE(stats.ClearAchievement("ACH_09"));
    EXPECT_TRUE(stats.SetStat("coins", -12345));
    EXPECT_TRUE(stats.SetStat("steps", 2147483647));
    EXPECT_FALSE(stats.SetAchievement("bad name"));
    EXPECT_FALSE(stats.SetStat("", 1));
    EXPECT_TRUE(stats.StoreStats());
    EXPECT_TRUE(events.empty());
    storefront.Pump().Run();
    EXPECT_EQ(events, (std::vector<std::string>{"received 4242 0", "stored 4242 0", "achievement ACH_01",
                                                "achievement ACH_07"}));
    events.clear();
    stats.StoreStats();  // nothing new: no achievement callbacks
    storefront.Pump().Run();
    EXPECT_EQ(events, (std::vector<std::string>{"stored 4242 0"}));
    events.clear();
  }
  EXPECT_TRUE(disk.HasFile(std::string(kFolder) + "user_stats"));
  EXPECT_TRUE(log.empty());

  Storefront again(fixture.options);
  auto& stats = again.UserStats();
  ASSERT_TRUE(stats.RequestCurrentStats());
  bool achieved = false;
  int32_t value = 0;
  EXPECT_TRUE(stats.GetAchievement("ACH_01", &achieved) && achieved);
  EXPECT_TRUE(stats.GetAchievement("ACH_07", &achieved) && achieved);
  EXPECT_TRUE(stats.GetAchievement("ACH_09", &achieved) && !achieved);
  EXPECT_TRUE(stats.GetStat("coins", &value));
  EXPECT_EQ(value, -12345);
  EXPECT_TRUE(stats.GetStat("steps", &value));
  EXPECT_EQ(value, 2147483647);
  EXPECT_TRUE(stats.GetStat("never_set", &value));
  EXPECT_EQ(value, 0);
}

// Results go to the listeners registered when the pump delivers them: a removed
// one (its owner gone) is not called, even for results queued before.
TEST_F(StorefrontOnDisk, UserStatisticsListenersAreLookedUpWhenDelivered) {
  auto& stats = storefront.UserStats();
  std::vector<std::string> calls;
  auto counting = [&](std::string who) {
    platform::StorefrontUserStatsListener listener;
    listener.stats_received = [&calls, who](const auto&) { calls.push_back(who + " received"); };
    return listener;
  };
  const int32_t first = stats.AddListener(counting("first"));
  ASSERT_TRUE(stats.RequestCurrentStats());
  const int32_t second = stats.AddListener(counting("second"));
  EXPECT_NE(first, second);
  stats.RemoveListener(first);
  stats.RemoveListener(12345);  // unknown: ignored
  // A listener that removes another while the pump delivers.
  int32_t third = 0;
  platform::StorefrontUserStatsListener remover;
  remover.stats_received = [&](const auto&) { stats.RemoveListener(third); };
  stats.AddListener(remover);
  third = stats.AddListener(counting("third"));
  storefront.Pump().Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"second received"}));
}

TEST(StorefrontTest, ADamagedStatisticsFileGivesEmptyStatisticsAndALogLine) {
  const std::string good = "q7-user-stats 1\nachievement ACH_01 1\nstat coins 5\n";
  const std::string cases[] = {
      "",
      "q7-user-stats 2\nachievement ACH_01 1\n",  // a version we do not know
      "q7-user-stats 1",                           // cut in the header
      good.substr(0, good.size() - 1),             // cut in the last line
      "q7-user-stats 1\nachievement ACH_01 2\n",
      "q7-user-stats 1\nachievement ACH 01 1\n",
      "q7-user-stats 1\nstat coins 2147483648\n",
      "q7-user-stats 1\nstat coins -\n",
      "q7-user-stats 1\nstat coins 12x\n",
      "q7-user-stats 1\nstat coins 99999999999999999999\n",
      "q7-user-stats 1\ntrophy ACH_01 1\n",
      "q7-user-stats 1\n\n",
      "q7-user-stats 1\nachievement  1\n",
      std::string("q7-user-stats 1\nachievement ACH\0 1\n", 35),
      std::string(3 << 20, 'x'),  // far too big to be ours
  };
  MemoryFileSystem disk;
  ScopedFileSystem scoped(&disk);
  const std::string path = std::string(kFolder) + "user_stats";
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    disk.AddFile(path, StorefrontBytes(text));
    std::vector<std::string> log;
    Fixture fixture(&log);
    Storefront storefront(fixture.options);
    ASSERT_TRUE(storefront.UserStats().RequestCurrentStats());
    bool achieved = true;
    EXPECT_TRUE(storefront.UserStats().GetAchievement("ACH_01", &achieved));
    EXPECT_FALSE(achieved);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("damaged"), std::string::npos) << log[0];
  }

  // A read error is logged too, and the good file still reads once the disk behaves.
  disk.AddFile(path, StorefrontBytes(good));
  MemoryFileFaults faults;
  faults.fail_reads_from = 0;
  disk.SetFaults(faults);
  std::vector<std::string> log;
  Fixture fixture(&log);
  Storefront storefront(fixture.options);
  storefront.UserStats().RequestCurrentStats();
  EXPECT_EQ(log.size(), 1u);
  disk.SetFaults(MemoryFileFaults{});
  faults = MemoryFileFaults{};
  faults.read_chunk = 3;  // short reads are not damage
  disk.SetFaults(faults);
  storefront.UserStats().RequestCurrentStats();
  int32_t coins = 0;
  EXPECT_TRUE(storefront.UserStats().GetStat("coins", &coins));
  EXPECT_EQ(coins, 5);
  EXPECT_EQ(log.size(), 1u);
}

TEST(StorefrontTest, StatisticsStoreSurvivesACrashAtEveryStep) {
  MemoryFileSystem disk;
  ScopedFileSystem scoped(&disk);
  const std::string path = std::string(kFolder) + "user_stats";
  const std::string old_text = "q7-user-stats 1\nachievement ACH_01 1\n";
  for (int64_t step = 0;; ++step) {
    disk.AddFile(path, StorefrontBytes(old_text));
    std::vector<std::string> log;
    Fixture fixture(&log);
    Storefront storefront(fixture.options);
    storefront.UserStats().RequestCurrentStats();
    storefront.UserStats().SetAchievement("ACH_02");
    MemoryFileFaults faults;
    faults.crash_at_step = step;
    disk.SetFaults(faults);
    storefront.UserStats().StoreStats();
    const bool crashed = disk.HasCrashed();
    disk.Restart();

    Storefront after(fixture.options);
    after.UserStats().RequestCurrentStats();
    bool first = false;
    bool second = false;
    after.UserStats().GetAchievement("ACH_01", &first);
    after.UserStats().GetAchievement("ACH_02", &second);
    EXPECT_TRUE(first) << step;  // the old file or the new one, never a damaged one
    for (const std::string& line : log) EXPECT_EQ(line.find("damaged"), std::string::npos) << step;
    if (!crashed) {
      EXPECT_TRUE(second);
      break;
    }
  }
}

TEST(StorefrontTest, TheStatisticsFormRoundTrips) {
  const std::map<std::string, bool> achievements = {{"A", true}, {"B_2", false}, {std::string(128, 'z'), true}};
  const std::map<std::string, int32_t> stats = {{"min", INT32_MIN}, {"max", INT32_MAX}, {"zero", 0}};
  std::map<std::string, bool> read_achievements;
  std::map<std::string, int32_t> read_stats;
  ASSERT_TRUE(platform::StorefrontUserStats::Decode(platform::StorefrontUserStats::Encode(achievements, stats),
                                                    &read_achievements, &read_stats));
  EXPECT_EQ(read_achievements, achievements);
  EXPECT_EQ(read_stats, stats);
  // A name longer than 128 characters is not ours.
  EXPECT_FALSE(platform::StorefrontUserStats::Decode(
      "q7-user-stats 1\nachievement " + std::string(129, 'z') + " 1\n", &read_achievements, &read_stats));
  EXPECT_TRUE(read_achievements.empty());
}

TEST(StorefrontTest, OnTheRealDiskTheFoldersAreMadeOnTheFirstWrite) {
  q7test::TempFolder folder("q7_storefront_test");
  const std::string data_home = folder.text() + "/data";  // not there yet
  StorefrontOptions options;
  options.environment = Environment({{"XDG_DATA_HOME", data_home}});
  options.log = [](const std::string& line) { ADD_FAILURE() << line; };
  Storefront storefront(options);
  EXPECT_EQ(storefront.GetUserFolder(), data_home + "/briselvekto-q7/");
  StorefrontResult result = StorefrontResult::kFail;
  storefront.RemoteStorage().FileWriteAsync("SAVE-DATA00.dat", "abc", 3,
                                            [&](const StorefrontFileWriteResult& r) { result = r.result; });
  ASSERT_TRUE(storefront.UserStats().RequestCurrentStats());
  ASSERT_TRUE(storefront.UserStats().SetStat("coins", 3));
  ASSERT_TRUE(storefront.UserStats().StoreStats());
  storefront.Pump().Run();
  EXPECT_EQ(result, StorefrontResult::kOk);
  EXPECT_EQ(platform::GetFileSize((data_home + "/briselvekto-q7/remote/SAVE-DATA00.dat").c_str()), 3);
  EXPECT_GT(platform::GetFileSize((data_home + "/briselvekto-q7/user_stats").c_str()), 0);
  std::vector<platform::FileEntry> entries;
  ASSERT_EQ(platform::ListFolder((data_home + "/briselvekto-q7").c_str(), &entries), platform::FileResult::kOk);
  ASSERT_EQ(entries.size(), 2u);  // no temporary file left
  EXPECT_EQ(entries[0].name, "remote");
  EXPECT_EQ(entries[1].name, "user_stats");
}

}  // namespace

}  // namespace storefront_test
