#pragma once
// A host of the read cycle for tests: every step the cycle calls is a
// function a test may give (steps.WriteRecordLine = ...); a step left empty
// does nothing and a setting left empty reads its default, so a test gives
// only what it watches. The host must outlive the cycle made on it.

#include <QString>
#include <functional>

#include "station/station.h"
#include "station/station_cycle.h"

namespace vyk::test {

// The steps, by the names the cycle's hosts give them.
struct CycleStepFunctions {
  std::function<LinkSettings()> linkSettings;
  std::function<bool()> RecordOptionOn;
  std::function<CycleSettings()> cycleSettings;
  std::function<const StationSettings&()> stationSettings;

  std::function<void()> UpdateSupplyVoltage, convertReadings, EvaluateSafety, CycleEndedUndecided, ControlRainHeater;
  std::function<void(GraphKind)> updateGraph;
  std::function<void(qint64 stampMs)> publishResult;
  std::function<void()> WriteRecordLine, WriteNetDataFile, WriteOutputFiles, endResult;

  std::function<void()> ReadMasterNetData;
  std::function<bool()> cancelMasterRead;
  std::function<bool(QString& status)> CheckScriptFiles;
  std::function<void()> ResetSafetyForStart, PublishStopped, StopCommAlarm, StopSafetyAlarm, DeleteSldDataFile,
      ClearReadingsDisplay;
  std::function<bool(QString& codes)> CheckStartFolders;
  std::function<void(bool append)> Record_Start;
  std::function<void(SafetyMagnitude)> SetSafetyUnknown;
  std::function<void(const ReplyEffect&)> applyReplyEffect;
  std::function<MasterAnswer(bool firstUse)> AskMasterInstallation;
  std::function<void(bool master)> SelectRole;
  std::function<void(platform::SerialPort& port)> RunFirstRunDialog;
  std::function<QString()> takeUpdateReport;
  std::function<void()> requestUnload;

  std::function<void(const QString&, qint32)> ShowStatus, ShowStatus2, ShowHeatingMessage;
  std::function<void(qint32 colour0, qint32 colour1)> ShowLEDSensor;
  std::function<void(int length)> ShowBufferLength;
  std::function<void(const QString&)> SOSTraza, Record_DebugInfo;
  std::function<void(int kind)> MessageBeep;
  std::function<void(CycleCounterLabels)> ShowCounters;
  std::function<void(double seconds)> ShowCycleDuration;
  std::function<void(CycleRunDisplay)> ShowRunState;
  std::function<void()> HideStopButton, UpdateMenus;
  std::function<void(CycleInitDisplay)> ShowInitState;
  std::function<void(const QString& text, const QString& title)> ShowMessage;
};

class CycleTestHost final : public CycleSettingsSource, public CycleEndSteps, public CycleRunSteps, public CycleDisplay {
 public:
  CycleStepFunctions steps;

  CycleHosts hosts() { return {*this, *this, *this, *this}; }

  LinkSettings linkSettings() const override { return steps.linkSettings ? steps.linkSettings() : LinkSettings{}; }
  bool RecordOptionOn() const override { return steps.RecordOptionOn && steps.RecordOptionOn(); }
  CycleSettings cycleSettings() const override { return steps.cycleSettings ? steps.cycleSettings() : CycleSettings{}; }
  const StationSettings& stationSettings() const override {
    static const StationSettings none;
    return steps.stationSettings ? steps.stationSettings() : none;
  }

  void UpdateSupplyVoltage() override { call(steps.UpdateSupplyVoltage); }
  void convertReadings() override { call(steps.convertReadings); }
  void EvaluateSafety() override { call(steps.EvaluateSafety); }
  void CycleEndedUndecided() override { call(steps.CycleEndedUndecided); }
  void ControlRainHeater() override { call(steps.ControlRainHeater); }
  void updateGraph(GraphKind kind) override { call(steps.updateGraph, kind); }
  void publishResult(qint64 stampMs) override { call(steps.publishResult, stampMs); }
  void WriteRecordLine() override { call(steps.WriteRecordLine); }
  void WriteNetDataFile() override { call(steps.WriteNetDataFile); }
  void WriteOutputFiles() override { call(steps.WriteOutputFiles); }
  void endResult() override { call(steps.endResult); }

  void ReadMasterNetData() override { call(steps.ReadMasterNetData); }
  bool cancelMasterRead() override { return steps.cancelMasterRead && steps.cancelMasterRead(); }
  bool CheckScriptFiles(QString& status) const override { return steps.CheckScriptFiles && steps.CheckScriptFiles(status); }
  void ResetSafetyForStart() override { call(steps.ResetSafetyForStart); }
  void PublishStopped() override { call(steps.PublishStopped); }
  void StopCommAlarm() override { call(steps.StopCommAlarm); }
  void StopSafetyAlarm() override { call(steps.StopSafetyAlarm); }
  void DeleteSldDataFile() override { call(steps.DeleteSldDataFile); }
  void ClearReadingsDisplay() override { call(steps.ClearReadingsDisplay); }
  bool CheckStartFolders(QString& codes) override { return steps.CheckStartFolders && steps.CheckStartFolders(codes); }
  void Record_Start(bool append) override { call(steps.Record_Start, append); }
  void SetSafetyUnknown(SafetyMagnitude m) override { call(steps.SetSafetyUnknown, m); }
  void applyReplyEffect(const ReplyEffect& effect) override { call(steps.applyReplyEffect, effect); }
  MasterAnswer AskMasterInstallation(bool firstUse) override {
    return steps.AskMasterInstallation ? steps.AskMasterInstallation(firstUse) : MasterAnswer::Cancel;
  }
  void SelectRole(bool master) override { call(steps.SelectRole, master); }
  void RunFirstRunDialog(platform::SerialPort& port) override { call(steps.RunFirstRunDialog, port); }
  QString takeUpdateReport() override { return steps.takeUpdateReport ? steps.takeUpdateReport() : QString(); }
  void requestUnload() override { call(steps.requestUnload); }

  void ShowStatus(const QString& text, qint32 colour) override { call(steps.ShowStatus, text, colour); }
  void ShowStatus2(const QString& text, qint32 colour) override { call(steps.ShowStatus2, text, colour); }
  void ShowHeatingMessage(const QString& text, qint32 colour) override { call(steps.ShowHeatingMessage, text, colour); }
  void ShowLEDSensor(qint32 colour0, qint32 colour1) override { call(steps.ShowLEDSensor, colour0, colour1); }
  void ShowBufferLength(int length) override { call(steps.ShowBufferLength, length); }
  void SOSTraza(const QString& text) override { call(steps.SOSTraza, text); }
  void Record_DebugInfo(const QString& text) override { call(steps.Record_DebugInfo, text); }
  void MessageBeep(int kind) override { call(steps.MessageBeep, kind); }
  void ShowCounters(CycleCounterLabels which) override { call(steps.ShowCounters, which); }
  void ShowCycleDuration(double seconds) override { call(steps.ShowCycleDuration, seconds); }
  void ShowRunState(CycleRunDisplay state) override { call(steps.ShowRunState, state); }
  void HideStopButton() override { call(steps.HideStopButton); }
  void UpdateMenus() override { call(steps.UpdateMenus); }
  void ShowInitState(CycleInitDisplay state) override { call(steps.ShowInitState, state); }
  void ShowMessage(const QString& text, const QString& title) override { call(steps.ShowMessage, text, title); }

 private:
  template <typename F, typename... A>
  static void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
  }
};

}  // namespace vyk::test
