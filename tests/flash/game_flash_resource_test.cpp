// Reading a flash file into its databases, data objects, frame entries and tag
// objects; and refusing damaged files with one log line.
#include "flash/game_flash_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "flash/game_flash_tag.h"
#include "flash_test_host.h"
#include "kernel/string_hash.h"
#include "support/flash_file_builder.h"
#include "support/log_capture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_flash_resource_test {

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

// A small movie using every section: two sprites (one placed twice), a shape
// with a textured and a flat quad, two texts, labels, actions.
FlashFileBuilder SampleMovie() {
  FlashFileBuilder b;
  b.SetTextureCount(2);
  b.AddShape({FlashQuad{1, 0x11223344u, -5, 5, -6, 6}, FlashQuad{-1, 0x808080FFu, 0, 1, 0, 1}});
  b.AddShape({});
  b.AddText(FlashText{.color = 0xFF0000FFu, .left = 3, .top = 4, .width = 50, .height = 12, .alignment = 2,
                      .font_height_twips = 480, .line_spacing = 25, .initial_text = "Hello <?name?>"});
  b.AddText(FlashText{.initial_text = ""});
  FlashTimeline button{.character_id = 77, .depth_count = 2};
  button.frames.push_back({"idle", {FlashPlaceObject(1, 3, 1), FlashDoAction(FlashActions().Stop())}});
  b.AddSprite(button);
  FlashTimeline blink{.character_id = 12, .depth_count = 1};
  blink.frames.push_back({"", {FlashPlaceObject(1, 3, 0)}});
  blink.frames.push_back({"", {FlashRemoveObject2(1)}});
  b.AddSprite(blink);
  b.AddPlace(0).AddPlace(1).AddPlace(1);
  FlashTimeline main{.depth_count = 4};
  main.frames.push_back({"", {FlashPlaceObject(1, 3, 0, FlashTranslate(10, 20)), FlashShowFrame()}});
  main.frames.push_back({"fl_in", {FlashPlaceObject2({.depth = 2, .kind = 5, .id = 77, .name = "btn"}), FlashShowFrame()}});
  main.frames.push_back({"fl_wait", {FlashShowFrame()}});
  main.frames.push_back({"fl_in", {FlashDoAction(FlashActions().GetUrl("SE", "12").Stop()), FlashShowFrame(),
                                   FlashRemoveObject(1, 3), FlashDoInitAction(FlashActions())}});
  b.AddMain(main);
  return b;
}

