// The settings store, engine and key tables over a real settings file in the
// test's own XDG_CONFIG_HOME.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <QLocale>
#include <memory>

#include "settings/settings_engine.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "tests/support/setting_values.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

namespace vyk {
inline void PrintTo(const NumberSeparators& s, std::ostream* os) {
  *os << "decimal '" << s.decimal.toLatin1() << "'";
}

namespace {

// A window stand-in: any target name holds a value; the names in `unknown`
// are refused, as a window refuses names it does not have.
class MapTarget : public SettingsTarget {
 public:
  QVariant settingValue(const QString& target) const override {
    if (unknown.contains(target)) return QVariant();
    return values.value(target);
  }
  bool setSettingValue(const QString& target, const QVariant& value) override {
    if (unknown.contains(target)) return false;
    values.insert(target, value);
    order.append(target);
    return true;
  }
  QMap<QString, QVariant> values;
  QStringList order;
  QStringList unknown;
};

const NumberSeparators kPoint = NumberSeparators::point();
const NumberSeparators kComma = NumberSeparators::comma();
const QString kDocs = QStringLiteral("/home/someone/Documents");

using test::settingsFile;
constexpr auto& writeFile = test::writeSettingsFile;  // the name these tests use

// The device and file sections; the window and condition sections have tests
// of their own, through the main window.
QList<SettingTable> deviceTables() {
  return {freeImageSettings(), electricalSettings(), fileSettings(),     communicationSettings(),
          heaterSettings(),    commFileSettings(),   sqmSettings()};
}

void loadAll(SettingsEngine& engine) {
  for (const SettingTable& t : deviceTables()) engine.load(t);
}

QString problemsText(const SettingsEngine& e) {
  QStringList out;
  for (const SettingProblem& p : e.problems()) out << p.toString();
  return out.join(QLatin1Char('\n'));
}

class SettingsStoreTest : public ::testing::TestWithParam<NumberSeparators> {};

// With nothing stored, every target must get its table default and the engine must report no
// problem, so a missing key counts as normal and not as a fault.
TEST_P(SettingsStoreTest, EmptyStoreGivesEveryDefault) {
  SettingsStore store(GetParam());
  MapTarget target;
  SettingsEngine engine(store, target);
  // The path rows (NetPathMaster, NetPathRemote, LblPathNameCCDAP4.Caption) take this documents
  // folder as their default, which is why kDocs appears among the expected values.
  engine.setParameter(kDocumentsFolderParameter, kDocs);
  loadAll(engine);
  EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();

  // Each entry pairs a target name with its default. Doubles are written as doubles on purpose:
  // the loop below checks that such targets really get a double and not an int that happens to
  // compare equal.
  const QMap<QString, QVariant> expected = {
      {"FreeImageAvailable", true},
      {"StatsUniverse", 5},
      {"StatsSigma", 1.0},
      {"ZenerVoltage", 3.0},
      {"LDRMaxResistance", 2000.0},
      {"LDRPullupResistance", 56.0},
      {"RainBeta", 3450.0},
      {"RainResAt25", 1.0},
      {"RainPullUpResistance", 1.0},
      {"AmbBeta", 3811.0},
      {"AmbResAt25", 10.0},
      {"AmbPullUpResistance", 9.9},
      {"SerialNo", QStringLiteral("    ")},
      {"DeviceInitialized", 0},
      {"RefreshPeriod.Value", 10},
      {"COMPort.ListIndex", 0},
      {"PORTTimeout.Value", 5},
      {"COMTimeout.Value", 60},
      {"RS232Settings", QStringLiteral("9600,n,8,1")},
      {"HeatTemp(0).Value", 0},
      {"HeatTemp(1).Value", 20},
      {"HeatDelta(0).Value", 6},
      {"HeatDelta(1).Value", 4},
      {"HeatImpTemp.Value", 10},
      {"HeatImpDuration.Value", 60},
      {"HeatImpCycle.Value", 600},
      {"HeatMinValue.Value", 10},
      {"HeatOffValue.Value", 10},
      {"AlarmCom.Tag", QString()},
      {"AlarmCom.Value", 0},
      {"NBRole(0).Value", true},
      {"NBRole(1).Value", false},
      {"LblNetFileName.Caption", QStringLiteral("Vyk_NBNetData.dat")},
      {"NetPathMaster", kDocs},
      {"NetPathRemote", kDocs},
      {"FileNameCCDAP4.Text", QStringLiteral("Vyk_SLD.dat")},
      {"LblPathNameCCDAP4.Caption", kDocs},
      {"DarkReference.Value", 19.6},
      {"SqmGain", 2.5},
      {"SqmPulsesIn1Hz", 250000},
      {"SkyQualityErrorValue", 536870910},
      {"UnknownSqvLimit", 50},
  };
  // ASSERT on the key stops the test at the first target the load never set. Double defaults are
  // checked by type id and then with EXPECT_DOUBLE_EQ, and every other value by plain QVariant
  // equality.
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    ASSERT_TRUE(target.values.contains(it.key())) << it.key().toStdString();
    const QVariant got = target.values.value(it.key());
    if (it.value().typeId() == QMetaType::Double) {
      EXPECT_EQ(got.typeId(), QMetaType::Double) << it.key().toStdString();
      EXPECT_DOUBLE_EQ(got.toDouble(), it.value().toDouble()) << it.key().toStdString();
    } else {
      EXPECT_EQ(got, it.value()) << it.key().toStdString();
    }
  }
  // Column indices run from 1 to kDataFileColumnCount, and the loop never reads index 0. By
  // default column i has code i and is enabled, and its name is taken from defaultDataFileColumns.
  const DataFileColumnTable columns = defaultDataFileColumns();
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    EXPECT_EQ(target.values.value(QStringLiteral("DataFileColumns(%1).Name").arg(i)).toString(), columns[i].Name);
    EXPECT_EQ(target.values.value(QStringLiteral("DataFileColumns(%1).Code").arg(i)), QVariant(i));
    EXPECT_EQ(target.values.value(QStringLiteral("DataFileColumns(%1).Enabled").arg(i)), QVariant(true));
  }
  // The size check shows the load set no target beyond the named ones: the expected map plus three
  // targets (Name, Code, Enabled) for each data file column.
  EXPECT_EQ(target.values.size(), expected.size() + 3 * kDataFileColumnCount);
  // Loading only reads the store, so an empty store leaves the settings file uncreated.
  EXPECT_FALSE(QFile::exists(settingsFile()));  // a load writes nothing
}

