#pragma once
// WrdScriptLoader: script loading and the call stack, a part of the story's
// manager. It turns script references into the names of each call depth,
// requests the group packages and the five wrd_data packages, and keeps the
// reader, image and text table of each depth, the map's object-name texts and
// the wrd_data tables (wrd_script_loader.cpp; the depths and tables in
// wrd_script_loader_depths.cpp).
//
// It works on the manager's running state (the depth names and program
// counters in the working copy, the load fields of the run), which it reaches
// through its owner.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script_vm/wrd_script_file.h"
#include "script_vm/wrd_script_state.h"
#include "tables/stx_table.h"

class WrdScriptManager;

class WrdScriptLoader {
 public:
  static constexpr int32_t kWrdDataCount = 5;
  static constexpr int32_t kMascotAnimRecordSize = 180;
  static constexpr int32_t kCharaEffectRecordSize = 48;
  static constexpr int32_t kMapJumpRecordSize = 12;
  static constexpr size_t kLoadErrorSize = 256;
  static constexpr int32_t kLoadFailed = -1;

  explicit WrdScriptLoader(WrdScriptManager& manager) : manager_(manager) {}
  ~WrdScriptLoader();
  WrdScriptLoader(const WrdScriptLoader&) = delete;
  WrdScriptLoader& operator=(const WrdScriptLoader&) = delete;

  // The run's names cleared (the manager's Reset).
  void Reset();

  // --- Call depths (loading fills them; the interpreter reads them)
  // Opens depth d's reader on the script image and its text table on the
  // text image (null: none). False with the reason when the depth is out of
  // range or the reader refuses the image (the depth stays empty).
  bool BindDepth(int32_t depth, const uint8_t* image, size_t size, const void* text_image, size_t text_size,
                 std::string* reason = nullptr);
  // Closes depth d's reader, its program counter := 0, its text table deleted.
  void UnloadDepth(int32_t depth);
  // The open reader of depth d, or null.
  const WrdScriptFile* GetReader(int32_t depth) const;
  const uint8_t* GetScriptImage(int32_t depth) const;
  // The text of that line in the current depth's text table; null when none.
  const char16_t* GetScriptText(uint32_t line) const;
  // The map's object-name texts (loading binds them); null when none.
  void BindMapText(const void* image, size_t size);
  const char16_t* GetMapText(uint32_t line) const;
  // The package names asked for depth d: refused (false, logged, nothing
  // changed) when either does not fit a 64-byte field.
  bool SetPackageNames(int32_t depth, const char* script_package, const char* text_package);
  const char* GetScriptPackageName(int32_t depth) const;
  const char* GetTextPackageName(int32_t depth) const;
  // "group/name" of the script at depth d, from the state's names of that
  // depth ("wrd_script/group.KTC", "name.wrd"); "depth d" when it has none.
  // False when nothing fits.
  bool GetScriptReference(int32_t depth, char* out, size_t size) const;
  // The code position of the current call depth (0 when the depth is none
  // of the call depths): where an error of the running story is reported.
  uint32_t GetCurrentPosition() const;

  // --- Script groups 0-14 ("chap0" ... "chap10"): their names and the
  // package names of a group for a folder number and a language word ("US").
  static const char* GetScriptGroupName(int32_t group);             // null outside 0-14
  static int32_t FindScriptGroup(const char* name, size_t length);  // -1 when none
  // False (nothing written) for a group outside 0-14 or a name that does not fit.
  static bool MakeGroupPackageNames(int32_t group, int32_t folder, const char* language, char (&script)[kWrdNameSize],
                                    char (&text)[kWrdNameSize]);
  // The i-th wrd_data package (0-4) in the language; null outside.
  static const char* MakeWrdDataPackageName(int32_t i, const char* language, char (&out)[kWrdNameSize]);

