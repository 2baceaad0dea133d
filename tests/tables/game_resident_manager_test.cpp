#include "tables/game_resident_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/file_server.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "tables/resident_services.h"
#include "tables/resident_table_builder.h"
#include "tables/stx_table.h"
#include "writers/ktc_writer.h"
#include "writers/stx_writer.h"
#include "platform/thread.h"
#include "support/fake_resident_services.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::ResidentTableBuilder;

// Bounds every wait: a package that never settles fails the test instead of hanging it.
constexpr int32_t kMaxFrames = 5000;

// What the sound hooks were asked, in order ("load ADVモード", ...), and which banks are busy.
FakeResidentLanguageService g_languages;
FakeResidentSoundBankService g_banks;

void InstallHooks() {
  ResidentServices services;
  services.language = &g_languages;
  services.sound_banks = &g_banks;
  SetResidentServices(services);
}

Bytes Package(std::vector<KtcNode> files) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(KtcWrite(q7test::KtcDir("", std::move(files)), KtcWriterOptions{}, &image, nullptr, &error)) << error;
  return image;
}

Bytes Stx(uint32_t id, const std::u16string& text) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(StxWrite({{id, text}}, StxWriterOptions{}, &image, &error)) << error;
  return image;
}

// The common package with every resident table: four Casino rows name their
// difficulty tables (difficulty table n has n + 1 rows), and result-rank
// table k has k + 1 rows.
std::vector<KtcNode> CommonTables() {
  std::vector<KtcNode> files;
  ResidentTableSet set;
  TableClass* singles[ResidentTableSet::kSingleCount];
  set.GetSingles(singles);
  for (TableClass* table : singles) {
    const TableClassInfo& info = table->GetInfo();
    if (&info == &CasinoTable::kInfo) continue;
    files.push_back(q7test::KtcFile(info.file_name, ResidentTableBuilder(info).Rows(2).Build()));
  }
  ResidentTableBuilder casino(CasinoTable::kInfo);
  casino.Type("セーブNo", "u16").Type("難易度データファイル名", "ASCII");
  for (int32_t n : {3, 0, 2, 1}) {
    const std::string file = "CasinoDifficulty" + std::to_string(n) + ".dat";
    casino.Row({{"セーブNo", {std::to_string(n)}}, {"難易度データファイル名", {file}}});
    files.push_back(q7test::KtcFile(file, ResidentTableBuilder(CasinoDifficultyTable::kInfo).Rows(n + 1).Build()));
  }
  files.push_back(q7test::KtcFile("Casino.dat", casino.Build()));
  for (int32_t k = 0; k < ResultRankTable::kCount; ++k) {
    files.push_back(q7test::KtcFile("ResultRankChapter" + std::to_string(k + 1) + ".dat",
                                    ResidentTableBuilder(ResultRankTable::kInfo).Rows(k + 1).Build()));
  }
  return files;
}

// The language package: the 50 text tables (table n holds id n), a loading
// screen, a save icon and a decoy "Chapter.dat" that must never be served.
std::vector<KtcNode> LanguageFiles() {
  std::vector<KtcNode> files;
  for (int32_t n = 0; n < kStxTableCount; ++n) {
    files.push_back(q7test::KtcFile(GetStxTableFileName(n), Stx(static_cast<uint32_t>(n), u"text")));
  }
  files.push_back(q7test::KtcFile("loading_00.bin", Bytes(32, 7)));
  files.push_back(q7test::KtcFile("save_icon.png", Bytes(16, 9)));
  files.push_back(q7test::KtcFile("Chapter.dat", Bytes(64, 0)));
  return files;
}

class GameResidentManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    packages_ = PackageManager::GetInstance();
    g_banks.ClearCalls();
    g_banks.busy.clear();
    g_languages.voice_language = kResidentVoiceJapanese;
    InstallHooks();
    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    manager_ = GameResidentManager::Create();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    StxTableSet::Destroy();
    GameResidentManager::Destroy();
    // Every test leaves the package manager empty for the next one.
    for (int32_t i = 0; packages_->GetRecordName(i) != nullptr; ++i) packages_->Release(packages_->GetRecordName(i));
    Frames([&] { return packages_->GetRecordCount() == 0; });
    EXPECT_EQ(packages_->GetRecordCount(), 0);
    delete server_;
    ResetResidentServices();
  }

  void Write(const std::string& name, const Bytes& image) { q7test::WriteFile(folder_.path() / name, image); }
  // Every mode and chapter package, each with one file.
  void WriteModeAndChapterPackages() {
    for (int32_t voice : {0, 1}) {
      for (int32_t mode = 1; mode <= 5; ++mode) {
        Write(GameResidentManager::GetModePackageName(mode, voice),
              Package({q7test::KtcFile("mode.bin", Bytes(8, 1))}));
      }
    }
    for (int32_t chapter = 0; chapter <= 7; ++chapter) {
      Write(GameResidentManager::GetChapterPackageName(chapter),
            Package({q7test::KtcFile("chapter.bin", Bytes(8, 2))}));
    }
  }
  void Start() { server_ = q7test::NewFileServer(folder_); }

  // One frame: the logic thread's step of the manager, then the window
  // thread's step of the package manager and the file server.
  void Frame() {
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->Update();
    packages_->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
  }
  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [this] { Frame(); }, kMaxFrames);
  }
  // Requests mode (or chapter) and makes the switch once it is ready.
  void SwitchMode(int32_t mode) {
    manager_->RequestModeResident(mode);
    ASSERT_TRUE(Frames([&] { return manager_->IsModeResidentReady(); }));
    manager_->UpdateModeResident();
    ASSERT_EQ(manager_->GetMode(), mode);
  }
  void SwitchChapter(int32_t chapter) {
    manager_->RequestChapterResident(chapter);
    ASSERT_TRUE(Frames([&] { return manager_->IsChapterResidentReady(); }));
    manager_->UpdateChapterResident();
    ASSERT_EQ(manager_->GetChapter(), chapter);
  }
  std::vector<std::string> TakeBankCalls() {
    std::vector<std::string> calls = g_banks.Calls();
    g_banks.ClearCalls();
    return calls;
  }

  q7test::TempFolder folder_{"q7_resident"};
  KtFileServer* server_ = nullptr;
  PackageManager* packages_ = nullptr;
  GameResidentManager* manager_ = nullptr;
};

