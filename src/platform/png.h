#pragma once
// PNG files of 8-bit RGBA pixels (screenshots, and the golden images of tests).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes `height` rows of `width` RGBA pixels, each row `stride` bytes after the
// previous one. False (and `error`, when given, says why) on failure.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, uint32_t stride,
              std::string* error = nullptr);

// Reads any PNG as 8-bit RGBA, rows packed (stride = width x 4).
bool ReadPng(const std::string& path, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
             std::string* error = nullptr);

}  // namespace platform
