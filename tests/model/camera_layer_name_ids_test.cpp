// The per-camera layer-name ids: each is the hash of the name spelled out,
// index 0 the bare name and index k + 1 the name followed by k.
#include "model/camera_layer_name_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CameraLayerNameIdsTest, EveryIdIsTheHashOfItsSpelledOutName) {
  for (int32_t camera = 0; camera < kKtCameraLayerCameras; ++camera) {
    const std::string prefix = "cam" + std::to_string(camera) + "_";
    EXPECT_EQ(KtGetCameraPrefixId(camera), KtStringHash(prefix.c_str()));
    for (int32_t layer = 0; layer < kKtCameraLayerNames; ++layer) {
      const std::string number = layer == 0 ? "" : std::to_string(layer - 1);
      const std::string alpha = prefix + "alpha" + number, hdr = prefix + "alphaHdr" + number;
      EXPECT_EQ(KtGetCameraAlphaLayerId(camera, layer), KtStringHash(alpha.c_str())) << alpha;
      EXPECT_EQ(KtGetCameraAlphaHdrLayerId(camera, layer), KtStringHash(hdr.c_str())) << hdr;
    }
  }
}

TEST(CameraLayerNameIdsTest, NamedEdgesAndOutsideTheTables) {
  EXPECT_EQ(kKtCameraLayerNameIds.alpha[2][16], KtStringHash("cam2_alpha15", 12));
  EXPECT_EQ(kKtCameraLayerNameIds.alpha[2][0], KtStringHash("cam2_alpha"));
  EXPECT_EQ(kKtCameraLayerNameIds.alpha_hdr[0][1], KtStringHash("cam0_alphaHdr0"));
  EXPECT_EQ(KtGetCameraAlphaLayerId(3, 0), 0u);
  EXPECT_EQ(KtGetCameraAlphaLayerId(0, 17), 0u);
  EXPECT_EQ(KtGetCameraAlphaHdrLayerId(-1, 0), 0u);
  EXPECT_EQ(KtGetCameraPrefixId(3), 0u);
}

}  // namespace
