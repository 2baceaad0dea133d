// What the frame tags do to a timeline's depth table, and how the table draws
// masks; SetTarget and URL actions.
#include "flash/game_flash_tag.h"

#include <gtest/gtest.h>

#include <string>

#include "flash_test_host.h"
#include "kernel/string_hash.h"
#include "support/flash_file_builder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_flash_tag_test {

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
  const GameFlashDepthEntry* At(uint16_t depth) { return main().GetLayer().GetEntry(static_cast<uint16_t>(depth - 1)); }

  std::vector<uint8_t> bytes;
  std::unique_ptr<GameFlashResource> resource;
  FlashTestHost host;
};

// Two shapes, two texts, a sprite (character id 9) with two instances; the main
// timeline runs `frames`.
FlashFileBuilder Stage(const std::vector<FlashFrame>& frames) {
  FlashFileBuilder b;
  b.AddShape({FlashQuad{}}).AddShape({FlashQuad{}});
  b.AddText(FlashText{.initial_text = "a"}).AddText(FlashText{.initial_text = "b"});
  FlashTimeline kid{.character_id = 9, .depth_count = 1};
  kid.frames.push_back({"", {FlashDoAction(FlashActions().GetUrl("kid", "0"))}});
  kid.frames.push_back({"", {FlashDoAction(FlashActions().GetUrl("kid", "1"))}});
  b.AddSprite(kid).AddPlace(0).AddPlace(0);
  FlashTimeline main{.depth_count = 5};
  main.frames = frames;
  b.AddMain(main);
  return b;
}

// "S0 T1 P" for a depth holding shape 0, text 1 and a sprite; "-" when empty.
std::string Holds(const GameFlashDepthEntry* e) {
  std::string out;
  auto add = [&](const std::string& s) {
    if (!out.empty()) out += ' ';
    out += s;
  };
  if (e == nullptr) return "-";
  if (auto* s = static_cast<FlashTestObject*>(e->shape)) add(std::string("S").append(std::to_string(s->id())));
  if (auto* t = static_cast<FlashTestObject*>(e->text)) add(std::string("T").append(std::to_string(t->id())));
  if (e->sprite != nullptr) add("P");
  return out.empty() ? "-" : out;
}

TEST(FlashTags, PlaceAndRemoveByKind) {
  struct Case {
    const char* what;
    std::vector<FlashTag> tags;  // one frame
    const char* events;          // creations and releases
    const char* depth1;          // what depth 1 holds afterwards
  };
  const Case cases[] = {
      {"a shape and a text share a depth", {FlashPlaceObject(1, 4, 1), FlashPlaceObject(1, 3, 0)}, "+T1 +S0", "S0 T1"},
      {"a placement replaces only its own kind",
       {FlashPlaceObject(1, 3, 0), FlashPlaceObject(1, 4, 0), FlashPlaceObject2({.depth = 1, .kind = 3, .id = 1})},
       "+S0 +T0 -S0 +S1", "S1 T0"},
      {"RemoveObject of a kind the depth does not hold",
       {FlashPlaceObject(1, 3, 0), FlashRemoveObject(1, 4), FlashRemoveObject(1, 5)}, "+S0", "S0"},
      {"RemoveObject of the kind it holds", {FlashPlaceObject(1, 3, 0), FlashPlaceObject(1, 4, 1), FlashRemoveObject(1, 3)},
       "+S0 +T1 -S0", "T1"},
      {"RemoveObject2 clears all three",
       {FlashPlaceObject(1, 3, 0), FlashPlaceObject(1, 4, 1), FlashPlaceObject(1, 5, 9), FlashRemoveObject2(1)},
       "+S0 +T1 -S0 -T1", "-"},
      {"a shape and a sprite at one depth", {FlashPlaceObject(1, 5, 9), FlashPlaceObject(1, 3, 1)}, "+S1", "S1 P"},
      {"removing an empty depth", {FlashRemoveObject2(1), FlashRemoveObject(1, 3)}, "", "-"},
  };
  for (const Case& c : cases) {
    Movie m(Stage({{"", c.tags}}));
    m.main().Update();
    std::string events;
    for (const std::string& e : m.host.events) {
      if (!events.empty()) events += ' ';
      events += e;
    }
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(Holds(m.At(1)), c.depth1) << c.what;
  }
}

