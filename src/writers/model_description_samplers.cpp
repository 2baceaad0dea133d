#include "writers/model_description_samplers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "writers/srd_texture_writer.h"

namespace {

// The material's colour map and seven samplers: the engine's material holds eight textures.
constexpr size_t kMaterialTextures = 8;

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

bool ParseFloat(const std::string& w, float* out) {
  char* end = nullptr;
  const float v = std::strtof(w.c_str(), &end);
  if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

const ModelDescriptionSamplers::Sampler* ModelDescriptionSamplers::Find(const std::string& material,
                                                                        const std::string& name) const {
  for (const Sampler& s : samplers_) {
    if (s.material == material && s.name == name) return &s;
  }
  return nullptr;
}

bool ModelDescriptionSamplers::Parse(int line, const std::string& verb, const std::vector<std::string>& words,
                                     bool has_animation, std::string* error) {
  if (verb == "pattern") {
    if (!has_animation) {
      *error = At(line) + "a key comes after an animation line";
      return false;
    }
    PatternKey key;
    key.line = line;
    float index = 0;
    if (words.size() != 4) {
      *error = At(line) + "a pattern key is MATERIAL SAMPLER TIME INDEX";
      return false;
    }
    key.material = words[0];
    key.sampler = words[1];
    if (!ParseFloat(words[2], &key.time) || key.time < 0) {
      *error = At(line) + "\"" + words[2] + "\" is not a time of 0 or more";
      return false;
    }
    if (!ParseFloat(words[3], &index) || index != std::floor(index) || index < 0 || index > 254) {
      *error = At(line) + "\"" + words[3] + "\" is not a picture index from 0 to 254";
      return false;
    }
    key.index = int32_t(index);
    for (const PatternKey& k : keys_) {
      if (k.material == key.material && k.sampler == key.sampler && k.time >= key.time) {
        *error = At(line) + "keys of a channel go in rising time order";
        return false;
      }
    }
    keys_.push_back(key);
    return true;
  }
  Sampler s;
  s.line = line;
  if (words.size() < 3) {
    *error = At(line) + "a sampler is MATERIAL SAMPLER color R G B [A] or texture FILE...";
    return false;
  }
  s.material = words[0];
  s.name = words[1];
  if (s.name.size() > 255) {
    *error = At(line) + "a sampler name is at most 255 bytes";
    return false;
  }
  if (Find(s.material, s.name) != nullptr) {
    *error = At(line) + "material \"" + s.material + "\" has a sampler \"" + s.name + "\" already";
    return false;
  }
  if (words[2] == "color") {
    s.colour = true;
    if (words.size() != 6 && words.size() != 7) {
      *error = At(line) + "a sampler's colour is R G B [A]";
      return false;
    }
    for (size_t k = 3; k < words.size(); ++k) {
      if (!ParseFloat(words[k], &s.color[k - 3])) {
        *error = At(line) + "\"" + words[k] + "\" is not a number";
        return false;
      }
    }
  } else if (words[2] == "texture") {
    s.pictures.assign(words.begin() + 3, words.end());
    if (s.pictures.empty() || s.pictures.size() > 255) {
      *error = At(line) + "a sampler's texture names 1 to 255 pictures";
      return false;
    }
  } else {
    *error = At(line) + "a sampler is \"color\" or \"texture\", not \"" + words[2] + "\"";
    return false;
  }
  size_t on_material = 0;
  for (const Sampler& other : samplers_) on_material += other.material == s.material ? 1 : 0;
  if (on_material + 1 >= kMaterialTextures) {
    *error = At(line) + "material \"" + s.material + "\" has " + std::to_string(kMaterialTextures) +
             " textures with its colour map already";
    return false;
  }
  samplers_.push_back(std::move(s));
  return true;
}

bool ModelDescriptionSamplers::Check(const std::vector<std::string>& materials, std::string* error) const {
  auto known = [&](const std::string& m) { return std::find(materials.begin(), materials.end(), m) != materials.end(); };
  for (const Sampler& s : samplers_) {
    if (!known(s.material)) {
      *error = At(s.line) + "sampler of the unknown material \"" + s.material + "\"";
      return false;
    }
  }
  for (const PatternKey& k : keys_) {
    if (Find(k.material, k.sampler) == nullptr) {
      *error = At(k.line) + "pattern key of the unknown sampler \"" + k.sampler + "\" of \"" + k.material + "\"";
      return false;
    }
  }
  return true;
}

bool ModelDescriptionSamplers::Write(SrdWriter* writer, const std::string& material, const std::string& base_directory,
                                     const ModelPictureReader& read_picture, std::vector<SrdNamePair>* pairs,
                                     std::string* error) const {
  for (const Sampler& s : samplers_) {
    if (s.material != material) continue;
    const std::string info_name = material + "_" + s.name;
    SrdModelTextureInfo info;
    auto add = [&](const std::string& texture_name, const uint8_t* rgba, uint32_t width, uint32_t height) {
      SrdTexture texture;
      if (!BuildSrdTexture(texture_name, rgba, width, height, SrdTextureEncoding::kRgba8, true, &texture, error) ||
          !AddSrdTexture(writer, texture, error)) {
        return false;
      }
      info.textures.push_back(texture_name);
      return true;
    };
    if (s.colour) {
      uint8_t rgba[4 * 4 * 4];
      for (int p = 0; p < 16; ++p) {
        for (int k = 0; k < 4; ++k) rgba[p * 4 + k] = uint8_t(std::lround(std::fmin(std::fmax(s.color[k], 0.f), 1.f) * 255));
      }
      if (!add(info_name + "_tex", rgba, 4, 4)) return false;
    }
    for (size_t i = 0; i < s.pictures.size(); ++i) {
      const std::string& file = s.pictures[i];
      const std::string path = file[0] == '/' || base_directory.empty() ? file : base_directory + "/" + file;
      uint32_t width = 0, height = 0;
      std::vector<uint8_t> rgba;
      std::string reason;
      if (!read_picture || !read_picture(path, &width, &height, &rgba, &reason)) {
        *error = At(s.line) + "sampler \"" + s.name + "\": cannot read " + path + (reason.empty() ? "" : ": " + reason);
        return false;
      }
      if (!add(info_name + "_tex" + std::to_string(i), rgba.data(), width, height)) return false;
    }
    if (!SrdModelWriter::AddTextureInfo(writer, SrdInfo(info_name), info, error)) return false;
    pairs->push_back({info_name, s.name});
  }
  return true;
}

bool ModelDescriptionSamplers::AddPatternTracks(SrdModelAnimation* animation, std::string* error) const {
  // One track per sampler, in the order the keys first name them.
  std::vector<std::pair<std::string, SrdModelAnimation::ValueTrack>> tracks;
  for (const PatternKey& k : keys_) {
    const Sampler* s = Find(k.material, k.sampler);
    const size_t pictures = s->colour ? 1 + s->pictures.size() : s->pictures.size();
    if (size_t(k.index) >= pictures) {
      *error = At(k.line) + "sampler \"" + k.sampler + "\" has " + std::to_string(pictures) + " pictures, not " +
               std::to_string(k.index + 1);
      return false;
    }
    const std::string name = k.material + "_" + k.sampler;
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t.first == name; });
    if (it == tracks.end()) {
      SrdModelAnimation::ValueTrack track;
      track.name = name;
      track.code = 2;  // texture patterns
      tracks.push_back({name, track});
      it = tracks.end() - 1;
    }
    it->second.times.push_back(k.time);
    it->second.values.push_back(float(k.index));
  }
  for (auto& [name, track] : tracks) animation->value_tracks.push_back(std::move(track));
  return true;
}
