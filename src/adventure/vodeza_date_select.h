#pragma once
// VodezaDateSelect: the date's destination list. Over a still of the screen
// and a dotted filter, five destinations with a description line and a view
// of the chosen place with the partner walking in it; up, down and decide
// (no cancel). The story gets the number "VodezaDate.dat" gives the pick.
#include <cstdint>

class AdvUiSound;
class FlashSlots;
class VodezaHost;
struct VodezaInput;

// The rows of "VodezaDate.dat": label "VodezaDate%03d" of the destination,
// the destination, its view key and the number the story gets.
struct VodezaDateRows {
  static constexpr int32_t kCapacity = 32;
  struct Row {
    char label[32] = {};
    int32_t destination = 0;
    int32_t view_key = 0;
    int32_t result = 0;
  };
  Row rows[kCapacity];
  int32_t count = 0;

  void Add(const char* label, int32_t destination, int32_t view_key, int32_t result);
  // The resident table's rows (none before it is loaded).
  static VodezaDateRows FromTable();
};

class VodezaDateSelect {
 public:
  static constexpr int32_t kDestinations = 5;
  static constexpr int32_t kLoadGroup = 5;

  VodezaDateSelect(FlashSlots& flash, VodezaHost& host, AdvUiSound& sound, const VodezaDateRows& rows)
      : flash_(flash), host_(host), sound_(sound), rows_(rows) {}
  ~VodezaDateSelect() { Release(); }
  VodezaDateSelect(const VodezaDateSelect&) = delete;
  VodezaDateSelect& operator=(const VodezaDateSelect&) = delete;

  void Open();
  // Unfreezes the screen; true once the list has closed.
  bool IsClosed();
  // The last row whose destination is the cursor's: its number, -1 without one.
  int32_t GetResult();
  // The view key of the cursor's labelled row; 0 when the row is missing.
  int32_t GetViewKey() const;
  void Update(const VodezaInput& input);
  void Release();

  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }

 private:
  enum Slot : int32_t { kBase = 0, kFilter = 1, kList = 2, kView = 3, kSlotCount = 4 };
  bool _LoadAll();
  void _HandleInput(const VodezaInput& input);
  void _PlayView(const char* prefix);
  void _UpdateParts();

  FlashSlots& flash_;
  VodezaHost& host_;
  AdvUiSound& sound_;
  const VodezaDateRows& rows_;
  int32_t slots_[kSlotCount] = {-1, -1, -1, -1};
  int32_t load_states_[kSlotCount] = {};
  int32_t state_ = 0;
  int32_t result_ = -1;
  int32_t cursor_ = 0;
  int32_t view_key_ = 0;
  int32_t previous_view_key_ = 0;
  bool walker_warned_ = false;
};
