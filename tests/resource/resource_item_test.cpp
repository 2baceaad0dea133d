#include "resource/resource_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "writers/srd_writer.h"
#include "kernel/string_hash.h"
#include "srd_test_support.h"

namespace {

using q7test::PutU16;
using q7test::PutU32;
using q7test::TestItem;

// A single embedded resource: "$CFH", one item block, "$CT0".
std::vector<uint8_t> SingleItem(const SrdInfo& info, SrdImages* images = nullptr) {
  SrdWriter writer(SrdWriterOptions{true, false, 0, {}});
  writer.AddItem(Kt2Tag("$T07"), {1, 2, 3, 4}, info);
  SrdImages out = q7test::Finish(writer);
  if (images) *images = out;
  return out.srd;
}

// Top-level a, b (children b1, b2; b1 has b1x), c.
SrdInfo AttributeTree() {
  SrdInfo info("tree");
  info.AddAttribute("a", {1});
  const int32_t b = info.AddAttribute("b", {2, 2});
  const int32_t b1 = info.AddAttribute("b1", {3}, b);
  info.AddAttribute("c", {4, 4, 4});
  info.AddAttribute("b2", {5}, b);
  info.AddAttribute("b1x", {6}, b1);
  return info;
}

TEST(ResourceItem, ReadsNameAndAttributeTree) {
  std::vector<uint8_t> image = SingleItem(AttributeTree());
  TestItem item(7);
  ASSERT_TRUE(item.Setup(image.data(), image.size()));
  EXPECT_STREQ(item.GetName(), "tree");
  EXPECT_EQ(item.GetNameHash(), KtStringHash("tree"));
  EXPECT_EQ(item.GetTypeId(), 7);
  EXPECT_EQ(item.GetOwner(), nullptr);

  ASSERT_EQ(item.GetAttributeCount(), 3);
  const char* top[] = {"a", "b", "c"};
  for (int32_t i = 0; i < 3; ++i) EXPECT_STREQ(item.GetAttribute(i)->name, top[i]);
  EXPECT_EQ(item.GetAttribute(3), nullptr);
  EXPECT_EQ(item.GetAttribute(-1), nullptr);

  const Kt2ResourceAttribute* c = item.FindAttribute("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value_size, 3u);
  EXPECT_EQ(c->value[0], 4);
  EXPECT_EQ(c->name_hash, KtStringHash("c"));
  EXPECT_EQ(item.FindAttributeByHash(KtStringHash("a")), item.GetAttribute(0));

  // Children are invisible to the lookups and hang off their parent in table order.
  EXPECT_EQ(item.FindAttribute("b1"), nullptr);
  EXPECT_EQ(item.FindAttribute("b1x"), nullptr);
  const Kt2ResourceAttribute* b = item.FindAttribute("b");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->first_child, nullptr);
  EXPECT_STREQ(b->first_child->name, "b1");
  ASSERT_NE(b->first_child->next, nullptr);
  EXPECT_STREQ(b->first_child->next->name, "b2");
  EXPECT_EQ(b->first_child->next->next, nullptr);
  ASSERT_NE(b->first_child->first_child, nullptr);
  EXPECT_STREQ(b->first_child->first_child->name, "b1x");
  EXPECT_EQ(b->first_child->first_child->value[0], 6);
  EXPECT_EQ(item.FindAttribute(nullptr), nullptr);
}

TEST(ResourceItem, NoAttributesMeansNone) {
  std::vector<uint8_t> image = SingleItem(SrdInfo("bare"));
  TestItem item(7);
  ASSERT_TRUE(item.Setup(image.data(), image.size()));
  EXPECT_EQ(item.GetAttributeCount(), 0);
  EXPECT_EQ(item.GetAttribute(0), nullptr);
  EXPECT_EQ(item.FindAttribute("a"), nullptr);
}

TEST(ResourceItem, SetupWorksWithAndWithoutAFileHeader) {
  SrdWriter writer(SrdWriterOptions{false, false, 0, {}});
  writer.AddItem(Kt2Tag("$T07"), {}, SrdInfo("plain"));
  std::vector<uint8_t> image = q7test::Finish(writer).srd;
  TestItem item(7);
  ASSERT_TRUE(item.Setup(image.data(), image.size()));
  EXPECT_STREQ(item.GetName(), "plain");
  TestItem none(7);
  EXPECT_FALSE(none.Setup(nullptr, 0));
  EXPECT_FALSE(none.Setup(image.data(), 8));
}

// Two chunks; chunk 0 holds a pointer slot to chunk 1 + 4 and another to itself.
SrdInfo RelocatedInfo() {
  SrdInfo info("relocated");
  const int32_t from = info.AddChunk(std::vector<uint8_t>(24, 0));
  const int32_t to = info.AddChunk({10, 11, 12, 13, 14, 15, 16, 17});
  info.AddRelocation(from, 0, to, 4);
  info.AddRelocation(from, 8, from, 16);
  return info;
}

uint64_t ReadWord(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, 8);
  return value;
}

