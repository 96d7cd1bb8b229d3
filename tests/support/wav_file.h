#pragma once
// A small sound file for tests of the media player and the alarms: a mono
// 16-bit PCM WAV file with a 440 Hz tone, in the test's temporary folder.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>
#include <cmath>

#include "tests/support/test_env.h"

namespace vyk::test {

inline QString writeWav(const QString& name, double seconds) {
  const int rate = 8000;
  const int samples = static_cast<int>(rate * seconds);
  QByteArray pcm;
  QDataStream ps(&pcm, QIODevice::WriteOnly);
  ps.setByteOrder(QDataStream::LittleEndian);
  for (int i = 0; i < samples; ++i) ps << static_cast<qint16>(8000 * std::sin(i * 2 * M_PI * 440 / rate));

  const QString path = QDir(tempRoot()).filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  QDataStream s(&f);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << static_cast<quint32>(36 + pcm.size());
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << static_cast<quint32>(pcm.size());
  s.writeRawData(pcm.constData(), static_cast<int>(pcm.size()));
  return path;
}

}  // namespace vyk::test
