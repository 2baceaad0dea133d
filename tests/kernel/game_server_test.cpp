// The game server's start: host root and data path, the window, the servers
// and environments it makes, the video thread and the hand-over to it.
#include "kernel/game_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "kernel/dynamic_packet.h"
#include "kernel/game.h"
#include "kernel/log.h"
#include "kernel/task_server.h"
#include "support/log_capture.h"

namespace gs_test {
namespace {

using ::testing::ElementsAre;

class GameServerStartTest : public GameServerFixture {};

struct HostRootCase {
  const char* name;
  const char* command_line;
  const char* given_root;
  const char* host_root;
  const char* data_path;
};

TEST_F(GameServerStartTest, HostRootAndDataPath) {
  const HostRootCase cases[] = {
      {"option", "--override_host_root=\"D:\\game\"", nullptr, "D:\\game", "D:\\game/data/WIN"},
      {"nothing", nullptr, nullptr, ".", "./data/WIN"},
      {"empty line", "", nullptr, ".", "./data/WIN"},
      {"after a blank", "-x 1 --override_host_root=\"/srv/q7\" -y", nullptr, "/srv/q7", "/srv/q7/data/WIN"},
      {"glued to a character", "x--override_host_root=\"/srv/q7\"", nullptr, ".", "./data/WIN"},
      {"missing closing quote", "--override_host_root=\"/srv/q7", nullptr, ".", "./data/WIN"},
      {"missing quote keeps the given root", "--override_host_root=\"/srv/q7", "/given", "/given", "/given/data/WIN"},
      {"option replaces the given root", "--override_host_root=\"/srv/q7\"", "/given", "/srv/q7", "/srv/q7/data/WIN"},
      {"first match wins", "--override_host_root=\"/a\" --override_host_root=\"/b\"", nullptr, "/a", "/a/data/WIN"},
      {"blank inside the quotes", "--override_host_root=\"/my games/q7\"", nullptr, "/my games/q7",
       "/my games/q7/data/WIN"},
      {"empty value", "--override_host_root=\"\"", nullptr, "", "/data/WIN"},
      {"option without its quote", "--override_host_root=/srv/q7", nullptr, ".", "./data/WIN"},
  };
  for (const HostRootCase& c : cases) {
    SCOPED_TRACE(c.name);
    KtGameServerParameters parameters = TestParameters();
    parameters.command_line = c.command_line;
    parameters.host_root = c.given_root;
    Start(parameters);
    ASSERT_TRUE(started_);
    EXPECT_STREQ(server_->host_root(), c.host_root);
    EXPECT_STREQ(server_->data_path(), c.data_path);
    server_.reset();
  }
}

TEST_F(GameServerStartTest, LongDataPathIsCut) {
  const std::string root(1100, 'r');
  KtGameServerParameters parameters = TestParameters();
  parameters.host_root = root.c_str();
  Start(parameters);
  EXPECT_EQ(std::string(server_->data_path()), root.substr(0, 1023));
}

TEST(GameServerArguments, JoinedCommandLineKeepsTheHostRootQuote) {
  const char* argv[] = {"q7", "-dir", "/a b", "--override_host_root=/x y", "--override_host_root=\"/q\""};
  EXPECT_EQ(KtJoinCommandLine(5, const_cast<char**>(argv)),
            "-dir /a b --override_host_root=\"/x y\" --override_host_root=\"/q\"");
  EXPECT_EQ(KtJoinCommandLine(1, const_cast<char**>(argv)), "");
}

TEST_F(GameServerStartTest, JoinedCommandLineGivesTheHostRoot) {
  const char* argv[] = {"q7", "--headless", "--override_host_root=/srv/my q7"};
  const std::string line = KtJoinCommandLine(3, const_cast<char**>(argv));
  KtGameServerParameters parameters = TestParameters();
  parameters.command_line = line.c_str();
  Start(parameters);
  EXPECT_STREQ(server_->data_path(), "/srv/my q7/data/WIN");
}

TEST_F(GameServerStartTest, WindowSizeAndPlacement) {
  struct Case {
    const char* name;
    int32_t size_index, custom_width, custom_height, width, height, x, y;
    int32_t client_width, client_height, window_x, window_y;
  };
  const Case cases[] = {
      {"index 4", 4, 0, 0, 0, 0, kKtWindowUseDefault, 300, 1920, 1080, platform::kUseDefault, 0},
      {"index 1", 1, 0, 0, 0, 0, 10, 20, 3840, 2160, 10, 20},
      {"index 6", 6, 0, 0, 0, 0, 10, 20, 1280, 720, 10, 20},
      {"custom size", 0, 640, 480, 0, 0, 10, 20, 640, 480, 10, 20},
      {"custom size 0 x 0", 0, 0, 0, 0, 0, 10, 20, 0, 0, 10, 20},
      {"explicit size wins", 4, 0, 0, 800, 600, 10, 20, 800, 600, 10, 20},
      {"one explicit value is enough", 4, 0, 0, 800, 0, 10, 20, 800, 0, 10, 20},
      {"index out of range", 9, 0, 0, 0, 0, 10, 20, 1920, 1080, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtGameServerParameters parameters = TestParameters();
    parameters.size_index = c.size_index;
    parameters.custom_width = c.custom_width;
    parameters.custom_height = c.custom_height;
    parameters.width = c.width;
    parameters.height = c.height;
    parameters.x = c.x;
    parameters.y = c.y;
    Start(parameters);
    const platform::WindowDesc& desc = server_->created_desc;
    EXPECT_EQ(desc.client_width, c.client_width);
    EXPECT_EQ(desc.client_height, c.client_height);
    EXPECT_EQ(desc.x, c.window_x);
    EXPECT_EQ(desc.y, c.window_y);
    EXPECT_EQ(desc.class_name, "Q7WindowClass");
    EXPECT_EQ(desc.title, "Briselvekto Q7: Quorava");
    EXPECT_EQ(desc.style, platform::WindowStyle::kOverlapped);
    server_.reset();
  }
}

TEST_F(GameServerStartTest, ShowCommandZeroKeepsTheWindowHidden) {
  KtGameServerParameters parameters = TestParameters();
  parameters.show_command = 0;
  server_ = std::make_unique<TestGameServer>(&clock_);
  ASSERT_TRUE(server_->HardInit(parameters));
  EXPECT_FALSE(server_->created_desc.visible);
  EXPECT_TRUE(Only(GetTrace().Main(), "window.Show").empty());
}

TEST_F(GameServerStartTest, WindowFailureIsFatalAndStopsTheStart) {
  server_ = std::make_unique<TestGameServer>(&clock_);
  server_->fail_window = true;
  EXPECT_FALSE(server_->HardInit(TestParameters()));
  ASSERT_EQ(g_fatals.size(), 1u);
  EXPECT_EQ(g_fatals[0].category, "CreateWindow()");
  EXPECT_EQ(g_fatals[0].message, "Failed to Create Window.");
  EXPECT_EQ(g_fatals[0].function, "KtGameServer::_createWindowInHardInit1st");
  EXPECT_TRUE(Only(GetTrace().Main(), "factory.").empty());
  EXPECT_EQ(server_->video_thread(), nullptr);
}

// A size the settings ask for that no window can have: the window opens at
// the size index's size, with one warning naming the settings and the reason;
// the start goes on.
TEST_F(GameServerStartTest, AWindowTooLargeToMakeOpensAtTheDefaultSize) {
  server_ = std::make_unique<TestGameServer>(&clock_);
  server_->largest_window = 16384;
  KtGameServerParameters parameters = TestParameters();
  parameters.width = parameters.height = 20000;
  parameters.window_source = "./config.txt";
  bool started = false;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { started = server_->HardInit(parameters); });
  EXPECT_TRUE(started);
  EXPECT_TRUE(g_fatals.empty());
  EXPECT_EQ(server_->created_desc.client_width, 1920);
  EXPECT_EQ(server_->created_desc.client_height, 1080);
  // The first line; the test's fakes give other warnings after it.
  EXPECT_EQ(log.substr(0, log.find('\n')),
            "q7: warning: window: ./config.txt asks for a window of 20000 x 20000, which cannot be made (Window is too "
            "large.); it opens at 1920 x 1080");
  EXPECT_EQ(log.find("window:", log.find('\n')), std::string::npos) << log;
}

TEST_F(GameServerStartTest, StartOrder) {
  server_ = std::make_unique<TestGameServer>(&clock_);
  ASSERT_TRUE(server_->HardInit(TestParameters()));
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("window.Show", "file.prepare", "factory.graphic", "file.create", "factory.sound",
                          "factory.postprocess", "factory.pad", "factory.mouse", "factory.keyboard", "model.switch 0",
                          "env.create main packet",
                          "env.create thread packet", "env.create thread packet", "env.create thread packet",
                          "env.create thread packet", "env.create thread packet", "env.create thread packet",
                          "env.tables main 1 1 6", "env.bind main 1 0", "env.init main", "vrm.activate",
                          // Focus: the window is not the foreground window at start.
                          "pad.SetFocus 0", "mouse.SetFocus 0"));
  EXPECT_NE(KtDynamicPacketServer::GetInstance(), nullptr);
  EXPECT_NE(KtTaskServer::GetInstance(), nullptr);
  EXPECT_EQ(server_->frame_clock_state(), 1);
  EXPECT_EQ(server_->last_present_time(), NowUs());
  EXPECT_EQ(server_->GetParameters()->frame_memory_size, 0x40000u);
  EXPECT_STREQ(server_->main_packet()->name(), "main");
  EXPECT_STREQ(server_->video_packet()->name(), "video");
  for (int32_t i = 0; i < kKtGameServerWorkerCount; ++i) {
    EXPECT_STREQ(server_->worker_packet(i)->name(), "thread");
    EXPECT_EQ(server_->worker_packet(i)->chunk_size(), 0x10000);
  }
}

TEST_F(GameServerStartTest, MissingServersAreSkipped) {
  KtGetEngineServerFactories() = KtEngineServerFactories{};
  Start();
  ASSERT_TRUE(started_);
  Frame(0);
  Frame(1);
  EXPECT_EQ(server_->frame_counter(), 2);
  EXPECT_TRUE(Only(GetTrace().Video(), "video.gather").size() == 2);
}

TEST_F(GameServerStartTest, ModelSwitchAndDestroyOrder) {
  KtGameServerParameters parameters = TestParameters();
  parameters.model_renderer_switch = 1;
  server_ = std::make_unique<TestGameServer>(&clock_);
  ASSERT_TRUE(server_->HardInit(parameters));
  EXPECT_EQ(Only(GetTrace().Main(), "model.switch"), std::vector<std::string>{"model.switch 1"});
  GetTrace().Clear();
  server_.reset();
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("env.bind null 0 -1", "env.tables null 0 0 0", "env.destroy thread5", "env.destroy thread4",
                          "env.destroy thread3", "env.destroy thread2", "env.destroy thread1", "env.destroy thread0",
                          "env.destroy main", "post.delete", "graphic.delete"));
  EXPECT_EQ(KtDynamicPacketServer::GetInstance(), nullptr);
  EXPECT_EQ(KtTaskServer::GetInstance(), nullptr);
}

