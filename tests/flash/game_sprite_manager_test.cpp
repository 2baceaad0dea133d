// The sprite manager as the game drives it: slots, posted setters that take
// effect at the next window frame, release after five updates, copies,
// sprites from resource files and packages, layer pause.
#include "flash/game_sprite_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/package_manager.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_anime.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "sprite_test_host.h"
#include "support/resident_fixture.h"

namespace {

using GameSpriteManagerTest = SpriteTest;

TEST_F(GameSpriteManagerTest, SlotsAreTakenLowestFirstAndBadSlotsAreRefused) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  EXPECT_EQ(manager_->CreateFromTexture(red, 0, "a", -1), 0);
  EXPECT_EQ(manager_->Load(0, nullptr, -1), 1);
  EXPECT_STREQ(manager_->GetSprite(1)->name, "Name Unknown");
  EXPECT_EQ(manager_->GetSprite(1)->slot, 1);
  EXPECT_EQ(manager_->CreateFromTexture(red, 1, "b", 7), 7);
  EXPECT_NE(manager_->GetSpriteAnime(7), nullptr);
  EXPECT_EQ(manager_->GetSpriteAnime(0), nullptr);
  EXPECT_EQ(manager_->FindFreeSlot(), 2);
  EXPECT_EQ(manager_->GetLiveCount(), 3);

  // Out of range, null sources: nothing made, nothing touched.
  for (int32_t slot : {-2, 1000, 5000}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(manager_->CreateFromTexture(red, 0, "x", slot), -1);
    EXPECT_EQ(manager_->CreateFromResource(nullptr, 0, "x", slot), -1);
    EXPECT_EQ(manager_->Load(0, "x", slot), -1);
    EXPECT_EQ(manager_->LoadFromPackage("p.ktc", 0, 13, slot), -1);
    EXPECT_EQ(manager_->Copy(0, 0, 0, slot), -1);
    EXPECT_EQ(manager_->GetSprite(slot), nullptr);
    EXPECT_EQ(manager_->IsReady(slot), 1);
    manager_->Release(slot);
    manager_->DeleteSlot(slot);
  }
  EXPECT_EQ(manager_->CreateFromTexture(nullptr, 0, "x", -1), -1);
  EXPECT_EQ(manager_->CreateFromResource(nullptr, 0, "x", -1), -1);
  EXPECT_EQ(manager_->Copy(-1, 0, 0, -1), -1);
  EXPECT_EQ(manager_->Copy(500, 0, 0, -1), -1);  // a free source
  EXPECT_EQ(manager_->GetLiveCount(), 3);

  // All 1000 in use: -1.
  while (manager_->FindFreeSlot() != -1) ASSERT_NE(manager_->Load(0, "fill", -1), -1);
  EXPECT_EQ(manager_->Load(0, "one more", -1), -1);
  EXPECT_EQ(manager_->CreateFromTexture(red, 0, "one more", -1), -1);
  EXPECT_EQ(manager_->GetLiveCount(), GameSpriteManager::kSlotCount);
}

