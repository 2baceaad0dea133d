#include "writers/animation_description.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "writers/description_text.h"
#include "writers/model_description.h"
#include "writers/srd_model_writer.h"

namespace {

struct Target {
  bool joint = false;
  float pose[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};  // translate, rotate, scale
  size_t order = 0;  // tracks come out in the order the targets were named
  std::vector<std::pair<float, std::array<float, 3>>> keys[3];
  std::vector<std::pair<float, float>> visible;
};

bool ToFloat(const std::string& word, float* out) {
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

int Channel(const std::string& word) {
  return word == "translate" ? 0 : word == "rotate" ? 1 : word == "scale" ? 2 : -1;
}

}  // namespace

bool ParseAnimationDescription(const std::string& text, SrdModelAnimation* out, std::string* error) {
  DescriptionLines lines(text);
  std::vector<std::string> words;
  bool has_duration = false;
  float duration = 0.0f;
  std::map<std::string, Target> targets;
  std::vector<std::string> order;
  auto fail = [&](const std::string& reason) { return lines.Fail(error, reason); };
  // `count` numbers from words[at].
  auto numbers = [&](size_t at, int count, float* v) {
    if (words.size() < at + size_t(count)) return fail("a number is missing");
    for (int i = 0; i < count; ++i) {
      if (!ToFloat(words[at + size_t(i)], &v[i])) return fail("\"" + words[at + size_t(i)] + "\" is not a number");
    }
    return true;
  };
  while (lines.Next(&words)) {
    const std::string& verb = words[0];
    if (verb == "animation") {
      if (has_duration) return fail("an animation file holds one animation");
      if (!numbers(1, 1, &duration)) return false;
      if (duration <= 0.0f) return fail("an animation lasts more than 0 frames");
      if (words.size() != 2) return fail("an animation line gives its duration only");
      has_duration = true;
      continue;
    }
    if (!has_duration) return fail("the first statement is \"animation DURATION\"");
    if (verb == "node" || verb == "joint") {
      if (words.size() < 2) return fail("a " + verb + " line names it");
      const std::string& name = words[1];
      if (targets.count(name) != 0) return fail("\"" + name + "\" is named twice");
      Target target;
      target.joint = verb == "joint";
      target.order = order.size();
      size_t at = 2;
      while (at < words.size()) {
        const int channel = Channel(words[at]);
        if (target.joint || channel < 0) return fail("unknown " + verb + " option \"" + words[at] + "\"");
        if (!numbers(at + 1, 3, target.pose[channel])) return false;
        at += 4;
      }
      targets[name] = target;
      order.push_back(name);
      continue;
    }
    if (verb == "key" || verb == "visible") {
      if (words.size() < 3) return fail("a " + verb + " line names its node and time");
      auto found = targets.find(words[1]);
      if (found == targets.end()) return fail("\"" + words[1] + "\" is no node or joint named before");
      Target& target = found->second;
      float time;
      if (!numbers(2, 1, &time)) return false;
      if (time < 0.0f || time > duration) return fail("a key's time lies from 0 to the duration");
      if (verb == "visible") {
        if (target.joint) return fail("a joint has no visibility");
        float value;
        if (!numbers(3, 1, &value)) return false;
        if (value != 0.0f && value != 1.0f) return fail("a visibility key is 0 or 1");
        if (words.size() != 4) return fail("too many words after a key");
        if (!target.visible.empty() && target.visible.back().first >= time)
          return fail("keys of a channel go in rising time order");
        target.visible.push_back({time, value});
        continue;
      }
      const int channel = words.size() > 3 ? Channel(words[3]) : -1;
      if (channel < 0) return fail("a key moves translate, rotate or scale");
      std::array<float, 3> v{};
      if (!numbers(4, 3, v.data())) return false;
      if (words.size() != 7) return fail("too many words after a key");
      auto& keys = target.keys[channel];
      if (!keys.empty() && keys.back().first >= time) return fail("keys of a channel go in rising time order");
      keys.push_back({time, v});
      continue;
    }
    return fail("unknown statement \"" + verb + "\"");
  }
  if (!has_duration) {
    *error = "the description holds no \"animation DURATION\" line";
    return false;
  }
  SrdModelAnimation animation;
  animation.duration = duration;
  for (const std::string& name : order) {
    const Target& target = targets[name];
    bool keyed = false;
    for (const auto& keys : target.keys) keyed = keyed || !keys.empty();
    if (keyed) {
      SrdModelAnimation::Track track;
      track.name = name;
      for (int channel = 0; channel < 3; ++channel) {
        auto keys = target.keys[channel];
        // A channel without keys holds the pose in one key, as exported
        // animations carry every channel of what they move: a node's own
        // pose, a joint's bind pose (its channels are relative to it, so
        // that is no move, no turn and unit scale).
        if (keys.empty()) {
          const float* pose = target.pose[channel];
          keys.push_back({0.0f, {pose[0], pose[1], pose[2]}});
        }
        for (const auto& [time, v] : keys) {
          track.times[channel].push_back(time);
          if (channel == 0) track.translations.push_back({v[0], v[1], v[2], 1.0f});
          if (channel == 2) track.scales.push_back({v[0], v[1], v[2], 0.0f});
          if (channel == 1) {
            const float degrees[3] = {v[0], v[1], v[2]};
            track.rotations.push_back(PackModelRotationDegrees(degrees));
          }
        }
      }
      animation.tracks[target.joint ? 0 : 1].push_back(track);
    }
    if (!target.visible.empty()) {
      SrdModelAnimation::ValueTrack track;
      track.name = name;
      track.code = 0;
      track.default_value = 1.0f;
      for (const auto& [time, value] : target.visible) {
        track.times.push_back(time);
        track.values.push_back(value);
      }
      animation.value_tracks.push_back(track);
    }
  }
  *out = std::move(animation);
  return true;
}

bool BuildAnimationFromDescription(const std::string& text, const std::string& name, std::vector<uint8_t>* out,
                                   std::string* error) {
  SrdModelAnimation animation;
  if (!ParseAnimationDescription(text, &animation, error)) return false;
  return SrdModelWriter::WriteAnimationFile(SrdInfo(name), animation, out, error);
}
