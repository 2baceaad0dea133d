#pragma once
// A FlashSlots for screen tests: every call is noted as one line (the call's
// name and its arguments, texts quoted, labels by name or as a hash), and the
// slots behave as the test sets them up. By default a load gets the next slot
// number and is loaded at once, and every play ends at once; a test holds a
// slot loading (`pending`), makes it fail (`failed`), keeps its label playing
// (`playing`) or its 3D animation (`playing_3d`), places a player
// (`placements`), gives a named child a state (`children`, by slot and
// name), refuses the loads of some paths (`refused_paths`) or refuses
// every load (`refuse_loads`).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/flash_slots.h"
#include "support/fake_call_log.h"

class RecordingFlashSlots : public FlashSlots, public FakeCallLog {
 public:
  int32_t next_slot = 0;
  bool refuse_loads = false;
  std::set<int32_t> pending, failed, playing, playing_3d;
  std::map<int32_t, FlashPlacement> placements;
  std::map<std::pair<int32_t, std::string>, FlashChildState> children;
  std::set<std::string> refused_paths;
  // Entries of every slot's texture list.
  int32_t texture_count = 32;
  // A slot's current frame (0 when not set).
  std::map<int32_t, int32_t> current_frames;

  // Lines that start with `prefix`.
  int32_t CountCalls(std::string_view prefix) const {
    int32_t n = 0;
    for (const std::string& line : Calls()) n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
  }
  bool HasCall(std::string_view line) const {
    for (const std::string& call : Calls())
      if (call == line) return true;
    return false;
  }
  bool IsUsed(int32_t slot) const { return used_.count(slot) != 0; }
  // The labels played on a slot by name, in order.
  std::vector<std::string> LabelsOn(int32_t slot) const {
    const std::string prefix = "GotoLabelName " + std::to_string(slot) + " ";
    std::vector<std::string> out;
    for (const std::string& line : Calls())
      if (line.compare(0, prefix.size(), prefix) == 0)
        out.push_back(line.substr(prefix.size(), line.rfind(' ') - prefix.size()));
    return out;
  }
  // What follows `prefix` on the last line that starts with it; `none` when no line does.
  std::string LastCall(std::string_view prefix, std::string_view none = "") const {
    const std::vector<std::string> calls = Calls();
    for (auto line = calls.rbegin(); line != calls.rend(); ++line)
      if (line->compare(0, prefix.size(), prefix) == 0) return line->substr(prefix.size());
    return std::string(none);
  }

  int32_t Load(const char* path, int32_t group, int32_t slot) override {
    Note("Load %s %d %d", path, group, slot);
    if (refused_paths.count(path) != 0) return -1;
    return Claim(slot);
  }
  int32_t LoadFromMemory(const void* /*flash_data*/, size_t flash_size, Kt2ResourceFile* /*textures*/,
                         const void* /*table_3d*/, size_t table_3d_size, const char* name, int32_t slot) override {
    Note("LoadFromMemory %zu %zu %s %d", flash_size, table_3d_size, name != nullptr ? name : "-", slot);
    return Claim(slot);
  }
  int32_t CreateInstance(int32_t source_slot, const char* name, int32_t slot) override {
    Note("CreateInstance %d %s %d", source_slot, name, slot);
    return Claim(slot);
  }
  void Release(int32_t slot) override {
    Note("Release %d", slot);
    used_.erase(slot);
  }
  bool IsLoaded(int32_t slot) const override {
    return used_.count(slot) != 0 && pending.count(slot) == 0 && failed.count(slot) == 0;
  }
  bool IsFailed(int32_t slot) const override { return used_.count(slot) == 0 || failed.count(slot) != 0; }
  bool IsPlayEnd(int32_t slot) const override { return playing.count(slot) == 0; }
  int32_t GetCurrentFrame(int32_t slot) const override {
    const auto found = current_frames.find(slot);
    return found != current_frames.end() ? found->second : 0;
  }
  int32_t GetTextureCount(int32_t slot) const override { return IsLoaded(slot) ? texture_count : -1; }
  bool GetPlacement(int32_t slot, FlashPlacement* out) const override {
    if (!IsLoaded(slot)) return false;
    const auto found = placements.find(slot);
    *out = found != placements.end() ? found->second : FlashPlacement{};
    return true;
  }
  bool Is3DAnimationPlaying(int32_t slot) const override { return playing_3d.count(slot) != 0; }
  bool GetChildState(int32_t slot, const char* name, FlashChildState* out) const override {
    if (!IsLoaded(slot) || name == nullptr) return false;
    const auto found = children.find({slot, name});
    if (found == children.end()) return false;
    *out = found->second;
    return true;
  }

