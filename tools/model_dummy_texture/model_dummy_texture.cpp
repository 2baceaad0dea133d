// model_dummy_texture: writes the model renderer's dummy texture (README.md)
// as the byte arrays of a C++ source.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "model_dummy_texture: %s\n", message.c_str());
  return 1;
}

void WriteArray(std::ostream& out, const std::string& symbol, const std::vector<uint8_t>& bytes) {
  // Writable: the item relocates its "$RSI" in place when it is read.
  out << "alignas(16) uint8_t " << symbol << "[" << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    out << " " << unsigned(bytes[i]) << ",";
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_dummy_texture OUT_CPP HEADER\n");
    return 2;
  }
  // Opaque white in every BC1 block: both end colours white, every index 0.
  SrdTexture texture;
  texture.name = "dummytexture.bmp";
  texture.format_code = kSrdTextureCodeBc1;
  texture.width = texture.height = 32;
  texture.mip_count = 6;
  const uint8_t white_block[8] = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
  for (uint32_t level = 0; level < texture.mip_count; ++level) {
    const uint32_t edge = SrdTextureLevelDimension(texture.format_code, 32, level);
    const uint64_t size = SrdTextureLevelSize(texture.format_code, edge, edge);
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) bytes.insert(bytes.end(), white_block, white_block + 8);
    texture.levels.push_back(bytes);
  }
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  std::string error;
  SrdImages images;
  if (!AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) return Fail(error);
  if (images.srdv.size() != 1032) return Fail("the texture data is " + std::to_string(images.srdv.size()) + " bytes, not 1032");

  size_t capacity = 0, work_size = 0;
  CmpGetBufferSizes(&capacity, &work_size, kCmpCodecCln, images.srdv.size());
  std::vector<uint8_t> packed(capacity), work(work_size ? work_size : 1);
  const size_t packed_size = CmpEncode(packed.data(), packed.size(), work.data(), work_size, images.srdv.data(),
                                       images.srdv.size(), 0, kCmpCodecCln);
  if (packed_size == 0) return Fail("the texture data could not be packed");
  packed.resize(packed_size);

  std::ostringstream out;
  out << "// Written by model_dummy_texture; do not edit.\n#include \"" << argv[2] << "\"\n\n";
  WriteArray(out, "kKt2ModelDummyTextureImage", images.srd);
  WriteArray(out, "kKt2ModelDummyTextureData", packed);
  out << "\nconst uint32_t kKt2ModelDummyTextureImageSize = " << images.srd.size() << ";\n"
      << "const uint32_t kKt2ModelDummyTextureDataSize = " << packed.size() << ";\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
