#pragma once
// What a debate statement does with its font sprite, by handle. The game's
// backend (FontStatementSprites) works on the font-sprite manager; tests hand
// the board a stand-in that scripts hits and records what was asked. Every
// operation here does nothing: a board without sprites makes no statement.
#include <cstdint>

#include "text/game_font_sprite_anime.h"
#include "trial/debate_statement_record.h"

class PackageIndex;

// The settings a record turns on for its sprite, in one go.
struct DebateSpriteLook {
  int32_t visible = 0;  // scrum statements show at once; the others when their animation starts
  int32_t drawn = 1;
  int32_t camera = -1;
  int32_t priority = 0;
  int32_t line_align = 0;  // 0 centre, 1 right, 2 left
  int32_t anchor = 4;
  int32_t char_spacing = -1;  // negative: the font's own
  int32_t flags = 0;
  int32_t draw_3d = 0, depth_test = 0, facing = 0, view_space = 0;
  int32_t extrude = 0;
  float extrude_depth = 0.0f;
  int32_t fill_tag = -1;  // every character's colour style; -1 keeps the text's
  int32_t second_style = 0;
  int32_t corner_colors = 0;
  uint32_t corners[4] = {};
  int32_t outline_colors = 0;
  uint32_t outlines[3] = {};
  int32_t glow = 0, glow_second = 0;
  float glow_strength = 0.0f, glow_angle = 0.0f;
};

struct DebateSpriteAnime {
  FontAnimeSetup setup;
  int32_t loop_mode = 0;  // 0 none, else 1-3
  float sway = 0.0f;
  int32_t shout = 0;
  int32_t swap = 0;  // colour-tag swap from -> to
  uint8_t swap_from[2] = {}, swap_to[2] = {};
};

// The sprite's animation as a statement's hit rule reads it.
struct DebateAnimeState {
  int32_t present = 0;
  float clock = -1.0f;  // from -1 until the animation's start time
  float start = 0.0f;
  int32_t state = 0;    // the running effect
};

// Where a speaker's model holds its text (world position, rotation in degrees, scale).
struct DebateTextTransform {
  float position[3] = {};
  float rotation[3] = {};
  float scale = 1.0f;
};

class DebateStatementSprites {
 public:
  virtual ~DebateStatementSprites() = default;
  // A sprite of the style "Speak" with the block's characters and attributes: its handle, or -1.
  virtual int32_t Create(const DebateStatementText& /*text*/) { return -1; }
  virtual void Release(int32_t /*sprite*/) {}
  virtual void Apply(int32_t /*sprite*/, const DebateSpriteLook& /*look*/) {}
  virtual void StartAnime(int32_t /*sprite*/, const DebateSpriteAnime& /*anime*/) {}
  virtual void SetPlaySpeed(int32_t /*sprite*/, float /*speed*/) {}
  virtual void SetPulse(int32_t /*sprite*/, float /*value*/) {}
  virtual void SetAnimeScale(int32_t /*sprite*/, float /*x*/, float /*y*/) {}
  virtual void SetTransform(int32_t /*sprite*/, const DebateTextTransform& /*transform*/) {}
  // kind 3 fades in the colour, 4 out (the animation's colour flash).
  virtual void ColorFlash(int32_t /*sprite*/, int32_t /*kind*/, const float* /*rgba*/, int32_t /*frames*/) {}
  virtual void StopAnime(int32_t /*sprite*/) {}
  virtual int32_t IsAnimeEnded(int32_t /*sprite*/) { return 1; }
  // Falls to 0 once a stop has faded the sprite out.
  virtual float GetStopValue(int32_t /*sprite*/) { return 0.0f; }
  virtual DebateAnimeState GetAnimeState(int32_t /*sprite*/) { return {}; }
  virtual float GetAlpha(int32_t /*sprite*/) { return 0.0f; }
  virtual int32_t GetCharCount(int32_t /*sprite*/) { return 0; }
  virtual uint8_t GetTag(int32_t /*sprite*/, int32_t /*character*/) { return 0; }
  virtual void SetTag(int32_t /*sprite*/, int32_t /*character*/, uint8_t /*tag*/, uint8_t /*second*/) {}
  virtual void RemapTag(int32_t /*sprite*/, uint8_t /*from*/, uint8_t /*to*/) {}
  // The screen position of a character; false when no glyph shows it.
  virtual bool GetCharPosition(int32_t /*sprite*/, int32_t /*character*/, float* /*out*/) { return false; }
  virtual bool GetCentre(int32_t /*sprite*/, float* /*out*/) { return false; }
  virtual bool HitSegment(int32_t /*sprite*/, const float* /*from*/, const float* /*to*/, DebateHit* /*out*/) {
    return false;
  }
  virtual bool HitPoint(int32_t /*sprite*/, const float* /*point*/, DebateHit* /*out*/) { return false; }
  // The distance of the nearest character within range, or -1.
  virtual float HitNearest(int32_t /*sprite*/, const float* /*point*/, float /*range*/, DebateHit* /*out*/) {
    return -1.0f;
  }
  // Shatters one character, or the whole text, from a point; a broken character neither shows nor hits.
  virtual void BreakChar(int32_t /*sprite*/, int32_t /*character*/, int32_t /*camera*/, const float* /*point*/,
                         float /*force*/, int32_t /*frames*/, int32_t /*flag*/) {}
  virtual void BreakText(int32_t /*sprite*/, int32_t /*camera*/, const float* /*point*/, float /*force*/,
                         int32_t /*frames*/, int32_t /*flag*/) {}
  virtual void AttachPlate(int32_t /*sprite*/, const PackageIndex* /*plate*/, float /*scale*/,
                           float /*second_size*/) {}
};

// The shared do-nothing instance.
DebateStatementSprites& NoDebateStatementSprites();
