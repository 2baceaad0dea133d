#include "resource/model_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "srd_test_support.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_data_test {

namespace {

using q7test::PutU16;
using q7test::PutU32;

template <typename Desc>
std::vector<uint8_t> BuildModelData(bool (*build)(const Desc&, std::vector<uint8_t>*, std::string*), const Desc& desc) {
  std::vector<uint8_t> data;
  std::string error;
  EXPECT_TRUE(build(desc, &data, &error)) << error;
  return data;
}

// The tags stay spelled out in the tables below: "$TXI" -> its big-endian word.
uint32_t TagOf(const char* tag) { return ReadBe32(reinterpret_cast<const uint8_t*>(tag)); }

// A single embedded item ("$CFH", the item, "$CT0") with the given block data.
std::vector<uint8_t> SingleItemImage(const char* tag, std::vector<uint8_t> data, const std::string& name = "item") {
  SrdWriter writer(SrdWriterOptions{true, false, 0, {}});
  writer.AddItem(TagOf(tag), std::move(data), SrdInfo(name));
  return q7test::Finish(writer).srd;
}

// An item read from its own image; the image lives as long as the item needs it.
template <typename Item>
struct Loaded {
  std::vector<uint8_t> image;
  std::unique_ptr<Item> item = std::make_unique<Item>();
  bool ok = false;
  const Item* operator->() const { return item.get(); }
};

template <typename Item>
Loaded<Item> Read(const char* tag, std::vector<uint8_t> data, const std::string& name = "item") {
  Loaded<Item> loaded;
  loaded.image = SingleItemImage(tag, std::move(data), name);
  loaded.ok = loaded.item->Setup(loaded.image.data(), loaded.image.size());
  return loaded;
}

// Reads the data with the factory's class for the tag.
bool ReadsThroughFactory(const char* tag, std::vector<uint8_t> data) {
  std::vector<uint8_t> image = SingleItemImage(tag, std::move(data));
  std::unique_ptr<Kt2ResourceItem> item(Kt2ResourceFactory::CreateForTag(TagOf(tag)));
  if (item == nullptr) {
    ADD_FAILURE() << tag;
    return false;
  }
  return item->Setup(image.data(), image.size());
}

std::string Text(const char* text) { return text ? text : "<null>"; }

// ---------------------------------------------------------------------------
// Texture information

TEST(ModelTextureInfoData, ReadsNamesAndMapsSamplerCodes) {
  struct Case {
    uint8_t u, v, anisotropy;
    uint8_t want_u, want_v, want_anisotropy;
  };
  const Case cases[] = {
      {2, 3, 4, 2, 3, 4},      // clamp and mirror stay
      {1, 4, 0, 0, 0, 1},      // other modes wrap; anisotropy 0 reads as 1
      {0, 255, 16, 0, 0, 16},  // wrap stays wrap
  };
  for (const Case& c : cases) {
    SrdModelTextureInfo desc;
    desc.textures = {"tex_a", "tex_b", "tex_a"};
    desc.address_u = c.u;
    desc.address_v = c.v;
    desc.max_anisotropy = c.anisotropy;
    desc.mip_lod_bias = -0.5f;
    auto info = Read<Kt2ModelTextureInfoData>("$TXI", BuildModelData(SrdModelWriter::BuildTextureInfo, desc), "txi");
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info->GetTypeId(), kKt2TypeTextureInfo);
    EXPECT_STREQ(info->GetName(), "txi");
    EXPECT_EQ(info->GetAddressU(), c.want_u);
    EXPECT_EQ(info->GetAddressV(), c.want_v);
    EXPECT_EQ(info->GetMaxAnisotropy(), c.want_anisotropy);
    EXPECT_EQ(info->GetMipLodBias(), -0.5f);
    ASSERT_EQ(info->GetTextureNameCount(), 3u);
    EXPECT_STREQ(info->GetTextureName(0), "tex_a");
    EXPECT_STREQ(info->GetTextureName(1), "tex_b");
    EXPECT_STREQ(info->GetTextureName(2), "tex_a");
    EXPECT_EQ(info->GetTextureName(3), nullptr);
  }
}

TEST(ModelTextureInfoData, DefaultsBeforeReading) {
  Kt2ModelTextureInfoData info;
  EXPECT_EQ(info.GetTypeId(), 10);
  EXPECT_EQ(info.GetTextureNameCount(), 0u);
  EXPECT_EQ(info.GetTextureNames(), nullptr);
  EXPECT_EQ(info.GetMaxAnisotropy(), 1);
}

// ---------------------------------------------------------------------------
// Material and mesh

TEST(ModelMaterialData, ReadsHeaderWordsShadersAndTexturePairs) {
  struct Case {
    std::vector<SrdNamePair> pairs;
  };
  const Case cases[] = {{{}}, {{{"info_0", "SAMPLER0"}, {"info_1", "NORMALMAP"}, {"info_0", "SAMPLER2"}}}};
  for (const Case& c : cases) {
    SrdModelMaterial desc;
    desc.header_words[0] = 0x11;
    desc.header_words[1] = 0x2222;
    desc.header_words[2] = 0xFFFFFFFF;
    desc.vertex_shader = "vs_skin";
    desc.pixel_shader = "ps_toon";
    desc.textures = c.pairs;
    auto material = Read<Kt2ModelMaterialData>("$MAT", BuildModelData(SrdModelWriter::BuildMaterial, desc));
    ASSERT_TRUE(material.ok);
    EXPECT_EQ(material->GetTypeId(), kKt2TypeMaterial);
    EXPECT_EQ(material->GetHeaderWord(0), 0x11u);
    EXPECT_EQ(material->GetHeaderWord(1), 0x2222u);
    EXPECT_EQ(material->GetHeaderWord(2), 0xFFFFFFFFu);
    EXPECT_STREQ(material->GetVertexShaderName(), "vs_skin");
    EXPECT_STREQ(material->GetPixelShaderName(), "ps_toon");
    ASSERT_EQ(material->GetTexturePairCount(), c.pairs.size());
    EXPECT_EQ(material->GetTexturePairs() == nullptr, c.pairs.empty());
    for (uint32_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(Text(material->GetTexturePair(i)->first), c.pairs[i].first);
      EXPECT_EQ(Text(material->GetTexturePair(i)->second), c.pairs[i].second);
    }
    EXPECT_EQ(material->GetTexturePair(uint32_t(c.pairs.size())), nullptr);
  }
}