// The start-up sequence: both resident packages and the adventure mode are
// requested together; once the tables are parsed the game switches to the
// adventure mode and loads the text tables from the language package.
TEST_F(GameResidentManagerTest, BootLoadsTheResidentPackagesTablesAndTexts) {
  Write(GameResidentManager::kCommonPackage, Package(CommonTables()));
  Write("game_resident/game_resident_US.ktc", Package(LanguageFiles()));
  WriteModeAndChapterPackages();
  Start();

  EXPECT_EQ(manager_->GetData("Chapter.dat"), nullptr);  // nothing before the packages arrive
  EXPECT_EQ(manager_->GetSize("A-Adventure.stx"), 0);
  manager_->RequestResidentPackages();
  manager_->RequestModeResident(GameResidentManager::kModeAdventure);
  EXPECT_EQ(manager_->GetResidentState(), GameResidentManager::kResidentRequested);
  EXPECT_STREQ(manager_->GetLanguagePackageName(), "game_resident/game_resident_US.ktc");
  EXPECT_FALSE(manager_->IsResidentLoaded());
  ASSERT_TRUE(Frames([&] { return manager_->IsResidentLoaded() || manager_->IsResidentFailed(); }));
  ASSERT_TRUE(manager_->IsResidentLoaded());
  EXPECT_EQ(manager_->GetResidentState(), GameResidentManager::kResidentIdle);

  // 36 single tables, 4 casino difficulty tables, 6 result ranks.
  EXPECT_EQ(manager_->GetParsedTableCount(), 46);
  EXPECT_EQ(manager_->GetIncompleteTableCount(), 0);
  ResidentTableSet& tables = *manager_->GetTables();
  for (int32_t n = 0; n < CasinoDifficultyTable::kCount; ++n) {
    EXPECT_EQ(tables.casino_difficulty[n].GetRowCount(), static_cast<uint32_t>(n + 1)) << n;
  }
  for (int32_t k = 0; k < ResultRankTable::kCount; ++k) {
    EXPECT_EQ(tables.result_rank[k].GetRowCount(), static_cast<uint32_t>(k + 1)) << k;
  }
  EXPECT_TRUE(ChapterTable::FindRow("row1").IsValid());
  // Parsed in place, inside the package entry's block.
  const auto* chapter = static_cast<const uint8_t*>(manager_->GetCommonIndex()->GetData("Chapter.dat"));
  const uint8_t* rows = ChapterTable::Get(manager_)->GetRowBase();
  EXPECT_TRUE(rows > chapter && rows < chapter + manager_->GetCommonIndex()->GetSize("Chapter.dat"));

  // Files go to the package they belong to.
  EXPECT_EQ(manager_->GetData("Chapter.dat"), manager_->GetCommonIndex()->GetData("Chapter.dat"));
  EXPECT_EQ(manager_->GetData("A-Adventure.stx"), manager_->GetLanguageIndex()->GetData("A-Adventure.stx"));
  EXPECT_NE(manager_->GetData("A-Adventure.stx"), nullptr);
  EXPECT_EQ(manager_->GetSize("save_icon.png"), 16);
  EXPECT_EQ(manager_->GetSize("loading_00.bin"), 32);
  EXPECT_EQ(manager_->GetData("absent.bin"), nullptr);

  // The 50 text tables come from the language package.
  ASSERT_NE(StxTableSet::Create(), nullptr);
  int32_t texts = 0;
  for (int32_t n = 0; n < kStxTableCount; ++n) {
    const StxTable* table = StxTableSet::GetInstance()->GetTable(n);
    if (table != nullptr && table->IsLoaded() && table->GetText(static_cast<uint32_t>(n)) != nullptr) ++texts;
  }
  EXPECT_EQ(texts, 50);

  // The window thread's switch to the adventure mode.
  ASSERT_TRUE(Frames([&] { return manager_->IsModeResidentReady(); }));
  manager_->UpdateModeResident();
  EXPECT_EQ(manager_->GetMode(), GameResidentManager::kModeAdventure);
  EXPECT_EQ(manager_->GetModeIndex(), packages_->Find("game_resident/adv_resident.KTC"));
  EXPECT_NE(manager_->GetModeIndex(), nullptr);
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load ADVモード"});

  // A second request changes nothing.
  const int32_t records = packages_->GetRecordCount();
  manager_->RequestResidentPackages();
  EXPECT_EQ(manager_->GetResidentState(), GameResidentManager::kResidentIdle);
  EXPECT_EQ(packages_->GetRecordCount(), records);
  EXPECT_TRUE(manager_->IsResidentLoaded());
}

