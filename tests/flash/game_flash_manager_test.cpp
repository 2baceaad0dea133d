// The flash manager as the game drives it: requests and queries on the logic
// thread, commands held by a poster until the "window frame" runs them, then
// the manager's update.
#include "flash/game_flash_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_slot.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_ui_item.h"
#include "flash/game_flash_ui_tag_item.h"
#include "flash/gx_flash_player.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "resource/resource_file.h"
#include "support/flash_file_builder.h"
#include "flash_manager_fixture.h"
#include "support/holding_poster.h"

namespace {

using q7test::CountingMovie;

class GameFlashManagerTest : public q7test::FlashManagerFixture {};

TEST_F(GameFlashManagerTest, RequestsClaimTheirSlotsAtOnceAndBuildAtTheWindowFrame) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  const int32_t a = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "a", -1);
  const int32_t b = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "b", -1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);  // the first is taken before either is built
  EXPECT_FALSE(manager_->IsLoaded(a));
  EXPECT_EQ(manager_->GetPlayer(a), nullptr);
  EXPECT_TRUE(manager_->IsPlayEnd(a));
  WindowFrame();
  ASSERT_TRUE(manager_->IsLoaded(a));
  ASSERT_TRUE(manager_->IsLoaded(b));
  EXPECT_STREQ(manager_->GetPlayer(b)->GetName(), "b");
  // A new player shows nothing until its first goto.
  EXPECT_TRUE(manager_->IsPlayEnd(a));

  // Refused requests: no slot, no data, a slot out of range, a path that starts with ".".
  EXPECT_EQ(manager_->LoadFromMemory(nullptr, 0, &textures_, nullptr, 0, "x", -1), -1);
  EXPECT_EQ(manager_->LoadFromMemory(image.data(), image.size(), nullptr, nullptr, 0, "x", -1), -1);
  EXPECT_EQ(manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "x", 400), -1);
  EXPECT_EQ(manager_->Load("./flash/a.ktc", 13, -1), -1);
  EXPECT_EQ(manager_->Load(std::string(256, 'a').c_str(), 13, -1), -1);
  EXPECT_EQ(manager_->CreateInstance(7, "x", -1), -1);  // no player there
  EXPECT_EQ(manager_->GetLiveCount(), 2);

  // Queries of slots out of range or never used.
  for (int32_t slot : {-1, 5, 400}) {
    EXPECT_FALSE(manager_->IsLoaded(slot)) << slot;
    EXPECT_TRUE(manager_->IsPlayEnd(slot)) << slot;
    EXPECT_EQ(manager_->GetCurrentFrame(slot), 0) << slot;
    EXPECT_EQ(manager_->GetHandle(slot), nullptr) << slot;
    EXPECT_EQ(manager_->GetTextureCount(slot), -1) << slot;
  }
}

// Window frames at 30 and 144 a second against 60 logic frames: each update
// hands the player the posted advances of the logic frames it drains (speed
// times their count), so movies run one frame per logic frame at speed 1.0.
// The handed amount is read back from the slot's 3D animation, which the
// update gives the same advance.
TEST_F(GameFlashManagerTest, EachUpdateHandsOnTheAdvancesOfTheLogicFramesItDrains) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  const uint8_t table[4] = {};  // any 3D table: the slot gets its animation
  struct Case {
    int32_t window_rate;
    float speed;
  };
  const Case cases[] = {{30, 1.0f}, {144, 1.0f}, {60, 1.0f}, {144, 2.0f}, {30, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_rate) + " window frames, speed " + std::to_string(c.speed));
    const int32_t slot = manager_->LoadFromMemory(image.data(), image.size(), &textures_, table, sizeof(table), "m", -1);
    WindowFrame();
    ASSERT_TRUE(manager_->IsLoaded(slot));
    const GameFlashAnime3D* anime = manager_->GetAnime3DTable(slot);
    ASSERT_NE(anime, nullptr);
    manager_->SetPlaySpeed(slot, c.speed);
    // Two seconds in ticks of 1/720 s: a logic frame posts at each 1/60, a
    // window frame runs what was posted before it.
    int32_t drained = 0;
    float total = 0.0f;
    for (int32_t tick = 1; tick <= 2 * 720; ++tick) {
      if (tick % 12 == 0) {
        manager_->PostAdvanceAll();
        ++drained;
      }
      if (tick % (720 / c.window_rate) == 0) {
        WindowFrame();
        EXPECT_FLOAT_EQ(anime->GetAdvance(), c.speed * float(drained)) << tick;
        total += anime->GetAdvance();
        drained = 0;
      }
    }
    EXPECT_FLOAT_EQ(total, 120.0f * c.speed);
    manager_->Release(slot);
    for (int32_t i = 0; i < 6; ++i) WindowFrame();
    EXPECT_EQ(manager_->GetHandle(slot), nullptr);
  }
}