TEST(ModelMeshData, ReadsNamesListsAndTheDoubleSidedBit) {
  struct Case {
    std::vector<std::string> a, b;
    std::vector<SrdNamePair> c;
    uint8_t flags;
    bool double_sided;
  };
  const Case cases[] = {
      {{}, {}, {}, 0, false},  // all counts 0: nothing allocated, every list null
      {{"t0", "t1"}, {"s0"}, {{"t0", "uv0"}, {"t1", "uv1"}}, 0xFF, true},
      {{"t0"}, {}, {{"t0", "uv0"}}, 0xFE, false},
  };
  for (const Case& c : cases) {
    SrdModelMesh desc;
    desc.vertex_buffer = "vb_body";
    desc.material = "mat_body";
    desc.mask_group = "group_a";
    desc.texture_names = c.a;
    desc.second_names = c.b;
    desc.texture_pairs = c.c;
    desc.flags = c.flags;
    auto mesh = Read<Kt2ModelMeshData>("$MSH", BuildModelData(SrdModelWriter::BuildMesh, desc));
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(mesh->GetTypeId(), kKt2TypeMesh);
    EXPECT_STREQ(mesh->GetVertexBufferName(), "vb_body");
    EXPECT_STREQ(mesh->GetMaterialName(), "mat_body");
    EXPECT_STREQ(mesh->GetMaskGroupName(), "group_a");
    EXPECT_EQ(mesh->IsDoubleSided(), c.double_sided);
    EXPECT_EQ(mesh->GetFlags(), c.double_sided ? 1 : 0);
    ASSERT_EQ(mesh->GetTextureNameCount(), c.a.size());
    ASSERT_EQ(mesh->GetSecondNameCount(), c.b.size());
    ASSERT_EQ(mesh->GetTexturePairCount(), c.c.size());
    EXPECT_EQ(mesh->GetTextureNames() == nullptr, c.a.empty());
    EXPECT_EQ(mesh->GetSecondNames() == nullptr, c.b.empty());
    EXPECT_EQ(mesh->GetTexturePairs() == nullptr, c.c.empty());
    for (size_t i = 0; i < c.a.size(); ++i) EXPECT_EQ(Text(mesh->GetTextureNames()[i]), c.a[i]);
    for (size_t i = 0; i < c.b.size(); ++i) EXPECT_EQ(Text(mesh->GetSecondNames()[i]), c.b[i]);
    for (size_t i = 0; i < c.c.size(); ++i) {
      EXPECT_EQ(Text(mesh->GetTexturePairs()[i].first), c.c[i].first);
      EXPECT_EQ(Text(mesh->GetTexturePairs()[i].second), c.c[i].second);
    }
  }
}

// ---------------------------------------------------------------------------
// Scene

TEST(ModelSceneData, SplitsOneBlockIntoTwoLists) {
  struct Case {
    std::vector<std::string> first, second;
  };
  const Case cases[] = {{{}, {}}, {{"tree_a", "tree_b"}, {"vol_a"}}, {{}, {"vol_a", "vol_b"}}};
  for (const Case& c : cases) {
    SrdModelScene desc{c.first, c.second};
    auto scene = Read<Kt2ModelSceneData>("$SCN", BuildModelData(SrdModelWriter::BuildScene, desc));
    ASSERT_TRUE(scene.ok);
    EXPECT_EQ(scene->GetTypeId(), kKt2TypeScene);
    ASSERT_EQ(scene->GetFirstCount(), c.first.size());
    ASSERT_EQ(scene->GetSecondCount(), c.second.size());
    EXPECT_EQ(scene->GetFirstList() == nullptr, c.first.empty());
    EXPECT_EQ(scene->GetSecondList() == nullptr, c.second.empty());
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(Text(reinterpret_cast<const char*>(scene->GetFirstList()[i])), c.first[i]);
    }
    for (size_t i = 0; i < c.second.size(); ++i) {
      EXPECT_EQ(Text(reinterpret_cast<const char*>(scene->GetSecondList()[i])), c.second[i]);
    }
    if (!c.first.empty() && !c.second.empty()) {
      EXPECT_EQ(scene->GetSecondList(), scene->GetFirstList() + c.first.size());
    }
  }
}

// ---------------------------------------------------------------------------
// Scene tree

SrdModelSceneTree SampleTree() {
  SrdModelSceneTree tree;
  tree.nodes.resize(5);
  const char* names[] = {"root", "body", "arm", "lamp", ""};
  const uint8_t depths[] = {0, 1, 2, 1, 2};
  const uint8_t flags[] = {1, 3, 7, 6, 0xF8};
  for (int32_t i = 0; i < 5; ++i) {
    tree.nodes[i].name = names[i];
    tree.nodes[i].depth = depths[i];
    tree.nodes[i].flags = flags[i];
    tree.nodes[i].matrix[12] = float(i);  // translation x
  }
  tree.nodes[1].links = {{"mesh_body", 1}, {"light_key", 3}};
  tree.nodes[2].links = {{"col_arm", 2}};
  tree.nodes[3].links = {{"mesh_lamp", 1}, {"odd", 7}, {"light_lamp", 3}};
  return tree;
}

TEST(ModelSceneTreeData, ReadsNodesAndSharesOneLinkArrayInNodeOrder) {
  auto tree = Read<Kt2ModelSceneTreeData>("$TRE", BuildModelData(SrdModelWriter::BuildSceneTree, SampleTree()));
  ASSERT_TRUE(tree.ok);
  EXPECT_EQ(tree->GetTypeId(), kKt2TypeSceneTree);
  ASSERT_EQ(tree->GetNodeCount(), 5u);
  EXPECT_EQ(tree->GetDeepestLevel(), 2u);
  EXPECT_EQ(tree->GetLinkTotal(), 6u);
  EXPECT_EQ(tree->GetMeshLinkCount(), 2u);
  EXPECT_EQ(tree->GetLightLinkCount(), 2u);
  EXPECT_EQ(tree->GetStaticNodeCount(), 3u);        // flag bit 1: nodes 1, 2, 3
  EXPECT_EQ(tree->GetStaticSharedNodeCount(), 2u);  // bits 1 and 2: nodes 2, 3

  struct Want {
    const char* name;
    uint8_t depth;
    int8_t step;
    uint8_t flags;
    uint8_t link_count;
    uint32_t first_link;
  };
  const Want want[] = {
      {"root", 0, -1, 1, 0, 0}, {"body", 1, -1, 3, 2, 0}, {"arm", 2, 1, 7, 1, 2},
      {"lamp", 1, -1, 6, 3, 3}, {"", 2, 3, 0, 0, 6},  // the last step closes the tree
  };
  for (uint32_t i = 0; i < 5; ++i) {
    const SceneTreeNode* node = tree->GetNode(i);
    EXPECT_EQ(node->index, i);
    EXPECT_STREQ(node->name, want[i].name);
    EXPECT_EQ(node->name_hash, KtStringHash(want[i].name));
    EXPECT_EQ(node->depth, want[i].depth) << i;
    EXPECT_EQ(node->depth_step, want[i].step) << i;
    EXPECT_EQ(node->flags, want[i].flags) << i;
    EXPECT_EQ(node->link_count, want[i].link_count) << i;
    EXPECT_EQ(node->links, tree->GetLinks() + want[i].first_link) << i;
    EXPECT_EQ(node->owner, tree.item.get());
    EXPECT_EQ(node->matrix[12], float(i));
    EXPECT_EQ(node->matrix[0], 1.0f);
  }
  EXPECT_EQ(tree->GetNode(5), nullptr);
  const char* targets[] = {"mesh_body", "light_key", "col_arm", "mesh_lamp", "odd", "light_lamp"};
  const int32_t kinds[] = {1, 3, 2, 1, 0, 3};  // kind 7 reads as 0
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(tree->GetLinks()[i].target, targets[i]);
    EXPECT_EQ(tree->GetLinks()[i].kind, kinds[i]);
  }
}