// A resident package that cannot be read stops the boot with a clear state
// and a log line, instead of leaving it waiting.
TEST_F(GameResidentManagerTest, AMissingResidentPackageFailsTheBoot) {
  struct Case {
    bool common;
    bool language;
    const char* failed;
  };
  const Case cases[] = {
      {false, true, GameResidentManager::kCommonPackage},
      {true, false, "game_resident/game_resident_US.ktc"},
      {false, false, GameResidentManager::kCommonPackage},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    std::filesystem::remove_all(folder_.path() / "game_resident");
    if (c.common) Write(GameResidentManager::kCommonPackage, Package(CommonTables()));
    if (c.language) Write("game_resident/game_resident_US.ktc", Package(LanguageFiles()));
    GameResidentManager::Destroy();
    manager_ = GameResidentManager::Create();

    manager_->RequestResidentPackages();
    testing::internal::CaptureStderr();
    const bool settled = Frames([&] { return manager_->IsResidentLoaded() || manager_->IsResidentFailed(); });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(settled);
    EXPECT_TRUE(manager_->IsResidentFailed());
    EXPECT_FALSE(manager_->IsResidentLoaded());
    EXPECT_EQ(manager_->GetResidentState(), GameResidentManager::kResidentFailed);
    EXPECT_STREQ(manager_->GetFailedPackageName(), c.failed);
    EXPECT_NE(log.find(c.failed), std::string::npos) << log;
    EXPECT_EQ(manager_->GetParsedTableCount(), 0);
    EXPECT_EQ(manager_->GetData("Chapter.dat"), nullptr);
    // It stays failed.
    for (int32_t i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(manager_->IsResidentFailed());
    for (const char* name : {manager_->GetCommonPackageName(), manager_->GetLanguagePackageName()}) {
      packages_->Release(name);
    }
    ASSERT_TRUE(Frames([&] { return packages_->GetRecordCount() == 0; }));
  }
}

// Tables absent from the package stay empty; a Casino row naming an absent
// file or a difficulty number outside 0-3 leaves that table alone.
TEST_F(GameResidentManagerTest, AbsentTablesStayEmpty) {
  ResidentTableBuilder casino(CasinoTable::kInfo);
  casino.Type("セーブNo", "u16").Type("難易度データファイル名", "ASCII");
  casino.Row({{"セーブNo", {"0"}}, {"難易度データファイル名", {"Absent.dat"}}});
  casino.Row({{"セーブNo", {"4"}}, {"難易度データファイル名", {"Present.dat"}}});
  casino.Row({{"セーブNo", {"1"}}, {"難易度データファイル名", {"Present.dat"}}});
  Write(
      GameResidentManager::kCommonPackage,
      Package({q7test::KtcFile("Chapter.dat", ResidentTableBuilder(ChapterTable::kInfo).Rows(1).Build()),
               q7test::KtcFile("Casino.dat", casino.Build()),
               q7test::KtcFile("Present.dat", ResidentTableBuilder(CasinoDifficultyTable::kInfo).Rows(2).Build()),
               q7test::KtcFile("Level.dat", ResidentTableBuilder(LevelTable::kInfo).Drop("経験値").Rows(2).Build())}));
  Write("game_resident/game_resident_US.ktc", Package({q7test::KtcFile("D-Menu.stx", Stx(1, u"menu"))}));
  Start();

  manager_->RequestResidentPackages();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Frames([&] { return manager_->IsResidentLoaded() || manager_->IsResidentFailed(); }));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(manager_->IsResidentLoaded());
  EXPECT_NE(log.find("difficulty table 4"), std::string::npos) << log;
  EXPECT_NE(log.find("経験値"), std::string::npos) << log;

  // Chapter, Casino, Level (lacking a column) and difficulty table 1.
  EXPECT_EQ(manager_->GetParsedTableCount(), 4);
  EXPECT_EQ(manager_->GetIncompleteTableCount(), 1);
  ResidentTableSet& tables = *manager_->GetTables();
  EXPECT_EQ(tables.casino_difficulty[1].GetRowCount(), 2u);
  for (int32_t n : {0, 2, 3}) EXPECT_FALSE(DataTableRow::First(&tables.casino_difficulty[n]).IsValid()) << n;
  EXPECT_FALSE(SkillTable::FindRow("row0").IsValid());
  EXPECT_FALSE(SkillTable::FirstRow().IsValid());
  EXPECT_FALSE(ResultRankTable::GetTable(0)->IsLoaded());
  EXPECT_TRUE(ChapterTable::FindRow("row0").IsValid());
  EXPECT_TRUE(tables.level.HasMissingColumns());
  EXPECT_EQ(LevelTable::GetExperience(LevelTable::FirstRow()), 0u);

  ASSERT_NE(StxTableSet::Create(), nullptr);
  EXPECT_EQ(GetStxText(23, 1), std::u16string(u"menu"));
  EXPECT_EQ(GetStxText(0, 1), nullptr);

  manager_->UnloadTables();
  EXPECT_FALSE(tables.casino_difficulty[1].IsLoaded());
  EXPECT_FALSE(ChapterTable::FindRow("row0").IsValid());
}

