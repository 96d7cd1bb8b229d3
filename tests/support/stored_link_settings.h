#pragma once
// The stored settings of a station that reads the simulated unit: written
// into the program's settings file before the load, read back after the
// close. The unit's pseudo-terminal is linked as COM<n> in the ports folder.
// No Qt Widgets.

#include <gtest/gtest.h>

#include <QString>

#include "platform/serial_port.h"
#include "settings/settings_store.h"

namespace vyk::test {

struct StoredLinkSettings {
  static QString portLink(int n) { return platform::portsFolder() + QStringLiteral("/COM%1").arg(n); }

  static void store(const char* section, const char* key, const QString& value) {
    SettingsStore s;
    ASSERT_TRUE(s.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), value)) << qPrintable(s.lastError());
  }
  static QString stored(const char* section, const char* key) {
    const SettingsStore s;
    return s.storedText(QString::fromLatin1(section), QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
  }

  // Short time-outs: one second per reply, two failures make Unknown.
  static constexpr int kQuickReplyTimeoutMs = 1000;
  static void storeQuickLink(int portIndex = 0) {
    store("Communication", "Port", QString::number(portIndex));
    store("Communication", "Timeout", QStringLiteral("1"));
    store("Communication", "RefreshPeriod", QStringLiteral("10"));
  }

  // The unit on a line at 57600 baud instead of the 9600 it is set up with,
  // for the tests whose subject is what a cycle's readings make (decision,
  // heater, outputs, graphs, settings while running) rather than the line: a
  // whole cycle then crosses the line in a sixth of the time. The tests of
  // the line itself (its exchanges and their timing, link failures, start
  // and stop) keep 9600. The budgets stay those of 9600, which a faster line
  // only undercuts.
  static void storeFastLine() { store("Communication", "RS232Setup", QStringLiteral("57600,n,8,1")); }

  // The quick link on COM<portIndex + 1>, the stored state of an installed
  // station and the recording start option: the device starts by itself once
  // the settings have loaded.
  static void storeStartsByItself(int portIndex = 0) {
    storeQuickLink(portIndex);
    store("Electrical", "Initiliazed", QStringLiteral("2"));
    store("Window", "AutoStartRecording", QStringLiteral("1"));
  }
};

}  // namespace vyk::test
