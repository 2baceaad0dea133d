#pragma once
// The game's font singleton. It owns the four font slots: slot 0 holds the
// resident font "q7_font00" of the text language, loaded once at start-up;
// modes fill slots 1-3 with fonts of their own packages and release them
// again. Each slot is a texture whose item carries the font block, registered
// as the engine text font of the same number. Besides the fonts it keeps:
// the 56 colour styles (text_color_style.h), the number formatting of "DIG"
// tags in 60 rotating buffers cleared every frame, the 60 font-item slots,
// the character classes of the font-sprite layout, and the pad icons with the
// game's text tags "PAD" and "CLT" (game_pad_icon.h, game_text_tags.h).
//
// Files: game_font_manager.cpp (lifecycle, fonts, item slots, tag
// registration), game_font_manager_print.cpp (numbers and printers),
// game_pad_icon.cpp (icon pictures), game_text_tags.cpp (tag handlers, icon quads).
//
// Threads: the font slots, number buffers and printers belong to the window
// thread. The logic thread changes fonts only through SetFontTexture followed
// by a posted RegisterFonts, or a posted ReleaseModeFonts; ReplaceDigitTags
// may run on any thread (it uses no shared buffer).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "text/game_pad_icon.h"
#include "text/game_text_format.h"
#include "text/text_color_style.h"

class Kt2ResourceFile;
class Kt2Texture;
class GameFontItemFlash;
struct KtPassNode;
struct KtTextEntry;
struct KtTextTag;

class GameFontManager {
 public:
  static constexpr int32_t kSlotCount = 4;
  static constexpr const char* kFontNameFormat = "q7_font%02d%s";  // number, ".stx" or ".srdv"
  static constexpr const char* kPadTextureFile = "pad_texture.srd";
  static constexpr int32_t kNumberBufferCount = 60;
  static constexpr int32_t kNumberBufferLength = 1024;  // units, the terminator included
  static constexpr int32_t kFontItemSlotCount = 60;

  // Once, before the window thread's first frame; later calls return the same
  // object. Also gives the calling thread's text state the character height 32.
  static GameFontManager* Create();
  static GameFontManager* GetInstance();  // null before Create
  // Unregisters the tags, deletes the fonts at once and every font item. Tests only.
  static void Destroy();

  // ---- Fonts (window thread unless said otherwise)
  // Once the resident data has loaded: slot 0 from "q7_font00.stx" and
  // ".srdv" of the language, registered as engine font 0; then the pad-icon
  // texture file and the game's text tags. True at once when slot 0 is
  // registered. False, logged, when the font is missing or refused: slot 0
  // stays empty and a later call tries again.
  bool LoadFonts();
  // Logic thread (mode start-up): replaces slot 1-3's texture with one set up
  // from a ".stx" header and its ".srdv" pixels (which must outlive it); the
  // old one goes to the deferred release. Not registered: post RegisterFonts
  // right after. False (slot left empty) when the data does not make a texture.
  bool SetFontTexture(int32_t slot, void* header, size_t header_size, void* pixels, size_t pixel_size);
  // The same, registered at once (window thread). False when refused.
  bool SetAndRegisterFontTexture(int32_t slot, void* header, size_t header_size, void* pixels, size_t pixel_size);
  // Posted to the window thread (RenderCommandQueue::Post; no payload): each
  // unregistered slot 1-3 holding a texture becomes the engine font of its number.
  static void RegisterFonts(void* payload = nullptr);
  // Posted: slots 1-3 are emptied, their engine fonts too; the textures go to
  // the deferred release (this frame may still draw with them).
  static void ReleaseModeFonts(void* payload = nullptr);
  // Window thread: the same for slot 1-3 alone (a minigame's font beside the mode's).
  static void ReleaseModeFont(int32_t slot);
  // Once per window frame before the draw passes: refreshes the base sizes of
  // the registered slots (leaving engine font 0 selected) and clears the number buffers.
  void ResetFrame();
  // Base size in pixels of slot 0-3 at the last frame reset (0 otherwise).
  int32_t GetFontBaseSize(int32_t slot) const;
  Kt2Texture* GetFontSlotTexture(int32_t slot) const;
  bool IsFontRegistered(int32_t slot) const;

  // ---- Colour styles and characters
  static const TextColorStyle& GetColorStyle(uint32_t n) { return GetTextColorStyle(n); }
  static int32_t GetCharClass(char16_t c) { return GameGetCharClass(c); }

