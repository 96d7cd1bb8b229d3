// The role switch's control table, the lock of the running device, the
// record file name's characters and the unsafe-level implication.

#include <gtest/gtest.h>

#include <QSet>

#include "settings/role_layout.h"
#include "settings/settings_panel_rules.h"

// Lets gtest print QString values as quoted text in failure messages instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

// Returns the first change whose control name and kind both match, or nullptr; one control may
// appear with several kinds, such as SWRole(1) with Select and Enabled, so the kind is part of the
// match.
const ControlChange* find(const QList<ControlChange>& changes, const QString& control, ControlChange::Kind kind) {
  for (const ControlChange& c : changes)
    if (c.control == control && c.kind == kind) return &c;
  return nullptr;
}

TEST(RoleLayout, EachRoleSetsItsControls) {
  using K = ControlChange;
  struct Case {
    const char* control;
    K::Kind kind;
    bool masterFlag, remoteFlag;
    const char* masterText;
    const char* remoteText;
  };
  const Case cases[] = {
      {"COMPort", K::Visible, true, false, "", ""},
      {"ButtReload", K::Visible, false, false, "", ""},
      {"ButtCOMMTest", K::Visible, true, false, "", ""},
      {"PORTTimeout", K::Visible, true, false, "", ""},
      {"COMTimeout", K::Visible, false, true, "", ""},
      {"Label3(0)", K::Caption, false, false, "RS232", ""},
      {"Label3(3)", K::Visible, true, false, "", ""},
      {"Label8(25)", K::Caption, false, false, "Rain sensor heater control parameters", ""},
      {"Label3(8)", K::Caption, false, false, "High", ""},
      {"Label3(14)", K::Caption, false, false, "                    Heater", ""},
      {"Label3(16)", K::Caption, false, false, "Cycle", ""},
      {"Label3(34)", K::Caption, false, false, "Off value ", ""},
      {"HeatDelta(1)", K::Visible, true, false, "", ""},
      {"HeatOffValue", K::Visible, true, false, "", ""},
      {"SWRole(0)", K::Enabled, true, false, "", ""},
      {"SWRole(1)", K::Enabled, true, false, "", ""},
      {"Label8(18)", K::Caption, false, false, "Unknown condition due to RS232 errors", ""},
      {"Label8(22)", K::Caption, false, false, " RS232 errors", ""},
      {"UnknownRS232NoError", K::Visible, true, false, "", ""},
      {"Label9(4)", K::Caption, false, false, "", " Alarm  Comm"},
      {"AlarmCom", K::Visible, false, true, "", ""},
      {"AmbTempOffset", K::Enabled, true, false, "", ""},
      {"CloudAlarmDelay", K::Enabled, true, true, "", ""},
      {"SWAnemoModel(2)", K::Enabled, true, false, "", ""},
  };
  // roleLayoutChanges(true) gives the MASTER list and (false) the REMOTE list; each case is looked
  // up in both.
  const QList<ControlChange> master = roleLayoutChanges(true), remote = roleLayoutChanges(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const QString name = QString::fromLatin1(c.control);
    const ControlChange* m = find(master, name, c.kind);
    const ControlChange* r = find(remote, name, c.kind);
    // Each listed control must be set by both roles, so a switch of role always overwrites what
    // the other role set for it.
    ASSERT_TRUE(m && r);
    EXPECT_EQ(m->flag, c.masterFlag);
    EXPECT_EQ(r->flag, c.remoteFlag);
    // Text is compared for every kind, so Visible and Enabled changes carry empty text; Label9(4),
    // for example, gets an empty caption as MASTER and " Alarm  Comm" as REMOTE.
    EXPECT_EQ(m->text, QString::fromLatin1(c.masterText));
    EXPECT_EQ(r->text, QString::fromLatin1(c.remoteText));
  }
}

// REMOTE selects "Disabled" before locking both options; MASTER only unlocks
// them. The averaging window is hidden by REMOTE only.
TEST(RoleLayout, RelayModeAndAveragingWindow) {
  const QList<ControlChange> remote = roleLayoutChanges(false), master = roleLayoutChanges(true);
  // indexOf compares whole ControlChange values, so this finds only a Select of SWRole(1) with
  // flag true and empty text.
  const auto sel = remote.indexOf(ControlChange{QStringLiteral("SWRole(1)"), ControlChange::Select, true, {}});
  const auto lock = remote.indexOf(ControlChange{QStringLiteral("SWRole(1)"), ControlChange::Enabled, false, {}});
  ASSERT_GE(sel, 0);
  // With sel at 0 or more, a missing lock (index -1) also fails this check, so both the presence
  // and the order of the lock are tested.
  EXPECT_LT(sel, lock);
  for (const char* name : {"SWRole(0)", "SWRole(1)"})
    EXPECT_EQ(find(master, QString::fromLatin1(name), ControlChange::Select), nullptr);
  // These three controls get a Visible change only from the REMOTE list; the MASTER list leaves
  // them as they are.
  for (const char* name : {"CalcWindAvg", "Label13", "Label8(36)"}) {
    EXPECT_NE(find(remote, QString::fromLatin1(name), ControlChange::Visible), nullptr) << name;
    EXPECT_EQ(find(master, QString::fromLatin1(name), ControlChange::Visible), nullptr) << name;
  }
}

