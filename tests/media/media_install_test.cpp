#include "media/media_install.h"

#include <gtest/gtest.h>

#include "kernel/engine_servers.h"
#include "kernel/game_server.h"
#include "media/keyboard_server.h"
#include "media/mouse_server.h"
#include "media/pad_server.h"
#include "media/sound_server.h"
#include "support/scoped_engine_globals.h"

namespace {

class MediaInstallTest : public ::testing::Test {
 protected:
  ScopedEngineGlobals globals_{/*clear=*/true};
};

TEST_F(MediaInstallTest, RegistersOnlyTheInputAndSoundFactories) {
  KtMediaInstall();
  const KtEngineServerFactories& factories = KtGetEngineServerFactories();
  EXPECT_NE(factories.pad, nullptr);
  EXPECT_NE(factories.mouse, nullptr);
  EXPECT_NE(factories.keyboard, nullptr);
  EXPECT_NE(factories.sound, nullptr);
  EXPECT_EQ(factories.graphic, nullptr);
  EXPECT_EQ(factories.postprocess, nullptr);
}

TEST_F(MediaInstallTest, FactoriesMakeTheSingletonsAndPutThemInForceUntilDeleted) {
  KtMediaInstall();
  KtEngineServerFactories& factories = KtGetEngineServerFactories();
  KtEngineServers& servers = KtGetEngineServers();
  KtGameServerParameters parameters;
  parameters.sound_server_setting = 0.75f;

  KtIPadServer* pad = factories.pad(parameters);
  KtIMouseServer* mouse = factories.mouse(parameters);
  KtIKeyboardServer* keyboard = factories.keyboard(parameters);
  KtISoundServer* sound = factories.sound(parameters);
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(mouse, nullptr);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_NE(sound, nullptr);

  EXPECT_EQ(servers.pad, pad);
  EXPECT_EQ(servers.mouse, mouse);
  EXPECT_EQ(servers.keyboard, keyboard);
  EXPECT_EQ(servers.sound, sound);
  EXPECT_EQ(static_cast<KtIPadServer*>(KtPadServer::GetInstance()), pad);
  EXPECT_EQ(static_cast<KtIMouseServer*>(KtMouseServer::GetInstance()), mouse);
  EXPECT_EQ(static_cast<KtIKeyboardServer*>(KtKeyboardServer::GetInstance()), keyboard);
  EXPECT_EQ(static_cast<KtISoundServer*>(KtSoundServer::GetInstance()), sound);
  EXPECT_EQ(KtSoundServer::GetInstance()->master_volume(), 0.75f);
  EXPECT_FALSE(sound->HasCriticalOutputFailure());

  // Deleting through the interface (as the game server does) clears both the
  // singleton and the registry slot.
  delete pad;
  delete mouse;
  KtKeyboardServer::DeleteInstance();
  KtSoundServer::DeleteInstance();
  EXPECT_EQ(servers.pad, nullptr);
  EXPECT_EQ(servers.mouse, nullptr);
  EXPECT_EQ(servers.keyboard, nullptr);
  EXPECT_EQ(servers.sound, nullptr);
  EXPECT_EQ(KtPadServer::GetInstance(), nullptr);
  EXPECT_EQ(KtMouseServer::GetInstance(), nullptr);
  EXPECT_EQ(KtKeyboardServer::GetInstance(), nullptr);
  EXPECT_EQ(KtSoundServer::GetInstance(), nullptr);
}

TEST_F(MediaInstallTest, DeletingAServerThatIsNotInForceLeavesTheRegistryAlone) {
  KtPadServer registered;
  KtGetEngineServers().pad = &registered;
  { KtPadServer other; }
  EXPECT_EQ(KtGetEngineServers().pad, &registered);
}

}  // namespace
