// ".san" animation files: written from their readable description (the
// sample game's stage animations, q7tool san build) and read back as a
// package's animation entry is read; a cut or damaged file is refused with a
// reason naming what is wrong, and a faulty description with its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/engine_math.h"
#include "kernel/job_animation.h"
#include "kernel/resource_block.h"
#include "resource/model_data.h"
#include "writers/animation_description.h"

namespace {

const char* const kSign =
    "# the sign swings under its arm\n"
    "animation 60\n"
    "node lamp_sign translate 0 1.2 0 rotate 0 90 0\n"
    "node lamp_glow\n"
    "joint WAIST\n"
    "key lamp_sign 0 rotate 0 90 -20\n"
    "key lamp_sign 30 rotate 0 90 20\n"
    "key lamp_sign 60 rotate 0 90 -20\n"
    "visible lamp_glow 0 1\n"
    "visible lamp_glow 30 0\n"
    "key WAIST 10 translate 0 0.5 0\n";

std::vector<uint8_t> Build(const std::string& text) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(BuildAnimationFromDescription(text, "anime_loop", &file, &error)) << error;
  return file;
}

KtQuaternion Rotation(const AnimationTrack& track, uint32_t key) {
  const auto* bytes = static_cast<const uint8_t*>(track.channels[AnimationTrack::kRotation].values) + 8 * key;
  uint64_t packed = 0;
  for (int b = 0; b < 8; ++b) packed |= uint64_t(bytes[b]) << (8 * b);
  KtQuaternion q;
  DecodeRotationKey(&q, packed);
  return q;
}

TEST(AnimationFileTest, ADescriptionReadsBackAsThePackageReadsItsEntries) {
  std::vector<uint8_t> file = Build(kSign);
  Kt2ModelAnimationData animation;
  ASSERT_TRUE(animation.SetupFile(file.data(), file.size())) << animation.GetReadError();
  EXPECT_STREQ(animation.GetReadError(), "");
  EXPECT_STREQ(animation.GetName(), "anime_loop");
  EXPECT_FLOAT_EQ(animation.GetDuration(), 60.0f);
  ASSERT_EQ(animation.GetTrackCount(1), 1u) << "the keyed node; the node with only visibility has no node track";
  ASSERT_EQ(animation.GetTrackCount(0), 1u) << "the joint";

  const AnimationTrack& sign = animation.GetTracks(1)[0];
  EXPECT_STREQ(sign.name, "lamp_sign");
  // The unkeyed channels hold the node's own pose in one key.
  ASSERT_EQ(sign.key_counts[AnimationTrack::kTranslation], 1u);
  const auto* at = static_cast<const float*>(sign.channels[AnimationTrack::kTranslation].values);
  EXPECT_FLOAT_EQ(at[1], 1.2f);
  ASSERT_EQ(sign.key_counts[AnimationTrack::kScale], 1u);
  EXPECT_FLOAT_EQ(static_cast<const float*>(sign.channels[AnimationTrack::kScale].values)[0], 1.0f);
  ASSERT_EQ(sign.key_counts[AnimationTrack::kRotation], 3u);
  EXPECT_FLOAT_EQ(sign.channels[AnimationTrack::kRotation].times[1], 30.0f);
  // The middle key: 90 degrees about y, then 20 about z; the first and last
  // mirror it about z. Each is a unit quaternion.
  const KtQuaternion first = Rotation(sign, 0), middle = Rotation(sign, 1), last = Rotation(sign, 2);
  for (const KtQuaternion& q : {first, middle, last})
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
  EXPECT_NEAR(first.x, last.x, 1e-5f);
  EXPECT_NEAR(first.w, last.w, 1e-5f);
  EXPECT_GT(std::fabs(first.x - middle.x) + std::fabs(first.z - middle.z), 0.1f) << "the sign swings";

  const AnimationTrack& waist = animation.GetTracks(0)[0];
  EXPECT_STREQ(waist.name, "WAIST");
  EXPECT_EQ(waist.key_counts[AnimationTrack::kTranslation], 1u);
  EXPECT_EQ(waist.key_counts[AnimationTrack::kRotation], 1u) << "the bind pose held";

  ASSERT_EQ(animation.GetEventCount(), 1u);
  const AnimationEvent& glow = animation.GetEvents()[0];
  EXPECT_STREQ(glow.name, "lamp_glow");
  EXPECT_EQ(glow.kind, 0);
  ASSERT_EQ(glow.key_count, 2u);
  EXPECT_FLOAT_EQ(glow.times[1], 30.0f);
  EXPECT_FLOAT_EQ(glow.values[1], 0.0f);
}

