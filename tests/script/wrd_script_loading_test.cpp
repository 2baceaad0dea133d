// Script loading through the real package manager over loose packages in a
// test folder: script references to package names, the group and wrd_data
// loads, the readers and text tables of each depth, and the faults that end
// loading with an error instead of a story that waits for ever.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/file_server.h"
#include "files/package_manager.h"
#include "shell/language_selection.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"
#include "support/wrd_fixture.h"
#include "wrd_test_fixture.h"
#include "writers/ktc_writer.h"
#include "writers/stx_writer.h"

namespace {

using q7test::Bytes;

constexpr int32_t kMaxFrames = 3000;

// Sorted the way the table of groups is written, not as the code holds them.
TEST(WrdScriptGroups, PackageNamesOfEveryGroupAndLanguage) {
  struct Group {
    const char* name;
    bool suffix;
  };
  const Group kGroups[] = {{"chap0", false},    {"chap1", true},   {"chap2", true},        {"chap3", true},
                           {"chap4", true},     {"chap5", true},   {"chap6", true},        {"chap7", false},
                           {"gallery", false},  {"vodeza", false}, {"sub_routine", false}, {"test", false},
                           {"minigame", false}, {"Trial", true},   {"chap10", false}};
  const char* const kLanguages[] = {"JP", "US", "FR", "CN", "ZH", "KR"};
  ASSERT_EQ(std::size(kGroups), static_cast<size_t>(kWrdGroupCount));
  for (int32_t group = 0; group < kWrdGroupCount; ++group) {
    const Group& g = kGroups[group];
    EXPECT_STREQ(WrdScriptManager::GetScriptGroupName(group), g.name);
    EXPECT_EQ(WrdScriptManager::FindScriptGroup(g.name, std::strlen(g.name)), group);
    for (const char* language : kLanguages) {
      SCOPED_TRACE(std::string(g.name) + " " + language);
      char script[kWrdNameSize];
      char text[kWrdNameSize];
      ASSERT_TRUE(WrdScriptManager::MakeGroupPackageNames(group, 6, language, script, text));
      const std::string base = std::string("wrd_script/006/") + g.name;
      EXPECT_EQ(script, base + (g.suffix ? std::string("_") + language : "") + ".KTC");
      EXPECT_EQ(text, base + "_text_" + language + ".KTC");
    }
  }
  // A few written out whole.
  char script[kWrdNameSize];
  char text[kWrdNameSize];
  ASSERT_TRUE(WrdScriptManager::MakeGroupPackageNames(3, 6, "FR", script, text));
  EXPECT_STREQ(script, "wrd_script/006/chap3_FR.KTC");
  EXPECT_STREQ(text, "wrd_script/006/chap3_text_FR.KTC");
  ASSERT_TRUE(WrdScriptManager::MakeGroupPackageNames(14, 6, "KR", script, text));
  EXPECT_STREQ(script, "wrd_script/006/chap10.KTC");
  ASSERT_TRUE(WrdScriptManager::MakeGroupPackageNames(13, 12, "JP", script, text));
  EXPECT_STREQ(script, "wrd_script/012/Trial_JP.KTC");
  EXPECT_STREQ(text, "wrd_script/012/Trial_text_JP.KTC");
  // Groups outside the table, and names that differ only in case or length.
  EXPECT_FALSE(WrdScriptManager::MakeGroupPackageNames(15, 6, "US", script, text));
  EXPECT_EQ(WrdScriptManager::FindScriptGroup("trial", 5), -1);
  EXPECT_EQ(WrdScriptManager::FindScriptGroup("chap1", 4), -1);  // "chap"
  EXPECT_EQ(WrdScriptManager::FindScriptGroup("chap10", 5), 1);  // "chap1"

  const char* const kData[] = {"wrd_data/grimbaulz_anim_data.KTC", "wrd_data/mapjump_data.KTC", "wrd_data/mpf_data.KTC",
                               "wrd_data/charaeffectanim.KTC", "wrd_data/map_obj_name_text_ZH.KTC"};
  for (int32_t i = 0; i < WrdScriptManager::kWrdDataCount; ++i) {
    char name[kWrdNameSize];
    EXPECT_STREQ(WrdScriptManager::MakeWrdDataPackageName(i, "ZH", name), kData[i]);
  }
}

Bytes Stx(const std::vector<std::pair<uint32_t, std::u16string>>& lines) {
  std::vector<StxEntry> entries;
  for (const auto& [id, text] : lines) entries.push_back({id, text});
  Bytes image;
  std::string error;
  EXPECT_TRUE(StxWrite(entries, StxWriterOptions{}, &image, &error)) << error;
  return image;
}

Bytes I16Records(const std::vector<int16_t>& values) {
  Bytes bytes(values.size() * 2);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

class WrdLoadingTest : public q7test::WrdManagerTest {
 protected:
  void SetUp() override {
    WrdManagerTest::SetUp();
    EnsureTestJobServer();
    packages_ = PackageManager::GetInstance();
    ASSERT_NE(packages_, nullptr);
    WritePackages();
    server_ = q7test::NewFileServer(folder_);
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    state_ = manager_->GetWorkingState();
  }
  void TearDown() override {
    manager_->UnloadScripts();
    // Whatever is still requested goes, so the next test starts with no package.
    for (int32_t i = packages_->GetRecordCount() - 1; i >= 0; --i) {
      if (const char* name = packages_->GetRecordName(i)) packages_->Release(std::string(name).c_str());
    }
    EXPECT_TRUE(Frames([&] { return packages_->GetRecordCount() == 0; }));
    delete server_;
    WrdManagerTest::TearDown();
  }

  void Write(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries) {
    KtcNode root;
    root.directory = true;
    for (const auto& [name, bytes] : entries) root.children.push_back(q7test::KtcFile(name, bytes));
    Bytes image;
    std::string error;
    ASSERT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
    q7test::WriteFile(folder_.path() / path, image);
  }

  void WritePackages() {
    const Bytes top =
        q7test::AssembleWrd("label lab_Top\n    LOC 1\nlabel lab_Next\n    LOC 2\n    END\nstring \"in-file\"\n");
    const Bytes plain = q7test::AssembleWrd("label lab_Top\n    LOC 1\n    END\n");
    const Bytes no_text = q7test::AssembleWrd("    LOC 1\nstring \"needs texts\"\n");
    Bytes broken = top;
    broken[0] = 0xff;  // a string count far past the image
    broken[1] = 0xff;
    const Bytes texts = Stx({{1, u"first line"}, {2, u"second line"}});
    Write("wrd_script/006/chap0.KTC",
          {{"prologue_top.wrd", top}, {"plain.wrd", plain}, {"broken.wrd", broken}, {"no_text.wrd", no_text}});
    Write("wrd_script/006/chap0_text_US.KTC", {{"prologue_top.stx", texts}, {"plain.stx", texts}});
    Write("wrd_script/006/chap3_US.KTC", {{"c03_top.wrd", top}, {"c03_other.wrd", plain}});
    Write("wrd_script/006/chap3_text_US.KTC", {{"c03_top.stx", texts}});

    Write("wrd_data/grimbaulz_anim_data.KTC", {{"grimbaulz_anim.dat", Bytes(2 * 180, 7)}});
    Write("wrd_data/mapjump_data.KTC", {{"mapjump_data.dat", I16Records({0, 0, 1, 0, 2, 3, 1, 0, 2, 1, 0, -1})}});
    Write("wrd_data/mpf_data.KTC", {{"mpf_setting.dat", Bytes(39 * 2, 0xff)},
                                    {"mpf_map.dat", I16Records({0, 0, 0, 1, 4, -1, 0, 0, 0, 0})},
                                    {"mpf_cursol.dat", Bytes(20 * 2, 0xff)}});
    Bytes effect(48, 0);
    std::memcpy(effect.data() + 16, "chara_ef_sweat_%s", 17);
    Write("wrd_data/charaeffectanim.KTC", {{"chareffectanim.dat", effect}});
    Write("wrd_data/map_obj_name_text_US.KTC", {{"HARBOUR_text.stx", Stx({{3, u"Bollard"}})}});
  }

  void Frame() {
    packages_->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  }
  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(
        done, [this] { Frame(); }, kMaxFrames);
  }
  // UpdateLoad once a frame until it answers other than 1.
  int32_t Load() {
    int32_t result = 1;
    Frames([&] { return (result = manager_->UpdateLoad()) != 1; });
    return result;
  }
  // Until the scripts are ready and the five wrd_data packages loaded.
  bool LoadAll() {
    return Frames([&] {
             const int32_t result = manager_->UpdateLoad();
             if (result == WrdScriptManager::kLoadFailed) return true;
             for (uint8_t state : manager_->Loader().wrd_data_state) {
               if (state != 5) return false;
             }
             return result == 0;
           }) &&
           !manager_->HasLoadError();
  }

  q7test::TempFolder folder_{"q7_wrd_loading"};
  KtFileServer* server_ = nullptr;
  PackageManager* packages_ = nullptr;
  WrdScriptState* state_ = nullptr;
};

TEST_F(WrdLoadingTest, ANewScriptLoadsItsGroupThenTheStoryData) {
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Next", 0));
  EXPECT_EQ(manager_->Loader().load_state, 4);
  EXPECT_EQ(state_->group_state[0], 1);
  EXPECT_STREQ(state_->script_package[0], "wrd_script/chap0.KTC");
  EXPECT_STREQ(state_->script_file[0], "prologue_top.wrd");
  EXPECT_STREQ(state_->text_package[0], "wrd_script/chap0_text_US.KTC");
  EXPECT_STREQ(state_->text_file[0], "prologue_top.stx");
  EXPECT_STREQ(state_->start_label[0], "lab_Next");

  EXPECT_EQ(manager_->UpdateLoad(), 1);  // the requests
  EXPECT_EQ(state_->group_state[0], 2);
  EXPECT_TRUE(packages_->IsRequested("wrd_script/006/chap0.KTC"));
  EXPECT_TRUE(packages_->IsRequested("wrd_script/006/chap0_text_US.KTC"));
  EXPECT_EQ(manager_->GetReader(0), nullptr);

  ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
  EXPECT_EQ(state_->group_state[0], 5);
  const WrdScriptFile* reader = manager_->GetReader(0);
  ASSERT_NE(reader, nullptr);
  EXPECT_NE(state_->pc[0], 0);
  EXPECT_EQ(state_->pc[0], reader->FindLabel("lab_Next"));
  EXPECT_STREQ(manager_->GetScriptPackageName(0), "wrd_script/006/chap0.KTC");
  EXPECT_STREQ(manager_->GetTextPackageName(0), "wrd_script/006/chap0_text_US.KTC");
  ASSERT_NE(manager_->GetScriptText(2), nullptr);
  EXPECT_EQ(std::u16string(manager_->GetScriptText(2)), u"second line");
  // The script may run before the story data has come.
  int32_t count = -1;
  EXPECT_EQ(manager_->GetMapJumpTable(&count), nullptr);
  EXPECT_EQ(count, 0);

  ASSERT_TRUE(LoadAll()) << manager_->GetLoadError();
  EXPECT_EQ(manager_->Loader().load_state, 2);
  EXPECT_TRUE(packages_->IsLoaded("wrd_data/map_obj_name_text_US.KTC"));
  const uint8_t* jumps = manager_->GetMapJumpTable(&count);
  ASSERT_NE(jumps, nullptr);
  EXPECT_EQ(count, 2);
  int16_t entry_point = 0;
  std::memcpy(&entry_point, jumps + 12 + 10, 2);
  EXPECT_EQ(entry_point, -1);
  ASSERT_NE(manager_->GetMascotAnim(1), nullptr);
  EXPECT_EQ(manager_->GetMascotAnim(1)[179], 7);
  EXPECT_EQ(manager_->GetMascotAnim(2), nullptr);
  EXPECT_EQ(manager_->GetMascotAnim(-1), nullptr);
  int32_t rows = 0;
  EXPECT_NE(manager_->GetMapPointTable(0, &rows), nullptr);
  EXPECT_EQ(rows, 1);
  EXPECT_NE(manager_->GetMapPointTable(1, &rows), nullptr);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(manager_->GetMapPointTable(3, &rows), nullptr);
  EXPECT_NE(manager_->GetCharaEffectTable(&count), nullptr);
  EXPECT_EQ(count, 1);

  // Map texts: a map of the package, a map without texts, a map the package lacks.
  EXPECT_TRUE(manager_->LoadMapText("HARBOUR"));
  ASSERT_NE(manager_->GetMapText(3), nullptr);
  EXPECT_EQ(std::u16string(manager_->GetMapText(3)), u"Bollard");
  EXPECT_TRUE(manager_->LoadMapText("stage_ID107_hall"));
  EXPECT_EQ(manager_->GetMapText(3), nullptr);
  EXPECT_FALSE(manager_->LoadMapText("DORM"));
  EXPECT_EQ(manager_->GetMapText(3), nullptr);
}

TEST_F(WrdLoadingTest, ALoadedGroupBuildsTheReaderInTheSameFrameWithoutARequest) {
  ASSERT_TRUE(manager_->CallScript("chap3/c03_top", "lab_Top", 0));
  ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
  EXPECT_TRUE(packages_->IsLoaded("wrd_script/006/chap3_US.KTC"));
  EXPECT_STREQ(manager_->GetScriptPackageName(0), "wrd_script/006/chap3_US.KTC");
  state_->pc[0] = 4;  // the caller ran on
  const uint8_t* caller = manager_->GetScriptImage(0);
  const int32_t records = packages_->GetRecordCount();

  ASSERT_TRUE(manager_->CallScript("chap3/c03_other", "lab_Top", 1));
  EXPECT_EQ(manager_->Loader().load_state, 4);
  EXPECT_EQ(manager_->UpdateLoad(), 0);
  ASSERT_NE(manager_->GetReader(1), nullptr);
  EXPECT_EQ(state_->depth, 1);
  EXPECT_EQ(packages_->GetRecordCount(), records);
  EXPECT_EQ(manager_->GetScriptImage(0), caller);
  EXPECT_EQ(state_->pc[0], 4);
  EXPECT_EQ(manager_->Loader().load_state, 2);
}

TEST_F(WrdLoadingTest, AGroupStillInMemoryIsReadyInTheFrameThatAsksForIt) {
  // A new run asks for the group again while its packages are still in
  // memory: released by the last run but not yet taken apart, or still held.
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "released" : "held");
    ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
    ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
    if (released) {
      manager_->UnloadScripts();
    } else {
      ASSERT_TRUE(manager_->BeginRun(1, 0));  // a fresh state: no group asked for yet
    }
    ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
    EXPECT_EQ(manager_->UpdateLoad(), 0) << manager_->GetLoadError();
    EXPECT_NE(manager_->GetReader(0), nullptr);
    EXPECT_EQ(state_->group_state[0], 5);
    manager_->UnloadScripts();
  }
}

