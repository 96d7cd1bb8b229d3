// The main window's record file and data files: what the window's values
// become on the disk, the record controls, and the status codes when a folder
// goes away while it runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <memory>

#include "outputs/data_file_builder.h"
#include "outputs/data_file_columns.h"
#include "platform/settings_tree.h"
#include "window/cycle_view.h"
#include "window/form_outputs_snapshot.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/loaded_window.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/test_env.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// The same reordered table as the record builder's golden files.
DataFileColumnTable editedColumns() {
  // The edits start from the default table, so each one acts on a known row. Swapping rows 1 and
  // 23 moves a column, which changes the order of both the header and the values.
  DataFileColumnTable t = defaultDataFileColumns();
  std::swap(t[1], t[23]);
  // The new name goes through fitDataFileColumnName, so the leading blanks and the length are
  // whatever that function makes of them; the golden files hold its result.
  t[2].Name = fitDataFileColumnName(QStringLiteral("  Uhrzeit"));
  // Seven rows are switched off, so their columns must be absent from the header line and from
  // every data line.
  for (int row : {3, 4, 5, 13, 18, 20, 21}) t[size_t(row)].Enabled = false;
  // Row 24 gets code 99 and a new name, so the record must follow the table's code and name rather
  // than the defaults for that row.
  t[24].Code = 99;
  t[24].Name = fitDataFileColumnName(QStringLiteral("Spare"));
  return t;
}

// This wall time is injected in SetUp. The timestamps in the golden files and in the debug line
// come from it; for example, the 250 ms part shows as "14:05:09.25".
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 5, 9, 250));

// The window's own decision from the levels in place, as the cycle makes it,
// without its debug lines in the record.
void decide(VykNimbrelForm& f) {
  // The debug box is remembered and unticked only for the evaluation, then restored. While
  // recording with debug ticked, the decision's own debug lines would otherwise land in the record
  // between the reading lines.
  const bool debug = f.outputsView().setupNetwork().chkDebug->isChecked();
  f.outputsView().setupNetwork().chkDebug->setChecked(false);
  f.core().alarms().evaluate();
  f.outputsView().setupNetwork().chkDebug->setChecked(debug);
}