TEST_P(SettingsStoreTest, EveryKeyRoundTripsThroughTheFile) {
  // Values unlike the defaults, in the types the window hands out.
  MapTarget live;
  // Every value differs from its default where the kind allows it. Some whole-number settings come
  // as doubles (RefreshPeriod 30.0), as a window control would hand them out, so the save has to
  // write them in whole form.
  live.values = {
      {"FreeImageAvailable", true},
      {"StatsUniverse", 17},
      {"StatsSigma", 1.75},
      {"ZenerVoltage", 2.5},
      {"LDRMaxResistance", 1500.0},
      {"LDRPullupResistance", 47.0},
      {"RainBeta", 3500.0},
      {"RainResAt25", 1.25},
      {"RainPullUpResistance", 0.5},
      {"AmbBeta", 3900.0},
      {"AmbResAt25", 12.0},
      {"AmbPullUpResistance", 9.75},
      {"SerialNo", QStringLiteral("    ")},
      {"DeviceInitialized", 2},
      {"RefreshPeriod.Value", 30.0},
      {"COMPort.ListIndex", -1},
      {"PORTTimeout.Value", 7.0},
      {"COMTimeout.Value", 120.0},
      {"RS232Settings", QStringLiteral("9600,n,8,1")},
      {"HeatTemp(0).Value", -5.0},
      {"HeatTemp(1).Value", 25.0},
      {"HeatDelta(0).Value", 8.0},
      {"HeatDelta(1).Value", 3.0},
      {"HeatImpTemp.Value", 12.0},
      {"HeatImpDuration.Value", 90.0},
      {"HeatImpCycle.Value", 900.0},
      {"HeatMinValue.Value", 11.5},  // written rounded half to even: 12
      {"HeatOffValue.Value", 10.5},  // 10
      {"AlarmCom.Tag", QStringLiteral(" /sounds/alarm.wav|repeat ")},
      {"AlarmCom.Value", 1},
      {"NBRole(0).Value", false},
      {"NBRole(1).Value", true},
      {"LblNetFileName.Caption", QStringLiteral("net=data;[x].dat")},
      {"NetPathMaster", QString()},
      {"NetPathRemote", QStringLiteral("/mnt/master share")},
      {"FileNameCCDAP4.Text", QStringLiteral("Vyk_SLD.dat")},
      {"LblPathNameCCDAP4.Caption", QStringLiteral("/tmp")},
      {"DarkReference.Value", 20.25},
      {"SqmGain", 2.5},
      {"SqmPulsesIn1Hz", 125000},
      {"SkyQualityErrorValue", 536870910},
      {"UnknownSqvLimit", 42.0},
  };
  // Column 3 is renamed and takes code 5, column 5 takes code 3, so the two codes are swapped, and
  // column 7 is turned off. Every other column keeps its default.
  DataFileColumnTable columns = defaultDataFileColumns();
  // fitDataFileColumnName pads the name to the stored width, which is why Hdr03 below reads back
  // as "Clouds" followed by spaces up to 25 characters.
  columns[3].Name = fitDataFileColumnName(QStringLiteral("Clouds"));
  columns[3].Code = 5;
  columns[5].Code = 3;
  columns[7].Enabled = false;
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    live.values.insert(QStringLiteral("DataFileColumns(%1).Name").arg(i), columns[i].Name);
    live.values.insert(QStringLiteral("DataFileColumns(%1).Code").arg(i), int(columns[i].Code));
    live.values.insert(QStringLiteral("DataFileColumns(%1).Enabled").arg(i), columns[i].Enabled);
  }

  {
    // The writing store and engine live only inside this block, so everything after it works from
    // the file and from new objects.
    SettingsStore store(GetParam());
    SettingsEngine engine(store, live);
    ASSERT_TRUE(engine.save(deviceTables())) << problemsText(engine).toStdString();
    EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();
  }

  // The written forms, as another program sees them.
  platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  // A fractional number is written with the store's own decimal separator, so ZenerVoltage 2.5
  // becomes "2,5" under the comma locale.
  const QChar dec = GetParam().decimal;
  // An absent key yields "<missing>" rather than an empty string, so a key the save skipped fails
  // the comparison instead of matching a value stored empty, as NetFilePath is.
  auto stored = [&](const char* s, const char* k) {
    return tree.value(QString::fromLatin1(s), QString::fromLatin1(k)).value_or(QStringLiteral("<missing>"));
  };
  // FreeImageUse is never written, even though FreeImageAvailable is true in the window.
  EXPECT_FALSE(tree.contains(QStringLiteral("FreeImage"), QStringLiteral("FreeImageUse")));
  EXPECT_EQ(stored("Electrical", "ZenerVoltage"), QStringLiteral("2") + dec + QStringLiteral("5"));
  EXPECT_EQ(stored("Electrical", "SerialNo"), QStringLiteral("    "));
  // A whole-number row is written as whole text: 30.0 becomes "30", with no separator.
  EXPECT_EQ(stored("Communication", "RefreshPeriod"), QStringLiteral("30"));
  EXPECT_EQ(stored("Communication", "RS232Setup"), QStringLiteral("9600,n,8,1"));
  // Halves round to even, so 11.5 is written as 12 and 10.5 as 10.
  EXPECT_EQ(stored("Heater", "MinValue"), QStringLiteral("12"));
  EXPECT_EQ(stored("Heater", "OffValue"), QStringLiteral("10"));
  // Booleans are written as the words "True" and "False".
  EXPECT_EQ(stored("COMMFile", "NBRole0"), QStringLiteral("False"));
  EXPECT_EQ(stored("COMMFile", "NetFilePath"), QString());
  EXPECT_EQ(stored("SQM", "SQMGain"), QStringLiteral("2") + dec + QStringLiteral("5"));
  EXPECT_EQ(stored("SQM", "UnknownSQV"), QStringLiteral("42"));
  // Each column header holds exactly 25 characters. The changed name is padded to that width, and
  // the default Hdr01 has the same length.
  EXPECT_EQ(stored("File", "Hdr03"), QStringLiteral("Clouds                   "));
  EXPECT_EQ(stored("File", "Hdr01").size(), 25);
  EXPECT_EQ(stored("File", "Cal03"), QStringLiteral("5"));
  EXPECT_EQ(stored("File", "Prt07"), QStringLiteral("False"));
  // The stored key count must equal the number of rows not flagged NeverWritten. The save writes
  // each writable row once, adds no extra keys, and leaves the never-written ones out of a file
  // that started empty.
  int writable = 0;
  for (const SettingTable& t : deviceTables())
    for (const SettingKey& k : t.rows) writable += (k.flags & SettingKey::NeverWritten) ? 0 : 1;
  int storedKeys = 0;
  for (const QString& s : tree.sections()) storedKeys += tree.keys(s).size();
  EXPECT_EQ(storedKeys, writable);

  // Read back into a fresh window: every target as it was.
  SettingsStore store(GetParam());
  MapTarget back;
  SettingsEngine engine(store, back);
  engine.setParameter(kDocumentsFolderParameter, kDocs);
  loadAll(engine);
  EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();
  // The two heater values come back as their rounded whole numbers. The doubles are compared by
  // numeric value, so a whole kind that returns an int for 30.0 still passes, and all other values
  // must come back equal.
  for (auto it = live.values.begin(); it != live.values.end(); ++it) {
    const QString name = it.key();
    const QVariant got = back.values.value(name);
    if (name == QLatin1String("HeatMinValue.Value")) {
      EXPECT_EQ(got.toInt(), 12);
    } else if (name == QLatin1String("HeatOffValue.Value")) {
      EXPECT_EQ(got.toInt(), 10);
    } else if (it.value().typeId() == QMetaType::Double) {
      EXPECT_DOUBLE_EQ(got.toDouble(), it.value().toDouble()) << name.toStdString();
    } else {
      EXPECT_EQ(got, it.value()) << name.toStdString();
    }
  }
}

