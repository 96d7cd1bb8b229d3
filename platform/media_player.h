#pragma once
// The program's sound player: media commands addressed by one alias,
// "VykNimbrelPlayer", on SDL2_mixer. open / play (once or repeated) / stop /
// close / status mode ("playing" or "stopped"). One sound plays at a time:
// the alarms and the sound chooser's previews share the one player
// (MediaPlayer::shared()), and whoever opens the alias stops and closes it
// first, which ends the other's sound.
//
// Every command answers an empty text on success, or a clear error text that
// names the file and the reason; a sound that cannot be played is never
// silent about it. The audio output is opened on first use and kept open.

#include <QString>

namespace vyk::platform {

inline constexpr const char* kPlayerAlias = "VykNimbrelPlayer";

class MediaPlayer {
 public:
  // The one player of the process.
  static MediaPlayer& shared();

  MediaPlayer() = default;
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // Opens a sound file under the alias. Fails when the alias is already
  // open, the file is missing or unreadable, the format is not playable or
  // the audio output cannot be opened.
  QString open(const QString& path, const QString& alias = QString::fromLatin1(kPlayerAlias));
  // Plays the opened file from its start, once or repeated until stopped.
  QString play(const QString& alias = QString::fromLatin1(kPlayerAlias), bool repeat = false);
  QString stop(const QString& alias = QString::fromLatin1(kPlayerAlias));
  // Closes the alias; stops its sound first.
  QString close(const QString& alias = QString::fromLatin1(kPlayerAlias));
  // "playing" or "stopped"; empty text with *error set when the alias is not open.
  QString statusMode(const QString& alias = QString::fromLatin1(kPlayerAlias), QString* error = nullptr);

  bool isOpen() const { return music_ != nullptr; }
  const QString& openedPath() const { return path_; }

  // Closes the alias and the audio output (the destructor does the same).
  void shutdown();

 private:
  QString checkAlias(const QString& alias, const char* command) const;
  QString ensureAudio();

  void* music_ = nullptr;   // Mix_Music*
  QString path_;
  bool audioOpen_ = false;
};

}  // namespace vyk::platform