// The sample reading of the outputs golden files, put into the window: a
// MASTER reading, all sensors present, dry, clear, SAFE. The REMOTE transfer
// error flag is set so that the good-data age is 1000 by definition.
void fillClear(VykNimbrelForm& f) {
  // The readings go straight into the station state, with no device involved, so the file formats
  // are checked against fixed numbers. For example, Value_Cloud -18.26 appears as -18.3 in the
  // JSON file and as " -18,3 " in the comma file.
  ReadingValues& r = f.core().station().readings;
  r.Value_Cloud = -18.26;
  r.Value_CloudRaw = -21.4375;
  r.Value_CloudTemp = 8.75;
  r.Value_Temp = 7.94;
  r.Value_Rain = 2710.6;
  r.Value_RainTemp = 14.2;
  r.Value_Day = 2004.4;
  r.Value_DewPointT = 2.95;
  r.Value_Cycle = 3.5;
  r.SupplyVoltage = 12.1;
  ReplyState& u = f.core().station().unit;
  u.Value_RainHeat = 0.35;
  u.Value_Wind = 12.25;
  u.Value_Gust = 20.5;
  u.Value_HumidityRel = 71.46;
  u.Value_HumSensTemp = 8.1;
  u.Value_AbsPressure = 948.625;
  u.Value_RelPressure = 1013.2;
  u.Value_Switch = 1;
  u.SerialNo = QStringLiteral("1234");
  // Firmware 5, 8 and 9 with serial "1234" come out in the JSON info line as "Serial: 1234, FW:
  // 5.89".
  u.FirmwareMajor = 5;
  u.FirmwareMinor = 8;
  u.FirmwarePatch = 9;
  u.HumiditySensorState = 1;
  u.PressureSensorState = 1;
  u.LightIsFrequency = false;
  ConditionLevels& c = f.core().station().conditions;
  c.Vyk_CloudCondition = c.Vyk_RainCondition = c.Vyk_DayCondition = c.Vyk_WindCondition = 1;
  c.Vyk_HumidityCondition = c.Vyk_PressureCondition = 2;
  // Every safety value 1, SAFE: no level is ticked unsafe.
  for (CheckTriple* boxes : {&f.settingsPanel().unsafe().CheckCloud, &f.settingsPanel().unsafe().CheckRain, &f.settingsPanel().unsafe().CheckWind, &f.settingsPanel().unsafe().CheckDay, &f.settingsPanel().unsafe().CheckHumidity, &f.settingsPanel().unsafe().CheckPressure})
    for (QCheckBox* box : *boxes) box->setChecked(false);
  // With a safety delay of 0, the decision below takes effect in this single evaluation instead of
  // waiting.
  f.settingsPanel().unsafe().SafeDelayVal->setValue(0);
  // A running device after a good cycle: the files say SAFE only with such a
  // cycle behind it.
  f.core().station().run.IsRunning = true;
  // The error count is 0 and the alarms are reset before decide, so the decision sees a clean
  // first cycle. The counts of 2 set at the end come after the decision and only reach the files.
  f.core().station().cycle.RS232ErrorCount = 0;
  f.core().alarms().resetForStart();
  decide(f);
  // This flag is set only after decide, so the evaluation above runs without it.
  f.core().station().run.XFERFileErr = true;
  const char* cloud[] = {"Clear", "Cloudy", "Overcast"};
  const char* rain[] = {"Dry", "Wet", "Rain"};
  const char* day[] = {"Dark", "Light", "Very Light"};
  const char* wind[] = {"Calm", "Windy", "Very Windy"};
  // The captions of levels 0 to 2 are written into the settings model, so the files carry these
  // fixed words whatever the settings held before.
  for (int i = 0; i < 3; ++i) {
    f.settingsModel().setValue(QStringLiteral("ColorCloud(%1).Caption").arg(i), QString::fromLatin1(cloud[i]));
    f.settingsModel().setValue(QStringLiteral("ColorRain(%1).Caption").arg(i), QString::fromLatin1(rain[i]));
    f.settingsModel().setValue(QStringLiteral("ColorDay(%1).Caption").arg(i), QString::fromLatin1(day[i]));
    f.settingsModel().setValue(QStringLiteral("ColorWind(%1).Caption").arg(i), QString::fromLatin1(wind[i]));
  }
  // The heater text has blanks on both sides; the golden files fix how the outputs treat that
  // padding.
  f.core().station().showHeaterStatus(QStringLiteral("  Normal  "), 0);
  f.core().station().cycle.RS232ErrorCount = 2;
  f.core().station().counters.RS232ErrorTotal = 2;
}

// Rain, UNSAFE, a sky temperature too wide for its field and a sky-quality
// light reading.
void fillWet(VykNimbrelForm& f) {
  // Everything not set below keeps the clear reading's value, so the wet golden line differs only
  // in these fields.
  fillClear(f);
  f.core().station().conditions.Vyk_RainCondition = 3;
  f.core().station().conditions.Vyk_CloudCondition = 3;
  // Rain and cloud safety values 2, UNSAFE.
  f.settingsPanel().unsafe().CheckRain[2]->setChecked(true);
  f.settingsPanel().unsafe().CheckCloud[2]->setChecked(true);
  // The second decision runs after the rain and cloud boxes are ticked, so UNSAFE is in place. The
  // readings changed after it do not take part in that decision.
  decide(f);
  // -1234.56 is wider than the sky field, which checks how an overflowing value is written.
  f.core().station().readings.Value_Cloud = -1234.56;
  f.core().station().unit.Value_RainHeat = 0.6;
  f.core().station().unit.LightIsFrequency = true;
  f.core().station().readings.Value_Day = 21.5;
  f.core().station().unit.Value_Switch = 2;
  // A negative rain reading shows how the files write a value below zero.
  f.core().station().readings.Value_Rain = -0.5;
  f.core().station().cycle.RS232ErrorCount = 17;
  f.core().station().counters.RS232ErrorTotal = 17;
}

