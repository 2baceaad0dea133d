// PNG reading and writing through libpng's simplified interface, which reports
// errors in the image record instead of jumping out of the caller.
#include "platform/png.h"

#include <png.h>

#include <cstring>

namespace platform {
namespace {

void SetError(std::string* error, const png_image& image, const char* what) {
  if (error == nullptr) return;
  *error = what;
  if (image.message[0] != '\0') *error += std::string(": ") + image.message;
}

}  // namespace

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, uint32_t stride,
              std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  if (rgba == nullptr || width == 0 || height == 0 || stride < width * 4 || width > 0x7FFFFFFF / 4) {
    if (error) *error = "bad image";
    return false;
  }
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba, static_cast<png_int_32>(stride), nullptr)) {
    SetError(error, image, "cannot write PNG");
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
             std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    SetError(error, image, "cannot read PNG");
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // Refuse images whose size does not fit in memory sizes we use.
  if (image.width == 0 || image.height == 0 || image.width > 65536 || image.height > 65536) {
    if (error) *error = "PNG size out of range";
    png_image_free(&image);
    return false;
  }
  rgba->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    SetError(error, image, "cannot decode PNG");
    png_image_free(&image);
    rgba->clear();
    return false;
  }
  *width = image.width;
  *height = image.height;
  return true;
}

}  // namespace platform
