/*
 * Tests the text builders behind the data files: the fixed-width base record, the extended record,
 * the comma copy, the JSON status and the debug dump, plus the file-name helpers. Each test starts
 * from the sample, wet or REMOTE snapshot, changes a few readings, and checks either whole texts
 * against per-locale golden files or single fields at fixed character positions. The order of
 * builds matters. buildSldRecordExt and buildSldRecordComma take the base record text, and
 * buildJsonStatus takes the extended record and quotes it as "slddata".
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <limits>

#include "outputs/data_file_builder.h"
#include "outputs/output_format.h"
#include "tests/outputs/output_test_support.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// expectGolden compares bytes, so each built text is encoded as UTF-8 before the comparison.
QByteArray bytes(const QString& text) { return text.toUtf8(); }

// The three single-line records, the JSON and the dump of a case, each as a
// golden file per locale.
void expectAllGolden(const char* caseName, OutputSnapshot (*make)(const LocaleSeparators&)) {
  // There is one golden set per locale, and its file name joins the case and the locale tag: case
  // "master_clear" with tag "dot" reads "master_clear_dot.sld", ".sldext", ".sldcomma", ".json"
  // and ".debug".
  for (const auto& locale : kLocales) {
    SCOPED_TRACE(locale.tag);
    const OutputSnapshot s = make(locale.separators);
    // The extended and comma records are derived from this base text, so it is built first and
    // passed on.
    const QString sld = buildSldRecord(s);
    const QString ext = buildSldRecordExt(sld, s);
    const QString comma = buildSldRecordComma(sld);
    // The lengths are checked before any golden file is read. An ASSERT here returns from
    // expectAllGolden, so a wrong length also skips the locales still to come.
    ASSERT_EQ(sld.size(), kSldRecordLength);
    ASSERT_EQ(ext.size(), kSldRecordExtLength);
    ASSERT_EQ(comma.size(), kSldRecordLength);
    const QString prefix = QStringLiteral("%1_%2").arg(QLatin1String(caseName), QLatin1String(locale.tag));
    expectGolden(prefix + QStringLiteral(".sld"), bytes(sld));
    expectGolden(prefix + QStringLiteral(".sldext"), bytes(ext));
    expectGolden(prefix + QStringLiteral(".sldcomma"), bytes(comma));
    expectGolden(prefix + QStringLiteral(".json"), bytes(buildJsonStatus(s, ext)));
    expectGolden(prefix + QStringLiteral(".debug"), bytes(buildDebugDump(s)));
  }
}

// A REMOTE snapshot with readings in Fahrenheit and metres per second, so the conversion to fixed
// units in the JSON can be traced. ValuesInFixedUnitsWithPoints expects 44.6 F as 7.0 and a wind
// of 2.5 as 9.0 (2.5 × 3.6), and it keeps the raw sky value -5.125 as it is.
OutputSnapshot remoteSnapshot(const LocaleSeparators& sep) {
  OutputSnapshot s = sampleSnapshot(sep);
  s.Role = OutputRole::Remote;
  s.UnitTempStr = QStringLiteral("F");
  s.UnitSpeedStr = QStringLiteral("m");
  s.Value_Cloud = 0.5;
  s.Value_Temp = 44.6;
  s.Value_CloudRaw = -5.125;
  s.Value_DewPointT = 37.4;
  s.Value_Wind = 2.5;
  s.Value_Gust = 5;
  s.Value_Rain = 215.7;
  return s;
}

// Each golden case runs the same five builders in every locale of kLocales.
TEST(SldGolden, ClearDryMaster) { expectAllGolden("master_clear", sampleSnapshot); }
TEST(SldGolden, WetUnsafeNoHumidityTooWide) { expectAllGolden("master_wet", wetSnapshot); }
TEST(SldGolden, RemoteFahrenheitMetresPerSecond) { expectAllGolden("remote", remoteSnapshot); }

// Checks the fixed character positions of the base record. The wet snapshot is built with comma
// separators to show that buildSldRecord still writes "." and only buildSldRecordComma swaps it.
TEST(SldRecord, FieldsAtTheirPositions) {
  const OutputSnapshot s = wetSnapshot(commaLocale());
  const QString r = buildSldRecord(s);
  EXPECT_EQ(r.mid(0, 11), QStringLiteral("2024-03-05 "));
  EXPECT_EQ(r.mid(11, 12), QStringLiteral("14:05:09.25 "));  // real hundredths
  EXPECT_EQ(r.mid(27, 7), QStringLiteral("-999.9 "));         // too wide: the widest of its sign
  EXPECT_EQ(r.mid(55, 4), QStringLiteral(" 50 "));            // humidity sensor absent
  EXPECT_EQ(r.mid(59, 7), QStringLiteral(" -20.0 "));
  EXPECT_EQ(r.mid(66, 4), QStringLiteral(" 60 "));            // heater power in percent
  EXPECT_EQ(r.mid(70, 4), QStringLiteral("2 2 "));
  EXPECT_EQ(r.mid(74, 6), QStringLiteral("01000 "));
  // Worked number: 14:05:09.25 is 50709.25 seconds, and 50709.25 / 86400 = 0.586913..., so the
  // digits after the point read 58691 at five decimals.
  EXPECT_EQ(r.mid(80, 13), QStringLiteral("045356.58691 "));  // "." whatever the locale
  EXPECT_EQ(r.mid(101, 3), QStringLiteral("1 1"));
  // The comma copy changes decimal points only inside the numeric fields. The first 11 characters
  // and the tail from position 93 (104 - 11) must come out as in the base record.
  const QString comma = buildSldRecordComma(r);
  EXPECT_EQ(comma.mid(11, 12), QStringLiteral("14:05:09,25 "));
  EXPECT_EQ(comma.mid(80, 13), QStringLiteral("045356,58691 "));
  EXPECT_EQ(comma.mid(0, 11), r.mid(0, 11));
  EXPECT_EQ(comma.mid(104 - 11), r.mid(104 - 11));

  // A dry variant of the clear sample with a short negative sky value, right-aligned in its seven
  // places. The fields at 66, 70 and 101 differ from the wet case's " 60 ", "2 2 " and "1 1".
  OutputSnapshot dry = sampleSnapshot(commaLocale());
  dry.Value_Cloud = -5.3;
  const QString d = buildSldRecord(dry);
  EXPECT_EQ(d.mid(27, 7), QStringLiteral("  -5.3 "));
  EXPECT_EQ(buildSldRecordComma(d).mid(27, 7), QStringLiteral("  -5,3 "));
  EXPECT_EQ(d.mid(70, 4), QStringLiteral("0 0 "));
  EXPECT_EQ(d.mid(66, 4), QStringLiteral(" 35 "));
  EXPECT_EQ(d.mid(101, 3), QStringLiteral("0 0"));
}

// A REMOTE whose MASTER has gone: every reading holds its Unknown marker.
OutputSnapshot remoteUnknownSnapshot(const LocaleSeparators& sep) {
  OutputSnapshot s = sampleSnapshot(sep);
  s.Role = OutputRole::Remote;
  // These markers are written into the record as the widest numbers their fields hold. For
  // example, 99900.0 in the seven places at 27 comes out as "9999.9 ", as checked at the end of
  // EveryNumberKeepsItsFormatAndWidthMarkersIncluded.
  s.Value_Cloud = s.Value_CloudRaw = s.Value_CloudTemp = 99900.0;
  s.Value_Temp = 999.0;
  s.Value_Rain = -10.0;
  s.Value_RainHeat = 0;
  s.Value_Wind = 9999.0;
  s.Value_Gust = 9999.0;  // raised to the wind's, as the wind's level update does
  s.Value_Day = 99999.0;
  s.LightIsFrequency = true;
  s.HumiditySensorState = 0;
  s.Vyk_CloudCondition = s.Vyk_RainCondition = s.Vyk_DayCondition = s.Vyk_WindCondition = 0;
  s.Value_Unsafe = true;
  s.SecondsSinceGoodData = 1000;
  return s;
}

// Runs each snapshot, including markers and non-finite numbers, through the extended record and
// matches every numeric field against a pattern. That way no value can spill into its neighbour or
// print as text such as "nan".
TEST(SldRecord, EveryNumberKeepsItsFormatAndWidthMarkersIncluded) {
  // Each numeric field of the 111 characters: the pattern's digits and
  // decimals, right-aligned, one blank at the end (none for the last).
  const QString oneDecimal = QStringLiteral(R"(^ *-?\d+\.\d $)");
  const QString whole = QStringLiteral(R"(^ *-?\d+ $)");
  const QString digit = QStringLiteral(R"(^\d $)");
  // Positions and widths index the 111-character extended record. The field at 104 is the last one
  // and has no trailing blank: it holds either " -99.99" or a signed number with two decimals.
  const struct {
    int pos, width;
    QString pattern;
  } fields[] = {
      {27, 7, oneDecimal}, {34, 7, oneDecimal}, {41, 7, oneDecimal}, {48, 7, oneDecimal}, {55, 4, whole},
      {59, 7, oneDecimal}, {66, 4, whole}, {70, 2, digit}, {72, 2, digit},
      {74, 6, QStringLiteral(R"(^\d{5} $)")}, {80, 13, QStringLiteral(R"(^\d{6}\.\d{5} $)")}, {93, 2, digit},
      {95, 2, digit}, {97, 2, digit}, {99, 2, digit},
      {104, 7, QStringLiteral(R"(^( -99\.99| *\+-?\d+\.\d\d)$)")},
  };
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    OutputSnapshot snapshot;
  } cases[] = {
      {"clear", sampleSnapshot(commaLocale())},
      {"wet, sky too wide", wetSnapshot()},
      {"REMOTE Unknown markers", remoteUnknownSnapshot(dotLocale())},
      {"REMOTE Unknown markers, comma locale", remoteUnknownSnapshot(commaLocale())},
      {"negative markers", [] {
         // The same fields with the markers negated, so the sign must fit in the seven places as
         // well.
         OutputSnapshot s = remoteUnknownSnapshot(dotLocale());
         s.Value_Cloud = s.Value_Temp = s.Value_Wind = -99900.0;
         s.Value_Day = -99999.0;
         return s;
       }()},
      {"numbers that are none", [] {
         OutputSnapshot s = remoteUnknownSnapshot(dotLocale());
         s.Value_Cloud = nan;
         s.Value_Temp = inf;
         s.Value_CloudTemp = -inf;
         s.Value_Wind = nan;
         s.Value_Day = nan;
         s.Value_RainHeat = nan;
         s.HumiditySensorState = 1;
         s.Value_HumidityRel = nan;
         s.Value_DewPointT = -inf;
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The ext length is asserted before mid() reads fields at fixed positions from it.
    const QString sld = buildSldRecord(c.snapshot);
    const QString ext = buildSldRecordExt(sld, c.snapshot);
    ASSERT_EQ(ext.size(), kSldRecordExtLength);
    for (const auto& f : fields) {
      const QString text = ext.mid(f.pos, f.width);
      EXPECT_TRUE(QRegularExpression(f.pattern).match(text).hasMatch())
          << "at " << f.pos << ": \"" << text.toStdString() << "\" in \"" << ext.toStdString() << "\"";
    }
    // The JSON quotes the same record.
    const QJsonObject o = QJsonDocument::fromJson(buildJsonStatus(c.snapshot, ext).toUtf8()).object();
    // The JSON must parse for every case, the non-finite ones included, and its "slddata" member
    // must equal the extended record character for character.
    EXPECT_EQ(o.value(QStringLiteral("slddata")).toString(), ext);
  }
  // The markers are the widest numbers of their sign that fit.
  const OutputSnapshot unknown = remoteUnknownSnapshot(dotLocale());
  // Pins the exact marker text. The ambient marker 999.0 fits as " 999.0 ", and the light marker
  // 99999.0, with LightIsFrequency set, is capped to "+999.99".
  const QString ext = buildSldRecordExt(buildSldRecord(unknown), unknown);
  EXPECT_EQ(ext.mid(27, 7), QStringLiteral("9999.9 "));
  EXPECT_EQ(ext.mid(34, 7), QStringLiteral(" 999.0 "));
  EXPECT_EQ(ext.mid(104, 7), QStringLiteral("+999.99"));
}

// The text of a JSON member's value as the file holds it.
QString jsonMemberText(const QString& json, const QString& key) {
  // Reads the raw file text rather than a parsed value, so a number is compared as written. It
  // relies on CRLF lines and the `"key" : ` spacing, and section() keeps only what comes before
  // the first comma. An absent key gives "<missing>", which fails the comparison with a readable
  // value.
  const QString start = QLatin1Char('"') + key + QStringLiteral("\" : ");
  for (const QString& line : json.split(QStringLiteral("\r\n")))
    if (line.startsWith(start)) return line.mid(start.size()).section(QLatin1Char(','), 0, 0);
  return QStringLiteral("<missing>");
}

// A REMOTE without data writes its markers; each reading that both the
// single-line record and the JSON file carry is one number in both, in
// every display unit (a marker is the same number in every unit).
TEST(JsonStatus, AReadingTheRemoteHasNotGotIsOneNumberInBothFiles) {
  // Gives each reading's start in the extended record and its JSON key.
  const struct {
    const char* reading;
    int pos;
    const char* key;
  } rows[] = {
      {"sky", 27, "clouds"},
      {"ambient", 34, "temp"},
      {"wind", 48, "wind"},
      {"sky quality", 104, "lightmpsas"},
  };
  // Two temperature units by four speed units make eight snapshots, each checked for the same
  // marker text.
  for (const char* temperatureUnit : {"C", "F"}) {
    for (const char* speedUnit : {"K", "M", "m", "k"}) {
      OutputSnapshot s = remoteUnknownSnapshot(dotLocale());
      s.UnitTempStr = QLatin1String(temperatureUnit);
      s.UnitSpeedStr = QLatin1String(speedUnit);
      const QString ext = buildSldRecordExt(buildSldRecord(s), s);
      const QString json = buildJsonStatus(s, ext);
      ASSERT_FALSE(QJsonDocument::fromJson(json.toUtf8()).isNull()) << json.toStdString();
      for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.reading << " in " << temperatureUnit << " and " << speedUnit);
        // The record field is seven wide with padding and, for light, a leading '+' ("+999.99"),
        // which the JSON number does not carry. Both are stripped before comparing.
        QString sld = ext.mid(row.pos, 7).trimmed();
        if (sld.startsWith(QLatin1Char('+'))) sld.remove(0, 1);
        EXPECT_EQ(jsonMemberText(json, QLatin1String(row.key)), sld) << json.toStdString();
      }
      // The gust, which only the JSON file carries, is the wind's marker too.
      EXPECT_EQ(jsonMemberText(json, QLatin1String("gust")), jsonMemberText(json, QLatin1String("wind")))
          << temperatureUnit << " " << speedUnit << " " << json.toStdString();
    }
  }
}

// The duty fraction becomes a whole percent at position 66. For example, 0.004 gives 0.4 and
// prints 0, while 0.005 gives 0.5 and prints 1. Values outside 0 to 1 are clamped: 1.7 gives 100
// and -0.2 gives 0.
TEST(SldRecord, HeaterPercentStaysWithin0To100) {
  OutputSnapshot s = sampleSnapshot();
  const struct {
    double duty;
    const char* field;
  } cases[] = {{0, "  0 "}, {0.004, "  0 "}, {0.005, "  1 "}, {1, "100 "}, {1.7, "100 "}, {-0.2, "  0 "}};
  for (const auto& c : cases) {
    s.Value_RainHeat = c.duty;
    EXPECT_EQ(buildSldRecord(s).mid(66, 4), QString::fromLatin1(c.field)) << c.duty;
  }
}

// Worked number: 23:59:59 is 86399 seconds, and 86399 / 86400 = 0.999988..., which rounds to
// .99999 without carrying into the whole part. So the day number stays on the date the text shows.
TEST(SldRecord, DateTimeAndDayNumberFromOneClockReading) {
  // The last second of a day: date, time and day number agree.
  OutputSnapshot s = sampleSnapshot();
  s.Now = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 0));
  const QString r = buildSldRecord(s);
  EXPECT_EQ(r.mid(0, 23), QStringLiteral("2024-03-05 23:59:59.00 "));
  EXPECT_EQ(r.mid(80, 13), QStringLiteral("045356.99999 "));
}

// Tests the last field of the extended record. It reads " -99.99" while the light is not a
// frequency; with LightIsFrequency the value prints signed with two decimals, and the comma locale
// leaves that text unchanged.
TEST(SldRecordExt, LightField) {
  OutputSnapshot s = sampleSnapshot();
  const QString sld = buildSldRecord(s);
  EXPECT_EQ(buildSldRecordExt(sld, s).mid(104), QStringLiteral(" -99.99"));
  s.LightIsFrequency = true;
  s.Value_Day = 21.5;
  EXPECT_EQ(buildSldRecordExt(sld, s).mid(104), QStringLiteral(" +21.50"));
  s.Separators = commaLocale();
  EXPECT_EQ(buildSldRecordExt(sld, s).mid(104), QStringLiteral(" +21.50"));
}

// sldExtFileName puts "s" before the last point, so "a.b.dat" gives "a.bs.dat", and appends it
// when there is no point. dataFilePaths prefixes the comma copy with "CS-" and uses fixed names
// for the JSON and the dump.
TEST(DataFileNames, VariantCommaCopyAndFixedNames) {
  EXPECT_EQ(sldExtFileName(QStringLiteral("Vyk_SLD.dat")), QStringLiteral("Vyk_SLDs.dat"));
  EXPECT_EQ(sldExtFileName(QStringLiteral("a.b.dat")), QStringLiteral("a.bs.dat"));
  EXPECT_EQ(sldExtFileName(QStringLiteral("DATA")), QStringLiteral("DATAs"));
  QString problem;
  const auto p = dataFilePaths(QStringLiteral("/data/out"), QStringLiteral("DATA"), &problem);
  ASSERT_TRUE(p.has_value()) << problem.toStdString();
  EXPECT_EQ(p->Sld, QStringLiteral("/data/out/DATA"));
  EXPECT_EQ(p->SldExt, QStringLiteral("/data/out/DATAs"));
  EXPECT_EQ(p->SldComma, QStringLiteral("/data/out/CS-DATA"));
  EXPECT_EQ(p->Json, QStringLiteral("/data/out/vyk_json.dat"));
  EXPECT_EQ(p->Debug, QStringLiteral("/data/out/DebugData.txt"));
  // A trailing slash on the folder adds no second separator, and a null problem pointer is
  // accepted.
  EXPECT_EQ(dataFilePaths(QStringLiteral("/data/out/"), QStringLiteral("x.dat"), nullptr)->SldComma,
            QStringLiteral("/data/out/CS-x.dat"));

  // An empty folder, or a name holding a separator or "..", gives no paths and a non-empty problem
  // text.
  EXPECT_FALSE(dataFilePaths(QString(), QStringLiteral("x.dat"), &problem).has_value());
  EXPECT_TRUE(problem.contains(QStringLiteral("folder"))) << problem.toStdString();
  for (const char* bad : {"../x.dat", "sub/x.dat", "..", "a\\b"}) {
    problem.clear();
    EXPECT_FALSE(dataFilePaths(QStringLiteral("/data"), QString::fromLatin1(bad), &problem).has_value()) << bad;
    EXPECT_FALSE(problem.isEmpty());
  }
}

// QJsonObject keeps its keys sorted, so the order in the file can only be read from the raw text.
// Each line starting with a quote yields the text between its first two quotes.
QStringList jsonKeysInFileOrder(const QString& json) {
  QStringList keys;
  for (const QString& line : json.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('"'))) keys << line.section(QLatin1Char('"'), 1, 1);
  }
  return keys;
}

// The members depend on the snapshot. The wet sample writes "lightmpsas" instead of "light" and
// has no humidity, dew point or pressure members; the remote sample has no "abspress".
TEST(JsonStatus, ParsesAndKeepsKeyOrder) {
  const struct {
    OutputSnapshot s;
    QStringList keys;
  } cases[] = {
      {sampleSnapshot(commaLocale()),
       {"dateLocalTime", "nbinfo", "slddata", "clouds", "cloudsSafe", "temp", "wind", "windSafe", "gust", "rain",
        "rainSafe", "light", "lightSafe", "switch", "safe", "hum", "humSafe", "dewp", "abspress", "relpress",
        "pressureSafe", "rawir"}},
      {wetSnapshot(commaLocale()),
       {"dateLocalTime", "nbinfo", "slddata", "clouds", "cloudsSafe", "temp", "wind", "windSafe", "gust", "rain",
        "rainSafe", "lightmpsas", "lightSafe", "switch", "safe", "rawir"}},
      {remoteSnapshot(dotLocale()),
       {"dateLocalTime", "nbinfo", "slddata", "clouds", "cloudsSafe", "temp", "wind", "windSafe", "gust", "rain",
        "rainSafe", "light", "lightSafe", "switch", "safe", "hum", "humSafe", "dewp", "relpress", "pressureSafe",
        "rawir"}},
  };
  for (const auto& c : cases) {
    const QString sld = buildSldRecord(c.s);
    const QString ext = buildSldRecordExt(sld, c.s);
    const QString json = buildJsonStatus(c.s, ext);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << json.toStdString();
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(jsonKeysInFileOrder(json), c.keys);
    EXPECT_EQ(doc.object().value(QStringLiteral("slddata")).toString(), ext);
  }
}

// The snapshot is built in the comma locale, yet the JSON parses and its numbers use points.
// Fahrenheit becomes Celsius by (F - 32) × 5 / 9, so 0.5 gives -17.5 and 37.4 gives 3.0. Metres
// per second are multiplied by 3.6, so a gust of 5 gives 18.
TEST(JsonStatus, ValuesInFixedUnitsWithPoints) {
  const OutputSnapshot s = remoteSnapshot(commaLocale());
  const QJsonObject o = QJsonDocument::fromJson(buildJsonStatus(s, buildSldRecordExt(buildSldRecord(s), s)).toUtf8()).object();
  EXPECT_EQ(o.value(QStringLiteral("nbinfo")).toString(), QStringLiteral("Remote mode"));
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("clouds")).toDouble(), -17.5);  // 0.5 F
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("temp")).toDouble(), 7.0);      // 44.6 F
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("dewp")).toDouble(), 3.0);      // 37.4 F
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("rawir")).toDouble(), -5.125);  // stays in F
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("wind")).toDouble(), 9.0);      // 2.5 m/s
  EXPECT_DOUBLE_EQ(o.value(QStringLiteral("gust")).toDouble(), 18.0);
  // "rain" is written as a whole number rounded down: 215.7 gives 215, and the wet sample's -0.5
  // gives -1.
  EXPECT_EQ(o.value(QStringLiteral("rain")).toInt(), 215);
  EXPECT_EQ(o.value(QStringLiteral("dateLocalTime")).toString(), QStringLiteral("2024.03.05 14:05:09"));

  const OutputSnapshot m = sampleSnapshot();
  // An empty extended record is passed, since these checks do not read "slddata".
  const QJsonObject mo = QJsonDocument::fromJson(buildJsonStatus(m, QString()).toUtf8()).object();
  EXPECT_EQ(mo.value(QStringLiteral("nbinfo")).toString(), QStringLiteral("Serial: 1234, FW: 5.89"));
  EXPECT_EQ(mo.value(QStringLiteral("switch")).toInt(), 1);
  EXPECT_EQ(mo.value(QStringLiteral("safe")).toInt(), 1);

  OutputSnapshot w = wetSnapshot();
  const QJsonObject wo = QJsonDocument::fromJson(buildJsonStatus(w, QString()).toUtf8()).object();
  EXPECT_EQ(wo.value(QStringLiteral("rain")).toInt(), -1);  // -0.5
  EXPECT_EQ(wo.value(QStringLiteral("switch")).toInt(), 0);
  EXPECT_EQ(wo.value(QStringLiteral("safe")).toInt(), 0);
}

// An absolute pressure of 0 drops the member. NaN and infinity are written as JSON null so the
// file still parses, and the quote and backslash in the serial number are escaped and read back
// intact.
TEST(JsonStatus, NoAbsolutePressureWhenZeroAndNoNonFiniteNumbers) {
  OutputSnapshot s = sampleSnapshot();
  s.Value_AbsPressure = 0;
  s.Value_Cloud = std::numeric_limits<double>::quiet_NaN();
  s.Value_Wind = std::numeric_limits<double>::infinity();
  s.Value_Rain = std::numeric_limits<double>::quiet_NaN();
  s.SerialNo = QStringLiteral("12\"3\\4");
  const QString json = buildJsonStatus(s, QString());
  QJsonParseError error{};
  const QJsonObject o = QJsonDocument::fromJson(json.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  EXPECT_FALSE(o.contains(QStringLiteral("abspress")));
  EXPECT_TRUE(o.value(QStringLiteral("clouds")).isNull());
  EXPECT_TRUE(o.value(QStringLiteral("wind")).isNull());
  EXPECT_TRUE(o.value(QStringLiteral("rain")).isNull());
  EXPECT_EQ(o.value(QStringLiteral("nbinfo")).toString(), QStringLiteral("Serial: 12\"3\\4, FW: 5.89"));
}

TEST(DebugDump, ZoneBreaksAndSampleLists) {
  const QStringList lines = buildDebugDump(sampleSnapshot()).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 27);
  EXPECT_TRUE(lines[18].startsWith(QStringLiteral("K factors:    33 0 4")));
  EXPECT_TRUE(lines[19].startsWith(QStringLiteral("Heater:       4 6 600 60 10 20 10")));
  EXPECT_EQ(lines[19].indexOf(QStringLiteral("10 0")), 42);  // next zone after 34 characters
  EXPECT_EQ(lines[7], QStringLiteral("* Clouds:       -21.5 -21.375 [-21.4375]-> adjusted sky temp: [-18.26]"));

  OutputSnapshot r = sampleSnapshot();
  r.Role = OutputRole::Remote;
  const QStringList rl = buildDebugDump(r).split(QStringLiteral("\r\n"));
  EXPECT_EQ(rl[1], QStringLiteral("Remote reading from [/net/master/Vyk_NBNetData.dat]"));
  EXPECT_EQ(rl[7], QStringLiteral("* Clouds:       [-21.4375]-> adjusted sky temp: [-18.26]"));
}

// Here 14 + 28 = 42 is already a multiple of 14, so the expected line adds a whole zone of 14
// blanks and "8" starts at 56 instead of touching the last number.
TEST(DebugDump, ZoneBreakOnABoundaryAddsAWholeZone) {
  OutputSnapshot s = sampleSnapshot();
  // "Heater:       " (14) + "1 2 3 4 5 6 -123456.12345678" (28 characters): ends on a zone boundary.
  s.HeatDelta = {2, 1};
  s.HeatImpCycle = 3;
  s.HeatImpDuration = 4;
  s.HeatImpTemp = 5;
  s.HeatTemp = {-123456.12345678, 6};
  s.HeatMinValue = 8;
  s.HeatOffValue = 9;
  const QStringList lines = buildDebugDump(s).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines[19], QStringLiteral("Heater:       1 2 3 4 5 6 -123456.12345678              8 9"));
}

}  // namespace
