#pragma once
// The record file's column table: entries 1 to 24 (entry 0 is not used), each
// with a name of exactly 25 characters, the record field it writes and whether
// it is written. The settings store persists it, the record writer uses it and
// the column editor changes it.

#include <QString>
#include <array>

namespace vyk {

struct DataFileColumn {
  QString Name;          // always 25 characters, padded with blanks
  qint32 Code = 0;       // record field number, 1 to 24
  bool Enabled = true;   // the column is written
};

constexpr int kDataFileColumnCount = 24;
constexpr int kDataFileColumnNameWidth = 25;

// Entries 0..24; entry 0 unused.
using DataFileColumnTable = std::array<DataFileColumn, kDataFileColumnCount + 1>;

// The default name of entry i (1..24), unpadded: "Date", "Time", ….
QString defaultDataFileColumnName(int i);

// A name cut to 25 characters or padded with blanks to 25.
QString fitDataFileColumnName(const QString& name);

// The default table: default names padded to 25, codes 1..24, all enabled.
DataFileColumnTable defaultDataFileColumns();

}  // namespace vyk