// Each control's Enabled flag must be enable AND its role column: AmbTempOffset as REMOTE after a
// stop gives true && false = false, and any control after a start gives false.
TEST(RoleLayout, SettingsLockInBothRoles) {
  struct Case {
    const char* control;
    bool masterOn, remoteOn;  // after a stop (enable true); a start locks all of them
  };
  const Case cases[] = {
      {"COMPort", true, true},        {"HeatOffValue", true, true},     {"ImageQuality(2)", true, true},
      {"UnKnownUnsafe", true, true},  {"NBRole(1)", true, true},        {"UnitsSpeed(3)", true, true},
      {"ButtNetPath", true, true},    {"CloudTempK7", true, true},      {"CalcWindAvg", true, true},
      {"CloudAlarmDelay", true, true}, {"AmbTempOffset", true, false},  {"IRTempOffset", true, false},
      {"SWAnemoModel(0)", true, false}, {"SWAnemoModel(2)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const QString name = QString::fromLatin1(c.control);
    // Both values of enable are run, so a start must lock every listed control whatever its
    // columns say.
    for (bool enable : {true, false}) {
      const QList<ControlChange> master = settingsEnabledChanges(enable, true);
      const QList<ControlChange> remote = settingsEnabledChanges(enable, false);
      const ControlChange* m = find(master, name, ControlChange::Enabled);
      const ControlChange* r = find(remote, name, ControlChange::Enabled);
      ASSERT_TRUE(m && r);
      EXPECT_EQ(m->flag, enable && c.masterOn);
      EXPECT_EQ(r->flag, enable && c.remoteOn);
    }
  }
  // The relay mode keeps what the role gave it in the REMOTE role.
  for (bool enable : {true, false}) {
    const QList<ControlChange> master = settingsEnabledChanges(enable, true);
    const QList<ControlChange> remote = settingsEnabledChanges(enable, false);
    // The REMOTE list has no Enabled change for SWRole(0), so it keeps the lock from the role
    // layout, while MASTER's SWRole(1) follows enable directly.
    EXPECT_EQ(find(remote, QStringLiteral("SWRole(0)"), ControlChange::Enabled), nullptr);
    ASSERT_NE(find(master, QStringLiteral("SWRole(1)"), ControlChange::Enabled), nullptr);
    EXPECT_EQ(find(master, QStringLiteral("SWRole(1)"), ControlChange::Enabled)->flag, enable);
  }
}

TEST(RoleLayout, Caption) {
  // The minor number is padded to two digits and the revision to three: 7, 3, 15 give v7.03.015
  // and 1, 12, 4 give v1.12.004.
  EXPECT_EQ(roleCaption(QStringLiteral("MASTER"), 7, 3, 15), QStringLiteral("Vyk_Nimbrel MASTER (v7.03.015)"));
  EXPECT_EQ(roleCaption(QStringLiteral("REMOTE"), 1, 12, 4), QStringLiteral("Vyk_Nimbrel REMOTE (v1.12.004)"));
}

// Letters, digits, underscore and key 8 (backspace) are accepted; space, dot, dash, both slashes
// and the non-ASCII code 0xE9 are refused.
TEST(SettingsPanelRules, RecordFileNameCharacters) {
  struct Case {
    int key;
    bool taken;
  };
  const Case keys[] = {{'A', true}, {'z', true}, {'0', true}, {'9', true}, {'_', true}, {8, true},
                       {' ', false}, {'.', false}, {'-', false}, {'/', false}, {'\\', false}, {0xE9, false}};
  for (const Case& c : keys) EXPECT_EQ(recordFileNameKeyAccepted(c.key), c.taken) << c.key;
  // Refused characters are dropped, not replaced: "../my night-log 2.csv" loses its dots, slash,
  // spaces and dash and becomes "mynightlog2csv", while an already valid name comes back
  // unchanged.
  EXPECT_EQ(recordFileNameFiltered(QStringLiteral("../my night-log 2.csv")), QStringLiteral("mynightlog2csv"));
  EXPECT_EQ(recordFileNameFiltered(QStringLiteral("Nimbrel_01")), QStringLiteral("Nimbrel_01"));
}

// Each triple holds the level 1 to 3 boxes as 0 clear, 1 ticked or 2 grey; only a value of exactly
// 1 in the second box forces the third to 1, and nothing is ever cleared.
TEST(SettingsPanelRules, UnsafeLevelImplication) {
  struct Case {
    UnsafeBoxValues in, out;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, 1, 1}},  // ticking level 2 ticks level 3
      {{0, 1, 1}, {0, 1, 1}},
      {{1, 0, 0}, {1, 0, 0}},  // level 1 implies nothing
      {{0, 0, 1}, {0, 0, 1}},  // unticking level 2 leaves level 3
      {{0, 2, 0}, {0, 2, 0}},  // a grey box is not ticked
  };
  // On failure the input triple is streamed as its three digits, for example 010 for the first
  // case.
  for (const Case& c : cases) EXPECT_EQ(unsafeBoxesImplied(c.in), c.out) << c.in[0] << c.in[1] << c.in[2];
}

}  // namespace
}  // namespace vyk