// Each test gets a fresh window with the default column table, empty record and data folders under
// the test's temporary root, a frozen wall clock, and the clear reading.
class FormOutputs : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<VykNimbrelForm>();
    // The default table is set explicitly so each test starts from a known column layout.
    form->program().DataFileColumns = defaultDataFileColumns();
    recordDir = tempRoot() + QStringLiteral("/records");
    dataDir = tempRoot() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    // The record folder goes in through the settings model caption key. Together with the name
    // "night" below, the record lands at night.csv, as recordPath expects.
    form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), recordDir);
    form->outputsView().setupNetwork().FileName->setText(QStringLiteral("night"));
    // A save count of 1 writes every reading unless a test changes it.
    form->outputsView().setupNetwork().SaveFreq->setValue(1);
    form->settingsModel().setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), dataDir);
    // The other data files (Vyk_SLDs.dat, CS-Vyk_SLD.dat, vyk_json.dat, DebugData.txt) are
    // expected in this same folder.
    form->outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("Vyk_SLD.dat"));
    // Role 0 is the MASTER role of the golden files; the record test switches to role 1 for
    // "remote".
    form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
    // The golden files' speed unit (km/h), selected as the settings load
    // selects it.
    form->settingsPanel().setupDevice().UnitsSpeed[0]->setChecked(true);
    const qint64 ms = kNow.toMSecsSinceEpoch();
    // The clock always returns kNow, so every write in a test carries the same time.
    form->core().clock().setWall([ms] { return ms; });
    fillClear(*form);
  }
  void TearDown() override {
    form.reset();
  }

  QString recordPath() const { return recordDir + QStringLiteral("/night.csv"); }
  QByteArray record() const { return readBytes(recordPath()); }
  QStringList recordLines() const {
    // The record is split on CRLF, and the empty piece after the final CRLF is dropped. For
    // example, "a\r\nb\r\n" gives "a", "b" and "", which leaves 2 lines.
    QStringList lines = QString::fromUtf8(record()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // Status codes from the file writers appear on this second status line.
  QString status2() const { return form->cycleView().statusLines().StatusBar2->text(); }
  // This and recordControlsDisabled are not negations of each other: a mixed state, with some
  // controls enabled and others not, fails both.
  bool recordControlsEnabled() const {
    return form->outputsView().setupNetwork().FileName->isEnabled() && form->outputsView().setupNetwork().ButtPATH->isEnabled() && form->outputsView().setupNetwork().ButtFileStructure->isEnabled() &&
           form->outputsView().setupNetwork().SaveFreq->isEnabled() && form->outputsView().setupNetwork().LastReadOnly->isEnabled() && form->outputsView().setupNetwork().chkDebug->isEnabled();
  }
  bool recordControlsDisabled() const {
    return !form->outputsView().setupNetwork().FileName->isEnabled() && !form->outputsView().setupNetwork().ButtPATH->isEnabled() && !form->outputsView().setupNetwork().ButtFileStructure->isEnabled() &&
           !form->outputsView().setupNetwork().SaveFreq->isEnabled() && !form->outputsView().setupNetwork().LastReadOnly->isEnabled() && !form->outputsView().setupNetwork().chkDebug->isEnabled();
  }
  // A read cycle's end as far as these files go; the cycle start clears the
  // second status line first.
  void cycleEnd() {
    // The second status line is emptied the way a cycle start does it, so any codes seen
    // afterwards come only from the two writes below.
    form->core().screen().ShowStatus2(QString(), 0x800000);
    // The record line is written before the data files, which is why a double failure reads "d11
    // c51" in that order.
    form->core().outputs().WriteRecordLine();
    form->core().outputs().WriteOutputFiles();
  }

  std::unique_ptr<VykNimbrelForm> form;
  QString recordDir, dataDir;
};

}  // namespace

