// Modes 7-11: the galleries. Each shows its screen over the extras' list and
// returns to the extras menu on its own entry.
#include "app/mode_run_loop.h"
#include "media/pad_input_manager.h"
#include "menus/common_guide.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_common_list.h"
#include "menus/extra_menu.h"
#include "menus/extra_sound_view.h"
#include "menus/gallery_screen.h"
#include "menus/menu_pad_input.h"
#include "shell/mode_dispatcher.h"

namespace {

constexpr GalleryModeInfo kGalleries[] = {
    {kGameModeEventGallery, ExtraCommonList::kEvent, ExtraMenu::kEventGallery},
    {kGameModeMovieGallery, ExtraCommonList::kMovie, ExtraMenu::kMovieGallery},
    {kGameModeArtWorkGallery, ExtraCommonList::kArtwork, ExtraMenu::kArtworkGallery},
    {kGameModeSoundGallery, ExtraCommonList::kSound, ExtraMenu::kSoundGallery},
    {kGameModeShinmitsuEvent, ExtraCommonList::kShinmitsu, ExtraMenu::kShinmitsuEvent},
};

void RunGalleryMode(int32_t mode) {
  const GalleryModeInfo& info = *FindGalleryMode(mode);
  const bool sound = info.list_kind == ExtraCommonList::kSound;
  GalleryScreen* screen = GalleryScreen::Create(info.list_kind);
  // Reached without the extras menu ("--mode N"), the list is made here.
  ExtraCommonList* list = ExtraCommonList::Create();
  if (!list->IsLoaded()) list->Load();
  ExtraSoundView* view = nullptr;
  if (sound) {
    view = ExtraSoundView::Create();
    view->Load();
    CommonGuide::Create();
    CommonGuide::Load();
  }
  int32_t state = 0;
  RunMode(mode, [&] {
    bool done = false;
    switch (state) {
      case 0:
        // One frame passes; the sound gallery waits for its view and guide
        // (and, started with "--mode N", every gallery for the tables).
        if (ModeBootState() >= 3 && (!sound || (view->IsReady() && CommonGuide::IsReady()))) state = 1;
        break;
      case 1:
        list->Open(info.list_kind, 0);
        screen->Start(0);
        if (sound) CommonGuide::SetGuide("Decide: play    Cancel: back");
        state = 2;
        break;
      default:
        if (screen->Step(ReadMenuPadInput(PadInputManager::GetInstance())) != 0) {
          SetExtraMenuCursor(info.extras_item, list->GetChangedFlag());
          SetGameMode(kGameModeExtra);
          done = true;
        }
        break;
    }
    list->Update();
    if (info.list_kind == ExtraCommonList::kEvent)
      if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->Update();
    if (sound) {
      CommonGuide::Update();
      view->Update();
    }
    return done;
  });
  screen->Release();
  if (sound) {
    view->Release();
    CommonGuide::Release();
    ExtraSoundView::Delete();
    CommonGuide::Destroy();
  }
  delete screen;
}

}  // namespace

const GalleryModeInfo* FindGalleryMode(int32_t mode) {
  for (const GalleryModeInfo& info : kGalleries)
    if (info.mode == mode) return &info;
  return nullptr;
}

void RunEventGalleryMode() { RunGalleryMode(kGameModeEventGallery); }
void RunMovieGalleryMode() { RunGalleryMode(kGameModeMovieGallery); }
void RunArtWorkGalleryMode() { RunGalleryMode(kGameModeArtWorkGallery); }
void RunSoundGalleryMode() { RunGalleryMode(kGameModeSoundGallery); }
void RunShinmitsuEventMode() { RunGalleryMode(kGameModeShinmitsuEvent); }
