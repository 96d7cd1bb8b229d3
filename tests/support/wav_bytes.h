#pragma once
// The bytes of a small sound file: a mono 16-bit PCM WAV file at 8000 Hz
// with a 440 Hz tone. Qt Core only, so that benchmarks can use it too.

#include <QByteArray>
#include <QDataStream>
#include <cmath>

namespace vyk::test {

inline QByteArray wavBytes(double seconds) {
  const int rate = 8000;
  const int samples = static_cast<int>(rate * seconds);
  QByteArray pcm;
  QDataStream ps(&pcm, QIODevice::WriteOnly);
  ps.setByteOrder(QDataStream::LittleEndian);
  for (int i = 0; i < samples; ++i) ps << static_cast<qint16>(8000 * std::sin(i * 2 * M_PI * 440 / rate));

  QByteArray wav;
  QDataStream s(&wav, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << static_cast<quint32>(36 + pcm.size());
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << static_cast<quint32>(pcm.size());
  s.writeRawData(pcm.constData(), static_cast<int>(pcm.size()));
  return wav;
}

}  // namespace vyk::test