TEST_F(WrdLoadingTest, AScriptWithoutStringsGetsNoTextTable) {
  // plain.stx is in the text package all the same.
  ASSERT_TRUE(manager_->CallScript("chap0/plain", "lab_Top", 0));
  ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
  ASSERT_NE(manager_->GetReader(0), nullptr);
  EXPECT_EQ(manager_->GetReader(0)->GetStringCount(), 0);
  EXPECT_EQ(manager_->GetScriptText(1), nullptr);
}

TEST_F(WrdLoadingTest, AContinuedGameKeepsTheSavedProgramCounters) {
  for (int32_t restore : {1, 0}) {
    SCOPED_TRACE(restore);
    ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Next", 0));
    ASSERT_TRUE(manager_->CallScript("chap0/plain", "lab_Top", 1));
    // As a continued game finds the state: the groups to be requested again,
    // no reader yet, the saved counters.
    state_->group_state[0] = 1;
    state_->pc[0] = 8;
    state_->pc[1] = 4;
    manager_->Restore().restore_state = restore;
    manager_->Loader().readers_rebuild = 1;
    manager_->Loader().load_state = 4;
    ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
    ASSERT_NE(manager_->GetReader(0), nullptr);
    ASSERT_NE(manager_->GetReader(1), nullptr);
    EXPECT_EQ(manager_->Loader().readers_rebuild, 0);
    if (restore != 0) {
      EXPECT_EQ(state_->pc[0], 8);
      EXPECT_EQ(state_->pc[1], 4);
    } else {
      EXPECT_EQ(state_->pc[0], manager_->GetReader(0)->FindLabel("lab_Next"));
      EXPECT_EQ(state_->pc[1], 0);
    }
    manager_->UnloadScripts();
    EXPECT_EQ(manager_->GetReader(0), nullptr);
    EXPECT_EQ(manager_->GetReader(1), nullptr);
  }
}

