#pragma once
// A text printed by the engine text printer into an offscreen picture: the
// core of "q7tool text render", shared with the text goldens. The engine must
// be running (graphic server, the "ShaderEmbedded" and "Prim" modules, the
// text states) with the font in slot 0; the calling thread is bound as the
// window thread for the picture's frame.
//
// The picture's virtual screen is its own size (one virtual pixel is one
// picture pixel); its size is the text's measured block plus a margin of 8
// pixels a side (and the shadow offset on each), unless given.
#include <cstdint>
#include <string>
#include <vector>

class KtGraphicServer;

struct TextPictureOptions {
  int32_t width = 0, height = 0;  // 0: from the text
  bool tags = false;
  bool bidi = false;  // shaped, laid out right to left where the characters ask for it
  int32_t shadow = 0;   // shadow type 0-3
  bool copies = false;  // the shadow as copies instead of the single-pass shaders
  float shadow_offset = 2.0f;
  uint32_t color = 0xFFFFFFFFu;         // packed, red in the lowest byte
  uint32_t shadow_color = 0xFF000000u;  // opaque black
  uint32_t background = 0xFF302020u;
  float size = 1.0f;
  int32_t align = 0;
};

constexpr int32_t kTextPictureMaxSide = 4096;

// Draws `text` and reads the picture back (`width` x `height` RGBA pixels).
// False with a one-line reason.
bool DrawTextPicture(KtGraphicServer* server, const std::u16string& text, const TextPictureOptions& options,
                     std::vector<uint8_t>* rgba, int32_t* width, int32_t* height, std::string* error);
