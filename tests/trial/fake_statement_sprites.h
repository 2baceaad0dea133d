#pragma once
// Statement sprites for the board's tests: each handle keeps its text's
// tags, character positions and the hits the test scripts, and records what
// the statements asked of it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "trial/debate_board_host.h"
#include "trial/debate_statement_sprites.h"

namespace q7test {

class FakeStatementSprites final : public DebateStatementSprites {
 public:
  struct Break {
    int32_t character;  // -1: the whole text
    int32_t camera;
    float point[2];
    float force;
    int32_t frames, flag;
  };
  struct Flash {
    int32_t kind;
    float rgba[4];
    int32_t frames;
  };
  struct Sprite {
    std::vector<uint8_t> tags;
    std::vector<char16_t> text;
    std::vector<uint8_t> broken;
    DebateSpriteLook look;
    DebateSpriteAnime anime;
    int32_t anime_started = 0;
    float alpha = 1.0f;
    DebateAnimeState anime_state{1, 0.0f, 0.0f, 0};
    int32_t anime_ended = 1;  // an animation that has run its course
    int32_t stop_requests = 0;
    float stop_value = 1.0f;
    float play_speed = 0.0f, pulse = 0.0f, scale[2] = {1.0f, 1.0f};
    std::vector<Flash> flashes;
    std::vector<Break> breaks;
    int32_t released = 0;
    // Characters laid out on a line from (x, y), 20 apart.
    float x = 100.0f, y = 100.0f;
    // What the hit tests find: a character (-1 none) and, for the nearest test, its distance.
    int32_t hit_character = -1;
    float hit_distance = 0.0f;
    const PackageIndex* plate = nullptr;
    float plate_scale = 0.0f, plate_second_size = 0.0f;
  };

  int32_t Create(const DebateStatementText& text) override {
    if (refuse_create) return -1;
    Sprite s;
    s.tags.assign(text.tags, text.tags + text.length);
    s.text.assign(text.text, text.text + text.length);
    s.broken.assign(size_t(text.length), 0);
    sprites.push_back(s);
    return int32_t(sprites.size()) - 1;
  }
  void Release(int32_t h) override {
    if (Valid(h)) ++sprites[size_t(h)].released;
  }
  void Apply(int32_t h, const DebateSpriteLook& look) override {
    if (Valid(h)) At(h).look = look;
  }
  void StartAnime(int32_t h, const DebateSpriteAnime& anime) override {
    if (!Valid(h)) return;
    At(h).anime = anime;
    ++At(h).anime_started;
  }
  void SetPlaySpeed(int32_t h, float speed) override {
    if (Valid(h)) At(h).play_speed = speed;
  }
  void SetPulse(int32_t h, float value) override {
    if (Valid(h)) At(h).pulse = value;
  }
  void SetAnimeScale(int32_t h, float x, float y) override {
    if (!Valid(h)) return;
    At(h).scale[0] = x;
    At(h).scale[1] = y;
  }
  void ColorFlash(int32_t h, int32_t kind, const float* rgba, int32_t frames) override {
    if (!Valid(h)) return;
    Flash f{kind, {rgba[0], rgba[1], rgba[2], rgba[3]}, frames};
    At(h).flashes.push_back(f);
  }
  // A stop fades the text out at once here.
  void StopAnime(int32_t h) override {
    if (!Valid(h)) return;
    ++At(h).stop_requests;
    At(h).stop_value = 0.0f;
    At(h).anime_ended = 1;
  }
  int32_t IsAnimeEnded(int32_t h) override { return Valid(h) ? At(h).anime_ended : 1; }
  float GetStopValue(int32_t h) override { return Valid(h) ? At(h).stop_value : 0.0f; }
  DebateAnimeState GetAnimeState(int32_t h) override { return Valid(h) ? At(h).anime_state : DebateAnimeState{}; }
  float GetAlpha(int32_t h) override { return Valid(h) ? At(h).alpha : 0.0f; }
  int32_t GetCharCount(int32_t h) override { return Valid(h) ? int32_t(At(h).tags.size()) : 0; }
  uint8_t GetTag(int32_t h, int32_t i) override { return HasChar(h, i) ? At(h).tags[size_t(i)] : 0; }
  void SetTag(int32_t h, int32_t i, uint8_t tag, uint8_t /*second*/) override {
    if (HasChar(h, i)) At(h).tags[size_t(i)] = tag;
  }
  void RemapTag(int32_t h, uint8_t from, uint8_t to) override {
    if (!Valid(h)) return;
    for (uint8_t& t : At(h).tags) t = t == from ? to : t;
  }
  bool GetCharPosition(int32_t h, int32_t i, float* out) override {
    if (!HasChar(h, i) || At(h).broken[size_t(i)] != 0) return false;
    out[0] = At(h).x + 20.0f * float(i);
    out[1] = At(h).y;
    return true;
  }
  bool GetCentre(int32_t h, float* out) override {
    if (!Valid(h)) return false;
    out[0] = At(h).x;
    out[1] = At(h).y;
    return true;
  }
  bool HitSegment(int32_t h, const float* from, const float* /*to*/, DebateHit* out) override {
    return HitPoint(h, from, out);
  }
  bool HitPoint(int32_t h, const float* point, DebateHit* out) override {
    if (!HasChar(h, At(h).hit_character)) return false;
    out->character = At(h).hit_character;
    out->tag = At(h).tags[size_t(out->character)];
    out->point[0] = point[0];
    out->point[1] = point[1];
    return true;
  }
  float HitNearest(int32_t h, const float* point, float /*range*/, DebateHit* out) override {
    return HitPoint(h, point, out) ? At(h).hit_distance : -1.0f;
  }
  void BreakChar(int32_t h, int32_t i, int32_t camera, const float* point, float force, int32_t frames,
                 int32_t flag) override {
    if (!HasChar(h, i) || At(h).broken[size_t(i)] != 0) return;
    At(h).broken[size_t(i)] = 1;
    At(h).breaks.push_back({i, camera, {point[0], point[1]}, force, frames, flag});
  }
  void BreakText(int32_t h, int32_t camera, const float* point, float force, int32_t frames, int32_t flag) override {
    if (Valid(h)) At(h).breaks.push_back({-1, camera, {point[0], point[1]}, force, frames, flag});
  }
  void AttachPlate(int32_t h, const PackageIndex* plate, float scale, float second_size) override {
    if (!Valid(h)) return;
    At(h).plate = plate;
    At(h).plate_scale = scale;
    At(h).plate_second_size = second_size;
  }