  void SetPlaySpeed(int32_t slot, float speed) override { Note("SetPlaySpeed %d %g", slot, speed); }
  int32_t GotoFrame(int32_t slot, int32_t frame, int32_t rebuild) override {
    Note("GotoFrame %d %d %d", slot, frame, rebuild);
    return IsLoaded(slot) ? 1 : 0;
  }
  int32_t GotoLabel(int32_t slot, uint32_t label_hash, int32_t rebuild) override {
    Note("GotoLabel %d #%08x %d", slot, label_hash, rebuild);
    return IsLoaded(slot) ? 1 : 0;
  }
  int32_t GotoLabelName(int32_t slot, const char* label, int32_t rebuild) override {
    Note("GotoLabelName %d %s %d", slot, label, rebuild);
    return IsLoaded(slot) ? 1 : 0;
  }
  void SetPosition(int32_t slot, float x, float y) override { Note("SetPosition %d %g %g", slot, x, y); }
  void SetScale(int32_t slot, float x, float y) override { Note("SetScale %d %g %g", slot, x, y); }
  void SetRotation(int32_t slot, float degrees) override { Note("SetRotation %d %g", slot, degrees); }
  void SetColor(int32_t slot, float r, float g, float b, float a) override {
    Note("SetColor %d %g %g %g %g", slot, r, g, b, a);
  }
  void SetAlpha(int32_t slot, float a) override { Note("SetAlpha %d %g", slot, a); }
  void SetVisible(int32_t slot, int32_t visible) override { Note("SetVisible %d %d", slot, visible); }
  void SetActive(int32_t slot, int32_t active) override { Note("SetActive %d %d", slot, active); }
  void SetPriority(int32_t slot, int32_t priority) override { Note("SetPriority %d %d", slot, priority); }
  void SetLayer(int32_t slot, int32_t layer) override { Note("SetLayer %d %d", slot, layer); }
  void SetClipMaskMode(int32_t slot, int32_t on) override { Note("SetClipMaskMode %d %d", slot, on); }
  void SetDraw3D(int32_t slot, int32_t on) override { Note("SetDraw3D %d %d", slot, on); }
  void SetDepthTest(int32_t slot, int32_t on) override { Note("SetDepthTest %d %d", slot, on); }
  void SetBillboard(int32_t slot, int32_t on) override { Note("SetBillboard %d %d", slot, on); }
  void SetNo3DRotation(int32_t slot, int32_t on) override { Note("SetNo3DRotation %d %d", slot, on); }
  void SetUse3DTransform(int32_t slot, int32_t on) override { Note("SetUse3DTransform %d %d", slot, on); }
  void Set3DPosition(int32_t slot, const float* v) override {
    Note("Set3DPosition %d %g %g %g %g", slot, v[0], v[1], v[2], v[3]);
  }
  void Set3DAngles(int32_t slot, const float* v) override {
    Note("Set3DAngles %d %g %g %g %g", slot, v[0], v[1], v[2], v[3]);
  }
  void Set3DScale(int32_t slot, const float* v) override {
    Note("Set3DScale %d %g %g %g %g", slot, v[0], v[1], v[2], v[3]);
  }
  void Play3DAnimation(int32_t slot, const char* label) override { Note("Play3DAnimation %d %s", slot, label); }
  void SetTextureItem(int32_t slot, int32_t index, int32_t item) override {
    Note("SetTextureItem %d %d %d", slot, index, item);
  }
  void SetTextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source_index) override {
    Note("SetTextureRemap %d %d %d %d", slot, index, kind, source_index);
  }
  void SetTextureFrom(int32_t slot, int32_t index, int32_t source_slot, int32_t item) override {
    Note("SetTextureFrom %d %d %d %d", slot, index, source_slot, item);
  }
  void RebindTextures(int32_t slot) override { Note("RebindTextures %d", slot); }
  void SetPackageTexture(int32_t slot, int32_t index, const char* package, int32_t picture) override {
    Note("SetPackageTexture %d %d %s %d", slot, index, package, picture);
  }
  void CreateTextDictionary(int32_t slot, int32_t capacity) override {
    Note("CreateTextDictionary %d %d", slot, capacity);
  }
  void SetDictionaryText(int32_t slot, uint32_t key, const char16_t* text) override {
    Note("SetDictionaryText %d #%08x \"%s\"", slot, key, Narrow(text).c_str());
  }
  void DeleteTextDictionary(int32_t slot) override { Note("DeleteTextDictionary %d", slot); }
  void RemoveDictionaryText(int32_t slot, uint32_t key) override { Note("RemoveDictionaryText %d #%08x", slot, key); }
  void ReserveSpriteLabels(int32_t slot, int32_t capacity) override {
    Note("ReserveSpriteLabels %d %d", slot, capacity);
  }
  void SetChildVisible(int32_t slot, const char* name, int32_t visible) override {
    Note("SetChildVisible %d %s %d", slot, name, visible);
  }
  void SetChildAlpha(int32_t slot, const char* name, float a) override { Note("SetChildAlpha %d %s %g", slot, name, a); }
  void SetChildColor4(int32_t slot, const char* name, float r, float g, float b, float a) override {
    Note("SetChildColor4 %d %s %g %g %g %g", slot, name, r, g, b, a);
  }
  void SetChildPosition(int32_t slot, const char* name, float x, float y) override {
    Note("SetChildPosition %d %s %g %g", slot, name, x, y);
  }
  void SetChildScale(int32_t slot, const char* name, float x, float y) override {
    Note("SetChildScale %d %s %g %g", slot, name, x, y);
  }
  void SetChildRotation(int32_t slot, const char* name, float degrees) override {
    Note("SetChildRotation %d %s %g", slot, name, degrees);
  }
  void SetChildTextureIndex(int32_t slot, const char* name, int32_t index) override {
    Note("SetChildTextureIndex %d %s %d", slot, name, index);
  }
  void SetChildTextureByName(int32_t slot, const char* name, const char* texture) override {
    Note("SetChildTextureByName %d %s %s", slot, name, texture);
  }
  void SetChildTextureItem(int32_t slot, const char* name, int32_t source_slot, int32_t item) override {
    Note("SetChildTextureItem %d %s %d %d", slot, name, source_slot, item);
  }
  void SetChildPackageTexture(int32_t slot, const char* name, const char* package, int32_t index) override {
    Note("SetChildPackageTexture %d %s %s %d", slot, name, package, index);
  }
  void RestartText(int32_t slot, const char* name) override { Note("RestartText %d %s", slot, name); }
  void SetChildPackageTextureByName(int32_t slot, const char* name, const char* package, const char* texture) override {
    Note("SetChildPackageTextureByName %d %s %s %s", slot, name, package, texture);
  }

  // A text as the lines show it: ASCII kept, anything else as '?'.
  static std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
  }

 private:
  int32_t Claim(int32_t slot) {
    if (refuse_loads) return -1;
    if (slot < 0) slot = next_slot++;
    used_.insert(slot);
    return slot;
  }
  std::set<int32_t> used_;
};