TEST_F(GameResidentManagerTest, TheTextLanguageChoosesTheLanguagePackage) {
  Start();
  const char* const codes[] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
  for (int32_t language = -1; language <= 7; ++language) {
    SCOPED_TRACE(language);
    GameResidentManager::Destroy();
    manager_ = GameResidentManager::Create();
    SetResidentTextLanguageIndex(language);
    testing::internal::CaptureStderr();
    manager_->RequestResidentPackages();
    testing::internal::GetCapturedStderr();
    const char* code = language >= 0 && language <= 6 ? codes[language] : "OTHER";
    EXPECT_EQ(manager_->GetLanguagePackageName(), "game_resident/game_resident_" + std::string(code) + ".ktc");
    EXPECT_STREQ(manager_->GetCommonPackageName(), "game_resident/game_resident.ktc");
    EXPECT_TRUE(packages_->IsRequested(manager_->GetLanguagePackageName()));
    EXPECT_TRUE(packages_->IsRequested(manager_->GetCommonPackageName()));
    packages_->Release(manager_->GetCommonPackageName());
    packages_->Release(manager_->GetLanguagePackageName());
    packages_->Update();
  }
}

TEST(GameResidentManagerNames, LanguageFiles) {
  const std::pair<const char*, bool> names[] = {
      {"A-Adventure.stx", true}, {"q7_font00.srdv", true},     {"q7_font00.srd", true}, {"q7_font01.srdv", false},
      {"loading_bg.srd", true},  {"st_save_load.ktc", true},   {"st_load.ktc", true},   {"x_st_load.ktc", false},
      {"save_icon.png", true},   {"menu/save_icon.png", true}, {"Chapter.dat", false},  {"stx", false},
  };
  for (const auto& [name, language] : names) EXPECT_EQ(GameResidentManager::IsLanguageFile(name), language) << name;
  EXPECT_FALSE(GameResidentManager::IsLanguageFile(nullptr));
}

TEST(GameResidentManagerNames, PackagesAndBanks) {
  EXPECT_STREQ(GameResidentManager::GetModePackageName(1, 0), "game_resident/adv_resident.KTC");
  EXPECT_STREQ(GameResidentManager::GetModeBankLabel(4, 0), "RSCモード");
  EXPECT_STREQ(GameResidentManager::GetModePackageName(5, 0), "game_resident/minigame_resident.KTC");
  EXPECT_STREQ(GameResidentManager::GetModePackageName(5, 1), "game_resident/minigame_resident_ENG.KTC");
  EXPECT_STREQ(GameResidentManager::GetModeBankLabel(5, 1), "ミニゲームＵＳ");
  EXPECT_STREQ(GameResidentManager::GetModePackageName(2, 1), "game_resident/trial_resident.KTC");
  EXPECT_STREQ(GameResidentManager::GetChapterPackageName(0), "game_resident/prologue_resident.KTC");
  EXPECT_STREQ(GameResidentManager::GetChapterPackageName(6), "game_resident/e06_resident.KTC");
  EXPECT_STREQ(GameResidentManager::GetChapterBankLabel(1), "第１章固有");
  EXPECT_STREQ(GameResidentManager::GetChapterBankLabel(7), "エピローグ固有");
  for (int32_t outside : {0, 6, -1}) EXPECT_EQ(GameResidentManager::GetModePackageName(outside, 0), nullptr);
  for (int32_t outside : {-1, 8}) EXPECT_EQ(GameResidentManager::GetChapterBankLabel(outside), nullptr);
}

