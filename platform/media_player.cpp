/*
 * Wraps SDL_mixer's single music stream in text-returning commands that first check the alias
 * against kPlayerAlias. open checks the file, opens the audio output through ensureAudio only
 * after those checks pass, and keeps the loaded stream in music_ as a void*, which asMusic casts
 * back. play and stop need a prior open, and close must come before another open. shutdown closes
 * the stream and then tears the audio output down.
 */
#include "platform/media_player.h"

#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <SDL_mixer.h>

namespace vyk::platform {

namespace {
Mix_Music* asMusic(void* p) { return static_cast<Mix_Music*>(p); }
QString sdlError() { return QString::fromUtf8(Mix_GetError()); }
}  // namespace

MediaPlayer& MediaPlayer::shared() {
  static MediaPlayer player;
  return player;
}

MediaPlayer::~MediaPlayer() { shutdown(); }

void MediaPlayer::shutdown() {
  // The default alias always passes checkAlias; when nothing is open, close() returns an error
  // text that is ignored here.
  close();
  if (audioOpen_) {
    // Teardown runs in the reverse order of ensureAudio's setup.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen_ = false;
  }
}

QString MediaPlayer::checkAlias(const QString& alias, const char* command) const {
  if (alias != QLatin1String(kPlayerAlias))
    return QStringLiteral("Media command %1: unknown alias \"%2\"").arg(QLatin1String(command), alias);
  return {};
}

QString MediaPlayer::ensureAudio() {
  if (audioOpen_) return {};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return QStringLiteral("Sound output not available: %1").arg(QString::fromUtf8(SDL_GetError()));
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);  // formats that fail to load report at open
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    // Read before Mix_Quit and SDL_QuitSubSystem run, so the message is the one from the failed
    // Mix_OpenAudio.
    const QString why = sdlError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return QStringLiteral("Sound output not available: %1").arg(why);
  }
  audioOpen_ = true;
  return {};
}

QString MediaPlayer::open(const QString& path, const QString& alias) {
  if (QString e = checkAlias(alias, "open"); !e.isEmpty()) return e;
  // A second open is refused rather than replacing the loaded sound; the message names the file
  // that holds the alias.
  if (music_) return QStringLiteral("Media command open: alias %1 is already open (%2)").arg(alias, path_);
  if (path.isEmpty()) return QStringLiteral("No sound file given");
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("Sound file not found: %1").arg(path);
  if (!info.isFile()) return QStringLiteral("Sound file is not a file: %1").arg(path);
  if (!info.isReadable()) return QStringLiteral("Sound file cannot be read: %1").arg(path);
  // The audio output is opened only after the file checks pass, so a bad path never starts the
  // sound system.
  if (QString e = ensureAudio(); !e.isEmpty()) return e;

  Mix_Music* music = Mix_LoadMUS(QFile::encodeName(path).constData());
  if (!music) return QStringLiteral("Sound file cannot be played: %1 (%2)").arg(path, sdlError());
  // music_ and path_ are set only on success, so isOpen() stays false after any failed open.
  music_ = music;
  path_ = path;
  return {};
}

QString MediaPlayer::play(const QString& alias, bool repeat) {
  if (QString e = checkAlias(alias, "play"); !e.isEmpty()) return e;
  if (!music_) return QStringLiteral("Media command play: alias %1 is not open").arg(alias);
  // A loop count of -1 repeats until halted; 1 plays once.
  if (Mix_PlayMusic(asMusic(music_), repeat ? -1 : 1) != 0)
    return QStringLiteral("Sound file cannot be played: %1 (%2)").arg(path_, sdlError());
  return {};
}

QString MediaPlayer::stop(const QString& alias) {
  if (QString e = checkAlias(alias, "stop"); !e.isEmpty()) return e;
  if (!music_) return QStringLiteral("Media command stop: alias %1 is not open").arg(alias);
  // The stream stays loaded, so play can start it again without another open.
  Mix_HaltMusic();
  return {};
}

QString MediaPlayer::close(const QString& alias) {
  if (QString e = checkAlias(alias, "close"); !e.isEmpty()) return e;
  if (!music_) return QStringLiteral("Media command close: alias %1 is not open").arg(alias);
  // Halted before it is freed, because the stream may still be playing.
  Mix_HaltMusic();
  Mix_FreeMusic(asMusic(music_));
  music_ = nullptr;
  path_.clear();
  return {};
}

QString MediaPlayer::statusMode(const QString& alias, QString* error) {
  QString e = checkAlias(alias, "status");
  if (e.isEmpty() && !music_) e = QStringLiteral("Media command status: alias %1 is not open").arg(alias);
  if (!e.isEmpty()) {
    if (error) *error = e;
    return {};
  }
  // Cleared on success, so a caller can reuse one error text across calls.
  if (error) error->clear();
  return Mix_PlayingMusic() ? QStringLiteral("playing") : QStringLiteral("stopped");
}

}  // namespace vyk::platform
