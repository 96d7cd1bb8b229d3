// Cost of cutting the unit's answers into reply blocks, and of cutting and
// decoding them, per block. One answer of a read cycle is about 50 blocks.

#include <benchmark/benchmark.h>

#include "measure/reply_decode.h"
#include "measure/reply_parser.h"

namespace {

// Every block is 15 bytes: '!', code, sub and a value right-justified to 12. block('1', ' ',
// "-1523") gives "!1 " followed by seven spaces and "-1523".
QByteArray block(char code, char sub, const QByteArray& value) {
  return QByteArray("!") + code + sub + value.rightJustified(12, ' ');
}

// Five rounds of 11 blocks plus 15 closing blocks make 70 blocks, so 1050 bytes; *blocks is set to
// 70.
QByteArray cycleStream(int* blocks) {
  QByteArray s;
  int n = 0;
  auto add = [&](const QByteArray& b) {
    s += b;
    ++n;
  };
  // The end block is also 15 bytes: '!', char(17) and 13 spaces.
  const QByteArray end = QByteArray("!") + char(17) + QByteArray(13, ' ');
  for (int round = 0; round < 5; ++round) {
    add(block('1', ' ', "-1523")), add(block('2', ' ', "1876")), add(end);
    add(block('3', ' ', "512")), add(block('4', ' ', "40000")), add(end);
    add(block('5', ' ', "498")), add(block('R', ' ', "2650")), add(end);
    add(block('6', ' ', "820")), add(end);
  }
  add(block('w', ' ', "12.5")), add(end);
  add(block('h', 'h', "32768")), add(end);
  add(block('t', 'h', "26000")), add(end);
  add(block('p', ' ', "16000")), add(end);
  add(block('Q', ' ', "512")), add(end);
  add(block('E', '1', "0")), add(block('E', '4', "0")), add(end);
  add(block('X', ' ', "0")), add(end);
  *blocks = n;
  return s;
}

void BM_CutBlocks(benchmark::State& state) {
  int blocks = 0;
  const QByteArray stream = cycleStream(&blocks);
  // Bytes per append: 1 is a character per receive, 15 one block, 4096 the whole stream at once.
  const int chunk = static_cast<int>(state.range(0));
  for (auto _ : state) {
    vyk::ReplyParser parser;
    int cut = 0;
    for (qsizetype i = 0; i < stream.size(); i += chunk) {
      // The last slice is shorter when 1050 is not a multiple of chunk; with 64 it is 1050 − 16·64
      // = 26 bytes.
      parser.append(QByteArrayView(stream).sliced(i, std::min<qsizetype>(chunk, stream.size() - i)));
      // Drained after every append, so blocks split across slices are only returned once complete.
      while (auto b = parser.next()) {
        benchmark::DoNotOptimize(b->code());
        ++cut;
      }
    }
    benchmark::DoNotOptimize(cut);
  }
  state.SetItemsProcessed(state.iterations() * blocks);
  state.SetLabel("items = blocks");
}
BENCHMARK(BM_CutBlocks)->Arg(1)->Arg(15)->Arg(64)->Arg(4096);

void BM_CutAndDecodeBlocks(benchmark::State& state) {
  int blocks = 0;
  const QByteArray stream = cycleStream(&blocks);
  vyk::ReplyState replies;
  replies.samples.allocate(5);
  replies.allocateWindAverageBuffer(10);
  vyk::ReplyContext context;
  context.IsRunning = true;
  context.CalcWindAvg = 10;
  vyk::ReplyEffects effects;
  for (auto _ : state) {
    vyk::ReplyParser parser;
    // The samples are reset each iteration so that every pass decodes from the same starting
    // state.
    replies.samples.ResetReplySamples();
    parser.append(stream);
    while (auto b = parser.next()) {
      effects.clear();
      benchmark::DoNotOptimize(vyk::handleReplyBlock(*b, replies, context, effects));
    }
  }
  state.SetItemsProcessed(state.iterations() * blocks);
  state.SetLabel("items = blocks");
}
BENCHMARK(BM_CutAndDecodeBlocks);

}  // namespace

// A plain benchmark main: no QApplication and no temporary folders are needed here.
BENCHMARK_MAIN();
