#pragma once
// The textures a description gives a material under sampler names of its own
// (beside the "colorMap" of its colour or picture), and the keys that step
// through their pictures: what an ability effect's file carries, whose phase
// materials "m_in<i>", "m_loop<i>" and "m_out<i>" hold their textures by the
// samplers "COLORMAP0", "TRANSPARENCYMAP0", ... (see model_description.h):
//
//   sampler MATERIAL SAMPLER color R G B [A]        a 4 x 4 picture of one colour
//   sampler MATERIAL SAMPLER texture FILE.png...    the pictures (relative to the
//                                                   description), one pattern each
//   pattern MATERIAL SAMPLER TIME INDEX             after an animation line: the
//                                                   sampler shows picture INDEX at TIME
//
// Each sampler is a texture information item "<material>_<sampler>" listing its
// pictures; the pattern keys of one sampler are a value track of group 2 named
// after that item, so the animation steps its pictures and ends with its last key.
#include <cstdint>
#include <string>
#include <vector>

#include "writers/model_description.h"
#include "writers/srd_model_writer.h"

class ModelDescriptionSamplers {
 public:
  // `words`: the statement after its verb ("sampler" or "pattern"). False with
  // "line N: what is wrong".
  bool Parse(int line, const std::string& verb, const std::vector<std::string>& words, bool has_animation,
             std::string* error);
  // A sampler or key naming a material the description lacks is refused.
  bool Check(const std::vector<std::string>& materials, std::string* error) const;
  // The textures and texture informations of `material`'s samplers, their
  // (information, sampler) pairs after those in `pairs` (a material holds 8).
  bool Write(SrdWriter* writer, const std::string& material, const std::string& base_directory,
             const ModelPictureReader& read_picture, std::vector<SrdNamePair>* pairs, std::string* error) const;
  // The pattern keys as value tracks; false when a key names a picture past
  // its sampler's list.
  bool AddPatternTracks(SrdModelAnimation* animation, std::string* error) const;

 private:
  struct Sampler {
    int line = 0;
    std::string material, name;
    bool colour = false;
    float color[4] = {1, 1, 1, 1};
    std::vector<std::string> pictures;
  };
  struct PatternKey {
    int line = 0;
    std::string material, sampler;
    float time = 0;
    int32_t index = 0;
  };
  const Sampler* Find(const std::string& material, const std::string& name) const;

  std::vector<Sampler> samplers_;
  std::vector<PatternKey> keys_;
};
