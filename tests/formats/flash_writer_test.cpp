// The flash writer: bit-packed matrices and colour transforms against small
// cases worked out by hand from the encoding rules, the file layout, the
// text form's round trips (text -> bytes -> text -> the same bytes) over
// descriptions that use every element, parser errors, and damaged files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Build(const std::string& text) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(FlashBuildFromText(text, &out, &error)) << error << "\n" << text;
  return out;
}

TEST(FlashWriterBits, LeastSignedWidths) {
  const struct {
    int64_t value;
    uint32_t bits;
  } kCases[] = {{0, 0}, {-1, 1}, {1, 2}, {-2, 2}, {2, 3}, {-3, 3}, {3, 3}, {-4, 3}, {4, 4},
                {65536, 18}, {-65536, 17}, {INT32_MAX, 32}, {INT32_MIN, 32}};
  for (const auto& c : kCases) EXPECT_EQ(FlashSignedBits(c.value), c.bits) << c.value;
}

// scale x, scale y, rotate-skew 0 and 1, translate x and y; {} = absent.
FlashMatrix M(std::optional<int32_t> sx, std::optional<int32_t> sy, std::optional<int32_t> r0,
              std::optional<int32_t> r1, std::optional<int32_t> tx, std::optional<int32_t> ty) {
  FlashMatrix m;
  m.scale_x = sx;
  m.scale_y = sy;
  m.skew0 = r0;
  m.skew1 = r1;
  m.translate_x = tx;
  m.translate_y = ty;
  return m;
}

TEST(FlashWriterBits, MatrixEncodings) {
  const struct {
    const char* what;
    FlashMatrix matrix;
    Bytes bytes;
  } kCases[] = {
      {"empty: the presence byte alone", {}, {0x00}},
      // 0x04; 5-bit count 6 (00110), 20 = 010100 -> 00110010 100.....
      {"translate x of one pixel", M({}, {}, {}, {}, 20, {}), {0x04, 0x32, 0x80}},
      // 0x20; count 3 (00011), -3 = 101 -> 00011101
      {"translate y only, inside one byte", M({}, {}, {}, {}, {}, -3), {0x20, 0x1D}},
      // 0x24; count 3, x = 101, y = 101 across the byte boundary
      {"both translations of -3", M({}, {}, {}, {}, -3, -3), {0x24, 0x1D, 0xA0}},
      // 0x11; count 18 (10010), 65536 and 32768 in 18 bits each
      {"scale 1.0 and 0.5", M(65536, 32768, {}, {}, {}, {}), {0x11, 0x92, 0x00, 0x00, 0x40, 0x00, 0x00}},
      // 0x26; count 17 (10001), -65536; count 7 (00111), -20 and 40
      {"rotate-skew 0 and both translations",
       M({}, {}, -65536, {}, -20, 40),
       {0x26, 0x8C, 0x00, 0x00, 0xFB, 0x14, 0x00}},
      // 0x10; count 0: a present zero takes no value bits
      {"a zero scale y", M({}, 0, {}, {}, {}, {}), {0x10, 0x00}},
  };
  for (const auto& c : kCases) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(FlashEncodeMatrix(c.matrix, &out, &error)) << c.what << ": " << error;
    EXPECT_EQ(out, c.bytes) << c.what;
    FlashMatrix back;
    EXPECT_EQ(FlashDecodeMatrix(out.data(), out.size(), &back), out.size()) << c.what;
    EXPECT_EQ(back, c.matrix) << c.what;
    // One byte short is refused, not read past.
    if (out.size() > 1) {
      EXPECT_EQ(FlashDecodeMatrix(out.data(), out.size() - 1, &back), 0u) << c.what;
    }
  }
  Bytes out;
  std::string error;
  EXPECT_FALSE(FlashEncodeMatrix(M({}, {}, {}, {}, 1 << 30, {}), &out, &error));
  EXPECT_NE(error.find("31 bits"), std::string::npos);
}