  // ---- Numbers
  // Copies `source` into `destination` (`capacity` units with the
  // terminator; longer results are cut), replacing each DIG tag with marker
  // U+25CF by the next of `count` numbers in the language's digit set, padded
  // with zeros to `min_digits` (-1: none). Tags past the numbers stay as
  // text. Any thread: the result is built in scratch space of the call's own,
  // so `destination` may be `source`. Returns the units written.
  static int32_t ReplaceDigitTags(char16_t* destination, int32_t capacity, const char16_t* source,
                                  const int32_t* numbers, int32_t count, int32_t min_digits);
  // The same with a minimum per number (null: no padding).
  static int32_t ReplaceDigitTagsPadded(char16_t* destination, int32_t capacity, const char16_t* source,
                                        const int32_t* numbers, int32_t count, const int32_t* min_digits);
  // Printers of the font items: each builds its text in the next number
  // buffer, prints it at (x, y) (fitted to *fit_width when given and not 0,
  // never enlarged) and returns the printed text. The 60 buffers are used in
  // turn and wrap: a print copies its text, so a buffer may be reused within
  // the frame; texts longer than 1023 units are cut.
  const char16_t* PrintDigitText(float x, float y, const char16_t* text, int32_t number, int32_t min_digits,
                                 const float* fit_width = nullptr);
  const char16_t* PrintTwoNumberText(float x, float y, const char16_t* text, int32_t first, int32_t second,
                                     const float* fit_width, int32_t first_min_digits, int32_t second_min_digits);
  // Expands only DIG tags with marker U+25A0, in kanji numerals (2019: 二零一九).
  const char16_t* PrintKanjiNumberText(float x, float y, const char16_t* text, int32_t number);
  const char16_t* PrintNumber(float x, float y, int32_t number, const float* fit_width, int32_t min_digits);
  // The text with its pad icon tags unchanged (the printer draws them).
  const char16_t* PrintPadText(float x, float y, const char16_t* text, const float* fit_width = nullptr);
  const char16_t* PrintText(float x, float y, const char16_t* text, const float* fit_width = nullptr);
  int32_t GetNumberBufferIndex() const { return number_buffer_index_; }
  const char16_t* GetNumberBuffer(int32_t index) const;

  // ---- Font items
  // The first free of the 60 slots with a new item, or -1 when all are taken.
  int32_t CreateFontItemFlash();
  // The item in the slot; null for an empty slot or one outside 0-59.
  GameFontItemFlash* GetFontItemFlash(int32_t slot) const;
  void DeleteFontItemFlash(int32_t slot);
  int32_t FindFreeFontItemFlash() const;
  void DeleteAllFontItemFlash();

  // ---- Pad icons and the game's text tags
  // The texture of icon `id`'s picture for the current controller settings;
  // null for an id outside 0-44 or without the pad-icon file.
  static Kt2Texture* GetFontTexture(int32_t id);
  static int32_t FindPadIcon(const char16_t*& position) { return GameFindPadIcon(&position); }
  static const GamePadIcon* GetPadIcon(int32_t id) { return GameGetPadIcon(id); }
  static const char16_t* GetPadTagName();  // "PAD"
  // Keeps the pad-icon file and makes "PAD" and "CLT" the engine text's user tags.
  void RegisterPadTags(Kt2ResourceFile* file);
  void UnregisterPadTags();
  Kt2ResourceFile* GetPadTextureFile() const { return GameGetPadTextureFile(); }
  // One textured quad (virtual-screen pixels) with a constant colour on the
  // calling thread's env, into `node`.
  static void DrawPadIconQuad(float x0, float y0, float x1, float y1, const float color[4], float u0, float v0,
                              float u1, float v1, Kt2Texture* texture, KtPassNode* node);
  // The engine text's handlers of "PAD" and "CLT" (KtTextTagHandler).
  static void PadTagHandler(const KtTextTag* tag, void* user_data, KtTextEntry* entry, float* pen_x, float* pen_y,
                            const char16_t** position, int32_t draw);
  static void ColorTagHandler(const KtTextTag* tag, void* user_data, KtTextEntry* entry, float* pen_x, float* pen_y,
                              const char16_t** position, int32_t draw);

 private:
  GameFontManager();
  ~GameFontManager();

  // A texture set up from a header and pixels, or null (logged).
  static Kt2Texture* MakeFontTexture(int32_t slot, void* header, size_t header_size, void* pixels,
                                     size_t pixel_size);
  // Registers slot's texture as the engine font; a refused font is released and the slot emptied.
  bool RegisterSlot(int32_t slot);
  void ReleaseSlotDeferred(int32_t slot);
  // The next number buffer (the index advances, wrapping).
  char16_t* TakeNumberBuffer();
  const char16_t* PrintBuilt(float x, float y, const char16_t* text, const float* fit_width);

  std::atomic<int32_t> registered_[kSlotCount] = {};
  std::atomic<Kt2Texture*> textures_[kSlotCount] = {};
  int32_t base_sizes_[kSlotCount] = {};
  char16_t number_buffers_[kNumberBufferCount][kNumberBufferLength];
  int32_t number_buffer_index_ = 0;
  // Buffers handed out since the last frame reset (all of them before the
  // first): only those are cleared, not the whole 120 KB every frame.
  int32_t number_buffers_taken_ = kNumberBufferCount;
  GameFontItemFlash* items_[kFontItemSlotCount] = {};
  bool pad_tags_registered_ = false;
};
