#include "save/save_entry_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/timer.h"
#include "media/game_sound_manager.h"
#include "save/save_data.h"
#include "save/save_load_flows.h"
#include "support/log_capture.h"

namespace {

// A save/load screen that records what it is asked and answers as told.
class FakeFlows final : public SaveLoadFlows {
 public:
  void OpenSlots(int32_t mode) override { calls.push_back("open " + std::to_string(mode)); }
  void OpenDemoSlots(int32_t mode) override { calls.push_back("demo " + std::to_string(mode)); }
  void WriteSlot(int32_t slot) override { calls.push_back("write " + std::to_string(slot)); }
  bool IsBusy() const override { return busy; }
  int32_t GetSavedFlag() const override { return saved; }
  int32_t GetLoadedFlag() const override { return loaded; }
  int32_t GetSelectedSlot() const override { return slot; }
  const SaveImage* GetReadImage() const override { return image.get(); }

  std::vector<std::string> calls;
  bool busy = false;
  int32_t saved = 0;
  int32_t loaded = 0;
  int32_t slot = -1;
  std::unique_ptr<SaveImage> image;
};

class SaveEntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CreateSaveData(), nullptr);
    data_ = SaveData::GetInstance();
  }
  void TearDown() override {
    ClearSaveLoadFlows(&flows_);
    SaveData::Destroy();
    GameSoundManager::Destroy();
  }
  SaveData* data_ = nullptr;
  FakeFlows flows_;
};

// Without a save/load screen a save and a load fail at once, with a log line.
TEST_F(SaveEntryPointsTest, WithoutAScreenSavesAndLoadsFail) {
  data_->control.last_succeeded = 1;
  data_->live.medals = 5;
  std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] { SaveData::BeginSave(); });
  EXPECT_NE(log.find("no save/load screen"), std::string::npos) << log;
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 0);
  log = q7test::CaptureLog(KtLogLevel::kWarning, [] { SaveData::OpenLoadScreen(); });
  EXPECT_NE(log.find("the load fails"), std::string::npos) << log;
  EXPECT_EQ(SaveData::PollLoadScreen(), 1);
  EXPECT_EQ(SaveData::WasLoaded(), 0);
  EXPECT_EQ(data_->live.medals, 5);
  EXPECT_EQ(SaveData::GetCurrentSlot(), -1);
  EXPECT_EQ(SaveData::PrepareStorage(0), 1);
}

// A save stamps the image (play time up to now, version 6) and opens the
// list, or writes straight into the current slot once there is one.
TEST_F(SaveEntryPointsTest, SavesStampTheImageAndChooseTheirFlow) {
  SetSaveLoadFlows(&flows_);
  data_->live.format_version = 3;
  data_->live.play_time = 10;
  const uint64_t before = GetTimeMicroseconds();
  data_->control.play_time_stamp = before - 60'000'000;  // a minute ago (modulo 2^64, as the accounting counts)
  SaveData::BeginSaveToCurrentSlot();  // no current slot: the whole save flow
  EXPECT_EQ(data_->live.format_version, 6);
  EXPECT_GE(data_->live.play_time, 10u + 3600u);
  EXPECT_LT(data_->live.play_time, 10u + 3600u + 600u);
  EXPECT_GE(data_->control.play_time_stamp, before);

  flows_.busy = true;
  EXPECT_EQ(SaveData::PollSave(), 0);
  flows_.busy = false;
  flows_.saved = 1;
  flows_.slot = 8;
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 1);
  EXPECT_EQ(SaveData::GetCurrentSlot(), 8);

  SaveData::BeginSaveToCurrentSlot();
  SaveData::BeginSave();
  flows_.saved = 0;
  flows_.slot = 3;
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 0);
  EXPECT_EQ(SaveData::GetCurrentSlot(), 8);  // a failed save keeps the slot
  EXPECT_EQ(flows_.calls, (std::vector<std::string>{"open 0", "write 8", "open 0"}));
}

// A load takes the screen's image over the live one with the slot; a demo
// load only the flag.
TEST_F(SaveEntryPointsTest, LoadsTakeTheImageRead) {
  SetSaveLoadFlows(&flows_);
  data_->live.medals = 1;
  flows_.image = std::make_unique<SaveImage>();
  std::memset(flows_.image.get(), 0x5A, sizeof(SaveImage));
  flows_.image->bgm_volume = 4;

  // Loaded without an image is no load.
  flows_.loaded = 1;
  flows_.slot = 4;
  auto image = std::move(flows_.image);
  EXPECT_EQ(q7test::CaptureLog(KtLogLevel::kError, [] { EXPECT_EQ(SaveData::PollLoadScreen(), 1); }).empty(), false);
  EXPECT_EQ(SaveData::WasLoaded(), 0);
  EXPECT_EQ(data_->live.medals, 1);
  flows_.image = std::move(image);

  SaveData::OpenDemoLoadScreen();
  EXPECT_EQ(SaveData::PollDemoLoadScreen(), 1);
  EXPECT_EQ(SaveData::WasLoaded(), 1);
  EXPECT_EQ(data_->live.medals, 1);
  EXPECT_EQ(SaveData::GetCurrentSlot(), -1);

  SaveData::OpenLoadScreen();
  flows_.busy = true;
  EXPECT_EQ(SaveData::PollLoadScreen(), 0);
  flows_.busy = false;
  data_->control.play_time_stamp = 0;
  EXPECT_EQ(SaveData::PollLoadScreen(), 1);
  EXPECT_EQ(SaveData::WasLoaded(), 1);
  EXPECT_EQ(std::memcmp(&data_->live, flows_.image.get(), sizeof(SaveImage)), 0);
  EXPECT_GT(data_->control.play_time_stamp, 0u);
  EXPECT_EQ(SaveData::GetCurrentSlot(), 4);
  EXPECT_EQ(flows_.calls, (std::vector<std::string>{"demo 1", "open 1"}));
}

}  // namespace