// The instances are named "Point" and "Comma" after the decimal separator, so a failure shows
// which locale broke.
INSTANTIATE_TEST_SUITE_P(Locales, SettingsStoreTest, ::testing::Values(kPoint, kComma),
                         [](const auto& info) { return info.param.decimal == QLatin1Char('.') ? "Point" : "Comma"; });

// ReadSetting returns text. A missing key yields the default as text, formatted with the store's
// own separators: 9.9 becomes "9.9" or "9,9", and booleans become "True" or "False".
TEST(SettingsStore, ReadSettingGivesDefaultsAsText) {
  SettingsStore point(kPoint);
  SettingsStore comma(kComma);
  const QString s = QStringLiteral("Electrical");
  EXPECT_EQ(point.ReadSetting(s, QStringLiteral("Missing"), "    "), QStringLiteral("    "));
  EXPECT_EQ(point.ReadSetting(s, QStringLiteral("Missing"), 9.9), QStringLiteral("9.9"));
  EXPECT_EQ(comma.ReadSetting(s, QStringLiteral("Missing"), 9.9), QStringLiteral("9,9"));
  EXPECT_EQ(point.ReadSetting(s, QStringLiteral("Missing"), 30), QStringLiteral("30"));
  EXPECT_EQ(point.ReadSetting(s, QStringLiteral("Missing"), true), QStringLiteral("True"));
  EXPECT_EQ(point.ReadSetting(s, QStringLiteral("Missing"), false), QStringLiteral("False"));

  // The text is written through the point store and read back through the comma store after
  // reload(). Plain text does not depend on the locale, and its leading and trailing spaces
  // survive.
  ASSERT_TRUE(point.WriteSetting(s, QStringLiteral("SerialNo"), QStringLiteral(" A12 ")));
  ASSERT_TRUE(point.WriteSetting(s, QStringLiteral("Empty"), QString()));
  comma.reload();
  EXPECT_EQ(comma.ReadSetting(s, QStringLiteral("SerialNo"), "    "), QStringLiteral(" A12 "));
  // A key stored with an empty value returns that empty text, not the default "x".
  EXPECT_EQ(comma.ReadSetting(s, QStringLiteral("Empty"), "x"), QString());  // stored empty is not missing
}

