#pragma once
// The main window's values at the end of a read cycle, copied into the
// snapshot that the record file and the data files are built from.

#include <QDateTime>

#include "outputs/output_snapshot.h"

namespace vyk {

class VykNimbrelForm;

// The window's readings, conditions, identity, role and settings, with
// `now` as the one clock reading of the files written from it.
OutputSnapshot currentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now);

// The same with one reading of the outputs module's clock, local time.
OutputSnapshot currentOutputSnapshot(VykNimbrelForm& form);

// One reading of the outputs module's clock, local time.
QDateTime outputClockNow(const VykNimbrelForm& form);

}  // namespace vyk