TEST(FlashWriterBits, ColorTransformEncodings) {
  using C = FlashColorTransform;
  C alphaHalf;
  alphaHalf.multiply[3] = 128;
  C redDown;
  redDown.add[0] = -1;
  C mixed;
  mixed.multiply[0] = -256;
  mixed.add[2] = 255;
  const struct {
    const char* what;
    C transform;
    Bytes bytes;
  } kCases[] = {
      {"identity", C(), {0x00}},
      // 0x08; count 9 (1001), 128 = 010000000 -> 10010100 00000...
      {"alpha multiplied by 0.5", alphaHalf, {0x08, 0x94, 0x00}},
      // 0x10; count 1 (0001), -1 = 1 -> 00011...
      {"red add of -1/256", redDown, {0x10, 0x18}},
      // 0x41; count 9 (1001), -256 = 100000000, 255 = 011111111 -> 10011000 00000011 111111..
      {"multiply red -1.0, add blue 255/256", mixed, {0x41, 0x98, 0x03, 0xFC}},
  };
  for (const auto& c : kCases) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(FlashEncodeColorTransform(c.transform, &out, &error)) << c.what << ": " << error;
    EXPECT_EQ(out, c.bytes) << c.what;
    C back;
    EXPECT_EQ(FlashDecodeColorTransform(out.data(), out.size(), &back), out.size()) << c.what;
    EXPECT_EQ(back, c.transform) << c.what;
  }
  C tooWide;
  tooWide.add[1] = 16384;
  Bytes out;
  std::string error;
  EXPECT_FALSE(FlashEncodeColorTransform(tooWide, &out, &error));
}

// The file's fixed layout: header, six sections in type order, record headers,
// text offsets from the text section's first record, frame records and tags.
TEST(FlashWriterLayout, SectionsRecordsFramesAndTags) {
  const Bytes b = Build(
      "header 0102030405060708090a0b0c\n"
      "texture\n"
      "shape\n"
      "  quad texture=0 color=11223344 left=-1 right=2 top=-3 bottom=4\n"
      "end\n"
      "text left=1 top=2 width=3 height=4 size=16 spacing=5 text=ab\n"
      "text left=1 top=2 width=3 height=4 text=\"\"\n"
      "main depths=2\n"
      "  frame fl_in\n"
      "    remove2 depth=1\n"
      "end\n");
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[11], 12);
  ASSERT_EQ(ReadLe32(b.data() + 12), 6u);
  size_t at = 16;
  size_t textSection = 0, mainSection = 0;
  for (uint32_t type = 1; type <= 6; ++type) {
    ASSERT_LE(at + 16, b.size());
    EXPECT_EQ(ReadLe32(b.data() + at), type);
    if (type == 4) textSection = at;
    if (type == 6) mainSection = at;
    at += 16 + ReadLe32(b.data() + at + 4);
  }
  EXPECT_EQ(at, b.size());
  // The shape: one 24-byte quad, colour stored as 0xRRGGBBAA little-endian.
  const size_t shape = 16 + 16 + 16 + 16;  // file, place section, texture section + its one empty record
  EXPECT_EQ(ReadLe32(b.data() + 32 + 8), 1u);     // texture records
  EXPECT_EQ(ReadLe32(b.data() + shape + 8), 1u);  // shape records
  EXPECT_EQ(ReadLe32(b.data() + shape + 16 + 4), 24u);      // body size
  EXPECT_EQ(ReadLe16(b.data() + shape + 16 + 10), 1u);      // quads
  const size_t quad = shape + 32;
  EXPECT_EQ(ReadLe32(b.data() + quad), 0u);
  EXPECT_EQ(Bytes(b.begin() + quad + 4, b.begin() + quad + 8), (Bytes{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(int32_t(ReadLe32(b.data() + quad + 8)), -1);
  EXPECT_EQ(int32_t(ReadLe32(b.data() + quad + 20)), 4);
  // Texts: the initial text's offset counts from the section's first record.
  const size_t first = textSection + 16;
  EXPECT_EQ(ReadLe32(b.data() + first + 4), 43u);           // 40 bytes and "ab\0"
  EXPECT_EQ(ReadLe16(b.data() + first + 16 + 22), 320u);    // 16 pixels in twips
  EXPECT_EQ(ReadLe16(b.data() + first + 16 + 30), 5u);
  EXPECT_EQ(ReadLe32(b.data() + first + 16 + 32), 56u);     // 16 + 40
  EXPECT_EQ(b[first + 56], 'a');
  const size_t second = first + 16 + 43;
  EXPECT_EQ(ReadLe32(b.data() + second + 16 + 32), 59u + 56u);
  EXPECT_EQ(b[first + 59 + 56], 0);
  // The main timeline: its frame, then the end frame.
  const size_t record = mainSection + 16;
  EXPECT_EQ(ReadLe16(b.data() + record + 10), 2u);  // frames, the end frame included
  EXPECT_EQ(ReadLe16(b.data() + record + 12), 2u);  // depths
  const size_t frame = record + 16;
  EXPECT_EQ(ReadLe16(b.data() + frame + 4), 16u);   // 8 + "fl_in\0" rounded up to 4
  EXPECT_EQ(ReadLe16(b.data() + frame + 6), 2u);    // RemoveObject2 and ShowFrame
  EXPECT_EQ(ReadLe32(b.data() + frame), 6u + 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[frame + 8])), "fl_in");
  EXPECT_EQ(ReadLe16(b.data() + frame + 16), flash_format::kTagRemoveObject2);
  EXPECT_EQ(ReadLe16(b.data() + frame + 18), 2u);
  EXPECT_EQ(ReadLe16(b.data() + frame + 20), 1u);
  EXPECT_EQ(ReadLe16(b.data() + frame + 22), flash_format::kTagShowFrame);
  const size_t end = frame + 16 + 10;
  EXPECT_EQ(ReadLe32(b.data() + end), 0u);  // the end frame: an empty tag block
  EXPECT_EQ(ReadLe16(b.data() + end + 4), 12u);
  EXPECT_EQ(ReadLe16(b.data() + end + 6), 0u);
  EXPECT_EQ(end + 12, b.size());
}

