// The program's icon file and its companion: written over what was there,
// deleted at the close whether present or not, and a folder that refuses
// the write said so with the file's path.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "outputs/icon_files.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same here; existence is checked separately with QFile::exists.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test; the
// bytes are flushed when the QFile goes out of scope.
void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(IconFiles, TheIconReplacesAnOldFileAndBothGoAtTheClose) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  IconFiles files;
  files.setFolder(folder.path());
  EXPECT_EQ(files.iconPath(), folder.filePath(QStringLiteral("Vyk_Icn.ico")));
  EXPECT_EQ(files.tempIconPath(), folder.filePath(QStringLiteral("Vyk_Tmp.ico")));

  // The old icon is longer than the new bytes, so a write that did not truncate would leave "icon"
  // followed by the rest of the old text and fail the content check below.
  put(files.iconPath(), QByteArray("an older and longer icon"));
  put(files.tempIconPath(), QByteArray("recoloured"));
  QString error;
  ASSERT_TRUE(files.write(QByteArray("icon"), &error)) << error.toStdString();
  EXPECT_EQ(contentOf(files.iconPath()), QByteArray("icon"));
  // Only the icon and its companion may remain; a leftover file from the write would raise the
  // count above 2.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

  files.remove();
  EXPECT_FALSE(QFile::exists(files.iconPath()));
  EXPECT_FALSE(QFile::exists(files.tempIconPath()));
  files.remove();  // nothing there: nothing happens
}

TEST(IconFiles, AFolderThatRefusesTheWriteIsSaidWithThePath) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  IconFiles none;
  QString error;
  EXPECT_FALSE(none.write(QByteArray("icon"), &error)) << "no folder set";
  EXPECT_FALSE(error.isEmpty());

  const QString locked = root.filePath(QStringLiteral("locked"));
  test::UnwritableFolder unwritable(locked);
  IconFiles files;
  files.setFolder(locked);
  EXPECT_FALSE(files.write(QByteArray("icon"), &error));
  // The message must begin with the icon's path, and no icon may exist afterwards, so a refused
  // write leaves no partial file.
  EXPECT_TRUE(error.startsWith(files.iconPath())) << error.toStdString();
  EXPECT_FALSE(QFile::exists(files.iconPath()));
}

}  // namespace
