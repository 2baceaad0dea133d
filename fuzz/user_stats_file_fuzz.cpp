// Reads arbitrary bytes as the storefront's user statistics file, through the
// storefront itself over an in-memory file system: a file that does not
// decode gives empty statistics; one that does keeps every value it held,
// and storing and reading back gives the same values and the same text.
// Seeds: short statistics files in the encoder's form, one of them damaged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_memory.h"
#include "platform/storefront.h"
#include "memory_storefront.h"
#include "fuzz_check.h"

namespace {

constexpr const char kFolder[] = "/fuzz/briselvekto-q7/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, bool> achievements;
  std::map<std::string, int32_t> stats;
  const bool decodes = platform::StorefrontUserStats::Decode(text, &achievements, &stats);
  if (!decodes) Check(achievements.empty() && stats.empty());

  platform::MemoryFileSystem files;
  platform::ScopedFileSystem current(&files);
  files.AddFile(std::string(kFolder) + "user_stats", std::vector<uint8_t>(data, data + size));
  platform::Storefront storefront(FuzzStorefrontOptions());
  Check(storefront.GetUserFolder() == kFolder);
  platform::StorefrontUserStats& user = storefront.UserStats();
  bool received = false;
  user.SetListener({[&](const platform::StorefrontUserStatsReceived&) { received = true; }, {}, {}});
  Check(user.RequestCurrentStats());
  storefront.Pump().Run();
  Check(received);
  for (const auto& [name, achieved] : achievements) {
    bool got = !achieved;
    Check(user.GetAchievement(name.c_str(), &got) && got == achieved);
  }
  for (const auto& [name, value] : stats) {
    int32_t got = value + 1;
    Check(user.GetStat(name.c_str(), &got) && got == value);
  }
  Check(user.StoreStats());
  storefront.Pump().Run();
  std::vector<uint8_t> stored;
  Check(files.GetFile(std::string(kFolder) + "user_stats", &stored));
  const std::string again(stored.begin(), stored.end());
  std::map<std::string, bool> achievements_again;
  std::map<std::string, int32_t> stats_again;
  Check(platform::StorefrontUserStats::Decode(again, &achievements_again, &stats_again));
  Check(achievements_again == achievements && stats_again == stats);
  Check(again == platform::StorefrontUserStats::Encode(achievements, stats));
  return 0;
}