TEST(FlashWriterLayout, PlaceObject2FieldOrderAndActions) {
  const Bytes b = Build(
      "sprite depths=1\n"
      "  frame\n"
      "    place2 depth=3 shape=0 y=-0.15 cxform clip=5 name=ab flags=1\n"
      "    do\n"
      "      goto_label fl_wait\n"
      "      get_url u t\n"
      "      goto_frame 258\n"
      "    end\n"
      "end\n");
  // File header, place, texture, shape, text sections (16 bytes each, empty), the sprite section, its record.
  const size_t frame = 16 + 4 * 16 + 16 + 16;
  ASSERT_EQ(ReadLe16(b.data() + frame + 4), 12u);  // no label: 8 bytes and the empty label's zero, rounded up
  const size_t body = frame + 12 + 4;
  EXPECT_EQ(ReadLe16(b.data() + frame + 12), flash_format::kTagPlaceObject2);
  // flags: move (given), character, matrix, colour, name, clip
  EXPECT_EQ(b[body], 0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x40);
  EXPECT_EQ(ReadLe16(b.data() + body + 1), 3u);
  EXPECT_EQ(b[body + 3], flash_format::kKindShape);
  EXPECT_EQ(ReadLe16(b.data() + body + 4), 0u);
  // -3 twips: 0x20, count 3, 101
  EXPECT_EQ(b[body + 6], 0x20);
  EXPECT_EQ(b[body + 7], 0x1D);
  EXPECT_EQ(b[body + 8], 0x00);  // the empty colour transform
  EXPECT_EQ(ReadLe16(b.data() + body + 9), 5u);  // clip depth before the name
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[body + 11])), "ab");
  const size_t actions = body + 14 + 4;
  EXPECT_EQ(ReadLe16(b.data() + body + 14), flash_format::kTagDoAction);
  EXPECT_EQ(b[actions], flash_format::kActionGotoLabel);
  EXPECT_EQ(ReadLe16(b.data() + actions + 2), 8u);
  const size_t url = actions + 4 + 8;
  EXPECT_EQ(b[url], flash_format::kActionGetUrl);
  EXPECT_EQ(ReadLe16(b.data() + url + 2), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[url + 6])), "t");
  const size_t go = url + 8;
  EXPECT_EQ(b[go], flash_format::kActionGotoFrame);
  EXPECT_EQ(ReadLe16(b.data() + go + 4), 258u);
  EXPECT_EQ(ReadLe32(b.data() + go + 6), 0u);  // the end record
}

