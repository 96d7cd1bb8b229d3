#pragma once
// A station core without a window serving Nimbrel on a session bus of the
// test's own, with one client connection and one object made on it. A
// fixture sets its settings up, then calls serve(); calls on the bus leave
// this thread free, since it serves the core's side too.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "automation/bus_server.h"
#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "measure/background_sound_device.h"
#include "outputs/data_file_builder.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/wait_until.h"

namespace vyk::test {

inline const QString kNimbrelTyped = QStringLiteral("Vyk_Nimbrel._Nimbrel");

inline QByteArray readAllOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CoreOnBusFixture : ::testing::Test {
  // The bus answers within this thread's events; a guard against a hang.
  static constexpr int kCallGuardMs = 30000;

  QTemporaryDir folder;
  SessionBus bus;
  RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  SettingsModel settings;
  std::unique_ptr<StationCore> core;
  std::unique_ptr<automation::CoreServices> services;
  automation::BusClassServer* server = nullptr;
  QDBusConnection client{QStringLiteral("none")};
  QString object;
  std::optional<DataFilePaths> files;

  // The data files go to the test's folder; the core is made on the settings
  // as they stand (`prepare` may set its clocks) and serves the class; the
  // client makes its object.
  void serve(const std::function<void(StationCore&)>& prepare = {}) {
    settings.setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), folder.path());
    files = dataFilePaths(folder.path(), settings.text(QStringLiteral("FileNameCCDAP4.Text")), nullptr);
    ASSERT_TRUE(files);
    core = std::make_unique<StationCore>(settings, player);
    if (prepare) prepare(*core);
    services = std::make_unique<automation::CoreServices>(*core);
    QString error;
    server = automation::serveNimbrel(bus.connect(QStringLiteral("program")),
                                      [this]() -> automation::NimbrelServices* { return services.get(); }, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    client = bus.connect(QStringLiteral("client"));
    object = createOn(client);
    ASSERT_FALSE(object.isEmpty());
  }
  void TearDown() override {
    delete server;
    services.reset();
    core.reset();
  }

  QDBusMessage callOn(QDBusConnection& c, const QString& path, const QString& interface, const QString& member,
                      const QVariantList& args = {}) {
    const QDBusMessage reply = callWithoutBlocking(c, path, interface, member, args, kCallGuardMs);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(member) << ": " << qPrintable(reply.errorMessage());
    return reply;
  }
  QString createOn(QDBusConnection& c) { return createNimbrelWithoutBlocking(c, kCallGuardMs); }
  // A member of the client's object; its answer.
  QVariant call(const QString& member, const QVariantList& args = {}) {
    return callOn(client, object, kNimbrelTyped, member, args).arguments().value(0);
  }
  bool safe() { return call(QStringLiteral("Safe")).toBool(); }
};

}  // namespace vyk::test
