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
  LinkSettings settings;
  QList<QPair<QString, qint32>> statuses;
  QStringList debugLines;
  QStringList traces;
  QList<ReplyEffect> effects;
  QList<QPair<qint32, qint32>> lamps;
  int beeps = 0;
  int conditionsUnknown = 0;
  int finishes = 0;
  int cycleBusyCleared = 0;
  int armed = 0;
  int disarmed = 0;
  bool timeoutArmed = false;
  int lastTimeoutMs = 0;
  int bufferLength = 0;
  int bufferLengthShown = 0;  // calls of ShowBufferLength
  mutable int settingsReads = 0;
  int humidityDerivedCleared = 0;
  std::function<void()> onFinish;

  LinkSettings CurrentLinkSettings() const override {
    ++settingsReads;
    return settings;
  }
  bool RecordOptionOn() const override { return settings.Recording; }
  void ShowStatus(const QString& text, qint32 colour) override { statuses.append({text, colour}); }
  void ShowLEDSensor(qint32 c0, qint32 c1) override { lamps.append({c0, c1}); }
  void ShowBufferLength(int length) override {
    bufferLength = length;
    ++bufferLengthShown;
  }
  void SOSTraza(const QString& text) override { traces << text; }
  void Record_DebugInfo(const QString& text) override { debugLines << text; }
  void MessageBeep(int) override { ++beeps; }
  void SetLinkConditionsUnknown() override { ++conditionsUnknown; }
  void ArmReplyTimeout(int ms) override {
    ++armed;
    timeoutArmed = true;
    lastTimeoutMs = ms;
  }
  void DisarmReplyTimeout() override {
    ++disarmed;
    timeoutArmed = false;
  }
  void FinishReadCycle() override {
    ++finishes;
    if (onFinish) onFinish();
  }
  void ClearCycleBusy() override { ++cycleBusyCleared; }
  void ClearHumidityDerivedValid() override { ++humidityDerivedCleared; }
  void ApplyReplyEffect(const ReplyEffect& e) override { effects << e; }

  QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last().first; }
  int count(ReplyEffect::Kind kind) const {
    int n = 0;
    for (const auto& e : effects) n += e.kind == kind;
    return n;
  }
};

}  // namespace vyk::test
