#pragma once
// Model fixtures: containers written from the model description text (the
// form `q7tool model build` reads), loaded as the game loads them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/model_description.h"
#include "writers/srd_writer.h"

namespace q7test {

// A loaded container; its images live as long as it.
struct LoadedModelFile {
  SrdImages images;
  Kt2ResourceFile file;
};

// `pictures` reads the description's PNG textures (none: a texture line is refused).
inline std::unique_ptr<LoadedModelFile> LoadModelDescription(const std::string& text,
                                                             const ModelPictureReader& pictures = nullptr) {
  auto loaded = std::make_unique<LoadedModelFile>();
  std::string error;
  if (!BuildModelFromDescription(text, "", pictures, &loaded->images, &error)) {
    ADD_FAILURE() << "description refused: " << error;
    return nullptr;
  }
  SrdImages& i = loaded->images;
  if (!Kt2ResourceFile::Load(&loaded->file, i.srd.data(), i.srd.size(), i.srdi.data(), i.srdi.size(), i.srdv.data(),
                             i.srdv.size(), Kt2ResourceFactory::GetInstance())) {
    ADD_FAILURE() << "container did not load";
    return nullptr;
  }
  return loaded;
}

// Finishes `writer` into `loaded` and loads its container as the game loads it.
inline testing::AssertionResult LoadWrittenModel(SrdWriter& writer, LoadedModelFile* loaded) {
  std::string error;
  if (!writer.Finish(&loaded->images, &error)) return testing::AssertionFailure() << "not written: " << error;
  if (!Kt2ResourceFile::Load(&loaded->file, loaded->images.srd.data(), loaded->images.srd.size(), nullptr, 0, nullptr,
                             0, Kt2ResourceFactory::GetInstance())) {
    return testing::AssertionFailure() << "the container did not load";
  }
  return testing::AssertionSuccess();
}

}  // namespace q7test
