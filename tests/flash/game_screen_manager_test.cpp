// The screen composition: which elements of the 2D managers enter the
// frame's draw list, the priority sort, and what each 2D layer and 3D
// pass records (font sprites and font items drawn for real into the
// window thread's environment; map sprites through a fake of their seam).
#include "flash/game_screen_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "flash/game_particle_manager.h"
#include "flash/game_particle_root.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "kernel/task_server.h"
#include "support/font_fixture.h"
#include "support/holding_poster.h"
#include "support/scoped_engine_globals.h"
#include "text/game_font_item.h"
#include "text/game_font_manager.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"
#include "text/text_install.h"
#include "text/text_state.h"

namespace {

using Entry = GameScreenManager::Entry;

std::vector<int32_t> Slots(const std::vector<Entry>& entries) {
  std::vector<int32_t> slots;
  for (const Entry& e : entries) slots.push_back(e.slot);
  return slots;
}

// Slot i gets priorities[i] and sequences[i] (0 where none is given).
std::vector<Entry> ByPriority(const std::vector<int32_t>& priorities, const std::vector<uint64_t>& sequences = {}) {
  std::vector<Entry> entries;
  for (int32_t i = 0; i < static_cast<int32_t>(priorities.size()); ++i)
    entries.push_back(Entry{GameScreenManager::kFlash, i, 0, priorities[i], 0,
                            i < static_cast<int32_t>(sequences.size()) ? sequences[i] : 0});
  return entries;
}

TEST(GameScreenManagerSort, AscendingAndEqualPrioritiesInRequestOrder) {
  struct Case {
    const char* what;
    std::vector<int32_t> priorities;
    std::vector<uint64_t> sequences;
    std::vector<int32_t> slots;  // the order the sort leaves
  };
  const Case cases[] = {
      // A sprite (4) collected before two flash players (5, 3): 3, 4, 5.
      {"sprite between two players", {4, 5, 3}, {}, {2, 0, 1}},
      // A quicksort would swap the first 5 behind the second; the order collected holds.
      {"equal priorities keep their order", {5, 3, 5, 4}, {}, {1, 3, 0, 2}},
      // Three pieces of one priority asked for in the order 1, 2, 0 (a reused
      // lower slot came last): the last asked for draws on top.
      {"equal priorities by request", {7, 7, 7}, {3, 1, 2}, {1, 2, 0}},
      {"request order only among equals", {9, 2, 9}, {5, 9, 1}, {1, 2, 0}},
      {"one entry", {9}, {}, {0}},
      {"already sorted", {1, 2, 3}, {}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<Entry> entries = ByPriority(c.priorities, c.sequences);
    GameScreenManager::SortByPriority(entries.data(), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(Slots(entries), c.slots) << c.what;
  }

  // Random lists (many equal keys, a few sequences) and the sources' full
  // 1,780 slots in falling order: ascending by priority, then sequence, then
  // the order collected.
  std::mt19937 random(7);
  for (int32_t size : {2, 17, 300, 1780}) {
    std::vector<int32_t> priorities(size);
    std::vector<uint64_t> sequences(size);
    for (int32_t i = 0; i < size; ++i) {
      priorities[i] = size == 1780 ? size - i : int32_t(random() % 6) - 2;
      sequences[i] = random() % 4;
    }
    std::vector<Entry> entries = ByPriority(priorities, sequences);
    GameScreenManager::SortByPriority(entries.data(), size);
    for (int32_t i = 1; i < size; ++i) {
      const Entry& a = entries[i - 1];
      const Entry& b = entries[i];
      ASSERT_TRUE(a.priority < b.priority || (a.priority == b.priority && a.sequence < b.sequence) ||
                  (a.priority == b.priority && a.sequence == b.sequence && a.slot < b.slot))
          << size << " at " << i;
    }
  }
}

TEST(GameScreenManagerLayers, WildcardLayersAndPauseIndexes) {
  struct Case {
    int32_t entry_layer, layer;
    bool drawn;
  };
  const Case cases[] = {{30, 0, true},   {30, 2, true},   {30, 10, false}, {31, 12, true}, {31, 2, false},
                        {32, 21, true},  {32, 30, false}, {-1, -1, true},  {-1, -2, false}, {5, 5, true},
                        {0, 30, false}};
  for (const Case& c : cases)
    EXPECT_EQ(GameScreenManager::LayerMatches(c.entry_layer, c.layer), c.drawn) << c.entry_layer << " " << c.layer;
  const int32_t codes[] = {0, 1, 2, 10, 11, 12, 20, 21, 22, -1, -2};
  for (int32_t index = 0; index < 11; ++index) EXPECT_EQ(GameScreenManager::LayerCodeOfIndex(index), codes[index]);
  EXPECT_EQ(GameScreenManager::LayerCodeOfIndex(11), GameScreenManager::kNoLayer);
  EXPECT_EQ(GameScreenManager::LayerCodeOfIndex(-1), GameScreenManager::kNoLayer);
}

// Map sprites seen through their seam: fixed items, draws and updates recorded.
class FakeMapSprites final : public GameScreenMapSprites {
 public:
  struct Sprite {
    int32_t slot;
    GameScreenItem item;
  };
  bool GetScreenItem(int32_t slot, GameScreenItem* item) override {
    for (const Sprite& s : sprites)
      if (s.slot == slot) return *item = s.item, true;
    return false;
  }
  void Update() override { ++updates; }
  void Draw(int32_t slot, KtPassNode* node, float) override { draws.push_back({slot, node}); }

  std::vector<Sprite> sprites;
  std::vector<std::pair<int32_t, KtPassNode*>> draws;
  int32_t updates = 0;
};

// The window thread as the composition sees it: a task root, an environment
// with frame memory bound to the thread, the text printer started with a grid
// font in slot 0 (cells 20 x 46), and the font and particle managers.
class GameScreenManagerTest : public ::testing::Test {
 protected:
  GameScreenManagerTest() : pool_(1 << 22), packet_("main", 0x10000), env_("main", &packet_) {}

  void SetUp() override {
    KtTextInstall();
    KtGetHardwareLayerModules()[8].HardInit();  // "Font": the text states
    KtGraphicBindThread(&env_, &packet_, 0);
    font_ = std::make_unique<q7test::FontFixture>(0, q7test::FontFixtureGrid(u"ABC 0123456789", 20, 46), 512, 128);
    ASSERT_TRUE(font_->ok());
    env_.BeginFrame();
    root_ = new KtTask(&tasks_, "TaskRoot");
    screen_ = GameScreenManager::Create(root_);
    ASSERT_NE(screen_, nullptr);
    fonts_ = GameFontManager::Create();
    font_sprites_ = GameFontSpriteManager::Create();
    particles_ = GameParticleManager::Create();
  }
  void TearDown() override {
    KtSetWindowCommandPoster(nullptr);
    GameScreenManager::SetMapSprites(nullptr);
    if (root_ != nullptr) root_->DestroyNow();
    GameParticleManager::Destroy();
    GameFontSpriteManager::Destroy();
    GameFontManager::Destroy();
    env_.EndFrame();
    font_.reset();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }

  // A visible font sprite "A" at x on a layer with a priority; its glyph's
  // quad starts at x - 10 (anchor 4: centred on the 20-wide cell).
  int32_t FontSprite(float x, int32_t layer, int32_t priority, int32_t draw_3d = 0) {
    const int32_t slot = font_sprites_->Create(u"A", nullptr, -1, 0, "s", -1);
    GameFontSprite* s = font_sprites_->GetSprite(slot);
    s->visible = 1;
    s->position[0] = x;
    s->position[1] = 100.0f;
    s->camera = layer;
    s->priority = priority;
    s->draw_3d = draw_3d;
    return slot;
  }
  int32_t FontItem(int32_t priority, const char16_t* text) {
    const int32_t slot = fonts_->CreateFontItemFlash();
    GameFontItemFlash* item = fonts_->GetFontItemFlash(slot);
    item->SetText(text);
    item->SetPriority(priority);
    return slot;
  }
  // The commands recorded since `first`, in order.
  std::vector<const KtDrawCommand*> Commands(int32_t first) const {
    std::vector<const KtDrawCommand*> commands;
    int32_t i = 0;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next, ++i)
      if (i >= first) commands.push_back(c);
    return commands;
  }
  // The virtual-screen x of each command's first vertex (recorded in clip space).
  std::vector<float> DrawnX(int32_t first) const {
    std::vector<float> xs;
    for (const KtDrawCommand* c : Commands(first))
      xs.push_back(std::round((static_cast<const float*>(c->pipeline->streams[0]->data)[0] + 1.0f) * 960.0f));
    return xs;
  }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (int32_t i = 0; i < screen_->entry_count(); ++i) {
      const Entry& e = screen_->entry(i);
      kinds.push_back(std::to_string(e.kind) + ":" + std::to_string(e.slot) + " layer " + std::to_string(e.layer) +
                      (e.draw_3d != 0 ? " 3d" : ""));
    }
    return kinds;
  }
  KtPassNode* Node(int32_t pass) { return env_.GetPassNode(pass); }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtDynamicPacketServer pool_;
  KtDynamicPacket packet_;
  KtEnv env_;
  std::unique_ptr<q7test::FontFixture> font_;
  KtTaskServer tasks_;
  KtTask* root_ = nullptr;
  GameScreenManager* screen_ = nullptr;
  GameFontManager* fonts_ = nullptr;
  GameFontSpriteManager* font_sprites_ = nullptr;
  GameParticleManager* particles_ = nullptr;
};

TEST_F(GameScreenManagerTest, OneTaskUnderTheRoot) {
  EXPECT_EQ(GameScreenManager::Create(root_), screen_);
  EXPECT_EQ(GameScreenManager::GetInstance(), screen_);
  EXPECT_EQ(screen_->GetParent(), root_);
  EXPECT_STREQ(screen_->GetName(), "GameScreenManager");
}

TEST_F(GameScreenManagerTest, TheListTakesEachSourcesShownElementsInKindOrder) {
  FakeMapSprites map;
  map.sprites = {{4, GameScreenItem{22, 1, 1}}};  // map sprites never draw in 3D
  GameScreenManager::SetMapSprites(&map);
  const int32_t hidden_item = FontItem(0, u"A");
  fonts_->GetFontItemFlash(hidden_item)->SetVisible(false);
  const int32_t item = FontItem(0, u"B");
  const int32_t sprite = FontSprite(100.0f, 31, 0, 1);
  const int32_t idle = particles_->CreateRoot(8, "idle", -1);
  const int32_t active = particles_->CreateRoot(8, "active", -1);
  particles_->GetParticle(active)->active = 1;
  particles_->GetParticle(active)->layer = 20;

  screen_->BuildDrawList();
  (void)idle;
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"3:" + std::to_string(item) + " layer -2",
                                               "4:" + std::to_string(sprite) + " layer 31 3d",
                                               "5:" + std::to_string(active) + " layer 20 3d", "6:4 layer 22"}));
  EXPECT_EQ(screen_->built_frames(), 1);
  // Each frame's list is built anew.
  particles_->GetParticle(active)->active = 0;
  screen_->BuildDrawList();
  EXPECT_EQ(screen_->entry_count(), 3);
}

