// Packages laid out as other writers may lay them out (the index's checks are
// all they keep to): each is written here record by record, taken by the
// game's package index, unpacked with its layout, packed again from the
// layout and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "writers/ktc_layout.h"
#include "writers/ktc_writer.h"
#include "writers/lz8_encoder.h"
#include "support/layout_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace ktc_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes KtcForeignLayoutPattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 13 + (i >> 4));
  return out;
}

// Another encoder's stream: literals only.
Bytes LiteralStream(const Bytes& data) {
  Bytes out;
  for (size_t at = 0; at < data.size(); at += 8) {
    const size_t n = std::min<size_t>(8, data.size() - at);
    out.push_back(uint8_t(0xFF00 >> n));
    out.insert(out.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
  }
  return out;
}

Bytes OurStream(const Bytes& data) {
  Bytes out;
  EXPECT_TRUE(Lz8Encode(data.data(), data.size(), &out));
  return out;
}

// Writes records one after another as the index walks them; each call gives
// the record's fields, and the padding after the name and the bytes is `pad`.
struct ForeignKtc {
  Bytes image;
  uint8_t pad = 0;

  explicit ForeignKtc(uint32_t alignment, uint8_t headerFill) : image(32, headerFill) {
    WriteLe32(image.data(), kPackageMagic);
    WriteLe32(image.data() + 12, alignment);
  }
  void PadTo16() {
    while (image.size() % 16 != 0) image.push_back(pad);
  }
  void Record(uint16_t type, uint8_t shift, uint32_t size, const std::string& name, const Bytes& stored,
              uint8_t spare = 0) {
    const size_t at = image.size();
    image.resize(at + 32, spare);
    WriteLe16(image.data() + at, type);
    image[at + 2] = shift;
    WriteLe32(image.data() + at + 4, uint32_t(stored.size()));
    WriteLe32(image.data() + at + 8, size);
    WriteLe32(image.data() + at + 12, uint32_t(name.size()));
    image.insert(image.end(), name.begin(), name.end());
    image.push_back(0);
    PadTo16();
    image.insert(image.end(), stored.begin(), stored.end());
    if (!stored.empty()) PadTo16();
  }
  void Folder(const std::string& name, uint32_t children, uint8_t spare = 0) {
    Record(0, 0, children, name, {}, spare);
  }
};

void ExpectRoundTrip(const Bytes& image, size_t files, const char* name) {
  SCOPED_TRACE(name);
  // The game's index takes it (it writes into its copy).
  Bytes copy(image);
  PackageIndex* index = PackageIndex::Build(copy.data(), copy.size(), "foreign.ktc", 0);
  ASSERT_NE(index, nullptr);
  index->Release();
  KtHeapFree(index);

  std::vector<KtcLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(KtcUnpackWithLayout(image.data(), image.size(), &unpacked, &layout, &error)) << error;
  EXPECT_EQ(CountLayoutLines(layout, "file "), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  Bytes again;
  ASSERT_TRUE(KtcPackWithLayout(layout, read, &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again == image) << layout;
}

struct ForeignCase {
  const char* name;
  Bytes image;
  size_t files;  // entries the layout takes from files
};

std::vector<ForeignCase> ForeignCases() {
  const Bytes text = KtcForeignLayoutPattern(200, 1);
  const Bytes repeated(900, 'r');
  std::vector<ForeignCase> cases;
  {
    // Unread header and record bytes set, padding that is not zero, odd
    // alignment shifts, children out of name order, bytes after the last record.
    ForeignKtc k(64, 0x77);
    k.pad = 0xEE;
    WriteLe32(k.image.data(), kPackageMagic);
    k.Folder("root", 3, 0x33);
    k.Record(1, 9, uint32_t(text.size()), "zeta.bin", text, 0x44);
    k.Folder("sub", 1);
    k.Record(1, 0, 5, "five.bin", {1, 2, 3, 4, 5});
    k.Record(2, 4, uint32_t(repeated.size()), "alpha.lz", OurStream(repeated));
    k.image.insert(k.image.end(), {'t', 'a', 'i', 'l'});
    cases.push_back({"spare bytes, padding and order", k.image, 3});
  }
  {
    // Streams another encoder made, stored bytes past an entry's size, an
    // empty entry and separate entries (one with bytes of its own in the image).
    ForeignKtc k(16, 0);
    k.Folder("", 5);
    k.Record(2, 4, uint32_t(repeated.size()), "literal.lz", LiteralStream(repeated));
    k.Record(1, 4, 10, "longer.bin", KtcForeignLayoutPattern(30, 4));
    k.Record(1, 4, 0, "empty.bin", {});
    k.Record(3, 4, 4000, "outside.srdv", {});
    k.Record(7, 4, 4000, "kept.srdi", {9, 9, 9});
    cases.push_back({"other encoders and separate entries", k.image, 0});
  }
  {
    // Two entries of one name, and a name with bytes no file name can hold.
    ForeignKtc k(16, 0);
    k.Folder("", 4);
    k.Record(1, 4, uint32_t(text.size()), "same.bin", text);
    k.Record(1, 4, 3, "same.bin", {7, 7, 7});
    k.Record(1, 4, 3, "tab\there", {1, 1, 1});
    k.Record(1, 4, uint32_t(text.size()), "again.bin", text);
    cases.push_back({"duplicate and unusual names", k.image, 2});
  }
  {
    // A writer of ours with every storage.
    KtcNode root;
    root.directory = true;
    KtcNode folder;
    folder.name = "model";
    folder.directory = true;
    KtcNode a;
    a.name = "body.srd";
    a.data = repeated;
    a.storage = KtcStorage::kLz;
    KtcNode b;
    b.name = "plain.bin";
    b.data = text;
    b.storage = KtcStorage::kStored;
    b.align_shift = 12;
    folder.children = {a, b};
    root.children = {folder};
    Bytes image;
    std::string error;
    EXPECT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
    cases.push_back({"our writer", image, 2});
  }
  return cases;
}

TEST(KtcForeignLayoutTest, PackagesLaidOutByOtherWritersPackBackByteForByte) {
  for (const ForeignCase& c : ForeignCases()) ExpectRoundTrip(c.image, c.files, c.name);
}

TEST(KtcForeignLayoutTest, ChangedFilesAndBadLayoutsAreRefused) {
  ForeignKtc k(16, 0);
  k.Folder("", 1);
  k.Record(1, 4, 3, "a.bin", {1, 2, 3});
  std::vector<KtcLayoutFile> files;
  std::string layout;
  std::string error;
  ASSERT_TRUE(KtcUnpackWithLayout(k.image.data(), k.image.size(), &files, &layout, &error)) << error;
  const auto reader = [](Bytes data) {
    return [data](const std::string&, Bytes* out, std::string*) {
      *out = data;
      return true;
    };
  };
  Bytes out;
  EXPECT_FALSE(KtcPackWithLayout(layout, reader({1, 2, 3, 4}), &out, &error));
  EXPECT_NE(error.find("changed files build without a layout"), std::string::npos) << error;
  EXPECT_FALSE(KtcPackWithLayout("bytes 4b505453\n", reader({}), &out, &error));
  EXPECT_NE(error.find("the layout does not make a package the reader takes"), std::string::npos) << error;
  EXPECT_FALSE(KtcUnpackWithLayout(k.image.data(), 40, &files, &layout, &error));
}

// Writes package_index_fuzz's seeds of packages laid out by other writers:
//   Q7_PACKAGE_INDEX_SEEDS=fuzz/corpus/package_index_fuzz build/release/tests/files/q7_files_tests
//     --gtest_filter=KtcForeignSeeds.*   (one command line)
TEST(KtcForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_PACKAGE_INDEX_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_PACKAGE_INDEX_SEEDS not set";
  int n = 0;
  for (const ForeignCase& c : ForeignCases()) {
    const std::string path = std::string(folder) + "/laid_out_" + std::to_string(n++) + ".ktc";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(c.image.data(), 1, c.image.size(), file), c.image.size());
    EXPECT_EQ(std::fclose(file), 0);
  }
}

}  // namespace

}  // namespace ktc_foreign_layout_test