  bool Valid(int32_t h) const { return h >= 0 && h < int32_t(sprites.size()); }
  bool HasChar(int32_t h, int32_t i) const { return Valid(h) && i >= 0 && i < int32_t(sprites[size_t(h)].tags.size()); }
  Sprite& At(int32_t h) { return sprites[size_t(h)]; }
  // The characters broken one by one, in order.
  std::vector<int32_t> BrokenChars(int32_t h) {
    std::vector<int32_t> out;
    for (const Break& b : At(h).breaks)
      if (b.character >= 0) out.push_back(b.character);
    return out;
  }

  std::vector<Sprite> sprites;
  bool refuse_create = false;
};

// A courtroom that records the HUD's marker calls and answers the rest from fields.
class FakeBoardHost final : public DebateBoardHost {
 public:
  struct Effect {
    int32_t type;
    float x, y;
    int32_t index;
  };
  int32_t IsSkillEquipped(const char* label) override {
    return silent_voice && std::strcmp(label, "SILENT_VOICE") == 0 ? 1 : 0;
  }
  void SetShoutBroken(int32_t flag) override { shout_broken += flag; }
  int32_t TextLanguage() override { return language; }
  bool RequestPackage(const char* name) override {
    requests.push_back(name);
    return true;
  }
  bool IsPackageRequested(const char* /*name*/) override { return !requests.empty(); }
  bool IsPackageLoaded(const char* /*name*/) override { return loaded; }
  void ReleasePackage(const char* name) override { releases.push_back(name); }
  void PlayDebateEffect(int32_t type, const float* position, int32_t index) override {
    effects.push_back({type, position[0], position[1], index});
  }

  bool silent_voice = false;
  int32_t shout_broken = 0;
  int32_t language = 1;
  bool loaded = false;
  std::vector<const char*> requests, releases;
  std::vector<Effect> effects;
};

}  // namespace q7test