TEST(ResourceItem, AppliesRelocationsOnceAcrossSetups) {
  std::vector<uint8_t> image = SingleItem(RelocatedInfo());
  const size_t info_offset = q7test::InfoDataOffset(image, 0);
  TestItem first(7);
  ASSERT_TRUE(first.Setup(image.data(), image.size()));
  uint8_t* data = first.GetInfoData();
  ASSERT_EQ(data, image.data() + info_offset);
  EXPECT_EQ(data[6] | (data[7] << 8), 0);  // the count is cleared in the image
  const uint16_t table = uint16_t(data[10] | (data[11] << 8));
  const uint32_t slot = data[table] | (data[table + 1] << 8);
  const auto* target = reinterpret_cast<const uint8_t*>(uintptr_t(ReadWord(data + slot)));
  ASSERT_GE(target, data);
  ASSERT_LT(target, data + first.GetInfoDataSize());
  EXPECT_EQ(*target, 14);

  // A second item from the same image sees the same pointers.
  const std::vector<uint8_t> after_first = image;
  TestItem second(7);
  ASSERT_TRUE(second.Setup(image.data(), image.size()));
  EXPECT_EQ(image, after_first);
  EXPECT_STREQ(second.GetName(), "relocated");
}

// Builds an item with attributes and relocations, breaks one field of its
// "$RSI" data, and expects the read to fail.
struct BrokenCase {
  const char* what;
  std::function<void(std::vector<uint8_t>& image, size_t info, uint32_t size)> damage;
};

TEST(ResourceItem, RejectsInfoDataOutsideItsRegion) {
  SrdInfo info = RelocatedInfo();
  info.AddAttribute("top", {1, 2});
  info.AddAttribute("kid", {3}, 0);
  const auto attribute = [](std::vector<uint8_t>& image, size_t d, int32_t i) {
    return d + (image[d + 8] | (image[d + 9] << 8)) + 16 * size_t(i);
  };
  const auto relocation = [](std::vector<uint8_t>& image, size_t d, int32_t i) {
    return d + (image[d + 10] | (image[d + 11] << 8)) + 4 * size_t(i);
  };
  const BrokenCase cases[] = {
      {"name offset past the data", [](auto& im, size_t d, uint32_t size) { PutU32(im, d + 12, size); }},
      {"name without a terminator in the data",
       [](auto& im, size_t d, uint32_t size) {
         const uint32_t at = size - 3;
         PutU32(im, d + 12, at);
         std::memset(&im[d + at], 'x', 3);
       }},
      {"attribute table past the data",
       [](auto& im, size_t d, uint32_t size) { PutU16(im, d + 8, uint16_t(size - 16)); }},
      {"attribute count past the data", [](auto& im, size_t d, uint32_t) { PutU16(im, d + 4, 0xFFFF); }},
      {"attribute name past the data",
       [&](auto& im, size_t d, uint32_t size) { PutU32(im, attribute(im, d, 1), size + 4); }},
      {"attribute value past the data",
       [&](auto& im, size_t d, uint32_t size) { PutU32(im, attribute(im, d, 0) + 8, size); }},
      {"attribute value offset that wraps",
       [&](auto& im, size_t d, uint32_t) { PutU32(im, attribute(im, d, 0) + 4, 0xFFFFFFF0u); }},
      {"parent after its child", [&](auto& im, size_t d, uint32_t) { PutU16(im, attribute(im, d, 0) + 12, 1); }},
      {"parent is itself", [&](auto& im, size_t d, uint32_t) { PutU16(im, attribute(im, d, 1) + 12, 1); }},
      {"parent out of range", [&](auto& im, size_t d, uint32_t) { PutU16(im, attribute(im, d, 1) + 12, 0x7FFF); }},
      {"relocation table past the data",
       [](auto& im, size_t d, uint32_t size) { PutU16(im, d + 10, uint16_t(size - 4)); }},
      {"relocation count past the data", [](auto& im, size_t d, uint32_t) { PutU16(im, d + 6, 0x8000); }},
      {"relocated word past the data",
       [&](auto& im, size_t d, uint32_t size) { PutU32(im, relocation(im, d, 1), size - 4); }},
      {"relocation target past the data",
       [&](auto& im, size_t d, uint32_t size) {
         const size_t slot = d + (im[relocation(im, d, 0)] | (im[relocation(im, d, 0) + 1] << 8));
         PutU32(im, slot, size);
       }},
      {"relocation into the fixed header", [&](auto& im, size_t d, uint32_t) { PutU32(im, relocation(im, d, 0), 0); }},
      {"relocation onto its own table",
       [&](auto& im, size_t d, uint32_t) { PutU32(im, relocation(im, d, 0), uint32_t(relocation(im, d, 0) - d)); }},
  };
  std::vector<uint8_t> good = SingleItem(info);
  const size_t d = q7test::InfoDataOffset(good, 0);
  const uint32_t size = Kt2ResourceBlock::GetDataSize(good.data() + d - 16);
  {
    std::vector<uint8_t> copy = good;
    TestItem item(7);
    ASSERT_TRUE(item.Setup(copy.data(), copy.size()));
  }
  for (const BrokenCase& c : cases) {
    std::vector<uint8_t> image = good;
    c.damage(image, d, size);
    TestItem item(7);
    EXPECT_FALSE(item.Setup(image.data(), image.size())) << c.what;
  }
}

