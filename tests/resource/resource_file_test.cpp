#include "resource/resource_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "resource/resource_name_table.h"
#include "writers/srd_writer.h"
#include "kernel/string_hash.h"
#include "kernel/engine_services.h"
#include "kernel/logical_index.h"
#include "srd_test_support.h"

namespace {

using q7test::Finish;
using q7test::LiveTestItems;
using q7test::LoadImages;
using q7test::PutBigU32;
using q7test::TestFactory;
using q7test::TestItemBlock;

class ResourceFileTest : public testing::Test {
 protected:
  void SetUp() override { live_before_ = LiveTestItems().load(); }
  void TearDown() override { EXPECT_EQ(LiveTestItems().load(), live_before_) << "items leaked"; }

  TestFactory factory_;

 private:
  int32_t live_before_ = 0;
};

// Every lookup of a type that is not there.
void ExpectNoType(const Kt2ResourceFile& file, int32_t type) {
  EXPECT_EQ(file.GetItem(type, 0), nullptr) << type;
  EXPECT_EQ(file.FindItem(type, "a"), nullptr) << type;
  EXPECT_EQ(file.FindItemByHash(type, KtStringHash("a")), nullptr) << type;
  EXPECT_EQ(file.GetItemCount(type), 0) << type;
  EXPECT_EQ(file.GetItemListCount(type), 0) << type;
}

TEST_F(ResourceFileTest, HeaderOnlyContainerLoadsEmpty) {
  SrdWriterOptions options;
  options.header_word = 0x12345678;
  options.info_area = {0xAB, 0xCD};
  SrdWriter writer(options);
  SrdImages images = Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(LoadImages(&file, images, &factory_));
  EXPECT_TRUE(file.IsLoaded());
  EXPECT_EQ(file.GetTypeCount(), 0u);
  EXPECT_EQ(file.GetTotalItemCount(), 0);
  EXPECT_EQ(file.GetHeaderWord(), 0x12345678u);
  ASSERT_NE(file.GetInfoArea(), nullptr);
  EXPECT_EQ(file.GetInfoArea()[0], 0xAB);
  for (int32_t type : {0, 2, 3, 16, 31, 32, -1}) ExpectNoType(file, type);
  EXPECT_EQ(file.GetTexture(0), nullptr);
  EXPECT_EQ(file.GetTextureCount(), 0);
  EXPECT_EQ(file.FindVertexBuffer("a"), nullptr);
  // Loaded once.
  EXPECT_FALSE(LoadImages(&file, images, &factory_));
}

TEST_F(ResourceFileTest, IndexesItemsByTypePositionAndName) {
  SrdWriter writer;
  writer.AddBlock(TestItemBlock(writer, 12, "mesh_b"));
  writer.AddBlock(TestItemBlock(writer, 3, "vb"));
  writer.AddBlock(TestItemBlock(writer, 12, "mesh_a"));
  writer.AddBlock(TestItemBlock(writer, 31, "last_type"));
  writer.AddBlock(TestItemBlock(writer, 0, "zero"));
  writer.AddBlock(SrdBlock(Kt2Tag("$ZZZ"), {1}));  // unknown, no children: nothing
  SrdImages images = Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(LoadImages(&file, images, &factory_));
  EXPECT_EQ(file.GetTypeCount(), 4u);
  EXPECT_EQ(file.GetTotalItemCount(), 5);
  const int32_t ids[] = {0, 3, 12, 31};
  for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(file.GetTypeIdAt(t), ids[t]);
  EXPECT_EQ(file.GetTypeIdAt(4), -1);

  EXPECT_STREQ(file.GetItem(12, 0)->GetName(), "mesh_b");  // block order
  EXPECT_STREQ(file.GetItem(12, 1)->GetName(), "mesh_a");
  EXPECT_EQ(file.GetItem(12, 2), nullptr);
  EXPECT_EQ(file.GetItem(12, -1), nullptr);
  EXPECT_EQ(file.GetItemCount(12), 2);
  EXPECT_EQ(file.FindItem(12, "mesh_a"), file.GetItem(12, 1));
  EXPECT_EQ(file.FindItem(12, "vb"), nullptr);
  EXPECT_EQ(file.FindItem(3, "vb")->GetOwner(), &file);
  EXPECT_STREQ(file.FindItem(31, "last_type")->GetName(), "last_type");
  EXPECT_STREQ(file.GetItem(0, 0)->GetName(), "zero");
  ExpectNoType(file, 32);
  ExpectNoType(file, 4);
  ExpectNoType(file, 0x7FFFFFFF);

  // The name table of a type is sorted by hash, unsigned.
  const Kt2ResourceNameTable* table = file.GetNameTableAt(2);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetCount(), 2);
  EXPECT_LT(table->GetKey(0), table->GetKey(1));
  EXPECT_EQ(file.GetTypeIndex()->value_count(), 4);
}

