#pragma once
// WrdScriptState: the story's persistent record, 38816 bytes. Two of them lie
// in the save image (SaveImage::script_state[0] the main story, [1] the second
// story line) as raw bytes; a run never works on those bytes in place: the
// manager copies a record into its working copy (WrdLoadState), works on the
// struct and writes it back (WrdStoreState). The struct is trivially copyable
// and its layout is the save format: every field sits at the offset asserted
// below, little-endian, and the gaps are written as zero.
//
// The reset of a record (kinds 0, 1, 2, negative) is the save image's own
// operation; the game runs it on the struct (script/wrd_state_reset.h).
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int32_t kWrdDepthCount = 5;       // call depths 0-4
constexpr int32_t kWrdFlagCount = 512;      // flags 0-511
constexpr int32_t kWrdWorkCount = 134;      // work variables
constexpr int32_t kWrdCharaSlotCount = 32;  // character slots
constexpr int32_t kWrdEventFlashCount = 10;
constexpr int32_t kWrdScreenEffectCount = 6;
constexpr int32_t kWrdCharaEffectCount = 3;
constexpr int32_t kWrdGroupCount = 15;      // script groups (their package states)
constexpr int32_t kWrdNameSize = 64;        // every per-depth name field
constexpr int32_t kWrdStateFormatVersion = 6;
constexpr int32_t kWrdMedalReactionCount = 1000;
constexpr int32_t kWrdMedalReactionSize = 16;

// State numbers (the i32 at 0).
enum WrdStateNumber : int32_t {
  kWrdStateMain = 0,       // save-image record 0
  kWrdStateSecondLine = 1,  // save-image record 1
  kWrdStateTemporary = 2,  // a gallery or debug run: never stored
};

