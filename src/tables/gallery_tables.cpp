#include "tables/gallery_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kSoundGalleryColumns[] = {
    {kLabel, 0}, {kSaveNo, 1}, {"名前システムテキスト", 2}, {"解放メダル数", 3}, {"曲の最後でループ", 4}, {"", 0},
};

constexpr DataColumnBinding kMovieGalleryColumns[] = {
    {kLabel, 0},         {kSaveNo, 1}, {"名前システムテキスト", 2}, {"サムネイル名", 3}, {"ファイル名", 4},
    {"解放メダル数", 5}, {"", 0},
};

constexpr DataColumnBinding kEventGalleryColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前システムテキストID", 2},
    {"サムネイルテクスチャ名", 3},
    {"スクリプトファイル名", 4},
    {"スタートラベル", 5},
    {"解放メダル数", 6},
    {"章", 7},
    {"", 0},
};

constexpr DataColumnBinding kArtworkColumns[] = {
    {kLabel, 0},         {kSaveNo, 1}, {"名前システムテキストID", 2}, {"サムネイル名", 3}, {"イメージテクスチャ名", 4},
    {"解放メダル数", 5}, {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(SoundGalleryTable, sound_gallery, "SoundGallery.dat", kSoundGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(MovieGalleryTable, movie_gallery, "MovieGallery.dat", kMovieGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(EventGalleryTable, event_gallery, "EventGallery.dat", kEventGalleryColumns, kLabel)
Q7_RESIDENT_TABLE(ArtworkTable, artwork, "ArtworkGallery.dat", kArtworkColumns, kLabel)
