// The activation file: the program's path quoted as the bus splits Exec.

#include <gtest/gtest.h>

#include <QFile>

#include "automation/bus_service_file.h"
#include "tests/support/test_env.h"

using namespace vyk::automation;

TEST(BusServiceFile, ExecQuotesThePathAsTheBusReadsIt) {
  struct Case {
    const char* path;
    const char* exec;  // "" : refused
  };
  // Double quote, dollar, backtick and backslash each get a backslash in front; a space, an
  // apostrophe and non-ASCII bytes stay as they are inside the double quotes.
  const Case cases[] = {
      {"/opt/Vyk/Vyk_Nimbrel", "\"/opt/Vyk/Vyk_Nimbrel\""},
      {"/home/ann/My Programs/Vyk_Nimbrel", "\"/home/ann/My Programs/Vyk_Nimbrel\""},
      {"/x/a\"b$c`d\\e", "\"/x/a\\\"b\\$c\\`d\\\\e\""},
      {"/x/caf\xc3\xa9/it's", "\"/x/caf\xc3\xa9/it's\""},
      {"Vyk_Nimbrel", ""},
      {"/x/two\nlines", ""},
  };
  for (const Case& c : cases) {
    const QString text = busServiceFileText(QStringLiteral("Vyk_Nimbrel.Nimbrel"), QString::fromUtf8(c.path));
    // A refused path, whether relative or holding a newline, gives empty text, and the writer
    // refuses the same path.
    if (*c.exec == '\0') {
      EXPECT_TRUE(text.isEmpty()) << c.path;
      EXPECT_FALSE(writeBusServiceFile(QStringLiteral("Vyk_Nimbrel.Nimbrel"), QString::fromUtf8(c.path)));
      continue;
    }
    // The accepted text is exactly three newline-ended lines, with Exec holding the quoted path.
    EXPECT_EQ(text, QStringLiteral("[D-BUS Service]\nName=Vyk_Nimbrel.Nimbrel\nExec=") + QString::fromUtf8(c.exec) +
                        QLatin1Char('\n'))
        << c.path;
  }
}

TEST(BusServiceFile, IsWrittenUnderTheUsersDataFolderAndReplacedWhole) {
  // The path is derived from XDG_DATA_HOME as <dir>/dbus-1/services/<name>.service.
  qputenv("XDG_DATA_HOME", QFile::encodeName(vyk::test::tempRoot() + QStringLiteral("/data")));
  const QString path = busServiceFilePath(QStringLiteral("Vyk_Nimbrel.Nimbrel"));
  EXPECT_EQ(path, vyk::test::tempRoot() + QStringLiteral("/data/dbus-1/services/Vyk_Nimbrel.Nimbrel.service"));
  ASSERT_TRUE(writeBusServiceFile(QStringLiteral("Vyk_Nimbrel.Nimbrel"), QStringLiteral("/a/long/old/path/Vyk_Nimbrel")));
  // A shorter second path after a longer one: the whole-file comparison below shows no tail of the
  // old text survives.
  ASSERT_TRUE(writeBusServiceFile(QStringLiteral("Vyk_Nimbrel.Nimbrel"), QStringLiteral("/b/Vyk_Nimbrel")));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("[D-BUS Service]\nName=Vyk_Nimbrel.Nimbrel\nExec=\"/b/Vyk_Nimbrel\"\n"));
  // Unset so later tests in this process see no test folder.
  qunsetenv("XDG_DATA_HOME");
}
