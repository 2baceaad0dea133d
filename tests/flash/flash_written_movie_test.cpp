// A movie written by our flash writer reads back through GameFlashResource with
// every section, record, frame, label, tag and action it was written with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flash/game_flash_data.h"
#include "flash/game_flash_database.h"
#include "formats/game_flash_format.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_tag.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace flash_written_movie_test {

namespace {

using Bytes = std::vector<uint8_t>;

const char kMovie[] = R"(texture back
texture front
texture
shape panel
  quad texture=back color=80808080 left=-960 right=960 top=-540 bottom=540
  quad texture=none color=FF0000FF left=0 right=10 top=20 bottom=30
end
shape dot
  quad texture=front color=11223344 left=-4 right=4 top=-4 bottom=4
end
text message color=F0E0D0C0 left=100 top=800 width=1700 height=200 align=centre size=36.5 spacing=25 text="<?MESSAGE_WHITE?>"
text title left=0 top=0 width=640 height=80 align=right text="Title"
instance blink
instance blink
instance spin
sprite blink id=40 depths=1
  frame
    place depth=1 shape=dot ma=0.5
  frame loop
    place2 depth=1 ma=1
    do goto_label loop
end
sprite spin id=41 depths=2
  frame
    place2 depth=1 shape=dot r0=0.5 r1=-0.5
    init play
end
main depths=5
  frame fl_in
    place2 depth=1 shape=panel sx=1.5 sy=0.5 x=12.35 y=-7.05
    place2 depth=2 shape=dot clip=4 name=mask
    place2 depth=3 text=message mr=0.5 mg=2 mb=-1 ma=1.25 ar=0.25 ag=-0.5 ab=1 aa=-2
    place2 depth=4 sprite=blink name=cursor matrix cxform
    place depth=5 text=title x=-1
  frame
    place2 depth=1 x=40
    tag 9 0011
  frame fl_wait
    do
      stop
      get_url "fscommand:se" Q7_SE_003
      set_target cursor
      play
      set_target ""
      goto_frame 1
      goto_label fl_ok
      next
      prev
      action 150 data=0102
    end
  frame fl_ok
    remove depth=5 kind=text
    remove2 depth=4
  frame fl_out
    do stop
  frame fl_out
end
)";

// The action records of a DoAction body as the reader's tag sees them: code,
// data length and data, up to and including the end record.
struct ActionRecord {
  uint8_t code;
  Bytes data;
};
std::vector<ActionRecord> Actions(const GameFlashTagData& tag) {
  std::vector<ActionRecord> out;
  const uint8_t* p = tag.GetBody();
  const uint8_t* end = p + tag.GetBodyLength();
  while (p + 4 <= end) {
    const uint16_t length = ReadLe16(p + 2);
    out.push_back({p[0], Bytes(p + 4, p + 4 + length)});
    if (p[0] == 0) break;
    p += 4 + length;
  }
  return out;
}

Bytes ActionData(const FlashAction& a) {
  Bytes data;
  switch (a.code) {
    case flash_format::kActionGotoFrame: return {uint8_t(a.frame), uint8_t(a.frame >> 8)};
    case flash_format::kActionGetUrl:
      data.assign(a.text.begin(), a.text.end());
      data.push_back(0);
      data.insert(data.end(), a.target.begin(), a.target.end());
      data.push_back(0);
      return data;
    case flash_format::kActionSetTarget:
    case flash_format::kActionGotoLabel:
      data.assign(a.text.begin(), a.text.end());
      data.push_back(0);
      return data;
    default: return a.data;
  }
}