  // --- Loading
  // Prepares call depth d for the script "group/name" at its start label
  // (the packages load in later steps); false (logged, nothing changed) for a
  // malformed reference (no '/', an empty part or one of 100 characters or
  // more, an unknown group, a name that does not fit its 64-byte field), a
  // label that does not fit, or a depth outside 0-4.
  bool CallScript(const char* reference, const char* label, int32_t depth);
  // Polls the package loads once: 1 while anything still loads (the story
  // step ends for this frame), 0 when the scripts of every depth are ready,
  // kLoadFailed when a package cannot load, a package lacks the script or its
  // text table, or the reader refuses the script. The story step must then
  // end the run: the depth is left without a reader, GetLoadError names the
  // package or script, and every later call answers kLoadFailed until
  // UnloadScripts (or Reset) clears it.
  int32_t UpdateLoad();
  bool HasLoadError() const { return load_error_[0] != '\0'; }
  const char* GetLoadError() const { return load_error_; }
  // Releases the current depth's script and every package requested (the
  // readers of the other depths are closed too: their images were in those
  // packages), clears the screen effects and waits one frame.
  void UnloadScripts();
  // Replaces the map text table by the object-name texts of that map from
  // the loaded map text package; the maps without such texts get none (true).
  // False (logged, no table) when the package or its entry is missing.
  bool LoadMapText(const char* map_name);

  // --- wrd_data tables of the loaded packages (null, count 0, while a
  // package is not loaded or lacks its entry)
  const uint8_t* GetMascotAnim(int32_t n) const;  // record n of 180 bytes, null outside
  // Map-point table 0 "mpf_setting.dat" (rows of 39 i16), 1 "mpf_map.dat"
  // (5), 2 "mpf_cursol.dat" (20), with its whole rows.
  const uint8_t* GetMapPointTable(int32_t which, int32_t* rows) const;
  void BindCharaEffectTable(const uint8_t* data, size_t size);
  // The records of "chareffectanim.dat" and their count (null / 0 when unbound).
  const uint8_t* GetCharaEffectTable(int32_t* count) const;
  // "mapjump_data.dat": 12-byte records of six i16.
  void BindMapJumpTable(const uint8_t* data, size_t size);
  const uint8_t* GetMapJumpTable(int32_t* count) const;

  // The load fields of the run (cleared by the manager's Reset): the
  // story step's load state, each wrd_data package's state, and whether the
  // depths' readers are to be built again.
  int32_t load_state = 0;
  uint8_t wrd_data_state[kWrdDataCount] = {};
  int32_t readers_rebuild = 0;

 private:
  void _FailLoad(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void _CloseReader(int32_t depth);  // the program counter stays
  bool _BuildReader(int32_t depth);
  const uint8_t* _LoadedEntry(const char* package, const char* entry, int32_t* size) const;
  WrdScriptState* _Working() const;

  WrdScriptManager& manager_;
  const uint8_t* images_[kWrdDepthCount] = {};
  WrdScriptFile readers_[kWrdDepthCount];
  StxTable text_tables_[kWrdDepthCount];
  StxTable map_text_;
  char script_package_names_[kWrdDepthCount][kWrdNameSize] = {};
  char text_package_names_[kWrdDepthCount][kWrdNameSize] = {};
  char load_error_[kLoadErrorSize] = {};
  // A wrd_data table of fixed-size records, bound once its package has loaded.
  struct RecordTable {
    const uint8_t* data = nullptr;
    size_t size = 0;
    void Bind(const uint8_t* bytes, size_t length) {
      data = bytes;
      size = bytes != nullptr ? length : 0;
    }
    // The records and their count (null, 0 while unbound or shorter than one record).
    const uint8_t* Records(size_t record_size, int32_t* count) const {
      const size_t records = size / record_size;
      if (count != nullptr) *count = static_cast<int32_t>(records);
      return records > 0 ? data : nullptr;
    }
  };
  RecordTable chara_effects_;
  RecordTable map_jumps_;
};