TEST_F(WrdLoadingTest, MalformedReferencesAreRefusedWithoutAChange) {
  const std::string hundred(100, 'a');
  const std::string label64(64, 'l');
  struct Case {
    std::string reference;
    const char* label;
    int32_t depth;
  };
  const Case kCases[] = {
      {"chap0prologue_top", "lab_Top", 0},              // no '/'
      {"/prologue_top", "lab_Top", 0},                  // no group
      {"chap0/", "lab_Top", 0},                         // no script
      {"chap0/" + hundred, "lab_Top", 0},               // a part of 100 characters
      {hundred + "/x", "lab_Top", 0},                   // a group of 100 characters
      {"chap0/" + std::string(60, 'c'), "lab_Top", 0},  // "<60>.wrd" needs 65 bytes
      {"chapter9/prologue_top", "lab_Top", 0},          // no such group
      {"chap0/prologue_top", nullptr, 0},               // no label
      {"chap0/prologue_top", label64.c_str(), 0},       // 64 characters
      {"chap0/prologue_top", "lab_Top", 5},             // no depth 5
      {"chap0/prologue_top", "lab_Top", -1},
  };
  WrdScriptState before;
  std::memcpy(&before, state_, sizeof(before));
  manager_->Loader().load_state = 2;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reference.substr(0, 40) + " depth " + std::to_string(c.depth));
    bool called = true;
    const std::string log = q7test::CaptureLog(
        KtLogLevel::kError, [&] { called = manager_->CallScript(c.reference.c_str(), c.label, c.depth); });
    EXPECT_FALSE(called);
    EXPECT_NE(log.find("story: "), std::string::npos) << log;
    EXPECT_EQ(std::memcmp(&before, state_, sizeof(before)), 0);
    EXPECT_EQ(manager_->Loader().load_state, 2);
  }
  EXPECT_FALSE(manager_->CallScript(nullptr, "lab_Top", 0));

  // The longest name that fits its field is taken whole.
  ASSERT_TRUE(manager_->CallScript(("chap0/" + std::string(59, 'c')).c_str(), "lab_Top", 0));
  EXPECT_EQ(std::strlen(state_->script_file[0]), 63u);
  EXPECT_EQ(std::string(state_->text_file[0]), std::string(59, 'c') + ".stx");
}

