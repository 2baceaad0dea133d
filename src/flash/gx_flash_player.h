#pragma once
// One playing instance of a flash movie. The player owns the main timeline
// and everything displayed under it (sprite pool, shape and text objects, the
// per-name override table), the texture table its shapes draw with, and its
// placement: 2D on the 1920 x 1080 virtual screen, or 3D with a world matrix
// (GameFlash draws it). URL actions of the movie reach the game through the
// action callback (FlashSoundAction plays sounds).
//
// Everything here runs on the window thread: the manager's update and the
// posted commands mutate it, the screen composition draws it. The logic
// thread only reads the magic, the released flag and the timeline state.
#include <atomic>
#include <cstdint>

#include "flash/game_flash_timeline_host.h"
#include "flash/gx_flash_player_event_listener.h"
#include "flash/gx_flash_prim_draw.h"  // GxFlashClipMaskState

class GameFlashResource;
class GxFlashPlayer;
class GameFlashMainTimeline;
class GameFlashSprite;
class GameFlashSpriteLabel;
class GameFlashSpriteTimeline;
class GameFlashSpriteTimelineLabel;
class GxFlashPrimRepository;
class GxFlashTextRepository;
class Kt2ResourceFile;
class Kt2Texture;
struct KtPassNode;

// A URL action of the movie handed to the player's action callback. Seeking:
// the action ran in a frame that a goto replays (the callback ignores it).
using GxFlashActionRequest = GameFlashActionRequest;

// The action callback: its result is CallAction's.
using GxFlashActionCallback = int32_t (*)(GxFlashPlayer* player, const GxFlashActionRequest* request,
                                          uint64_t user_data);

// A texture entry's replacement by a screen texture of the game server.
struct GxFlashTextureSource {
  int32_t kind = -1;  // -1 none, 0-4 a screen texture kind
  int32_t index = 0;
};

class GxFlashPlayer : public GX::GxEventListenerHolder<GxFlashPlayerEventListener>, public GameFlashTimelineHost {
 public:
  static constexpr uint32_t kMagic = 0x12345678;
  static constexpr int32_t kNameSize = 100;
  static constexpr int32_t kSoundRingSize = 10;
  static constexpr const char* kUnknownName = "Name Unknown";

  // Builds the texture table (sized by the flash data's texture list), the
  // shape and text repositories, the sprite pool, the main timeline (stopped
  // at frame 0 by the manager) and an empty override table, then fills the
  // texture table from the texture file. The flash data and the texture file
  // are not owned and must outlive the player; the texture file may be null.
  GxFlashPlayer(const GameFlashResource* data, Kt2ResourceFile* textures, int32_t slot, const char* name);
  // Stops the sound effects of its ring, then frees what it owns.
  ~GxFlashPlayer() override;
  GxFlashPlayer(const GxFlashPlayer&) = delete;
  GxFlashPlayer& operator=(const GxFlashPlayer&) = delete;

  // Once per window frame, after the main timeline's advance amount was set:
  // a released player counts; an active, unpaused one clears the action bits
  // and advances its main timeline (which advances its children).
  void Update();
  // Released = 1 with both counters 0 (once).
  void Release();
  bool IsReadyToFree() const;
  // The view of the player's layer: 0-2 for layers 0-2, 10-12, 20-22; the game
  // server's current view for 30-32; 0 for every other layer.
  int32_t GetViewIndex() const;

  // Named sprites anywhere in the display tree, by KtStringHash of the instance name.
  GameFlashSpriteTimeline* FindChild(uint32_t id) const;
  GameFlashSpriteTimeline* FindChildByName(const char* name) const;
  GameFlashSpriteTimeline* FindNestedChild(uint32_t id1, uint32_t id2) const;
  // The override table: reserved once (capacity > 0); GetOverride makes the
  // record of an id in the first free entry; null without a table or when full.
  void ReserveOverrides(int32_t capacity);
  GameFlashSpriteTimelineLabel* GetOverride(uint32_t id);

  // The texture table and its screen-texture sources; out-of-range indexes
  // are ignored (setters) or give null / none (getters).
  void SetTextureEntry(int32_t i, Kt2Texture* texture);
  Kt2Texture* GetTextureEntry(int32_t i) const;
  Kt2Texture* GetTextureEntry(int32_t i) override {
    return static_cast<const GxFlashPlayer*>(this)->GetTextureEntry(i);
  }
  int32_t GetTextureCount() const { return texture_count_; }
  // The two tables as the shape objects read them (null without textures).
  Kt2Texture* const* GetTextureTable() const { return textures_; }
  const int32_t (*GetTextureSourceTable() const)[2] { return texture_sources_; }
  void SetTextureSource(int32_t i, int32_t kind, int32_t index);
  GxFlashTextureSource GetTextureSource(int32_t i) const;

