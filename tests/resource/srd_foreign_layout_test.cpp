// Resource containers laid out as other writers may lay them out (the loader's
// checks are all they keep to): each is written here block by block, taken by
// the game's loader, unpacked with its layout, packed again from the layout
// and compared byte for byte, companions included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "writers/srd_layout.h"
#include "writers/srd_writer.h"
#include "support/layout_folder.h"
#include "support/srd_foreign_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace srd_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace srd_foreign_fixture;

void ExpectRoundTrip(const SrdLayoutImages& images, size_t files, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(SrdLoaderTakes(images));
  std::vector<SrdLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(SrdUnpackWithLayout(images, &unpacked, &layout, &error)) << error;
  EXPECT_EQ(CountLayoutLines(layout, "file "), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  SrdLayoutImages again;
  ASSERT_TRUE(SrdPackWithLayout(layout, read, &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again.srd == images.srd) << layout;
  EXPECT_TRUE(again.srdi == images.srdi) << layout;
  EXPECT_TRUE(again.srdv == images.srdv) << layout;
  EXPECT_EQ(again.has_srdi, images.has_srdi);
  EXPECT_EQ(again.has_srdv, images.has_srdv);
}

TEST(SrdForeignLayoutTest, ContainersLaidOutByOtherWritersPackBackByteForByte) {
  KtLogSetLevel(KtLogLevel::kError);
  const auto cases = ForeignCases();
  ExpectRoundTrip(cases[0].second, 3, cases[0].first);
  ExpectRoundTrip(cases[1].second, 1, cases[1].first);

  SrdWriter writer;
  SrdInfo info("ours");
  info.AddLocation(SrdBase::kSrdv, SrdPattern(96, 11));
  info.AddLocation(SrdBase::kSrdi, SrdPattern(24, 12));
  writer.AddItem(kKt2TagVertexBuffer, SrdData().U32(1).U32(2).bytes(), info);
  SrdImages ours;
  std::string error;
  ASSERT_TRUE(writer.Finish(&ours, &error)) << error;
  SrdLayoutImages images{ours.srd, ours.srdi, ours.srdv, !ours.srdi.empty(), !ours.srdv.empty()};
  ExpectRoundTrip(images, 2, "our writer");
}

TEST(SrdForeignLayoutTest, FaultsAreRefusedWithWhere) {
  std::vector<SrdLayoutFile> files;
  std::string layout;
  std::string error;
  SrdLayoutImages notContainer;
  notContainer.srd.assign(64, 0);
  EXPECT_FALSE(SrdUnpackWithLayout(notContainer, &files, &layout, &error));
  EXPECT_NE(error.find("not a resource container"), std::string::npos) << error;

  const SpanFileReader none = [](const std::string& path, Bytes*, std::string* reason) {
    *reason = path + ": no such file";
    return false;
  };
  SrdLayoutImages out;
  const struct {
    const char* layout;
    const char* error;
  } kCases[] = {
      {"zeros 64\n", "does not make a resource container"},
      {"zeros 16\npart srdv\npart srdi\n", "line 3: expected \"part srdi\" or \"part srdv\""},
      {"zeros 16\npart srdi\nzeros 4\nfile raw 4 srdi/a.0.bin\n", "line 4: srdi/a.0.bin: no such file"},
      {"zeros 16\npart srdx\n", "line 2: expected"},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(SrdPackWithLayout(c.layout, none, &out, &error)) << c.layout;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.layout << error;
  }
}

}  // namespace

}  // namespace srd_foreign_layout_test