TEST_F(ResourceFileTest, FindsItemsOnlyThroughTheFirstChildChain) {
  SrdWriter writer;
  SrdBlock first(Kt2Tag("$WRP"), {1, 2});
  SrdBlock middle(Kt2Tag("$MID"));
  middle.AddChild(TestItemBlock(writer, 5, "deep"));
  first.AddChild(std::move(middle));
  writer.AddBlock(std::move(first));
  SrdBlock second(Kt2Tag("$WRP"));
  second.AddChild(SrdBlock(Kt2Tag("$NOP"), {7}));
  second.AddChild(TestItemBlock(writer, 6, "second_child"));
  writer.AddBlock(std::move(second));
  SrdImages images = Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(LoadImages(&file, images, &factory_));
  EXPECT_EQ(file.GetTotalItemCount(), 1);
  ASSERT_NE(file.FindItem(5, "deep"), nullptr);
  ExpectNoType(file, 6);
}

// Two different names with equal name hashes, found by a birthday search over
// pseudo-random 8-letter names.
std::pair<std::string, std::string> CollidingNames() {
  auto name_of = [](uint32_t index) {
    uint32_t state = index * 2654435761u + 12345u;
    std::string name(8, 'a');
    for (char& c : name) {
      state = state * 1103515245u + 12345u;
      c = char('a' + (state >> 16) % 26);
    }
    return name;
  };
  std::vector<std::pair<uint32_t, uint32_t>> hashes;
  for (uint32_t i = 0; i < 400000; ++i) {
    const std::string name = name_of(i);
    hashes.emplace_back(KtStringHash(name.c_str()), i);
  }
  std::sort(hashes.begin(), hashes.end());
  for (size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i].first != hashes[i - 1].first) continue;
    std::string a = name_of(hashes[i - 1].second);
    std::string b = name_of(hashes[i].second);
    if (a != b) return {a, b};
  }
  return {};
}

TEST_F(ResourceFileTest, EqualNameHashesKeepTheLaterItemInTheNameTable) {
  const auto [first, second] = CollidingNames();
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);
  ASSERT_EQ(KtStringHash(first.c_str()), KtStringHash(second.c_str()));
  SrdWriter writer;
  writer.AddBlock(TestItemBlock(writer, 11, first));
  writer.AddBlock(TestItemBlock(writer, 11, "other"));
  writer.AddBlock(TestItemBlock(writer, 11, second));
  SrdImages images = Finish(writer);
  {
    Kt2ResourceFile file;
    ASSERT_TRUE(LoadImages(&file, images, &factory_));
    EXPECT_STREQ(file.FindItem(11, first.c_str())->GetName(), second.c_str());
    EXPECT_EQ(file.GetItemCount(11), 2);
    EXPECT_EQ(file.GetItemListCount(11), 3);
    EXPECT_STREQ(file.GetItem(11, 0)->GetName(), first.c_str());
    EXPECT_STREQ(file.GetItem(11, 2)->GetName(), second.c_str());
  }
  // The shadowed item was released with the file (TearDown counts).
}