TEST_F(GameServerStartTest, ServersInstalledByOthersAreLeftAlone) {
  FakePadServer pad;
  KtGetEngineServers().pad = &pad;
  Start();
  EXPECT_TRUE(Only(GetTrace().Main(), "factory.pad").empty());
  server_.reset();
  EXPECT_EQ(KtGetEngineServers().pad, &pad);
  KtGetEngineServers().pad = nullptr;
}

TEST_F(GameServerStartTest, QuitFlagEndsTheGame) {
  struct Game : KtGame {
    void StartUp(const KtGameStartUpRecord&) override {}
    void Start() override {}
    void Frame() override {}
    void ShutDown() override {}
  } game;
  EXPECT_EQ(game.IsFinished(), 0);  // no game server yet
  Start();
  EXPECT_EQ(game.IsFinished(), 0);
  Send({platform::WindowMessageType::kDestroy});
  EXPECT_EQ(game.IsFinished(), 1);
  server_.reset();
  EXPECT_EQ(game.IsFinished(), 0);
}

TEST_F(GameServerStartTest, StartLogsTheServicesNobodyInstalled) {
  auto started_logs = [this] {
    const KtLogLevel saved = KtLogGetLevel();
    KtLogSetLevel(KtLogLevel::kWarning);
    ::testing::internal::CaptureStderr();
    Start();
    const std::string out = ::testing::internal::GetCapturedStderr();
    KtLogSetLevel(saved);
    server_.reset();
    std::string services;  // other warnings (heaps) are not this test's
    for (size_t at = out.find("service"); at != std::string::npos; at = out.find("service", at + 1))
      services += out.substr(at, out.find('\n', at) - at) + ";";
    return services;
  };
  EXPECT_EQ(started_logs(), "");  // every fake installed
  KtGetEngineServices().file = nullptr;
  KtGetEngineServices().text = nullptr;
  EXPECT_EQ(started_logs(), "service not installed: text;service not installed: file;");
  // The defaults stand in: the frame runs without them.
  Start();
  Frame();
  EXPECT_TRUE(Only(GetTrace().Main(), "file.").empty());
  EXPECT_TRUE(Only(GetTrace().Main(), "text.").empty());
}

