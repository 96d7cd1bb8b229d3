#include <gtest/gtest.h>

#include "outputs/record_builder.h"
#include "tests/outputs/output_test_support.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// Reordered, renamed, partly disabled, with the absolute pressure moved to
// the front and a field code outside 1..24.
DataFileColumnTable editedColumns() {
  DataFileColumnTable t = defaultDataFileColumns();
  std::swap(t[1], t[23]);  // absolute pressure first, date at row 23
  t[2].Name = fitDataFileColumnName(QStringLiteral("  Uhrzeit"));
  for (int row : {3, 4, 5, 13, 18, 20, 21}) t[size_t(row)].Enabled = false;
  t[24].Code = 99;
  t[24].Name = fitDataFileColumnName(QStringLiteral("Spare"));
  return t;
}

TEST(RecordGolden, DefaultAndEditedTablesInBothLocalesAndRoles) {
  for (const auto& locale : kLocales) {
    for (OutputRole role : {OutputRole::Master, OutputRole::Remote}) {
      const char* roleTag = role == OutputRole::Master ? "master" : "remote";
      for (const auto& [tableTag, table] :
           {std::pair{"default", defaultDataFileColumns()}, std::pair{"edited", editedColumns()}}) {
        OutputSnapshot clear = sampleSnapshot(locale.separators);
        OutputSnapshot wet = wetSnapshot(locale.separators);
        clear.Role = wet.Role = role;
        const QString text = buildRecordHeader(table, role) + buildRecordLine(table, clear) +
                             buildRecordDebugLine(clear.Now, clear.Separators, QStringLiteral("Unsafe: \"rain\"")) +
                             buildRecordLine(table, wet);
        expectGolden(QStringLiteral("record_%1_%2_%3.csv").arg(QLatin1String(tableTag), QLatin1String(roleTag),
                                                               QLatin1String(locale.tag)),
                     text.toUtf8());
      }
    }
  }
}

TEST(RecordLine, NoEnabledColumnGivesBareLineEnd) {
  DataFileColumnTable t = defaultDataFileColumns();
  for (int row = 1; row <= kDataFileColumnCount; ++row) t[size_t(row)].Enabled = false;
  EXPECT_EQ(buildRecordHeader(t, OutputRole::Master), QStringLiteral("\r\n"));
  EXPECT_EQ(buildRecordLine(t, sampleSnapshot()), QStringLiteral("\r\n"));
}

TEST(RecordField, TextsOfTheFieldCodes) {
  const OutputSnapshot s = sampleSnapshot(commaLocale());
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {1, "2024-03-05"}, {2, "14:05:09"}, {6, "-18,3"}, {8, "2711"},     {9, "2004"},    {11, "35%"},
      {13, "Normal"},    {14, "Opened"},  {15, "3,500"}, {16, "2"},      {17, "Safe"},   {20, "71"},
      {23, "948,6"},     {24, "1013,2"},  {0, ""},       {25, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetRecordField(c.code, s), QString::fromUtf8(c.text)) << c.code;
  const OutputSnapshot w = wetSnapshot(dotLocale());
  EXPECT_EQ(GetRecordField(9, w), QStringLiteral("21.50"));
  EXPECT_EQ(GetRecordField(14, w), QStringLiteral("Closed"));
  EXPECT_EQ(GetRecordField(16, w), QStringLiteral("17"));
  EXPECT_EQ(GetRecordField(17, w), QStringLiteral("Unsafe"));
}

// Texts from clients and the colour chooser (descriptions, captions) reach
// the file as one CSV item each: quotes doubled, control characters blanked,
// so no text can end the line or add one of its own.
TEST(RecordItem, QuotesDoubledAndControlCharactersBlanked) {
  const struct {
    const char16_t* text;
    const char16_t* item;
  } cases[] = {
      {u"Clear", u"\"Clear\","},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\","},
      {u"a\r\nb", u"\"a  b\","},
      {u"tab\there", u"\"tab here\","},
      {u"\x01\x1f\x7f\x85|", u"\"    |\","},
      {u"x\u2028y\u2029z", u"\"x y z\","},
      {u"Klar \u00e9\u00df", u"\"Klar \u00e9\u00df\","},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recordItem(QString::fromUtf16(c.text)), QString::fromUtf16(c.item)) << QString::fromUtf16(c.text).toStdString();
}

TEST(RecordLine, AnInjectedLineStaysInsideItsItem) {
  DataFileColumnTable t = defaultDataFileColumns();
  for (int row = 1; row <= kDataFileColumnCount; ++row) t[size_t(row)].Enabled = t[size_t(row)].Code == 3;
  OutputSnapshot s = sampleSnapshot();
  s.CloudConditionText = QStringLiteral("Clear\",\r\n\"2099-01-01\",\"Safe");
  const QString line = buildRecordLine(t, s);
  EXPECT_EQ(line, QStringLiteral("\"Clear\"\",  \"\"2099-01-01\"\",\"\"Safe\",\r\n"));
  EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
}

TEST(RecordDebugLine, ControlCharactersBlanked) {
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 5, 9, 250));
  EXPECT_EQ(buildRecordDebugLine(t, dotLocale(), QStringLiteral("a\tb\x01" "c")),
            QStringLiteral("\"14:05:09.25 debug msg: a b c\"\r\n"));
}

TEST(RecordDebugLine, RealHundredthsAndOneLine) {
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 5, 9, 250));
  EXPECT_EQ(buildRecordDebugLine(t, dotLocale(), QStringLiteral("SAFE")),
            QStringLiteral("\"14:05:09.25 debug msg: SAFE\"\r\n"));
  EXPECT_EQ(buildRecordDebugLine(t, commaLocale(), QStringLiteral("a\r\nb")),
            QStringLiteral("\"14:05:09,25 debug msg: a  b\"\r\n"));
}

TEST(RecordEvery, FromSaveFrequency) {
  const struct {
    double value;
    int every;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2.5, 2}, {3.5, 4}, {3, 3}, {999, 999}};
  for (const auto& c : cases) EXPECT_EQ(recordEveryFromSaveFreq(c.value), c.every) << c.value;
}

// Which of a run of readings get a line; `failAt` readings fail to write.
std::string dueSequence(int every, int readings, int start = 0, std::initializer_list<int> failAt = {}) {
  qint32 count = start;
  std::string out;
  for (int i = 1; i <= readings; ++i) {
    const bool due = recordLineDue(count, every);
    const bool fails = std::find(failAt.begin(), failAt.end(), i) != failAt.end();
    if (due && !fails) recordLineWritten(count);
    out += due ? (fails ? 'F' : 'W') : '.';
  }
  return out;
}

TEST(RecordEvery, SaveEveryRule) {
  EXPECT_EQ(dueSequence(1, 4), "WWWW");
  EXPECT_EQ(dueSequence(3, 8), "W..W..W.");
  // Stopped when the count stood at 2, then started again: the first reading
  // after the restart is skipped, the second written.
  EXPECT_EQ(dueSequence(3, 3, 2), ".W.");
  // A failed write does not count: the next reading tries again.
  EXPECT_EQ(dueSequence(3, 5, 0, {1}), "FW..W");
  // Changing every to 1 while the count is 2 writes the next reading.
  EXPECT_EQ(dueSequence(1, 2, 2), "WW");
}

}  // namespace
