/*
 * Gives the device link a host whose callbacks only record what they are asked. Settings reads are
 * counted and answered from the public settings field, while status texts, lamp pairs, traces and
 * debug lines go into lists. The reply time-out keeps an armed flag and its last length, and reply
 * effects are stored in order. Tests set the public fields before driving a DeviceLink, then read
 * the counters, the lists and the lastStatus and count helpers.
 */
#pragma once
// A stand-in for the main window around the device link: it records what
// the link asks of the window.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "measure/device_link.h"

namespace vyk::test {

class FakeLinkHost : public DeviceLinkHost {
 public:
  // Each member of the host, next to what it records.
  LinkSettings settings;
  bool recording = false;  // option RecOption(0)
  // Mutable because currentLinkSettings is const; tests use the count to check that one receive
  // event reads the settings once.
  mutable int settingsReads = 0;
  LinkSettings currentLinkSettings() const override {
    ++settingsReads;
    return settings;
  }
  bool recordOptionOn() const override { return recording; }

  QList<QPair<QString, qint32>> statuses;
  void ShowStatus(const QString& text, qint32 colour) override { statuses.append({text, colour}); }
  QList<QPair<qint32, qint32>> lamps;
  void showLEDSensor(qint32 c0, qint32 c1) override { lamps.append({c0, c1}); }
  int bufferLength = 0;
  int bufferLengthShown = 0;  // calls of showBufferLength
  void showBufferLength(int length) override {
    bufferLength = length;
    ++bufferLengthShown;
  }
  QStringList traces;
  void SOSTraza(const QString& text) override { traces << text; }
  QStringList debugLines;
  void Record_DebugInfo(const QString& text) override { debugLines << text; }
  int beeps = 0;
  void MessageBeep(int) override { ++beeps; }
  int conditionsUnknown = 0;
  void setLinkConditionsUnknown() override { ++conditionsUnknown; }

  int armed = 0;
  int disarmed = 0;
  bool timeoutArmed = false;
  int lastTimeoutMs = 0;
  // timeoutArmed is the state tests check; armed and disarmed only count calls, so a disarm
  // followed by a new arm leaves the flag true.
  void armReplyTimeout(int ms) override {
    ++armed;
    timeoutArmed = true;
    lastTimeoutMs = ms;
  }
  void disarmReplyTimeout() override {
    ++disarmed;
    timeoutArmed = false;
  }

  int finishes = 0;
  // Optional hook run after the counter rises, so an event-loop test can count finished cycles as
  // they happen.
  std::function<void()> onFinish;
  void FinishReadCycle() override {
    ++finishes;
    if (onFinish) onFinish();
  }
  int cycleBusyCleared = 0;
  void clearCycleBusy() override { ++cycleBusyCleared; }
  int humidityDerivedCleared = 0;
  void clearHumidityDerivedValid() override { ++humidityDerivedCleared; }
  QList<ReplyEffect> effects;
  void applyReplyEffect(const ReplyEffect& e) override { effects << e; }

  // Gives an empty string before any status has been shown.
  QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last().first; }
  int count(ReplyEffect::Kind kind) const {
    int n = 0;
    for (const auto& e : effects) n += e.kind == kind;
    return n;
  }
};

}  // namespace vyk::test