void ExpectTimeline(const GameFlashTimelineData& data, const FlashTimeline& timeline, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(data.GetFrameCount(), timeline.frames.size() + 1);  // the end frame included
  EXPECT_EQ(data.GetDepthCount(), timeline.depths);
  EXPECT_EQ(data.GetCharacterId(), timeline.header.id);
  EXPECT_TRUE(data.GetFrame(data.GetFrameCount() - 1).IsEndFrame());
  for (size_t f = 0; f < timeline.frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const FlashFrame& frame = timeline.frames[f];
    const GameFlashFrame& entry = data.GetFrame(uint32_t(f));
    EXPECT_FALSE(entry.IsEndFrame());
    if (frame.label.empty()) {
      EXPECT_EQ(entry.label, nullptr);
      EXPECT_EQ(entry.label_hash, 0u);
    } else {
      ASSERT_NE(entry.label, nullptr);
      EXPECT_EQ(std::string(entry.label), frame.label);
      EXPECT_EQ(entry.label_hash, KtStringHash(frame.label.c_str()));
      // Look-up finds the first frame of a label.
      size_t first = 0;
      while (timeline.frames[first].label != frame.label) ++first;
      EXPECT_EQ(data.FindFrameByLabel(frame.label.c_str()), int32_t(first));
    }
    // Every tag in order, the frame's ShowFrame last; handled codes have objects.
    ASSERT_EQ(entry.tag_count, frame.tags.size() + 1);
    ASSERT_NE(entry.tag_list, nullptr);
    for (size_t t = 0; t < frame.tags.size(); ++t) {
      SCOPED_TRACE("tag " + std::to_string(t));
      const FlashTag& tag = frame.tags[t];
      const GameFlashTagData* object = entry.tag_list[t];
      const bool handled = tag.code == 4 || tag.code == 5 || tag.code == 12 || tag.code == 26 || tag.code == 28 ||
                           tag.code == 59;
      if (!handled) {
        EXPECT_EQ(object, nullptr);
        continue;
      }
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->GetCode(), tag.code);
      Bytes body;
      std::string error;
      ASSERT_TRUE(FlashEncodeTagBody(tag, &body, &error)) << error;
      ASSERT_EQ(object->GetBodyLength(), body.size());
      EXPECT_EQ(Bytes(object->GetBody(), object->GetBody() + body.size()), body);
      if (tag.code == flash_format::kTagDoAction || tag.code == flash_format::kTagDoInitAction) {
        const std::vector<ActionRecord> read = Actions(*object);
        ASSERT_EQ(read.size(), tag.actions.size() + 1);
        for (size_t a = 0; a < tag.actions.size(); ++a) {
          EXPECT_EQ(read[a].code, tag.actions[a].code) << "action " << a;
          EXPECT_EQ(read[a].data, ActionData(tag.actions[a])) << "action " << a;
        }
        EXPECT_EQ(read.back().code, 0);
      }
      if ((tag.code == flash_format::kTagPlaceObject || tag.code == flash_format::kTagPlaceObject2) && tag.matrix) {
        // The matrix as the player decodes it: scale / 65536, twips x 0.05.
        const size_t at = tag.code == flash_format::kTagPlaceObject || tag.has_character ? 6 : 3;
        GameFlashMatrix m;
        ASSERT_GT(GameFlashDecodeMatrix(object->GetBody() + at, object->GetBodyLength() - at, &m), 0u);
        const FlashMatrix& w = *tag.matrix;
        EXPECT_FLOAT_EQ(m.m[0][0], w.scale_x ? *w.scale_x / 65536.0f : 1.0f);
        EXPECT_FLOAT_EQ(m.m[1][1], w.scale_y ? *w.scale_y / 65536.0f : 1.0f);
        EXPECT_FLOAT_EQ(m.m[0][1], w.skew0 ? *w.skew0 / 65536.0f : 0.0f);
        EXPECT_FLOAT_EQ(m.m[1][0], w.skew1 ? *w.skew1 / 65536.0f : 0.0f);
        EXPECT_NEAR(m.m[2][0], w.translate_x ? *w.translate_x * 0.05f : 0.0f, 1e-4);
        EXPECT_NEAR(m.m[2][1], w.translate_y ? *w.translate_y * 0.05f : 0.0f, 1e-4);
        if (tag.color) {
          Bytes matrix;
          ASSERT_TRUE(FlashEncodeMatrix(w, &matrix, &error));
          GameFlashColorTransform c;
          const size_t colorAt = at + matrix.size();
          ASSERT_GT(GameFlashDecodeColorTransform(object->GetBody() + colorAt, object->GetBodyLength() - colorAt, &c), 0u);
          for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(c.multiply[i], tag.color->multiply[i] ? *tag.color->multiply[i] / 256.0f : 1.0f);
            EXPECT_FLOAT_EQ(c.add[i], tag.color->add[i] ? *tag.color->add[i] / 256.0f : 0.0f);
          }
        }
      }
    }
    EXPECT_EQ(entry.tag_list[frame.tags.size()], nullptr);  // ShowFrame
  }
}

