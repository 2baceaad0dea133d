#pragma once
// Name ids of the per-camera layers the model renderer draws into: for each
// of the three cameras its prefix ("cam1_"), and 17 alpha layers and 17 HDR
// alpha layers: index 0 is the bare name ("cam1_alpha"), index k + 1 the name
// followed by k in decimal ("cam1_alpha0" ... "cam1_alpha15"). Computed by the
// compiler, so they exist before any code runs.
#include <cstdint>

#include "kernel/string_hash.h"

constexpr int32_t kKtCameraLayerCameras = 3;
constexpr int32_t kKtCameraLayerNames = 17;

struct KtCameraLayerNameIds {
  uint32_t prefix[kKtCameraLayerCameras];
  uint32_t alpha[kKtCameraLayerCameras][kKtCameraLayerNames];
  uint32_t alpha_hdr[kKtCameraLayerCameras][kKtCameraLayerNames];
};

namespace camera_layer_detail {

// The hash of `base` followed by `number` in decimal: the hash goes on from the base's.
consteval uint32_t WithNumber(uint32_t base_hash, int32_t number) {
  char digits[2] = {};
  int32_t length = 0;
  if (number >= 10) digits[length++] = char('0' + number / 10);
  digits[length++] = char('0' + number % 10);
  return KtStringHash(digits, size_t(length), base_hash);
}

consteval KtCameraLayerNameIds Make() {
  KtCameraLayerNameIds ids{};
  const char* prefixes[kKtCameraLayerCameras] = {"cam0_", "cam1_", "cam2_"};
  for (int32_t camera = 0; camera < kKtCameraLayerCameras; ++camera) {
    const uint32_t prefix = KtStringHash(prefixes[camera]);
    ids.prefix[camera] = prefix;
    const uint32_t alpha = KtStringHash("alpha", 5, prefix);
    const uint32_t alpha_hdr = KtStringHash("alphaHdr", 8, prefix);
    ids.alpha[camera][0] = alpha;
    ids.alpha_hdr[camera][0] = alpha_hdr;
    for (int32_t k = 0; k + 1 < kKtCameraLayerNames; ++k) {
      ids.alpha[camera][k + 1] = WithNumber(alpha, k);
      ids.alpha_hdr[camera][k + 1] = WithNumber(alpha_hdr, k);
    }
  }
  return ids;
}

}  // namespace camera_layer_detail

inline constexpr KtCameraLayerNameIds kKtCameraLayerNameIds = camera_layer_detail::Make();

// The same with the bounds checked: 0 for a camera or layer outside the tables.
constexpr uint32_t KtGetCameraPrefixId(int32_t camera) {
  return camera >= 0 && camera < kKtCameraLayerCameras ? kKtCameraLayerNameIds.prefix[camera] : 0;
}
constexpr uint32_t KtGetCameraAlphaLayerId(int32_t camera, int32_t layer) {
  return camera >= 0 && camera < kKtCameraLayerCameras && layer >= 0 && layer < kKtCameraLayerNames
             ? kKtCameraLayerNameIds.alpha[camera][layer]
             : 0;
}
constexpr uint32_t KtGetCameraAlphaHdrLayerId(int32_t camera, int32_t layer) {
  return camera >= 0 && camera < kKtCameraLayerCameras && layer >= 0 && layer < kKtCameraLayerNames
             ? kKtCameraLayerNameIds.alpha_hdr[camera][layer]
             : 0;
}
