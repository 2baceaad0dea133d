#include "support/golden_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/png.h"

#ifndef Q7_GOLDEN_DIR
#error "Q7_GOLDEN_DIR names tests/data/golden (set by tests/support/CMakeLists.txt)"
#endif

namespace q7test {
namespace {

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool UpdateRequested(const GoldenOptions& options) {
  if (options.update >= 0) return options.update != 0;
  const char* value = std::getenv("Q7_UPDATE_GOLDEN");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool MakeFolder(const std::filesystem::path& folder, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) *error = "cannot make " + folder.string() + ": " + code.message();
  return !code;
}

// Writes the picture into the output folder; the path, or an explanation.
std::string WriteOutput(const GoldenOptions& options, const std::string& file, uint32_t width, uint32_t height,
                        const uint8_t* rgba, uint32_t stride) {
  const std::filesystem::path folder =
      options.output_folder.empty() ? std::filesystem::current_path() / "golden_out" : options.output_folder;
  std::string error;
  if (!MakeFolder(folder, &error)) return "(not written: " + error + ")";
  const std::filesystem::path path = std::filesystem::absolute(folder / file);
  if (!platform::WritePng(path.string(), width, height, rgba, stride, &error))
    return "(not written: " + path.string() + ": " + error + ")";
  return path.string();
}

bool Ignored(const GoldenOptions& options, uint32_t x, uint32_t y) {
  for (const GoldenRect& r : options.ignored)
    if (x >= r.x && x - r.x < r.width && y >= r.y && y - r.y < r.height) return true;
  return false;
}

}  // namespace

std::filesystem::path GoldenFolder() { return Q7_GOLDEN_DIR; }

testing::AssertionResult MatchesGolden(const std::string& name, uint32_t width, uint32_t height, const uint8_t* rgba,
                                       const GoldenOptions& options, uint32_t stride) {
  if (!ValidName(name)) return testing::AssertionFailure() << "golden name \"" << name << "\" is not a plain file name";
  if (rgba == nullptr || width == 0 || height == 0) {
    return testing::AssertionFailure() << "golden \"" << name << "\": empty picture " << width << "x" << height;
  }
  if (stride == 0) stride = width * 4;
  if (stride < width * 4) return testing::AssertionFailure() << "golden \"" << name << "\": stride below width x 4";

  const std::filesystem::path golden =
      (options.golden_folder.empty() ? GoldenFolder() : options.golden_folder) / (name + ".png");
  if (UpdateRequested(options)) {
    std::string error;
    if (!MakeFolder(golden.parent_path(), &error) ||
        !platform::WritePng(golden.string(), width, height, rgba, stride, &error)) {
      return testing::AssertionFailure() << "cannot write golden " << golden.string() << ": " << error;
    }
    std::fprintf(stderr, "wrote golden %s; look at it before committing it\n", golden.string().c_str());
    return testing::AssertionSuccess();
  }

  uint32_t golden_width = 0, golden_height = 0;
  std::vector<uint8_t> expected;
  std::string error;
  if (!std::filesystem::exists(golden)) {
    const std::string actual = WriteOutput(options, name + ".actual.png", width, height, rgba, stride);
    return testing::AssertionFailure() << "no golden " << golden.string() << "; the picture is " << actual
                                       << "; look at it, then create the golden by running the test with "
                                          "Q7_UPDATE_GOLDEN=1";
  }
  if (!platform::ReadPng(golden.string(), &golden_width, &golden_height, &expected, &error)) {
    return testing::AssertionFailure() << "cannot read golden " << golden.string() << ": " << error;
  }
  if (golden_width != width || golden_height != height) {
    const std::string actual = WriteOutput(options, name + ".actual.png", width, height, rgba, stride);
    return testing::AssertionFailure() << "picture is " << width << "x" << height << ", golden " << golden.string()
                                       << " is " << golden_width << "x" << golden_height << "; actual: " << actual;
  }

  // One pass: count the pixels beyond the tolerance, keep the largest
  // difference, and draw the difference picture as we go.
  std::vector<uint8_t> difference(size_t(width) * height * 4);
  uint64_t bad = 0;
  int largest = 0;
  uint32_t largest_x = 0, largest_y = 0, largest_channel = 0;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* got = rgba + size_t(y) * stride;
    const uint8_t* want = expected.data() + size_t(y) * width * 4;
    uint8_t* out = difference.data() + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, got += 4, want += 4, out += 4) {
      out[3] = 255;
      if (!options.ignored.empty() && Ignored(options, x, y)) {
        out[0] = 0, out[1] = 0, out[2] = 160;
        continue;
      }
      bool beyond = false;
      for (uint32_t c = 0; c < 4; ++c) {
        const int delta = std::abs(int(got[c]) - int(want[c]));
        if (delta > options.tolerance[c]) beyond = true;
        if (delta > largest) {
          largest = delta;
          largest_x = x;
          largest_y = y;
          largest_channel = c;
        }
      }
      if (beyond) {
        ++bad;
        out[0] = 255, out[1] = 0, out[2] = 0;
      } else {
        const uint8_t grey = uint8_t((int(want[0]) * 77 + int(want[1]) * 150 + int(want[2]) * 29) >> 10);
        out[0] = out[1] = out[2] = grey;
      }
      out[3] = 255;
    }
  }
  if (bad <= options.allowed_pixels) return testing::AssertionSuccess();

  static const char kChannels[] = "RGBA";
  const std::string actual = WriteOutput(options, name + ".actual.png", width, height, rgba, stride);
  const std::string diff = WriteOutput(options, name + ".diff.png", width, height, difference.data(), width * 4);
  return testing::AssertionFailure() << "picture differs from golden " << golden.string() << ": " << bad << " of "
                                     << uint64_t(width) * height << " pixels beyond the tolerance (largest difference "
                                     << largest << " in " << kChannels[largest_channel] << " at " << largest_x << ","
                                     << largest_y << "); actual: " << actual << "; difference: " << diff
                                     << "; if the change is right, look at it and rerun with Q7_UPDATE_GOLDEN=1";
}

}  // namespace q7test