TEST_F(FormOutputs, SingleLineRecordFromTheWindowInBothLocales) {
  const std::pair<const char*, QLocale> locales[] = {
      {"dot", QLocale(QLocale::English, QLocale::UnitedStates)},
      {"comma", QLocale(QLocale::German, QLocale::Germany)},
  };
  for (const auto& [tag, locale] : locales) {
    form->setLocale(locale);
    form->core().outputs().WriteOutputFiles();
    const QByteArray sld = readBytes(dataDir + QStringLiteral("/Vyk_SLD.dat"));
    // ASSERT ends the loop on a wrong length before the golden comparison, whose diff would be
    // less telling.
    ASSERT_EQ(sld.size(), kSldRecordLength) << tag;
    expectGolden(QStringLiteral("window_master_%1.sld").arg(QLatin1String(tag)), sld);
    // A successful write leaves the second status line empty in both locales.
    EXPECT_EQ(status2(), QString()) << tag;
  }
}

TEST_F(FormOutputs, DataFilesGoIntoTheDataFolderWithPointNumbers) {
  // With a German locale, the JSON still writes points ("-18.3") while the comma file writes
  // commas.
  form->setLocale(QLocale(QLocale::German, QLocale::Germany));
  form->core().outputs().WriteOutputFiles();
  for (const char* name : {"Vyk_SLD.dat", "Vyk_SLDs.dat", "CS-Vyk_SLD.dat", "vyk_json.dat", "DebugData.txt"})
    EXPECT_TRUE(QFile::exists(dataDir + QLatin1Char('/') + QLatin1String(name))) << name;
  const QString json = QString::fromUtf8(readBytes(dataDir + QStringLiteral("/vyk_json.dat")));
  EXPECT_TRUE(json.contains(QStringLiteral("\"nbinfo\" : \"Serial: 1234, FW: 5.89\",\r\n"))) << qPrintable(json);
  EXPECT_TRUE(json.contains(QStringLiteral("\"clouds\" : -18.3,\r\n"))) << qPrintable(json);
  EXPECT_TRUE(json.contains(QStringLiteral("\"dateLocalTime\" : \"2024.03.05 14:05:09\""))) << qPrintable(json);
  const QString comma = QString::fromLatin1(readBytes(dataDir + QStringLiteral("/CS-Vyk_SLD.dat")));
  // Characters 27 to 33 of the comma file hold the sky value padded with blanks.
  EXPECT_EQ(comma.mid(27, 7), QStringLiteral(" -18,3 "));
  const QString dump = QString::fromUtf8(readBytes(dataDir + QStringLiteral("/DebugData.txt")));
  // The debug dump names the data folder and the port, here COM1.
  EXPECT_TRUE(dump.contains(QStringLiteral("Output directory [") + dataDir + QLatin1Char(']')));
  EXPECT_TRUE(dump.contains(QStringLiteral("port [COM1]")));
}

TEST_F(FormOutputs, NoDataFileNameWritesNothingAndNoFolderNeverMeansTheRoot) {
  // A name of only blanks counts as no name: nothing is written and no code is shown.
  form->outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("   "));
  form->core().outputs().WriteOutputFiles();
  EXPECT_TRUE(QDir(dataDir).isEmpty());
  EXPECT_EQ(status2(), QString());

  form->outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("Vyk_SLD.dat"));
  form->settingsModel().setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), QString());
  // The working folder is made the data folder, so any write that fell back to a relative path
  // would land there and fail the isEmpty check.
  QDir::setCurrent(dataDir);
  form->core().outputs().WriteOutputFiles();
  EXPECT_TRUE(QDir(dataDir).isEmpty());
  // With the name set but no folder, nothing is written anywhere and the code c51 is shown.
  EXPECT_EQ(status2(), QStringLiteral("c51"));

  // The device start's deletion: nothing in the working folder either.
  writeBytes(dataDir + QStringLiteral("/Vyk_SLD.dat"), "old");
  // With no data folder set, the start-of-run deletion touches nothing, even though the working
  // folder holds the file.
  form->core().outputs().deleteDataFilesOfLastRun();
  EXPECT_TRUE(QFile::exists(dataDir + QStringLiteral("/Vyk_SLD.dat")));
  form->settingsModel().setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), dataDir);
  // Once the folder is set again, the same call removes the old file.
  form->core().outputs().deleteDataFilesOfLastRun();
  EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/Vyk_SLD.dat")));
}