// The frame's walks stop past the highest slot that ever held a record: a
// player in the last slot still gets its advances, its update and its free
// pass after release; the end only grows, so later walks still pass it.
TEST_F(GameFlashManagerTest, TheFrameWalksReachTheHighestSlotEverUsed) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  const uint8_t table[4] = {};  // a 3D table: the handed advance can be read back
  EXPECT_EQ(manager_->GetSlotEnd(), 0);
  const int32_t low = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "low", -1);
  EXPECT_EQ(manager_->GetSlotEnd(), low + 1);
  const int32_t top = GameFlashManager::kSlotCount - 1;
  ASSERT_EQ(manager_->LoadFromMemory(image.data(), image.size(), &textures_, table, sizeof(table), "top", top), top);
  EXPECT_EQ(manager_->GetSlotEnd(), top + 1);
  WindowFrame();
  ASSERT_TRUE(manager_->IsLoaded(top));
  manager_->PostAdvanceAll();
  manager_->PostAdvanceAll();
  WindowFrame();
  EXPECT_FLOAT_EQ(manager_->GetAnime3DTable(top)->GetAdvance(), 2.0f);
  manager_->Release(top);
  for (int32_t i = 0; i < 6; ++i) WindowFrame();
  EXPECT_EQ(manager_->GetHandle(top), nullptr);
  EXPECT_EQ(manager_->GetSlotEnd(), top + 1);
  EXPECT_TRUE(manager_->IsLoaded(low));
}

// Release from the logic thread: commands posted before the release run on
// the live player; the slot goes at the second update when it is drawn,
// at the sixth when it is not; a command that outlives it changes nothing.
TEST_F(GameFlashManagerTest, AReleasedSlotIsFreedOnlyAfterItsPostedCommandsRan) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  struct Case {
    bool drawn;
    int32_t freed_at_update;
  };
  for (const Case& c : {Case{false, 6}}) {
    SCOPED_TRACE(c.drawn ? "drawn" : "not drawn");
    const int32_t slot = Loaded(image);
    manager_->SetAlpha(slot, 0.5f);
    manager_->Release(slot);
    manager_->SetPriority(slot, 9);  // posted after the release, runs before the free
    ASSERT_NE(manager_->GetPlayer(slot), nullptr);
    EXPECT_FALSE(manager_->GetPlayer(slot)->IsReleased());  // not before the window frame
    poster_.RunAll();
    GxFlashPlayer* player = manager_->GetPlayer(slot);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsReleased());
    EXPECT_FLOAT_EQ(player->color[3], 0.5f);
    EXPECT_EQ(player->priority, 9);
    int32_t update = 0;
    while (manager_->GetPlayer(slot) != nullptr && update < 10) {
      manager_->Update();
      ++update;
      if (c.drawn && manager_->GetPlayer(slot) != nullptr) manager_->DrawSlot(slot, nullptr, 0.0f);
    }
    EXPECT_EQ(update, c.freed_at_update);
    EXPECT_EQ(manager_->GetHandle(slot), nullptr);
    EXPECT_EQ(manager_->FindFreeSlot(), slot);
  }
  // A command posted for a player that has gone by the time it runs is ignored.
  const int32_t slot = Loaded(image);
  manager_->Release(slot);
  poster_.RunAll();
  manager_->SetVisible(slot, 0);  // held
  for (int32_t i = 0; i < 6; ++i) manager_->Update();
  ASSERT_EQ(manager_->GetPlayer(slot), nullptr);
  poster_.RunAll();
  EXPECT_EQ(manager_->GetLiveCount(), 0);
}