// A bad relocation entry leaves the whole table unapplied.
TEST(ResourceItem, ABadRelocationAppliesNone) {
  std::vector<uint8_t> image = SingleItem(RelocatedInfo());
  const size_t d = q7test::InfoDataOffset(image, 0);
  const size_t table = d + (image[d + 10] | (image[d + 11] << 8));
  PutU32(image, table + 4, 0xFFFFFF00u);  // the second entry
  const std::vector<uint8_t> before = image;
  TestItem item(7);
  EXPECT_FALSE(item.Setup(image.data(), image.size()));
  EXPECT_EQ(image, before);
}

TEST(ResourceItem, SetNameReplacesNameAndHash) {
  std::vector<uint8_t> image = SingleItem(SrdInfo("from_block"));
  TestItem item(7);
  ASSERT_TRUE(item.Setup(image.data(), image.size()));
  item.SetName(nullptr);
  EXPECT_STREQ(item.GetName(), "from_block");
  EXPECT_EQ(item.GetNameHash(), KtStringHash("from_block"));
  std::string text = "render_target";
  item.SetName(text.c_str());
  text[0] = 'X';  // a copy was taken
  EXPECT_STREQ(item.GetName(), "render_target");
  EXPECT_EQ(item.GetNameHash(), KtStringHash("render_target"));
  item.SetName("second");  // the first copy is freed (the sanitizer build checks)
  EXPECT_STREQ(item.GetName(), "second");
  EXPECT_EQ(item.GetNameHash(), KtStringHash("second"));

  TestItem fresh(3);
  EXPECT_EQ(fresh.GetName(), nullptr);
  EXPECT_EQ(fresh.GetNameHash(), 0u);
}

// Records the type id once the base part has been released.
class RecordingItem : public Kt2ResourceItem {
 public:
  explicit RecordingItem(int32_t* out) : Kt2ResourceItem(kKt2TypeVertexBuffer), out_(out) {}
  ~RecordingItem() override {
    _ReleaseItem();
    *out_ = GetTypeId();
  }

 private:
  int32_t* out_;
};

TEST(ResourceItem, DestroyedItemsReadDead) {
  std::vector<uint8_t> image = SingleItem(AttributeTree());
  int32_t type = 0;
  auto* item = new RecordingItem(&type);
  ASSERT_TRUE(item->Setup(image.data(), image.size()));
  item->SetName("named");
  delete static_cast<Kt2ResourceItem*>(item);
  EXPECT_EQ(type, 0xDEAD);
  EXPECT_EQ(type, kKt2TypeDestroyed);
}

}  // namespace