TEST_F(GameScreenManagerTest, ALayerDrawsItsElementsByPriorityAndLayer30InEveryView) {
  FontSprite(500.0f, 0, 5);
  FontSprite(300.0f, 0, 3);
  FontSprite(400.0f, 30, 4);  // any view's DISP layer
  FontSprite(900.0f, 10, 0);  // another layer
  FontSprite(800.0f, 0, 1, 1);  // 3D: never in a 2D layer
  screen_->BuildDrawList();

  struct Case {
    int32_t layer;
    std::vector<float> xs;
  };
  const Case cases[] = {{0, {290.0f, 390.0f, 490.0f}}, {1, {390.0f}}, {2, {390.0f}}, {10, {890.0f}}, {11, {}}};
  for (const Case& c : cases) {
    const int32_t first = env_.commands().count;
    screen_->Draw2D(Node(kKtPassRender), c.layer, 0.0f);
    EXPECT_EQ(DrawnX(first), c.xs) << c.layer;
  }
  for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next)
    EXPECT_EQ(c->node, Node(kKtPassRender));
  const int32_t before = env_.commands().count;
  screen_->Draw2D(nullptr, 0, 0.0f);  // no node: nothing
  EXPECT_EQ(env_.commands().count, before);
}

// Each item's flush records a shadow and a glyph command; a font sprite
// between two items (priorities 1, 2, 3) closes the first batch, so its quad
// lands between the two items' commands instead of before both.
TEST_F(GameScreenManagerTest, RunsOfFontItemsPrintInOneBatchEach) {
  struct Case {
    const char* what;
    bool sprite_between;
    std::vector<bool> sprite_at;  // which commands are the sprite's
  };
  const Case cases[] = {{"two items in a row", false, {false, false, false, false}},
                        {"item, sprite, item", true, {false, false, true, false, false}}};
  for (const Case& c : cases) {
    fonts_->DeleteAllFontItemFlash();
    font_sprites_->ReleaseAll();
    for (int32_t pass = 0; pass < 6; ++pass) font_sprites_->Update();
    FontItem(1, u"A");
    FontItem(3, u"B");
    if (c.sprite_between) FontSprite(500.0f, -2, 2);
    screen_->BuildDrawList();
    const int32_t first = env_.commands().count;
    const KtTextState* text = KtTextGetCurrentState();
    const int32_t depth = text->state_stack.count;
    screen_->Draw2D(Node(kKtPassRender), -2, 0.0f);
    std::vector<bool> sprite_at;
    for (float x : DrawnX(first)) sprite_at.push_back(x == 490.0f);
    EXPECT_EQ(sprite_at, c.sprite_at) << c.what;
    EXPECT_EQ(text->user_queue.count, 0) << c.what;  // every batch was flushed...
    EXPECT_EQ(text->state_stack.count, depth) << c.what;  // ...and ended
  }
}

