// The registration of ClarityII.CloudSensorII in the settings of
// "Vyk_Automation": what it writes, and that removing it takes only the
// entries that point at this library.

#include <gtest/gtest.h>

#include "automation/bus_create_object.h"
#include "clarity_adapter/registration.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vyk::clarity;
using vyk::platform::SettingsTree;

namespace {

// Section that registration writes and unregistration deletes; both tests look it up by this exact
// name.
const QString kSection = QStringLiteral("ClarityII.CloudSensorII");

// Creates the parent directories and an empty file, then returns the path unchanged. The second
// test expects paths through ".." or a link to count as this library, and expects a missing file
// not to, so the library must really exist on disk. A failed open marks the test failed but still
// returns the path.
QString makeFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  return path;
}

}  // namespace

// Checks that registration writes exactly five keys, in this order, and that unregistration
// deletes the whole section.
TEST(ClarityRegistration, RegisterWritesTheClassWhereCreateObjectLooksAndUnregisterRemovesIt) {
  const QString library = makeFile(vyk::test::programDir() + QStringLiteral("/libVyk_ClarityIIEmulator.so"));
  QString error;
  ASSERT_TRUE(registerClass(library, &error)) << qPrintable(error);
  // Opens the tree under the application name that the create-object lookup uses, so the test
  // reads the place the lookup reads.
  SettingsTree tree(QString::fromLatin1(vyk::automation::kRegistrationApplication));
  EXPECT_EQ(tree.keys(kSection),
            QStringList({QStringLiteral("CLSID"), QStringLiteral("Library"), QStringLiteral("ThreadingModel"),
                         QStringLiteral("TypeLib"), QStringLiteral("Version")}));
  // The CLSID and TypeLib values are the same class and library identifiers that the type-library
  // test checks. "53.0" joins that test's major and minor version.
  EXPECT_EQ(tree.value(kSection, QStringLiteral("CLSID")), QStringLiteral("{5DD1B716-70D2-4343-9800-81B7F09780B9}"));
  EXPECT_EQ(tree.value(kSection, QStringLiteral("Library")), library);
  EXPECT_EQ(tree.value(kSection, QStringLiteral("ThreadingModel")), QStringLiteral("Apartment"));
  EXPECT_EQ(tree.value(kSection, QStringLiteral("TypeLib")), QStringLiteral("{2725B2A9-54C9-4030-941A-8F92C14FED2A}"));
  EXPECT_EQ(tree.value(kSection, QStringLiteral("Version")), QStringLiteral("53.0"));
  // With no error pointer, a second registration must still succeed.
  ASSERT_TRUE(registerClass(library)) << "registering again changes nothing";

  ASSERT_TRUE(unregisterClass(library, &error)) << qPrintable(error);
  // Unregistration writes through its own access to the settings, so this tree's view is stale
  // until it is reloaded.
  tree.reload();
  EXPECT_FALSE(tree.sections().contains(kSection));
  // Unregistering when the section is already gone still returns true.
  EXPECT_TRUE(unregisterClass(library)) << "nothing left to remove is no failure";
}

TEST(ClarityRegistration, UnregisterRemovesOnlyEntriesThatPointAtThisLibrary) {
  // Placed under bin/ so that one case can reach it through bin/../bin.
  const QString library = makeFile(vyk::test::programDir() + QStringLiteral("/bin/libVyk_ClarityIIEmulator.so"));
  // Same file name in another directory, so a match on file name alone would wrongly remove it.
  const QString otherCopy = makeFile(vyk::test::tempRoot() + QStringLiteral("/other/libVyk_ClarityIIEmulator.so"));
  // The link lets one case name the library through another path. Its result is not checked.
  QFile::link(library, vyk::test::tempRoot() + QStringLiteral("/link.so"));
  struct Case {
    const char* label;
    QString registered;  // the library a registration names
    bool removed;
  };
  // The first three paths lead to the same file and must be removed. A different copy and a path
  // with no file must stay.
  const Case cases[] = {
      {"this library", library, true},
      {"this library through ..", vyk::test::programDir() + QStringLiteral("/bin/../bin/libVyk_ClarityIIEmulator.so"), true},
      {"this library through a link", vyk::test::tempRoot() + QStringLiteral("/link.so"), true},
      {"another copy", otherCopy, false},
      {"a library that is gone", vyk::test::tempRoot() + QStringLiteral("/gone.so"), false},
  };
  // Each case writes fresh entries and removes the whole application at the end, so no case sees
  // another's sections.
  for (const Case& c : cases) {
    SettingsTree tree(QString::fromLatin1(vyk::automation::kRegistrationApplication));
    // kSection and Alias.Class both name c.registered. Other.Class always names the other copy.
    // This shows that removal goes by the Library value, not by section name.
    ASSERT_TRUE(tree.setValues({{kSection, QStringLiteral("Library"), c.registered},
                                {QStringLiteral("Other.Class"), QStringLiteral("Library"), otherCopy},
                                {QStringLiteral("Alias.Class"), QStringLiteral("Library"), c.registered}}));
    // Returns true even in cases where nothing is removed.
    ASSERT_TRUE(unregisterClass(library)) << c.label;
    tree.reload();
    EXPECT_EQ(tree.sections().contains(kSection), !c.removed) << c.label;
    EXPECT_EQ(tree.sections().contains(QStringLiteral("Alias.Class")), !c.removed) << c.label;
    EXPECT_TRUE(tree.sections().contains(QStringLiteral("Other.Class"))) << c.label;
    ASSERT_TRUE(tree.removeApplication());
  }
}
