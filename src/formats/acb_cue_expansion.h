#pragma once
// Cue expansion: what a cue start plays. The expander follows the cue's
// reference through synths, sequences, block sequences and links down to the
// waveforms, picks among alternatives by each element's selection rule, runs
// the command lists and attaches AISACs, and hands back a plain list of voice
// requests for the sound library to play. What persists between starts (stored
// positions, shuffled orders, combo time stamps, graph caches, cue limit lists)
// lives in the loaded cue sheet.
//
// Expansion writes into the loaded cue sheet: callers serialise it with every
// other use of the sheet (the sound library's lock).
#include <cstdint>

#include "formats/acb_cue_sheet.h"

// How the current element was reached.
enum AcbReach : uint8_t {
  kAcbReachCue = 0,
  kAcbReachSynthReference = 2,
  kAcbReachTrack = 3,
  kAcbReachTrackTransition = 4,
};

// Selection rules (synth column 0, sequence and block sequence column 11).
enum AcbSelectionRule : uint8_t {
  kAcbRuleAll = 0,
  kAcbRuleSequential = 1,
  kAcbRuleShuffle = 2,
  kAcbRuleRandom = 3,
  kAcbRuleRandomNoRepeat = 4,
  kAcbRuleTimeSwitch = 5,
  kAcbRuleComboSequential = 6,
  kAcbRuleSelector = 7,
  kAcbRuleTrackTransition = 8,
};

// Command codes. Those below 2000 that the expansion itself reads are the
// cue-sheet format's; the parameter codes (kAcbCmdVolume ...) are the ones our
// sound library's interpreter knows, payloads big-endian.
enum AcbCommandCode : uint16_t {
  kAcbCmdEnd = 0,
  kAcbCmdVolume = 1,         // u16: volume in hundredths, multiplies
  kAcbCmdPitch = 2,          // s16: cents, adds
  kAcbCmdPan = 3,            // s16: pan angle in degrees (-180..180), last one wins
  kAcbCmdDelay = 4,          // u32: milliseconds, adds (in an event list: delays the sounds after it)
  kAcbCmdStartOffset = 5,    // u32: milliseconds into the waveform, adds to the player's
  kAcbCmdCueVolumeValue = 43,  // u8
  kAcbCmdCategory = 65,      // n x u32 category ids
  kAcbCmdCone = 67,          // u16 inside, u16 outside, 1/10000 of a turn
  kAcbCmdMinDistance = 68,   // f32
  kAcbCmdMaxDistance = 69,   // f32
  kAcbCmdSummed72 = 72,      // u8
  kAcbCmdCueLimit = 73,      // u16 count, u16 list
  kAcbCmdDopplerFactor = 74, // u16 hundredths
  kAcbCmd75 = 75,            // u16
  kAcbCmd78 = 78,            // u16
  kAcbCmdCueLimitMode = 79,  // u16 count, u16 list, u8 mode
  kAcbCmdSummed80 = 80,      // u8, u8 (the second is added)
  kAcbCmd81 = 81,            // u8
  kAcbCmdGameVariableId = 91,   // u16 id
  kAcbCmdGameVariableName = 92, // u16 string value row
  kAcbCmdSelector = 93,      // u16 string value row naming the selector of a rule-7/8 element
  kAcbCmdCombo = 94,         // f32 combo time in seconds, u16 loop-back position, u32 time stamp (run time)
  kAcbCmdFactor1 = 95,       // u16 hundredths
  kAcbCmdFactor2 = 96,
  kAcbCmdFactor3 = 97,
  kAcbCmd108 = 108,          // u16
  kAcbCmd114 = 114,          // u8
  kAcbCmdNoteOn = 2000,      // u16 kind, u16 row
  kAcbCmdNoteOnWithNo = 2003,  // u16 kind, u16 row, u16 number
  kAcbCmdSequenceEnd = 4000,
};

// What the playback that starts the cue offers the expansion.
struct AcbSelectorSetting {
  const char* selector;
  const char* label;
};

struct AcbControlValue {
  uint16_t control_id;
  float value;
};

struct AcbPlaybackState {
  uint64_t playback_id = 0;           // non-zero; names the playback in cue limit lists
  const AcbSelectorSetting* selectors = nullptr;  // labels set on the player
  uint32_t selector_count = 0;
  const AcbControlValue* controls = nullptr;      // AISAC control values already set
  uint32_t control_count = 0;
  int64_t time_value_ms = 0;          // for rule 5
  int32_t block_index = 0;            // requested block of a block sequence
  int32_t start_offset_ms = 0;        // player parameter 114
  uint64_t clock_ms = 0;              // now, for combo sequences (rule 6)
  bool limit_exempt = false;          // takes no cue limit node
  CriAtomRandomSource random{};       // null draw: the engine's generator
  // Finds the sheet an event names; null: the loaded sheets (outside links
  // always search the loaded sheets, in load order).
  CriAtomTblCsb* (*find_sheet_by_name)(void* user, const char* name) = nullptr;
  void* find_user = nullptr;
};