TEST(SettingsEngine, UnreadableValuesTakeTheDefaultAndAreReported) {
  // The first lines carry one flaw each: text that is no number, a comma decimal under a point
  // reader, wrong grouping, an exponent out of range, then a valid line after the bad ones. Later
  // sections add numbers too big for their kinds, an out-of-set state and loose Boolean and number
  // texts.
  writeFile(QStringLiteral("[Electrical]\n"
                           "Stats_Sigma=abc\n"
                           "ZenerVoltage=2,5\n"  // a comma under a point locale: read all the same
                           "RainBeta=3,45,0\n"    // grouped wrongly in every locale
                           "Initiliazed=1e99\n"
                           "LDRMax=1800\n"
                           "[Communication]\n"
                           "RefreshPeriod=3000000000\n"
                           "Port=70000\n"
                           "Timeout=8\n"
                           "[COMMFile]\n"
                           "AlarmStat=5\n"
                           "NBRole0=nonsense\n"
                           "[FreeImage]\n"
                           "FreeImageUse=yes\n"
                           "[SQM]\n"
                           "DarkReferenceValue=-19.6\n"
                           "PulsesIn1Hz=lots\n"));
  SettingsStore store(kPoint);
  MapTarget target;
  SettingsEngine engine(store, target);
  loadAll(engine);

  // Stats_Sigma "abc" falls back to 1.0. "2,5" reads as 2.5 even under the point locale, with no
  // problem. "3,45,0" falls back to 3450, and 1e99 in a whole kind falls back to 0.
  EXPECT_EQ(target.values.value("StatsSigma"), QVariant(1.0));
  EXPECT_EQ(target.values.value("ZenerVoltage"), QVariant(2.5));
  EXPECT_EQ(target.values.value("RainBeta"), QVariant(3450.0));
  EXPECT_EQ(target.values.value("DeviceInitialized"), QVariant(0));
  // RefreshPeriod 3000000000 and Port 70000 are too big for their kinds and fall back to 10 and 0.
  // AlarmStat 5 falls back to 0, while Timeout 8 is read as stored.
  EXPECT_EQ(target.values.value("LDRMaxResistance"), QVariant(1800.0));  // the load went on
  EXPECT_EQ(target.values.value("RefreshPeriod.Value"), QVariant(10));
  EXPECT_EQ(target.values.value("COMPort.ListIndex"), QVariant(0));
  EXPECT_EQ(target.values.value("PORTTimeout.Value"), QVariant(8));
  EXPECT_EQ(target.values.value("AlarmCom.Value"), QVariant(0));
  // The tolerant kinds accept what the strict ones refuse, and stay silent. "nonsense" reads as
  // true, -19.6 reads as 19.6, and "lots" gives the default 250000. "yes" for FreeImageUse also
  // gives true, but the strict reading reports it.
  EXPECT_EQ(target.values.value("NBRole(0).Value"), QVariant(true));  // tolerant: any word is true
  EXPECT_EQ(target.values.value("FreeImageAvailable"), QVariant(true));
  EXPECT_EQ(target.values.value("DarkReference.Value"), QVariant(19.6));  // tolerant, silent
  EXPECT_EQ(target.values.value("SqmPulsesIn1Hz"), QVariant(250000));

  QStringList reported;
  for (const SettingProblem& p : engine.problems()) reported << p.section + QLatin1Char('/') + p.key;
  // Problems follow the load order: FreeImage comes first because deviceTables lists its table
  // first, then the keys follow their table rows. Only the seven strict refusals appear here.
  EXPECT_EQ(reported, (QStringList{"FreeImage/FreeImageUse", "Electrical/Stats_Sigma", "Electrical/RainBeta",
                                   "Electrical/Initiliazed", "Communication/RefreshPeriod", "Communication/Port",
                                   "COMMFile/AlarmStat"}));
  // The problem for Stats_Sigma, at index 1, quotes both the stored text "abc" and the default
  // "1".
  EXPECT_TRUE(engine.problems().at(1).text.contains(QStringLiteral("\"abc\"")));
  EXPECT_TRUE(engine.problems().at(1).text.contains(QStringLiteral("\"1\"")));
}

TEST(SettingsEngine, FreeImageUseIsReadStrictlyAndNeverWritten) {
  struct Case {
    const char* stored;
    bool expected;
  };
  // Strict reading accepts exact false and true spellings in any case, plus 0 and -1. An empty
  // value is no Boolean, so it gives the default true.
  for (const Case& c : {Case{"False", false}, Case{"false", false}, Case{"0", false}, Case{"TRUE", true},
                        Case{"-1", true}, Case{"", true}}) {
    // Each case resets the test environment, so the file holds only the one line written for that
    // case.
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[FreeImage]\nFreeImageUse=%1\n").arg(QLatin1String(c.stored)));
    SettingsStore store(kPoint);
    MapTarget target;
    SettingsEngine engine(store, target);
    engine.load(freeImageSettings());
    EXPECT_EQ(target.values.value("FreeImageAvailable"), QVariant(c.expected)) << c.stored;
    // A blank text is no Boolean: default taken, and said so.
    EXPECT_EQ(engine.problems().size(), QString::fromLatin1(c.stored).isEmpty() ? 1 : 0) << c.stored;

    // The target is flipped and then saved. After reload the stored text is exactly what was
    // written before, blank included, which shows the save leaves FreeImageUse alone.
    target.values.insert("FreeImageAvailable", !c.expected);
    ASSERT_TRUE(engine.save({freeImageSettings(), sqmSettings()}));
    store.reload();
    EXPECT_EQ(store.storedText("FreeImage", "FreeImageUse"), QString::fromLatin1(c.stored)) << c.stored;
  }
}

