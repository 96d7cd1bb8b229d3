/*
 * Checks the folder helpers against the test environment: documents lie under home, the cache
 * folder is Vyk under the cache home and exists, and a missing or empty path counts as not
 * writable.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/folders.h"
#include "tests/support/test_env.h"

using namespace vyk::platform;

TEST(Folders, DocumentsAndCacheFollowTheUsersFolders) {
  EXPECT_TRUE(documentsFolder().startsWith(vyk::test::homeDir())) << qPrintable(documentsFolder());
  EXPECT_EQ(cacheFolder(), vyk::test::cacheHome() + QStringLiteral("/Vyk"));
  EXPECT_TRUE(QDir(cacheFolder()).exists());
}

TEST(Folders, WritableCheck) {
  EXPECT_TRUE(folderIsWritable(vyk::test::tempRoot()));
  EXPECT_FALSE(folderIsWritable(vyk::test::tempRoot() + QStringLiteral("/missing")));
  EXPECT_FALSE(folderIsWritable(QString()));
}