// Descriptions that use every element; each must survive text -> bytes ->
// text -> bytes unchanged, and its dump must print the same text again.
const char* const kDescriptions[] = {
    // The least file: six empty sections.
    "",
    // Textures, shapes with named texture slots, flat quads, negative edges and tails.
    "texture back data=00ff\n"
    "texture x8=1 x14=2 count=3 depths=4 id=9\n"
    "shape frame_shape x8=7 tail=abcd\n"
    "  quad texture=back color=80808080 left=-960 right=960 top=-540 bottom=540\n"
    "  quad texture=none color=FF000080 left=0 right=10 top=0 bottom=10\n"
    "  quad texture=-7 left=1 right=2 top=3 bottom=4\n"
    "end\n"
    "shape\n"
    "end\n",
    // Text fields: alignment, size, spacing, unread bytes, escapes, a text kept elsewhere.
    "text title color=FFEEDDCC left=-400 top=-100 width=800 height=200 align=centre size=48.5 spacing=25 "
    "text=\"Quorava \\\"Q7\\\"\\n<?SysText:Menu:3?>\\xe9\"\n"
    "text left=0 top=0 width=1 height=1 align=7 x21=3 x24=010203040506 text=\"\"\n"
    "text left=0 top=0 width=1 height=1 offset=0 tail=0000\n",
    // Sprites with instance slots, character ids, every tag and action, masks and transforms.
    "instance blink\n"
    "instance blink tail=01\n"
    "instance 1\n"
    "shape dot\n"
    "  quad left=0 right=4 top=0 bottom=4\n"
    "end\n"
    "sprite blink id=300 depths=2 endlabel=done\n"
    "  frame\n"
    "    place depth=1 shape=dot ma=0.5 aa=-0.25\n"
    "  frame loop header=32\n"
    "    place2 depth=1 sx=1.25 sy=0.75 r0=-0.5 r1=0.125 x=-12.35 y=7.05\n"
    "    do goto_label loop\n"
    "end\n"
    "sprite depths=1 noend\n"
    "  frame noshow\n"
    "    init play\n"
    "end\n"
    "main depths=5\n"
    "  frame fl_in\n"
    "    place2 depth=1 shape=dot clip=3 name=\"mask one\"\n"
    "    place2 depth=2 kind=9 char=4 matrix cxform\n"
    "    place2 depth=3 sprite=blink name=blinker mr=1 mg=0 mb=-1 ma=2 ar=0.5 ag=-0.5 ab=1 aa=-2\n"
    "    place depth=4 sprite=301 flags=0x81\n"
    "  frame\n"
    "    place2 depth=2 x=10 flags=0x91\n"
    "    place2 depth=5\n"
    "  frame fl_wait\n"
    "    do\n"
    "      stop\n"
    "      play data=01 unused=4\n"
    "      next\n"
    "      prev\n"
    "      get_url \"fscommand:se\" Q7_SE_003 unused=1\n"
    "      set_target blinker\n"
    "      set_target \"\"\n"
    "      goto_frame 1\n"
    "      goto_label fl_ok\n"
    "      action 150 data=0102\n"
    "      action 3\n"
    "    end\n"
    "    init\n"
    "    end\n"
    "  frame fl_ok\n"
    "    remove depth=3 kind=sprite\n"
    "    remove depth=1 kind=shape\n"
    "    remove depth=2 kind=text\n"
    "    remove depth=2 kind=6\n"
    "    remove2 depth=2\n"
    "    tag 9 00ff00\n"
    "    tag 1\n"
    "    tag 26 00\n"
    "  frame \"noshow\"\n"
    "end\n"
    "main second depths=0 id=5\n"
    "end\n",
    // Sections in another order, unused words, unknown sections with raw records, the header.
    "header 000102030405060708090a0b\n"
    "section main\n"
    "section 99 unused=4\n"
    "section place\n"
    "section text unused=1\n"
    "section texture\n"
    "section shape\n"
    "section sprite\n"
    "section 7\n"
    "record 99 id=1 x8=2 x14=3 count=4 depths=5 data=0102\n"
    "record 99\n"
    "main depths=1\n"
    "  frame\n"
    "    remove2 depth=1\n"
    "end\n",
    // The 3D animation table.
    "anime3d\n"
    "  key frame=0 pos=0,0,0 rot=0,0,0 scale=1,1 param=1 label=start\n"
    "  key frame=10 pos=100.5,-0.25,3e-05 rot=0,90,-180 scale=2,0.5 param=2\n"
    "  key frame=20 param=3 next=start\n"
    "  key frame=30 param=0 label=\"a \\\"b\\\"\"\n"
    "end\n",
};