TEST_F(GameSpriteManagerTest, PostedSettersTakeEffectAtTheNextWindowFrame) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  struct Case {
    const char* what;
    std::function<void(GameSprite*)> set;
    std::function<bool(const GameSprite&)> applied;
  };
  const Case cases[] = {
      {"position", [](GameSprite* s) { s->SetPosition(10, 20); },
       [](const GameSprite& s) { return s.position.x == 10 && s.position.y == 20 && s.position.w == 1; }},
      {"colour of every corner", [](GameSprite* s) { s->SetColor(-1, 0.5f, 0.25f, 0.125f, 0.75f); },
       [](const GameSprite& s) {
         for (const auto& c : s.colors)
           if (c[0] != 0.5f || c[1] != 0.25f || c[2] != 0.125f || c[3] != 0.75f) return false;
         return true;
       }},
      {"colour of the bottom-left corner only", [](GameSprite* s) { s->SetColor(2, 0, 0, 0, 0); },
       [](const GameSprite& s) {
         return s.colors[2][0] == 0 && s.colors[2][3] == 0 && s.colors[0][0] == 1 && s.colors[1][0] == 1 &&
                s.colors[3][0] == 1;
       }},
      {"packed colour: red in the lowest byte", [](GameSprite* s) { s->SetColorPacked(0, 0xFF000033u); },
       [](const GameSprite& s) { return s.colors[0][0] == 0.2f && s.colors[0][2] == 0 && s.colors[0][3] == 1; }},
      {"alpha", [](GameSprite* s) { s->SetAlpha(0.5f); }, [](const GameSprite& s) { return s.alpha == 0.5f; }},
      {"layer and priority", [](GameSprite* s) { s->SetLayer(4), s->SetPriority(9); },
       [](const GameSprite& s) { return s.layer == 4 && s.priority == 9; }},
      {"texture, then fitted", [red](GameSprite* s) { s->SetTexture(red), s->FitToTexture(); },
       [red](const GameSprite& s) {
         return s.own_texture == red && s.size[0] == 2 && s.size[1] == 2 && s.uv[1][0] == 1 && s.uv[1][1] == 1;
       }},
      {"parent scale sets x and y", [](GameSprite* s) { s->SetParentScale(3); },
       [](const GameSprite& s) { return s.parent_scale.x == 3 && s.parent_scale.y == 3 && s.parent_scale.z == 1; }},
      {"release after draw clears drawn once", [](GameSprite* s) { s->drawn_once = 1, s->SetReleaseAfterDraw(1); },
       [](const GameSprite& s) { return s.release_after_draw == 1 && s.drawn_once == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t slot = manager_->Load(0, "setters", -1);
    GameSprite* sprite = manager_->GetSprite(slot);
    c.set(sprite);
    EXPECT_FALSE(c.applied(*sprite));  // held until the window frame
    WindowFrame();
    EXPECT_TRUE(c.applied(*sprite));
    manager_->DeleteSlot(slot);
  }

  // Indices outside the corners, pairs and vertices post nothing.
  GameSprite* sprite = manager_->GetSprite(manager_->Load(0, "bad indices", -1));
  sprite->SetColor(4, 0, 0, 0, 0);
  sprite->SetUV(4, 1, 1);
  sprite->SetUV(-1, 1, 1);
  sprite->SetVertexPosition(4, 1, 1);
  EXPECT_EQ(poster_.size(), 0u);
}

TEST_F(GameSpriteManagerTest, AReleasedSpriteStaysFiveUpdatesUndrawnThenItsSlotIsFree) {
  GameSprite* sprite = Sprite(nullptr, 10, 10);
  const int32_t slot = sprite->slot;
  WindowFrame();
  GameScreenItem item;
  EXPECT_TRUE(manager_->GetScreenItem(slot, &item));
  manager_->Release(slot);
  EXPECT_FALSE(manager_->GetScreenItem(slot, &item));
  for (int32_t update = 1; update <= GameSpriteManager::kReleaseDelay; ++update) {
    WindowFrame();
    ASSERT_EQ(manager_->GetSprite(slot), sprite) << update;
    EXPECT_EQ(sprite->frames_since_release, update);
    sprite->Draw(&env_, env_.GetPassNode(kKtPassRender), 0.0f);
  }
  EXPECT_TRUE(Commands().empty());  // released: never drawn
  WindowFrame();
  EXPECT_EQ(manager_->GetSprite(slot), nullptr);
  EXPECT_EQ(manager_->GetSlot(slot), nullptr);
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_EQ(manager_->FindFreeSlot(), slot);
}

TEST_F(GameSpriteManagerTest, ReleaseAfterDrawDrawsOnceThenReleases) {
  GameSprite* sprite = Sprite(nullptr, 10, 10);
  sprite->SetReleaseAfterDraw(1);
  WindowFrame();
  for (int32_t frame = 0; frame < 3; ++frame) {
    sprite->Draw(&env_, env_.GetPassNode(kKtPassRender), 0.0f);
    WindowFrame();
  }
  EXPECT_EQ(Commands().size(), 1u);
  EXPECT_EQ(sprite->released, 1);
  EXPECT_EQ(manager_->GetSlot(sprite->slot)->release_requested, 1);
}

TEST_F(GameSpriteManagerTest, CreatingIntoAnOccupiedSlotRetiresTheOldSpriteAfterTheDelay) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  const int32_t slot = manager_->Load(1, "old", 3);
  GameSprite* old = manager_->GetSprite(slot);
  old->SetPosition(5, 5);  // still queued when the slot is taken again: must not touch freed memory
  EXPECT_EQ(manager_->CreateFromTexture(red, 0, "new", slot), slot);
  EXPECT_NE(manager_->GetSprite(slot), old);
  EXPECT_EQ(manager_->GetSpriteAnime(slot), nullptr);
  EXPECT_EQ(manager_->GetLiveCount(), 2);
  for (int32_t update = 0; update < GameSpriteManager::kReleaseDelay; ++update) WindowFrame();
  EXPECT_EQ(old->position.x, 5.0f);
  EXPECT_EQ(manager_->GetLiveCount(), 2);
  WindowFrame();
  EXPECT_EQ(manager_->GetLiveCount(), 1);
  EXPECT_EQ(manager_->GetSprite(slot)->own_texture, red);
}

