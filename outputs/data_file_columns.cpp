/*
 * Supplies the default column table and the fixed-width names it stores. A 1-based entry number
 * maps to a default name, each name is cut or padded to 25 characters, and the default table
 * combines both, giving entry i code i.
 */
#include "outputs/data_file_columns.h"

namespace vyk {

QString defaultDataFileColumnName(int i) {
  static const char* const kNames[kDataFileColumnCount] = {
      "Date",          "Time",
      "Cloud Condition", "Rain Condition",
      "Brightness Condition", "Cloud Value",
      "Cloud Sensor Temperature", "Rain Value",
      "Brightness Value", "Ambient Temperature",
      "Rain Heating Percentage", "Rain Sensor Temperature",
      "Heating Status", "Switch Status",
      "Read Cycle",    "Timeout Errors",
      "Safe Status",   "Wind Condition",
      "Wind Value",    "Relative Humidity",
      "Dew Point",     "Raw IR Temperature",
      "Absolute Pressure", "Relative Pressure"};
  // Numbers out of range, including 0 for the unused entry, give an empty string.
  if (i < 1 || i > kDataFileColumnCount) return {};
  return QString::fromLatin1(kNames[i - 1]);
}

QString fitDataFileColumnName(const QString& name) {
  // Cutting first and padding second makes every result exactly 25 characters: "Date" gains 21
  // blanks, and a 30-character name loses its last 5.
  return name.left(kDataFileColumnNameWidth).leftJustified(kDataFileColumnNameWidth, QLatin1Char(' '));
}

DataFileColumnTable defaultDataFileColumns() {
  // Value-initialised, so entry 0 keeps a default DataFileColumn with an empty name and code 0.
  DataFileColumnTable table{};
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    table[i].Name = fitDataFileColumnName(defaultDataFileColumnName(i));
    table[i].Code = i;
    table[i].Enabled = true;
  }
  return table;
}

}  // namespace vyk
