// Two whole games one after the other in one process, headless on lavapipe
// over the sample game's data: the first is torn down, the second boots on a
// device of its own and draws. Every device object the first game made goes
// with it, so that the second game's device replacement has nothing of the
// first left to make again (a wrapper left behind would be remade from the
// first game's freed byte code and initial data).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "graphics/d3d_resource.h"
#include "graphics/graphic_server.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

namespace {

namespace fs = std::filesystem;

struct DeviceChildCounts {
  int32_t resources = 0;
  int32_t views = 0;
};

DeviceChildCounts CountDeviceChildren() {
  KtD3DDeviceChildServer* server = KtD3DDeviceChildServer::GetInstance();
  return {server->GetCount(kKtD3DListResources), server->GetCount(kKtD3DListViews)};
}

// The first game's shut-down waits for its logic thread however busy the
// machine is; a logic thread that never ends would leave the game up, and
// the second one would refuse to start (an assertion, not a crash). Commands
// the first game's logic thread posted and no frame ran (its logo task's end)
// run at its tear-down, not in the second game's first frame. The second
// game's logic frames read its own input settings and mouse, not the first
// game's (whose server is gone).
TEST(TwoGamesRender, ASecondVulkanGameBootsAndDrawsAfterTheFirstIsTornDown) {
  const fs::path test_folder = fs::current_path();
  const DeviceChildCounts before = CountDeviceChildren();
  for (int32_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first game" : "second game");
    const q7test::TempFolder folder(run == 0 ? "q7_two_games_first" : "q7_two_games_second");
    Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, nullptr);
    ASSERT_TRUE(game->started());
    game->Start();
    int32_t drawn = 0;
    q7test::RunSampleGameFrames(
        game, [&] { return GetBootState() == 3 && ++drawn > 30; }, [] { return false; },
        [](std::vector<uint8_t>, int32_t, int32_t) {});
    const int32_t boot_state = GetBootState();
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> picture = q7test::TakeDisplayPicture(&width, &height);
    game->ShutDown();
    delete game;
    fs::current_path(test_folder);
    ASSERT_EQ(boot_state, 3) << "the game never finished its start-up";
    EXPECT_GT(width, 0);
    EXPECT_EQ(picture.size(), size_t(width) * size_t(height) * 4u);
    const DeviceChildCounts after = CountDeviceChildren();
    EXPECT_EQ(after.resources, before.resources) << "resource wrappers the torn-down game left behind";
    EXPECT_EQ(after.views, before.views) << "view and shader wrappers the torn-down game left behind";
  }
}

}  // namespace