TEST_F(GameSpriteManagerTest, ACopySharesTheSourceTextureAsItIsAtTheCall) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  const int32_t source = manager_->Load(0, "source", -1);
  manager_->GetSprite(source)->SetTexture(red);
  const int32_t early = manager_->Copy(source, 0, 0, -1);  // the texture is still queued
  WindowFrame();
  const int32_t late = manager_->Copy(source, 0, 0, -1);
  WindowFrame();
  ASSERT_NE(early, -1);
  ASSERT_NE(late, -1);
  EXPECT_EQ(manager_->GetSprite(early)->own_texture, nullptr);
  EXPECT_EQ(manager_->GetSprite(late)->own_texture, red);
  EXPECT_STREQ(manager_->GetSprite(late)->name, "Copy");
  EXPECT_EQ(manager_->GetSlot(late)->copy_source, source);
  EXPECT_EQ(manager_->IsReady(late), 1);
}

TEST_F(GameSpriteManagerTest, ASpriteFromAResourceFileShowsItsFirstTexture) {
  SrdImages images = TextureFile("shard", 4, 2, 0xFF00FF00u);
  Kt2ResourceFactory factory;
  Kt2ResourceFile file;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), nullptr, 0, images.srdv.data(),
                                    images.srdv.size(), &factory));
  ASSERT_EQ(file.GetTextureCount(), 1);
  Kt2ResourceFile empty;  // no textures: a plain coloured sprite
  const int32_t slot = manager_->CreateFromResource(&file, 0, "from file", -1);
  const int32_t plain = manager_->CreateFromResource(&empty, 0, "plain", -1);
  GameSprite* sprite = manager_->GetSprite(slot);
  sprite->FitToTexture();
  WindowFrame();
  WindowFrame();  // the fit posts its size in turn
  EXPECT_EQ(sprite->own_texture, file.GetTexture(0));
  EXPECT_EQ(sprite->size[0], 4.0f);
  EXPECT_EQ(sprite->size[1], 2.0f);
  EXPECT_EQ(manager_->GetSlot(slot)->direct, 1);
  EXPECT_EQ(manager_->GetSprite(plain)->own_texture, nullptr);
  manager_->DeleteSlot(slot);  // before the file goes
}

// The walks of every frame (draw list, window update, animation step, layer
// pause) stop past the highest slot in use: a sprite in the last slot is still
// listed, stepped, paused and freed after its release, and deleting the top
// slot lowers the end to the next slot in use, never below it.
TEST_F(GameSpriteManagerTest, TheFrameWalksReachTheHighestSlotInUse) {
  const int32_t top = GameSpriteManager::kSlotCount - 1;
  const auto listed = [&] {
    std::vector<int32_t> slots;
    manager_->ForEachScreenItem([&](int32_t slot, const GameScreenItem&) { slots.push_back(slot); });
    return slots;
  };
  EXPECT_EQ(manager_->GetSlotEnd(), 0);
  for (const int32_t slot : {300, 4, top}) ASSERT_EQ(manager_->Load(1, "walked", slot), slot);
  EXPECT_EQ(manager_->GetSlotEnd(), top + 1);
  WindowFrame();
  EXPECT_EQ(listed(), (std::vector<int32_t>{4, 300, top}));

  GameSpriteAnime* anime = manager_->GetSpriteAnime(top);
  anime->active = 1;
  anime->Start();
  manager_->UpdateAnimes();
  EXPECT_GT(anime->elapsed, 0.0f);
  manager_->GetSprite(top)->SetLayer(7);
  WindowFrame();
  manager_->SetLayerPaused(7, 1);
  EXPECT_EQ(anime->paused, 1);
  EXPECT_EQ(manager_->GetSpriteAnime(300)->paused, 0);

  manager_->Release(top);
  for (int32_t update = 0; update <= GameSpriteManager::kReleaseDelay; ++update) WindowFrame();
  EXPECT_EQ(manager_->GetSlot(top), nullptr);
  EXPECT_EQ(manager_->GetSlotEnd(), 301);
  EXPECT_EQ(listed(), (std::vector<int32_t>{4, 300}));
  manager_->DeleteSlot(4);
  EXPECT_EQ(manager_->GetSlotEnd(), 301);
  manager_->DeleteSlot(300);
  EXPECT_EQ(manager_->GetSlotEnd(), 0);
  EXPECT_TRUE(listed().empty());
  ASSERT_EQ(manager_->Load(0, "again", 12), 12);
  EXPECT_EQ(manager_->GetSlotEnd(), 13);
}