TEST(SettingsEngine, StatsUniverseIsBroughtIntoRange) {
  struct Case {
    const char* stored;
    int expected;
    bool reported;
  };
  // Values from 1 to 23 are kept as they are. Anything above is cut to 23 and anything below to 1,
  // and both are reported. Text that is no number, or blank, gives the default 5 with no report.
  for (const Case& c : {Case{"12", 12, false}, Case{"1", 1, false}, Case{"23", 23, false}, Case{"24", 23, true},
                        Case{"5000", 23, true}, Case{"0", 1, true}, Case{"-7", 1, true}, Case{"abc", 5, false},
                        Case{"", 5, false}}) {
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Electrical]\nStats_Universe=%1\n").arg(QLatin1String(c.stored)));
    SettingsStore store(kPoint);
    MapTarget target;
    SettingsEngine engine(store, target);
    // Passing a key list restricts the load to those rows, so the problem check covers
    // Stats_Universe alone.
    engine.load(electricalSettings(), {QStringLiteral("Stats_Universe")});
    EXPECT_EQ(target.values.value("StatsUniverse"), QVariant(c.expected)) << c.stored;
    EXPECT_EQ(!engine.problems().isEmpty(), c.reported) << c.stored;
  }
}

TEST(SettingsEngine, SurvivesACorruptLine) {
  // The file has a line with no '=' and a section header with no closing bracket. Keys after both
  // must still be found: RefreshPeriod comes after the bad line, and [Heater] comes after the
  // broken header.
  writeFile(QStringLiteral("[Communication]\n"
                           "this line has no equals sign\n"
                           "RefreshPeriod=30\n"
                           "[broken\n"
                           "Timeout=9\n"
                           "[Heater]\n"
                           "Temp1=22\n"));
  SettingsStore store(kPoint);
  // The store notes the bad lines as file problems while it is being built, before any engine
  // reads from it.
  EXPECT_FALSE(store.fileProblems().isEmpty());
  MapTarget target;
  SettingsEngine engine(store, target);
  loadAll(engine);
  EXPECT_EQ(target.values.value("RefreshPeriod.Value"), QVariant(30));
  EXPECT_EQ(target.values.value("HeatTemp(1).Value"), QVariant(22));
  // The last column of the last table was set, so the load ran to its end despite the corrupt
  // lines.
  EXPECT_TRUE(target.values.contains("DataFileColumns(24).Enabled"));  // the whole load ran
}

// Names longer than 25 characters are cut to 25: "A column name that is far too long" keeps "A
// column name that is far". Shorter names are padded with spaces, and missing ones take their
// padded defaults.
TEST(SettingsEngine, ColumnNamesAreCutAndPadded) {
  writeFile(QStringLiteral("[File]\n"
                           "Hdr02=A column name that is far too long\n"
                           "Hdr04=Short\n"));
  SettingsStore store(kPoint);
  SettingsTargetRegistry registry;
  DataFileColumnTable columns{};
  // These are plain bound variables with no fitting of their own. Any cutting and padding seen
  // here is the engine's work. The registry writes into the columns array, so the array must
  // outlive the engine.
  for (int i = 1; i <= kDataFileColumnCount; ++i) {  // plain variables: the engine cuts and pads
    registry.bindVariable(QStringLiteral("DataFileColumns(%1).Name").arg(i), columns[i].Name);
    registry.bindVariable(QStringLiteral("DataFileColumns(%1).Code").arg(i), columns[i].Code);
    registry.bindVariable(QStringLiteral("DataFileColumns(%1).Enabled").arg(i), columns[i].Enabled);
  }
  SettingsEngine engine(store, registry);
  engine.load(fileSettings());
  EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();
  EXPECT_EQ(columns[2].Name, QStringLiteral("A column name that is far"));
  EXPECT_EQ(columns[4].Name, QStringLiteral("Short                    "));
  EXPECT_EQ(columns[1].Name, fitDataFileColumnName(QStringLiteral("Date")));
  EXPECT_EQ(columns[24].Code, 24);

  // A name set in memory without padding is written padded. Names already cut or padded by the
  // load are written as they were loaded.
  columns[6].Name = QStringLiteral("Unpadded");  // the save pads what it writes
  ASSERT_TRUE(engine.save({fileSettings()}));
  store.reload();
  EXPECT_EQ(store.storedText("File", "Hdr04"), QStringLiteral("Short                    "));
  EXPECT_EQ(store.storedText("File", "Hdr06"), QStringLiteral("Unpadded                 "));
  EXPECT_EQ(store.storedText("File", "Hdr02"), QStringLiteral("A column name that is far"));
}

