#pragma once
// FlashSlots: what a screen asks of the flash players it drives, by slot
// number. The game's implementation is GameFlashManager; a screen is handed
// one by its owner and never looks the manager up itself, so its tests give
// it a recording double instead.
//
// The base has no players: every load is refused (-1), a slot is never
// loaded and always failed and played to its end, and every operation does
// nothing. Logic thread only: the manager posts the operations to the window
// thread, so a text handed over must stay valid until the next window frame.
#include <cstddef>
#include <cstdint>

class Kt2ResourceFile;

// A player's own placement: in the 3D passes its position is in world units
// and its scale is 100 flash units a world unit (its y axis points down).
struct FlashPlacement {
  float position[3] = {};
  float rotation[3] = {};  // degrees
  float scale[2] = {1.0f, 1.0f};
};

// A named child of a player as the window thread last left it: its position
// summed through its parents, its bounds (width, height, scaled through its
// parents) and its colour multiplied through them.
struct FlashChildState {
  float position[2] = {};
  float size[2] = {};
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FlashSlots {
 public:
  virtual ~FlashSlots() = default;

  // ---- Requests: the slot, or -1 when refused. slot -1: the first free one.
  // A flash package by path, loaded in the package manager's `group`.
  virtual int32_t Load(const char* /*path*/, int32_t /*group*/, int32_t /*slot*/) { return -1; }
  // Flash data and a texture file the caller keeps; the 3D table may be null.
  virtual int32_t LoadFromMemory(const void* /*flash_data*/, size_t /*flash_size*/, Kt2ResourceFile* /*textures*/,
                                 const void* /*table_3d*/, size_t /*table_3d_size*/, const char* /*name*/,
                                 int32_t /*slot*/) {
    return -1;
  }
  // A further player on a loaded slot's data and textures (released before its source).
  virtual int32_t CreateInstance(int32_t /*source_slot*/, const char* /*name*/, int32_t /*slot*/) { return -1; }
  // Gives the slot back, loaded or failed.
  virtual void Release(int32_t /*slot*/) {}

  // ---- Queries
  virtual bool IsLoaded(int32_t /*slot*/) const { return false; }
  // The request can never give a player; Release still frees the slot.
  virtual bool IsFailed(int32_t /*slot*/) const { return true; }
  // The main timeline has stopped with no goto pending (true without a player).
  virtual bool IsPlayEnd(int32_t /*slot*/) const { return true; }
  virtual int32_t GetCurrentFrame(int32_t /*slot*/) const { return 0; }
  // Entries of the slot's texture list, -1 without one.
  virtual int32_t GetTextureCount(int32_t /*slot*/) const { return -1; }
  // The player's placement as its last window frame left it (its 3D
  // animation writes it there); false without a player.
  virtual bool GetPlacement(int32_t /*slot*/, FlashPlacement* /*out*/) const { return false; }
  // A label of the slot's 3D table was played and has not reached its end
  // (false without a table).
  virtual bool Is3DAnimationPlaying(int32_t /*slot*/) const { return false; }
  // The named child's state after the player's last window frame. The first
  // ask of a name starts watching it: the answer comes from the next window
  // frame on (false until then, and while the player has no such child).
  virtual bool GetChildState(int32_t /*slot*/, const char* /*name*/, FlashChildState* /*out*/) const {
    return false;
  }

  // ---- Playback. The gotos return 1 when posted, 0 otherwise (an unknown
  // label, no player); until a posted goto has run, IsPlayEnd is false.
  virtual void SetPlaySpeed(int32_t /*slot*/, float /*speed*/) {}
  virtual int32_t GotoFrame(int32_t /*slot*/, int32_t /*frame*/, int32_t /*rebuild*/) { return 0; }
  virtual int32_t GotoLabel(int32_t /*slot*/, uint32_t /*label_hash*/, int32_t /*rebuild*/) { return 0; }
  virtual int32_t GotoLabelName(int32_t /*slot*/, const char* /*label*/, int32_t /*rebuild*/) { return 0; }

  // ---- Placement and look of the whole player
  virtual void SetPosition(int32_t /*slot*/, float /*x*/, float /*y*/) {}
  virtual void SetScale(int32_t /*slot*/, float /*x*/, float /*y*/) {}
  virtual void SetRotation(int32_t /*slot*/, float /*degrees*/) {}
  virtual void SetColor(int32_t /*slot*/, float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
  virtual void SetAlpha(int32_t /*slot*/, float /*a*/) {}
  virtual void SetVisible(int32_t /*slot*/, int32_t /*visible*/) {}
  // Inactive: neither updated nor drawn.
  virtual void SetActive(int32_t /*slot*/, int32_t /*active*/) {}
  virtual void SetPriority(int32_t /*slot*/, int32_t /*priority*/) {}
  virtual void SetLayer(int32_t /*slot*/, int32_t /*layer*/) {}
  virtual void SetClipMaskMode(int32_t /*slot*/, int32_t /*on*/) {}

  // ---- Drawn in the 3D scene
  virtual void SetDraw3D(int32_t /*slot*/, int32_t /*on*/) {}
  virtual void SetDepthTest(int32_t /*slot*/, int32_t /*on*/) {}
  virtual void SetBillboard(int32_t /*slot*/, int32_t /*on*/) {}
  virtual void SetNo3DRotation(int32_t /*slot*/, int32_t /*on*/) {}
  // Placed by its own 3D position, angles and scale (below) rather than at the origin.
  virtual void SetUse3DTransform(int32_t /*slot*/, int32_t /*on*/) {}
  virtual void Set3DPosition(int32_t /*slot*/, const float* /*xyzw*/) {}
  virtual void Set3DAngles(int32_t /*slot*/, const float* /*xyzw_degrees*/) {}
  virtual void Set3DScale(int32_t /*slot*/, const float* /*xyzw*/) {}
  // Plays a label of the slot's 3D table.
  virtual void Play3DAnimation(int32_t /*slot*/, const char* /*label*/) {}

  // ---- Textures. Entries outside the slot's list are ignored.
  // Texture `index` of the player shows entry `item` of its texture list.
  virtual void SetTextureItem(int32_t /*slot*/, int32_t /*index*/, int32_t /*item*/) {}
  // Texture `index` shows entry `item` of `source_slot`'s texture list (a
  // further instance has no list of its own: its source's).
  virtual void SetTextureFrom(int32_t /*slot*/, int32_t /*index*/, int32_t /*source_slot*/, int32_t /*item*/) {}
  // Texture `index` drawn with the game server's screen texture (kind 0-4, -1 none).
  virtual void SetTextureRemap(int32_t /*slot*/, int32_t /*index*/, int32_t /*kind*/, int32_t /*source_index*/) {}
  // Undoes SetTextureItem.
  virtual void RebindTextures(int32_t /*slot*/) {}
  // Texture `index` shows picture `picture` of a loaded package's
  // "texture.srd" (nothing when the package or the picture is missing).
  virtual void SetPackageTexture(int32_t /*slot*/, int32_t /*index*/, const char* /*package*/, int32_t /*picture*/) {}

  // ---- Texts
  virtual void CreateTextDictionary(int32_t /*slot*/, int32_t /*capacity*/) {}
  virtual void DeleteTextDictionary(int32_t /*slot*/) {}
  virtual void SetDictionaryText(int32_t /*slot*/, uint32_t /*key*/, const char16_t* /*text*/) {}
  virtual void RemoveDictionaryText(int32_t /*slot*/, uint32_t /*key*/) {}
  virtual void ReserveSpriteLabels(int32_t /*slot*/, int32_t /*capacity*/) {}

  // ---- Named children of the player's display list
  virtual void SetChildVisible(int32_t /*slot*/, const char* /*name*/, int32_t /*visible*/) {}
  virtual void SetChildAlpha(int32_t /*slot*/, const char* /*name*/, float /*a*/) {}
  virtual void SetChildColor4(int32_t /*slot*/, const char* /*name*/, float /*r*/, float /*g*/, float /*b*/,
                              float /*a*/) {}
  virtual void SetChildPosition(int32_t /*slot*/, const char* /*name*/, float /*x*/, float /*y*/) {}
  virtual void SetChildScale(int32_t /*slot*/, const char* /*name*/, float /*x*/, float /*y*/) {}
  virtual void SetChildRotation(int32_t /*slot*/, const char* /*name*/, float /*degrees*/) {}
  // The child shows entry `index` of its own frames.
  virtual void SetChildTextureIndex(int32_t /*slot*/, const char* /*name*/, int32_t /*index*/) {}
  // The child shows the slot's texture named `texture` (nothing when not found).
  virtual void SetChildTextureByName(int32_t /*slot*/, const char* /*name*/, const char* /*texture*/) {}
  // The child shows entry `item` of `source_slot`'s texture list (nothing outside it).
  virtual void SetChildTextureItem(int32_t /*slot*/, const char* /*name*/, int32_t /*source_slot*/, int32_t /*item*/) {}
  // SetChildTextureItem for `count` children in turn, each with its own entry
  // of the one list (a display of digits sets them all each frame).
  virtual void SetChildTextureItems(int32_t slot, const char* const* names, int32_t source_slot, const int32_t* items,
                                    int32_t count) {
    for (int32_t i = 0; i < count; ++i) SetChildTextureItem(slot, names[i], source_slot, items[i]);
  }
  // The child shows picture `index` of a loaded package's "texture.srd"
  // (nothing when the package or the picture is missing).
  virtual void SetChildPackageTexture(int32_t /*slot*/, const char* /*name*/, const char* /*package*/,
                                      int32_t /*index*/) {}
  virtual void RestartText(int32_t /*slot*/, const char* /*name*/) {}
  // The child shows the picture named `texture` of a loaded package's
  // "texture.srd" (nothing when the package or the picture is missing).
  virtual void SetChildPackageTextureByName(int32_t /*slot*/, const char* /*name*/, const char* /*package*/,
                                            const char* /*texture*/) {}
};

// The do-nothing slots, for an owner without a flash manager.
inline FlashSlots& NoFlashSlots() {
  static FlashSlots none;
  return none;
}