TEST_F(GameScreenManagerTest, The3DPassesDrawTheCurrentViewsLayer) {
  KtPassNode* opaq = Node(kKtPassRender);
  KtPassNode* ui = Node(kKtPassDisplay);
  screen_->SetCurrentView(1, opaq, ui);
  screen_->BuildDrawList();
  screen_->PrePhase3(17);  // no elements: nothing is drawn
  EXPECT_EQ(env_.commands().count, 0);

  FontSprite(100.0f, 1, 0, 1);   // view 1's 3DUI
  FontSprite(200.0f, 21, 0, 1);  // view 1's OPAQ
  FontSprite(300.0f, 30, 0, 1);  // any view's 3DUI
  FontSprite(400.0f, 1, 0, 0);   // 2D only
  screen_->BuildDrawList();
  struct Case {
    int32_t pass;
    KtPassNode* node;
    int32_t commands;
  };
  const Case cases[] = {{17, ui, 2}, {2, opaq, 1}, {3, nullptr, 0}};
  for (const Case& c : cases) {
    const int32_t first = env_.commands().count;
    screen_->PrePhase3(c.pass);
    int32_t i = 0, drawn = 0;
    for (const KtDrawCommand* cmd = env_.commands().first; cmd != nullptr; cmd = cmd->next, ++i) {
      if (i < first) continue;
      ++drawn;
      EXPECT_EQ(cmd->node, c.node) << c.pass;
    }
    EXPECT_EQ(drawn, c.commands) << c.pass;
  }
  screen_->SetCurrentView(0, nullptr, nullptr);  // no node: nothing
  const int32_t before = env_.commands().count;
  screen_->PrePhase3(17);
  EXPECT_EQ(env_.commands().count, before);
}

