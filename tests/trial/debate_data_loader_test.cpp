// The debate data loader: the package and entry names by kind and chapter,
// the wait while the package loads, the checked files handed to the sink,
// and a failed load (package, entry, data, chapter) ending with one error
// line that names the package and the entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "trial/debate_data_loader.h"
#include "writers/debate_file_writer.h"

namespace {

TEST(DebateDataNames, PackageNamesByKindAndChapter) {
  struct Case {
    int32_t kind, chapter;
    const char* name;  // null: the chapter names none
  };
  const Case cases[] = {
      {0, 3, "wrd_data/nonstop_03_US.KTC"},  {1, 1, "wrd_data/panic_01_US.KTC"},
      {2, 0, "wrd_data/hanron_00_US.KTC"},   {6, 6, "wrd_data/nico_06_US.KTC"},
      {4, 2, "wrd_data/scrum_02.KTC"},       {3, 5, "wrd_data/kokovekto_08_05.KTC"},
      {5, 3, "wrd_data/non03.KTC"},          {3, 8, "wrd_data/kokovekto_08_US.KTC"},
      {0, 9, "wrd_data/trial_09_US.KTC"},    {4, 9, "wrd_data/trial_09_US.KTC"},
      {2, 10, "wrd_data/chap_10.KTC"},       {0, 7, nullptr},
      {0, 8, nullptr},                       {0, 11, nullptr},
      {0, -1, nullptr},                      {7, 1, nullptr},
  };
  for (const Case& c : cases) {
    char name[debate_data::kNameSize] = {};
    const bool named = debate_data::PackageName(c.kind, c.chapter, "US", name, sizeof(name));
    EXPECT_EQ(named, c.name != nullptr) << c.kind << " " << c.chapter;
    if (c.name != nullptr) {
      EXPECT_STREQ(name, c.name);
    }
  }
  EXPECT_STREQ(debate_data::LanguageWord(2), "US");
  EXPECT_STREQ(debate_data::LanguageWord(9), "OTHER");
}

TEST(DebateDataNames, EntryNamesByKind) {
  struct Case {
    int32_t kind;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, {"nonstop_01_002.dat", "nonstop_type.dat"}},
      {1, {"panic_01_002_1.dat", "panic_01_002_2.dat", "panic_01_002_3.dat"}},
      {2, {"hanron_01_002.dat"}},
      {3, {"kokovekto_01_002.dat", "nonstop_type.dat"}},
      {4, {"scrum_01_002.dat"}},
      {5, {}},
      {6, {"nico_01_002.dat"}},
  };
  for (const Case& c : cases) {
    char names[debate_data::kMaxEntries][debate_data::kNameSize];
    const int32_t count = debate_data::EntryNames(c.kind, 1, 2, names);
    ASSERT_EQ(count, static_cast<int32_t>(c.names.size())) << c.kind;
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(names[i], c.names[i]);
  }
}

// Packages in memory: each turns loaded after `frames` state queries.
class DebateLoaderFakePackages final : public DebateDataPackages {
 public:
  struct Package {
    int32_t frames = 1;
    bool fails = false;
    std::map<std::string, std::vector<uint8_t>> entries;
  };
  std::map<std::string, Package> packages;
  std::vector<std::string> requested, released;

  void Request(const char* package) override { requested.push_back(package); }
  State GetState(const char* package) override {
    auto it = packages.find(package);
    if (it == packages.end() || it->second.fails) return State::kFailed;
    return it->second.frames-- > 0 ? State::kLoading : State::kLoaded;
  }
  bool GetEntry(const char* package, const char* entry, const uint8_t** bytes, size_t* size) override {
    auto& entries = packages[package].entries;
    auto it = entries.find(entry);
    if (it == entries.end()) return false;
    *bytes = it->second.data();
    *size = it->second.size();
    return true;
  }
  void Release(const char* package) override { released.push_back(package); }
};

class DebateLoaderRecordingSink final : public DebateDataSink {
 public:
  std::vector<std::string> calls;
  void ClearArea(int32_t kind) override { calls.push_back("clear " + std::to_string(kind)); }
  void TakeStatements(int32_t kind, int32_t lane, const uint8_t*, const DebateFileInfo& info,
                      const uint8_t* type_file) override {
    calls.push_back("statements " + std::to_string(kind) + " lane " + std::to_string(lane) + " count " +
                    std::to_string(info.statement_count) + (type_file ? " typed" : ""));
  }
  void TakeScrum(const uint8_t*, const DebateFileInfo& info) override {
    calls.push_back("scrum pairs " + std::to_string(info.pair_count));
  }
};

std::vector<uint8_t> Built(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(DebateBuildFromText(text, &bytes, &error)) << error;
  return bytes;
}

std::vector<uint8_t> Statements(const char* kind, int32_t count) {
  std::string text = std::string("kind ") + kind + "\nheader\n";
  for (int32_t i = 0; i < count; ++i) text += "statement\n  position 0\n  effect_slot -1\n  answer_bullet -1\n";
  if (std::string(kind) != "nico") text += "cutins\n";
  return Built(text);
}