TEST(ModelSceneTreeData, EmptyTreeAllocatesNothing) {
  auto tree = Read<Kt2ModelSceneTreeData>("$TRE", BuildModelData(SrdModelWriter::BuildSceneTree, SrdModelSceneTree{}));
  ASSERT_TRUE(tree.ok);
  EXPECT_EQ(tree->GetNodeCount(), 0u);
  EXPECT_EQ(tree->GetNodes(), nullptr);
  EXPECT_EQ(tree->GetLinks(), nullptr);
}

// ---------------------------------------------------------------------------
// Skeleton

SrdModelSkeleton SkeletonOfDepths(const std::vector<uint8_t>& depths) {
  SrdModelSkeleton skeleton;
  skeleton.attach_name = "HEAD";
  for (size_t i = 0; i < depths.size(); ++i) {
    SrdModelSkeleton::Bone bone;
    bone.name = "bone" + std::to_string(i);
    bone.depth = depths[i];
    skeleton.bones.push_back(bone);
  }
  return skeleton;
}

int32_t IndexOf(const SkeletonBone* bone) { return bone ? int32_t(bone->index) : -1; }

TEST(ModelSkeletonData, LinksBonesFromTheirDepths) {
  struct Case {
    std::vector<uint8_t> depths;
    std::vector<int32_t> parent, first_child, next_sibling;
  };
  const Case cases[] = {
      // Two roots as siblings; bone 1's next sibling is bone 2, whose first child is bone 3.
      {{0, 1, 1, 2, 0}, {-1, 0, 0, 2, -1}, {1, -1, 3, -1, -1}, {4, 2, -1, -1, -1}},
      {{0}, {-1}, {-1}, {-1}},
      {{0, 1, 2, 3}, {-1, 0, 1, 2}, {1, 2, 3, -1}, {-1, -1, -1, -1}},
      // Back up two levels, then down again: the old deeper bone is no sibling of the new one.
      {{0, 1, 2, 0, 1, 2}, {-1, 0, 1, -1, 3, 4}, {1, 2, -1, 4, 5, -1}, {3, -1, -1, -1, -1, -1}},
      {{0, 1, 2, 1, 2}, {-1, 0, 1, 0, 3}, {1, 2, -1, 4, -1}, {-1, 3, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    auto skeleton =
        Read<Kt2ModelSkeletonData>("$SKL", BuildModelData(SrdModelWriter::BuildSkeleton, SkeletonOfDepths(c.depths)));
    ASSERT_TRUE(skeleton.ok);
    ASSERT_EQ(skeleton->GetBoneCount(), c.depths.size());
    for (uint32_t i = 0; i < c.depths.size(); ++i) {
      const SkeletonBone* bone = skeleton->GetBone(i);
      EXPECT_EQ(IndexOf(bone->parent), c.parent[i]) << "bone " << i;
      EXPECT_EQ(IndexOf(bone->first_child), c.first_child[i]) << "bone " << i;
      EXPECT_EQ(IndexOf(bone->next_sibling), c.next_sibling[i]) << "bone " << i;
      EXPECT_EQ(bone->depth, c.depths[i]);
      EXPECT_EQ(bone->owner, skeleton.item.get());
    }
  }
}

TEST(ModelSkeletonData, ReadsBoneRecordsAndMapsKinds) {
  SrdModelSkeleton desc = SkeletonOfDepths({0, 1, 1, 1});
  const uint8_t kinds[] = {0, 1, 5, 6};
  for (int32_t i = 0; i < 4; ++i) {
    desc.bones[i].kind = kinds[i];
    desc.bones[i].branch_end = uint8_t(i == 3);
    for (int32_t k = 0; k < 12; ++k) {
      desc.bones[i].bind_local[k] = float(100 * i + k);
      desc.bones[i].inverse_bind[k] = float(-100 * i - k);
    }
    for (int32_t k = 0; k < 6; ++k) desc.bones[i].rotation_limits[k] = float(k) * 0.5f;
  }
  auto skeleton = Read<Kt2ModelSkeletonData>("$SKL", BuildModelData(SrdModelWriter::BuildSkeleton, desc), "body_skl");
  ASSERT_TRUE(skeleton.ok);
  EXPECT_EQ(skeleton->GetTypeId(), kKt2TypeSkeleton);
  EXPECT_STREQ(skeleton->GetAttachName(), "HEAD");
  EXPECT_EQ(skeleton->GetMaxDepth(), 1u);
  const int32_t want_kinds[] = {0, 1, 5, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    const SkeletonBone* bone = skeleton->GetBone(i);
    EXPECT_EQ(bone->index, i);
    EXPECT_EQ(Text(bone->name), "bone" + std::to_string(i));
    EXPECT_EQ(bone->kind, want_kinds[i]);
    EXPECT_EQ(bone->branch_end, i == 3 ? 1 : 0);
    EXPECT_EQ(bone->bind_local[11], float(100 * i + 11));
    EXPECT_EQ(bone->inverse_bind[5], -float(100 * i + 5));
    EXPECT_EQ(bone->rotation_limits[5], 2.5f);
  }
  EXPECT_EQ(skeleton->GetBone(4), nullptr);
}

TEST(ModelSkeletonData, ReadingAgainReplacesTheBonesAndAFailureLeavesNone) {
  std::vector<uint8_t> image =
      SingleItemImage("$SKL", BuildModelData(SrdModelWriter::BuildSkeleton, SkeletonOfDepths({0, 1, 2})));
  Kt2ModelSkeletonData skeleton;
  ASSERT_TRUE(skeleton.Setup(image.data(), image.size()));
  ASSERT_TRUE(skeleton.Setup(image.data(), image.size()));
  EXPECT_EQ(skeleton.GetBoneCount(), 3u);
  EXPECT_EQ(skeleton.GetBone(2)->parent, skeleton.GetBone(1));

  SrdModelSkeleton jumping = SkeletonOfDepths({0, 2});
  std::vector<uint8_t> bad = SingleItemImage("$SKL", BuildModelData(SrdModelWriter::BuildSkeleton, jumping));
  EXPECT_FALSE(skeleton.Setup(bad.data(), bad.size()));
  EXPECT_EQ(skeleton.GetBoneCount(), 0u);
  EXPECT_EQ(skeleton.GetBones(), nullptr);
}

// ---------------------------------------------------------------------------
// Animation

SrdModelAnimation::Track TrackNamed(const std::string& name, int32_t keys) {
  SrdModelAnimation::Track track;
  track.name = name;
  for (int32_t k = 0; k < keys; ++k) {
    for (auto& times : track.times) times.push_back(float(k));
    track.translations.push_back({float(k), 1, 2, 1});
    track.rotations.push_back(0x3000000000000000ull + uint64_t(k));
    track.scales.push_back({1, 1, 1, float(k)});
  }
  return track;
}

TEST(ModelAnimationData, TrackKeyIsTheNameHashContinuedOverTheCode) {
  const struct {
    const char* name;
    uint32_t code;
  } cases[] = {{"WAIST", 0}, {"WAIST", 1}, {"", 3}, {"node", 0x04030201}};
  for (const auto& c : cases) {
    std::string bytes = c.name;
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(char((c.code >> (8 * i)) & 0xFF));
    EXPECT_EQ(Kt2ModelAnimationData::MakeTrackKey(c.name, c.code), KtStringHash(bytes.data(), bytes.size()));
  }
  // A joint's key is its name hash x 137^4.
  EXPECT_EQ(Kt2ModelAnimationData::MakeTrackKey("WAIST", 0), KtStringHash("WAIST") * 352275361u);
}

TEST(ModelAnimationData, ReadsTracksKindByKindInBlockOrder) {
  SrdModelAnimation desc;
  desc.duration = 30.0f;
  desc.tracks[0] = {TrackNamed("j0", 2), TrackNamed("j1", 0)};
  desc.tracks[1] = {TrackNamed("n0", 3)};
  desc.tracks[2] = {TrackNamed("k2", 1)};
  desc.tracks[3] = {TrackNamed("k3a", 1), TrackNamed("k3b", 4)};
  auto animation = Read<Kt2ModelAnimationData>("$ANM", BuildModelData(SrdModelWriter::BuildAnimation, desc), "walk");
  ASSERT_TRUE(animation.ok);
  EXPECT_EQ(animation->GetTypeId(), kKt2TypeAnimation);
  EXPECT_EQ(animation->GetDuration(), 30.0f);
  EXPECT_EQ(animation->GetTrackCount(), 6u);
  const AnimationTrack* all = animation->GetAllTracks();
  // Stored kinds 0, 1, 3, 2.
  EXPECT_EQ(animation->GetTracks(0), all);
  EXPECT_EQ(animation->GetTracks(1), all + 2);
  EXPECT_EQ(animation->GetTracks(3), all + 3);
  EXPECT_EQ(animation->GetTracks(2), all + 5);
  EXPECT_EQ(animation->GetTracks(4), nullptr);
  EXPECT_EQ(animation->GetTracks(-1), nullptr);
  for (int32_t kind = 0; kind < 4; ++kind) {
    ASSERT_EQ(animation->GetTrackCount(kind), desc.tracks[kind].size());
    for (size_t i = 0; i < desc.tracks[kind].size(); ++i) {
      const AnimationTrack& track = animation->GetTracks(kind)[i];
      const SrdModelAnimation::Track& want = desc.tracks[kind][i];
      EXPECT_EQ(Text(track.name), want.name);
      EXPECT_EQ(track.name_hash, KtStringHash(want.name.c_str()));
      EXPECT_EQ(track.key, Kt2ModelAnimationData::MakeTrackKey(want.name.c_str(), uint32_t(kind)));
      for (int32_t c = 0; c < 3; ++c) {
        ASSERT_EQ(track.key_counts[c], want.times[c].size());
        for (size_t k = 0; k < want.times[c].size(); ++k) EXPECT_EQ(track.channels[c].times[k], want.times[c][k]);
      }
      const size_t keys = want.translations.size();
      if (keys == 0) continue;
      const auto* translations = static_cast<const float*>(track.channels[AnimationTrack::kTranslation].values);
      const auto* scales = static_cast<const float*>(track.channels[AnimationTrack::kScale].values);
      uint64_t rotation;
      std::memcpy(&rotation,
                  static_cast<const uint8_t*>(track.channels[AnimationTrack::kRotation].values) + 8 * (keys - 1), 8);
      EXPECT_EQ(translations[4 * (keys - 1)], want.translations.back()[0]);
      EXPECT_EQ(scales[4 * (keys - 1) + 3], want.scales.back()[3]);
      EXPECT_EQ(rotation, want.rotations.back());
    }
  }
  EXPECT_EQ(animation->GetTrackCount(7), 0u);
}

TEST(ModelAnimationData, MapsValueTrackCodesToGroupsAndKeysByTheGroup) {
  struct Case {
    uint8_t code;
    int32_t group;
  };
  const Case cases[] = {{0, 0}, {4, 4}, {59, 0}, {60, 1}, {63, 4}, {64, 5}, {255, 196}};
  SrdModelAnimation desc;
  for (const Case& c : cases) {
    SrdModelAnimation::ValueTrack track;
    track.name = "value" + std::to_string(c.code);
    track.code = c.code;
    track.times = {0.0f, 10.0f};
    track.values = {float(c.code), 1.0f};
    track.default_value = 0.25f;
    desc.value_tracks.push_back(track);
  }
  auto animation = Read<Kt2ModelAnimationData>("$ANM", BuildModelData(SrdModelWriter::BuildAnimation, desc));
  ASSERT_TRUE(animation.ok);
  EXPECT_EQ(animation->GetTrackCount(), 0u);
  EXPECT_EQ(animation->GetAllTracks(), nullptr);
  ASSERT_EQ(animation->GetEventCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const AnimationEvent& event = animation->GetEvents()[i];
    const AnimationFloatTrack& floats = animation->GetFloatTracks()[i];
    EXPECT_EQ(event.kind, cases[i].group) << int(cases[i].code);
    EXPECT_EQ(event.key, Kt2ModelAnimationData::MakeTrackKey(event.name, uint32_t(cases[i].group)));
    EXPECT_EQ(event.name_hash, KtStringHash(event.name));
    EXPECT_EQ(event.key_count, 2u);
    EXPECT_EQ(event.times[1], 10.0f);
    EXPECT_EQ(event.values[0], float(cases[i].code));
    EXPECT_EQ(event.default_value, 0.25f);
    EXPECT_EQ(floats.key_count, 2);
    EXPECT_EQ(floats.times, event.times);
    EXPECT_EQ(floats.values, event.values);
    EXPECT_EQ(floats.default_value, 0.25f);
  }
}

TEST(ModelAnimationData, ReadsAnAnimationFileOfItsOwn) {
  SrdModelAnimation desc;
  desc.duration = 12.0f;
  desc.tracks[0] = {TrackNamed("WAIST", 2)};
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("motion"), desc, &file, &error)) << error;
  Kt2ModelAnimationData animation;
  ASSERT_TRUE(animation.Setup(file.data(), file.size()));
  EXPECT_STREQ(animation.GetName(), "motion");
  EXPECT_EQ(animation.GetDuration(), 12.0f);
  EXPECT_EQ(animation.GetTrackCount(0), 1u);
  EXPECT_EQ(animation.GetEvents(), nullptr);
  EXPECT_EQ(animation.GetFloatTracks(), nullptr);
}

