// Classes registered in the settings of "Vyk_Automation" are loaded in
// process: CreateObject and the vyk_automation client find the library by
// its ProgID, and a bad registration is a clear failure.

#include <gtest/gtest.h>

#include <QProcess>

#include "automation/bus_create_object.h"
#include "automation/member_table.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"

using namespace vyk::automation;

namespace {
const QString kProgId = QStringLiteral("Vyk_Test.Echo");

// Writes the class id and the library path under the ProgID's key in one setValues call, so each
// registration replaces the last one's library.
void registerEcho(const QString& library) {
  vyk::platform::SettingsTree tree(QString::fromLatin1(kRegistrationApplication));
  ASSERT_TRUE(tree.setValues({{kProgId, QString::fromLatin1(kRegistrationClassId),
                               QStringLiteral("{6A3F0C1E-2B7D-4E59-9C1A-0F5E2D4B7A11}")},
                              {kProgId, QString::fromLatin1(kRegistrationLibrary), library}}));
}
}  // namespace

TEST(InProcessClass, CreateObjectLoadsTheRegisteredLibrary) {
  registerEcho(QStringLiteral(VYK_SAMPLE_CLASS_LIBRARY));
  const Result<DispatchInterface*> made = CreateObject(kProgId, QDBusConnection(QString()));
  ASSERT_TRUE(made.ok()) << qPrintable(made.error().text());
  DispatchInterface& o = *made.value();
  const auto ids = o.GetIDsOfNames({QStringLiteral("echo")});
  ASSERT_TRUE(ids.ok());
  // Invokes the member found by name as a method with one string argument; the echo gives it back
  // unchanged.
  EXPECT_EQ(o.Invoke(ids.value().front(), invoke_flags::Method, {Variant::fromBStr(QStringLiteral("hi"))}).value(),
            Variant::fromBStr(QStringLiteral("hi")));
  // Drops the reference that CreateObject handed back.
  o.Release();

  QProcess client;
  // Each argument after the ProgID is one call: the assignment prints no line, the read of Count
  // prints 42 after 41.5 was stored, and the quoted argument keeps its comma rather than being
  // split in two.
  client.start(vyk::test::binDir() + QStringLiteral("/vyk_automation"),
               {kProgId, QStringLiteral("Count=41.5"), QStringLiteral("Count"), QStringLiteral("Echo(\"a, b\")")});
  ASSERT_TRUE(client.waitForFinished(10000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().constData();
  EXPECT_EQ(client.readAllStandardOutput(), QByteArray("42\na, b\n"));
}

TEST(InProcessClass, ABadRegistrationIsAClearFailure) {
  struct Case {
    QString library;
    const char* says;
  };
  // A relative path is refused before any load is tried; an absolute path to a file that does not
  // exist fails at the load itself.
  const Case cases[] = {
      {QStringLiteral("libEcho.so"), "not an absolute path"},
      {vyk::test::tempRoot() + QStringLiteral("/missing.so"), "cannot load"},
  };
  for (const Case& c : cases) {
    registerEcho(c.library);
    const Result<DispatchInterface*> made = CreateObject(kProgId, QDBusConnection(QString()));
    ASSERT_FALSE(made.ok()) << qPrintable(c.library);
    EXPECT_TRUE(made.error().description.contains(QLatin1String(c.says))) << qPrintable(made.error().text());
  }
}
