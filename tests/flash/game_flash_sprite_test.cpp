// Sprite instances: the pool, nested playing, parameter composition, name
// prefixes, world queries and per-name overrides.
#include "flash/game_flash_sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flash_test_host.h"
#include "kernel/string_hash.h"
#include "support/flash_file_builder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_flash_sprite_test {

namespace {

using namespace q7test;
// The writers' own types of these names are at global scope too.
using q7test::FlashColorTransform;
using q7test::FlashFrame;
using q7test::FlashMatrix;
using q7test::FlashQuad;
using q7test::FlashSignedBits;
using q7test::FlashTag;
using q7test::FlashTimeline;

struct Movie {
  explicit Movie(const FlashFileBuilder& builder) : bytes(builder.Build()), resource(ReadFlash(bytes)) {
    EXPECT_NE(resource, nullptr);
    if (resource != nullptr) {
      EXPECT_TRUE(host.Attach(resource.get()));
    }
  }
  GameFlashMainTimeline& main() { return *host.main(); }
  GameFlashSpriteTimeline* Find(const char* name) { return host.pool().FindByName(KtStringHash(name)); }

  std::vector<uint8_t> bytes;
  std::unique_ptr<GameFlashResource> resource;
  FlashTestHost host;
};

// Sprite "holder" (id 1) shows a text and places sprite "kid" (id 2), which
// counts its frames; one holder instance and `kids` kid instances. The main
// timeline runs `frames`.
FlashFileBuilder Nest(const std::vector<FlashFrame>& frames, int kids = 1) {
  FlashFileBuilder b;
  b.AddShape({FlashQuad{}});
  b.AddText(FlashText{.initial_text = "t"});
  FlashTimeline holder{.character_id = 1, .depth_count = 2};
  holder.frames.push_back({"", {FlashPlaceObject(1, 4, 0),
                                FlashPlaceObject2({.depth = 2, .kind = 5, .id = 2, .matrix = FlashTranslate(1, 1), .name = "kid"}),
                                FlashDoAction(FlashActions().Stop())}});
  FlashTimeline kid{.character_id = 2, .depth_count = 1};
  for (int i = 0; i < 4; ++i) kid.frames.push_back({"", {FlashDoAction(FlashActions().GetUrl("kid", std::to_string(i)))}});
  b.AddSprite(holder).AddSprite(kid).AddPlace(0);
  for (int i = 0; i < kids; ++i) b.AddPlace(1);
  FlashTimeline main{.depth_count = 4};
  main.frames = frames;
  b.AddMain(main);
  return b;
}

FlashFrame PlaceHolder(uint16_t depth = 1) {
  return {"", {FlashPlaceObject2({.depth = depth, .kind = 5, .id = 1, .matrix = FlashMatrix(2, 2, 10, 20),
                                  .color = FlashColorMultiply(0.5f, 1, 1, 1), .name = "holder"})}};
}

std::string Kid(const FlashTestHost& host) {
  std::string out;
  for (const auto& u : host.urls) {
    if (u.url != "kid") continue;
    if (!out.empty()) out += ' ';
    out += u.target;
  }
  return out;
}

TEST(FlashSprites, InstancesComeFromThePoolAndGoBack) {
  Movie m(Nest({{"", {FlashPlaceObject(1, 5, 2), FlashPlaceObject(2, 5, 2), FlashPlaceObject(3, 5, 2)}},
                {"", {FlashRemoveObject(1, 5), FlashPlaceObject(3, 5, 2)}}},
               2));
  GameFlashSprite& pool = m.host.pool();
  ASSERT_EQ(pool.GetCount(), 3u);  // holder, kid, kid
  m.main().Update();
  const GameFlashLayer& layer = m.main().GetLayer();
  EXPECT_EQ(layer.GetEntry(0)->sprite, pool.GetInstance(1));  // first free kid in pool order
  EXPECT_EQ(layer.GetEntry(1)->sprite, pool.GetInstance(2));
  EXPECT_EQ(layer.GetEntry(2)->sprite, nullptr);  // no free instance: the depth stays empty
  m.main().Update();
  EXPECT_EQ(layer.GetEntry(0)->sprite, nullptr);
  EXPECT_EQ(layer.GetEntry(2)->sprite, pool.GetInstance(1));  // the removed one, reset and placed again
  EXPECT_EQ(pool.GetInstance(1)->GetParent(), &m.main());
  EXPECT_TRUE(pool.GetInstance(1)->IsInUse());
  EXPECT_FALSE(pool.GetInstance(0)->IsInUse());
  EXPECT_EQ(pool.TakeInstance(2), nullptr);
  EXPECT_EQ(pool.TakeInstance(7), nullptr);
  EXPECT_EQ(pool.TakeInstance(1), pool.GetInstance(0));
}

TEST(FlashSprites, NestedSpritesStepWithTheMainTimeline) {
  Movie m(Nest({PlaceHolder(), {"", {FlashShowFrame()}}, {"", {FlashShowFrame()}}, {"", {FlashShowFrame()}}}));
  // Placed in the holder's first update, the kid runs its frame 0 in the same pass.
  m.main().Update();
  EXPECT_EQ(Kid(m.host), "0");
  m.main().SetAdvanceAmount(0.5f);
  for (int i = 0; i < 3; ++i) m.main().Update();
  EXPECT_EQ(Kid(m.host), "0 1 1 2");
  GameFlashSpriteTimeline* holder = m.Find("holder");
  GameFlashSpriteTimeline* kid = m.Find("kid");
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(m.host.pool().FindNested(KtStringHash("holder"), KtStringHash("kid")), kid);
  EXPECT_EQ(holder->FindChildByName("kid"), kid);
  EXPECT_EQ(holder->FindChild(KtStringHash("nobody")), nullptr);
  EXPECT_TRUE(kid->HasName(KtStringHash("kid")));
  EXPECT_NE(kid->GetActionBits(), 0u);
  m.host.pool().ClearActionBits();
  EXPECT_EQ(kid->GetActionBits(), 0u);
}

TEST(FlashSprites, ComposeParamsWithTheParent) {
  struct Case {
    const char* what;
    std::function<void(GameFlashDrawParams* own, GameFlashDrawParams* parent)> set;
    std::function<void(const GameFlashDrawParams& out)> check;
  };
  const Case cases[] = {
      {"colour multiply clamps at 2",
       [](auto* own, auto* parent) { own->color_multiply[0] = parent->color_multiply[0] = 1.5f; parent->color_add[1] = 2.5f; },
       [](const auto& out) { EXPECT_FLOAT_EQ(out.color_multiply[0], 2.0f); EXPECT_FLOAT_EQ(out.color_add[1], 2.0f); }},
      {"the child's transform first",
       [](auto* own, auto* parent) { own->transform[2][0] = 5; parent->transform[0][0] = 2; parent->transform[2][0] = 1; },
       [](const auto& out) { EXPECT_FLOAT_EQ(out.transform[2][0], 11); EXPECT_FLOAT_EQ(out.transform[0][0], 2); }},
      {"a position offset is added after the transforms",
       [](auto* own, auto* parent) {
         own->transform[2][0] = 5;
         parent->transform[0][0] = 3;
         parent->flags = kGameFlashDrawPositionOffset;
         parent->offset[0] = 10;
       },
       [](const auto& out) { EXPECT_FLOAT_EQ(out.transform[2][0], 25); EXPECT_EQ(out.flags & kGameFlashDrawPositionOffset, 0u); }},
      {"a scale override scales the parent's diagonal",
       [](auto* own, auto* parent) { own->transform[2][1] = 4; parent->flags = kGameFlashDrawScaleOverride; parent->scale[0] = 3; parent->scale[1] = 0.5f; },
       [](const auto& out) { EXPECT_FLOAT_EQ(out.transform[0][0], 3); EXPECT_FLOAT_EQ(out.transform[1][1], 0.5f); EXPECT_FLOAT_EQ(out.transform[2][1], 2); }},
      {"colour overrides multiply",
       [](auto* own, auto* parent) {
         own->color_override[3] = 0.5f;
         parent->flags = kGameFlashDrawColorOverride;
         parent->color_override[3] = 0.5f;
       },
       [](const auto& out) { EXPECT_FLOAT_EQ(out.color_override[3], 0.25f); EXPECT_NE(out.flags & kGameFlashDrawColorOverride, 0u); }},
      {"inherited flags, image, ruby and texture source",
       [](auto*, auto* parent) {
         parent->flags = 0xFFFFFFFFu & ~kGameFlashDrawScaleOverride & ~kGameFlashDrawPositionOffset;
         parent->image = reinterpret_cast<Kt2Texture*>(parent);
         parent->ruby = 1;
         parent->texture_kind = 3;
       },
       [](const auto& out) {
         EXPECT_EQ(out.flags, 0x6FC11u);
         EXPECT_NE(out.image, nullptr);
         EXPECT_EQ(out.ruby, 1);
         EXPECT_EQ(out.texture_kind, 3);
       }},
  };
  for (const Case& c : cases) {
    GameFlashSpriteTimeline sprite(nullptr, nullptr);
    GameFlashDrawParams parent;
    c.set(&sprite.OwnParams(), &parent);
    GameFlashDrawParams out;
    sprite.ComposeParams(&out, &parent);
    SCOPED_TRACE(c.what);
    c.check(out);
  }
}

TEST(FlashSprites, NamePrefixesChooseBlends) {
  struct Case {
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"_a_glow", kGameFlashDrawBlendAdd}, {"_m_dark", kGameFlashDrawBlendAdd2}, {"_a", 0},
      {"_ca_x", kGameFlashDrawAlphaClear}, {"_ca_", kGameFlashDrawAlphaClear}, {"_ca", 0}, {"a_glow", 0}, {"_x_a_", 0},
  };
  for (const Case& c : cases) {
    GameFlashSpriteTimeline sprite(nullptr, nullptr);
    sprite.OwnParams().flags = kGameFlashDrawBlendSubtract;
    sprite.ApplyNamePrefix(c.name);
    const uint32_t expected = (c.flags & (kGameFlashDrawBlendAdd | kGameFlashDrawBlendAdd2)) ? c.flags : c.flags | kGameFlashDrawBlendSubtract;
    EXPECT_EQ(sprite.OwnParams().flags, expected) << c.name;
  }
}