// The mode switches of the manager's rules, in one game's order.
TEST_F(GameResidentManagerTest, ModeSwitchesReleaseWhatTheyLeave) {
  WriteModeAndChapterPackages();
  Start();
  const char* adv = "game_resident/adv_resident.KTC";
  const char* trial = "game_resident/trial_resident.KTC";
  const char* vodeza = "game_resident/vodeza_resident.KTC";

  SwitchMode(1);
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load ADVモード"});
  EXPECT_EQ(manager_->GetModeIndex(), packages_->Find(adv));

  // Mode 2 asked for, asked again (nothing changes), then mode 1 before the
  // switch: the trial package goes and the switch only settles the state.
  manager_->RequestModeResident(2);
  EXPECT_EQ(manager_->GetModeState(), GameResidentManager::kSwitchLoading);
  EXPECT_TRUE(packages_->IsRequested(trial));
  manager_->RequestModeResident(2);
  EXPECT_EQ(manager_->GetModeState(), GameResidentManager::kSwitchLoading);
  EXPECT_EQ(manager_->GetRequestedMode(), 2);
  manager_->RequestModeResident(1);
  EXPECT_FALSE(packages_->IsRequested(trial));
  EXPECT_TRUE(manager_->IsModeResidentReady());
  EXPECT_EQ(manager_->GetRequestedMode(), 1);
  manager_->UpdateModeResident();
  EXPECT_EQ(manager_->GetModeState(), GameResidentManager::kSwitchSettled);
  EXPECT_EQ(manager_->GetMode(), 1);
  EXPECT_TRUE(TakeBankCalls().empty());
  EXPECT_TRUE(packages_->IsRequested(adv));
  EXPECT_EQ(manager_->GetModeIndex(), packages_->Find(adv));

  // A pending request redirected to another mode releases the first.
  manager_->RequestModeResident(2);
  manager_->RequestModeResident(3);
  EXPECT_FALSE(packages_->IsRequested(trial));
  EXPECT_TRUE(packages_->IsRequested(vodeza));
  EXPECT_EQ(manager_->GetModeState(), GameResidentManager::kSwitchLoading);
  ASSERT_TRUE(Frames([&] { return manager_->IsModeResidentReady(); }));
  manager_->UpdateModeResident();
  EXPECT_EQ(TakeBankCalls(), (std::vector<std::string>{"stop ADVモード", "unload ADVモード", "load あいのりモード"}));
  EXPECT_FALSE(packages_->IsRequested(adv));
  EXPECT_EQ(manager_->GetModeIndex(), packages_->Find(vodeza));

  // The mode's sound is ready once its bank is not busy.
  g_banks.busy.insert("あいのりモード");
  EXPECT_FALSE(manager_->IsModeSoundReady());
  g_banks.busy.clear();
  EXPECT_TRUE(manager_->IsModeSoundReady());

  // Mode 0 from mode 3: ready at once; the switch stops and unloads the bank,
  // releases the package and clears the index.
  manager_->RequestModeResident(0);
  EXPECT_TRUE(manager_->IsModeResidentReady());
  manager_->UpdateModeResident();
  EXPECT_EQ(TakeBankCalls(), (std::vector<std::string>{"stop あいのりモード", "unload あいのりモード"}));
  EXPECT_FALSE(packages_->IsRequested(vodeza));
  EXPECT_EQ(manager_->GetModeIndex(), nullptr);
  EXPECT_EQ(manager_->GetMode(), 0);
  EXPECT_TRUE(manager_->IsModeSoundReady());

  // Modes outside 0-5 are refused.
  testing::internal::CaptureStderr();
  manager_->RequestModeResident(6);
  manager_->RequestModeResident(-1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no mode 6"), std::string::npos) << log;
  EXPECT_EQ(manager_->GetModeState(), GameResidentManager::kSwitchSettled);
  EXPECT_EQ(manager_->GetRequestedMode(), 0);
}

// The minigame package and bank follow the voice language; leaving the mode
// releases the package and unloads the bank that were actually taken, even
// when the voice language changed in between.
TEST_F(GameResidentManagerTest, TheMinigameResidentFollowsTheVoiceLanguage) {
  WriteModeAndChapterPackages();
  Start();
  g_languages.voice_language = kResidentVoiceEnglish;
  SwitchMode(5);
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load ミニゲームＵＳ"});
  EXPECT_EQ(manager_->GetModeIndex(), packages_->Find("game_resident/minigame_resident_ENG.KTC"));
  EXPECT_FALSE(packages_->IsRequested("game_resident/minigame_resident.KTC"));

  g_languages.voice_language = kResidentVoiceJapanese;
  g_banks.busy.insert("ミニゲームＵＳ");
  EXPECT_FALSE(manager_->IsModeSoundReady());
  g_banks.busy.clear();
  SwitchMode(1);
  EXPECT_EQ(TakeBankCalls(),
            (std::vector<std::string>{"stop ミニゲームＵＳ", "unload ミニゲームＵＳ", "load ADVモード"}));
  EXPECT_FALSE(packages_->IsRequested("game_resident/minigame_resident_ENG.KTC"));

  SwitchMode(5);
  EXPECT_EQ(TakeBankCalls(), (std::vector<std::string>{"stop ADVモード", "unload ADVモード", "load ミニゲーム"}));
  EXPECT_TRUE(packages_->IsRequested("game_resident/minigame_resident.KTC"));
}

// A mode package that cannot be loaded still lets the switch happen (no
// waiting forever): the mode has no package index and no bank.
TEST_F(GameResidentManagerTest, AMissingModePackageIsReportedNotWaitedFor) {
  WriteModeAndChapterPackages();
  std::filesystem::remove(folder_.path() / "game_resident/rsc_resident.KTC");
  Start();
  SwitchMode(1);
  TakeBankCalls();

  manager_->RequestModeResident(4);
  testing::internal::CaptureStderr();
  const bool ready = Frames([&] { return manager_->IsModeResidentReady(); });
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ready);
  EXPECT_TRUE(manager_->IsModeResidentFailed());
  EXPECT_NE(log.find("rsc_resident.KTC"), std::string::npos) << log;
  testing::internal::CaptureStderr();
  manager_->UpdateModeResident();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(manager_->GetMode(), 4);
  EXPECT_EQ(manager_->GetModeIndex(), nullptr);
  EXPECT_EQ(TakeBankCalls(), (std::vector<std::string>{"stop ADVモード", "unload ADVモード"}));
  EXPECT_TRUE(manager_->IsModeSoundReady());

  // Leaving it releases the failed package and unloads no bank it never loaded.
  SwitchMode(1);
  EXPECT_FALSE(manager_->IsModeResidentFailed());
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load ADVモード"});
  EXPECT_FALSE(packages_->IsRequested("game_resident/rsc_resident.KTC"));
}

