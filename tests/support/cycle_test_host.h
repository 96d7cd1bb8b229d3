#pragma once
// A host of the read cycle for tests: every step the cycle calls, and every
// display and question it puts to the window, is a function a test may give
// (steps.WriteRecordLine = ...); a step left empty does nothing and a setting
// left empty reads its default, so a test gives only what it watches. The
// host must outlive the cycle made on it.

#include <QString>
#include <functional>
#include <optional>

#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_cycle.h"
#include "station/station_screen.h"

namespace vyk::test {

// The steps, by the names the cycle's hosts, the view and the operator give
// them (the safety module's steps by the system's procedure names).
struct CycleStepFunctions {
  std::function<LinkSettings()> linkSettings;
  std::function<CycleSettings()> cycleSettings;
  std::function<const StationSettings&()> stationSettings;

  std::function<void()> UpdateSupplyVoltage, ConvertReadings, EvaluateSafety, CycleEndedUndecided, ControlRainHeater;
  std::function<void(GraphKind)> UpdateGraph;

  std::function<bool()> recordOptionOn;
  std::function<void(const QString&)> Record_DebugInfo;
  std::function<void(bool append)> Record_Start;
  std::function<bool(QString& codes)> CheckRecordFolder;
  std::function<void(qint64 stampMs)> PublishResult;
  std::function<void()> DeleteSldDataFile, WriteRecordLine, WriteNetDataFile, WriteOutputFiles, EndResult;

  std::function<bool(QString& status)> CheckScriptFiles;
  std::function<void()> ResetSafetyForStart, PublishStopped, StartCommAlarm, StopCommAlarm, StopSafetyAlarm, ClearReadingsDisplay;
  std::function<bool(QString& codes)> CheckImageFolder;
  std::function<void(SafetyMagnitude)> SetSafetyUnknown;
  std::function<void(const ReplyEffect&)> applyReplyEffect;

  std::function<void(const QString&, qint32)> ShowStatus, ShowStatus2, ShowHeatingMessage;
  std::function<void(qint32 colour0, qint32 colour1)> showLEDSensor;
  std::function<void(int length)> showBufferLength;
  std::function<void(const QString&)> SOSTraza;
  std::function<void(int kind)> MessageBeep;
  std::function<void(CycleCounterLabels)> showCounters;
  std::function<void(double seconds)> showCycleDuration;
  std::function<void(CycleRunDisplay)> showRunState;
  std::function<void()> hideStopButton, UpdateMenus;
  std::function<void(CycleInitDisplay)> showInitState;