TEST(FlashResource, ReadsEverySectionRecordFrameAndTag) {
  const std::vector<uint8_t> bytes = SampleMovie().Build();
  auto r = ReadFlash(bytes);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetTextureCount(), 2u);
  ASSERT_EQ(r->GetPlaceDatabase()->GetCount(), 3u);
  EXPECT_EQ(r->GetPlaceDatabase()->GetPlace(2)->GetSpriteIndex(), 1u);

  const GameFlashShapeData* shape = r->GetShapeDatabase()->GetShape(0);
  ASSERT_EQ(shape->GetQuadCount(), 2u);
  const GameFlashQuad q = shape->GetQuad(0);
  EXPECT_EQ(q.texture_slot, 1);
  EXPECT_EQ(q.color, 0x11223344u);
  EXPECT_EQ(q.left, -5);
  EXPECT_EQ(q.bottom, 6);
  EXPECT_EQ(shape->GetQuad(1).texture_slot, -1);
  EXPECT_EQ(r->GetShapeDatabase()->GetShape(1)->GetQuadCount(), 0u);

  const GameFlashTextData* text = r->GetTextDatabase()->GetText(0);
  EXPECT_STREQ(text->GetInitialText(), "Hello <?name?>");
  EXPECT_EQ(text->GetColor(), 0xFF0000FFu);
  EXPECT_EQ(text->GetAlignment(), 2);
  EXPECT_EQ(text->GetFontHeightTwips(), 480);
  EXPECT_EQ(text->GetLineSpacingRaw(), 25);
  EXPECT_EQ(text->GetWidth(), 50);
  // The offset counts from the section's first record, not from the record itself.
  EXPECT_EQ(text->GetInitialTextOffset(), 2u * (16 + 40));
  EXPECT_STREQ(r->GetTextDatabase()->GetText(1)->GetInitialText(), "");

  const GameFlashSpriteDatabase* sprites = r->GetSpriteDatabase();
  EXPECT_EQ(sprites->FindByCharacterId(12), sprites->GetTimeline(1));
  EXPECT_EQ(sprites->FindByCharacterId(13), nullptr);

  const GameFlashTimelineData* main = r->GetMainTimelineData();
  ASSERT_EQ(main->GetFrameCount(), 5u);  // four frames and the end frame
  EXPECT_EQ(main->GetDepthCount(), 4);
  EXPECT_TRUE(main->GetFrame(4).IsEndFrame());
  EXPECT_FALSE(main->GetFrame(3).IsEndFrame());
  EXPECT_EQ(main->GetFrame(0).label, nullptr);
  EXPECT_EQ(main->GetFrame(0).label_hash, 0u);
  EXPECT_STREQ(main->GetFrame(2).label, "fl_wait");
  EXPECT_EQ(main->GetFrame(2).label_hash, KtStringHash("fl_wait"));

  // Frame 3: DoAction, ShowFrame, RemoveObject, DoInitAction.
  const GameFlashFrame& f = main->GetFrame(3);
  ASSERT_EQ(f.tag_count, 4);
  EXPECT_EQ(f.tag_list[0], static_cast<GameFlashTagData*>(&f.do_actions[0]));
  EXPECT_EQ(f.tag_list[1], nullptr);
  EXPECT_EQ(f.tag_list[2], static_cast<GameFlashTagData*>(&f.remove_objects[0]));
  EXPECT_EQ(f.tag_list[3], static_cast<GameFlashTagData*>(&f.do_init_actions[0]));
  EXPECT_EQ(f.place_objects, nullptr);
  EXPECT_EQ(f.place_objects2, nullptr);
  EXPECT_EQ(f.remove_objects2, nullptr);
  EXPECT_EQ(f.tag_list[2]->GetCode(), 5);
  EXPECT_EQ(f.tag_list[2]->GetBodyLength(), 3);
  // A frame with only unhandled tags has a list of nulls and no arrays.
  const GameFlashFrame& wait = main->GetFrame(2);
  ASSERT_EQ(wait.tag_count, 1);
  EXPECT_EQ(wait.tag_list[0], nullptr);
  EXPECT_EQ(wait.place_objects, nullptr);
  EXPECT_EQ(wait.do_actions, nullptr);
  // The end frame has no tag list.
  EXPECT_EQ(main->GetFrame(4).tag_list, nullptr);
}

TEST(FlashResource, LabelLookUpFindsTheFirstLabelledFrame) {
  const std::vector<uint8_t> bytes = SampleMovie().Build();
  auto r = ReadFlash(bytes);
  ASSERT_NE(r, nullptr);
  const GameFlashTimelineData* main = r->GetMainTimelineData();
  struct Case {
    const char* label;
    int32_t frame;
  };
  const Case cases[] = {{"fl_in", 1}, {"fl_wait", 2}, {"fl_out", -1}, {"", -1}, {"idle", -1}};
  for (const Case& c : cases) EXPECT_EQ(main->FindFrameByLabel(c.label), c.frame) << c.label;
  // Unlabelled frames have hash 0 and are skipped; so is a null name.
  EXPECT_EQ(main->FindFrameByLabelHash(0), -1);
  EXPECT_EQ(main->FindFrameByLabel(nullptr), -1);
  EXPECT_EQ(r->GetSpriteDatabase()->GetTimeline(0)->FindFrameByLabel("idle"), 0);
}

TEST(FlashResource, SkipsSectionsOfOtherTypesInAnyOrder) {
  const std::vector<uint8_t> bytes = SampleMovie().SetSectionOrder({6, 9, 5, 4, 0, 3, 2, 1}).Build();
  auto r = ReadFlash(bytes);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetDatabase(0), nullptr);
  for (uint32_t type = 1; type <= 6; ++type) EXPECT_EQ(r->GetDatabase(type)->GetType(), type);
  EXPECT_EQ(r->GetDatabase(9), nullptr);
  EXPECT_EQ(r->GetMainTimelineData()->GetFrameCount(), 5u);
}

// A damage applied to the sound sample movie, and the words its log line must hold.
struct Damage {
  const char* what;
  std::function<std::vector<uint8_t>()> make;
  const char* expected;
};

std::vector<uint8_t> Patched(const std::function<void(std::vector<uint8_t>*, const FlashLayout&)>& patch) {
  FlashLayout layout;
  std::vector<uint8_t> bytes = SampleMovie().Build(&layout);
  patch(&bytes, layout);
  return bytes;
}

