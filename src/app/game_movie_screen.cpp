// What the movies need of the game: the front 2D camera and the frame target
// to draw to, the half-rate presents while a movie lives, the language that
// picks a movie's file and soundtrack, and the decoder over FFmpeg.
#include "app/game_movie_screen.h"

#include "kernel/engine_servers.h"
#include "graphics/graphic_server.h"
#include "media/game_movie.h"
#include "media/movie_decoder.h"
#include "media/movie_player.h"
#include "save/save_options.h"
#include "shell/game_server.h"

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
};

GameMovieScreen g_movie_screen;

}  // namespace

void InstallGameMovies() {
  SetMovieScreen(&g_movie_screen);
  SetMovieDecoderFactory(&CreateMoviePlayerDecoder);
}