struct WrdScriptState {
  int32_t state_number;
  char script_package[kWrdDepthCount][kWrdNameSize];  // "wrd_script/" group ".KTC"
  char script_file[kWrdDepthCount][kWrdNameSize];     // script ".wrd"
  char text_package[kWrdDepthCount][kWrdNameSize];    // "wrd_script/" group "_text_" L ".KTC"
  char text_file[kWrdDepthCount][kWrdNameSize];       // script ".stx"
  char start_label[kWrdDepthCount][kWrdNameSize];
  uint16_t pc[kWrdDepthCount];  // code position of each depth
  char help_id[34];
  int32_t group_state[kWrdGroupCount];  // 0 none, 1 to request, 2 requested, 5 loaded
  uint8_t depth;                        // current call depth 0-4
  uint8_t scene_kind;                   // in effect: 0 none, 1-5, 6 run ended
  uint8_t _gap1710[2];
  int32_t external_wait;
  int32_t interpreter_hold;
  int32_t message_waiting;
  int32_t resume_marker;
  uint32_t flags[kWrdFlagCount / 32];
  uint32_t map_point_bits[1000];
  int16_t work[kWrdWorkCount];
  int16_t bgm_id;
  uint8_t _gap6062[2];
  float bgm_volume;
  char bgm_cue[16];
  int16_t se_id[4];
  float se_volume[4];
  char se_cue[4][16];
  int16_t bg_flash_id[2];
  uint8_t bg_flash_values[8];  // to 6183
  int16_t cutin_id[2];
  char cutin_label[2][16];
  int16_t ktd_flash_id;
  // The words of name_plate: the line's speaker (kNobody: no one speaks), the
  // plate's character (the last real speaker) and the speaker's animation.
  static constexpr int32_t kPlateSpeaker = 0, kPlateChara = 1, kPlateAnim = 2;
  static constexpr int16_t kNobody = 998;
  int16_t name_plate[3];
  int16_t message_line;
  int16_t kinema_chara[3];
  int16_t kinema_kind[3];
  uint8_t _gap6242[2];
  float kinema_distance[3];
  float kinema_height_offset[3];
  int16_t kinema_word_6268;
  int16_t kinema_current;  // the current kinema position
  int32_t knm_second_value;
  int32_t kinema_pairs[3][2];  // (-1, 2) at reset
  int32_t kinema_word_6300;    // 1 at reset
  int32_t kinema_mode_values[3];  // the kinema display's three values (MOD's kinema mode)
  int32_t kns_values[12];
  int32_t kinema_text_shown[3];
  char kinema_text[3][100];
  uint8_t kinema_layout[300];
  float kinema_position_height[3];
  int32_t map_is_3d;
  int32_t chara_effect_entry[kWrdCharaEffectCount];  // record index per effect slot, -1 none
  char reaction_voice[16][64];
  int32_t reaction_row[16];  // 0-15 at reset
  int16_t trial_tint;        // -1 none, 0-2
  uint8_t _gap8094[6];
  // The medal reactions of the chapter's maps (AdvSceneController): 16-byte
  // records of "map_reaction_medal.dat", at most kWrdMedalReactionCount.
  int32_t medal_reaction_count;
  uint8_t medal_reactions[kWrdMedalReactionCount][kWrdMedalReactionSize];
  int16_t map_id;
  int16_t previous_map_id;
  int16_t map_jump_entry;
  uint8_t _gap24110[2];
  int32_t stage_visible;
  int16_t lens_flare_mask;
  int16_t light_set_id[10];
  int16_t light_set_value[10];
  int16_t light_set_count;
  int32_t chara_id[kWrdCharaSlotCount];  // character of each slot, -1 free
  int32_t chara_anim[kWrdCharaSlotCount][2];  // requested, current
  int32_t chara_display_anim[kWrdCharaSlotCount];
  int32_t chara_point[kWrdCharaSlotCount];
  int32_t chara_placed[kWrdCharaSlotCount];
  int32_t chara_visible[kWrdCharaSlotCount];
  int32_t chara_selectable[kWrdCharaSlotCount];
  int32_t chara_unnon_flag[kWrdCharaSlotCount];
  int32_t chara_hide[kWrdCharaSlotCount];
  int32_t chara_billboard[kWrdCharaSlotCount];
  int32_t chara_brightness_flash[kWrdCharaSlotCount];
  int32_t chara_tint_on[kWrdCharaSlotCount];
  float chara_tint_color[kWrdCharaSlotCount][4];
  float chara_seat[kWrdCharaSlotCount][2];
  int32_t chara_start_motion[kWrdCharaSlotCount];
  int32_t chara_motion_set[kWrdCharaSlotCount];
  int32_t chara_battle_motion[kWrdCharaSlotCount][2];
  int32_t chara_walk_params[kWrdCharaSlotCount][8];
  float chara_speed[kWrdCharaSlotCount][3];
  float chara_position[kWrdCharaSlotCount][3];
  float chara_rotation[kWrdCharaSlotCount][3];
  uint8_t object_kind[100];
  int32_t object_value[100];
  int32_t object_collision[100];  // OBJ's Obj_Collision (an area: its hit)
  int32_t object_draw[100];       // OBJ's Obj_Draw
  int32_t object_extra[100];
  int32_t medals_pending;
  int32_t stage_object_state[20];
  uint8_t stage_object_value[20];
  int32_t stage_object_value2[20];
  int32_t stage_object_value3[20];
  int16_t seat_camera_speaker[3];
  int16_t seat_camera_seat[3];
  int32_t player_placed;
  int32_t screen_effect_id[kWrdScreenEffectCount];  // -1 none
  int32_t trial_camera_pattern[12];
  char flash_name[kWrdEventFlashCount][64];
  char flash_label[kWrdEventFlashCount][64];
  float flash_pos[kWrdEventFlashCount][2];
  float flash_rot[kWrdEventFlashCount];
  int32_t flash_priority[kWrdEventFlashCount];  // -2 after destruction
  int32_t flash_value[kWrdEventFlashCount];
  float flash_zoom[kWrdEventFlashCount][2];
  float flash_color[kWrdEventFlashCount][3];
  float flash_alpha[kWrdEventFlashCount];
  int32_t flash_vib[kWrdEventFlashCount][2];  // "flmodeVib": first values, then second values
  uint16_t mode_start_position;
  int16_t mode_start_value;
  uint8_t key_entries[4];
  uint8_t key_entry_count;
  uint8_t _gap33141[1];
  int16_t ssb_values[32];  // the "SSB" work kind: two sets of 16, by player character
  uint8_t _gap33206[2];
  int32_t hero_position_set;
  float hero_position[3];
  float hero_angle;
  int16_t mascot_anim;  // -1 none
  int16_t mode_record[7];  // mode number, three values, the debate-preparation argument
  int32_t level_copy;      // the save image's level at reset
  uint8_t pworld_camera[48];
  int32_t pworld_chara_placed[kWrdCharaSlotCount];
  float pworld_chara_position[kWrdCharaSlotCount][2];
  int32_t pworld_chara_shown[kWrdCharaSlotCount];
  int32_t pworld_chara_shown2[kWrdCharaSlotCount];
  int32_t pworld_look_mode[kWrdCharaSlotCount];
  int32_t pworld_look_arg[kWrdCharaSlotCount];
  int32_t pworld_look_arg2[kWrdCharaSlotCount];
  float pworld_look_target[kWrdCharaSlotCount][2];
  int32_t icon_kind[kWrdCharaSlotCount];
  int32_t icon_flag[kWrdCharaSlotCount];
  int32_t pworld_collisions[10];
  int32_t pworld_areas[20];
  int32_t pworld_move_points[20];
  int32_t time_limit_words[6];
  uint8_t _gap35056[48];
  int32_t exploration_player[16];
  // The adventure-scene controller's words: the chapter-6 menu (open, page),
  // the safe of map 135 (opened) and its two door values.
  int32_t chapter6_menu_open;
  int32_t chapter6_menu_page;
  int32_t adv_scene_values[3];
  int32_t safe_opened;
  float door_value[2];
  // The running trial statement loop: script number, first and last entry (0: none).
  int32_t statement_loop[3];
  char last_ktd_name[32];
  int32_t mode_values[2];  // first -1 at reset
  int32_t walking_chara[4];  // -1 none
  int32_t walking_step_count[4];
  uint32_t walking_steps[352];
  // The collection of map 31: opened (44 and 45 shown), the bits of the
  // objects 6-37 taken, and a word cleared with them.
  int32_t collection_opened;
  uint32_t collection_bits;
  int32_t collection_extra;
  int32_t shake_amplitude[7];
  int32_t shake_duration[7];
  int32_t pworld_value_36760;
  int32_t exploration_camera_mode;  // 1 character, 2 object, 3 door, 4 move position
  int32_t exploration_camera_target;
  int32_t second_line_in_progress;  // record 1 only
  int32_t kinema_anim[3];           // the current animation of each kinema position's character
  int32_t number_display;           // which number display of the second story line is shown
  int32_t hero_at_camera;           // the hero stands at the kinema camera's position (KNM)
  int32_t hero_chara_plus_one;
  uint8_t shared_block[64];  // shared by both story lines; kept by a reset of kind 1
  int16_t object_param_kind[100];
  int16_t object_param_id[100];
  int32_t board_value;
  uint8_t _gap37268[4];
  int32_t pworld_field_position[2];
  uint8_t _gap37280[1520];
  int32_t format_version;  // 6
  int32_t folder_number;   // of the loaded script packages; follows the version
  uint8_t _gap38808[8];