TEST(FlashTags, PlacementsTakeTheirTransformsAndMovesChangeEveryObjectOfTheDepth) {
  Movie m(Stage({
      {"", {FlashPlaceObject(1, 3, 0, FlashMatrix(2, 3, 10, 20), FlashColorMultiply(0.5f, 1, 1, 1)),
            FlashPlaceObject(1, 4, 0, FlashTranslate(1, 1)), FlashPlaceObject(1, 5, 9)}},
      // A move without transforms changes nothing.
      {"", {FlashPlaceObject2({.depth = 1})}},
      {"", {FlashPlaceObject2({.depth = 1, .matrix = FlashTranslate(-4, 8)})}},
      // A placement without a matrix gets the identity, whatever it replaced.
      {"", {FlashPlaceObject2({.depth = 1, .kind = 3, .id = 1})}},
  }));
  auto shape = [&] { return m.At(1)->shape; };
  m.main().Update();
  EXPECT_FLOAT_EQ(shape()->OwnParams().transform[0][0], 2);
  EXPECT_FLOAT_EQ(shape()->OwnParams().transform[1][1], 3);
  EXPECT_FLOAT_EQ(shape()->OwnParams().transform[2][1], 20);
  EXPECT_FLOAT_EQ(shape()->OwnParams().color_multiply[0], 0.5f);
  EXPECT_FLOAT_EQ(m.At(1)->text->OwnParams().transform[0][0], 1);  // identity scale
  m.main().Update();
  EXPECT_FLOAT_EQ(shape()->OwnParams().transform[2][0], 10);
  m.main().Update();
  const GameFlashLayerObject* objects[3] = {shape(), m.At(1)->text, m.At(1)->sprite};
  for (const GameFlashLayerObject* o : objects) {
    EXPECT_FLOAT_EQ(o->OwnParams().transform[0][0], 1);
    EXPECT_FLOAT_EQ(o->OwnParams().transform[2][0], -4);
    EXPECT_FLOAT_EQ(o->OwnParams().transform[2][1], 8);
  }
  EXPECT_FLOAT_EQ(shape()->OwnParams().color_multiply[0], 0.5f);  // no colour transform given: kept
  m.main().Update();
  EXPECT_EQ(static_cast<FlashTestObject*>(shape())->id(), 1);
  EXPECT_TRUE(GameFlashMatrix() == *reinterpret_cast<const GameFlashMatrix*>(shape()->OwnParams().transform));
}

TEST(FlashTags, AMaskCoversTheDepthsAboveItUpToItsClipDepth) {
  Movie m(Stage({{"", {FlashPlaceObject(4, 3, 1), FlashPlaceObject(3, 4, 1), FlashPlaceObject(2, 3, 1),
                       FlashPlaceObject2({.depth = 1, .kind = 3, .id = 0, .clip_depth = 3}), FlashPlaceObject(5, 3, 1)}}}));
  m.main().Update();
  GameFlashDrawParams given;
  given.flags = kGameFlashDrawWriteAlpha;
  m.main().DrawChildren(nullptr, &given, 0.0f);
  ASSERT_EQ(m.host.drawn.size(), 5u);
  const uint32_t masked = kGameFlashDrawWriteAlpha | kGameFlashDrawUnderMask;
  const uint32_t expected[5] = {kGameFlashDrawWriteAlpha, masked, masked, kGameFlashDrawWriteAlpha, kGameFlashDrawWriteAlpha};
  for (int d = 0; d < 5; ++d) EXPECT_EQ(m.host.drawn[d].params.flags, expected[d]) << "depth " << d + 1;
  EXPECT_TRUE(m.host.drawn[0].object->is_mask());
  EXPECT_FALSE(m.host.drawn[1].object->is_mask());
  // Without parameters the masked objects draw with the defaults plus the bit.
  m.host.drawn.clear();
  m.main().DrawChildren(nullptr, nullptr, 0.0f);
  EXPECT_EQ(m.host.drawn[1].params.flags, kGameFlashDrawUnderMask);
  EXPECT_EQ(m.host.drawn[3].params.flags, 0u);
}

TEST(FlashTags, SetTargetSendsActionsToANamedSprite) {
  struct Case {
    const char* what;
    FlashActions actions;
    bool kid_plays;
    bool main_plays;
  };
  const Case cases[] = {
      {"named sprite", FlashActions().SetTarget("kid").Stop(), false, true},
      {"back to the running timeline", FlashActions().SetTarget("kid").SetTarget("").Stop(), true, false},
      {"no sprite of that name", FlashActions().SetTarget("nobody").Stop(), true, false},
  };
  for (const Case& c : cases) {
    Movie m(Stage({{"", {FlashPlaceObject2({.depth = 2, .kind = 5, .id = 9, .name = "kid"})}},
                   {"", {FlashDoAction(c.actions)}},
                   {"", {FlashShowFrame()}}}));
    m.main().Update();
    m.main().Update();
    GameFlashSpriteTimeline* kid = m.host.pool().FindByName(KtStringHash("kid"));
    ASSERT_NE(kid, nullptr) << c.what;
    EXPECT_EQ(kid->IsPlaying(), c.kid_plays) << c.what;
    EXPECT_EQ(m.main().IsPlaying(), c.main_plays) << c.what;
  }
}

}  // namespace

}  // namespace game_flash_tag_test