// A frame's advances reach every live slot. A player the window thread lets
// go by itself (its slot reloaded from a file that does not exist) gets none
// any more, the slots beside it theirs; the next player built in its slot
// gets them again.
TEST_F(GameFlashManagerTest, APlayerLetGoByTheWindowThreadGetsNoAdvancesUntilANewOneIsBuilt) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  const uint8_t table[4] = {};  // the slot's 3D animation shows each update's advance
  const auto load = [&](int32_t slot) {
    slot = manager_->LoadFromMemory(image.data(), image.size(), &textures_, table, sizeof(table), "m", slot);
    WindowFrame();
    return slot;
  };
  const auto advance = [&](int32_t slot) {
    const GameFlashAnime3D* anime = manager_->GetAnime3DTable(slot);
    return anime != nullptr ? anime->GetAdvance() : -1.0f;
  };
  const int32_t before = load(-1), slot = load(-1), after = load(-1);
  manager_->SetPlaySpeed(after, 2.0f);
  LogicAndWindowFrame();
  EXPECT_FLOAT_EQ(advance(before), 1.0f);
  EXPECT_FLOAT_EQ(advance(slot), 1.0f);
  EXPECT_FLOAT_EQ(advance(after), 2.0f);

  ASSERT_EQ(manager_->Load("flash/no_such_screen.ktc", 13, slot), slot);
  WindowFrame();
  ASSERT_NE(manager_->GetPlayer(slot), nullptr);
  EXPECT_TRUE(manager_->GetPlayer(slot)->IsReleased());
  for (int32_t i = 0; i < 3; ++i) {
    LogicAndWindowFrame();
    EXPECT_FLOAT_EQ(advance(before), 1.0f) << i;
    EXPECT_FLOAT_EQ(advance(slot), 0.0f) << i;
    EXPECT_FLOAT_EQ(advance(after), 2.0f) << i;
  }

  ASSERT_EQ(load(slot), slot);
  ASSERT_NE(manager_->GetPlayer(slot), nullptr);
  EXPECT_FALSE(manager_->GetPlayer(slot)->IsReleased());
  LogicAndWindowFrame();
  EXPECT_FLOAT_EQ(advance(slot), 1.0f);
  EXPECT_FLOAT_EQ(advance(after), 2.0f);
}

TEST_F(GameFlashManagerTest, ReleaseOfASlotStillLoadingDoesNothing) {
  const std::vector<uint8_t>& image = Movie(CountingMovie());
  const int32_t slot = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "late", -1);
  manager_->Release(slot);  // no player yet: nothing is posted
  WindowFrame();
  for (int32_t i = 0; i < 6; ++i) WindowFrame();
  EXPECT_TRUE(manager_->IsLoaded(slot));
  ASSERT_NE(manager_->GetPlayer(slot), nullptr);
  EXPECT_FALSE(manager_->GetPlayer(slot)->IsReleased());
}