// Everything a lookup can see, for comparing two loads.
std::vector<std::string> Describe(const Kt2ResourceFile& file) {
  std::vector<std::string> lines;
  for (uint32_t t = 0; t < file.GetTypeCount(); ++t) {
    const int32_t type = file.GetTypeIdAt(t);
    lines.push_back("type " + std::to_string(type) + " count " + std::to_string(file.GetItemCount(type)));
    for (int32_t i = 0; i < file.GetItemListCount(type); ++i) {
      const Kt2ResourceItem* item = file.GetItem(type, i);
      lines.push_back(std::string(item->GetName()) + (file.FindItem(type, item->GetName()) == item ? " found" : ""));
    }
  }
  return lines;
}

TEST_F(ResourceFileTest, LoadStepWithABudgetBuildsWhatLoadBuilds) {
  auto make = [] {
    SrdWriter writer;
    writer.AddBlock(TestItemBlock(writer, 4, "one"));
    SrdBlock wrapper(Kt2Tag("$WRP"));
    wrapper.AddChild(TestItemBlock(writer, 2, "two"));
    writer.AddBlock(std::move(wrapper));
    writer.AddBlock(TestItemBlock(writer, 4, "three"));
    return Finish(writer);
  };
  SrdImages whole_images = make();
  SrdImages step_images = make();
  Kt2ResourceFile whole;
  ASSERT_TRUE(LoadImages(&whole, whole_images, &factory_));

  Kt2ResourceFile stepped;
  Kt2ResourceLoadState state;
  ASSERT_TRUE(Kt2ResourceFile::BeginLoad(&state, step_images.srd.data(), step_images.srd.size(), nullptr, 0, nullptr, 0,
                                         &factory_));
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&stepped, &state, 1), 0);
  EXPECT_FALSE(stepped.IsLoaded());
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&stepped, &state, 1), 0);
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&stepped, &state, 1), 1);
  EXPECT_TRUE(stepped.IsLoaded());
  EXPECT_EQ(state.items, nullptr);
  EXPECT_EQ(Describe(stepped), Describe(whole));
  EXPECT_EQ(stepped.GetTypeCount(), 2u);
}

TEST_F(ResourceFileTest, CancelledStepLoadReleasesItsItems) {
  SrdWriter writer;
  for (const char* name : {"n0", "n1", "n2"}) writer.AddBlock(TestItemBlock(writer, 9, name));
  SrdImages images = Finish(writer);
  Kt2ResourceFile file;
  Kt2ResourceLoadState state;
  ASSERT_TRUE(
      Kt2ResourceFile::BeginLoad(&state, images.srd.data(), images.srd.size(), nullptr, 0, nullptr, 0, &factory_));
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&file, &state, 2), 0);
  EXPECT_EQ(state.created, 2);
  Kt2ResourceFile::CancelLoad(&state);
  EXPECT_EQ(state.items, nullptr);
  EXPECT_FALSE(file.IsLoaded());
}

