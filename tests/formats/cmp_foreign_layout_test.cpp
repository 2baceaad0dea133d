// "$CMP" containers laid out as other writers may lay them out (the decoder's
// checks are all they keep to): each is built here byte by byte, expanded by
// the engine's decoder, unpacked with its layout, packed again from the
// layout and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/file.h"
#include "format_test_support.h"
#include "kernel/byte_order.h"
#include "writers/cmp_layout.h"
#include "support/cmp_foreign_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace cmp_foreign_fixture;

TEST(CmpForeignLayout, EveryAcceptedContainerUnpacksAndPacksTheSameBytes) {
  for (const ForeignCmpCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Bytes expanded;
    std::string layout, error;
    ASSERT_TRUE(CmpUnpackWithLayout(c.file.data(), c.file.size(), &expanded, &layout, &error)) << error;
    EXPECT_NE(layout.find(c.shows), std::string::npos) << layout;
    Bytes again;
    ASSERT_TRUE(CmpPackWithLayout(layout, expanded.data(), expanded.size(), &again, &error)) << error << "\n" << layout;
    EXPECT_EQ(again, c.file) << layout;
  }
}

TEST(CmpForeignLayout, ALayoutPacksOnlyTheBytesItWasUnpackedWith) {
  ForeignCmpImage c;
  c.expanded = 40;
  c.chunks = {StoredChunk(Text(40, 3), 1)};
  const Bytes file = c.Image();
  Bytes expanded;
  std::string layout, error;
  ASSERT_TRUE(CmpUnpackWithLayout(file.data(), file.size(), &expanded, &layout, &error)) << error;
  const struct {
    const char* what;
    std::string layout;
    Bytes bytes;
    const char* message;
  } kCases[] = {
      {"changed bytes", layout, Text(40, 4),
       "the layout does not make a container of these bytes (changed bytes pack without a layout)"},
      {"fewer bytes", layout, Text(39, 3), "line 2: the layout is for 40 expanded bytes, not 39"},
      {"a block more", layout + "block 0\n", expanded, "line 4: a block more than the size record has"},
      {"no size record", "header 24434d50000000500000000000000000\n", expanded, "the layout has no size record"},
      {"an unknown statement", "chunk 00\n", expanded, "line 1: unknown statement \"chunk\""},
      {"a codec beyond the writer's", "block 9\n", expanded,
       "line 1: block takes a codec number from 0 to 6, or \"stored\" and the chunk's bytes"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Bytes out;
    EXPECT_FALSE(CmpPackWithLayout(k.layout, k.bytes.data(), k.bytes.size(), &out, &error));
    EXPECT_EQ(error, k.message);
  }
}

}  // namespace