// Two locales times two roles times two tables gives eight golden records. Each one holds a
// header, the clear line, a quoted debug line and the wet line.
TEST_F(FormOutputs, RecordHeaderLinesAndDebugLinesForBothTablesRolesAndLocales) {
  const std::pair<const char*, QLocale> locales[] = {
      {"dot", QLocale(QLocale::English, QLocale::UnitedStates)},
      {"comma", QLocale(QLocale::German, QLocale::Germany)},
  };
  for (const auto& [localeTag, locale] : locales) {
    for (int role : {0, 1}) {
      for (const auto& [tableTag, table] :
           {std::pair{"default", defaultDataFileColumns()}, std::pair{"edited", editedColumns()}}) {
        form->program().DataFileColumns = table;
        form->setLocale(locale);
        form->outputsView().setupNetwork().NBRole[size_t(role)]->setChecked(true);
        form->outputsView().setupNetwork().chkDebug->setChecked(true);
        fillClear(*form);
        // A false start replaces an existing record, so each golden file holds only this
        // iteration's lines.
        form->core().outputs().Record_Start(false);
        ASSERT_TRUE(form->core().outputs().recordingOn());
        form->core().outputs().WriteRecordLine();
        // Debug is ticked above, so this line is recorded; the quotes inside it show how the
        // record escapes them.
        form->core().outputs().Record_DebugInfo(QStringLiteral("Unsafe: \"rain\""));
        // fillWet runs decide, which unticks debug around its evaluation, so no decision lines
        // enter the record here.
        fillWet(*form);
        form->core().outputs().WriteRecordLine();
        form->core().outputs().Record_Stop();
        expectGolden(QStringLiteral("record_%1_%2_%3.csv")
                         .arg(QLatin1String(tableTag), QLatin1String(role == 0 ? "master" : "remote"),
                              QLatin1String(localeTag)),
                     record());
      }
    }
  }
}

TEST_F(FormOutputs, RecordStartAppendsOrReplacesAndStopUnlocksTheControls) {
  writeBytes(recordPath(), "old line\r\n");
  // A true start keeps the old content, so after one reading the file holds the old line, a new
  // header and the reading: 3 lines.
  form->core().outputs().Record_Start(true);
  EXPECT_TRUE(form->core().outputs().recordingOn());
  // RecOption[0] is ticked while recording and RecOption[1] after the stop; the record controls
  // are disabled only while recording.
  EXPECT_TRUE(form->outputsView().setupNetwork().RecOption[0]->isChecked());
  EXPECT_TRUE(recordControlsDisabled());
  form->core().outputs().WriteRecordLine();
  form->core().outputs().Record_Stop();
  EXPECT_FALSE(form->core().outputs().recordingOn());
  EXPECT_TRUE(form->outputsView().setupNetwork().RecOption[1]->isChecked());
  EXPECT_TRUE(recordControlsEnabled());
  QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("old line"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"Date\",")));

  // A second start while recording changes nothing.
  form->core().outputs().Record_Start(false);
  // The start just before this replaced the file and this second start is ignored, so after the
  // stop only the header remains, since no reading was written.
  form->core().outputs().Record_Start(false);
  EXPECT_TRUE(form->core().outputs().recordingOn());
  form->core().outputs().Record_Stop();
  lines = recordLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));

  // A blank name refuses the start quietly.
  form->outputsView().setupNetwork().FileName->setText(QStringLiteral("   "));
  // The blank name refuses the start without changing the option buttons or showing any code.
  form->core().outputs().Record_Start(true);
  EXPECT_FALSE(form->core().outputs().recordingOn());
  EXPECT_TRUE(form->outputsView().setupNetwork().RecOption[1]->isChecked());
  EXPECT_TRUE(recordControlsEnabled());
  EXPECT_EQ(status2(), QString());
}

