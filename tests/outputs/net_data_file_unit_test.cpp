// The network data file's bytes: a golden file made field by field from the
// layout, checked at every offset, and the codec against it. What is not a
// plausible record (random bytes, a stamp that is no date, a field that no
// writer writes) is a failed read.

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <random>

#include "outputs/net_data_file.h"

namespace vyk {
namespace {

// VYK_TEST_FIXTURES_DIR is pasted in as a string literal at compile time; a missing fixture gives
// an empty array, which each test's size assertion of 620 then reports.
QByteArray goldenBytes() {
  QFile f(QStringLiteral(VYK_TEST_FIXTURES_DIR "/outputs/net_data_master.dat"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The record the golden file holds.
NetDataRecord goldenRecord() {
  // Each field gets its own value, so a field written at a wrong offset or width shows up as a
  // mismatch rather than passing by coincidence.
  NetDataRecord r;
  r.Value_Temp = 12.5;
  r.Value_Cloud = -18.25;
  r.Value_CloudRaw = -21.75;
  r.UnitTempStr = QStringLiteral("C");
  r.Value_CloudTemp = 13.0;
  r.Value_Rain = 2450.0;
  r.Value_RainHeat = 0.35;
  r.Value_RainTemp = 15.5;
  r.Value_Day = 1234.0;
  r.Value_Switch = 2.0;
  r.Value_Cycle = 3.25;
  r.Value_DewPointT = 4.5;
  r.Value_HumidityRel = 61.0;
  r.Value_RelPressure = 1013.2;
  r.Value_Wind = 7.5;
  r.Value_WindDir = 225.0;
  r.Value_Gust = 12.0;
  r.LastReading = 46371.5;
  r.LblHeating = QStringLiteral("Heating 35%");
  r.LblHeatingColour = 255;
  const double thresholds[9] = {-15, -5, 30, 2100, 1900, 1000, 2000, 10, 50};
  const char* captions[9] = {"Clear", "Cloudy", "Overcast", "Dry", "Wet", "Rain", "Dark", "Light", "Very Light"};
  for (int i = 0; i < 9; ++i)
    r.levels[i] = {thresholds[i], 0x010203 * (i + 1), QString::fromLatin1(captions[i])};
  r.HeatTemp = {2.0, 5.0};
  r.HeatDelta = {1.5, 3.0};
  r.HeatImpTemp = 10.0;
  r.HeatImpDuration = 60.0;
  r.HeatImpCycle = 600.0;
  r.HeatMinValue = 5.0;
  r.CloudTempK1to5 = {33, 0, 4, 100, 100};
  r.UnknowCloudGT = 30;
  r.UnknowRainLT = 1000;
  r.UnknownDayGT = 50000;
  r.CloudTempK6 = 0.5;
  r.CloudTempK7 = -0.25;
  r.UnitSpeedStr = QStringLiteral("K");
  r.IsWindPresent = true;
  r.LightIsFrequency = false;
  return r;
}

// Reads eight little-endian bytes as an integer and copies its bits into a double, so the check
// does not depend on host byte order, and memcpy avoids reading through a pointer of the wrong
// type.
double doubleAt(const QByteArray& b, int offset) {
  const quint64 bits = qFromLittleEndian<quint64>(b.constData() + offset);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
qint32 int32At(const QByteArray& b, int offset) { return qFromLittleEndian<qint32>(b.constData() + offset); }
qint16 int16At(const QByteArray& b, int offset) { return qFromLittleEndian<qint16>(b.constData() + offset); }
// Texts are compared as raw bytes, padding included.
QByteArray textAt(const QByteArray& b, int offset, int n) { return b.mid(offset, n); }

TEST(NetDataFileGolden, EveryFieldSitsAtItsOffset) {
  const QByteArray b = goldenBytes();
  ASSERT_EQ(b.size(), 620);
  const struct {
    int offset;
    double value;
  } doubles[] = {{0, 12.5},     {8, -18.25},  {16, -21.75}, {25, 13.0},   {33, 2450.0},  {41, 0.35},
                 {49, 15.5},    {57, 1234.0}, {65, 2.0},    {73, 3.25},   {81, 4.5},     {89, 61.0},
                 {97, 1013.2},  {105, 7.5},   {113, 225.0}, {121, 12.0},  {129, 0.0},    {137, 46371.5},
                 {467, 2.0},    {475, 5.0},   {483, 1.5},   {491, 3.0},   {499, 10.0},   {507, 60.0},
                 {515, 600.0},  {523, 5.0},   {531, 33.0},  {539, 0.0},   {547, 4.0},    {555, 100.0},
                 {563, 100.0},  {571, 30.0},  {579, 1000.0}, {587, 50000.0}, {595, 0.5}, {603, -0.25}};
  // The unit byte at 24 pushes every later double off 8-byte alignment (25, 33, and so on); 129
  // holds a 0.0 that goldenRecord never sets, and 137 is LastReading.
  for (const auto& d : doubles) EXPECT_EQ(doubleAt(b, d.offset), d.value) << "offset " << d.offset;
  EXPECT_EQ(textAt(b, 24, 1), QByteArray("C"));
  // Texts are padded with spaces to their full width, not with zero bytes.
  EXPECT_EQ(textAt(b, 145, 30), QByteArray("Heating 35%").leftJustified(30, ' '));
  EXPECT_EQ(int32At(b, 175), 255);
  // Nine groups of 32 bytes each (an 8-byte threshold, a 4-byte colour and a 20-byte caption)
  // start at 179, so the last ends at 435 + 32 = 467, where the heat doubles begin.
  const int groups[9] = {179, 211, 243, 275, 307, 339, 371, 403, 435};
  const NetDataRecord r = goldenRecord();
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(doubleAt(b, groups[i]), r.levels[i].threshold) << "group " << i;
    EXPECT_EQ(int32At(b, groups[i] + 8), r.levels[i].colour) << "group " << i;
    EXPECT_EQ(textAt(b, groups[i] + 12, 20), r.levels[i].caption.toLatin1().leftJustified(20, ' ')) << "group " << i;
  }
  EXPECT_EQ(textAt(b, 611, 1), QByteArray("K"));
  // IsWindPresent set to true is stored as the 16-bit value -1, and LightIsFrequency set to false
  // is stored as 0 at 618.
  EXPECT_EQ(int16At(b, 612), -1);
  EXPECT_EQ(int32At(b, 614), 39);
  EXPECT_EQ(int16At(b, 618), 0);
}

TEST(NetDataFileGolden, EncodeGivesTheGoldenBytesAndDecodeTheRecord) {
  const QByteArray golden = goldenBytes();
  ASSERT_EQ(golden.size(), 620);
  // Encoding must match the fixture byte for byte, and decoding the padded bytes must compare
  // equal to goldenRecord.
  EXPECT_EQ(encodeNetDataFile(goldenRecord()), golden);
  const auto decoded = decodeNetDataFile(golden);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, goldenRecord());
}

TEST(NetDataFileCodec, DecodeOfEncodeGivesTheRecordBack) {
  NetDataRecord fahrenheitSqm = goldenRecord();
  fahrenheitSqm.UnitTempStr = QStringLiteral("F");
  fahrenheitSqm.UnitSpeedStr = QStringLiteral("m");
  fahrenheitSqm.LightIsFrequency = true;
  fahrenheitSqm.IsWindPresent = false;
  // The label contains the byte 0xBA, a Latin-1 character, so it survives the round trip
  // unchanged; the markers record shows that marker values also survive.
  fahrenheitSqm.LblHeating = QString::fromLatin1("Heater \xBA full power 100% ....");
  NetDataRecord markers = goldenRecord();
  markers.Value_Temp = 100.0;
  markers.Value_CloudRaw = 99.0;
  markers.Value_Rain = -1.0;
  markers.Value_Wind = -1.0;
  markers.Value_Day = 65536.0;
  for (const NetDataRecord& r : {goldenRecord(), fahrenheitSqm, markers}) {
    const QByteArray bytes = encodeNetDataFile(r);
    ASSERT_EQ(bytes.size(), 620);
    const auto back = decodeNetDataFile(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, r);
  }
}

// The 40-character label is cut to its 30-byte width, and the caption is cut to 20 bytes with the
// arrow, which Latin-1 cannot hold, stored as '?'.
TEST(NetDataFileCodec, TextsAreCutToTheirWidthAndUnwritableCharactersMarked) {
  NetDataRecord r = goldenRecord();
  r.LblHeating = QStringLiteral("0123456789012345678901234567890123456789");
  r.levels[4].caption = QStringLiteral("Wet \u2192 very wet and more than twenty");
  const auto back = decodeNetDataFile(encodeNetDataFile(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->LblHeating, QStringLiteral("012345678901234567890123456789"));
  EXPECT_EQ(back->levels[4].caption, QStringLiteral("Wet ? very wet and m"));
}

TEST(NetDataFileCodec, AShortFileIsAFailedRead) {
  const QByteArray golden = goldenBytes();
  ASSERT_EQ(golden.size(), 620);
  // Every length tried below 620 fails, up to 619; a longer file is read from its first 620 bytes.
  for (int size : {0, 1, 614, 619}) EXPECT_FALSE(decodeNetDataFile(golden.left(size)).has_value()) << size;
  // Bytes behind the block (an older, longer file) do not matter.
  const auto longer = decodeNetDataFile(golden + QByteArray("xyz"));
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(*longer, goldenRecord());
}

// The inverse of doubleAt: stores the double's bits little-endian at the offset.
void putDouble(QByteArray& b, int offset, double v) {
  quint64 bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  qToLittleEndian(bits, b.data() + offset);
}
void putInt16(QByteArray& b, int offset, qint16 v) { qToLittleEndian(v, b.data() + offset); }

// The rows set these bounds: the stamp must be finite and lie between 1 January 100 and the end of
// 9999, inclusive; switch may be 0, 1 or 2; the two flags may be 0 or -1; the temperature unit
// must be upper-case C or F; and the speed unit K or m in either case.
TEST(NetDataFileCodec, ImplausibleFieldsAreAFailedRead) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    void (*edit)(QByteArray&);
    bool plausible;
  } cases[] = {
      {"the golden record", [](QByteArray&) {}, true},
      {"stamp NaN", [](QByteArray& b) { putDouble(b, 137, nan); }, false},
      {"stamp infinite", [](QByteArray& b) { putDouble(b, 137, inf); }, false},
      {"stamp 1e19 days", [](QByteArray& b) { putDouble(b, 137, 1e19); }, false},
      {"stamp before the year 100", [](QByteArray& b) { putDouble(b, 137, -657435.0); }, false},
      {"stamp after the year 9999", [](QByteArray& b) { putDouble(b, 137, 2958466.0); }, false},
      {"stamp 1 January 100", [](QByteArray& b) { putDouble(b, 137, -657434.0); }, true},
      {"stamp 31 December 9999, late", [](QByteArray& b) { putDouble(b, 137, 2958465.99); }, true},
      {"sky temperature NaN", [](QByteArray& b) { putDouble(b, 8, nan); }, false},
      {"gust infinite", [](QByteArray& b) { putDouble(b, 121, -inf); }, false},
      {"ambient 1e300", [](QByteArray& b) { putDouble(b, 0, 1e300); }, false},
      {"rain -2e9", [](QByteArray& b) { putDouble(b, 33, -2e9); }, false},
      {"light 99999", [](QByteArray& b) { putDouble(b, 57, 99999.0); }, true},
      {"a threshold NaN", [](QByteArray& b) { putDouble(b, 403, nan); }, false},
      {"CloudTempK7 infinite", [](QByteArray& b) { putDouble(b, 603, inf); }, false},
      {"switch 0, not reported yet", [](QByteArray& b) { putDouble(b, 65, 0.0); }, true},
      {"switch 3", [](QByteArray& b) { putDouble(b, 65, 3.0); }, false},
      {"switch 1.5", [](QByteArray& b) { putDouble(b, 65, 1.5); }, false},
      {"switch 1", [](QByteArray& b) { putDouble(b, 65, 1.0); }, true},
      {"wind flag 1", [](QByteArray& b) { putInt16(b, 612, 1); }, false},
      {"wind flag 0", [](QByteArray& b) { putInt16(b, 612, 0); }, true},
      {"sky-quality flag 256", [](QByteArray& b) { putInt16(b, 618, 256); }, false},
      {"sky-quality flag -1", [](QByteArray& b) { putInt16(b, 618, -1); }, true},
      {"temperature unit c", [](QByteArray& b) { b[24] = 'c'; }, false},
      {"temperature unit blank", [](QByteArray& b) { b[24] = ' '; }, false},
      {"temperature unit F", [](QByteArray& b) { b[24] = 'F'; }, true},
      {"speed unit x", [](QByteArray& b) { b[611] = 'x'; }, false},
      {"speed unit k", [](QByteArray& b) { b[611] = 'k'; }, true},
      {"speed unit M", [](QByteArray& b) { b[611] = 'M'; }, true},
  };
  const QByteArray golden = goldenBytes();
  ASSERT_EQ(golden.size(), 620);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray b = golden;
    c.edit(b);
    QString problem;
    const auto r = decodeNetDataFile(b, &problem);
    EXPECT_EQ(r.has_value(), c.plausible) << problem.toStdString();
    // The problem text is empty exactly when the decode succeeds, so every rejection comes with a
    // reason.
    EXPECT_EQ(problem.isEmpty(), c.plausible) << problem.toStdString();
  }
  // A record of zeros has no unit letters.
  EXPECT_FALSE(decodeNetDataFile(QByteArray(620, '\0')).has_value());
}

TEST(NetDataFileCodec, RandomBytesAreNeverARecord) {
  for (unsigned seed = 1; seed <= 5000; ++seed) {
    std::mt19937 random(seed);
    QByteArray b(620, Qt::Uninitialized);
    // mt19937 gives the same bytes for a seed on every run, so a failing seed printed here can be
    // replayed.
    for (char& c : b) c = static_cast<char>(random() & 0xFF);
    QString problem;
    EXPECT_FALSE(decodeNetDataFile(b, &problem).has_value()) << "seed " << seed;
    EXPECT_FALSE(problem.isEmpty()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vyk
