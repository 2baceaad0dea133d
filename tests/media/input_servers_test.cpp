#include <gtest/gtest.h>

#include "media/key_set.h"
#include "media/keyboard.h"
#include "media/keyboard_server.h"
#include "media/mouse.h"
#include "media/mouse_server.h"
#include "media/movie_server.h"
#include "media/pad.h"
#include "media/pad_server.h"
#include "media/sound_server.h"

namespace {

// Every server is a weak singleton: the first one constructed wins, and
// destroying any instance clears the slot.
template <class T>
class MediaSingletonTest : public ::testing::Test {};
using MediaServers = ::testing::Types<KtPadServer, KtMouseServer, KtKeyboardServer, KtSoundServer, KtMovieServer>;
TYPED_TEST_SUITE(MediaSingletonTest, MediaServers);

TYPED_TEST(MediaSingletonTest, FirstWinsAnyDestructionClears) {
  ASSERT_EQ(TypeParam::GetInstance(), nullptr);
  auto* first = new TypeParam();
  auto* second = new TypeParam();
  EXPECT_EQ(TypeParam::GetInstance(), first);
  delete second;
  EXPECT_EQ(TypeParam::GetInstance(), nullptr);
  delete first;
  EXPECT_EQ(TypeParam::GetInstance(), nullptr);
}

TEST(PadServerTest, FocusIsStoredNegatedAsTheInactiveFlag) {
  KtPadServer server;
  EXPECT_EQ(server.inactive(), 0);
  const struct {
    int32_t focus;
    int32_t inactive;
  } cases[] = {{0, 1}, {1, 0}, {0, 1}, {-7, 0}, {2, 0}};
  for (const auto& c : cases) {
    server.SetFocus(c.focus);
    EXPECT_EQ(server.inactive(), c.inactive) << "focus " << c.focus;
  }
}

TEST(PadServerTest, RescanRequestIsServedByTheNextUpdate) {
  KtPadServer server;
  server.Update();
  EXPECT_EQ(server.rescan_requested(), 0);
  server.RequestRescan();
  server.RequestRescan();
  EXPECT_EQ(server.rescan_requested(), 1);
  server.Update();
  EXPECT_EQ(server.rescan_requested(), 0);
  EXPECT_EQ(server.rescan_failed(), 0);
}

TEST(PadTest, FourPadsKeepTheirIndexAndStartAtRest) {
  for (int32_t index = 0; index < kKtPadCount; ++index) {
    KtPad pad(index);
    EXPECT_EQ(pad.index(), index);
    EXPECT_EQ(pad.IsConnected(), 0);
    EXPECT_EQ(pad.held() | pad.trigger() | pad.release() | pad.repeat(), 0u);
    for (int32_t axis = -1; axis <= kKtPadAxisCount; ++axis) EXPECT_EQ(pad.axis(axis), 0.0f);
  }
}

TEST(MouseServerTest, DisplaySizeAndFocusComeFromTheGameServer) {
  KtMouseServer server;
  EXPECT_EQ(server.area_width(), 1920);
  EXPECT_EQ(server.area_height(), 1080);
  EXPECT_EQ(server.active(), 1);
  KtIMouseServer& as_interface = server;
  as_interface.SetDisplaySize(1280, 720);
  as_interface.SetFocus(0);
  EXPECT_EQ(server.area_width(), 1280);
  EXPECT_EQ(server.area_height(), 720);
  EXPECT_EQ(server.active(), 0);
  as_interface.Update();
  as_interface.EndFrame();
  EXPECT_EQ(server.buttons(), 0u);
  EXPECT_EQ(server.wheel(), 0);
}

TEST(MouseTest, StoresCursorSettingsAndEnable) {
  KtMouse mouse;
  EXPECT_EQ(mouse.IsEnabled(), 0);
  mouse.Enable(1);
  mouse.SetCursorSpeed(1.5f);
  mouse.SetHideCursorTime(3.0f);
  mouse.SetShowCursorLength(12.0f);
  EXPECT_EQ(mouse.IsEnabled(), 1);
  EXPECT_EQ(mouse.cursor_speed(), 1.5f);
  EXPECT_EQ(mouse.hide_cursor_time(), 3.0f);
  EXPECT_EQ(mouse.show_cursor_length(), 12.0f);
}

TEST(KeySetTest, KeyNumbersOneTo109MapToWordBits) {
  KtKeySet keys;
  for (int32_t key : {0, -1, 110, 128}) {
    keys.Set(key);
    EXPECT_FALSE(keys.Test(key)) << key;
  }
  EXPECT_TRUE(keys.IsEmpty());
  keys.Set(1);
  keys.Set(32);
  keys.Set(109);
  EXPECT_EQ(keys.words[0], 0x2u);
  EXPECT_EQ(keys.words[1], 0x1u);
  EXPECT_EQ(keys.words[3], 1u << (109 - 96));
  EXPECT_TRUE(keys.Test(109));
  keys.Clear();
  EXPECT_TRUE(keys.IsEmpty());
}

TEST(KeyboardTest, KeyboardsJoinTheServerInOrderAndLeaveWhenDestroyed) {
  KtKeyboard before;  // no server yet: stays alone
  EXPECT_EQ(before.server(), nullptr);
  KtKeyboardServer server;
  auto* a = new KtKeyboard();
  auto* b = new KtKeyboard();
  auto* c = new KtKeyboard();
  EXPECT_EQ(server.count(), 3);
  EXPECT_EQ(server.first(), a);
  EXPECT_EQ(server.last(), c);
  EXPECT_EQ(a->next(), b);
  EXPECT_EQ(c->previous(), b);
  delete b;
  EXPECT_EQ(server.count(), 2);
  EXPECT_EQ(a->next(), c);
  EXPECT_EQ(c->previous(), a);
  delete a;
  delete c;
  EXPECT_EQ(server.count(), 0);
  EXPECT_EQ(server.first(), nullptr);
  EXPECT_EQ(server.last(), nullptr);
}

TEST(KeyboardTest, UpdateHandsEveryKeyboardTheEmptySet) {
  KtKeyboardServer server;
  KtKeyboard keyboard;
  KtKeySet held;
  held.Set(11);
  keyboard.Update(held);  // as if a key had been down the frame before
  EXPECT_TRUE(keyboard.IsPressed(11));
  server.Update();
  EXPECT_TRUE(server.keys().IsEmpty());
  EXPECT_TRUE(keyboard.held().IsEmpty());
  EXPECT_FALSE(keyboard.IsPressed(11));
  EXPECT_TRUE(keyboard.IsReleased(11));
}

TEST(KeyboardTest, ServerDestroyedFirstLeavesItsKeyboardsUnlinked) {
  auto* server = new KtKeyboardServer();
  KtKeyboard keyboard;
  EXPECT_EQ(keyboard.server(), server);
  delete server;
  EXPECT_EQ(keyboard.server(), nullptr);
}

TEST(SoundServerTest, KeepsItsVolumeAndStepsQuietly) {
  KtSoundServer server(0.5f);
  KtISoundServer& as_interface = server;
  as_interface.Update();
  as_interface.SecondStep();
  EXPECT_FALSE(as_interface.HasCriticalOutputFailure());
  EXPECT_EQ(server.master_volume(), 0.5f);
  KtSoundServer default_volume;
  EXPECT_EQ(default_volume.master_volume(), 1.0f);
}

}  // namespace