// A damaged container structure: Load fails, nothing is made or kept.
TEST_F(ResourceFileTest, MalformedContainersFailCleanly) {
  SrdWriter writer;
  writer.AddBlock(TestItemBlock(writer, 4, "one"));
  writer.AddBlock(TestItemBlock(writer, 4, "two"));
  const SrdImages good = Finish(writer);
  const size_t header = 16;               // after "$CFH"
  const size_t first = header + 16 + 16;  // after the header block
  const size_t terminator = good.srd.size() - 16;
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"shorter than a header", std::vector<uint8_t>(good.srd.begin(), good.srd.begin() + 12)});
  cases.push_back({"only \"$CFH\"", std::vector<uint8_t>(good.srd.begin(), good.srd.begin() + 16)});
  cases.push_back({"no \"$CT0\"", std::vector<uint8_t>(good.srd.begin(), good.srd.begin() + terminator)});
  cases.push_back({"cut inside an item", std::vector<uint8_t>(good.srd.begin(), good.srd.begin() + first + 24)});
  {
    SrdWriter none(SrdWriterOptions{true, false, 0, {}});
    cases.push_back({"no header block", Finish(none).srd});
  }
  {
    std::vector<uint8_t> image = good.srd;
    PutBigU32(image, header + 4, 0);  // the header block loses its data
    cases.push_back({"header without data", image});
  }
  {
    std::vector<uint8_t> image = good.srd;
    PutBigU32(image, header + 4, 8);  // data too short for the header word
    cases.push_back({"header data of 8 bytes", image});
  }
  {
    std::vector<uint8_t> image = good.srd;
    PutBigU32(image, first + 8, 0x100000);  // an item's children run past the image
    cases.push_back({"child size past the image", image});
  }
  {
    std::vector<uint8_t> image = good.srd;
    PutBigU32(image, header + 4, 0xFFFFFFF0u);
    cases.push_back({"header data past the image", image});
  }
  for (Case& c : cases) {
    Kt2ResourceFile file;
    TestFactory counting;
    EXPECT_FALSE(Kt2ResourceFile::Load(&file, c.image.empty() ? nullptr : c.image.data(), c.image.size(), nullptr, 0,
                                       nullptr, 0, &counting))
        << c.what;
    EXPECT_FALSE(file.IsLoaded()) << c.what;
    EXPECT_EQ(counting.created, 0) << c.what;
    EXPECT_EQ(file.GetTypeCount(), 0u) << c.what;
  }
  // A later block that runs past the image: the header passes, the first step fails (it does not report "more").
  std::vector<uint8_t> image = good.srd;
  const size_t second = first + Kt2ResourceBlock::GetTotalSize(image.data() + first);
  PutBigU32(image, second + 4, 0x10000);
  Kt2ResourceLoadState state;
  ASSERT_TRUE(Kt2ResourceFile::BeginLoad(&state, image.data(), image.size(), nullptr, 0, nullptr, 0, &factory_));
  Kt2ResourceFile file;
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&file, &state, 1), -1);
  EXPECT_EQ(factory_.created, 0);
  EXPECT_EQ(state.items, nullptr);
  EXPECT_EQ(Kt2ResourceFile::LoadStep(&file, &state, 1), -1);
  EXPECT_FALSE(file.IsLoaded());

  image = good.srd;
  EXPECT_FALSE(Kt2ResourceFile::Load(&file, image.data(), image.size(), nullptr, 0, nullptr, 0, nullptr));
  EXPECT_FALSE(Kt2ResourceFile::Load(nullptr, image.data(), image.size(), nullptr, 0, nullptr, 0, &factory_));
}

// A malformed item block drops only its item.
TEST_F(ResourceFileTest, MalformedItemsAreSkipped) {
  SrdWriter writer;
  writer.AddBlock(TestItemBlock(writer, 4, "good_one"));
  writer.AddBlock(TestItemBlock(writer, 4, "broken"));
  writer.AddBlock(SrdBlock(Kt2Tag("$T04"), {1}));  // no "$RSI" at all
  writer.AddBlock(TestItemBlock(writer, 4, "good_two"));
  SrdImages images = Finish(writer);
  const size_t broken = q7test::InfoDataOffset(images.srd, 1, 1);
  q7test::PutU32(images.srd, broken + 12, 0xFFFF);  // name offset outside the "$RSI" data
  Kt2ResourceFile file;
  ASSERT_TRUE(LoadImages(&file, images, &factory_));
  EXPECT_EQ(file.GetItemListCount(4), 2);
  EXPECT_STREQ(file.GetItem(4, 0)->GetName(), "good_one");
  EXPECT_STREQ(file.GetItem(4, 1)->GetName(), "good_two");
}

// Items whose type the index cannot hold are dropped too.
class WideFactory : public Kt2IResourceFactory {
 public:
  Kt2ResourceItem* Create(const uint8_t* block) override {
    if (Kt2ResourceBlock::HasTag(block, Kt2Tag("$BIG"))) return new q7test::TestItem(32);
    if (Kt2ResourceBlock::HasTag(block, Kt2Tag("$NEG"))) return new q7test::TestItem(-1);
    return inner.Create(block);
  }
  TestFactory inner;
};

