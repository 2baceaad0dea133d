#include "writers/ktc_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/package_table.h"
#include "writers/lz8_encoder.h"
#include "support/package_fixture.h"
#include "support/sample_data.h"
#include "support/temp_folder.h"
#include "kernel/byte_order.h"

namespace {

using q7test::Bytes;
using q7test::KtcDir;
using q7test::KtcFile;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

Bytes Write(const KtcNode& root, KtcWriterOptions options = {}, std::vector<KtcSeparateFile>* separate = nullptr) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(KtcWrite(root, options, &image, separate, &error)) << error;
  return image;
}

TEST(KtcWriter, WritesTheRecordLayout) {
  KtcWriterOptions options;
  options.buffer_alignment = 4096;
  const Bytes image = Write(KtcDir("", {KtcFile("ab.bin", {1, 2, 3}, KtcStorage::kStored, 7)}), options);
  ASSERT_EQ(image.size(), 144u);
  EXPECT_EQ(ReadLe32(image.data() + 0), 0x5354504Bu);
  EXPECT_EQ(std::memcmp(image.data(), "KPTS", 4), 0);
  EXPECT_EQ(ReadLe32(image.data() + 12), 4096u);
  // Root at 32: a directory of one child, empty name; the child at 80.
  EXPECT_EQ(image[32] | (image[33] << 8), 0);
  EXPECT_EQ(ReadLe32(image.data() + 40), 1u);
  EXPECT_EQ(ReadLe32(image.data() + 44), 0u);
  EXPECT_EQ(image[32 + 32], 0);
  EXPECT_EQ(image[80] | (image[81] << 8), 1);
  EXPECT_EQ(image[82], 7);
  EXPECT_EQ(ReadLe32(image.data() + 84), 3u);  // stored
  EXPECT_EQ(ReadLe32(image.data() + 88), 3u);  // size
  EXPECT_EQ(ReadLe32(image.data() + 92), 6u);  // name length
  for (size_t i = 96; i < 112; ++i) EXPECT_EQ(image[i], 0) << "pointer slot byte " << i;
  EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 112), "ab.bin");
  EXPECT_EQ(Bytes(image.begin() + 128, image.begin() + 131), (Bytes{1, 2, 3}));
}

TEST(KtcWriter, ReadsBackWhatItWrote) {
  const Bytes text = TextData(5000, 1);
  const Bytes random = RandomData(700, 2);
  KtcWriterOptions options;
  options.lz = true;
  std::vector<KtcSeparateFile> separate;
  const Bytes image =
      Write(KtcDir("", {KtcFile("text.txt", text), KtcFile("random.bin", random),
                        KtcFile("forced.bin", random, KtcStorage::kLz),
                        KtcDir("d", {KtcDir("e", {KtcFile("far.srdv", text, KtcStorage::kSeparate, 12)})})}),
            options, &separate);
  ASSERT_EQ(separate.size(), 1u);
  EXPECT_EQ(separate[0].name, "_d_e_far.srdv");
  EXPECT_EQ(separate[0].data, text);

  KtcNode root;
  uint32_t alignment = 0;
  std::string error;
  ASSERT_TRUE(KtcRead(image.data(), image.size(), &root, &alignment, &error)) << error;
  EXPECT_EQ(alignment, 16u);
  ASSERT_EQ(root.children.size(), 4u);
  const KtcNode& lz = root.children[0];
  EXPECT_EQ(lz.type, 2);  // text pays to code
  EXPECT_EQ(lz.size, text.size());
  Bytes expected;
  Lz8Encode(text.data(), text.size(), &expected);
  EXPECT_EQ(lz.data, expected);
  EXPECT_EQ(root.children[1].type, 1);  // noise does not
  EXPECT_EQ(root.children[1].data, random);
  EXPECT_EQ(root.children[2].type, 2);
  const KtcNode& far = root.children[3].children[0].children[0];
  EXPECT_EQ(far.type, 3);
  EXPECT_EQ(far.stored_size, 0u);
  EXPECT_EQ(far.size, text.size());
  EXPECT_EQ(far.align_shift, 12);
  EXPECT_EQ(far.separate_name, "_d_e_far.srdv");
  EXPECT_EQ(far.record_offset % 16, 0u);
}

