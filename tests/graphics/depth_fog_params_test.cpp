// The depth-fog parameter record's defaults, field by field and in the order
// the postprocess reads them as words.
#include "graphics/depth_fog_params.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DepthFogParamsTest, DefaultsFillEveryFieldInOrder) {
  KtDepthFogParams params;
  std::memset(&params, 0xA5, sizeof(params));  // leftovers of an earlier setting
  params.SetDefaults();
  uint32_t words[9];
  std::memcpy(words, &params, sizeof(words));
  float floats[9];
  std::memcpy(floats, &params, sizeof(floats));
  EXPECT_EQ(words[0], 0u);  // mode
  EXPECT_EQ(floats[1], 0.0f);
  EXPECT_EQ(floats[2], 0.0f);
  EXPECT_EQ(floats[3], 100.0f);
  EXPECT_EQ(floats[4], 0.5f);
  EXPECT_EQ(floats[5], 200.0f);
  EXPECT_EQ(floats[6], 1.0f);
  EXPECT_EQ(words[7], 0xFFFFFFFFu);  // colour
  EXPECT_EQ(words[8], 0xFFFFFFFFu);
}

}  // namespace