TEST(FlashWriterText, RoundTripsEveryElement) {
  for (const char* description : kDescriptions) {
    SCOPED_TRACE(description);
    FlashMovie parsed;
    std::string error;
    ASSERT_TRUE(FlashParseText(description, &parsed, &error)) << error;
    Bytes first;
    ASSERT_TRUE(FlashWrite(parsed, &first, &error)) << error;
    FlashMovie read;
    ASSERT_TRUE(FlashRead(first.data(), first.size(), &read, &error)) << error;
    read.anime3d = parsed.anime3d;  // the table travels apart, in "data_3d.dat"
    const std::string text = FlashFormatText(read);
    FlashMovie again;
    ASSERT_TRUE(FlashParseText(text, &again, &error)) << error << "\n" << text;
    Bytes second;
    ASSERT_TRUE(FlashWrite(again, &second, &error)) << error;
    EXPECT_EQ(first, second) << text;
    FlashMovie reread;
    ASSERT_TRUE(FlashRead(second.data(), second.size(), &reread, &error)) << error;
    reread.anime3d = parsed.anime3d;
    EXPECT_EQ(FlashFormatText(reread), text);
    if (parsed.anime3d) {
      Bytes table;
      ASSERT_TRUE(FlashWriteAnime3D(*parsed.anime3d, &table, &error)) << error;
      std::vector<FlashAnime3DKey> keys;
      ASSERT_TRUE(FlashReadAnime3D(table.data(), table.size(), &keys, &error)) << error;
      EXPECT_EQ(keys, *parsed.anime3d);
      Bytes tableAgain;
      ASSERT_TRUE(FlashWriteAnime3D(keys, &tableAgain, &error));
      EXPECT_EQ(table, tableAgain);
    }
  }
}

// Values given in readable units are kept in the file's fixed-point units.
TEST(FlashWriterText, UnitsAndReferences) {
  FlashMovie m;
  std::string error;
  ASSERT_TRUE(FlashParseText("sprite later id=77 depths=1\n"
                             "end\n"
                             "main depths=2\n"
                             "  frame\n"
                             "    place2 depth=1 sprite=later x=1.05 y=-0.5 sx=0.3 mr=0.5 aa=-1\n"
                             "    place2 depth=2 sprite=later2\n"
                             "end\n"
                             "sprite later2 depths=0\n"
                             "end\n",
                             &m, &error))
      << error;
  const FlashTag& place = m.mains[0].frames[0].tags[0];
  EXPECT_EQ(place.kind, flash_format::kKindSprite);
  EXPECT_EQ(place.character, 77);
  EXPECT_EQ(place.matrix->translate_x, 21);
  EXPECT_EQ(place.matrix->translate_y, -10);
  EXPECT_EQ(place.matrix->scale_x, 19661);  // 0.3 x 65536, rounded
  EXPECT_FALSE(place.matrix->scale_y.has_value());
  EXPECT_EQ(place.color->multiply[0], 128);
  EXPECT_EQ(place.color->add[3], -256);
  EXPECT_EQ(m.mains[0].frames[0].tags[1].character, 1);  // the second sprite's id: its index
  EXPECT_EQ(FlashFormatFixed(19661, 65536), "0.3000030517578125");
  EXPECT_EQ(FlashFormatFixed(-247, 20), "-12.35");
  EXPECT_EQ(FlashFormatFixed(-1, 256), "-0.00390625");
}