std::vector<uint8_t> TypeFile() {
  std::string text = "kind type\n";
  for (int32_t i = 0; i < 32; ++i) text += "slot\n  names \"non\" \"non\" \"non\"\n";
  return Built(text + "table\n");
}

class DebateDataLoaderTest : public testing::Test {
 protected:
  DebateLoaderFakePackages packages;
  DebateLoaderRecordingSink sink;
  DebateDataLoader loader;

  // Calls Load until it stops waiting (at most 10 frames); the frames waited in `frames`.
  DebateDataLoader::Result Run(int32_t kind, int32_t chapter, int32_t number, int32_t* frames = nullptr) {
    for (int32_t frame = 0; frame < 10; ++frame) {
      const auto result = loader.Load(kind, chapter, number, 1, 1, "US", packages, sink);
      if (result != DebateDataLoader::kWaiting) {
        if (frames) *frames = frame;
        return result;
      }
    }
    return DebateDataLoader::kWaiting;
  }
};

TEST_F(DebateDataLoaderTest, WaitsForThePackageThenHandsOverEveryFile) {
  auto& nonstop = packages.packages["wrd_data/nonstop_01_US.KTC"];
  nonstop.frames = 3;
  nonstop.entries["nonstop_01_000.dat"] = Statements("nonstop", 5);
  nonstop.entries["nonstop_type.dat"] = TypeFile();
  auto& panic = packages.packages["wrd_data/panic_01_US.KTC"];
  for (int32_t lane = 1; lane <= 3; ++lane) panic.entries["panic_01_000_" + std::to_string(lane) + ".dat"] = Statements("panic", lane);

  int32_t frames = 0;
  EXPECT_EQ(Run(0, 1, 0, &frames), DebateDataLoader::kLoaded);
  EXPECT_EQ(frames, 4);  // the request, three frames loading, the parse
  EXPECT_EQ(Run(1, 1, 0), DebateDataLoader::kLoaded);
  const std::vector<std::string> calls = {"clear 0",          "statements 0 lane 0 count 5 typed",
                                          "clear 1",          "statements 1 lane 0 count 1",
                                          "statements 1 lane 1 count 2", "statements 1 lane 2 count 3"};
  EXPECT_EQ(sink.calls, calls);
  EXPECT_EQ(packages.released, packages.requested);
  EXPECT_EQ(loader.GetKind(), 1);
}

TEST_F(DebateDataLoaderTest, AChapterWithoutANameReadsThePreviousPackage) {
  auto& entries = packages.packages["wrd_data/scrum_02.KTC"].entries;
  entries["scrum_02_001.dat"] =
      Built("kind scrum\nheader\nstatement\nstatement\n  pair_slot 4\npush\npush\npush\npush\npush\n"
            "step\nstep\nstep\nstep\nstep\nstep\nstep\nstep\nstep\nstep\ncutins\n");
  entries["scrum_07_001.dat"] = entries["scrum_02_001.dat"];  // chapter 7's entry in chapter 2's package
  EXPECT_EQ(Run(4, 2, 1), DebateDataLoader::kLoaded);
  EXPECT_EQ(Run(4, 7, 1), DebateDataLoader::kLoaded);
  EXPECT_EQ(packages.requested, (std::vector<std::string>{"wrd_data/scrum_02.KTC", "wrd_data/scrum_02.KTC"}));
  EXPECT_EQ(sink.calls.back(), "scrum pairs 1");
}

TEST_F(DebateDataLoaderTest, AFailedLoadEndsWithOneLineNamingPackageAndEntry) {
  struct Case {
    const char* what;
    int32_t kind, chapter;
    const char* line;  // what the one error line holds
  };
  auto& nonstop = packages.packages["wrd_data/nonstop_01_US.KTC"];
  nonstop.entries["nonstop_01_000.dat"] = Statements("nonstop", 2);
  nonstop.entries["nonstop_01_000.dat"].resize(500);
  packages.packages["wrd_data/hanron_01_US.KTC"].fails = true;
  packages.packages["wrd_data/nico_01_US.KTC"];
  const Case cases[] = {
      {"no chapter before", 0, 7, "chapter 7 names no package and none was read before"},
      {"damaged", 0, 1, "wrd_data/nonstop_01_US.KTC entry nonstop_01_000.dat: nonstop file of 500 bytes is cut short"},
      {"package", 2, 1, "wrd_data/hanron_01_US.KTC: the package did not load"},
      {"missing", 6, 1, "wrd_data/nico_01_US.KTC entry nico_01_000.dat: missing"},
  };
  for (const Case& c : cases) {
    DebateDataLoader::Result result = DebateDataLoader::kWaiting;
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { result = Run(c.kind, c.chapter, 0); });
    EXPECT_EQ(result, DebateDataLoader::kFailed) << c.what;
    EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
  }
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(packages.released.size(), packages.requested.size());
}

}  // namespace
