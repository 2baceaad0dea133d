#pragma once
// Builds sound settings files (".acf"): the header table with the version and
// target columns and the file's hash, categories (with their names and groups),
// selectors with their labels, game variables, voice limit groups, global AISAC
// names, and one DSP bus setting with its buses (and bus names). Every other
// sub-table is empty. Sorted columns are written sorted, as the reader bisects.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AcfWriterCategory {
  uint32_t id = 0;
  std::string name;
  uint16_t group = 0;
};

struct AcfWriterSelector {
  std::string name;
  std::vector<std::string> labels;
};

struct AcfWriterGameVariable {
  uint16_t id = 0;
  std::string name;
  float value = 0.0f;
};

struct AcfWriterVoiceLimitGroup {
  std::string name;
  uint8_t limit = 0;
};

struct AcfWriterBus {
  std::string name;  // also a row of the bus name table
  std::array<float, 4> values{1.0f, 0.0f, 0.0f, 0.0f};
};

struct AcfWriterDspSetting {
  std::string name;  // empty: no DSP setting
  std::vector<AcfWriterBus> buses;
  std::vector<std::string> snapshots;  // each over the same buses
};

struct AcfWriterDescription {
  uint32_t version = 0x01150100;
  uint8_t target = 0;
  std::string name = "settings";
  // All zero: derived from the file's other contents.
  std::array<uint8_t, 16> hash{};
  uint8_t categories_per_playback = 4;
  std::vector<AcfWriterCategory> categories;
  std::vector<AcfWriterSelector> selectors;
  std::vector<AcfWriterGameVariable> game_variables;
  std::vector<AcfWriterVoiceLimitGroup> voice_limit_groups;
  std::vector<std::string> global_aisacs;  // names of empty global AISAC rows
  std::vector<std::string> aisac_controls;  // control names; ids 0, 1, ...
  AcfWriterDspSetting dsp_setting;
  uint16_t cue_limit_lists = 0;
  uint16_t cue_limit_nodes = 0;
  uint32_t dsp_work_size = 0;  // bytes of DSP work area (buses take 16 bytes each from offset 0)
  // Header columns written (at least 42; more than 64 makes a file the reader refuses).
  uint16_t header_columns = 42;
  // For tests: VLData blocks that replace header columns (a sub-table or a work
  // area built by hand, e.g. a DSP effect table or a damaged one).
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> raw_columns;
};

// False with a one-line reason.
bool AcfWrite(const AcfWriterDescription& description, std::vector<uint8_t>* out, std::string* error);

// The text form (q7tool acf build): one statement a line, '#' comments,
// numbers decimal or 0x-hexadecimal.
//
//   name NAME                    the settings file's name (default "settings")
//   version V                    format version (default 0x01150100)
//   category ID NAME [group=N]   a category (group 0 unless given)
//   selector NAME LABEL...       a selector with its labels
//   variable ID NAME VALUE       a game variable and its start value
//   voice_limit_group NAME N     a voice limit group of N voices
//   global_aisac NAME            a global AISAC (without graphs)
//   aisac_control NAME           an AISAC control; ids 0, 1, ... in order
//   dsp_setting NAME             the DSP bus setting ("DspBusSetting_0" in the game)
//   bus NAME [VOLUME]            a bus of that setting (volume 1 unless given)
//   snapshot NAME                a snapshot of that setting
//   cue_limits LISTS NODES       room for cue limit lists and their nodes
//
// Errors name the line: "line 3: category takes an ID and a name".
bool AcfParseDescription(const std::string& text, AcfWriterDescription* out, std::string* error);
// The hash a description gets when it names none.
std::array<uint8_t, 16> AcfDerivedHash(const AcfWriterDescription& description);
