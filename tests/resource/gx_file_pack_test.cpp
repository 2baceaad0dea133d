#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource/gx_file_capsule.h"
#include "resource/gx_npack.h"
#include "gx_file_test_support.h"

namespace {

using gxtest::BuildPack;
using gxtest::Bytes;
using gxtest::PackFile;

std::vector<PackFile> SampleFiles() {
  return {{"alpha.bin", 0, {1, 2, 3}, 30},
          {"beta.bin", 1, {4, 5}, -7},
          {"gamma.bin", 2, {6}, 12},
          {"delta.bin", 0, {7, 8, 9, 10}, 0},
          {"epsilon.bin", 1, {11}, 99}};
}

TEST(GxNPackTest, ParsesHeaderAndFindsEveryFileByNameAndId) {
  gxtest::PackImages images = BuildPack("sample.pak", {"i", "v"}, SampleFiles());
  GX::NPack pack("sample.pak");
  ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
  EXPECT_EQ(pack.GetParseState(), GX::NPack::kParsed);
  EXPECT_STREQ(pack.GetName(), "sample.pak");
  EXPECT_EQ(pack.GetPartCount(), 3);
  EXPECT_EQ(pack.GetFileCount(), 5);
  EXPECT_EQ(pack.GetValue30(), 0x1234u);
  EXPECT_STREQ(pack.GetPartName(1), "i");
  EXPECT_STREQ(pack.GetPartName(2), "v");
  EXPECT_EQ(pack.GetPartName(3), nullptr);
  pack.SetPartData(1, images.parts[1].data(), images.parts[1].size());
  pack.SetPartData(2, images.parts[2].data(), images.parts[2].size());

  const std::vector<PackFile> files = SampleFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    const int32_t n = pack.FindFileByName(files[i].name.c_str());
    EXPECT_EQ(n, int32_t(i));
    EXPECT_EQ(pack.FindFileById(files[i].id), int32_t(i));
    EXPECT_STREQ(pack.GetFileName(n), files[i].name.c_str());
    EXPECT_EQ(pack.GetFileNameHash(n), KtStringHash(files[i].name.c_str()));
    EXPECT_EQ(pack.GetFileId(n), files[i].id);
    EXPECT_EQ(pack.GetFilePart(n), int32_t(files[i].part));
    EXPECT_EQ(pack.GetFileSizeByName(files[i].name.c_str()), int32_t(files[i].data.size()));
    const void* data = pack.FindFileData(files[i].name.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, files[i].data.data(), files[i].data.size()), 0);
    EXPECT_NE(pack.FindFileRecord(files[i].name.c_str()), nullptr);
  }
  EXPECT_EQ(pack.FindFileByName("missing.bin"), -1);
  EXPECT_EQ(pack.FindFileByName(nullptr), -1);
  EXPECT_EQ(pack.FindFileById(1000), -1);
  EXPECT_EQ(pack.GetFileSizeByName("missing.bin"), -1);
  EXPECT_EQ(pack.FindFileData("missing.bin"), nullptr);
  EXPECT_EQ(pack.GetFileName(5), nullptr);
}

TEST(GxNPackTest, EmptyPackFindsNothing) {
  gxtest::PackImages images = BuildPack("empty.pak", {}, {});
  GX::NPack pack("empty.pak");
  ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
  EXPECT_EQ(pack.FindFileByName("a"), -1);
  EXPECT_EQ(pack.FindFileById(0), -1);
}

TEST(GxNPackTest, FileInAPartNotYetLoadedHasNoData) {
  gxtest::PackImages images = BuildPack("p", {"i"}, {{"a", 1, {1}, 0}});
  GX::NPack pack("p");
  ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
  EXPECT_EQ(pack.FindFileData("a"), nullptr);
  pack.SetPartData(1, images.parts[1].data(), images.parts[1].size());
  EXPECT_NE(pack.FindFileData("a"), nullptr);
}