TEST(AnimationFileTest, AFaultyDescriptionIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "the description holds no \"animation DURATION\" line"},
      {"node a\n", "line 1: the first statement is \"animation DURATION\""},
      {"animation 0\n", "line 1: an animation lasts more than 0 frames"},
      {"animation 10\nanimation 20\n", "line 2: an animation file holds one animation"},
      {"animation ten\n", "line 1: \"ten\" is not a number"},
      {"animation 10\nkey a 0 translate 1 2 3\n", "line 2: \"a\" is no node or joint named before"},
      {"animation 10\nnode a\nnode a\n", "line 3: \"a\" is named twice"},
      {"animation 10\nnode a spin 1 2 3\n", "line 2: unknown node option \"spin\""},
      {"animation 10\njoint j translate 1 2 3\n", "line 2: unknown joint option \"translate\""},
      {"animation 10\nnode a\nkey a 5 translate 1 2 3\nkey a 5 translate 1 2 3\n",
       "line 4: keys of a channel go in rising time order"},
      {"animation 10\nnode a\nkey a 11 rotate 0 0 0\n", "line 3: a key's time lies from 0 to the duration"},
      {"animation 10\nnode a\nkey a 1 bend 0 0 0\n", "line 3: a key moves translate, rotate or scale"},
      {"animation 10\nnode a\nkey a 1 scale 1 1\n", "line 3: a number is missing"},
      {"animation 10\nnode a\nkey a 1 scale 1 1 1 1\n", "line 3: too many words after a key"},
      {"animation 10\njoint j\nvisible j 0 1\n", "line 3: a joint has no visibility"},
      {"animation 10\nnode a\nvisible a 0 0.5\n", "line 3: a visibility key is 0 or 1"},
      {"animation 10\nwobble a\n", "line 2: unknown statement \"wobble\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(BuildAnimationFromDescription(c.text, "x", &file, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The "$ANM" block of a file the writer made, and its data.
struct AnimationBlock {
  uint8_t* block = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

AnimationBlock FindAnimation(std::vector<uint8_t>& file) {
  AnimationBlock found;
  uint8_t* end = file.data() + file.size();
  for (uint8_t* block = file.data(); block != nullptr; block = Kt2ResourceBlock::GetNext(block, end)) {
    if (Kt2ResourceBlock::GetTag(block) != kKt2TagAnimation) continue;
    found.block = block;
    found.data = Kt2ResourceBlock::GetData(block);
    found.size = Kt2ResourceBlock::GetDataSize(block);
    break;
  }
  return found;
}

TEST(AnimationFileTest, CutAndDamagedFilesAreRefusedNamingTheFault) {
  // Block order of the track tables: kinds 0, 1, 3, 2; the node tracks (kind
  // 1) are the second table: offset at 12, count at 30. Entries are 40 bytes:
  // name, three key counts, three time offsets, three value offsets.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const AnimationBlock&)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](std::vector<uint8_t>& f, const AnimationBlock&) { f.clear(); },
       "the file is shorter than a block header"},
      {"cut in the animation's block header", [](std::vector<uint8_t>& f, const AnimationBlock&) { f.resize(20); },
       "the animation block runs past the end of the file"},
      {"a header block longer than the file",
       [](std::vector<uint8_t>& f, const AnimationBlock&) { WriteLe32(f.data() + 4, 0x7FFFFFF0u); },
       "the first block runs past the end of the file"},
      {"cut inside the animation",
       [](std::vector<uint8_t>& f, const AnimationBlock& a) { f.resize(size_t(a.data - f.data()) + a.size / 2); },
       "the animation block runs past the end of the file"},
      {"nothing after the file header",
       [](std::vector<uint8_t>& f, const AnimationBlock& a) { f.resize(size_t(a.block - f.data())); },
       "no block follows the file header"},
      {"cut before its terminator",
       [](std::vector<uint8_t>& f, const AnimationBlock&) { f.resize(f.size() - kKt2BlockHeaderSize); },
       "the file ends without its \"$CT0\" block"},
      {"another item", [](std::vector<uint8_t>&, const AnimationBlock& a) { std::memcpy(a.block, "$TXR", 4); },
       "the file's item is not an animation (\"$ANM\")"},
      {"a track count past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) { WriteLe16(a.data + 30, 0xFFFF); },
       "a track table runs past the block"},
      {"a track table past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) { WriteLe32(a.data + 12, a.size - 8); },
       "a track table runs past the block"},
      {"a value-track table past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) {
         WriteLe32(a.data + 24, a.size);
         WriteLe16(a.data + 36, 1);
       },
       "the value-track table runs past the block"},
      {"a track name outside the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) { WriteLe32(a.data + ReadLe32(a.data + 12), a.size + 4); },
       "a track's name lies outside the block"},
      {"a key count past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) {
         WriteLe32(a.data + ReadLe32(a.data + 12) + 8, 0x40000000u);  // rotation keys
       },
       "a track's keys run past the block"},
      {"key times past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) {
         WriteLe32(a.data + ReadLe32(a.data + 12) + 20, 0xFFFFFFF0u);  // rotation key times
       },
       "a track's keys run past the block"},
      {"key times off their alignment",
       [](std::vector<uint8_t>&, const AnimationBlock& a) {
         const uint32_t entry = ReadLe32(a.data + 12);
         WriteLe32(a.data + entry + 20, ReadLe32(a.data + entry + 20) + 1);
       },
       "a track's key times or values are not 4-byte aligned"},
      {"a value track's kind code between 5 and 58",
       [](std::vector<uint8_t>&, const AnimationBlock& a) { a.data[ReadLe32(a.data + 24) + 4] = 30; },
       "a value track's kind code lies between 5 and 58"},
      {"a value track's keys past the block",
       [](std::vector<uint8_t>&, const AnimationBlock& a) { WriteLe32(a.data + ReadLe32(a.data + 24) + 8, 0x7FFFFFFFu); },
       "a value track's keys run past the block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = Build(kSign);
    const AnimationBlock block = FindAnimation(file);
    ASSERT_NE(block.data, nullptr);
    c.damage(file, block);
    Kt2ModelAnimationData animation;
    EXPECT_FALSE(animation.SetupFile(file.empty() ? nullptr : file.data(), file.size()));
    EXPECT_STREQ(animation.GetReadError(), c.reason);
    EXPECT_EQ(animation.GetTrackCount(), 0u) << "a refused file leaves nothing behind";
  }
}

}  // namespace