TEST_F(GameScreenManagerTest, MapSpritesAreDrawnAndUpdatedThroughTheirSeam) {
  FakeMapSprites map;
  map.sprites = {{3, GameScreenItem{-1, 9, 0}}, {1, GameScreenItem{-1, 2, 0}}, {7, GameScreenItem{0, 0, 0}}};
  GameScreenManager::SetMapSprites(&map);
  screen_->BuildDrawList();
  screen_->Draw2D(Node(kKtPassDisplay), -1, 0.0f);
  ASSERT_EQ(map.draws.size(), 2u);
  EXPECT_EQ(map.draws[0].first, 1);
  EXPECT_EQ(map.draws[1].first, 3);
  EXPECT_EQ(map.draws[1].second, Node(kKtPassDisplay));
  tasks_.RunPhase2();
  EXPECT_EQ(map.updates, 1);
}

TEST_F(GameScreenManagerTest, ALayerPauseIsPostedOnceAndReachesEveryManager) {
  const int32_t on_integrate = font_sprites_->Create(u"A", nullptr, -1, 1, "a", -1);
  const int32_t on_view0 = font_sprites_->Create(u"A", nullptr, -1, 1, "b", -1);
  font_sprites_->GetSprite(on_integrate)->camera = -1;
  font_sprites_->GetSprite(on_view0)->camera = 0;
  const int32_t root = particles_->CreateRoot(8, "p", -1);
  particles_->GetParticle(root)->layer = -1;
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);

  screen_->SetLayerPaused(9, 1);  // index 9: layer -1
  screen_->SetLayerPaused(9, 1);  // the same value again: nothing posted
  screen_->SetLayerPaused(11, 1);  // no such index
  EXPECT_EQ(poster.size(), 1u);
  EXPECT_EQ(font_sprites_->GetAnime(on_integrate)->paused, 0);  // not before the window frame
  poster.RunAll();
  EXPECT_EQ(font_sprites_->GetAnime(on_integrate)->paused, 1);
  EXPECT_EQ(font_sprites_->GetAnime(on_view0)->paused, 0);
  EXPECT_EQ(particles_->GetParticle(root)->paused, 1);

  screen_->SetLayerPaused(9, 0);
  screen_->SetLayerPaused(0, 0);  // already 0 from the start
  EXPECT_EQ(poster.size(), 1u);
  poster.RunAll();
  EXPECT_EQ(font_sprites_->GetAnime(on_integrate)->paused, 0);
}

}  // namespace