TEST_F(GameResidentManagerTest, ChapterSwitchesFollowTheModeRules) {
  WriteModeAndChapterPackages();
  Start();
  const char* e03 = "game_resident/e03_resident.KTC";
  const char* prologue = "game_resident/prologue_resident.KTC";
  EXPECT_EQ(manager_->GetChapter(), -1);

  SwitchChapter(3);
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load 第３章固有"});
  EXPECT_EQ(manager_->GetChapterIndex(), packages_->Find(e03));

  // The current chapter again: ready at once, nothing to do.
  manager_->RequestChapterResident(3);
  EXPECT_TRUE(manager_->IsChapterResidentReady());
  manager_->UpdateChapterResident();
  EXPECT_TRUE(TakeBankCalls().empty());

  // The prologue asked for, then no chapter before it is switched in.
  manager_->RequestChapterResident(0);
  EXPECT_EQ(manager_->GetChapterState(), GameResidentManager::kSwitchLoading);
  manager_->RequestChapterResident(0);
  EXPECT_EQ(manager_->GetChapterState(), GameResidentManager::kSwitchLoading);
  manager_->RequestChapterResident(-1);
  EXPECT_FALSE(packages_->IsRequested(prologue));
  EXPECT_TRUE(manager_->IsChapterResidentReady());
  manager_->UpdateChapterResident();
  EXPECT_EQ(TakeBankCalls(), (std::vector<std::string>{"stop 第３章固有", "unload 第３章固有"}));
  EXPECT_FALSE(packages_->IsRequested(e03));
  EXPECT_EQ(manager_->GetChapterIndex(), nullptr);
  EXPECT_EQ(manager_->GetChapter(), -1);

  SwitchChapter(7);
  EXPECT_EQ(TakeBankCalls(), std::vector<std::string>{"load エピローグ固有"});
  testing::internal::CaptureStderr();
  manager_->RequestChapterResident(8);
  manager_->RequestChapterResident(-2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(manager_->GetChapterState(), GameResidentManager::kSwitchSettled);
  EXPECT_EQ(manager_->GetChapter(), 7);
}

}  // namespace
