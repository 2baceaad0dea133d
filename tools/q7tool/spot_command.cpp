// q7tool spot probe: for each screen point, the spot the game's lookup finds
// in a spot selection mask package (the first texture of its "texture.srd",
// 480 x 272, four bytes a texel read in memory order), for people who make
// masks. A point outside the picture area (x 288-1632, y 163-923) is spot 0,
// as in the game.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "tool_common.h"
#include "trial/spot_select.h"
#include "writers/ktc_writer.h"

namespace {

// "X,Y": two finite numbers.
bool ParsePoint(const char* text, float* x, float* y) {
  char* end = nullptr;
  *x = std::strtof(text, &end);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  *y = std::strtof(second, &end);
  return end != second && *end == '\0' && *x == *x && *y == *y;
}

}  // namespace

int SpotProbeCommand(int argc, char** argv) {
  if (argc < 3) return ToolUsageError("spot", "probe");
  const std::string path = argv[1];
  std::vector<float> points;
  for (int i = 2; i < argc; ++i) {
    float x = 0.0f, y = 0.0f;
    if (!ParsePoint(argv[i], &x, &y)) return ToolError("spot probe: \"%s\" is not a point X,Y", argv[i]);
    points.push_back(x);
    points.push_back(y);
  }
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(path, &image, &error)) return ToolError("%s", error.c_str());
  KtcNode root;
  uint32_t alignment = 0;
  if (!KtcRead(image.data(), image.size(), &root, &alignment, &error)) return ToolError("%s: %s", path.c_str(), error.c_str());
  std::vector<uint8_t> srd, srdi, srdv;
  bool found = false;
  if (!ToolPackageTopEntry(path, root, "texture.srd", &srd, &found, &error))
    return ToolError("%s: %s", path.c_str(), found ? error.c_str() : "the package has no \"texture.srd\"");
  for (auto [name, out] : {std::pair{"texture.srdi", &srdi}, std::pair{"texture.srdv", &srdv}}) {
    if (!ToolPackageTopEntry(path, root, name, out, &found, &error) && found)
      return ToolError("%s: \"%s\": %s", path.c_str(), name, error.c_str());
  }
  Kt2ResourceFile file;
  if (!Kt2ResourceFile::Load(&file, srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                             srdv.empty() ? nullptr : srdv.data(), srdv.size(), Kt2ResourceFactory::GetInstance()))
    return ToolError("%s: \"texture.srd\": the game's loader refuses it", path.c_str());
  const Kt2Texture* texture = file.GetTexture(0);
  if (texture == nullptr || texture->GetPixels() == nullptr) return ToolError("%s: \"texture.srd\" has no texture", path.c_str());
  const uint32_t width = texture->GetWidth(), height = texture->GetHeight();
  // The game indexes the mask as 480 x 272 texels of four bytes.
  if (width != spot_mask::kWidth || height != spot_mask::kHeight)
    return ToolError("%s: the mask is %u x %u, not 480 x 272", path.c_str(), width, height);
  if (uint64_t{width} * height * 4 > texture->GetDataSize())
    return ToolError("%s: the mask's texels are not four bytes each", path.c_str());
  for (size_t i = 0; i < points.size(); i += 2) {
    const int32_t spot = spot_mask::SpotAtScreen(texture->GetPixels(), width, height, points[i], points[i + 1]);
    std::printf("%g,%g spot %d\n", points[i], points[i + 1], spot);
  }
  return 0;
}
