#pragma once
// What the safety tests share: scripts that leave a marker, and the alarm
// player's state.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/alarm_player.h"
#include "tests/support/wav_file.h"

namespace vyk::test {

// An executable script that appends its word to the marker file.
inline void writeScript(const QString& folder, const QString& name, const QString& word, const QString& marker) {
  QFile f(QDir(folder).filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(word, marker).toUtf8());
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

inline QStringList markerLines(const QString& marker) {
  QFile f(marker);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace vyk::test