TEST_F(GameServerStartTest, VideoThread) {
  Start();
  _ktGameServerVideoThread* video = server_->video_thread();
  ASSERT_NE(video, nullptr);
  EXPECT_STREQ(video->name(), "kt_game_server_video_thread");
  EXPECT_EQ(video->hook_type(), kKtThreadHookVideo);
  EXPECT_TRUE(video->started());
  EXPECT_EQ(video->IsReady(), 1);
  // The window thread's own start hook ran with type 1; the video thread's with type 2.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool video_hook = false, window_hook = false;
  while (!video_hook && std::chrono::steady_clock::now() < deadline) {
    for (auto [type, phase] : services_.render.Hooks()) {
      video_hook |= type == kKtThreadHookVideo && phase == 0;
      window_hook |= type == kKtThreadHookWindow && phase == 0;
    }
    if (!video_hook) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(video_hook);
  EXPECT_TRUE(window_hook);
}

TEST_F(GameServerStartTest, FramePlaysBackOnTheVideoThread) {
  Start();
  Frame();
  // The main environment's list first, then the six workers'.
  EXPECT_THAT(GetTrace().Video(), ElementsAre("graphic.VideoBegin", "video.attributes", "video.gather root 7 1234567",
                                              "video.execute", "graphic.VideoEnd"));
  EXPECT_EQ(server_->video_thread()->handed_root(), nullptr);
}

TEST_F(GameServerStartTest, DroppedFrameIsNotPlayedBack) {
  Start();
  server_->BeginFrame();
  server_->RequestDisplaySize(1280, 720);
  server_->EndFrame(0);
  server_->WaitVideoThread();
  EXPECT_THAT(GetTrace().Video(), ElementsAre("graphic.VideoBegin", "video.attributes", "graphic.VideoEnd"));
  GetTrace().Clear();
  Frame();
  EXPECT_EQ(Only(GetTrace().Video(), "video.gather").size(), 1u);
}

TEST_F(GameServerStartTest, ThreadThatNeverStartedPlaysBackOnTheCaller) {
  _ktGameServerVideoThread video;
  video.StartPlayback();  // nothing handed: no gather, and the thread stays ready
  EXPECT_EQ(video.IsReady(), 1);
  EXPECT_THAT(GetTrace().Main(), ElementsAre("video.attributes"));
}

}  // namespace
}  // namespace gs_test