  bool GetFlag(int32_t n) const {
    return n >= 0 && n < kWrdFlagCount && ((flags[n / 32] >> (n % 32)) & 1u) != 0;
  }
  void SetFlag(int32_t n, bool on) {
    if (n < 0 || n >= kWrdFlagCount) return;
    const uint32_t bit = 1u << (n % 32);
    flags[n / 32] = on ? (flags[n / 32] | bit) : (flags[n / 32] & ~bit);
  }
  // Work n, 0 outside 0-133; SetWork ignores an index outside.
  int16_t GetWork(int32_t n) const { return n >= 0 && n < kWrdWorkCount ? work[n] : 0; }
  void SetWork(int32_t n, int16_t value) {
    if (n >= 0 && n < kWrdWorkCount) work[n] = value;
  }
};

static_assert(sizeof(WrdScriptState) == 38816);
static_assert(std::is_trivially_copyable_v<WrdScriptState>);
static_assert(std::is_standard_layout_v<WrdScriptState>);
static_assert(offsetof(WrdScriptState, script_package) == 4);
static_assert(offsetof(WrdScriptState, script_file) == 324);
static_assert(offsetof(WrdScriptState, text_package) == 644);
static_assert(offsetof(WrdScriptState, text_file) == 964);
static_assert(offsetof(WrdScriptState, start_label) == 1284);
static_assert(offsetof(WrdScriptState, pc) == 1604);
static_assert(offsetof(WrdScriptState, help_id) == 1614);
static_assert(offsetof(WrdScriptState, group_state) == 1648);
static_assert(offsetof(WrdScriptState, depth) == 1708);
static_assert(offsetof(WrdScriptState, scene_kind) == 1709);
static_assert(offsetof(WrdScriptState, external_wait) == 1712);
static_assert(offsetof(WrdScriptState, interpreter_hold) == 1716);
static_assert(offsetof(WrdScriptState, message_waiting) == 1720);
static_assert(offsetof(WrdScriptState, resume_marker) == 1724);
static_assert(offsetof(WrdScriptState, flags) == 1728);
static_assert(offsetof(WrdScriptState, map_point_bits) == 1792);
static_assert(offsetof(WrdScriptState, work) == 5792);
static_assert(offsetof(WrdScriptState, bgm_id) == 6060);
static_assert(offsetof(WrdScriptState, bgm_volume) == 6064);
static_assert(offsetof(WrdScriptState, bgm_cue) == 6068);
static_assert(offsetof(WrdScriptState, se_id) == 6084);
static_assert(offsetof(WrdScriptState, se_volume) == 6092);
static_assert(offsetof(WrdScriptState, se_cue) == 6108);
static_assert(offsetof(WrdScriptState, bg_flash_id) == 6172);
static_assert(offsetof(WrdScriptState, cutin_id) == 6184);
static_assert(offsetof(WrdScriptState, cutin_label) == 6188);
static_assert(offsetof(WrdScriptState, ktd_flash_id) == 6220);
static_assert(offsetof(WrdScriptState, name_plate) == 6222);
static_assert(offsetof(WrdScriptState, message_line) == 6228);
static_assert(offsetof(WrdScriptState, kinema_chara) == 6230);
static_assert(offsetof(WrdScriptState, kinema_kind) == 6236);
static_assert(offsetof(WrdScriptState, kinema_distance) == 6244);
static_assert(offsetof(WrdScriptState, kinema_height_offset) == 6256);
static_assert(offsetof(WrdScriptState, kinema_current) == 6270);
static_assert(offsetof(WrdScriptState, knm_second_value) == 6272);
static_assert(offsetof(WrdScriptState, kinema_pairs) == 6276);
static_assert(offsetof(WrdScriptState, kinema_word_6300) == 6300);
static_assert(offsetof(WrdScriptState, kinema_mode_values) == 6304);
static_assert(offsetof(WrdScriptState, kns_values) == 6316);
static_assert(offsetof(WrdScriptState, kinema_text_shown) == 6364);
static_assert(offsetof(WrdScriptState, kinema_text) == 6376);
static_assert(offsetof(WrdScriptState, kinema_layout) == 6676);
static_assert(offsetof(WrdScriptState, kinema_position_height) == 6976);
static_assert(offsetof(WrdScriptState, map_is_3d) == 6988);
static_assert(offsetof(WrdScriptState, chara_effect_entry) == 6992);
static_assert(offsetof(WrdScriptState, reaction_voice) == 7004);
static_assert(offsetof(WrdScriptState, reaction_row) == 8028);
static_assert(offsetof(WrdScriptState, trial_tint) == 8092);
static_assert(offsetof(WrdScriptState, medal_reaction_count) == 8100);
static_assert(offsetof(WrdScriptState, medal_reactions) == 8104);
static_assert(offsetof(WrdScriptState, map_id) == 24104);
static_assert(offsetof(WrdScriptState, previous_map_id) == 24106);
static_assert(offsetof(WrdScriptState, map_jump_entry) == 24108);
static_assert(offsetof(WrdScriptState, stage_visible) == 24112);
static_assert(offsetof(WrdScriptState, lens_flare_mask) == 24116);
static_assert(offsetof(WrdScriptState, light_set_id) == 24118);
static_assert(offsetof(WrdScriptState, light_set_value) == 24138);
static_assert(offsetof(WrdScriptState, light_set_count) == 24158);
static_assert(offsetof(WrdScriptState, chara_id) == 24160);
static_assert(offsetof(WrdScriptState, chara_anim) == 24288);
static_assert(offsetof(WrdScriptState, chara_display_anim) == 24544);
static_assert(offsetof(WrdScriptState, chara_point) == 24672);
static_assert(offsetof(WrdScriptState, chara_placed) == 24800);
static_assert(offsetof(WrdScriptState, chara_visible) == 24928);
static_assert(offsetof(WrdScriptState, chara_selectable) == 25056);
static_assert(offsetof(WrdScriptState, chara_unnon_flag) == 25184);
static_assert(offsetof(WrdScriptState, chara_hide) == 25312);
static_assert(offsetof(WrdScriptState, chara_billboard) == 25440);
static_assert(offsetof(WrdScriptState, chara_brightness_flash) == 25568);
static_assert(offsetof(WrdScriptState, chara_tint_on) == 25696);
static_assert(offsetof(WrdScriptState, chara_tint_color) == 25824);
static_assert(offsetof(WrdScriptState, chara_seat) == 26336);
static_assert(offsetof(WrdScriptState, chara_start_motion) == 26592);
static_assert(offsetof(WrdScriptState, chara_motion_set) == 26720);
static_assert(offsetof(WrdScriptState, chara_battle_motion) == 26848);
static_assert(offsetof(WrdScriptState, chara_walk_params) == 27104);
static_assert(offsetof(WrdScriptState, chara_speed) == 28128);
static_assert(offsetof(WrdScriptState, chara_position) == 28512);
static_assert(offsetof(WrdScriptState, chara_rotation) == 28896);
static_assert(offsetof(WrdScriptState, object_kind) == 29280);
static_assert(offsetof(WrdScriptState, object_value) == 29380);
static_assert(offsetof(WrdScriptState, object_collision) == 29780);
static_assert(offsetof(WrdScriptState, object_draw) == 30180);
static_assert(offsetof(WrdScriptState, object_extra) == 30580);
static_assert(offsetof(WrdScriptState, medals_pending) == 30980);
static_assert(offsetof(WrdScriptState, stage_object_state) == 30984);
static_assert(offsetof(WrdScriptState, stage_object_value) == 31064);
static_assert(offsetof(WrdScriptState, stage_object_value2) == 31084);
static_assert(offsetof(WrdScriptState, stage_object_value3) == 31164);
static_assert(offsetof(WrdScriptState, seat_camera_speaker) == 31244);
static_assert(offsetof(WrdScriptState, seat_camera_seat) == 31250);
static_assert(offsetof(WrdScriptState, player_placed) == 31256);
static_assert(offsetof(WrdScriptState, screen_effect_id) == 31260);
static_assert(offsetof(WrdScriptState, trial_camera_pattern) == 31284);
static_assert(offsetof(WrdScriptState, flash_name) == 31332);
static_assert(offsetof(WrdScriptState, flash_label) == 31972);
static_assert(offsetof(WrdScriptState, flash_pos) == 32612);
static_assert(offsetof(WrdScriptState, flash_rot) == 32692);
static_assert(offsetof(WrdScriptState, flash_priority) == 32732);
static_assert(offsetof(WrdScriptState, flash_value) == 32772);
static_assert(offsetof(WrdScriptState, flash_zoom) == 32812);
static_assert(offsetof(WrdScriptState, flash_color) == 32892);
static_assert(offsetof(WrdScriptState, flash_alpha) == 33012);
static_assert(offsetof(WrdScriptState, flash_vib) == 33052);
static_assert(offsetof(WrdScriptState, mode_start_position) == 33132);
static_assert(offsetof(WrdScriptState, mode_start_value) == 33134);
static_assert(offsetof(WrdScriptState, key_entries) == 33136);
static_assert(offsetof(WrdScriptState, key_entry_count) == 33140);
static_assert(offsetof(WrdScriptState, ssb_values) == 33142);
static_assert(offsetof(WrdScriptState, hero_position_set) == 33208);
static_assert(offsetof(WrdScriptState, hero_position) == 33212);
static_assert(offsetof(WrdScriptState, hero_angle) == 33224);
static_assert(offsetof(WrdScriptState, mascot_anim) == 33228);
static_assert(offsetof(WrdScriptState, mode_record) == 33230);
static_assert(offsetof(WrdScriptState, level_copy) == 33244);
static_assert(offsetof(WrdScriptState, pworld_camera) == 33248);
static_assert(offsetof(WrdScriptState, pworld_chara_placed) == 33296);
static_assert(offsetof(WrdScriptState, pworld_chara_position) == 33424);
static_assert(offsetof(WrdScriptState, pworld_chara_shown) == 33680);
static_assert(offsetof(WrdScriptState, pworld_chara_shown2) == 33808);
static_assert(offsetof(WrdScriptState, pworld_look_mode) == 33936);
static_assert(offsetof(WrdScriptState, pworld_look_arg) == 34064);
static_assert(offsetof(WrdScriptState, pworld_look_arg2) == 34192);
static_assert(offsetof(WrdScriptState, pworld_look_target) == 34320);
static_assert(offsetof(WrdScriptState, icon_kind) == 34576);
static_assert(offsetof(WrdScriptState, icon_flag) == 34704);
static_assert(offsetof(WrdScriptState, pworld_collisions) == 34832);
static_assert(offsetof(WrdScriptState, pworld_areas) == 34872);
static_assert(offsetof(WrdScriptState, pworld_move_points) == 34952);
static_assert(offsetof(WrdScriptState, time_limit_words) == 35032);
static_assert(offsetof(WrdScriptState, exploration_player) == 35104);
static_assert(offsetof(WrdScriptState, chapter6_menu_open) == 35168);
static_assert(offsetof(WrdScriptState, chapter6_menu_page) == 35172);
static_assert(offsetof(WrdScriptState, safe_opened) == 35188);
static_assert(offsetof(WrdScriptState, door_value) == 35192);
static_assert(offsetof(WrdScriptState, statement_loop) == 35200);
static_assert(offsetof(WrdScriptState, last_ktd_name) == 35212);
static_assert(offsetof(WrdScriptState, mode_values) == 35244);
static_assert(offsetof(WrdScriptState, walking_chara) == 35252);
static_assert(offsetof(WrdScriptState, walking_step_count) == 35268);
static_assert(offsetof(WrdScriptState, walking_steps) == 35284);
static_assert(offsetof(WrdScriptState, collection_opened) == 36692);
static_assert(offsetof(WrdScriptState, collection_bits) == 36696);
static_assert(offsetof(WrdScriptState, collection_extra) == 36700);
static_assert(offsetof(WrdScriptState, shake_amplitude) == 36704);
static_assert(offsetof(WrdScriptState, shake_duration) == 36732);
static_assert(offsetof(WrdScriptState, exploration_camera_mode) == 36764);
static_assert(offsetof(WrdScriptState, exploration_camera_target) == 36768);
static_assert(offsetof(WrdScriptState, second_line_in_progress) == 36772);
static_assert(offsetof(WrdScriptState, kinema_anim) == 36776);
static_assert(offsetof(WrdScriptState, number_display) == 36788);
static_assert(offsetof(WrdScriptState, hero_at_camera) == 36792);
static_assert(offsetof(WrdScriptState, hero_chara_plus_one) == 36796);
static_assert(offsetof(WrdScriptState, shared_block) == 36800);
static_assert(offsetof(WrdScriptState, object_param_kind) == 36864);
static_assert(offsetof(WrdScriptState, object_param_id) == 37064);
static_assert(offsetof(WrdScriptState, board_value) == 37264);
static_assert(offsetof(WrdScriptState, pworld_field_position) == 37272);
static_assert(offsetof(WrdScriptState, format_version) == 38800);
static_assert(offsetof(WrdScriptState, folder_number) == 38804);

// The record's bytes in the save image <-> the struct (memcpy: no aliasing).
// A null source or destination does nothing.
void WrdLoadState(const uint8_t* record, WrdScriptState* state);
void WrdStoreStateBytes(const WrdScriptState& state, uint8_t* record);

// Flags and the shared block of a record that is still raw bytes (the other
// save-image record that StoreState touches).
bool WrdRecordGetFlag(const uint8_t* record, int32_t n);
void WrdRecordSetFlag(uint8_t* record, int32_t n, bool on);