// ---------------------------------------------------------------------------
// Collision mesh

TEST(ModelCollisionMeshData, AssignsMeshRecordsToShapesInOrder) {
  SrdModelCollisionMesh desc;
  desc.value_a = 0xA;
  desc.value_b = 0xB;
  desc.shapes.resize(4);
  const uint8_t depths[] = {0, 1, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    desc.shapes[i].depth = depths[i];
    desc.shapes[i].minimum = {float(-i), -1, -1};
    desc.shapes[i].maximum = {float(i), 1, 1};
    desc.shapes[i].value = uint8_t(200 + i);
  }
  desc.shapes[1].has_mesh = true;
  desc.shapes[1].indices = {0, 1, 2, 0xFFFF, 2, 1, 0};
  desc.shapes[1].points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  desc.shapes[3].has_mesh = true;
  desc.shapes[3].indices = {1, 0, 1};
  desc.shapes[3].points = {{5, 5, 5, 1}, {6, 6, 6, 1}};

  struct Case {
    uint8_t kind;
    int32_t want;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{30, 30}, Case{31, 0}}) {
    desc.kind = c.kind;
    auto col = Read<Kt2ModelCollisionMeshData>("$COL", BuildModelData(SrdModelWriter::BuildCollisionMesh, desc));
    ASSERT_TRUE(col.ok);
    EXPECT_EQ(col->GetTypeId(), kKt2TypeCollisionMesh);
    EXPECT_EQ(col->GetKind(), c.want);
    EXPECT_EQ(col->GetValueA(), 0xAu);
    EXPECT_EQ(col->GetValueB(), 0xBu);
    ASSERT_EQ(col->GetShapeCount(), 4u);
    ASSERT_EQ(col->GetMeshRecordCount(), 2u);
    const int32_t steps[] = {-1, 0, -1, 3};
    for (uint32_t i = 0; i < 4; ++i) {
      const CollisionMeshShape* shape = col->GetShape(i);
      EXPECT_EQ(shape->minimum[0], -float(i));
      EXPECT_EQ(shape->maximum[2], 1.0f);
      EXPECT_EQ(shape->value, int32_t(200 + i));
      EXPECT_EQ(shape->depth_step, steps[i]) << i;
    }
    EXPECT_EQ(col->GetShape(0)->mesh, nullptr);
    EXPECT_EQ(col->GetShape(1)->mesh, &col->GetMeshRecords()[0]);
    EXPECT_EQ(col->GetShape(2)->mesh, nullptr);
    EXPECT_EQ(col->GetShape(3)->mesh, &col->GetMeshRecords()[1]);
    const CollisionMeshRecord& first = col->GetMeshRecords()[0];
    EXPECT_EQ(first.index_count, 7u);
    EXPECT_EQ(first.point_count, 3u);
    EXPECT_EQ(first.indices[3], 0xFFFF);
    EXPECT_EQ(first.points[2].y, 1.0f);
    const CollisionMeshRecord& second = col->GetMeshRecords()[1];
    EXPECT_EQ(second.index_count, 3u);
    EXPECT_EQ(second.points[1].x, 6.0f);
  }
}