TEST_F(ResourceFileTest, TypesBeyondTheIndexAreDropped) {
  SrdWriter writer;
  writer.AddItem(Kt2Tag("$BIG"), {}, SrdInfo("big"));
  writer.AddItem(Kt2Tag("$NEG"), {}, SrdInfo("negative"));
  writer.AddBlock(TestItemBlock(writer, 31, "kept"));
  SrdImages images = Finish(writer);
  WideFactory factory;
  Kt2ResourceFile file;
  ASSERT_TRUE(LoadImages(&file, images, &factory));
  EXPECT_EQ(file.GetTotalItemCount(), 1);
  EXPECT_NE(file.FindItem(31, "kept"), nullptr);
  ExpectNoType(file, 32);
}

TEST_F(ResourceFileTest, UnloadReleasesEveryItemOnceThroughTheDeferredRelease) {
  // Releases are recorded, then carried out by the test.
  struct Releases : KtIVideoResourceService {
    std::vector<std::pair<void*, void (*)(void*)>> pending;
    void DeferDestroy(void* object, void (*destroy)(void*)) override { pending.push_back({object, destroy}); }
  } releases;
  KtIVideoResourceService* saved = KtGetEngineServices().video_resources;
  KtGetEngineServices().video_resources = &releases;

  SrdWriter writer;
  writer.AddBlock(TestItemBlock(writer, 12, "same"));
  writer.AddBlock(TestItemBlock(writer, 12, "same"));  // loses its name-table entry, still released
  writer.AddBlock(TestItemBlock(writer, 3, "vb"));
  SrdImages images = Finish(writer);
  Kt2ResourceFile never_loaded;
  never_loaded.Unload();
  EXPECT_TRUE(releases.pending.empty());
  {
    Kt2ResourceFile file;
    ASSERT_TRUE(LoadImages(&file, images, &factory_));
    // Type by type in ascending type id, each in block order.
    std::vector<void*> items = {file.GetItem(3, 0), file.GetItem(12, 0), file.GetItem(12, 1)};
    file.Unload();
    EXPECT_FALSE(file.IsLoaded());
    ASSERT_EQ(releases.pending.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(releases.pending[i].first, items[i]);
    EXPECT_EQ(file.GetTotalItemCount(), 0);
    ExpectNoType(file, 12);
    file.Unload();  // a second unload, then the destructor's: nothing more
  }
  EXPECT_EQ(releases.pending.size(), 3u);
  KtGetEngineServices().video_resources = saved;
  for (auto& [object, destroy] : releases.pending) destroy(object);
}

TEST(ResourceNameTable, InsertKeepsKeysAscendingAndReplacesOnRequest) {
  Kt2ResourceNameTable table;
  ASSERT_TRUE(table.Reserve(4));
  EXPECT_EQ(table.GetCapacity(), 4u);
  auto* a = reinterpret_cast<Kt2ResourceItem*>(uintptr_t(0x10));
  auto* b = reinterpret_cast<Kt2ResourceItem*>(uintptr_t(0x20));
  auto* c = reinterpret_cast<Kt2ResourceItem*>(uintptr_t(0x30));
  EXPECT_TRUE(table.Insert(0x80000000u, a, false));  // unsigned order: after 5
  EXPECT_TRUE(table.Insert(5, b, false));
  EXPECT_FALSE(table.Insert(5, c, false));
  EXPECT_EQ(table.Find(5), b);
  EXPECT_FALSE(table.Insert(5, c, true));
  EXPECT_EQ(table.Find(5), c);
  EXPECT_EQ(table.GetKey(0), 5u);
  EXPECT_EQ(table.GetKey(1), 0x80000000u);
  bool found = true;
  EXPECT_EQ(table.Find(6, &found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_TRUE(table.Insert(1, a, false));
  EXPECT_TRUE(table.Insert(7, a, false));
  EXPECT_FALSE(table.Insert(8, a, false));  // full
  EXPECT_EQ(table.GetCount(), 4);
}

}  // namespace
