// srd_skeleton OUT.srd: a resource container holding one item that is no
// texture, a two-bone skeleton called "body_skl". Used by the end-to-end test
// of q7tool render texture.
#include <cstdio>
#include <string>
#include <utility>

#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: srd_skeleton OUT.srd\n");
    return 2;
  }
  SrdModelSkeleton skeleton;
  skeleton.bones.resize(2);
  skeleton.bones[0].name = "ROOT";
  skeleton.bones[1].name = "WAIST";
  skeleton.bones[1].depth = 1;
  SrdWriter writer;
  SrdImages images;
  std::string error;
  if (!SrdModelWriter::AddSkeleton(&writer, SrdInfo("body_skl"), skeleton, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "srd_skeleton: %s\n", error.c_str());
    return 1;
  }
  const std::string path = argv[1];
  for (const auto& [suffix, bytes] : {std::make_pair("", &images.srd), std::make_pair("i", &images.srdi),
                                      std::make_pair("v", &images.srdv)}) {
    if (bytes->empty() && *suffix != '\0') continue;
    FILE* file = std::fopen((path + suffix).c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "srd_skeleton: %s%s: cannot write\n", path.c_str(), suffix);
      return 1;
    }
  }
  return 0;
}
