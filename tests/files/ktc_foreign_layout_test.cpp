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
#include "support/ktc_foreign_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace ktc_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace ktc_foreign_fixture;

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

}  // namespace

}  // namespace ktc_foreign_layout_test