TEST_F(FormOutputs, UserStartOnAnExistingFileAsksWhetherToAppend) {
  struct Case {
    int button;
    bool recording;
    int lines;  // after one reading
  };
  // Button 0 appends: old header, old line, new header and reading give 4. Button 1 replaces:
  // header and reading give 2. Button 2 cancels: nothing is written, so the two old lines stay.
  const Case cases[] = {{0, true, 4}, {1, true, 2}, {2, false, 2}};
  for (const auto& c : cases) {
    writeBytes(recordPath(), "old header\r\nold line\r\n");
    // The answer is arranged before the tick because the question is modal and blocks inside
    // setChecked.
    auto question = answerNextBox(c.button);
    // Ticking the option is the user's path, which asks before an existing file; a direct
    // Record_Start does not ask.
    form->outputsView().setupNetwork().RecOption[0]->setChecked(true);
    EXPECT_EQ(*question, QStringLiteral("Append to existing file")) << c.button;
    EXPECT_EQ(form->core().outputs().recordingOn(), c.recording) << c.button;
    EXPECT_EQ(form->outputsView().setupNetwork().RecOption[0]->isChecked(), c.recording) << c.button;
    EXPECT_EQ(recordControlsDisabled(), c.recording) << c.button;
    form->core().outputs().WriteRecordLine();
    EXPECT_EQ(recordLines().size(), c.lines) << c.button;
    // Ticking the other option stops recording and unlocks the controls, so the next case starts
    // the same way.
    form->outputsView().setupNetwork().RecOption[1]->setChecked(true);
    EXPECT_FALSE(form->core().outputs().recordingOn());
    EXPECT_TRUE(recordControlsEnabled());
  }
  // No file: no question.
  QFile::remove(recordPath());
  bool asked = false;
  // The zero-delay timer would run inside a modal loop if one opened; here none opens, so it fires
  // at processEvents and finds no box.
  QTimer::singleShot(0, [&] {
    if (auto* box = QApplication::activeModalWidget()) {
      asked = true;
      box->close();
    }
  });
  form->outputsView().setupNetwork().RecOption[0]->setChecked(true);
  QApplication::processEvents();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(form->core().outputs().recordingOn());
  // A new file starts with just its header, and no reading has been written yet.
  EXPECT_EQ(recordLines().size(), 1);
}

TEST_F(FormOutputs, SaveEveryThirdReadingAndTheSaveEveryField) {
  form->outputsView().setupNetwork().SaveFreq->setValue(3);
  EXPECT_EQ(form->core().outputs().recordEvery(), 3);
  form->core().outputs().Record_Start(false);
  QStringList written;
  // With a save count of 3, readings 1, 4 and 7 are written, which gives the header plus three
  // lines with Value_Cycle shown as "1.000", "4.000" and "7.000".
  for (int reading = 1; reading <= 7; ++reading) {
    form->core().station().readings.Value_Cycle = reading;
    form->core().outputs().WriteRecordLine();
  }
  const QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[i + 1].contains(QStringLiteral("\"%1.000\"").arg(1 + 3 * i))) << i;

  // The field holds whole numbers of at least 1.
  const std::pair<double, int> values[] = {{0, 1}, {-4, 1}, {2, 2}, {12, 12}};
  // The field and the record both clamp values below 1 to 1, so 0 and -4 become 1, while 2 and 12
  // stay.
  for (auto [value, every] : values) {
    form->outputsView().setupNetwork().SaveFreq->setValue(value);
    EXPECT_EQ(form->core().outputs().recordEvery(), every) << value;
    EXPECT_EQ(form->outputsView().setupNetwork().SaveFreq->Value(), every) << value;
  }
}

