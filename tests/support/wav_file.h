#pragma once
// A small sound file for tests of the media player and the alarms: a mono
// 16-bit PCM WAV file with a 440 Hz tone, in the test's temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "tests/support/test_env.h"
#include "tests/support/wav_bytes.h"

namespace vyk::test {

inline QString writeWav(const QString& name, double seconds) {
  const QString path = QDir(tempRoot()).filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  f.write(wavBytes(seconds));
  return path;
}

}  // namespace vyk::test