// A path whose file does not exist and damaged flash data both end the slot
// failed: seen by the game, never loaded, play "ended", and Release frees it.
TEST_F(GameFlashManagerTest, FailedSlotsAreSeenAndReleased) {
  const std::vector<uint8_t>& good = Movie(CountingMovie());
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
  std::vector<uint8_t> bad_count = good;
  bad_count[12] = 0xFF;  // the section count runs past the file
  struct Case {
    const char* what;
    std::function<int32_t()> request;
  };
  const Case cases[] = {
      {"missing file", [&] { return manager_->Load("flash/no_such_screen.ktc", 13, -1); }},
      {"truncated flash data",
       [&] { return manager_->LoadFromMemory(truncated.data(), truncated.size(), &textures_, nullptr, 0, "t", -1); }},
      {"damaged count",
       [&] { return manager_->LoadFromMemory(bad_count.data(), bad_count.size(), &textures_, nullptr, 0, "c", -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t slot = c.request();
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(manager_->IsFailed(slot));  // not known before the window frame
    WindowFrame();
    EXPECT_TRUE(manager_->IsFailed(slot));
    EXPECT_FALSE(manager_->IsLoaded(slot));
    EXPECT_TRUE(manager_->IsPlayEnd(slot));
    EXPECT_EQ(manager_->GetPlayer(slot), nullptr);
    EXPECT_EQ(manager_->GotoLabelName(slot, "fl_in", 1), 0);
    EXPECT_EQ(manager_->FindFreeSlot(), slot + 1);
    manager_->Release(slot);
    WindowFrame();
    EXPECT_EQ(manager_->GetHandle(slot), nullptr);
    EXPECT_FALSE(manager_->IsFailed(slot));
    EXPECT_EQ(manager_->FindFreeSlot(), slot);
  }
}

TEST_F(GameFlashManagerTest, InstancesShareTheSourcesDataAndHaveNoTextureList) {
  const int32_t source = Loaded(Movie(CountingMovie()));
  const int32_t instance = manager_->CreateInstance(source, "copy", -1);
  ASSERT_EQ(instance, source + 1);
  EXPECT_FALSE(manager_->IsLoaded(instance));
  WindowFrame();
  ASSERT_TRUE(manager_->IsLoaded(instance));
  EXPECT_NE(manager_->GetPlayer(instance), manager_->GetPlayer(source));
  EXPECT_EQ(manager_->GetPlayer(instance)->GetData(), manager_->GetPlayer(source)->GetData());
  EXPECT_EQ(manager_->GetTextureCount(instance), -1);
  EXPECT_EQ(manager_->GetTextureCount(source), 0);
  EXPECT_STREQ(manager_->GetPlayer(instance)->GetName(), "copy");
}

// A named child as the window thread last left it: asked on the logic
// thread, looked up by the window frame after the ask, answered from then on.
TEST_F(GameFlashManagerTest, AChildsPlaceBoundsAndColourAreAnsweredFromTheWindowFrameAfterTheAsk) {
  using namespace q7test;
  FlashFileBuilder builder;
  builder.AddShape({FlashQuad{.left = 0, .right = 40, .top = 0, .bottom = 10}});
  FlashTimeline holder{.character_id = 1, .depth_count = 1};
  holder.frames.push_back({"", {FlashPlaceObject2({.depth = 1, .kind = 5, .id = 2, .matrix = FlashTranslate(5, 6),
                                                   .color = FlashColorMultiply(1, 0.5f, 1, 1), .name = "kid"}),
                                FlashDoAction(FlashActions().Stop())}});
  FlashTimeline kid{.character_id = 2, .depth_count = 1};
  kid.frames.push_back({"", {FlashPlaceObject(1, 3, 0), FlashDoAction(FlashActions().Stop())}});
  builder.AddSprite(holder).AddSprite(kid).AddPlace(0).AddPlace(1);
  FlashTimeline main{.depth_count = 1};
  main.frames.push_back({"fl_in", {FlashPlaceObject2({.depth = 1, .kind = 5, .id = 1, .matrix = FlashMatrix(2, 2, 100, 200),
                                                 .color = FlashColorMultiply(0.5f, 1, 1, 1), .name = "holder"}),
                              FlashDoAction(FlashActions().Stop())}});
  builder.AddMain(main);
  const int32_t slot = Loaded(Movie(builder));
  ASSERT_EQ(manager_->GotoLabelName(slot, "fl_in", 1), 1);
  LogicAndWindowFrame();
  FlashChildState state;
  EXPECT_FALSE(manager_->GetChildState(slot, "kid", &state)) << "not watched before this ask";
  EXPECT_FALSE(manager_->GetChildState(slot, "nobody", &state));
  LogicAndWindowFrame();
  ASSERT_TRUE(manager_->GetChildState(slot, "kid", &state));
  EXPECT_FLOAT_EQ(state.position[0], 105.0f);
  EXPECT_FLOAT_EQ(state.position[1], 206.0f);
  EXPECT_FLOAT_EQ(state.size[0], 80.0f);  // the quad scaled by its parent
  EXPECT_FLOAT_EQ(state.size[1], 20.0f);
  EXPECT_FLOAT_EQ(state.color[0], 0.5f);
  EXPECT_FLOAT_EQ(state.color[1], 0.5f);
  EXPECT_FLOAT_EQ(state.color[2], 1.0f);
  EXPECT_FLOAT_EQ(state.color[3], 1.0f);
  EXPECT_FALSE(manager_->GetChildState(slot, "nobody", &state)) << "the player has no such child";
  EXPECT_FALSE(manager_->GetChildState(slot + 1, "kid", &state)) << "an unused slot";
  EXPECT_FALSE(manager_->GetChildState(slot, nullptr, &state));
}

// The logic thread goes on writing its text buffers while the window thread
// is frames behind: a posted text is the text as it was when it was set.
TEST_F(GameFlashManagerTest, DictionaryTextsArePostedAsCopies) {
  const int32_t slot = Loaded(Movie(CountingMovie()));
  manager_->CreateTextDictionary(slot, 4);
  char16_t line[16] = u"first";
  manager_->SetDictionaryText(slot, KtStringHash("line"), line);
  std::copy_n(u"second", 7, line);  // rewritten before the window frame runs
  WindowFrame();
  const DictionaryTagItem* dictionary = manager_->GetUiItem(slot)->GetDictionary();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(std::u16string(dictionary->Find(KtStringHash("line"))), u"first");
  manager_->SetDictionaryText(slot, KtStringHash("line"), line);
  WindowFrame();
  EXPECT_EQ(std::u16string(dictionary->Find(KtStringHash("line"))), u"second");
  manager_->SetDictionaryText(slot, KtStringHash("line"), nullptr);
  WindowFrame();
  EXPECT_EQ(dictionary->Find(KtStringHash("line")), nullptr);
}

}  // namespace
