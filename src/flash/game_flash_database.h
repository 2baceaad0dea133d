#pragma once
// Databases: one per section of a flash file, turning each record into its
// data object. GameFlashResource holds the six of them by section type.
#include <cstdint>

#include "flash/game_flash_data.h"

class GameFlashDatabase {
 public:
  explicit GameFlashDatabase(const uint8_t* section);
  virtual ~GameFlashDatabase();
  GameFlashDatabase(const GameFlashDatabase&) = delete;
  GameFlashDatabase& operator=(const GameFlashDatabase&) = delete;

  // Makes and builds the data object of every record in order; false when
  // memory ran out (the objects made so far are deleted with the database).
  virtual bool Build();

  const uint8_t* GetSection() const { return section_; }
  const uint8_t* GetFirstRecord() const { return first_record_; }
  uint32_t GetType() const;
  uint32_t GetCount() const;  // records
  // Data object i; i must be below GetCount().
  GameFlashData* GetData(uint32_t i) const { return data_[i]; }

 protected:
  // A new data object for one record; null when memory ran out.
  virtual GameFlashData* CreateData(const uint8_t* record);

  const uint8_t* section_;
  const uint8_t* first_record_;
  GameFlashData** data_ = nullptr;
  uint32_t built_count_ = 0;
};

class GameFlashPlaceDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;
  GameFlashPlaceData* GetPlace(uint32_t i) const { return static_cast<GameFlashPlaceData*>(GetData(i)); }

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};

class GameFlashTextureDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};

class GameFlashShapeDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;
  GameFlashShapeData* GetShape(uint32_t i) const { return static_cast<GameFlashShapeData*>(GetData(i)); }

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};

class GameFlashTextDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;
  // Also points each text's initial text into the section.
  bool Build() override;
  GameFlashTextData* GetText(uint32_t i) const { return static_cast<GameFlashTextData*>(GetData(i)); }

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};

// Sprite timelines (section 5) and the main timelines (section 6).
class GameFlashSpriteDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;
  GameFlashTimelineData* GetTimeline(uint32_t i) const { return static_cast<GameFlashTimelineData*>(GetData(i)); }
  // The sprite record whose character id that is, or null.
  GameFlashTimelineData* FindByCharacterId(uint32_t character_id) const;

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};

class GameFlashMainDatabase : public GameFlashDatabase {
 public:
  using GameFlashDatabase::GameFlashDatabase;
  GameFlashTimelineData* GetTimeline(uint32_t i) const { return static_cast<GameFlashTimelineData*>(GetData(i)); }

 protected:
  GameFlashData* CreateData(const uint8_t* record) override;
};