// The record takes its save-every count from the model, whoever wrote it
// there and whether or not the field told anyone of the value it was given.
TEST_F(FormOutputs, SaveEveryFollowsTheModel) {
  const QString target = QStringLiteral("SaveFreq.Value");
  const struct {
    double value;
    bool silentField;
    int every;
  } cases[] = {{4, false, 4}, {0, false, 1}, {6, true, 6}, {-2, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    {
      // A QSignalBlocker on nullptr blocks nothing, so the cases alternate between a field that
      // signals and a silent one.
      const QSignalBlocker silent(c.silentField ? form->outputsView().setupNetwork().SaveFreq : nullptr);
      form->settingsModel().setValue(target, c.value);
    }
    EXPECT_EQ(form->core().outputs().recordEvery(), c.every);
    // The model itself ends up with the clamped value: -2 becomes 1.
    EXPECT_EQ(form->settingsModel().number(target), c.every);
    EXPECT_EQ(form->outputsView().setupNetwork().SaveFreq->Value(), c.every);
  }
}

// The stored save-every count is the record's once the window has loaded
// the settings.
TEST(FormOutputsLoad, TheStoredSaveEveryCountIsTheRecordsAfterTheLoad) {
  // Group "Window" with key "FreqSave" and value "3" is stored before the window exists, so
  // loadedWindow reads it during the load.
  ASSERT_TRUE(platform::SettingsTree(QStringLiteral("Vyk_Nimbrel"))
                  .setValues({{QStringLiteral("Window"), QStringLiteral("FreqSave"), QStringLiteral("3")}}));
  const auto form = loadedWindow();
  EXPECT_EQ(form->core().outputs().recordEvery(), 3);
}

TEST_F(FormOutputs, LastReadingOnlyKeepsTheHeaderAndTheLatestLine) {
  // The mode is set before the start, and even an appending start leaves the file empty until the
  // first reading.
  form->outputsView().setupNetwork().LastReadOnly->setChecked(true);
  form->core().outputs().Record_Start(true);
  ASSERT_TRUE(form->core().outputs().recordingOn());
  EXPECT_TRUE(record().isEmpty());
  for (int reading = 1; reading <= 3; ++reading) {
    form->core().station().readings.Value_Cycle = reading;
    form->core().outputs().WriteRecordLine();
    const QStringList lines = recordLines();
    // Each write leaves exactly the header and the newest reading.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"%1.000\"").arg(reading)));
  }
  // Switched back to normal recording by a client: lines follow on.
  form->outputsView().setupNetwork().LastReadOnly->setChecked(false);
  // Once unticked during recording, the next line is appended to the two already there, which
  // makes 3.
  form->core().outputs().WriteRecordLine();
  EXPECT_EQ(recordLines().size(), 3);
}

TEST_F(FormOutputs, FolderRemovedWhileRunningGivesCodesAndRecovers) {
  form->core().outputs().Record_Start(false);
  cycleEnd();
  ASSERT_EQ(recordLines().size(), 2);
  EXPECT_EQ(status2(), QString());

  // Both folders are removed while the record is still on.
  ASSERT_TRUE(QDir(recordDir).removeRecursively());
  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  for (int cycle = 0; cycle < 2; ++cycle) {
    cycleEnd();
    // Both cycles show the same pair of codes in red, and recording stays on.
    EXPECT_EQ(status2(), QStringLiteral("d11 c51"));
    EXPECT_EQ(form->cycleView().statusLines().StatusBar2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(form->core().outputs().recordingOn());
  }
  // Nothing was made in their place: a missing folder is often a disk that
  // is not mounted.
  EXPECT_FALSE(QFileInfo::exists(recordDir));
  // The writers do not recreate the missing folders.
  EXPECT_FALSE(QFileInfo::exists(dataDir));

  // After the folders return, the next cycle makes a new record file with a header, clears the
  // codes, and writes a full single-line file.
  ASSERT_TRUE(QDir().mkpath(recordDir));
  ASSERT_TRUE(QDir().mkpath(dataDir));
  form->core().station().readings.Value_Cycle = 42;
  cycleEnd();
  EXPECT_EQ(status2(), QString());
  const QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 2);  // a new file starts with its header
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("\"42.000\"")));
  EXPECT_EQ(readBytes(dataDir + QStringLiteral("/Vyk_SLD.dat")).size(), kSldRecordLength);
  EXPECT_TRUE(QFile::exists(dataDir + QStringLiteral("/vyk_json.dat")));
}