  std::function<MasterAnswer(bool firstUse)> askMasterInstallation;
  std::function<void(bool master)> showRole;
  std::function<void(platform::SerialPort& port)> runFirstRunDialog;
  std::function<void(const QString& text, const QString& title)> ShowMessage;
  std::function<void()> closeProgram;
};

class CycleTestHost final : public CycleSettingsSource,
                            public CycleReadingSteps,
                            public CycleGraphSteps,
                            public CycleOutputs,
                            public SafetySteps,
                            public StationView,
                            public StationPainter,
                            public StationOperator {
 public:
  CycleStepFunctions steps;
  // The settings model that stores the role and the update report, and the
  // level colours the screen keeps the bars in.
  SettingsModel model;
  // The cycle's clocks (the system's until a test sets them).
  StationClock clock;

  // The hosts of a cycle on `station`: what it shows and asks comes here
  // through the screen on that station.
  CycleHosts hosts(Station& station) {
    station_ = &station;
    return {*this, model, *this, *this, *this, *this, screen(station), clock};
  }
  // The screen on `station` (made at the first call) with this host as its
  // view and operator.
  StationScreen& screen(Station& station) {
    if (!screen_) {
      screen_.emplace(station, model);
      screen_->setView(this);
      screen_->setPainter(this);
      screen_->setOperator(this);
    }
    return *screen_;
  }

  LinkSettings linkSettings() const override { return steps.linkSettings ? steps.linkSettings() : LinkSettings{}; }
  CycleSettings cycleSettings() const override { return steps.cycleSettings ? steps.cycleSettings() : CycleSettings{}; }
  const StationSettings& stationSettings() const override {
    static const StationSettings none;
    return steps.stationSettings ? steps.stationSettings() : none;
  }
  // The role and the update report live in `model`, as the program's do.
  void chooseRole(bool master) override {
    model.setValue(master ? Setting::NBRole_0 : Setting::NBRole_1, true);
    model.setValue(master ? Setting::NBRole_1 : Setting::NBRole_0, false);
  }
  QString takeUpdateReport() override {
    const QString report = model.text(Setting::LastUpdateMessage);
    model.setValue(Setting::LastUpdateMessage, QString());
    return report;
  }
  // Stored in `model`, and kept by the station as the program's core keeps
  // it.
  void setDeviceInitialized(qint32 state) override {
    model.setValue(Setting::DeviceInitialized, state);
    if (station_) station_->setDeviceInitialized(state);
  }

  void UpdateSupplyVoltage() override { call(steps.UpdateSupplyVoltage); }
  void runConversions() override { call(steps.ConvertReadings); }
  bool applyReplyStep(const ReplyEffect& effect) override {
    call(steps.applyReplyEffect, effect);
    return true;
  }
  void UpdateGraph(GraphKind kind) override { call(steps.UpdateGraph, kind); }
  bool checkImageFolder(QString& codes) override { return steps.CheckImageFolder && steps.CheckImageFolder(codes); }

  bool recordingOn() const override { return steps.recordOptionOn && steps.recordOptionOn(); }
  void Record_DebugInfo(const QString& text) override { call(steps.Record_DebugInfo, text); }
  void Record_Start(bool append) override { call(steps.Record_Start, append); }
  void deleteDataFilesOfLastRun() override { call(steps.DeleteSldDataFile); }
  bool checkRecordFolder(QString& codes) override { return steps.CheckRecordFolder && steps.CheckRecordFolder(codes); }
  void publishCycleResult(qint64 stampMs) override { call(steps.PublishResult, stampMs); }
  void WriteRecordLine() override { call(steps.WriteRecordLine); }
  void WriteNetDataFile() override { call(steps.WriteNetDataFile); }
  void WriteOutputFiles() override { call(steps.WriteOutputFiles); }
  void endCycle() override { call(steps.EndResult); }

  bool CheckScriptFiles(QString& status) const override { return steps.CheckScriptFiles && steps.CheckScriptFiles(status); }
  void ClearReadingsDisplay() override { call(steps.ClearReadingsDisplay); }

  SafetyEvaluation evaluate() override {
    call(steps.EvaluateSafety);
    return {};
  }
  void cycleEndedUndecided() override { call(steps.CycleEndedUndecided); }
  void ControlRainHeater() override { call(steps.ControlRainHeater); }
  void publishStopped() override { call(steps.PublishStopped); }
  void resetForStart() override { call(steps.ResetSafetyForStart); }
  void stopSafetyAlarm() override { call(steps.StopSafetyAlarm); }
  void startCommAlarm() override { call(steps.StartCommAlarm); }
  void stopCommAlarm() override { call(steps.StopCommAlarm); }
  void setSafetyUnknown(SafetyMagnitude m) override { call(steps.SetSafetyUnknown, m); }

  // What the screen paints of the lines it keeps.
  void paintStatus(const QString& text, qint32 colour) override { call(steps.ShowStatus, text, colour); }
  void paintStatus2(const QString& text, qint32 colour) override { call(steps.ShowStatus2, text, colour); }
  void paintHeaterLine(const QString& text, qint32 colour) override { call(steps.ShowHeatingMessage, text, colour); }
  void showLEDSensor(qint32 colour0, qint32 colour1) override { call(steps.showLEDSensor, colour0, colour1); }
  void showBufferLength(int length) override { call(steps.showBufferLength, length); }
  void SOSTraza(const QString& text) override { call(steps.SOSTraza, text); }
  void MessageBeep(int kind) override { call(steps.MessageBeep, kind); }
  void showCounters(CycleCounterLabels which) override { call(steps.showCounters, which); }
  void showCycleDuration(double seconds) override { call(steps.showCycleDuration, seconds); }
  void showRunState(CycleRunDisplay state) override { call(steps.showRunState, state); }
  void hideStopButton() override { call(steps.hideStopButton); }
  void UpdateMenus() override { call(steps.UpdateMenus); }
  void showInitState(CycleInitDisplay state) override { call(steps.showInitState, state); }

  MasterAnswer askMasterInstallation(bool firstUse) override {
    return steps.askMasterInstallation ? steps.askMasterInstallation(firstUse) : MasterAnswer::Cancel;
  }
  void showRole(bool master) override { call(steps.showRole, master); }
  void runFirstRunDialog(platform::SerialPort& port) override { call(steps.runFirstRunDialog, port); }
  void ShowMessage(const QString& text, const QString& title) override { call(steps.ShowMessage, text, title); }
  void closeProgram(int) override { call(steps.closeProgram); }

 private:
  template <typename F, typename... A>
  static void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
  }

  std::optional<StationScreen> screen_;
  Station* station_ = nullptr;  // the station of hosts()
};

}  // namespace vyk::test
