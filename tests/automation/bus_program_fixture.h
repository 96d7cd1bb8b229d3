#pragma once
// The fixture of the tests that drive the program on a session bus of their
// own against the simulated sensor unit.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <map>
#include <memory>
#include <optional>

#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/program_settings.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace vyk::test {

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The simulated unit on COM1, and the settings of a program that reads it
// every `refreshSeconds` and writes its data files into a folder of the test.
inline void startUnitWithDataFolder(std::unique_ptr<vyk::sim::SimulatedUnit>& unit, QString& dataFolder,
                                    std::optional<vyk::DataFilePaths>& files, int refreshSeconds) {
  QDir().mkpath(vyk::platform::portsFolder());
  unit = std::make_unique<vyk::sim::SimulatedUnit>((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
  ASSERT_TRUE(unit->start()) << unit->error();
  dataFolder = tempRoot() + QStringLiteral("/data");
  QDir().mkpath(dataFolder);
  QDir().mkpath(homeDir() + QStringLiteral("/Documents"));
  files = vyk::dataFilePaths(dataFolder, QStringLiteral("Vyk_SLD.dat"), nullptr);
  ASSERT_TRUE(files);
  ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, refreshSeconds));
}

// The program started by the bus for a client, reading a simulated unit on
// COM1 and writing its data files into a folder of the test.
struct BusProgramOnUnit : ::testing::Test {
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;
  std::unique_ptr<SessionBus> bus;
  QDBusConnection client{QString()};
  ObjectRef nimbrel;
  QString dataFolder;
  std::optional<vyk::DataFilePaths> files;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startUnitWithDataFolder(unit, dataFolder, files, 10));
    bus = std::make_unique<SessionBus>();
    ASSERT_TRUE(bus->ok());
    client = bus->connect(QStringLiteral("client"));
    ASSERT_NO_FATAL_FAILURE(beforeProgramStarts());
    installNimbrelActivation();
    nimbrel = createNimbrel(client);  // the bus starts the program
    ASSERT_TRUE(nimbrel);
    bus->ownerPid(client, kNimbrelBus);
  }
  // What a test changes in the unit's scenario or the settings before the
  // bus starts the program.
  virtual void beforeProgramStarts() {}
  void TearDown() override {
    nimbrel.reset();
    bus.reset();
    unit.reset();
  }

  // A vyk_automation process reading its calls from standard input.
  QProcess& startClient() {
    QProcess& p = bus->start(automationClient(), {kNimbrelBus, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForStarted(10000));
    return p;
  }
  // Sends the calls (one per line) and returns the line each printed: its
  // result, empty for a method without one.
  static QStringList ask(QProcess& p, const QStringList& calls) {
    p.write((calls.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit());
    QByteArray heard;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      heard += p.readAllStandardOutput();
      return heard.count('\n') >= calls.size();
    }, 30000)) << heard.constData() << p.readAllStandardError().constData();
    QStringList lines = QString::fromLocal8Bit(heard).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
  }

  bool running() { return get(*nimbrel, QStringLiteral("DeviceIsRunning")) == automation::Variant::fromBool(true); }
  // Waits for the next JSON status file (a new cycle's) and returns it. The
  // cycle writes the comma copy of the record after the JSON file: the wait
  // ends once that copy is of the same cycle too, so every file read after
  // it is this cycle's.
  QByteArray nextStatus(const QByteArray& previous, int ms = 30000) {
    QByteArray now;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      now = readFile(files->Json);
      if (now.isEmpty() || now == previous) return false;
      const QString record = json(now).value(QStringLiteral("slddata")).toString().left(vyk::kSldRecordLength);
      const QString comma = QString::fromLatin1(readFile(files->SldComma)).left(vyk::kSldRecordLength);
      return !record.isEmpty() && QString(comma).replace(QLatin1Char(','), QLatin1Char('.')) == record;
    }, ms)) << "no new status file with its comma copy of the record";
    return now;
  }
  static QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }
  double real(const char* member) { return get(*nimbrel, QString::fromLatin1(member)).r8(); }
  // Waits for every output of the next cycle (the files are written one
  // after the other) and checks that each says UNSAFE: the JSON file's
  // "safe" is 0 and the single-line records end with their two UNSAFE
  // fields (1: UNSAFE).
  void expectEveryOutputOfTheNextCycleUnsafe() {
    const QString outputs[] = {files->Json, files->Sld, files->SldExt, files->SldComma};
    std::map<QString, QByteArray> before;
    for (const QString& f : outputs) before[f] = readFile(f);
    for (const QString& f : outputs)
      EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(f) != before[f]; }, 30000)) << qPrintable(f) << " not written";
    const QByteArray next = readFile(files->Json);
    EXPECT_EQ(json(next).value(QStringLiteral("safe")).toInt(), 0) << next.constData();
    const QString sldExt = json(next).value(QStringLiteral("slddata")).toString();
    for (const QString& record : {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
                                  QString::fromLatin1(readFile(files->SldComma)), sldExt}) {
      ASSERT_GE(record.size(), vyk::kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(vyk::kSldRecordLength - 3, 3), QStringLiteral("1 1")) << qPrintable(record);
    }
  }
};

}  // namespace vyk::test
