#pragma once
// The extras galleries: sound, movies, events and artwork.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in gallery_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class SoundGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SoundGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 38); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(3); }
  static uint16_t GetLoopAtEnd(const DataTableRow& row) { return row.GetU16(4); }
};

class MovieGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(MovieGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 39); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetFileName(const DataTableRow& row) { return row.GetString(4); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(5); }
};

class EventGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(EventGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 36); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetScriptFile(const DataTableRow& row) { return row.GetString(4); }
  static const char* GetStartLabel(const DataTableRow& row) { return row.GetString(5); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(6); }
  static uint16_t GetChapter(const DataTableRow& row) { return row.GetU16(7); }
};

class ArtworkTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ArtworkTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 35); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetImage(const DataTableRow& row) { return row.GetString(4); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(5); }
};