constexpr int32_t kAcbMaxAisacsPerSound = 8;
constexpr int32_t kAcbMaxVoiceAisacs = 16;  // the root sound's and the track's
constexpr int32_t kAcbMaxVoiceCategories = 4;
constexpr int32_t kAcbMaxLinkDepth = 8;

// An AISAC attached to a sound.
struct AcbAisacAttachment {
  uint16_t reference;     // AISAC table row, or 0x8000 | global AISAC index of the settings file
  uint16_t control_id;    // unfolded
  uint8_t kind;           // AISAC column 1; 1 drives the sound's AISAC control
  uint16_t modulation;    // modulation row, 0xFFFF none
  const CriAtomTblCsb* sheet;
};

// One waveform to play.
struct AcbVoiceRequest {
  const CriAtomTblCsb* sheet;   // whose banks the ids refer to
  uint16_t waveform_row;
  uint8_t storage;              // 0 memory, 1 stream, 2 both
  int32_t memory_wave_id;       // -1 none
  int32_t stream_wave_id;       // -1 none
  AwbHandle* memory_bank;       // the sheet's memory wave bank (storage 0 and 2)
  AwbHandle* stream_bank;       // the stream slot's bank (storage 1 and 2)
  uint16_t stream_slot;
  int32_t encoding;
  uint8_t channel_count;
  uint16_t sampling_rate;
  uint32_t num_samples;
  uint8_t loop_flag;            // 2: no play-time limit
  CriAtomWaveformExtension extension;
  int32_t start_offset_ms;      // player parameter 114
  int32_t play_time_limit_ms;   // player parameter 115; -1 none
  int32_t delay_ms;             // from the command lists and event lists
  float volume;                 // factor, 1.0 neutral; includes the cue sheet volume
  float pitch_cents;
  float pan_degrees;
  bool pan_set;
  bool zero_params_11_12;       // the track had no parameter command list
  bool zero_params_99_105;      // an old sheet's element without a command list
  uint8_t category_count;
  uint32_t category_ids[kAcbMaxVoiceCategories];  // command 65, in order; the settings file maps them
  uint16_t voice_limit_group;   // 0xFFFF none
  uint16_t track_row;           // 0xFFFF for a waveform reached straight from the cue
  uint16_t note_number;         // command 2003's number, 0 otherwise
  uint8_t link_depth;
  uint8_t aisac_count;
  AcbAisacAttachment aisacs[kAcbMaxVoiceAisacs];
};

constexpr int32_t kAcbMaxVoiceRequests = 64;
constexpr int32_t kAcbMaxControlDefaults = 16;
constexpr int32_t kAcbMaxEventTracks = 16;

struct AcbEventTrack {
  const CriAtomTblCsb* sheet;
  uint16_t event_row;
  int32_t command_row;  // the event's command list
};

// The result of one cue start. Fixed capacity; what does not fit is counted.
struct AcbExpansion {
  int32_t cue_index = -1;
  bool cue_found = false;
  bool refused = false;            // a cue limit in mode 1 was full
  uint64_t stopped_playback = 0;   // a cue limit stole this playback's node (stop reason 54)
  bool no_track_chosen = false;    // the playback callback's code 2
  float sheet_volume = 1.0f;
  int32_t voice_count = 0;
  int32_t voices_dropped = 0;
  AcbVoiceRequest voices[kAcbMaxVoiceRequests];
  int32_t control_default_count = 0;
  AcbControlValue control_defaults[kAcbMaxControlDefaults];  // apply when the playback has no value
  int32_t event_track_count = 0;
  AcbEventTrack event_tracks[kAcbMaxEventTracks];
  uint16_t aisac_control = 0xFFFF;  // the sound's AISAC control (kind-1 AISAC), 0xFFFF none
  int32_t block_position = -1;      // the block a block sequence cue started at
};

// Expands a cue start by cue index. Returns the number of voice requests.
int32_t AcbExpandCue(CriAtomTblCsb* sheet, int32_t cue_index, const AcbPlaybackState& playback, AcbExpansion* out);
int32_t AcbExpandCueById(CriAtomTblCsb* sheet, int32_t cue_id, const AcbPlaybackState& playback, AcbExpansion* out);
int32_t AcbExpandCueByName(CriAtomTblCsb* sheet, const char* name, const AcbPlaybackState& playback,
                           AcbExpansion* out);

// A block transition of a playing block sequence cue: the next block position,
// or -1 for no transition. `explicit_index` -1 lets the block's transition
// mode (column 3) decide.
int32_t AcbNextBlock(CriAtomTblCsb* sheet, int32_t cue_index, int32_t current_position, int32_t explicit_index,
                     const CriAtomRandomSource& random);