  // URL actions: the callback's result with the player and the user data, 1
  // without a callback.
  int32_t CallAction(const GxFlashActionRequest* request);
  int32_t CallAction(const GameFlashActionRequest& request) override { return CallAction(&request); }
  void SetActionCallback(GxFlashActionCallback callback, uint64_t user_data) {
    action_callback_ = callback;
    action_user_data_ = user_data;
  }
  GxFlashActionCallback GetActionCallback() const { return action_callback_; }
  uint64_t GetActionUserData() const { return action_user_data_; }
  // The last ten sound-effect handles the movie started (stopped when the player goes).
  void PushSoundHandle(int32_t handle);
  int32_t GetSoundHandle(int32_t i) const { return i >= 0 && i < kSoundRingSize ? sound_handles_[i] : -1; }
  int32_t GetSoundRingPosition() const { return sound_ring_position_; }

  // Main-timeline shortcuts.
  GameFlashMainTimeline* GetMainTimeline() const { return main_timeline_; }
  int32_t GetCurrentFrame() const;
  int32_t GetFrameCount() const;
  // Current frame and position = frame, goto pending (carried out at the next update).
  void SetFrame(int32_t frame);
  void SetAdvance(float amount);
  float GetAdvance() const override;
  void Stop();
  // Immediate gotos on the window thread; false for an unknown label.
  bool GotoLabelNow(uint32_t label_hash);
  bool GotoLabelNameNow(const char* name);

  // The draws' last step (GameFlash): the main timeline's children drawn
  // with the player's parameters, the given 2D transform (rows (a, b),
  // (c, d), (tx, ty)) and, in 3D, the world matrix.
  void DrawTree(KtPassNode* node, float sort_key, const float transform[6], bool in_3d);
  // Clears the main timeline's frame state and removes what it displays.
  void ResetMainTimeline();

  // Owned parts, for the objects of the display tree.
  const GameFlashResource* GetData() const { return data_; }
  Kt2ResourceFile* GetTextureFile() const { return texture_file_; }
  GameFlashSprite* GetSpritePool() override { return sprite_pool_; }
  GxFlashPrimRepository* GetPrimRepository() const { return prim_repository_; }
  GxFlashTextRepository* GetTextRepository() const { return text_repository_; }
  GameFlashSpriteLabel* GetOverrideTable() override { return override_table_; }

  // The timelines' requests for shape and text objects (from the repositories).
  GameFlashLayerObject* CreateShapeObject(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                          const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                          bool is_mask) override;
  GameFlashLayerObject* CreateTextObject(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                         const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                         bool is_mask) override;

  uint32_t GetMagic() const { return magic_; }
  int32_t GetSlotIndex() const { return slot_index_; }
  const char* GetName() const { return name_; }
  // Owned by the shape objects; its texture is cleared at the start of every draw.
  GxFlashClipMaskState* GetClipMaskState() { return &clip_mask_state_; }
  const float* GetWorldMatrix() const { return world_matrix_; }  // 16 floats, row vectors
  void SetWorldMatrix(const float* m16);
  bool IsReleased() const { return released_ != 0; }
  int32_t GetUpdatesSinceRelease() const { return updates_since_release_; }
  int32_t GetDrawsSinceRelease() const { return draws_since_release_; }
  void CountDrawSinceRelease() { ++draws_since_release_; }

  // Placement and state: public fields that the posted commands, the screen
  // composition, the text objects and the 3D animation read and write.
  float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // degrees
  float position3d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale3d[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float angles3d[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // degrees
  int32_t use_3d_transform = 0;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t priority = 0;
  int32_t visible = 1;
  int32_t active = 1;
  int32_t paused = 0;
  int32_t layer = -1;
  int32_t mask_threshold = 1;  // low byte: alpha test of objects under a mask, / 255
  int32_t draw_3d = 0;         // drawn by the 3D pass instead of the 2D pass
  int32_t depth_test = 1;
  int32_t no_3d_transform = 0;
  int32_t billboard = 0;
  int32_t ruby_switch = 0;
  float ruby_scale = 0.5f;
  int32_t clip_mask_mode = 0;

 private:
  uint32_t magic_ = kMagic;
  const GameFlashResource* data_ = nullptr;
  Kt2Texture** textures_ = nullptr;
  int32_t texture_count_ = 0;
  int32_t (*texture_sources_)[2] = nullptr;  // {kind, index} per entry
  GameFlashMainTimeline* main_timeline_ = nullptr;
  GameFlashSprite* sprite_pool_ = nullptr;
  GxFlashPrimRepository* prim_repository_ = nullptr;
  GxFlashTextRepository* text_repository_ = nullptr;
  GameFlashSpriteLabel* override_table_ = nullptr;
  float world_matrix_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GxFlashActionCallback action_callback_ = nullptr;
  uint64_t action_user_data_ = 0;
  int32_t slot_index_ = -1;
  char name_[kNameSize] = {};
  // Set on the window thread, read by the logic thread's advance as well.
  std::atomic<int32_t> released_{0};
  int32_t updates_since_release_ = 0;
  int32_t draws_since_release_ = 0;
  int32_t sound_ring_position_ = 0;
  int32_t sound_handles_[kSoundRingSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  Kt2ResourceFile* texture_file_ = nullptr;
  GxFlashClipMaskState clip_mask_state_;
};