TEST(FlashWrittenMovie, ReadsBackEverySectionFrameTagLabelAndAction) {
  FlashMovie movie;
  std::string error;
  ASSERT_TRUE(FlashParseText(kMovie, &movie, &error)) << error;
  Bytes image;
  ASSERT_TRUE(FlashWrite(movie, &image, &error)) << error;
  GameFlashResource* resource = GameFlashResource::Create(image.data(), image.size(), "written movie");
  ASSERT_NE(resource, nullptr);

  for (uint32_t type = 1; type <= 6; ++type) {
    ASSERT_NE(resource->GetDatabase(type), nullptr) << type;
    EXPECT_EQ(resource->GetDatabase(type)->GetType(), type);
  }
  // Instance slots name their sprites by index.
  ASSERT_EQ(resource->GetPlaceDatabase()->GetCount(), movie.instances.size());
  for (uint32_t i = 0; i < movie.instances.size(); ++i)
    EXPECT_EQ(resource->GetPlaceDatabase()->GetPlace(i)->GetSpriteIndex(), movie.instances[i].sprite);
  EXPECT_EQ(resource->GetTextureCount(), movie.textures.size());
  // Shapes and their quads.
  ASSERT_EQ(resource->GetShapeDatabase()->GetCount(), movie.shapes.size());
  for (uint32_t s = 0; s < movie.shapes.size(); ++s) {
    const GameFlashShapeData* shape = resource->GetShapeDatabase()->GetShape(s);
    ASSERT_EQ(shape->GetQuadCount(), movie.shapes[s].quads.size());
    for (uint32_t q = 0; q < shape->GetQuadCount(); ++q) {
      const GameFlashQuad read = shape->GetQuad(q);
      const FlashQuad& written = movie.shapes[s].quads[q];
      EXPECT_EQ(read.texture_slot, written.texture);
      EXPECT_EQ(read.color, written.color);
      EXPECT_EQ(read.left, written.left);
      EXPECT_EQ(read.right, written.right);
      EXPECT_EQ(read.top, written.top);
      EXPECT_EQ(read.bottom, written.bottom);
    }
  }
  // Text fields with their initial texts.
  ASSERT_EQ(resource->GetTextDatabase()->GetCount(), movie.texts.size());
  for (uint32_t t = 0; t < movie.texts.size(); ++t) {
    const GameFlashTextData* text = resource->GetTextDatabase()->GetText(t);
    const FlashTextField& written = movie.texts[t];
    ASSERT_NE(text->GetInitialText(), nullptr);
    EXPECT_EQ(std::string(text->GetInitialText()), written.text);
    EXPECT_EQ(text->GetColor(), written.color);
    EXPECT_EQ(text->GetLeft(), written.left);
    EXPECT_EQ(text->GetTop(), written.top);
    EXPECT_EQ(text->GetWidth(), written.width);
    EXPECT_EQ(text->GetHeight(), written.height);
    EXPECT_EQ(text->GetAlignment(), written.align);
    EXPECT_EQ(text->GetFontHeightTwips(), written.font_height);
    EXPECT_EQ(text->GetLineSpacingRaw(), written.line_spacing);
  }
  // Timelines: sprites by character id, then the main timeline.
  ASSERT_EQ(resource->GetSpriteDatabase()->GetCount(), movie.sprites.size());
  for (uint32_t s = 0; s < movie.sprites.size(); ++s) {
    ExpectTimeline(*resource->GetSpriteDatabase()->GetTimeline(s), movie.sprites[s], "sprite " + std::to_string(s));
    EXPECT_EQ(resource->GetSpriteDatabase()->FindByCharacterId(movie.sprites[s].header.id),
              resource->GetSpriteDatabase()->GetTimeline(s));
  }
  ASSERT_EQ(resource->GetMainDatabase()->GetCount(), 1u);
  ASSERT_EQ(resource->GetMainTimelineData(), resource->GetMainDatabase()->GetTimeline(0));
  ExpectTimeline(*resource->GetMainTimelineData(), movie.mains[0], "main");
  EXPECT_EQ(resource->GetMainTimelineData()->FindFrameByLabel("fl_missing"), -1);
  delete resource;
}

// The writer writes what it is told; the reader refuses a depth past the
// timeline's depth count, a character or kind that has no record, an instance
// slot of a missing sprite and a quad's texture slot past the slot count.
TEST(FlashWrittenMovie, RefusesWhatTheWriterWasToldWrongly) {
  const char* const kBad[] = {
      "main depths=1\n  frame\n    remove2 depth=2\nend\n",
      "main depths=1\n  frame\n    place2 depth=1 shape=3\nend\n",
      "main depths=1\n  frame\n    place2 depth=1 kind=7 char=0\nend\n",
      "instance 2\nsprite depths=0\nend\n",
      "shape\n  quad texture=2 left=0 right=1 top=0 bottom=1\nend\nmain depths=1\n  frame\n    place2 depth=1 shape=0\nend\n",
  };
  for (const char* text : kBad) {
    Bytes image;
    std::string error;
    ASSERT_TRUE(FlashBuildFromText(text, &image, &error)) << error;
    GameFlashResource* resource = GameFlashResource::Create(image.data(), image.size(), "bad movie");
    EXPECT_EQ(resource, nullptr) << text;
    delete resource;
  }
}

}  // namespace

}  // namespace flash_written_movie_test