// The sample movie with one more main frame holding the given tag.
std::vector<uint8_t> WithMainTag(const FlashTag& tag) {
  FlashFileBuilder b = SampleMovie();
  FlashTimeline extra{.depth_count = 4};
  extra.frames.push_back({"", {tag}});
  b.AddMain(extra);
  return b.Build();
}

std::vector<uint8_t> WithSprite(const FlashTimeline& sprite) { return SampleMovie().AddSprite(sprite).Build(); }

TEST(FlashResource, RefusesDamagedFilesWithOneLogLine) {
  constexpr size_t kSection = 16;  // the first section's header (place)
  const Damage damages[] = {
      {"shorter than the file header", [] { return std::vector<uint8_t>(15, 0); }, "file header"},
      {"section count past the data", [] { return Patched([](auto* b, auto&) { PatchU32(b, 12, 9); }); },
       "past the end of the file"},
      {"section size past the data",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.section[6] + 4, 100000); }); }, "runs past the end"},
      {"record count past its section",
       [] { return Patched([](auto* b, auto&) { PatchU32(b, kSection + 8, 4); }); }, "record 3 of 4"},
      {"record size past its section",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.records[3][0] + 4, 5000); }); },
       "record 0: its size 5000"},
      {"missing section",
       [] { return SampleMovie().SetSectionOrder({1, 2, 3, 5, 6}).Build(); }, "no text section"},
      {"repeated section",
       [] { return SampleMovie().SetSectionOrder({1, 2, 3, 4, 5, 6, 2}).Build(); }, "a second texture section"},
      {"main section without records",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.section[6] + 8, 0); }); }, "holds no timeline"},
      {"place record naming a missing sprite",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[1][2] + 16, 2); }); }, "names sprite 2"},
      {"quad count past the shape body",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[3][0] + 10, 3); }); }, "3 quads need"},
      {"texture slot past the texture count",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.records[3][0] + 16, 2); }); }, "texture slot 2"},
      {"text body shorter than 40",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.records[4][1] + 4, 39); }); }, "shorter than 40"},
      {"initial text outside the text section",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.records[4][0] + 16 + 32, 4000); }); },
       "outside the text section"},
      {"initial text not terminated",
       [] {
         return Patched([](auto* b, auto& l) {
           const size_t end = l.section[4] + 16 + (*b)[l.section[4] + 4] + 256 * (*b)[l.section[4] + 5];
           (*b)[end - 1] = 'x';  // the last text's NUL
         });
       },
       "runs past the end of the text section"},
      {"sprites sharing a character id",
       [] { return WithSprite({.character_id = 12, .frames = {{"", {FlashShowFrame()}}}}); }, "share the character id 12"},
      {"frame count past the timeline",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[6][0] + 10, 6); }); },
       "frame 5: its header lies past"},
      {"timeline without its end frame",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[6][0] + 10, 4); }); },
       "frame 3: the last frame is not an end frame"},
      {"timeline without frames",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[5][1] + 10, 0); }); }, "no frames"},
      {"frame header too short for a label",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[6][0] + 16 + 4, 8); }); }, "header size 8"},
      {"tag block past the timeline",
       [] { return Patched([](auto* b, auto& l) { PatchU32(b, l.records[6][0] + 16, 70000); }); },
       "tag block of 70000 bytes"},
      {"tag count past the tag block",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[6][0] + 16 + 6, 3); }); },
       "tag 2: its header lies past"},
      {"tag length past the tag block",
       [] { return Patched([](auto* b, auto& l) { PatchU16(b, l.records[6][0] + 16 + 9 + 2, 200); }); },
       "its length 200"},
      {"depth 0", [] { return WithMainTag(FlashPlaceObject(0, 3, 0)); }, "depth 0, the timeline has depths 1 to 4"},
      {"depth past the depth count", [] { return WithMainTag(FlashPlaceObject(5, 3, 0)); }, "depth 5"},
      {"RemoveObject2 depth past the count", [] { return WithMainTag(FlashRemoveObject2(9)); }, "depth 9"},
      {"PlaceObject2 move past the count", [] { return WithMainTag(FlashPlaceObject2({.depth = 5})); }, "depth 5"},
      {"kind 6", [] { return WithMainTag(FlashPlaceObject(1, 6, 0)); }, "kind 6"},
      {"RemoveObject of kind 2", [] { return WithMainTag(FlashRemoveObject(1, 2)); }, "kind 2"},
      {"shape id past the shapes", [] { return WithMainTag(FlashPlaceObject(1, 3, 2)); }, "shape 2, the file has 2"},
      {"text id past the texts",
       [] { return WithMainTag(FlashPlaceObject2({.depth = 1, .kind = 4, .id = 9})); }, "text 9, the file has 2"},
      {"sprite id without a sprite", [] { return WithMainTag(FlashPlaceObject(1, 5, 3)); }, "character id 3"},
      {"PlaceObject shorter than 6", [] { return WithMainTag(FlashTag{4, {0, 1, 0, 3, 0}}); }, "shorter than 6"},
      {"matrix past the tag",
       [] {
         FlashTag t = FlashPlaceObject(1, 3, 0, FlashMatrix(2, 2, 100, 100));
         t.body.pop_back();
         return WithMainTag(t);
       },
       "matrix runs past"},
      {"colour transform past the tag",
       [] {
         FlashTag t = FlashPlaceObject2({.depth = 1, .color = FlashColorMultiply(1, 0.5f, 1, 1)});
         t.body.pop_back();
         return WithMainTag(t);
       },
       "colour transform runs past"},
      {"clip depth past the depth count",
       [] { return WithMainTag(FlashPlaceObject2({.depth = 1, .kind = 3, .clip_depth = 5})); }, "clip depth 5"},
      {"instance name not terminated",
       [] {
         FlashTag t = FlashPlaceObject2({.depth = 1, .kind = 3, .name = "abc"});
         t.body.pop_back();
         return WithMainTag(t);
       },
       "instance name is not terminated"},
      {"action list without its end",
       [] { return WithMainTag(FlashTag{12, FlashActions().Play().BytesWithoutEnd()}); }, "no end record"},
      {"action data past the tag",
       [] {
         FlashTag t = FlashDoAction(FlashActions().GotoLabel("fl_in"));
         t.body.resize(8);
         return WithMainTag(t);
       },
       "run past the tag"},
      {"GotoFrame without its operand",
       [] { return WithMainTag(FlashDoAction(FlashActions().Raw(0x81, {1}))); }, "GotoFrame without"},
      {"GetURL with one string", [] { return WithMainTag(FlashDoAction(FlashActions().Raw(0x83, {'S', 'E', 0}))); },
       "two terminated strings"},
      {"label not terminated",
       [] { return WithMainTag(FlashDoAction(FlashActions().Raw(0x8C, {'f', 'l'}))); }, "name is not terminated"},
      {"sprite placing itself",
       [] {
         FlashTimeline loop{.character_id = 5, .depth_count = 1};
         loop.frames.push_back({"", {FlashPlaceObject(1, 5, 5)}});
         return WithSprite(loop);
       },
       "places itself"},
      {"sprites nested too deep",
       [] {
         FlashFileBuilder b = SampleMovie();
         for (uint16_t i = 0; i < 70; ++i) {
           FlashTimeline s{.character_id = 1000u + i, .depth_count = 1};
           s.frames.push_back({"", {FlashPlaceObject(1, 5, static_cast<uint16_t>(1001 + i % 69))}});
           if (i == 69) s.frames[0].tags = {FlashShowFrame()};
           b.AddSprite(s);
         }
         return b.Build();
       },
       "nest 70 deep"},
      {"depth tables too large in all",
       [] {
         FlashFileBuilder b = SampleMovie();
         b.AddSprite({.character_id = 400, .depth_count = 60000, .frames = {{"", {FlashShowFrame()}}}});
         for (int i = 0; i < 20; ++i) b.AddPlace(2);
         return b.Build();
       },
       "depth slots in all"},
  };
  for (const Damage& d : damages) {
    const std::vector<uint8_t> bytes = d.make();
    std::unique_ptr<GameFlashResource> r;
    const std::string log = CaptureLog(KtLogLevel::kWarning, [&] { r = ReadFlash(bytes); });
    EXPECT_EQ(r, nullptr) << d.what;
    EXPECT_NE(log.find(d.expected), std::string::npos) << d.what << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << d.what << ": " << log;
  }
}

TEST(FlashResource, RefusesEveryTruncationOfASoundFile) {
  const std::vector<uint8_t> bytes = SampleMovie().Build();
  ASSERT_NE(ReadFlash(bytes), nullptr);
  KtLogLevel saved = KtLogGetLevel();
  KtLogSetLevel(KtLogLevel::kError);
  for (size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly `size` bytes, so reading past it is caught by the sanitizers.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
    auto r = std::unique_ptr<GameFlashResource>(GameFlashResource::Create(cut.data(), cut.size()));
    EXPECT_EQ(r, nullptr) << size;
  }
  KtLogSetLevel(saved);
}

}  // namespace

}  // namespace game_flash_resource_test