// A named load sets only the listed rows, in the order given. loadExcept then loads the rest of
// the table in table order. A name may carry its section ("Communication/Port"), and a name that
// matches no row is reported and skipped, as NoSuchKey is.
TEST(SettingsEngine, LoadsNamedKeysInTheGivenOrder) {
  SettingsStore store(kPoint);
  MapTarget target;
  SettingsEngine engine(store, target);
  engine.load(electricalSettings(), {QStringLiteral("Stats_Universe")});
  engine.loadExcept(electricalSettings(), {QStringLiteral("Stats_Universe"), QStringLiteral("Initiliazed")});
  engine.load(communicationSettings(), {QStringLiteral("RS232Setup"), QStringLiteral("Communication/Port")});
  engine.load(electricalSettings(), {QStringLiteral("Initiliazed"), QStringLiteral("NoSuchKey")});
  // Stats_Universe comes first, then the Electrical rows except Initiliazed in table order, then
  // RS232Setup and Port in the order given. DeviceInitialized comes last, from the final named
  // load.
  const QStringList expected = {"StatsUniverse",     "StatsSigma",          "ZenerVoltage", "LDRMaxResistance",
                                "LDRPullupResistance", "RainBeta",          "RainResAt25",  "RainPullUpResistance",
                                "AmbBeta",           "AmbResAt25",          "AmbPullUpResistance", "SerialNo",
                                "RS232Settings",     "COMPort.ListIndex",   "DeviceInitialized"};
  EXPECT_EQ(target.order, expected);
  ASSERT_EQ(engine.problems().size(), 1);
  EXPECT_EQ(engine.problems().at(0).key, QStringLiteral("NoSuchKey"));
}

// What the named loads leave is read after them, once, in table order.
TEST(SettingsEngine, RemainingRowsAreReadOnceInTableOrder) {
  // The first loadRemaining skips the two rows loaded by name and the one it is told to exclude,
  // so it loads RefreshPeriod and RS232Setup. The second call finds only COMTimeout left, and the
  // two already-loaded rows are not read again.
  SettingsStore store(kPoint);
  MapTarget target;
  SettingsEngine engine(store, target);
  engine.load(communicationSettings(), {QStringLiteral("Timeout"), QStringLiteral("Port")});
  engine.loadRemaining({communicationSettings()}, {QStringLiteral("Communication/COMTimeout")});
  engine.loadRemaining({communicationSettings()});
  const QStringList expected = {"PORTTimeout.Value", "COMPort.ListIndex", "RefreshPeriod.Value", "RS232Settings",
                                "COMTimeout.Value"};
  EXPECT_EQ(target.order, expected);
}

// The kinds of rows the window section will need: a position written with
// seven digits only in the normal window state, keys read and written only
// with the image library, keys written but never read.
TEST(SettingsEngine, ConditionsAndWriteForms) {
  const QString w = QStringLiteral("Window");
  // The four rows cover four cases: Left is read as a whole number but written with seven
  // significant digits, only while WindowNormal is true. ImageType is read and written only while
  // FreeImageAvailable is true. Rain is written but never read. Colour is a plain row taking its
  // default.
  const SettingTable table{w,
                           {settingKey(w, "Left", SettingKind::NumberReadWhole, 640, "Left")
                                .writtenAs(SettingWriteForm::NumberText7)
                                .writtenOnlyWhen("WindowNormal"),
                            settingKey(w, "ImageType", SettingKind::WholeNumber16, "1", "ImageType.Value")
                                .writtenAs(SettingWriteForm::WholeNumberText)
                                .onlyWhen(kFreeImageAvailableTarget),
                            settingKey(w, "Rain", SettingKind::Number, "0", "RainLimit(2).Value").neverRead(),
                            settingKey(w, "Colour", SettingKind::Colour, 16761024, "LblUnknowColor(0).BackColor")}};
  writeFile(QStringLiteral("[Window]\nLeft=100\nImageType=0\nRain=55\n"));
  SettingsStore store(kPoint);
  MapTarget target;
  // Both conditions start false, so the rows that depend on them are skipped.
  target.values = {{"WindowNormal", false}, {"FreeImageAvailable", false}};
  SettingsEngine engine(store, target);
  // Left reads 100 from the file. ImageType is skipped by its condition, so its target stays
  // unset. Rain is never read, even though the file holds 55. Colour is missing from the file and
  // takes its default 16761024.
  engine.load(table);
  EXPECT_EQ(target.values.value("Left"), QVariant(100));
  EXPECT_FALSE(target.values.contains("ImageType.Value"));
  EXPECT_FALSE(target.values.contains("RainLimit(2).Value"));
  EXPECT_EQ(target.values.value("LblUnknowColor(0).BackColor"), QVariant(16761024));

  // With both conditions false, the save keeps the stored texts of Left and ImageType, whatever
  // the targets now hold. The unconditional rows are written: Rain as 7.5 and Colour as its
  // decimal number.
  target.values.insert("Left", 1234.56789);
  target.values.insert("ImageType.Value", 1);
  target.values.insert("RainLimit(2).Value", 7.5);
  ASSERT_TRUE(engine.save({table}));
  store.reload();
  EXPECT_EQ(store.storedText(w, "Left"), QStringLiteral("100"));      // minimised or maximised: kept
  EXPECT_EQ(store.storedText(w, "ImageType"), QStringLiteral("0"));   // no image library: kept
  EXPECT_EQ(store.storedText(w, "Rain"), QStringLiteral("7.5"));
  EXPECT_EQ(store.storedText(w, "Colour"), QStringLiteral("16761024"));

  // Once both conditions are true, the targets are written. 1234.56789 at seven significant digits
  // is 1234.568, and 1 becomes "1".
  target.values.insert("WindowNormal", true);
  target.values.insert("FreeImageAvailable", true);
  ASSERT_TRUE(engine.save({table}));
  store.reload();
  EXPECT_EQ(store.storedText(w, "Left"), QStringLiteral("1234.568"));
  EXPECT_EQ(store.storedText(w, "ImageType"), QStringLiteral("1"));
  EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();
}

