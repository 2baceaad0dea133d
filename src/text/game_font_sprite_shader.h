#pragma once
// The font sprites' pixel shader, "game_fontsprite_pixel_shader_n_c_ct_1.pcg":
// the glyph texture in slot 0 sampled for its coverage, times the vertex
// colour and the constant "_kt_alpha" (the sprite's overall alpha). Its
// resource image is compiled into the program from shaders/ at build time.
//
// The constant "_g_font_channel" picks the texture channel that holds the
// coverage; FontSpriteSetTexture binds a texture and sets it to match.
#include <cstdint>

class Kt2PixelShader;
class Kt2Texture;
struct KtEnv;

inline constexpr const char* kFontSpritePixelShaderName = "game_fontsprite_pixel_shader_n_c_ct_1.pcg";

// Built once, on first use (under the package manager's resource lock, which
// the resource loaders take too); null, with a log line, when its image does
// not read.
Kt2PixelShader* GetFontSpritePixelShader();
// Deletes it; the next GetFontSpritePixelShader builds it again.
void ReleaseFontSpritePixelShader();

// The coverage channel of a texture as a 4-float mask: red for R8 and BC4
// glyphs, green for BC1 glyphs, alpha for every other format (RGBA pictures).
void FontSpriteCoverageChannel(const Kt2Texture* texture, float* out);
// Binds `texture` to slot 0 and sets "_g_font_channel" for it.
void FontSpriteSetTexture(KtEnv* env, const Kt2Texture* texture);
// Sets "_kt_alpha".
void FontSpriteSetAlpha(KtEnv* env, float alpha);

// The pictures the bars and the progress line draw with: the manager's
// "font_bar.srd" and "font_line.srd" unless others are set here (tools and
// tests without the resident data; null puts the manager's back).
void FontSpriteSetDecorationTextures(const Kt2Texture* line, const Kt2Texture* bar);
const Kt2Texture* FontSpriteLineTexture();
const Kt2Texture* FontSpriteBarTexture();
