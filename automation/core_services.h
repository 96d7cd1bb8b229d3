#pragma once
// The members' services over the station core: every core object the
// members act on is the core's, and the window, when there is one, adds what
// is about the window itself (null: the members that need a window fail).
//
// Qt Core only. Header only: it sits between the core, the automation class
// and the window, and needs no library of its own.

#include "automation/nimbrel_services.h"
#include "station/station_core.h"

namespace vyk::automation {

class CoreServices : public NimbrelServices {
 public:
  explicit CoreServices(StationCore& core, WindowAdaptor* window = nullptr) : core_(core), window_(window) {}

  Station& station() override { return core_.station(); }
  SettingsModel& settingsModel() override { return core_.settingsModel(); }
  const StationSettings& stationSettings() override { return core_.stationSettings(); }
  SafetyAlarms& alarms() override { return core_.alarms(); }
  StationOutputs& stationOutputs() override { return core_.outputs(); }
  StationCycle& cycle() override { return core_.cycle(); }
  RemoteReader& remoteReader() override { return core_.remoteReader(); }
  WindowAdaptor* window() override { return window_; }

 private:
  StationCore& core_;
  WindowAdaptor* window_;
};

}  // namespace vyk::automation