// A target the window refuses counts as a problem on load (RS232Setup). clearProblems() empties
// the list, so the single problem after the save belongs to the save alone.
TEST(SettingsEngine, UnknownTargetsAreReportedAndLeaveTheStoreAlone) {
  writeFile(QStringLiteral("[Communication]\nRS232Setup=19200,n,8,1\n"));
  SettingsStore store(kPoint);
  MapTarget target;
  target.unknown = {QStringLiteral("RS232Settings")};
  SettingsEngine engine(store, target);
  engine.load(communicationSettings());
  ASSERT_EQ(engine.problems().size(), 1);
  EXPECT_EQ(engine.problems().at(0).key, QStringLiteral("RS232Setup"));
  engine.clearProblems();

  // The save still succeeds. The refused row keeps its old text in the file, and the other rows
  // are written; RefreshPeriod takes its loaded default 10.
  ASSERT_TRUE(engine.save({communicationSettings()}));
  ASSERT_EQ(engine.problems().size(), 1);
  store.reload();
  EXPECT_EQ(store.storedText("Communication", "RS232Setup"), QStringLiteral("19200,n,8,1"));
  EXPECT_EQ(store.storedText("Communication", "RefreshPeriod"), QStringLiteral("10"));
}

// The text is one character longer than SettingsTree accepts. The message says 65537, which is
// kMaxValueChars plus one. Only that row is left unsaved: its old text stays in the file, the save
// returns true, and RefreshPeriod is still written.
TEST(SettingsEngine, ATextTooLongToReadBackIsNotSavedAndTheRestIs) {
  writeFile(QStringLiteral("[Communication]\nRS232Setup=19200,n,8,1\n"));
  SettingsStore store(kPoint);
  MapTarget target;
  SettingsEngine engine(store, target);
  engine.load(communicationSettings());
  target.values.insert(QStringLiteral("RS232Settings"), QString(platform::SettingsTree::kMaxValueChars + 1, 'x'));
  target.values.insert(QStringLiteral("RefreshPeriod.Value"), 30);

  ASSERT_TRUE(engine.save({communicationSettings()})) << problemsText(engine).toStdString();
  ASSERT_EQ(engine.problems().size(), 1) << problemsText(engine).toStdString();
  EXPECT_EQ(engine.problems().at(0).key, QStringLiteral("RS232Setup"));
  EXPECT_TRUE(engine.problems().at(0).text.contains(QStringLiteral("65537 characters long")));
  store.reload();
  EXPECT_EQ(store.storedText("Communication", "RS232Setup"), QStringLiteral("19200,n,8,1"));
  EXPECT_EQ(store.storedText("Communication", "RefreshPeriod"), QStringLiteral("30"));
}

