// The whole start-up in process, headless on the null GPU, over a data
// directory of our own packages: the boot runs from state 0 to 3 with the late
// initialisation exactly once, the window's messages set the active flag and
// the quit request, and "config.txt" is written when the window goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "app/game_input_server_mouse.h"
#include "app/game_input_settings.h"
#include "flash/game_flash_draw_services.h"
#include "shell/game_server.h"
#include "kernel/game_server.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "media/game_input_sources.h"
#include "media/pad_input_manager.h"
#include "model_components/default_texture_set.h"
#include "shell/game_config.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"
#include "tables/game_resident_manager.h"
#include "tables/stx_table.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"
#include "world/managers/world_managers.h"
#include "files/file_server.h"
#include "files/package_manager.h"

namespace {

namespace fs = std::filesystem;

// A host root with the resident packages, made the working folder (where
// "config.txt" lives) and the runtime and user folders of the process.
void MakeGameData(const q7test::TempFolder& folder) {
  const fs::path& root = folder.path();
  const fs::path residents = root / "data" / "WIN" / "game_resident";
  const q7test::SamplePackage package = q7test::MakeSamplePackage(7);
  for (const char* name : {"game_resident.ktc", "game_resident_US.ktc", "adv_resident.KTC"})
    q7test::WriteFile(residents / name, package.image);
  fs::create_directories(root / "run");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  fs::current_path(root);
}

// Starts the game headless on the null GPU with -dir and the folder.
Game* StartGame(const q7test::TempFolder& folder) {
  platform::SetHeadless(true);
  GameOptions options;
  options.gpu = platform::GpuBackendKind::kNull;
  options.sync_mode = 0;
  options.language = "english";
  options.logic_thread = false;  // the test steps the boot on its own thread
  options.tear_down = true;      // the next test of the process starts a game of its own
  auto* game = new Game(options);
  static char program[] = "q7_app_tests";
  static char dir_option[] = "-dir";
  static std::string host;
  host = folder.text();
  static char* argv[] = {program, dir_option, nullptr, nullptr};
  argv[2] = host.data();  // each start's own: the text moves when it is set again
  game->StartUp(KtGameStartUpRecord{3, argv, nullptr, nullptr, 0});
  return game;
}

TEST(GameBootTest, BootsToStateThreeAndKeepsTheSettingsWhenTheWindowGoes) {
  const q7test::TempFolder folder("q7_app_boot");
  const fs::path& root = folder.path();
  MakeGameData(folder);
  Game* game = StartGame(folder);
  ASSERT_TRUE(game->started());
  // Without "config.txt" the system places the window.
  EXPECT_EQ(game->server()->GetParameters()->x, kKtWindowUseDefault);
  EXPECT_EQ(game->server()->GetParameters()->width, 0);
  EXPECT_FALSE(game->StorefrontOff());
  EXPECT_NE(GameResidentManager::GetInstance(), nullptr);
  EXPECT_EQ(GetBootState(), 0);
  // The modules' SoftInit made the built-in shaders on the (null) device.
  ASSERT_NE(GetBuiltinVertexShader(0), nullptr);
  ASSERT_NE(GetBuiltinPixelShader(28), nullptr);
  EXPECT_NE(GetBuiltinPixelShader(28)->GetDeviceShader(), nullptr);

  game->Start();
  EXPECT_EQ(GetBootState(), 1);
  int32_t frames = 0;
  while (GetBootState() != 3 && !game->IsFinished() && frames < 3000) {
    game->Frame();
    ++frames;
    if (GetBootState() < 3) {
      EXPECT_EQ(StxTableSet::GetInstance(), nullptr);
    }
  }
  ASSERT_EQ(GetBootState(), 3);
  EXPECT_FALSE(game->StartUpFailed());
  StxTableSet* texts = StxTableSet::GetInstance();
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(GameResidentManager::GetInstance()->GetMode(), GameResidentManager::kModeAdventure);
  for (int32_t i = 0; i < 3; ++i) game->Frame();
  EXPECT_EQ(StxTableSet::GetInstance(), texts);  // the late initialisation ran once
  // It made the game model's stand-in textures (these packages hold none of
  // their files: the entries stay empty).
  ASSERT_NE(Op::DefaultTextureSet::GetInstance(), nullptr);
  EXPECT_EQ(Op::DefaultTextureSet::GetInstance()->Get(Op::DefaultTextureSet::kBlack), nullptr);

  // The flash layer's services give the particles the camera manager's yaws:
  // the heading of each camera's look-at, 0 for a camera outside 0-9.
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  CameraManager* cameras = CameraManager::GetInstance();
  ASSERT_NE(cameras, nullptr);
  struct YawCase {
    float target_x, target_z, yaw;
  };
  const YawCase yaw_cases[] = {{0, 1, 0}, {1, 1, 45}, {1, 0, 90}, {0, -1, 180}, {-1, 0, -90}, {0, 0, 0}};
  for (const YawCase& c : yaw_cases) {
    KtCameraLookAt* look_at = cameras->GetCamera(3)->GetLookAt();
    look_at->SetEye(2.0f, 5.0f, 2.0f);
    look_at->SetTarget(2.0f + c.target_x, 1.0f, 2.0f + c.target_z);
    EXPECT_NEAR(services.GetCameraYaw(3), c.yaw, 1e-4f) << c.target_x << ", " << c.target_z;
  }
  EXPECT_EQ(services.GetCameraYaw(10), 0.0f);

  // Activation counts only when the window is not minimised.
  using platform::WindowMessageType;
  GameServer* server = game->server();
  server->ExecuteWindowMessage({WindowMessageType::kActivate, platform::kActivateActive, 0});
  EXPECT_TRUE(IsGameWindowActive());
  server->ExecuteWindowMessage({WindowMessageType::kActivate, platform::kActivateActive, 1});
  EXPECT_FALSE(IsGameWindowActive());
  server->ExecuteWindowMessage({WindowMessageType::kActivate, platform::kActivateClick, 0});
  EXPECT_TRUE(IsGameWindowActive());
  server->ExecuteWindowMessage({WindowMessageType::kActivate, platform::kActivateInactive, 0});
  EXPECT_FALSE(IsGameWindowActive());

  EXPECT_FALSE(game->IsFinished());
  EXPECT_FALSE(fs::exists(root / "config.txt"));
  game->OnWindowMessage({WindowMessageType::kDestroy});
  EXPECT_TRUE(fs::exists(root / "config.txt"));  // before the main loop sees the quit request
  // A first run writes the input layer's default bindings, so the next run keeps its keyboard.
  const GameConfig* written = GameConfig::GetInstance();
  for (int32_t action = 0; action < GameConfig::kActionCount; ++action)
    for (int32_t slot = 0; slot < GameConfig::kSlotCount; ++slot)
      EXPECT_EQ(written->bindings[action][slot], PadInputManager::kDefaultKeyTable[action][slot]) << action;
  EXPECT_TRUE(game->IsFinished());
  game->ShutDown();
  EXPECT_EQ(Op::DefaultTextureSet::GetInstance(), nullptr) << "let go with the game";
}

TEST(GameBootTest, AValidConfigPlacesTheWindow) {
  const q7test::TempFolder folder("q7_app_config");
  MakeGameData(folder);
  GameConfig::Create();
  GameConfig* config = GameConfig::GetInstance();
  config->CaptureWindowState(40, 30, 1280, 720, true, true);
  config->Save();
  Game* game = StartGame(folder);
  ASSERT_TRUE(game->started());
  ASSERT_EQ(config->isValid, 1);
  const KtGameServerParameters* parameters = game->server()->GetParameters();
  EXPECT_EQ(parameters->x, 40);
  EXPECT_EQ(parameters->y, 30);
  EXPECT_EQ(parameters->width, 1280);
  EXPECT_EQ(parameters->height, 720);
  EXPECT_EQ(parameters->start_full_screen, 1);
  EXPECT_EQ(parameters->full_screen_kind, 1);
  game->ShutDown();
}

// Two games one after the other in one process, as the whole-game tests run:
// the second starts from nothing the first left. It is the game server in
// force, boots from state 0 on its own servers and reads its own data
// directory (a package of the same name holds other bytes in each).
TEST(GameBootTest, ASecondGameInTheSameProcessBootsOnItsOwnServersAndData) {
  for (uint32_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first game" : "second game");
    const q7test::TempFolder folder(run == 0 ? "q7_app_first" : "q7_app_second");
    MakeGameData(folder);
    const q7test::SamplePackage own = q7test::MakeSamplePackage(21 + run);
    q7test::WriteFile(folder.path() / "data" / "WIN" / "own.ktc", own.image);
    Game* game = StartGame(folder);
    ASSERT_TRUE(game->started());
    EXPECT_EQ(GameServer::GetInstance(), game->server());
    EXPECT_EQ(KtGameServer::GetInstance(), game->server());
    EXPECT_EQ(GetBootState(), 0);
    game->Start();
    for (int32_t frames = 0; GetBootState() != 3 && !game->IsFinished() && frames < 3000; ++frames) game->Frame();
    ASSERT_EQ(GetBootState(), 3);

    PackageManager* packages = PackageManager::GetInstance();
    ASSERT_TRUE(packages->Request("own.ktc", kMemoryResident));
    for (int32_t frames = 0; !packages->IsLoaded("own.ktc") && !packages->IsFailed("own.ktc") && frames < 3000;
         ++frames)
      game->Frame();
    ASSERT_TRUE(packages->IsLoaded("own.ktc"));
    EXPECT_TRUE(q7test::PackageMatches(packages->Find("own.ktc"), own));
    packages->Release("own.ktc");
    SetWorldPaused(true);  // as a backlog left open at the game's end leaves it

    game->ShutDown();
    EXPECT_EQ(GameServer::GetInstance(), nullptr);
    EXPECT_EQ(KtGameServer::GetInstance(), nullptr);
    EXPECT_EQ(KtFileServer::GetInstance(), nullptr);
    EXPECT_EQ(packages->GetRecordCount(), 0);  // the resident packages were given back
    // The world's managers went with it: a stage or a character model left
    // would hold the game's freed package data into the next game.
    EXPECT_EQ(BgModel::Peek(), nullptr);
    EXPECT_EQ(CharaModelManager::GetInstance(), nullptr);
    EXPECT_EQ(ObjModelManager::Peek(), nullptr);
    EXPECT_FALSE(IsWorldPaused()) << "the next game would start with its world paused";
    delete game;
  }
}

// The input actions read the game's options and mouse through what the
// start-up installed over its game server. A second game in the process reads
// its own: none of it may still name the first game's server, freed at that
// game's tear-down (its pad kind read each logic frame, its mouse).
TEST(GameBootTest, EachGamesInputActionsReadItsOwnServerAndMouse) {
  for (uint32_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first game" : "second game");
    const q7test::TempFolder folder(run == 0 ? "q7_app_input_first" : "q7_app_input_second");
    MakeGameData(folder);
    Game* game = StartGame(folder);
    ASSERT_TRUE(game->started());
    PadInputManager* input = PadInputManager::GetInstance();
    ASSERT_NE(input, nullptr);
    EXPECT_NE(dynamic_cast<GameInputServerMouse*>(&input->mouse()), nullptr) << "the game's mouse is installed";
    EXPECT_NE(dynamic_cast<GameInputSettings*>(&input->options()), nullptr) << "the game's settings are installed";
    // What the actions read and write is this game's server's pad kind.
    input->options().SetPadKind(kPadKindNone);
    EXPECT_EQ(game->server()->settings().GetPadKind(), kPadKindNone);
    EXPECT_EQ(input->options().GetPadKind(), kPadKindNone);
    game->ShutDown();
    delete game;
    // Nothing of the gone game is left installed.
    EXPECT_EQ(dynamic_cast<GameInputSettings*>(&GetGameInputOptions()), nullptr);
  }
}

}  // namespace