// ---------------------------------------------------------------------------
// Light

TEST(ModelLightData, ReadsKindColourAndTheSpotConeAngle) {
  struct Case {
    uint8_t kind;
    uint8_t color[3];
    int32_t want_kind;
    uint32_t want_color;
    float want_cone;
  };
  const Case cases[] = {
      {1, {10, 20, 30}, 1, 0xFF1E140Au, 0.0f},  // alpha forced to 255
      {3, {255, 0, 128}, 3, 0xFF8000FFu, 0.0f},
      {4, {1, 2, 3}, 4, 0xFF030201u, 0.75f},  // only spot lights read their cone angle
      {0, {0, 0, 0}, 0, 0xFF000000u, 0.0f},
      {5, {0, 0, 0}, 0, 0xFF000000u, 0.0f},
  };
  for (const Case& c : cases) {
    SrdModelLight desc;
    desc.kind = c.kind;
    std::memcpy(desc.color, c.color, 3);
    desc.intensity = 2.5f;
    desc.attenuation[0] = 1.0f;
    desc.attenuation[3] = 8.0f;
    desc.cone_angle = 0.75f;
    auto light = Read<Kt2ModelLightData>("$LGT", BuildModelData(SrdModelWriter::BuildLight, desc));
    ASSERT_TRUE(light.ok);
    EXPECT_EQ(light->GetTypeId(), kKt2TypeLight);
    EXPECT_EQ(light->GetKind(), c.want_kind);
    EXPECT_EQ(light->GetColor(), c.want_color);
    EXPECT_EQ(light->GetIntensity(), 2.5f);
    EXPECT_EQ(light->GetAttenuation(0), 1.0f);
    EXPECT_EQ(light->GetAttenuation(3), 8.0f);
    EXPECT_EQ(light->GetAttenuation(4), 0.0f);
    EXPECT_EQ(light->GetConeAngle(), c.want_cone);
  }
}

// ---------------------------------------------------------------------------
// Cloth

TEST(ModelClothData, ReadsGridCollisionsAndParameters) {
  Kt2ModelClothData fresh;
  EXPECT_EQ(fresh.GetExtraParameter(1), 1.0f);  // default before reading
  EXPECT_EQ(fresh.GetParticles(), nullptr);

  SrdModelCloth desc;
  desc.columns = 3;
  desc.rows = 2;
  desc.flags = 0xFF;
  for (int32_t i = 0; i < 6; ++i) {
    desc.particles.push_back({"SKIRT" + std::to_string(i), 1.0f - 0.1f * float(i), float(i)});
    desc.d[i] = float(i) + 0.5f;
    desc.box[i] = float(-i);
  }
  desc.collisions = {{"THIGH_L", "CLANK_L", 0.1f, 0.2f, 0.3f}, {"THIGH_R", "CLANK_R", 0.4f, 0.5f, 0.6f}};
  desc.root_bone = "WAIST";
  desc.e[0] = 0.5f;
  desc.e[1] = 2.0f;
  desc.e[2] = -1.0f;
  desc.attach_name = "cape";
  auto cloth = Read<Kt2ModelClothData>("$CLT", BuildModelData(SrdModelWriter::BuildCloth, desc));
  ASSERT_TRUE(cloth.ok);
  EXPECT_EQ(cloth->GetTypeId(), kKt2TypeCloth);
  EXPECT_EQ(cloth->GetColumns(), 3u);
  EXPECT_EQ(cloth->GetRows(), 2u);
  ASSERT_EQ(cloth->GetParticleCount(), 6u);
  ASSERT_EQ(cloth->GetCollisionCount(), 2u);
  EXPECT_EQ(cloth->GetFlags(), 3);  // bits 0 and 1 only
  // The collision records follow the particle records in the same block.
  EXPECT_EQ(static_cast<const void*>(cloth->GetCollisions()), static_cast<const void*>(cloth->GetParticles() + 6));
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Text(cloth->GetParticles()[i].bone_name), desc.particles[i].bone);
    EXPECT_EQ(cloth->GetParticles()[i].mobility, desc.particles[i].mobility);
    EXPECT_EQ(cloth->GetParticles()[i].max_distance, float(i));
    EXPECT_EQ(cloth->GetParameter(int32_t(i)), float(i) + 0.5f);
    EXPECT_EQ(cloth->GetBoxValue(int32_t(i)), -float(i));
  }
  EXPECT_STREQ(cloth->GetCollisions()[1].bone_a, "THIGH_R");
  EXPECT_STREQ(cloth->GetCollisions()[1].bone_b, "CLANK_R");
  EXPECT_EQ(cloth->GetCollisions()[1].radius, 0.4f);
  EXPECT_EQ(cloth->GetCollisions()[0].extension_b, 0.3f);
  EXPECT_STREQ(cloth->GetRootBoneName(), "WAIST");
  EXPECT_STREQ(cloth->GetAttachName(), "cape");
  EXPECT_EQ(cloth->GetExtraParameter(0), 0.5f);
  EXPECT_EQ(cloth->GetExtraParameter(1), 2.0f);
  EXPECT_EQ(cloth->GetExtraParameter(2), -1.0f);
}

