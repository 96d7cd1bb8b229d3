#pragma once
// What the device link reads of the settings and of the station's run state
// (measure/device_link.h). Plain values: whoever reads the settings for the
// link fills it without the link.

#include <QString>

namespace vyk {

// What the link reads of the settings and the station's state, asked afresh by
// each receive event that brings a block (the command it sends next takes
// the same reading) and at each other use.
struct LinkSettings {
  bool MasterRole = true;                                   // option NBRole(0)
  QString COMPort = QStringLiteral("COM1");                 // the chosen port list entry
  QString RS232Settings = QStringLiteral("9600,n,8,1");
  int PORTTimeout = 5;                                      // seconds
  bool IsRunning = false;
  int SWAnemoModel = 0;
  int CalcWindAvg = 1;
  QString UnitSpeedStr = QStringLiteral("K");
};

}  // namespace vyk