// Damaged images: the pack must refuse them or answer null, never read outside the bytes.
TEST(GxNPackTest, RefusesHeadersThatDoNotFitTheImage) {
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"four parts do not fit the three part slots", 0x18, 4},
      {"no part at all", 0x18, 0},
      {"data area past the end", 0x10, 0x7FFFFFF0},
      {"negative data area", 0x10, 0xFFFFFF00},
      {"file count past the end", 0x24, 0x10000000},
      {"file table past the end", 0x28, 0x7FFFFFF0},
      {"string table past the end", 0x34, 0x7FFFFFF0},
      {"name index past the end", 0x3C, 0x7FFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxtest::PackImages images = BuildPack("p", {"i"}, SampleFiles());
    gxtest::Put32(&images.image, c.at, c.value);
    GX::NPack pack("p");
    EXPECT_EQ(pack.Parse(images.image.data(), images.image.size()), 0);
    EXPECT_EQ(pack.GetParseState(), GX::NPack::kNotParsed);
    EXPECT_EQ(pack.FindFileByName("alpha.bin"), -1);
  }
  GX::NPack pack("p");
  const Bytes short_image(0x40, 0);
  EXPECT_EQ(pack.Parse(short_image.data(), short_image.size()), 0);
  EXPECT_EQ(pack.Parse(nullptr, 0), 0);
}

TEST(GxNPackTest, RecordsNamingAbsentPartsOrBytesGiveNoData) {
  const std::vector<PackFile> files{{"a", 0, {1, 2}, 0}, {"b", 0, {3}, 1}};
  struct Case {
    const char* what;
    size_t field;  // within record 0
    uint32_t value;
  };
  const Case cases[] = {
      {"part 3 indexes past the part slots", 4, 3}, {"part 2 of a one-part pack", 4, 2},
      {"huge part number", 4, 0xFFFFFFFF},          {"size past the part", 8, 1000},
      {"offset past the part", 12, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxtest::PackImages images = BuildPack("p", {}, files);
    GX::NPack probe("p");
    ASSERT_EQ(probe.Parse(images.image.data(), images.image.size()), 1);
    const size_t record = size_t(probe.FindFileRecord("a") - images.image.data());
    gxtest::Put32(&images.image, record + c.field, c.value);
    GX::NPack pack("p");
    ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
    EXPECT_EQ(pack.FindFileData("a"), nullptr);
    EXPECT_NE(pack.FindFileData("b"), nullptr);
  }
}

TEST(GxNPackTest, StringsOutsideTheImageAreNull) {
  gxtest::PackImages images = BuildPack("p", {}, {{"a", 0, {1}, 0}});
  GX::NPack probe("p");
  ASSERT_EQ(probe.Parse(images.image.data(), images.image.size()), 1);
  // String 1 is the file's name; point it past the end and drop its terminator chance.
  const size_t table = 0x50 + (images.image[0x34] | images.image[0x35] << 8);
  gxtest::Put32(&images.image, table + 8 + 4, 0x7FFFFF00);
  GX::NPack pack("p");
  ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
  EXPECT_EQ(pack.GetFileName(0), nullptr);
  EXPECT_EQ(pack.GetString(1000000), nullptr);
  EXPECT_STREQ(pack.GetString(0), "p");
}

TEST(GxNPackFileFinderTest, WalksSelectsAndFinds) {
  gxtest::PackImages images = BuildPack("p", {}, {{"a", 0, {1}, 5}, {"b", 0, {2, 3}, 6}});
  GX::NPack pack("p");
  ASSERT_EQ(pack.Parse(images.image.data(), images.image.size()), 1);
  GX::NPackFileFinder finder(&pack);
  EXPECT_EQ(finder.IsValid(), 0);
  EXPECT_EQ(finder.GetId(), -1);
  EXPECT_EQ(finder.GetData(), nullptr);
  EXPECT_EQ(finder.GetCount(), 2);
  ASSERT_EQ(finder.First(), 1);
  EXPECT_STREQ(finder.GetName(), "a");
  ASSERT_EQ(finder.Next(), 1);
  EXPECT_EQ(finder.GetSize(), 2);
  EXPECT_EQ(finder.GetId(), 6);
  EXPECT_EQ(finder.Next(), 0);
  EXPECT_EQ(finder.GetIndex(), -1);
  EXPECT_EQ(finder.FindById(5), 1);
  EXPECT_EQ(finder.GetIndex(), 0);
  EXPECT_EQ(finder.FindByName("b"), 1);
  EXPECT_EQ(finder.GetIndex(), 1);
  EXPECT_EQ(finder.FindByName("zz"), 0);
  EXPECT_EQ(finder.Select(-1), 0);
}

}  // namespace
