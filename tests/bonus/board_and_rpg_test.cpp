// The board game's table manager asks for its package once (memory category
// 13), builds a table of every ".dat" in it, releases only what it asked for
// and goes without tables when the package is missing; the least main tasks of
// both modes show their screen and finish on decide or cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bonus/board/rsc_success_table_manager.h"
#include "bonus/board/success_main_task.h"
#include "bonus/rpg/rpg_main_task.h"
#include "files/file_server.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"
#include "writers/dat_writer.h"

namespace {

class BoardTables : public testing::Test {
 protected:
  void SetUp() override { EnsureTestJobServer(); }
  void TearDown() override {
    RscSuccessTableManager::Destroy();
    PackageManager* packages = PackageManager::GetInstance();
    for (int32_t i = 0; packages->GetRecordName(i) != nullptr; ++i) packages->Release(packages->GetRecordName(i));
    Frames([&] { return packages->GetRecordCount() == 0; });
    delete server_;
  }

  // Writes the board's package with a table and a file that is none.
  void WritePackage() {
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(DatBuildFromText("Name:LABEL\tSteps:u16\nStart\t0\nBridge\t3\n", &table, &error)) << error;
    q7test::Bytes image;
    ASSERT_TRUE(KtcWrite(q7test::KtcDir("", {q7test::KtcFile("Board.dat", table),
                                             q7test::KtcFile("notes.txt", q7test::Bytes{'h', 'i'})}),
                         KtcWriterOptions{}, &image, nullptr, &error))
        << error;
    q7test::WriteFile(folder_.path() / RscSuccessTableManager::kPackage, image);
  }
  void StartFiles() { server_ = q7test::NewFileServer(folder_); }
  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [&] {
      if (RscSuccessTableManager* tables = RscSuccessTableManager::GetInstance()) tables->Update();
      PackageManager::GetInstance()->Update();
      if (server_ != nullptr) {
        for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
      }
    });
  }

  q7test::TempFolder folder_{"q7_board_tables"};
  KtFileServer* server_ = nullptr;
};

TEST_F(BoardTables, RequestsTheBoardPackageAndBuildsItsTables) {
  WritePackage();
  StartFiles();
  PackageManager* packages = PackageManager::GetInstance();
  RscSuccessTableManager* tables = RscSuccessTableManager::Create();
  EXPECT_EQ(RscSuccessTableManager::Create(), tables);
  tables->LoadTables();
  EXPECT_TRUE(packages->IsRequested("minigame/rsc/Success.ktc"));
  ASSERT_TRUE(Frames([&] { return tables->IsReady(); }));
  EXPECT_FALSE(tables->IsFailed());
  EXPECT_EQ(tables->GetTableCount(), 1);
  const DataTable* board = tables->FindTable("Board.dat");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetRowCount(), 2u);
  EXPECT_EQ(tables->FindTable("notes.txt"), nullptr);
  const PackageEntry* entry = packages->Find(RscSuccessTableManager::kPackage)->FindEntry("Board.dat");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->memory_category, 13);

  tables->ReleaseTables();
  EXPECT_EQ(tables->GetTableCount(), 0);
  EXPECT_TRUE(Frames([&] { return packages->GetState(RscSuccessTableManager::kPackage) < 0; }));
}

TEST_F(BoardTables, APackageAskedForBeforeIsNeitherAskedAgainNorReleased) {
  WritePackage();
  StartFiles();
  PackageManager* packages = PackageManager::GetInstance();
  ASSERT_TRUE(packages->Request(RscSuccessTableManager::kPackage, kMemoryScreenEtc));
  const int32_t records = packages->GetRecordCount();
  RscSuccessTableManager* tables = RscSuccessTableManager::Create();
  tables->LoadTables();
  EXPECT_EQ(packages->GetRecordCount(), records);
  ASSERT_TRUE(Frames([&] { return tables->IsReady(); }));
  RscSuccessTableManager::Destroy();
  EXPECT_EQ(RscSuccessTableManager::GetInstance(), nullptr);
  EXPECT_TRUE(packages->IsLoaded(RscSuccessTableManager::kPackage));
}

TEST_F(BoardTables, AMissingPackageLeavesTheBoardWithoutTables) {
  StartFiles();
  RscSuccessTableManager* tables = RscSuccessTableManager::Create();
  tables->LoadTables();
  EXPECT_FALSE(tables->IsFailed());
  ASSERT_TRUE(Frames([&] { return tables->IsFailed(); }));
  EXPECT_FALSE(tables->IsReady());
  SuccessMainTask main;
  main.Step();
  ASSERT_GE(main.Lines().size(), 2u);
  EXPECT_STREQ(main.Lines()[0].text, "Board game");
  EXPECT_STREQ(main.Lines()[1].text, "The board is not set up (no board tables).");
}

TEST(BonusMainTasks, ShowTheirScreenAndFinishOnDecideOrCancel) {
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  input->SetPad(&pad);
  struct Case {
    const char* what;
    uint32_t held;
    uint32_t trigger;
    bool finishes;
  };
  const Case cases[] = {
      {"decide", 0x20, 0x20, true},          {"cancel", 0x40, 0x40, true}, {"decide held from before", 0x20, 0, false},
      {"another button", 0x10, 0x10, false}, {"nothing", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RpgMainTask rpg;
    SuccessMainTask board;
    for (RscTextScreenTask* task : {static_cast<RscTextScreenTask*>(&rpg), static_cast<RscTextScreenTask*>(&board)}) {
      pad.SetButtons(0, 0);
      task->Step();
      task->Update();
      EXPECT_EQ(task->IsFinished(), 0);
      pad.SetButtons(c.held, c.trigger);
      task->Step();
      task->Update();
      EXPECT_EQ(task->IsFinished(), c.finishes ? 1 : 0);
    }
    EXPECT_STREQ(rpg.Lines().front().text, "Dungeon RPG");
    EXPECT_STREQ(board.Lines().front().text, "Board game");
    EXPECT_EQ(rpg.Lines().size(), 3u);
  }
  input->SetPad(nullptr);
}

}  // namespace