TEST_F(WrdLoadingTest, FaultsEndLoadingWithAnErrorNamingThePackageOrScript) {
  struct Case {
    const char* reference;
    std::vector<const char*> named;
  };
  const Case kCases[] = {
      {"chap7/c07_top", {"wrd_script/006/chap7.KTC"}},                         // no such package
      {"chap0/absent", {"wrd_script/006/chap0.KTC", "absent.wrd"}},            // not in its package
      {"chap0/broken", {"broken.wrd", "refused"}},                             // the reader refuses it
      {"chap0/no_text", {"wrd_script/006/chap0_text_US.KTC", "no_text.stx"}},  // strings, no text table
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reference);
    ASSERT_TRUE(manager_->CallScript(c.reference, "lab_Top", 0));
    int32_t result = 0;
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { result = Load(); });
    EXPECT_EQ(result, WrdScriptManager::kLoadFailed);
    ASSERT_TRUE(manager_->HasLoadError());
    for (const char* name : c.named)
      EXPECT_NE(std::string(manager_->GetLoadError()).find(name), std::string::npos) << manager_->GetLoadError();
    // The story's step says it, with the script and code position: the loader
    // does not say it a second time.
    EXPECT_EQ(log.find(manager_->GetLoadError()), std::string::npos) << log;
    EXPECT_EQ(manager_->GetReader(0), nullptr);
    EXPECT_EQ(manager_->UpdateLoad(), WrdScriptManager::kLoadFailed);  // it stays until the story ends
    manager_->UnloadScripts();
    EXPECT_FALSE(manager_->HasLoadError());
    EXPECT_NE(manager_->UpdateLoad(), WrdScriptManager::kLoadFailed);
  }
}

