// Writes the seeds of the resource-container fuzz target into
// <Q7_SRD_SEEDS>/srd_file_fuzz (fuzz/corpus); skipped otherwise. Each seed is
// framed as the target reads it: uint32 ".srdi" size, uint32 ".srdv" size,
// then the container and its two companions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "writers/srd_model_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "srd_test_support.h"
#include "support/temp_folder.h"

namespace {

std::vector<uint8_t> Frame(const SrdImages& images) {
  SrdData framed;
  framed.U32(uint32_t(images.srdi.size())).U32(uint32_t(images.srdv.size()));
  framed.Bytes(images.srd).Bytes(images.srdi).Bytes(images.srdv);
  return framed.Take();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  std::string error;
  {
    SrdWriter writer;
    seeds.emplace_back("header_only.bin", Frame(q7test::Finish(writer)));
  }
  {
    SrdWriter writer;
    SrdInfo info("floor");
    info.AddLocation(SrdBase::kSrdv, std::vector<uint8_t>(48, 0x31));
    info.AddLocation(SrdBase::kSrdi, std::vector<uint8_t>(24, 0x32));
    info.AddLocation(SrdBase::kInfo, {1, 2, 3, 4, 5, 6, 7});
    const int32_t top = info.AddAttribute("OpMdlVersion", {2, 0, 0, 0});
    info.AddAttribute("Child", {9}, top);
    info.AddAttribute("MultiScreenDisplay", {1});
    const int32_t from = info.AddChunk(std::vector<uint8_t>(16, 0));
    const int32_t to = info.AddChunk({0xAA, 0xBB, 0xCC, 0xDD});
    info.AddRelocation(from, 0, to, 2);
    info.AddRelocation(from, 8, from, 0);
    writer.AddItem("$VTX", {1, 2, 3, 4}, info);
    SrdBlock wrapper("$WRP", {5});
    wrapper.AddChild(writer.MakeItem("$VTX", {}, SrdInfo("wrapped")));
    writer.AddBlock(std::move(wrapper));
    writer.AddItem("$VTX", {}, SrdInfo("floor"));  // equal name: the later wins
    seeds.emplace_back("vertex_buffers.bin", Frame(q7test::Finish(writer)));
  }
  {
    SrdWriter writer;
    SrdInfo info("vs");
    info.AddLocation(SrdBase::kInfo, {0x44, 0x58, 0x42, 0x43});
    SrdData record;
    record.U32(0).U8(0).U8(1).U8(1).U8(0).U32(32).U32(48).U32(0).U16(1).Zeros(10).Zeros(32);
    writer.AddItem("$VSD", record.bytes(), info);
    writer.AddItem("$CSD", record.bytes(), info);
    seeds.emplace_back("shaders.bin", Frame(q7test::Finish(writer)));
  }
  {
    SrdWriter writer;
    SrdTexture texture;
    std::vector<uint8_t> rgba(8 * 8 * 4, 0x80);
    EXPECT_TRUE(BuildSrdTexture("tex", rgba.data(), 8, 8, SrdTextureEncoding::kRgba8, true, &texture, &error)) << error;
    EXPECT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
    seeds.emplace_back("texture.bin", Frame(q7test::Finish(writer)));
  }
  {
    SrdWriter writer;
    SrdModelSkeleton skeleton;
    skeleton.bones = {{"ROOT", 0}, {"WAIST", 1}};
    EXPECT_TRUE(SrdModelWriter::AddSkeleton(&writer, SrdInfo("body_skl"), skeleton, &error)) << error;
    SrdModelLight light;
    EXPECT_TRUE(SrdModelWriter::AddLight(&writer, SrdInfo("sun"), light, &error)) << error;
    SrdModelAnimation animation;
    animation.duration = 1.0f;
    SrdModelAnimation::Track track;
    track.name = "ROOT";
    track.times[0] = {0.0f, 1.0f};
    track.translations = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    animation.tracks[0].push_back(track);
    EXPECT_TRUE(SrdModelWriter::AddAnimation(&writer, SrdInfo("walk"), animation, &error)) << error;
    seeds.emplace_back("model.bin", Frame(q7test::Finish(writer)));
  }
  return seeds;
}

TEST(SrdSeeds, WriteWhenAsked) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = Seeds();
  const char* folder = std::getenv("Q7_SRD_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_SRD_SEEDS not set";
  for (const auto& [name, bytes] : seeds) {
    q7test::WriteFile(std::filesystem::path(folder) / "srd_file_fuzz" / name, bytes);
  }
}

}  // namespace
