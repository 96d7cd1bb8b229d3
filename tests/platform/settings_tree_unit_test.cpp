/*
 * Tests SettingsTree, the per-application settings file at XDG_CONFIG_HOME/Vyk/<name>.ini. A tree
 * reads its file when it is made, so most tests write through one tree and check with a second one
 * made afterwards, which sees only what reached the disk. The cases cover exact round trips of any
 * text, tolerant reading of hand-edited files with numbered problems, the bounds on value and file
 * size, removals that leave untouched files alone, failed writes that keep the old file, two
 * processes writing at once, and files that are not regular files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings_tree.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

using vyk::platform::SettingsTree;

using vyk::test::writeFile;

TEST(SettingsTree, LivesUnderXdgConfigHome) {
  SettingsTree t(QStringLiteral("Vyk_Nimbrel"));
  // With no file yet, the path follows the configured home, and a lookup gives no value.
  EXPECT_EQ(t.filePath(), vyk::test::configHome() + QStringLiteral("/Vyk/Vyk_Nimbrel.ini"));
  EXPECT_FALSE(t.value(QStringLiteral("Electrical"), QStringLiteral("SerialNo")).has_value());
}

TEST(SettingsTree, RoundTripsEveryTextExactly) {
  // Each text is something a plain INI writer would lose or misread: blanks at the ends, quotes,
  // separators and comment signs, brackets, backslashes, control characters and non-ASCII letters.
  const QStringList texts = {
      QString(),                                   // empty text
      QStringLiteral("9600,n,8,1"),
      QStringLiteral("Cloud Condition          "),  // 25-character column name
      QStringLiteral("    "),                      // four blanks
      QStringLiteral("  lead and trail  "),
      QStringLiteral("\"quoted\""),
      QStringLiteral("a=b=c; not a comment # either"),
      QStringLiteral("[not a section]"),
      QStringLiteral("C:\\data\\x.wav|repeat"),
      QStringLiteral("two\nlines\tand a tab\r"),
      QString::fromUtf8("25 \xC2\xBA" "C \xC3\xA9t\xC3\xA9"),
  };
  {
    // The block ends the writing tree before the reading tree is made, so every value must come
    // back from the file.
    SettingsTree t(QStringLiteral("App"));
    for (int i = 0; i < texts.size(); ++i)
      ASSERT_TRUE(t.setValue(QStringLiteral("S"), QStringLiteral("K%1").arg(i), texts[i])) << qPrintable(t.lastError());
  }
  SettingsTree again(QStringLiteral("App"));
  // Nothing the writer produced may be taken for a bad line.
  EXPECT_TRUE(again.problems().isEmpty()) << qPrintable(again.problems().join('\n'));
  for (int i = 0; i < texts.size(); ++i) {
    auto v = again.value(QStringLiteral("S"), QStringLiteral("K%1").arg(i));
    ASSERT_TRUE(v.has_value()) << i;
    EXPECT_EQ(*v, texts[i]) << i;
  }
}

TEST(SettingsTree, ReadsAHandEditedFileAndReportsBadLines) {
  SettingsTree probe(QStringLiteral("App"));
  // The text holds a comment, a value before any section, blanks around a key and its value, a
  // CRLF ending, a line with no equals sign, an unclosed quote, an unclosed section header, and a
  // section that repeats Window in lower case.
  writeFile(probe.filePath(),
            "; written by hand\n"
            "orphan=1\n"
            "[Communication]\n"
            "  Port = 2  \n"
            "RS232Setup=9600,n,8,1\r\n"
            "this line has no equals sign\n"
            "Broken=\"unterminated\n"
            "[Window\n"
            "[window]\n"
            "Left=120\n");
  SettingsTree t(QStringLiteral("App"));
  // Blanks are trimmed and the CRLF is dropped. Section and key names match regardless of case, so
  // "[window]" serves a lookup of Window.
  EXPECT_EQ(t.value(QStringLiteral("Communication"), QStringLiteral("Port")), QStringLiteral("2"));
  EXPECT_EQ(t.value(QStringLiteral("communication"), QStringLiteral("rs232setup")), QStringLiteral("9600,n,8,1"));
  EXPECT_EQ(t.value(QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("120"));
  // A value with an unclosed quote is left out entirely.
  EXPECT_FALSE(t.value(QStringLiteral("Communication"), QStringLiteral("Broken")).has_value());
  // Problems come in file order with their line: 2 for the orphan, 6 for no equals sign, 7 for the
  // unclosed quote and 8 for the unclosed header. The comment line and the CRLF are not problems.
  ASSERT_EQ(t.problems().size(), 4) << qPrintable(t.problems().join('\n'));
  EXPECT_TRUE(t.problems()[0].endsWith(QStringLiteral(":2: value outside any [Section]")));
  EXPECT_TRUE(t.problems()[1].contains(QStringLiteral(":6:")));
  EXPECT_TRUE(t.problems()[2].contains(QStringLiteral(":7: missing closing quote")));
  EXPECT_TRUE(t.problems()[3].contains(QStringLiteral(":8:")));

  // A write keeps every good value of the hand-edited file.
  ASSERT_TRUE(t.setValue(QStringLiteral("Heater"), QStringLiteral("Temp0"), QStringLiteral("0")));
  // The rewritten file reads without any problem, and Port survives next to the new Heater value.
  SettingsTree after(QStringLiteral("App"));
  EXPECT_EQ(after.value(QStringLiteral("Communication"), QStringLiteral("Port")), QStringLiteral("2"));
  EXPECT_EQ(after.value(QStringLiteral("Heater"), QStringLiteral("Temp0")), QStringLiteral("0"));
  EXPECT_TRUE(after.problems().isEmpty());
}

TEST(SettingsTree, AValueBeyondTheBoundIsNotReadButKeptInTheFile) {
  // One character over the bound; the expected message gives its length as 65537.
  const QString huge(SettingsTree::kMaxValueChars + 1, QLatin1Char('x'));
  SettingsTree probe(QStringLiteral("App"));
  writeFile(probe.filePath(), "[Window]\nLeft=1\nHuge=" + huge.toLatin1() + "\nTop=2\n");

  SettingsTree t(QStringLiteral("App"));
  // Only the long value is dropped; its neighbours on either side are still read.
  EXPECT_FALSE(t.value(QStringLiteral("Window"), QStringLiteral("Huge")).has_value());
  EXPECT_EQ(t.value(QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("1"));
  EXPECT_EQ(t.value(QStringLiteral("Window"), QStringLiteral("Top")), QStringLiteral("2"));
  ASSERT_EQ(t.problems().size(), 1);
  EXPECT_TRUE(t.problems()[0].contains(QStringLiteral(":3: [Window] Huge: the value is 65537 characters long")))
      << qPrintable(t.problems()[0]);

  // Another change writes it back as it stands; a write of such a value is refused.
  ASSERT_TRUE(t.setValue(QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("5")));
  QFile f(t.filePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The long line is copied back byte for byte, even though it cannot be read through the tree.
  EXPECT_TRUE(f.readAll().contains("\nHuge=" + huge.toLatin1() + "\n"));
  // A new value over the bound is refused, and the reason names the section and the key.
  EXPECT_FALSE(t.setValue(QStringLiteral("Window"), QStringLiteral("Other"), huge));
  EXPECT_TRUE(t.lastError().startsWith(QStringLiteral("[Window] Other: the value is 65537 characters long")))
      << qPrintable(t.lastError());
  // Setting "huge" replaces the kept "Huge" line, so keys match regardless of case on a write as
  // well.
  ASSERT_TRUE(t.setValue(QStringLiteral("Window"), QStringLiteral("huge"), QStringLiteral("short")));
  EXPECT_EQ(SettingsTree(QStringLiteral("App")).value(QStringLiteral("Window"), QStringLiteral("Huge")),
            QStringLiteral("short"));
}

TEST(SettingsTree, AFileBeyondTheBoundIsNotReadAndNeverWrittenOver) {
  SettingsTree probe(QStringLiteral("App"));
  writeFile(probe.filePath(), "[Window]\nLeft=1\n");
  {
    QFile f(probe.filePath());
    ASSERT_TRUE(f.resize(SettingsTree::kMaxFileBytes + 1));  // a sparse file: no disk space taken
  }
  SettingsTree t(QStringLiteral("App"));
  // The whole file is left unread, so even the valid Left is missing.
  EXPECT_FALSE(t.value(QStringLiteral("Window"), QStringLiteral("Left")).has_value());
  ASSERT_EQ(t.problems().size(), 1);
  EXPECT_TRUE(t.problems()[0].startsWith(t.filePath() + QStringLiteral(": the settings file is 33554433 bytes, "
                                                                          "more than the limit of 33554432")))
      << qPrintable(t.problems()[0]);

  // The write is refused with the very text of the read problem, and the unchanged size shows the
  // file was not replaced.
  EXPECT_FALSE(t.setValue(QStringLiteral("Window"), QStringLiteral("Top"), QStringLiteral("2")));
  EXPECT_EQ(t.lastError(), t.problems()[0]);
  EXPECT_EQ(QFileInfo(t.filePath()).size(), SettingsTree::kMaxFileBytes + 1);
}

TEST(SettingsTree, DeletesValuesSectionsAndTheApplication) {
  SettingsTree t(QStringLiteral("App"));
  ASSERT_TRUE(t.setValues({{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")},
                           {QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")},
                           {QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3")}}));
  ASSERT_TRUE(t.removeValue(QStringLiteral("A"), QStringLiteral("x")));
  EXPECT_EQ(t.keys(QStringLiteral("A")), QStringList{QStringLiteral("y")});
  // Removing "b" drops section B: section names match regardless of case here too.
  ASSERT_TRUE(t.removeSection(QStringLiteral("b")));
  EXPECT_EQ(t.sections(), QStringList{QStringLiteral("A")});
  // Removing the application deletes the file and empties the tree.
  ASSERT_TRUE(t.removeApplication());
  EXPECT_FALSE(QFile::exists(t.filePath()));
  EXPECT_TRUE(t.sections().isEmpty());
}

TEST(SettingsTree, RemovesSeveralSectionsInOneWrite) {
  SettingsTree t(QStringLiteral("App"));
  ASSERT_TRUE(t.setValues({{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")},
                           {QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2")},
                           {QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("3")}}));
  // Names in any case and names that are not stored may be mixed; the fresh tree below shows that
  // the result is on disk.
  ASSERT_TRUE(t.removeSections({QStringLiteral("c"), QStringLiteral("Missing"), QStringLiteral("A")}));
  EXPECT_EQ(t.sections(), QStringList{QStringLiteral("B")});
  EXPECT_EQ(SettingsTree(QStringLiteral("App")).sections(), QStringList{QStringLiteral("B")});
}

// Removing what is not there touches nothing: no file or folder is made, and
// a hand-written file keeps its comments and layout.
TEST(SettingsTree, RemovingWhatIsNotStoredChangesNothing) {
  SettingsTree fresh(QStringLiteral("App"));
  EXPECT_TRUE(fresh.removeSection(QStringLiteral("A"))) << qPrintable(fresh.lastError());
  EXPECT_TRUE(fresh.removeValue(QStringLiteral("A"), QStringLiteral("k"))) << qPrintable(fresh.lastError());
  EXPECT_TRUE(fresh.removeApplication()) << qPrintable(fresh.lastError());
  // On a tree with no file, all three removals succeed without making the settings folder.
  EXPECT_FALSE(QFileInfo::exists(SettingsTree::configFolder()));

  const QByteArray text = "; kept by hand\n[A]\nk = 1\n";
  writeFile(fresh.filePath(), text);
  SettingsTree t(QStringLiteral("App"));
  EXPECT_TRUE(t.removeSections({QStringLiteral("Missing"), QStringLiteral("Other")}));
  EXPECT_TRUE(t.removeValue(QStringLiteral("A"), QStringLiteral("missing")));
  QFile f(t.filePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes are unchanged, so a removal that matches nothing does not rewrite the file.
  EXPECT_EQ(f.readAll(), text);
}

// A settings folder that cannot be reached is an error for a removal too: the
// caller must not take "nothing there" for "removed".
TEST(SettingsTree, RemovingFromAFolderThatCannotBeReachedIsAnError) {
  // A plain file named blocker makes any folder under it impossible to create; XDG_CONFIG_HOME is
  // pointed below it before the tree is made.
  writeFile(vyk::test::tempRoot() + QStringLiteral("/blocker"), "x");
  ::setenv("XDG_CONFIG_HOME", qPrintable(vyk::test::tempRoot() + QStringLiteral("/blocker/config")), 1);
  SettingsTree t(QStringLiteral("App"));
  EXPECT_FALSE(t.removeSections({QStringLiteral("A")}));
  EXPECT_TRUE(t.lastError().contains(QStringLiteral("/blocker/config/Vyk"))) << qPrintable(t.lastError());
  EXPECT_FALSE(t.removeApplication());
  EXPECT_TRUE(t.lastError().contains(QStringLiteral("/blocker/config/Vyk"))) << qPrintable(t.lastError());
}

TEST(SettingsTree, RefusesNamesThatCannotBeStored) {
  SettingsTree t(QStringLiteral("App"));
  // A "]" in a section name or a "=" in a key cannot be written into the format, so both writes
  // are refused.
  EXPECT_FALSE(t.setValue(QStringLiteral("A]"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_FALSE(t.setValue(QStringLiteral("A"), QStringLiteral("k=1"), QStringLiteral("v")));
  EXPECT_FALSE(t.lastError().isEmpty());
}

TEST(SettingsTree, AFolderThatCannotBeMadeIsAClearError) {
  // A plain file where the settings folder should be: works for root too.
  writeFile(vyk::test::tempRoot() + QStringLiteral("/blocker"), "x");
  ::setenv("XDG_CONFIG_HOME", qPrintable(vyk::test::tempRoot() + QStringLiteral("/blocker/config")), 1);
  SettingsTree t(QStringLiteral("App"));
  EXPECT_FALSE(t.setValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
  EXPECT_TRUE(t.lastError().contains(QStringLiteral("/blocker/config/Vyk"))) << qPrintable(t.lastError());
  // The failed write leaves no value behind in the tree either.
  EXPECT_FALSE(t.value(QStringLiteral("A"), QStringLiteral("k")).has_value());
}

// A write that stops short (disk full, file size limit) fails and keeps the
// last good file whole; it is never cut off and passed as success.
TEST(SettingsTree, AShortWriteFailsAndKeepsTheFile) {
  SettingsTree t(QStringLiteral("App"));
  QList<SettingsTree::Entry> entries;
  // Twenty sections of 200 characters make a file of several thousand bytes, far over the 512-byte
  // limit set below, so the rewrite must stop short.
  for (int i = 0; i < 20; ++i) entries.append({QStringLiteral("S%1").arg(i), QStringLiteral("k"), QString(200, QLatin1Char('x'))});
  ASSERT_TRUE(t.setValues(entries));
  QFile f(t.filePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  bool changed = false;
  {
    // The limit holds only for this block, so the checks below can read the file freely.
    vyk::test::FileSizeLimit limit(512);
    changed = t.setValue(QStringLiteral("S0"), QStringLiteral("k"), QStringLiteral("short"));
  }
  EXPECT_FALSE(changed);
  EXPECT_TRUE(t.lastError().contains(t.filePath())) << qPrintable(t.lastError());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // The tree keeps the old value in memory too, so it agrees with the file.
  EXPECT_EQ(t.value(QStringLiteral("S0"), QStringLiteral("k")), QString(200, QLatin1Char('x')));
}

TEST(SettingsTree, TwoProcessesWritingDifferentSectionsLoseNothing) {
  // Each child writes 60 keys into its own section, one setValue at a time, so every write
  // rewrites the file while the other child may be doing the same.
  constexpr int kWrites = 60;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // The child ends with _exit, so it runs none of the destructors or exit handlers it inherited
    // from the test process.
    if (children[c] == 0) {
      SettingsTree t(QStringLiteral("Shared"));
      bool ok = true;
      // setValue comes before "&& ok", so every write is tried even after one has failed.
      for (int i = 0; i < kWrites; ++i)
        ok = t.setValue(QStringLiteral("Section%1").arg(c), QStringLiteral("Key%1").arg(i), QString::number(i)) && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child exits with 0 only if all of its writes reported success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsTree t(QStringLiteral("Shared"));
  // All 120 values must be in the file, so neither process lost the other's section.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(t.value(QStringLiteral("Section%1").arg(c), QStringLiteral("Key%1").arg(i)), QString::number(i));
}

// A settings file that is no regular file (a named pipe, a folder, a device)
// is not read: the tree is empty, the problem names the file, and no change
// is written over it. A pipe used to hold the reader until some program
// wrote to it, before the program had a window or a bus name.
TEST(SettingsTree, AFileThatIsNotARegularFileIsRefusedAtOnceAndNeverWrittenOver) {
  const QString path = SettingsTree(QStringLiteral("App")).filePath();
  // The native form of the path is what mkfifo, open and lstat take.
  const QByteArray native = QFile::encodeName(path);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  // For each kind, make puts a non-regular file at the settings path, and isStill checks
  // afterwards that it is still of that kind.
  const struct {
    const char* what;
    std::function<bool()> make;
    bool (*isStill)(mode_t);
  } kinds[] = {
      {"named pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, [](mode_t m) { return S_ISFIFO(m); }},
      {"folder", [&] { return QDir().mkdir(path); }, [](mode_t m) { return S_ISDIR(m); }},
      {"link to a device", [&] { return QFile::link(QStringLiteral("/dev/null"), path); },
       [](mode_t m) { return S_ISCHR(m); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    ASSERT_TRUE(kind.make()) << std::strerror(errno);
    // Read in a thread of its own: a reader that waits on the pipe is let go
    // by a writer that opens and closes it, so the test ends either way.
    auto reading = std::async(std::launch::async, [] {
      SettingsTree t(QStringLiteral("App"));
      return std::make_pair(t.problems(), t.sections());
    });
    // Bounded: a reader that does not wait answers at once; one that waits
    // answers only when a writer opens and closes the pipe below.
    const bool answered = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // When the reader waits on the pipe, opening the pipe for writing and closing it releases the
    // reader. O_NONBLOCK keeps this open from waiting itself, and the open may fail when no reader
    // is there.
    if (!answered) {
      const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    // get is reached in both cases, so the worker thread has ended before the checks.
    const auto [problems, sections] = reading.get();
    EXPECT_TRUE(answered) << "the settings tree waited on its file";
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().startsWith(path)) << qPrintable(problems.front());
    EXPECT_TRUE(problems.front().contains(QStringLiteral("is not a regular file"))) << qPrintable(problems.front());
    EXPECT_TRUE(sections.isEmpty());

    // A tree made on the same path refuses writes and removals alike, and its error starts with
    // the path.
    SettingsTree t(QStringLiteral("App"));
    EXPECT_FALSE(t.setValue(QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("10")));
    EXPECT_TRUE(t.lastError().startsWith(path)) << qPrintable(t.lastError());
    EXPECT_FALSE(t.removeSection(QStringLiteral("Window")));
    struct stat info {};
    // lstat sees the link itself, so for a link stat is used instead and the check looks at the
    // device it points to.
    ASSERT_EQ(::lstat(native.constData(), &info), 0);
    if (S_ISLNK(info.st_mode)) {
      ASSERT_EQ(::stat(native.constData(), &info), 0);
    }
    EXPECT_TRUE(kind.isStill(info.st_mode)) << "written over";
    // The pipe and the link go with remove, and the folder needs rmdir; either way the path is
    // free for the next kind.
    ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
  }
}