TEST(FlashWriterText, ErrorsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"shape\n  quad left=0 right=1 top=0 bottom=1\n", "line 1: this block has no \"end\""},
      {"frobnicate\n", "line 1: unknown statement \"frobnicate\""},
      {"end\n", "line 1: \"end\" without a block"},
      {"texture a\ntexture a\n", "line 2: the texture name \"a\" is already used on line 1"},
      {"shape\n  quad texture=nothing left=0 right=1 top=0 bottom=1\nend\n", "line 2: texture \"nothing\" is not defined"},
      {"shape\n  quad left=0 right=1 top=0\nend\n", "line 2: the field bottom= is missing"},
      {"shape\n  quad left=x right=1 top=0 bottom=1\nend\n", "line 2: left=x: not a number"},
      {"shape\n  quad left=0 right=1 top=0 bottom=1 extra=2\nend\n", "line 2: unknown field extra="},
      {"shape\n  quad left=0 left=1 right=1 top=0 bottom=1\nend\n", "line 2: the field left= is given twice"},
      {"text left=0 top=0 width=1 height=1 text=\"open\n", "line 1: a string without its closing quote"},
      {"text left=0 top=0 width=1 height=1 text=\"\\q\"\n", "line 1: unknown escape"},
      {"text left=0 top=0 width=1 height=1 color=123\n", "line 1: color=123: not a colour"},
      {"main depths=1\n  place2 depth=1\nend\n", "line 2: \"place2\" before the first frame line"},
      {"main depths=1\n  frame\n    place depth=1\nend\n", "line 3: place needs its character"},
      {"main depths=1\n  frame\n    place2 depth=1 shape=0 text=0\nend\n", "line 3: more than one character"},
      {"main depths=1\n  frame\n    place2 depth=1 flags=2\nend\n", "line 3: flags= may hold only"},
      {"main depths=1\n  frame\n    place2 depth=70000\nend\n", "line 3: depth=70000: not a number"},
      {"main depths=1\n  frame\n    do jump\nend\n", "line 3: unknown action \"jump\""},
      {"main depths=1\n  frame\n    do\n      goto_frame\n    end\nend\n", "line 4: goto_frame takes a frame number"},
      {"main depths=1\n  frame\n    do\n      stop\n", "line 3: this block has no \"end\""},
      {"main depths=1\n  frame a b\nend\n", "line 2: a frame has one label"},
      {"main depths=1\n  frame\n    place2 depth=1 sprite=ghost\nend\n", "line 3: sprite \"ghost\" is not defined"},
      {"header 0102\n", "line 1: header takes 12 bytes"},
      {"record 3\n", "line 1: record takes the number of a section type other than 1 to 6"},
      {"record 9\n", "line 1: no \"section 9\" line before this record"},
      {"section text count=2\n", "line 1: count= states the record count of a section of a type other than 1 to 6"},
      {"instance\n", "line 1: instance takes the sprite"},
      {"texture 5\n", "line 1: unexpected word \"5\""},
      {"anime3d\n  key pos=1,2\nend\n", "line 2: the field frame= is missing"},
      {"anime3d\n  key frame=1 pos=1,2\nend\n", "line 2: pos=1,2: not 3 numbers"},
      {"anime3d\nend\nanime3d\nend\n", "line 3: a second 3D animation table"},
      {"x=1\n", "line 1: a statement must start with its keyword"},
  };
  for (const auto& c : kCases) {
    FlashMovie movie;
    std::string error;
    EXPECT_FALSE(FlashParseText(c.text, &movie, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngot: " << error;
  }
  // Faults the writer finds: a section listed twice, elements without their section, an empty frame.
  const struct {
    const char* text;
    const char* message;
  } kWriteCases[] = {
      {"section main\nsection main\n", "listed twice"},
      {"section main\ntexture\n", "texture records but no section of type 2"},
      {"main depths=1\n  frame noshow\nend\n", "main 0, frame 0: a frame without tags would read as the end frame"},
      {"main depths=1\n  frame\n    place depth=1 shape=0 x=60000000\nend\n", "main 0, frame 0, tag 1: a matrix value needs more than 31 bits"},
  };
  for (const auto& c : kWriteCases) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(FlashBuildFromText(c.text, &out, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngot: " << error;
  }
}

// A file from elsewhere may encode more widely than our writer; such tags are
// kept as bytes, so the dump still builds the same file.
TEST(FlashWriterReader, KeepsForeignEncodingsAsBytes) {
  FlashMovie movie;
  std::string error;
  ASSERT_TRUE(FlashParseText("main depths=1\n  frame\n    tag 26 040100042000\n    tag 12 070000000000000001\nend\n",
                             &movie, &error));
  Bytes file;
  ASSERT_TRUE(FlashWrite(movie, &file, &error)) << error;
  // A PlaceObject2 move whose translation x = 0 takes a needless 4-bit count:
  // the form would write 0x04 0x00; and an action list with bytes after its end.
  FlashMovie read;
  ASSERT_TRUE(FlashRead(file.data(), file.size(), &read, &error)) << error;
  ASSERT_EQ(read.mains[0].frames[0].tags.size(), 2u);
  EXPECT_TRUE(read.mains[0].frames[0].tags[0].raw);
  EXPECT_TRUE(read.mains[0].frames[0].tags[1].raw);
  Bytes again;
  ASSERT_TRUE(FlashBuildFromText(FlashFormatText(read), &again, &error)) << error;
  EXPECT_EQ(again, file);
}

TEST(FlashWriterReader, RefusesDamagedFiles) {
  const Bytes whole = Build(kDescriptions[3]);
  // Every cut is refused with a reason, never read past.
  for (size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + size);
    FlashMovie movie;
    std::string error;
    EXPECT_FALSE(FlashRead(cut.data(), cut.size(), &movie, &error)) << size;
    EXPECT_FALSE(error.empty()) << size;
  }
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    const char* message;
  } kCases[] = {
      {"a section larger than the file", 16 + 4, 0x7FFFFFF0u, "section 0 (type 1): its size"},
      {"more records than the section holds", 16 + 8, 5, "place section: record 3 of 5: its header lies past"},
      {"a record body past its section", 16 + 16 + 4, 0x100, "place section: record 0: its size 256 runs past"},
      {"a second section count", 12, 7, "section 6 of 7: its header lies past"},
  };
  for (const auto& c : kCases) {
    Bytes bad = whole;
    for (int i = 0; i < 4; ++i) bad[c.at + i] = uint8_t(c.value >> (8 * i));
    FlashMovie movie;
    std::string error;
    EXPECT_FALSE(FlashRead(bad.data(), bad.size(), &movie, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << "\ngot: " << error;
  }
  // A text offset outside the section, an action list cut inside a tag are caught or kept.
  FlashMovie movie;
  std::string error;
  Bytes text = Build("text left=0 top=0 width=1 height=1 text=abc\n");
  const size_t offset = 16 + 3 * 16 + 16 + 16 + 32;
  text[offset] = 0xF0;
  EXPECT_FALSE(FlashRead(text.data(), text.size(), &movie, &error));
  EXPECT_NE(error.find("text 0: its initial text at 240 lies outside"), std::string::npos) << error;
}

TEST(FlashWriterAnime3D, RefusesOtherTables) {
  std::vector<FlashAnime3DKey> keys;
  std::string error;
  const Bytes junk = {1, 2, 3};
  EXPECT_FALSE(FlashReadAnime3D(junk.data(), junk.size(), &keys, &error));
  EXPECT_EQ(error, "not a readable data table: header cut short");
  Bytes table;
  ASSERT_TRUE(FlashWriteAnime3D({FlashAnime3DKey()}, &table, &error)) << error;
  // Rename the first column: the table parses, but is not a 3D animation table.
  for (size_t i = 0; i + 5 < table.size(); ++i) {
    if (std::string(reinterpret_cast<const char*>(&table[i]), 5) == "Frame") {
      table[i] = 'G';
      break;
    }
  }
  EXPECT_FALSE(FlashReadAnime3D(table.data(), table.size(), &keys, &error));
  EXPECT_NE(error.find("column 1 is \"Grame:s32\""), std::string::npos) << error;
}

}  // namespace