TEST(FlashSprites, WorldQueriesWalkToTheRoot) {
  Movie m(Nest({PlaceHolder()}));
  m.main().Update();
  GameFlashSpriteTimeline* kid = m.Find("kid");
  ASSERT_NE(kid, nullptr);
  kid->SetPosition(5, 0);
  kid->SetScale(3, 1);
  kid->SetAlpha(0.5f);
  float xy[2], rgba[4];
  kid->GetWorldPosition(xy);  // translations and offsets summed, nothing scaled
  EXPECT_FLOAT_EQ(xy[0], 10 + 1 + 5);
  EXPECT_FLOAT_EQ(xy[1], 20 + 1);
  kid->GetWorldScale(xy);
  EXPECT_FLOAT_EQ(xy[0], 2 * 3);
  EXPECT_FLOAT_EQ(xy[1], 2);
  kid->GetWorldColor(rgba);
  EXPECT_FLOAT_EQ(rgba[0], 0.5f);
  EXPECT_FLOAT_EQ(rgba[3], 0.5f);
  EXPECT_FLOAT_EQ(kid->GetWorldAlpha(), 0.5f);
}

TEST(FlashSprites, HiddenSpritesHideEverythingBelow) {
  Movie m(Nest({PlaceHolder()}));
  m.main().Update();
  m.main().DrawChildren(nullptr, nullptr, 0.0f);
  ASSERT_EQ(m.host.drawn.size(), 1u);  // the holder's text
  // The text draws with the holder's composed transform.
  EXPECT_FLOAT_EQ(m.host.drawn[0].params.transform[0][0], 2);
  EXPECT_FLOAT_EQ(m.host.drawn[0].params.transform[2][0], 10);
  m.Find("holder")->SetVisible(false);
  m.host.drawn.clear();
  m.main().DrawChildren(nullptr, nullptr, 0.0f);
  EXPECT_TRUE(m.host.drawn.empty());
}