TEST_F(WrdLoadingTest, AStoryDataPackageThatCannotLoadEndsLoading) {
  std::filesystem::remove(folder_.path() / "wrd_data/mpf_data.KTC");
  ASSERT_TRUE(manager_->CallScript("chap0/plain", "lab_Top", 0));
  bool failed = false;
  q7test::CaptureLog(KtLogLevel::kError,
                     [&] { failed = Frames([&] { return manager_->UpdateLoad() == WrdScriptManager::kLoadFailed; }); });
  ASSERT_TRUE(failed);
  EXPECT_NE(std::string(manager_->GetLoadError()).find("wrd_data/mpf_data.KTC"), std::string::npos)
      << manager_->GetLoadError();
  manager_->UnloadScripts();
  EXPECT_FALSE(packages_->IsRequested("wrd_data/mpf_data.KTC"));  // asked for again by the next story
}

TEST_F(WrdLoadingTest, UnloadScriptsReleasesEveryPackage) {
  ASSERT_TRUE(manager_->CallScript("chap3/c03_top", "lab_Top", 0));
  ASSERT_TRUE(LoadAll()) << manager_->GetLoadError();
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 1));
  ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
  ASSERT_TRUE(manager_->LoadMapText("HARBOUR"));
  state_->message_waiting = 1;
  state_->external_wait = 1;
  const int32_t records = packages_->GetRecordCount();
  EXPECT_EQ(records, 9);

  manager_->UnloadScripts();
  for (int32_t i = 0; i < records; ++i) {
    const char* name = packages_->GetRecordName(i);
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(packages_->IsRequested(name)) << name;
  }
  for (int32_t g = 0; g < kWrdGroupCount; ++g) EXPECT_EQ(state_->group_state[g], 0) << g;
  for (uint8_t s : manager_->Loader().wrd_data_state) EXPECT_EQ(s, 0);
  EXPECT_EQ(manager_->Loader().load_state, 0);
  EXPECT_EQ(state_->message_waiting, 0);
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(state_->pc[1], 0);
  for (int32_t j = 0; j < kWrdDepthCount; ++j) EXPECT_EQ(manager_->GetReader(j), nullptr) << j;
  EXPECT_EQ(manager_->GetMapText(3), nullptr);
  int32_t count = -1;
  EXPECT_EQ(manager_->GetCharaEffectTable(&count), nullptr);
  EXPECT_TRUE(Frames([&] { return packages_->GetRecordCount() == 0; }));
}