// ---------------------------------------------------------------------------
// Volume tree

TEST(ModelVolumeTreeData, ReadsNodesWithOptionalNames) {
  SrdModelVolumeTree desc;
  desc.nodes.resize(3);
  desc.nodes[0] = {{-1, -2, -3}, {1, 2, 3}, "root_node", "", 7, 0};
  desc.nodes[1] = {{0, 0, 0}, {1, 1, 1}, "", "col_a", 255, 1};
  desc.nodes[2] = {{0, 0, 0}, {2, 2, 2}, "node_b", "col_b", 0, 1};
  auto tree = Read<Kt2ModelVolumeTreeData>("$VTR", BuildModelData(SrdModelWriter::BuildVolumeTree, desc));
  ASSERT_TRUE(tree.ok);
  EXPECT_EQ(tree->GetTypeId(), kKt2TypeVolumeTree);
  ASSERT_EQ(tree->GetNodeCount(), 3u);
  EXPECT_EQ(tree->GetLinkCount(), 2u);
  const VolumeTreeNode* root = tree->GetNode(0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(root) % 16, 0u);
  EXPECT_EQ(root->minimum.z, -3.0f);
  EXPECT_EQ(root->minimum.w, 1.0f);
  EXPECT_EQ(root->maximum.y, 2.0f);
  EXPECT_EQ(root->maximum.w, 1.0f);
  EXPECT_STREQ(root->scene_node_name, "root_node");
  EXPECT_EQ(root->collision_mesh_name, nullptr);
  EXPECT_EQ(root->value, 7);
  EXPECT_EQ(root->depth_step, -1);  // the next node is its child
  EXPECT_EQ(tree->GetNode(1)->scene_node_name, nullptr);
  EXPECT_STREQ(tree->GetNode(1)->collision_mesh_name, "col_a");
  EXPECT_EQ(tree->GetNode(1)->value, 255);
  EXPECT_EQ(tree->GetNode(1)->depth_step, 0);
  EXPECT_EQ(tree->GetNode(2)->depth_step, 2);
  EXPECT_EQ(tree->GetNode(3), nullptr);
}

// ---------------------------------------------------------------------------
// Every kind through the engine's factory and a container

