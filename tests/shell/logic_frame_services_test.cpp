#include "shell/logic_frame_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder : LogicFrameService {
  std::vector<int>* log = nullptr;
  int id = 0;
  void StepLogicFrame() override { log->push_back(id); }
};

TEST(LogicFrameServices, StepsInstalledServicesInSlotOrderAndSkipsEmptySlots) {
  std::vector<int> log;
  Recorder recorders[LogicFrameServices::kStepCount];
  LogicFrameServices services;
  // Installed backwards, and one slot left empty: order is the slots', not the installs'.
  for (int i = LogicFrameServices::kStepCount - 1; i >= 0; --i) {
    recorders[i].log = &log;
    recorders[i].id = i;
    if (i != int(LogicFrameStep::kTrophyManager)) services.Install(LogicFrameStep(i), &recorders[i]);
  }
  services.StepAll();
  std::vector<int> expected;
  for (int i = 0; i < LogicFrameServices::kStepCount; ++i) {
    if (i != int(LogicFrameStep::kTrophyManager)) expected.push_back(i);
  }
  EXPECT_EQ(log, expected);

  // The pad is polled first and the sound manager stepped last of the game's;
  // an unpaced run's mix follows it, with what the sound manager asked.
  EXPECT_EQ(int(LogicFrameStep::kPadServer), 0);
  EXPECT_EQ(int(LogicFrameStep::kGameSoundManager), LogicFrameServices::kStepCount - 2);
  EXPECT_EQ(int(LogicFrameStep::kSoundOutput), LogicFrameServices::kStepCount - 1);
  EXPECT_LT(int(LogicFrameStep::kResidentLoading), int(LogicFrameStep::kLoadingScreen));
  EXPECT_LT(int(LogicFrameStep::kLoadingScreen), int(LogicFrameStep::kWorldManagers));
}

TEST(LogicFrameServices, ReinstallReplacesAndNullOrOutOfRangeSlotsAreHarmless) {
  std::vector<int> log;
  Recorder a, b;
  a.log = b.log = &log;
  a.id = 1;
  b.id = 2;
  LogicFrameServices services;
  services.Install(LogicFrameStep::kMenuWindow, &a);
  services.Install(LogicFrameStep::kMenuWindow, &b);
  EXPECT_EQ(services.Installed(LogicFrameStep::kMenuWindow), &b);
  services.Install(LogicFrameStep::kCount, &a);
  services.Install(LogicFrameStep(-1), &a);
  EXPECT_EQ(services.Installed(LogicFrameStep::kCount), nullptr);
  services.StepAll();
  EXPECT_EQ(log, std::vector<int>({2}));
  services.Install(LogicFrameStep::kMenuWindow, nullptr);
  services.StepAll();
  EXPECT_EQ(log, std::vector<int>({2}));
}

}  // namespace
