// The settings rows through the main window: a first start with no stored
// settings puts every row's default into the row's control, and the close
// writes it back as that default.

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/settings_tree.h"
#include "settings/settings_tables.h"
#include "controls/vyk_get_number.h"
#include "window/form_outputs_snapshot.h"
#include "tests/support/main_window.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_env.h"

// Lets a failed comparison of two QString values print the text in quotes rather than raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

class SettingRowsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The C locale and point separators make the controls' numbers read and write with a point,
    // matching the defaults formatted with NumberSeparators::point() below.
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  }
  // Clears the override so later tests see the platform's own separators again.
  void TearDown() override { VykGetNumber::setSeparatorsOverrideForTests(std::nullopt); }
};

TEST_F(SettingRowsWindow, AFirstCloseWritesEveryRowsDefault) {
  QString documents;
  {
    auto form = test::loadedWindow();
    ASSERT_TRUE(form->settingsBinding().loadProblems().isEmpty()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
    documents = form->myDocumentsPath();
    // The close writes the settings; the window's scope ends before the settings tree is read
    // back.
    ASSERT_TRUE(form->Form_QueryUnload());
  }
  platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  int checked = 0;
  for (const SettingRow& row : settingRows()) {
    const SettingKey& k = row.key;
    // Rows flagged NeverWritten have nothing stored and are not counted.
    if (k.flags & SettingKey::NeverWritten) continue;
    SCOPED_TRACE(k.name().toStdString());
    const std::optional<QString> stored = tree.value(k.section, k.key);
    ASSERT_TRUE(stored.has_value());
    if (k.key == QLatin1String("Left") || k.key == QLatin1String("Top")) continue;  // centred on the screen
    // A parameter default stands for the documents folder, so the expected value is the path the
    // window reported.
    QString expected = k.defaultValue.isParameter() ? documents : k.defaultValue.text(NumberSeparators::point());
    // Fixed-width text is stored padded with spaces to 25 characters and cut if longer: "abc"
    // becomes "abc" and 22 spaces.
    if (k.kind == SettingKind::FixedText25) expected = expected.leftJustified(25, QLatin1Char(' '), true);
    // Options are stored as the words True or False, not as their default's text.
    if (k.kind == SettingKind::Option) expected = k.defaultValue.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    EXPECT_EQ(*stored, expected);
    ++checked;
  }
  // Makes sure the loop compared most rows, not just a few before skipping the rest.
  EXPECT_GT(checked, 300);
}

// The output snapshot copies the settings it quotes from their controls as
// they stand, those with a row and the keyless thresholds alike.
TEST_F(SettingRowsWindow, TheSnapshotQuotesTheLiveSettings) {
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  f.settingsPanel().setupDevice().CloudTempK3->setValue(7);
  f.settingsPanel().setupDevice().HeatTemp[1]->setValue(25);
  f.settingsPanel().setupDevice().HeatOffValue->setValue(12);
  f.settingsPanel().limits().PressureLimit[1]->setValue(1010);
  f.settingsPanel().limits().UnknowCloudGT->setValue(28);  // its rule copies it into CloudLimit(2)
  f.settingsPanel().limits().UnKnownUnsafe->setCheckState(Qt::Unchecked);
  f.settingsModel().setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), QStringLiteral("/data/sld"));
  f.outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("Sky.dat"));
  f.settingsModel().setValue(QStringLiteral("LblNetFileName.Caption"), QStringLiteral("Net.dat"));
  // The list is replaced and index 1 chosen, so the snapshot must take the current item's text,
  // COM2.
  f.settingsPanel().setupDevice().COMPort->clear();
  f.settingsPanel().setupDevice().COMPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
  f.settingsPanel().setupDevice().COMPort->setCurrentIndex(1);

  const OutputSnapshot s = currentOutputSnapshot(f);
  EXPECT_DOUBLE_EQ(s.CloudTempK[2], 7);
  EXPECT_DOUBLE_EQ(s.HeatTemp[1], 25);
  EXPECT_DOUBLE_EQ(s.HeatOffValue, 12);
  EXPECT_DOUBLE_EQ(s.PressureLimit[1], 1010);
  EXPECT_DOUBLE_EQ(s.UnknowCloudGT, 28);
  EXPECT_DOUBLE_EQ(s.CloudLimit[2], 28);
  // Not set by this test: 100 is the value the loaded window already holds.
  EXPECT_DOUBLE_EQ(s.HumidityLimit[2], 100);
  // An unchecked box is quoted as 0.
  EXPECT_EQ(s.UnKnownUnsafe, 0);
  EXPECT_EQ(s.PathNameCCDAP4, QStringLiteral("/data/sld"));
  EXPECT_EQ(s.FileNameCCDAP4, QStringLiteral("Sky.dat"));
  EXPECT_EQ(s.LblNetFileName, QStringLiteral("Net.dat"));
  EXPECT_EQ(s.COMPortText, QStringLiteral("COM2"));
}

}  // namespace
}  // namespace vyk