TEST_F(GameSpriteManagerTest, LayerPauseStopsOneLayerButNeverTheTopLayers) {
  struct Case {
    int32_t layer;
    int32_t paused;
  };
  const Case cases[] = {{2, 1}, {5, 0}, {30, 0}, {31, 0}, {32, 0}};
  int32_t slots[5];
  for (int32_t i = 0; i < 5; ++i) {
    slots[i] = manager_->Load(1, "paused", -1);
    manager_->GetSprite(slots[i])->SetLayer(cases[i].layer);
  }
  WindowFrame();
  for (int32_t layer : {2, 30, 31, 32}) manager_->SetLayerPaused(layer, 1);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(manager_->GetSpriteAnime(slots[i])->paused, cases[i].paused) << i;
  manager_->SetLayerPaused(2, 0);
  EXPECT_EQ(manager_->GetSpriteAnime(slots[0])->paused, 0);
}

TEST_F(GameSpriteManagerTest, PackagePathsThatDoNotFitAreRefused) {
  const std::string long_path(257, 'a');
  const std::string exact(256, 'b');
  EXPECT_EQ(manager_->LoadFromPackage(nullptr, 0, 13, -1), -1);
  EXPECT_EQ(manager_->LoadFromPackage("", 0, 13, -1), -1);
  EXPECT_EQ(manager_->LoadFromPackage(long_path.c_str(), 0, 13, -1), -1);
  EXPECT_EQ(manager_->FindFreeSlot(), 0);
  // Exactly 256 bytes fit and stay terminated.
  const int32_t slot = manager_->LoadFromPackage(exact.c_str(), 0, 13, -1);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(std::string(manager_->GetSlot(slot)->path), exact);
  EXPECT_EQ(manager_->IsReady(slot), 0);
  manager_->Release(slot);  // a slot still waiting goes at the next update
  WindowFrame();
  EXPECT_EQ(manager_->GetSlot(slot), nullptr);
  EXPECT_FALSE(PackageManager::GetInstance()->IsRequested(exact.c_str()));
}

TEST_F(GameSpriteManagerTest, PackageSpritesBuildOnceLoadedAndShareTheirPackage) {
  SrdImages images = TextureFile("shard", 8, 4, 0xFFFF0000u);
  q7test::ResidentData data("q7_sprites");
  data.WritePackage("effects/shard.ktc", {q7test::KtcFile("shard.srd", images.srd),
                                         q7test::KtcFile("shard.srdv", images.srdv)});
  ASSERT_TRUE(data.Load({}));
  PackageManager* packages = PackageManager::GetInstance();
  const int32_t a = manager_->LoadFromPackage("effects/shard.ktc", 1, 13, -1);
  const int32_t b = manager_->LoadFromPackage("effects/shard.ktc", 0, 13, -1);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(manager_->GetSprite(a), nullptr);
  EXPECT_EQ(manager_->IsReady(a), 0);
  ASSERT_TRUE(data.Frames([&] { return manager_->IsReady(a) && manager_->IsReady(b); }, [&] { WindowFrame(); }));
  WindowFrame();  // the texture posted by the build
  GameSprite* sprite = manager_->GetSprite(a);
  ASSERT_NE(sprite, nullptr);
  EXPECT_STREQ(sprite->name, "shard.ktc");
  ASSERT_NE(sprite->own_texture, nullptr);
  EXPECT_EQ(sprite->own_texture->GetWidth(), 8u);
  EXPECT_NE(manager_->GetSpriteAnime(a), nullptr);
  EXPECT_EQ(manager_->GetLiveCount(), 2);

  manager_->Release(a);
  for (int32_t update = 0; update <= GameSpriteManager::kReleaseDelay; ++update) WindowFrame();
  EXPECT_EQ(manager_->GetSlot(a), nullptr);
  EXPECT_TRUE(packages->IsRequested("effects/shard.ktc"));  // b still holds it
  manager_->Release(b);
  for (int32_t update = 0; update <= GameSpriteManager::kReleaseDelay; ++update) WindowFrame();
  EXPECT_FALSE(packages->IsRequested("effects/shard.ktc"));
}

}  // namespace
