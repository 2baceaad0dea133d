#pragma once
// "Experiance.dat": the experience the player earns for named story events
// (a label and a 16-bit value per row). The table loads from the resident
// data when it is first asked; the experience goes to the save image
// through the receiver the program installs (the save image lives above
// this layer).
#include <cstdint>
#include <optional>

#include "tables/table_class.h"

// Where ApplyByName's experience goes (the save image's accessor).
class ExperienceReceiver {
 public:
  virtual ~ExperienceReceiver() = default;
  virtual void AddExperience(uint32_t n) = 0;
};

class ExperianceDataTable : public TableClass {
 public:
  static constexpr const char* kFileName = "Experiance.dat";
  static const TableClassInfo kInfo;

  // The one table; it binds itself to the resident file once that has loaded.
  static ExperianceDataTable* GetInstance();
  static void SetReceiver(ExperienceReceiver* receiver);

  // The value of the row with that label; nothing for an unknown label or
  // before the table could load.
  std::optional<uint16_t> FindValue(const char* name);
  // Adds the value of the row with that label to the player's experience:
  // 1 done, 0 for an unknown label, no table or no receiver (logged).
  int32_t ApplyByName(const char* name);

  // Forgets the image (tests; the next question binds the resident file again).
  void Reset();

 private:
  ExperianceDataTable();
  bool _Bind();

  const void* refused_image_ = nullptr;
};
