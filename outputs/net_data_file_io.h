#pragma once
// Reading the network data file as a REMOTE does: the folder listing finds
// the name (letter case aside), that file is opened and its first 620 bytes
// read (a longer file is allowed; what lies behind the block costs nothing),
// and anything short of a full, plausible block is a failed read. Only a
// regular file is read, opened without waiting: anything else under the
// name (a named pipe, a folder, a device) is a failed read that names it.

#include <QString>
#include <optional>

#include "outputs/net_data_file.h"

namespace vyk {

struct NetFileRead {
  enum Outcome {
    Missing,     // no file of that name in the folder (or the name is no plain name)
    OpenFailed,  // found but not opened (held by another program); worth a retry
    Failed,      // read error, a short file or bytes that are no record
    Ok,
  };
  Outcome outcome = Missing;
  std::optional<NetDataRecord> record;  // with Ok
  QString error;                        // what failed, naming the file
};

NetFileRead readNetDataFile(const QString& folder, const QString& name);

}  // namespace vyk