TEST_F(WrdLoadingTest, ANewFolderNumberReleasesTheOldFoldersPackages) {
  ASSERT_TRUE(manager_->CallScript("chap0/plain", "lab_Top", 0));
  ASSERT_EQ(Load(), 0) << manager_->GetLoadError();
  state_->format_version = 7;  // a later format keeps its scripts in folder 007

  // Not at a deeper depth: the call stack still runs the old folder's scripts.
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 1));
  EXPECT_TRUE(packages_->IsRequested("wrd_script/006/chap0.KTC"));
  EXPECT_EQ(state_->folder_number, 6);

  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
  EXPECT_FALSE(packages_->IsRequested("wrd_script/006/chap0.KTC"));
  EXPECT_FALSE(packages_->IsRequested("wrd_script/006/chap0_text_US.KTC"));
  EXPECT_EQ(state_->folder_number, 7);
  EXPECT_EQ(state_->group_state[0], 1);
  EXPECT_EQ(manager_->GetReader(0), nullptr);
  EXPECT_EQ(manager_->UpdateLoad(), 1);
  EXPECT_TRUE(packages_->IsRequested("wrd_script/007/chap0.KTC"));
  EXPECT_TRUE(packages_->IsRequested("wrd_script/007/chap0_text_US.KTC"));
}

}  // namespace