TEST(ModelData, ContainerOfEveryKindLoadsThroughTheFactory) {
  SrdWriter writer;
  std::string error;
  SrdModelTextureInfo texture_info;
  texture_info.textures = {"body_tex"};
  SrdModelMaterial material;
  material.vertex_shader = "vs";
  material.pixel_shader = "ps";
  SrdModelMesh mesh;
  mesh.vertex_buffer = "vb";
  SrdModelScene scene{{"tree"}, {}};
  SrdModelLight light;
  light.kind = 2;
  SrdModelCloth cloth;
  cloth.columns = cloth.rows = 1;
  cloth.particles.resize(1);
  SrdModelVolumeTree volume;
  volume.nodes.resize(2);
  volume.nodes[1].depth = 1;
  SrdModelAnimation animation;
  animation.tracks[1] = {TrackNamed("tree", 1)};
  SrdModelCollisionMesh collision;
  collision.shapes.resize(1);
  ASSERT_TRUE(SrdModelWriter::AddTextureInfo(&writer, SrdInfo("txi"), texture_info, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddMaterial(&writer, SrdInfo("mat"), material, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddMesh(&writer, SrdInfo("msh"), mesh, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddScene(&writer, SrdInfo("scn"), scene, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddSceneTree(&writer, SrdInfo("tre"), SampleTree(), &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddSkeleton(&writer, SrdInfo("skl"), SkeletonOfDepths({0, 1}), &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddAnimation(&writer, SrdInfo("anm"), animation, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddCollisionMesh(&writer, SrdInfo("col"), collision, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddLight(&writer, SrdInfo("lgt"), light, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddCloth(&writer, SrdInfo("clt"), cloth, &error)) << error;
  ASSERT_TRUE(SrdModelWriter::AddVolumeTree(&writer, SrdInfo("vtr"), volume, &error)) << error;
  SrdImages images = q7test::Finish(writer);

  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  EXPECT_EQ(file.GetTotalItemCount(), 11);
  EXPECT_EQ(file.GetTypeCount(), 11u);
  const struct {
    int32_t type;
    const char* name;
  } items[] = {{10, "txi"}, {11, "mat"}, {12, "msh"}, {13, "scn"}, {14, "tre"}, {15, "skl"},
               {16, "anm"}, {17, "col"}, {18, "lgt"}, {19, "clt"}, {20, "vtr"}};
  for (const auto& want : items) {
    const Kt2ResourceItem* item = file.FindItem(want.type, want.name);
    ASSERT_NE(item, nullptr) << want.name;
    EXPECT_EQ(item->GetTypeId(), want.type);
    EXPECT_EQ(item->GetOwner(), &file);
  }
  ASSERT_NE(file.FindModelSkeleton("skl"), nullptr);
  EXPECT_EQ(file.FindModelSkeleton("skl")->GetBone(1)->parent, file.FindModelSkeleton("skl")->GetBone(0));
  ASSERT_NE(file.FindModelSceneTree("tre"), nullptr);
  EXPECT_EQ(file.FindModelSceneTree("tre")->GetLinkTotal(), 6u);
  ASSERT_NE(file.FindModelLight("lgt"), nullptr);
  EXPECT_EQ(file.FindModelLight("lgt")->GetKind(), 2);
  ASSERT_NE(file.FindModelAnimation("anm"), nullptr);
  EXPECT_EQ(file.FindModelAnimation("anm")->GetTrackCount(1), 1u);
}

// ---------------------------------------------------------------------------
// Damaged blocks: every count, offset, index and name is checked against the
// block's data, and the item fails instead of reading outside it.

struct DamageCase {
  const char* label;
  const char* tag;
  std::function<std::vector<uint8_t>()> build;
  std::function<void(std::vector<uint8_t>&)> damage;
};

// The last byte of every layout with names ends the last name: without it, that name runs off the data.
void Unterminate(std::vector<uint8_t>& data) { data.back() = 'x'; }

SrdModelCollisionMesh CollisionWithOneMesh() {
  SrdModelCollisionMesh desc;
  desc.shapes.resize(2);
  desc.shapes[1].depth = 1;
  desc.shapes[1].has_mesh = true;
  desc.shapes[1].indices = {0, 1, 2};
  desc.shapes[1].points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  return desc;
}

SrdModelAnimation AnimationWithOneOfEach() {
  SrdModelAnimation desc;
  desc.tracks[0] = {TrackNamed("j0", 2)};
  SrdModelAnimation::ValueTrack value;
  value.name = "v";
  value.times = {0, 1};
  value.values = {0, 1};
  desc.value_tracks = {value};
  return desc;
}

SrdModelCloth SmallCloth() {
  SrdModelCloth desc;
  desc.columns = 2;
  desc.rows = 1;
  desc.particles = {{"a"}, {"b"}};
  desc.collisions = {{"a", "b"}};
  desc.root_bone = "root";
  desc.attach_name = "attach";
  return desc;
}

SrdModelVolumeTree VolumeWithMesh() {
  SrdModelVolumeTree desc;
  desc.nodes.resize(2);
  desc.nodes[1].depth = 1;
  desc.nodes[1].collision_mesh = "col";
  desc.nodes[1].scene_node = "node";
  return desc;
}

std::vector<DamageCase> DamageCases() {
  auto txi = [] {
    SrdModelTextureInfo desc;
    desc.textures = {"a", "b"};
    return BuildModelData(SrdModelWriter::BuildTextureInfo, desc);
  };
  auto mat = [] {
    SrdModelMaterial desc;
    desc.vertex_shader = "vs";
    desc.pixel_shader = "ps";
    desc.textures = {{"t", "s"}};
    return BuildModelData(SrdModelWriter::BuildMaterial, desc);
  };
  auto msh = [] {
    SrdModelMesh desc;
    desc.texture_names = {"t"};
    desc.texture_pairs = {{"t", "uv"}};
    return BuildModelData(SrdModelWriter::BuildMesh, desc);
  };
  auto scn = [] { return BuildModelData(SrdModelWriter::BuildScene, SrdModelScene{{"a"}, {"b"}}); };
  auto tre = [] { return BuildModelData(SrdModelWriter::BuildSceneTree, SampleTree()); };
  auto tree_of = [](std::vector<uint8_t> depths, int32_t deepest) {
    return [depths, deepest] {
      SrdModelSceneTree tree;
      for (uint8_t depth : depths) tree.nodes.push_back({"n", depth, 1, {}, {}});
      tree.deepest_level = deepest;
      return BuildModelData(SrdModelWriter::BuildSceneTree, tree);
    };
  };
  auto skl = [] { return BuildModelData(SrdModelWriter::BuildSkeleton, SkeletonOfDepths({0, 1, 1})); };
  auto skeleton_of = [](std::vector<uint8_t> depths, int32_t max_depth) {
    return [depths, max_depth] {
      SrdModelSkeleton skeleton = SkeletonOfDepths(depths);
      skeleton.max_depth = max_depth;
      return BuildModelData(SrdModelWriter::BuildSkeleton, skeleton);
    };
  };
  auto anm = [] { return BuildModelData(SrdModelWriter::BuildAnimation, AnimationWithOneOfEach()); };
  auto anm_code = [](uint8_t code) {
    return [code] {
      SrdModelAnimation desc = AnimationWithOneOfEach();
      desc.value_tracks[0].code = code;
      return BuildModelData(SrdModelWriter::BuildAnimation, desc);
    };
  };
  auto col = [] { return BuildModelData(SrdModelWriter::BuildCollisionMesh, CollisionWithOneMesh()); };
  auto col_with = [](std::function<void(SrdModelCollisionMesh&)> change) {
    return [change] {
      SrdModelCollisionMesh desc = CollisionWithOneMesh();
      change(desc);
      return BuildModelData(SrdModelWriter::BuildCollisionMesh, desc);
    };
  };
  auto lgt = [] {
    SrdModelLight desc;
    desc.kind = 4;
    return BuildModelData(SrdModelWriter::BuildLight, desc);
  };
  auto clt = [] { return BuildModelData(SrdModelWriter::BuildCloth, SmallCloth()); };
  auto vtr = [] { return BuildModelData(SrdModelWriter::BuildVolumeTree, VolumeWithMesh()); };
  auto vtr_with = [](std::function<void(SrdModelVolumeTree&)> change) {
    return [change] {
      SrdModelVolumeTree desc = VolumeWithMesh();
      change(desc);
      return BuildModelData(SrdModelWriter::BuildVolumeTree, desc);
    };
  };
  auto none = [](std::vector<uint8_t>&) {};
  auto size_of = [](const std::vector<uint8_t>& data) { return uint32_t(data.size()); };

  // Fixed tables of the writer's layouts: scene-tree nodes and skeleton bones at 16,
  // collision shapes at 24, the first animation track table at 40, cloth particles at 88.
  return {
      {"txi header cut short", "$TXI", [] { return std::vector<uint8_t>(15, 0); }, none},
      {"txi name table past the data", "$TXI", txi, [=](auto& d) { PutU32(d, 4, size_of(d) - 4); }},
      {"txi name count beyond its table", "$TXI", txi, [](auto& d) { d[12] = 255; }},
      {"txi name offset past the data", "$TXI", txi, [=](auto& d) { PutU32(d, 16, size_of(d)); }},
      {"txi unterminated name", "$TXI", txi, Unterminate},
      {"mat shader name past the data", "$MAT", mat, [](auto& d) { PutU16(d, 16, 0xFFFF); }},
      {"mat pair count beyond its table", "$MAT", mat, [](auto& d) { d[22] = 255; }},
      {"mat unterminated name", "$MAT", mat, Unterminate},
      {"msh list A count beyond the data", "$MSH", msh, [](auto& d) { d[16] = 255; }},
      {"msh pair table past the data", "$MSH", msh, [=](auto& d) { PutU16(d, 14, uint16_t(size_of(d) - 2)); }},
      {"msh unterminated name", "$MSH", msh, Unterminate},
      {"scn count beyond the data", "$SCN", scn, [](auto& d) { PutU16(d, 6, 0xFFFF); }},
      {"scn entry past the data", "$SCN", scn, [=](auto& d) { PutU16(d, 12, uint16_t(size_of(d))); }},
      {"tre node count beyond the data", "$TRE", tre, [](auto& d) { PutU16(d, 6, 0x1000); }},
      {"tre link total above the links", "$TRE", tre, [](auto& d) { PutU16(d, 10, 7); }},
      {"tre link total below the links", "$TRE", tre, [](auto& d) { PutU16(d, 10, 5); }},
      {"tre link list past the data", "$TRE", tre, [=](auto& d) { PutU32(d, 16 + 16 + 4, size_of(d) - 8); }},
      {"tre matrix index past the data", "$TRE", tre, [](auto& d) { PutU32(d, 16 + 12, 0x100); }},
      {"tre huge matrix index", "$TRE", tre, [](auto& d) { PutU32(d, 16 + 12, 0xFFFFFFFF); }},
      {"tre node name past the data", "$TRE", tre, [=](auto& d) { PutU32(d, 16, size_of(d) + 100); }},
      {"tre depth step disagrees with the depths", "$TRE", tre, [](auto& d) { d[16 + 10] = 0xFE; }},
      {"tre unterminated name", "$TRE", tre, Unterminate},
      {"tre depth jumps two levels", "$TRE", tree_of({0, 1, 3}, -1), none},
      {"tre first node below the root", "$TRE", tree_of({1, 2}, -1), none},
      {"tre depth above the deepest level", "$TRE", tree_of({0, 1, 2}, 1), none},
      {"skl bone count beyond the data", "$SKL", skl, [](auto& d) { PutU16(d, 6, 0x1000); }},
      {"skl bone table past the data", "$SKL", skl, [=](auto& d) { PutU16(d, 4, uint16_t(size_of(d) - 64)); }},
      {"skl attach name past the data", "$SKL", skl, [=](auto& d) { PutU16(d, 10, uint16_t(size_of(d))); }},
      {"skl bone name past the data", "$SKL", skl, [=](auto& d) { PutU16(d, 16 + 128, uint16_t(size_of(d))); }},
      {"skl unterminated name", "$SKL", skl, Unterminate},
      // Float tables read where they lie: one moved off its 4-byte alignment is refused.
      {"skl bone table not 4-byte aligned", "$SKL", skl,
       [](auto& d) {
         d.insert(d.begin() + 16, 0);
         PutU16(d, 4, 17);
       }},
      {"tre matrices not 4-byte aligned", "$TRE", tre,
       [](auto& d) { PutU32(d, 12, (d[12] | d[13] << 8 | d[14] << 16 | uint32_t(d[15]) << 24) - 3); }},

      {"skl depth jumps two levels", "$SKL", skeleton_of({0, 1, 3, 1}, -1), none},
      {"skl first bone below the root", "$SKL", skeleton_of({1, 1}, -1), none},
      {"skl depth above the largest depth", "$SKL", skeleton_of({0, 1, 2}, 1), none},
      {"anm track count beyond the data", "$ANM", anm, [](auto& d) { PutU16(d, 28, 0x1000); }},
      {"anm event table past the data", "$ANM", anm, [=](auto& d) { PutU32(d, 24, size_of(d) - 8); }},
      {"anm key count beyond the data", "$ANM", anm, [](auto& d) { PutU32(d, 40 + 4, 0x10000000); }},
      {"anm rotation keys past the data", "$ANM", anm, [=](auto& d) { PutU32(d, 40 + 32, size_of(d) - 8); }},
      {"anm event key count beyond the data", "$ANM", anm,
       [](auto& d) {
         const uint32_t events = d[24] | (d[25] << 8);
         PutU32(d, events + 8, 0x01000000);
       }},
      {"anm unterminated name", "$ANM", anm, Unterminate},
      {"anm value code 5 names a negative group", "$ANM", anm_code(5), none},
      {"anm value code 58 names a negative group", "$ANM", anm_code(58), none},
      {"col shape count beyond the data", "$COL", col, [](auto& d) { PutU16(d, 8, 0x1000); }},
      {"col mesh count above the meshes", "$COL", col, [](auto& d) { PutU16(d, 10, 2); }},
      {"col mesh count below the meshes", "$COL", col, [](auto& d) { PutU16(d, 10, 0); }},
      {"col mesh record past the data", "$COL", col, [=](auto& d) { PutU32(d, 24 + 32 + 24, size_of(d) - 4); }},
      {"col index past the points", "$COL", col_with([](auto& c) {
         c.shapes[1].indices = {0, 1, 3};
       }),
       none},
      {"col point count beyond the data", "$COL", col,
       [](auto& d) {
         const uint32_t record = d[24 + 32 + 24] | (d[24 + 32 + 25] << 8);
         PutU16(d, record + 10, 0x8000);
       }},
      {"col depth jumps two levels", "$COL", col_with([](auto& c) { c.shapes[1].depth = 2; }), none},
      {"col depth rises above the root", "$COL", col, [](auto& d) { d[24 + 29] = 1; }},
      {"lgt cone angle past the data", "$LGT", lgt, [=](auto& d) { PutU16(d, 28, uint16_t(size_of(d) - 2)); }},
      {"clt particle table past the data", "$CLT", clt, [=](auto& d) { PutU32(d, 36, size_of(d) - 4); }},
      {"clt grid larger than its table", "$CLT", clt, [](auto& d) { d[8] = 200; }},
      {"clt collision count beyond the data", "$CLT", clt, [](auto& d) { d[10] = 255; }},
      {"clt root bone past the data", "$CLT", clt, [=](auto& d) { PutU32(d, 44, size_of(d)); }},
      {"clt particle bone past the data", "$CLT", clt, [=](auto& d) { PutU32(d, 88, size_of(d) + 1); }},
      {"clt unterminated name", "$CLT", clt, Unterminate},
      {"vtr node count beyond the data", "$VTR", vtr, [](auto& d) { PutU32(d, 8, 0x10000000); }},
      {"vtr node table past the data", "$VTR", vtr, [](auto& d) { PutU32(d, 4, 0xFFFFFFF0); }},
      {"vtr mesh name past the data", "$VTR", vtr, [=](auto& d) { PutU32(d, 16 + 36 + 28, size_of(d)); }},
      {"vtr unterminated name", "$VTR", vtr, Unterminate},
      {"vtr link count below the named meshes", "$VTR", vtr_with([](auto& v) { v.link_count = 0; }), none},
      {"vtr depth jumps two levels", "$VTR", vtr_with([](auto& v) { v.nodes[1].depth = 2; }), none},
  };
}

TEST(ModelData, DamagedBlocksFailTheItem) {
  for (const DamageCase& c : DamageCases()) {
    std::vector<uint8_t> data = c.build();
    c.damage(data);
    EXPECT_FALSE(ReadsThroughFactory(c.tag, data)) << c.label;
  }
}

// The undamaged forms of the cases above read, so each case fails for its damage alone.
// (Cases whose records are built bad on purpose have no damage step and are left out.)
TEST(ModelData, UndamagedFormsOfTheDamageCasesRead) {
  for (const DamageCase& c : DamageCases()) {
    std::vector<uint8_t> data = c.build();
    std::vector<uint8_t> damaged = data;
    c.damage(damaged);
    if (damaged != data) {
      EXPECT_TRUE(ReadsThroughFactory(c.tag, data)) << c.label;
    }
  }
}

TEST(ModelData, ItemWithoutInfoBlockOrDataFails) {
  for (const char* tag : {"$TXI", "$SKL", "$LGT", "$VTR"}) {
    // No "$RSI" child.
    SrdWriter bare(SrdWriterOptions{true, false, 0, {}});
    bare.AddBlock(SrdBlock(TagOf(tag), std::vector<uint8_t>(96, 0)));
    std::vector<uint8_t> image = q7test::Finish(bare).srd;
    std::unique_ptr<Kt2ResourceItem> item(Kt2ResourceFactory::CreateForTag(TagOf(tag)));
    EXPECT_FALSE(item->Setup(image.data(), image.size())) << tag;
    // A "$RSI" but no data of its own.
    EXPECT_FALSE(ReadsThroughFactory(tag, {})) << tag;
  }
}

}  // namespace

}  // namespace model_data_test