TEST(FlashSprites, OverridesApplyToEveryLaterPlacementUnderTheName) {
  Movie m(Nest({PlaceHolder(), {"", {FlashRemoveObject2(1)}}, PlaceHolder(2)}));
  GameFlashSpriteLabel& table = m.host.overrides();
  EXPECT_EQ(table.FindOrCreate(1), nullptr);  // never reserved
  table.Reserve(2);
  table.Reserve(5);  // once
  EXPECT_EQ(table.GetCapacity(), 2);
  GameFlashSpriteTimelineLabel* record = table.FindOrCreate(KtStringHash("holder"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(table.FindOrCreate(KtStringHash("holder")), record);
  record->SetColor(1, 0.5f, 1, 1);
  record->SetBlendType(2);
  record->SetVisible(false);
  record->RestartText();
  record->SetScrollFitOnly(7);
  ASSERT_NE(table.FindOrCreate(3), nullptr);
  EXPECT_EQ(table.FindOrCreate(4), nullptr);  // full
  m.main().Update();  // placed: the record applies
  GameFlashSpriteTimeline* holder = m.Find("holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->OwnParams().flags & kGameFlashDrawColorOverride, 0u);
  EXPECT_FLOAT_EQ(holder->OwnParams().color_override[1], 0.5f);
  EXPECT_NE(holder->OwnParams().flags & kGameFlashDrawBlendSubtract, 0u);
  EXPECT_FALSE(holder->IsVisible());
  // The restart applies to this placement only (the fresh instance has no
  // children yet, so it reaches none).
  EXPECT_FALSE(record->GetRestartText());
  m.main().Update();  // removed
  EXPECT_EQ(m.Find("holder"), nullptr);
  m.main().Update();  // placed again: the overrides again, the restart not
  holder = m.Find("holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_FLOAT_EQ(holder->OwnParams().color_override[1], 0.5f);
  EXPECT_FALSE(holder->IsVisible());
}

TEST(FlashSprites, SettersSetTheirBits) {
  GameFlashSpriteTimeline s(nullptr, nullptr);
  s.SetBlendType(1);
  EXPECT_EQ(s.OwnParams().flags, kGameFlashDrawBlendAdd);
  s.SetBlendType(3);
  EXPECT_EQ(s.OwnParams().flags, kGameFlashDrawBlendAdd2);
  s.SetBlendType(9);  // other values change nothing
  EXPECT_EQ(s.OwnParams().flags, kGameFlashDrawBlendAdd2);
  s.SetBlendType(0);
  EXPECT_EQ(s.OwnParams().flags, 0u);
  s.SetWriteAlpha(true);
  s.SetGrayScale(true);
  s.SetFilterFlag(true);
  EXPECT_EQ(s.OwnParams().flags, kGameFlashDrawWriteAlpha | kGameFlashDrawGrayScale | kGameFlashDrawPointSample);
  s.SetGrayScale(false);
  EXPECT_EQ(s.OwnParams().flags, kGameFlashDrawWriteAlpha | kGameFlashDrawPointSample);
  s.SetRotation(3.14159265f / 2);
  EXPECT_NEAR(s.OwnParams().rotation.m[0][1], 1.0f, 1e-6f);
  EXPECT_NEAR(s.OwnParams().rotation.m[1][0], -1.0f, 1e-6f);
  s.SetTexCoords(0.1f, 0.2f, 0.3f, 0.4f);
  s.SetTextureSource(2, 5);
  EXPECT_FLOAT_EQ(s.OwnParams().tex_rect[3], 0.4f);
  EXPECT_EQ(s.OwnParams().texture_kind, 2);
  EXPECT_NE(s.OwnParams().flags & (kGameFlashDrawRotationOverride | kGameFlashDrawTexRectOverride | kGameFlashDrawTextureSource), 0u);
}

}  // namespace

}  // namespace game_flash_sprite_test