TEST(KtcWriter, ReaderRefusesDamage) {
  const Bytes image = Write(KtcDir("", {KtcFile("a.bin", RandomData(100, 1), KtcStorage::kStored)}));
  KtcNode root;
  std::string error;
  Bytes wrongMagic = image;
  wrongMagic[0] = 'X';
  EXPECT_FALSE(KtcRead(wrongMagic.data(), wrongMagic.size(), &root, nullptr, &error));
  Bytes cut(image.begin(), image.end() - 20);
  EXPECT_FALSE(KtcRead(cut.data(), cut.size(), &root, nullptr, &error));
  Bytes manyChildren = image;
  manyChildren[40] = 0xFF;
  EXPECT_FALSE(KtcRead(manyChildren.data(), manyChildren.size(), &root, nullptr, &error));
  EXPECT_FALSE(error.empty());
  Bytes zeroInName;
  EXPECT_FALSE(KtcWrite(KtcDir("", {KtcFile(std::string("a\0b", 3), {1})}), {}, &zeroInName, nullptr, &error));
}

TEST(PackageTable, FindsItemsByIndexAndName) {
  Bytes table;
  std::string error;
  ASSERT_TRUE(
      KtcWriteTable({{"first", {1, 2, 3}}, {"second", RandomData(40, 1)}, {"first", {9}}, {"", {}}}, &table, &error))
      << error;
  const PackageTable view(table.data(), table.size());
  ASSERT_TRUE(view.IsValid());
  EXPECT_TRUE(PackageTable::IsTable(table.data(), table.size()));
  ASSERT_EQ(view.GetCount(), 4u);
  EXPECT_STREQ(view.GetName(1), "second");
  EXPECT_EQ(view.GetSize(1), 40u);
  EXPECT_EQ(view.GetOffset(1) % 16, 0u);
  EXPECT_EQ(view.GetData(1), table.data() + view.GetOffset(1));
  EXPECT_EQ(std::memcmp(view.GetData(1), RandomData(40, 1).data(), 40), 0);
  // The first of two equal names wins.
  EXPECT_EQ(view.GetSize("first"), 3u);
  EXPECT_EQ(view.FindEntry("first"), view.GetEntry(0));
  EXPECT_EQ(static_cast<const uint8_t*>(view.GetData("first"))[2], 3);
  EXPECT_EQ(view.GetOffset("first"), view.GetOffset(0u));
  // Absent names and indexes give null and 0.
  EXPECT_EQ(view.FindEntry("third"), nullptr);
  EXPECT_EQ(view.GetData("third"), nullptr);
  EXPECT_EQ(view.GetSize("third"), 0u);
  EXPECT_EQ(view.GetEntry(4), nullptr);
  EXPECT_EQ(view.GetName(4), nullptr);
  EXPECT_EQ(view.GetSize(4), 0u);
  EXPECT_EQ(view.FindEntry(nullptr), nullptr);
}

TEST(PackageTable, MalformedTablesReadAsEmpty) {
  Bytes table;
  std::string error;
  ASSERT_TRUE(KtcWriteTable({{"a", {1, 2, 3}}, {"b", {4}}}, &table, &error)) << error;
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"magic", 0, 'X'},
      {"count past the block", 8, 0x30},
      {"data offset past the block", 16, 0xF0},
      {"data size past the block", 16 + 4, 0xF0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = table;
    damaged[c.at] = c.value;
    const PackageTable view(damaged.data(), damaged.size());
    EXPECT_FALSE(view.IsValid());
    EXPECT_EQ(view.GetCount(), 0u);
    EXPECT_EQ(view.FindEntry("a"), nullptr);
    EXPECT_FALSE(PackageTable::IsTable(damaged.data(), damaged.size()));
  }
  Bytes unterminated = table;
  std::memset(unterminated.data() + 16 + 16, 'n', 32);
  EXPECT_FALSE(PackageTable::IsTable(unterminated.data(), unterminated.size()));
  EXPECT_FALSE(PackageTable::IsTable(table.data(), 8));
  EXPECT_FALSE(PackageTable::IsTable(nullptr, 0));
  EXPECT_FALSE(KtcWriteTable({{std::string(32, 'x'), {}}}, &table, &error));
}

}  // namespace
