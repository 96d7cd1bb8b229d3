// The settings load and save at start and shut-down, with a settings file that
// holds many keys besides the program's own (a file grown by hand or by other
// tools): 10 000 and 100 000 keys of about 200 bytes each (100 000 make a file
// of about 20 MB), in a section of their own or inside one the program reads.
// Both must take time in proportion to the file's size; 100 000 keys load and
// save in well under a second each.
//
// Load: the file is read and every key of the program's tables is looked up
// and converted. Save: the program's keys are written back, which reads the
// file again under its lock and writes it whole.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QMap>

#include "bench/bench_main.h"
#include "settings/settings_engine.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"

namespace {

// Stands in for the window: every target holds a value.
class MapTarget : public vyk::SettingsTarget {
 public:
  QVariant settingValue(const QString& target) const override { return values.value(target); }
  bool setSettingValue(const QString& target, const QVariant& value) override {
    values.insert(target, value);
    return true;
  }
  QMap<QString, QVariant> values;
};

// The program's own keys (their defaults) and `extra` more keys in `section`.
void writeSettingsFile(int extra, const QString& section) {
  vyk::SettingsStore store(vyk::NumberSeparators::point());
  QFile::remove(store.filePath());
  store.reload();
  MapTarget target;
  target.values.insert(QStringLiteral("FreeImageAvailable"), true);
  vyk::SettingsEngine engine(store, target);
  for (const vyk::SettingTable& t : vyk::settingTables()) engine.load(t);
  engine.save(vyk::settingTables());

  QByteArray text = "\n[" + section.toUtf8() + "]\n";
  const QByteArray value(180, 'v');
  for (int i = 0; i < extra; ++i) text += "Key" + QByteArray::number(i).rightJustified(6, '0') + '=' + value + '\n';
  QFile f(store.filePath());
  if (!f.open(QIODevice::Append) || f.write(text) != text.size()) std::abort();
}

void setUp(benchmark::State& state, MapTarget& target) {
  const QString section = state.range(1) ? QStringLiteral("Window") : QStringLiteral("SomeOtherTool");
  writeSettingsFile(static_cast<int>(state.range(0)), section);
  target.values.insert(QStringLiteral("FreeImageAvailable"), true);
  state.SetLabel(state.range(1) ? "extra keys in [Window]" : "extra keys in a section of their own");
}

void BM_LoadSettings(benchmark::State& state) {
  MapTarget target;
  setUp(state, target);
  for (auto _ : state) {
    vyk::SettingsStore store(vyk::NumberSeparators::point());
    vyk::SettingsEngine engine(store, target);
    for (const vyk::SettingTable& t : vyk::settingTables()) engine.load(t);
    benchmark::DoNotOptimize(target.values.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveSettings(benchmark::State& state) {
  MapTarget target;
  setUp(state, target);
  vyk::SettingsStore store(vyk::NumberSeparators::point());
  vyk::SettingsEngine engine(store, target);
  for (const vyk::SettingTable& t : vyk::settingTables()) engine.load(t);
  for (auto _ : state) {
    if (!engine.save(vyk::settingTables())) state.SkipWithError("the settings could not be saved");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LoadSettings)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSettings)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return vyk::bench::runWindowBenchmarks(argc, argv, "settings_io_bench"); }
