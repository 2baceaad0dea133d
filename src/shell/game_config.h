#pragma once
// `GameConfig`: the player's machine settings in "config.txt" (window mode,
// position and size, render sizes, button-prompt style, mouse speed, FXAA and
// the keyboard bindings of the 35 game actions). It reads the file once at
// start-up and writes it whole when the window goes away.
//
// The values only count when the file was complete and of version "1.01"
// (`isValid`); otherwise the defaults are used, but the values read are kept
// and written back. Applying them (window placement, render size, the input
// layer's bindings and mouse speed) is the start-up's job; this object only
// reads, keeps and writes.
#include <cstdint>
#include <string>
#include <string_view>

class GameConfig {
 public:
  static constexpr int kActionCount = 35;
  static constexpr int kSlotCount = 3;
  static constexpr int kKeySeenCount = 48;  // the 13 value keys and the 35 action keys
  static constexpr int kWordCount = 172;
  // Token numbers of the word table's parts.
  static constexpr int kFirstActionKey = 13;
  static constexpr int kFirstSectionWord = 48;
  static constexpr int kFirstWindowMode = 54;
  static constexpr int kFirstPromptStyle = 57;
  static constexpr int kFirstSwitchWord = 60;
  static constexpr int kFirstKeyWord = 62;  // key number = token - 61
  static constexpr int kCommentWord = 171;
  static constexpr int kKeyWordCount = 109;
  static constexpr int kPadAnyAction = 16;
  // What NextToken returns besides a word's table index.
  static constexpr int kTokenEnd = -1;
  static constexpr int kTokenInteger = -2;
  static constexpr int kTokenDecimal = -3;
  static constexpr int kMaxWordBytes = 256;  // a word that reaches this is dropped

  // The file, in the working directory.
  static constexpr const char* kPath = "./config.txt";
  // Where Load puts a file that is there but cannot be read, or is not a
  // complete file of version 1.01, before the defaults replace it: the player's
  // bindings can then be recovered by hand.
  static constexpr const char* kBadPath = "./config.txt.bad";

  // A read-only object (a run made for tests) changes no file: Load leaves a
  // damaged file where it is rather than renaming it, and Save writes nothing.
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  bool IsReadOnly() const { return read_only_; }

  // The one object: Create makes it (with the defaults) once; GetInstance is null before.
  static void Create();
  static GameConfig* GetInstance();

  // Reads and parses "config.txt"; returns 1 always (a missing file leaves the
  // values as they are and `isValid` 0; an unreadable or damaged one is renamed
  // to kBadPath with one warning, and the values become the defaults).
  int Load();
  // Reads the whole file into the text; false when it is missing or cannot be
  // opened, sized or read.
  bool ReadFile();
  // Parses the text: 0 when there is none, else 1; sets `isValid`.
  int Parse();
  // The next token from `readPosition` on: kTokenEnd, kTokenInteger (`integer`),
  // kTokenDecimal (`decimal`) or a word's index; `word` gets the word's text.
  int NextToken(int* integer, float* decimal, char (&word)[kMaxWordBytes]);
  bool IsComplete() const;
  bool IsFullScreen() const { return window_mode == 1 || window_mode == 2; }
  bool IsBorderless() const { return window_mode == 1; }

  // Takes the live window's place and mode (what the window procedure asks the
  // game server for before Save): outer top-left, client size, full screen, borderless.
  void CaptureWindowState(int left, int top, int client_width, int client_height, bool full_screen, bool borderless);
  // Builds the text and writes the file; returns 1 always (a failed write is logged
  // and the previous file stays whole).
  int Save();
  // The text of the file for the current values, CR LF line ends.
  void BuildText();
  // Replaces the file atomically with the text; false on failure, with one warning
  // naming the cause (a read-only file is left as it was).
  bool WriteFile();

  // Sets the text to parse (what ReadFile does with the file's bytes).
  void SetText(std::string_view text);
  const std::string& GetText() const { return textBuffer; }

  // The word of a token number (0-171); "" outside the table.
  static const char* GetWord(int token);
  // The input layer's default bindings (PadInputManager's), which a first run writes out.
  static void GetDefaultBindings(int (&bindings)[kActionCount][kSlotCount]);

  // Fields, in the game's order.
  char version[16] = {};
  int window_mode = 0;  // 0 windowed, 1 borderless, 2 full screen
  int window_top_x = 0;
  int window_top_y = 0;
  int window_size_x = 0;
  int window_size_y = 0;
  int render_size_x = 1920;
  int render_size_y = 1080;
  int fullscreen_render_size_x = 1920;
  int fullscreen_render_size_y = 1080;
  int pad_help_type = 0;  // 0 pad, 1 keyboard, 2 French keyboard layout
  float mouse_speed = 1.0f;
  int fxaa = 1;
  int bindings[kActionCount][kSlotCount] = {};  // key numbers; 0 = empty slot
  std::string textBuffer;
  uint32_t readPosition = 0;
  int keySeen[kKeySeenCount] = {};
  int parseError = 0;
  int isValid = 0;

 private:
  void _HandleValue(int key, int token, int integer, float decimal, const char* word, int* slot);
  // Why a parsed text is not valid: the bad value, the version or the first missing key.
  std::string _Damage() const;
  // Renames the file to kBadPath and takes the defaults; one warning either way.
  void _KeepAside(const std::string& problem);

  std::string read_problem_;  // why the last ReadFile failed; "" for a missing file
  std::string bad_value_;     // the value that set parseError, and its key
  bool keep_file_ = false;    // a damaged file could not be kept aside: Save leaves it
  bool read_only_ = false;
};