// A plain file named "Vyk" sits where the settings folder would be made, so the folder cannot be
// created. The save returns false and records one problem that starts with a fixed phrase.
TEST(SettingsEngine, SaveReportsAStoreThatCannotBeWritten) {
  // A file where the settings folder should be: nothing can be created.
  QFile blocker(QDir(test::configHome()).filePath(QStringLiteral("Vyk")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsStore store(kPoint);
  MapTarget target;
  SettingsEngine engine(store, target);
  engine.load(communicationSettings());
  EXPECT_FALSE(engine.save({communicationSettings()}));
  ASSERT_EQ(engine.problems().size(), 1);
  EXPECT_TRUE(engine.problems().at(0).text.startsWith(QStringLiteral("the settings cannot be saved")));
}

// A bound variable is written through setSettingValue and read back through settingValue. A name
// never bound is refused on write and reads as an invalid QVariant.
TEST(SettingsTargetRegistry, BindsVariablesAndRefusesUnknownNames) {
  SettingsTargetRegistry registry;
  int stats = 0;
  QString serial;
  registry.bindVariable(QStringLiteral("StatsUniverse"), stats);
  registry.bindVariable(QStringLiteral("SerialNo"), serial);
  EXPECT_TRUE(registry.setSettingValue(QStringLiteral("StatsUniverse"), QVariant(9)));
  EXPECT_TRUE(registry.setSettingValue(QStringLiteral("SerialNo"), QVariant(QStringLiteral("  7 "))));
  EXPECT_FALSE(registry.setSettingValue(QStringLiteral("Nothing"), QVariant(1)));
  EXPECT_EQ(stats, 9);
  EXPECT_EQ(serial, QStringLiteral("  7 "));
  EXPECT_EQ(registry.settingValue(QStringLiteral("StatsUniverse")), QVariant(9));
  EXPECT_FALSE(registry.settingValue(QStringLiteral("Nothing")).isValid());
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

// With no documents folder set as a parameter, the path rows default to empty strings; the load
// does not fail or report.
TEST(SettingsEngine, LoadParametersGiveTheirDefaults) {
  SettingsStore store(NumberSeparators::comma());
  MapTarget target;
  SettingsEngine engine(store, target);
  engine.load(commFileSettings());  // no documents folder known
  EXPECT_EQ(target.values.value("NetPathMaster"), QVariant(QString()));
  EXPECT_EQ(target.values.value("LblPathNameCCDAP4.Caption"), QVariant(QString()));

  // A numeric parameter, as a centred window position would be.
  const QString w = QStringLiteral("Window");
  // The default comes from the named parameter, which is set only after the table is built. The
  // parameter's value at load time is what counts.
  const SettingTable table{w, {settingKey(w, "Left", SettingKind::NumberReadWhole,
                                          SettingDefault::parameter("CentredLeft"), "Left")}};
  // The parameter is a double, 2842.5, and the NumberReadWhole row turns it into the whole number
  // 2842, with no problem reported.
  engine.setParameter(QStringLiteral("CentredLeft"), 2842.5);
  engine.load(table);
  EXPECT_EQ(target.values.value("Left"), QVariant(2842));
  EXPECT_TRUE(engine.problems().isEmpty()) << problemsText(engine).toStdString();
}

}  // namespace
}  // namespace vyk

// ---- A settings file read in any locale --------------------------------------------

namespace vyk {
namespace {

// These are the kinds whose stored text is a number, so their text depends on the decimal
// separator. Any other kind returns false.
bool isNumberKind(SettingKind kind) {
  switch (kind) {
    case SettingKind::Number:
    case SettingKind::NumberReadWhole:
    case SettingKind::TolerantNumber:
    case SettingKind::WholeNumber:
    case SettingKind::WholeNumber16:
    case SettingKind::TolerantLong:
    case SettingKind::TolerantInteger:
      return true;
    default:
      return false;
  }
}

// Every number setting of the rows with a value of its own and a fraction,
// so that every text carries the writer's decimal separator (a whole kind
// reads it rounded back to its value).
QList<platform::SettingsTree::Entry> numberEntries(NumberSeparators writer) {
  // Rows that are not stored, not numbers, or never read are skipped. Each remaining row gets a
  // value distinct from its default, plus 0.25, so the written text always contains a decimal
  // separator.
  const SettingsModel model;
  QList<platform::SettingsTree::Entry> entries;
  for (int n = 0; n < model.count(); ++n) {
    const SettingKey& k = model.key(n);
    if (!isStored(k) || !isNumberKind(k.kind) || (k.flags & SettingKey::NeverRead)) continue;
    const double v = test::distinctSettingValue(model, n).toDouble();
    // When adding 0.25 would pass the row's upper bound, 0.25 is taken off instead. With a range
    // topping out at 23, a value of 23 is written as 22.75 and stays in range.
    const double fraction = k.range && v + 0.25 > k.range->second ? -0.25 : 0.25;
    // numberText formats the value with the writer's separators, for example "22.75" for a point
    // writer and "22,75" for a comma writer.
    entries.append({k.section, k.key, numberText(v + fraction, writer)});
  }
  return entries;
}

struct LocaleLoad {
  // values holds one entry per model row, in model order, so indexOfKey can look up a row's loaded
  // value.
  QList<QVariant> values;  // by the model's rows
  QStringList problems;
};

// The settings file loaded into a model, its numbers read by a program whose
// locale has these separators.
LocaleLoad loadUnder(NumberSeparators reader) {
  // SettingsLoad takes ownership of a new store that reads numbers with the given separators.
  // run() and then finish() complete the load before the model's values and the load's problems
  // are copied out.
  SettingsModel model;
  SettingsLoad load(model, std::make_unique<SettingsStore>(reader));
  load.setParameter(kDocumentsFolderParameter, kDocs);
  load.run();
  load.finish();
  LocaleLoad out;
  for (int n = 0; n < model.count(); ++n) out.values << model.value(n);
  out.problems = load.problems();
  return out;
}

TEST(SettingsInAnyLocale, AFileWrittenInOneLocaleLoadsInAnotherWithEveryNumberKept) {
  // The German locale is asserted to use a comma, so every case really crosses from one decimal
  // separator to the other: a point writer with a comma reader, or the reverse.
  const NumberSeparators german = NumberSeparators::of(QLocale(QLocale::German, QLocale::Germany));
  const NumberSeparators c = NumberSeparators::of(QLocale::c());
  const NumberSeparators english = NumberSeparators::of(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_EQ(german.decimal, QLatin1Char(','));
  struct Case {
    const char* name;
    NumberSeparators writer;
    NumberSeparators reader;
  };
  const Case cases[] = {
      {"dot decimals under de_DE", c, german},
      {"comma decimals under C", german, c},
      {"comma decimals under en_US", german, english},
  };
  const SettingsModel rows;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clearing the application's stored file first means each case starts from only the entries it
    // writes.
    platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).removeApplication();
    const QList<platform::SettingsTree::Entry> entries = numberEntries(k.writer);
    ASSERT_TRUE(platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).setValues(entries));
    // Read where it was written: every value comes from its text.
    const LocaleLoad own = loadUnder(k.writer);
    ASSERT_TRUE(own.problems.isEmpty()) << qPrintable(own.problems.join(QLatin1Char('\n')));
    const LocaleLoad other = loadUnder(k.reader);
    EXPECT_TRUE(other.problems.isEmpty()) << qPrintable(other.problems.join(QLatin1Char('\n')));
    // Every written number must load to the same value under the other locale. A failure prints
    // the section, key and stored text.
    for (const platform::SettingsTree::Entry& e : entries) {
      const int n = rows.indexOfKey(e.section, e.key);
      ASSERT_GE(n, 0);
      EXPECT_EQ(other.values[n], own.values[n]) << qPrintable(e.section + QLatin1Char('/') + e.key + QLatin1Char('=') + e.value);
    }
  }
}

}  // namespace
}  // namespace vyk
