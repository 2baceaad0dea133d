// What the movies need of the game: the front 2D camera and the frame target
// to draw to, the half-rate presents while a movie lives, the language that
// picks a movie's file and soundtrack, the captions from the text tables, and
// the decoder over FFmpeg.
#include "app/game_movie_screen.h"

#include "kernel/engine_servers.h"
#include "graphics/graphic_server.h"
#include "media/game_movie.h"
#include "media/movie_decoder.h"
#include "media/movie_player.h"
#include "save/save_options.h"
#include "shell/front_text_layer.h"
#include "shell/game_server.h"
#include "tables/stx_table.h"
#include "text/text_print.h"

namespace {

class GameMovieScreen final : public KtMovieScreen {
 public:
  KtPassNode* GetCamera() override {
    GameServer* server = GameServer::GetInstance();
    return server != nullptr ? server->views().GetFront2DCamera() : nullptr;
  }
  KtRenderTarget* GetColorTarget() override {
    KtIGraphicServer* graphic = KtGetEngineServers().graphic;
    return graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
  }
  // Called as each movie is prepared, on the logic thread: the language is read then too.
  void SetHalfRatePresent() override {
    GameServer* server = GameServer::GetInstance();
    if (server == nullptr) return;
    server->SetHalfRatePresent();
    MovieLanguage language;
    language.region = server->settings().GetRegionCode();
    language.text = server->settings().GetTextLanguage();
    language.voice = SaveOptions::GetVoiceLanguage();
    SetMovieLanguage(language);
  }
  void RestorePresentInterval() override {
    if (GameServer* server = GameServer::GetInstance()) server->RestorePresentInterval();
  }
  // White, centred near the bottom, with a black outline so it reads over any picture.
  void DrawCaption(int32_t table, int32_t line) override {
    const char16_t* text = GetStxText(table, static_cast<uint32_t>(line));
    if (text == nullptr || text[0] == 0) return;
    FrontTextLayer layer;
    if (!layer.Begin()) return;
    KtTextSetFont(0);
    KtTextSetCharHeight(40.0f);
    KtTextSetColor(0xffffffffu);
    KtTextSetShadowType(2);
    KtTextSetShadowOffset(1.0f, 1.0f);
    KtTextSetShadowColor(0xff000000u);
    KtTextPrint(960.0f, 940.0f, text);
    layer.End();
  }
};

// A movie asked for at the default volume plays its soundtrack at the music option.
class GameMovieSettings final : public MovieSettings {
 public:
  float GetDefaultVolume() override { return static_cast<float>(SaveOptions::GetBgmVolume()) / 10.0f; }
};

GameMovieScreen g_movie_screen;
GameMovieSettings g_movie_settings;

}  // namespace

void InstallGameMovies() {
  SetMovieScreen(&g_movie_screen);
  SetMovieSettings(&g_movie_settings);
  SetMovieDecoderFactory(&CreateMoviePlayerDecoder);
}