TEST_F(FormOutputs, ALineThatCannotBeWrittenShowsD13AndIsTriedAgain) {
  form->core().outputs().Record_Start(false);
  form->core().outputs().WriteRecordLine();
  const qint64 size = QFileInfo(recordPath()).size();
  {
    // The limit is the current size plus 10 bytes, smaller than a reading line, so this write
    // fails. The guard lifts the limit when its scope ends.
    FileSizeLimit limit(rlim_t(size) + 10);
    // "f51 " is already on the line, so d13 is added after it rather than replacing it.
    form->core().screen().ShowStatus2(QStringLiteral("f51 "), 0x0000FF);
    form->core().outputs().WriteRecordLine();
    EXPECT_EQ(status2(), QStringLiteral("f51 d13"));
  }
  // The failed reading did not count: with every 2nd reading saved, the next
  // one is written.
  form->outputsView().setupNetwork().SaveFreq->setValue(2);
  form->core().station().readings.Value_Cycle = 7;
  form->core().outputs().WriteRecordLine();
  const QStringList lines = recordLines();
  ASSERT_GE(lines.size(), 3);
  // The last line must be the reading with Value_Cycle 7.
  EXPECT_TRUE(lines.last().contains(QStringLiteral("\"7.000\""))) << qPrintable(lines.last());

  // The record path taken by a folder: the file cannot be opened again.
  ASSERT_TRUE(QFile::remove(recordPath()));
  // A folder now sits at the record's file path, so reopening the file fails.
  ASSERT_TRUE(QDir().mkpath(recordPath()));
  form->core().screen().ShowStatus2(QString(), 0x800000);
  form->core().outputs().WriteRecordLine();
  // Two calls are made with every second reading saved, so at least one of them attempts a write.
  form->core().outputs().WriteRecordLine();
  EXPECT_EQ(status2(), QStringLiteral("d13"));
}

TEST_F(FormOutputs, StartWithAFolderThatCannotBeMadeIsReported) {
  // A plain file named "plain" makes plain/records impossible to create: the start is refused with
  // d12.
  writeBytes(tempRoot() + QStringLiteral("/plain"), "x");
  form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), tempRoot() + QStringLiteral("/plain/records"));
  form->core().outputs().Record_Start(true);
  EXPECT_FALSE(form->core().outputs().recordingOn());
  EXPECT_TRUE(form->outputsView().setupNetwork().RecOption[1]->isChecked());
  EXPECT_TRUE(recordControlsEnabled());
  EXPECT_EQ(status2(), QStringLiteral("d12"));

  // A missing folder that can be made is made, and said so.
  form->core().screen().ShowStatus2(QString(), 0x800000);
  form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), tempRoot() + QStringLiteral("/new/records"));
  form->core().outputs().Record_Start(true);
  EXPECT_TRUE(form->core().outputs().recordingOn());
  EXPECT_EQ(status2(), QStringLiteral("d11"));
  // The record path that did not exist yet was made and the file created, with d11 shown.
  EXPECT_TRUE(QFile::exists(tempRoot() + QStringLiteral("/new/records/night.csv")));
}

TEST_F(FormOutputs, DebugLinesOnlyWhileRecordingWithDebugTicked) {
  form->core().outputs().Record_DebugInfo(QStringLiteral("before"));
  form->core().outputs().Record_Start(false);
  form->core().outputs().Record_DebugInfo(QStringLiteral("not ticked"));
  form->outputsView().setupNetwork().chkDebug->setChecked(true);
  form->core().outputs().Record_DebugInfo(QStringLiteral("ticked"));
  form->core().outputs().Record_Stop();
  form->core().outputs().Record_DebugInfo(QStringLiteral("after"));
  const QStringList lines = recordLines();
  // Only "ticked" is kept: the lines before the start, while unticked and after the stop are all
  // dropped. The header plus that line gives 2.
  ASSERT_EQ(lines.size(), 2);
  // A debug line is a single quoted field: the time to hundredths from kNow, then "debug msg:" and
  // the text.
  EXPECT_EQ(lines[1], QStringLiteral("\"14:05:09.25 debug msg: ticked\""));
}
