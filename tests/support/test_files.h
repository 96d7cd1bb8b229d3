#pragma once
// Files of a test: the settings file of an application in the test's own
// XDG_CONFIG_HOME, and writing a file whole.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "tests/support/test_env.h"

namespace vyk::test {

// The settings file of an application: $XDG_CONFIG_HOME/Vyk/<application>.ini.
inline QString settingsFile(const QString& application = QStringLiteral("Vyk_Nimbrel")) {
  return QDir(configHome()).filePath(QStringLiteral("Vyk/") + application + QStringLiteral(".ini"));
}

// Writes the bytes as the file's whole content, making its folder first. A
// file that cannot be written fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// The main program's settings file with this text.
inline void writeSettingsFile(const QString& text) { writeFile(settingsFile(), text.toUtf8()); }

}  // namespace vyk::test
