// The dialogs that report back to the window that opens them, each with a
// host of the test's own and no main window: what each takes from its Host,
// what it reports through it and when, and that a host without callbacks is
// left alone.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <utility>

#include "controls/panel_controls.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_initial_form.h"
#include "dialogs/vyk_sound_form.h"
#include "dialogs/vyk_temp_factor_graph.h"
#include "platform/serial_port.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/test_env.h"

using namespace vyk;

namespace {

TEST(DialogHosts, InitialFormReportsInitializeAndCancelOnly) {
  platform::SerialPort port;
  std::optional<std::pair<int, QString>> initialized;
  int cancels = 0;
  // The Host is built once and reused by all three dialogs below, so `initialized` and `cancels`
  // carry over from block to block, and each check counts what every dialog so far has reported.
  const VykInitialForm::Host host{nullptr, QStringLiteral("/srv/shared"),
                                  [&](int index, const QString& folder) { initialized.emplace(index, folder); },
                                  [&] { ++cancels; }};
  {
    VykInitialForm d(host, port);
    EXPECT_EQ(d.LBLPath->text(), QStringLiteral("/srv/shared"));
    d.close();  // the close box reports nothing
  }
  // Each dialog lives in its own block, so these checks run after it is destroyed: neither closing
  // nor destroying it may report an initialize or a cancel.
  EXPECT_FALSE(initialized);
  EXPECT_EQ(cancels, 0);
  {
    VykInitialForm d(host, port);
    d.ButtCancel->click();
  }
  EXPECT_FALSE(initialized);
  EXPECT_EQ(cancels, 1);
  {
    VykInitialForm d(host, port);
    // The reported value is the combo index unchanged: index 6 is chosen and the pair below
    // expects 6.
    d.COMPort->setCurrentIndex(6);
    d.ButtOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(initialized);
  EXPECT_EQ(*initialized, std::make_pair(6, QStringLiteral("/srv/shared")));
  // Still one: OK reports only the initialize, never a cancel as well.
  EXPECT_EQ(cancels, 1);

  // A default Host has no callbacks; OK must still accept the dialog and pass over the unset
  // callbacks instead of calling them.
  VykInitialForm bare(VykInitialForm::Host{}, port);
  bare.ButtOK->click();
  EXPECT_EQ(bare.result(), QDialog::Accepted);
}

TEST(DialogHosts, TempFactorGraphHandsOverTheEditedFactorsOnAcceptOnly) {
  VykTempFactorGraph::Host host;
  // Seven factors and their seven display strings; the dialog takes the numbers into its
  // CloudTempK fields and the strings into its LblK labels, position by position.
  host.inUse = {20, -10, 5, 50, 120, 3, 7};
  host.inUseText = {"20", "-10", "5", "50", "120", "3", "7"};
  std::optional<CloudTempFactors> accepted;
  host.accept = [&](const CloudTempFactors& f) { accepted = f; };
  {
    VykTempFactorGraph d(host);
    // Position 4 is the fifth factor given, 120.
    EXPECT_EQ(d.CloudTempK[4]->Value(), 120);
    EXPECT_EQ(d.LblK[1]->text(), QStringLiteral("-10"));
    // The edit is made before Cancel, so an empty `accepted` afterwards shows Cancel discards
    // edits rather than handing them over.
    d.CloudTempK[0]->setValue(25);
    d.ButtCancel->click();
  }
  EXPECT_FALSE(accepted);
  {
    VykTempFactorGraph d(host);
    // A new dialog starts again from the host's values, so only the first factor differs from them
    // when OK is pressed.
    d.CloudTempK[0]->setValue(25);
    d.ButtOK->click();
  }
  ASSERT_TRUE(accepted);
  const CloudTempFactors& f = *accepted;
  // K1 to K7 are compared in order against positions 0 to 6: only K1 changed, from 20 to 25.
  EXPECT_EQ((std::array<double, 7>{f.K1, f.K2, f.K3, f.K4, f.K5, f.K6, f.K7}),
            (std::array<double, 7>{25, -10, 5, 50, 120, 3, 7}));

  VykTempFactorGraph bare{VykTempFactorGraph::Host{}};
  bare.ButtOK->click();
  EXPECT_EQ(bare.result(), QDialog::Accepted);
}

TEST(DialogHosts, SoundFormReportsTheAlarmWindowTheFolderAndThePictures) {
  const QString sounds = QDir(test::tempRoot()).filePath(QStringLiteral("sounds"));
  ASSERT_TRUE(QDir().mkpath(sounds));
  // An empty file is enough here; it only has to exist under the folder.
  QFile bell(QDir(sounds).filePath(QStringLiteral("bell.wav")));
  ASSERT_TRUE(bell.open(QIODevice::WriteOnly));
  bell.close();
  test::RecordingSoundDevice player;
  TaggedCheckBox box;
  QStringList calls;
  VykSoundForm::Host host;
  host.lastMusicDir = sounds;
  // Each callback appends one line to `calls`, so the order of the dialog's reports is checked as
  // well as their content.
  host.setAlarmWindowOn = [&](bool open) { calls << QStringLiteral("window %1").arg(open ? 1 : 0); };
  host.setLastMusicDir = [&](const QString& folder) { calls << QStringLiteral("folder ") + folder; };
  host.SetAlarmIcons = [&](TaggedCheckBox* b, bool on) {
    // The first digit is 1 only when the box handed over is the test's own `box`.
    calls << QStringLiteral("icons %1 %2").arg(b == &box ? 1 : 0).arg(on ? 1 : 0);
  };
  {
    VykSoundForm d(host, player);
    d.Def_Label(&box);
    EXPECT_EQ(d.Dir1Path(), QDir::cleanPath(sounds));  // from lastMusicDir: the box has no reference
    // The alarm window is reported open as the dialog is built, before any button is used.
    EXPECT_EQ(calls, QStringList{QStringLiteral("window 1")});
    d.ButtCancel->click();
  }
  // Cancel adds only the closing of the alarm window: no folder and no pictures.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("window 1"), QStringLiteral("window 0")}));
  calls.clear();
  {
    VykSoundForm d(host, player);
    d.Def_Label(&box);
    d.FileName->setText(QDir(sounds).filePath(QStringLiteral("bell.wav")));
    d.ButtOK->click();
  }
  // On OK the folder is reported cleaned, then the pictures for this box are turned on, and the
  // alarm window is closed last.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("window 1"), QStringLiteral("folder ") + QDir::cleanPath(sounds),
                                QStringLiteral("icons 1 1"), QStringLiteral("window 0")}));
  // No "|repeat" suffix, because Play Continuously was left unticked.
  EXPECT_EQ(box.Tag, QDir(sounds).filePath(QStringLiteral("bell.wav")));

  VykSoundForm bare(VykSoundForm::Host{}, player);
  bare.Def_Label(&box);
  bare.ButtOK->click();
  EXPECT_EQ(bare.result(), QDialog::Accepted);
}

}  // namespace
