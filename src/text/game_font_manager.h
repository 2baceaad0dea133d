#pragma once
// The game's font textures. In full: four font slots, each a texture built
// from a ".stx" header and a ".srdv" pixel block and registered as an engine
// font; slot 0 is the resident font "q7_font00" of the text language, modes
// replace slots 1-3 with fonts of their own packages; plus the pad-icon
// texture file. So far LoadFonts finds the resident font's two files and the
// pad-icon file in the resident data and keeps them; building the textures
// and registering them with the text layer come with text drawing.
#include <cstdint>

class Kt2ResourceFile;

class GameFontManager {
 public:
  static constexpr int32_t kSlotCount = 4;
  static constexpr const char* kFontNameFormat = "q7_font%02d%s";  // number, ".stx" or ".srdv"
  static constexpr const char* kPadTextureFile = "pad_texture.srd";

  struct FontSlot {
    const void* header = nullptr;  // the ".stx" data
    int32_t header_size = 0;
    const void* pixels = nullptr;  // the ".srdv" data
    int32_t pixel_size = 0;
    bool loaded = false;  // both files found (the texture and its registration come later)
  };

  static GameFontManager* Create();  // once; later calls return the same object
  static GameFontManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Once, after the resident data has loaded: slot 0 from "q7_font00.stx" and
  // "q7_font00.srdv", then the pad-icon file. Returns at once (true) when slot 0
  // is loaded. False, logged, when a font file is missing: slot 0 stays
  // empty and a later call tries again. A missing pad-icon file is logged only.
  bool LoadFonts();

  // The slot (null outside 0-3).
  const FontSlot* GetSlot(int32_t slot) const;
  Kt2ResourceFile* GetPadTextureFile() const { return pad_texture_file_; }

 private:
  GameFontManager() = default;

  FontSlot slots_[kSlotCount];
  Kt2ResourceFile* pad_texture_file_ = nullptr;
};
