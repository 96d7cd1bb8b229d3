// The transfer fed one received character at a time: what goes back, when
// the load starts and when it ends.

#include <gtest/gtest.h>

#include <QList>

#include "fwloader/core/transfer.h"

using namespace vyk::fwloader;

namespace {

// If the split is refused, the error is reported as a test failure and an empty KepImage is
// returned, so the calling test still runs to its end.
KepImage imageOf(const QByteArray& bytes) {
  QString error;
  auto image = splitImage(bytes, QStringLiteral("test"), &error);
  EXPECT_TRUE(image) << qPrintable(error);
  return image.value_or(KepImage{});
}

// Bytes (i×13+5)&0xFF, different from byte to byte so that swapped halves show.
QByteArray counting(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  return b;
}

struct Fed {
  QByteArray sent;
  int handshakes = 0;
  int answered = 0;
  int finishedAt = -1;  // index of the input character that finished the load
  QList<int> progress;
};

// Feeds the input one character at a time. It collects every reply byte, adds up handshakes and
// answered requests, records the progressIndex of each step flagged as progress, and notes which
// character finished the load; a second finish fails the test.
Fed feedAll(TransferMachine& m, const QByteArray& input) {
  Fed f;
  for (int i = 0; i < input.size(); ++i) {
    const auto step = m.feed(input.at(i));
    f.sent += step.reply;
    f.handshakes += step.handshake;
    f.answered += step.answered;
    if (step.progress) f.progress << step.progressIndex;
    if (step.finished) {
      EXPECT_EQ(f.finishedAt, -1) << "finished twice";
      f.finishedAt = i;
    }
  }
  return f;
}

// After 'c', the first "01" is answered with the two count bytes and each later "01" with halfA[i]
// then halfB[i]. So n+1 pairs are needed. For 1000 bytes, n = 500 and 1 + 2 + 1000 bytes are sent.
TEST(Transfer, AWholeLoadSendsTheCountThenThePairs) {
  for (int size : {2, 1000, 8192}) {
    const QByteArray bytes = counting(size);
    const KepImage image = imageOf(bytes);
    const int n = size / 2;
    TransferMachine m(image);
    QByteArray requests = "c";
    for (int i = 0; i < n + 1; ++i) requests += "01";
    const Fed f = feedAll(m, requests);

    QByteArray expected = "d";
    expected += static_cast<char>(n / 256);
    expected += static_cast<char>(n % 256);
    for (int i = 0; i < n; ++i) {
      expected += bytes.at(i);
      expected += bytes.at(n + i);
    }
    EXPECT_EQ(f.sent, expected) << size;
    EXPECT_EQ(f.sent.size(), 1 + 2 + 2 * n) << size;
    EXPECT_EQ(f.handshakes, 1);
    EXPECT_EQ(f.finishedAt, int(requests.size()) - 1) << "the last request finishes it";
    ASSERT_EQ(f.progress.size(), n);
    EXPECT_EQ(f.progress.front(), 0);
    EXPECT_EQ(f.progress.back(), n - 1);
    EXPECT_TRUE(m.finished());
  }
}

// Only a '0' followed by a '1' gets an answer; a repeated '0', a '1' out of turn and other
// characters get nothing. A 'c' restarts the exchange from the count. Before any handshake,
// requests already take image bytes, but digits inside reply blocks do not, and nothing is sent
// once the load has finished.
TEST(Transfer, OnlyRequestsInTurnAreAnswered) {
  // Image "ABCD": half A "AB", half B "CD", count bytes 0 and 2.
  const QByteArray z("\0", 1);
  struct Case {
    const char* what;
    QByteArray input;
    QByteArray sent;
    bool finished;
  };
  const Case cases[] = {
      {"a whole load", "c010101", "d" + z + "\x02" "ACBD", true},
      {"a second handshake is ignored", "cc0c1", "d" + z + "\x02", false},
      {"two 0 in a row: the first only", "c00", "d" + z, false},
      {"a 1 out of turn", "c1", "d", false},
      {"other characters", "cx0\r1!", "d" + z + "\x02", false},
      {"requests before the handshake take bytes, the handshake starts over", "01c010101",
       "AC" "d" + z + "\x02" "ACBD", true},
      {"nothing past the image before a handshake", "010101", "ACBD", false},
      {"the handshake starts the turn over too", "0c010101", "A" "d" + z + "\x02" "ACBD", true},
      // A unit that does not reset itself answers "T!" with reply blocks,
      // digits and all; none of it is a request.
      {"reply blocks before the handshake hold no requests", "!2         1000!\x11             c010101",
       "d" + z + "\x02" "ACBD", true},
      {"nothing after the end", "c01010101c", "d" + z + "\x02" "ACBD", true},
  };
  for (const Case& c : cases) {
    TransferMachine m(imageOf("ABCD"));
    const Fed f = feedAll(m, c.input);
    EXPECT_EQ(f.sent, c.sent) << c.what;
    EXPECT_EQ(m.finished(), c.finished) << c.what;
    EXPECT_LE(f.handshakes, 1) << c.what;
  }
}

// The handshake itself is not an answered request, nor is a second '0' in a row. After the count
// pair, indexA and indexB are still 0, so they index image bytes, not count bytes.
TEST(Transfer, AnsweredRequestsAreCountedForTheTimeout) {
  TransferMachine m(imageOf("ABCD"));
  EXPECT_FALSE(m.feed('1').answered);
  const auto handshake = m.feed('c');
  EXPECT_TRUE(handshake.handshake);
  EXPECT_FALSE(handshake.answered);
  EXPECT_TRUE(m.feed('0').answered);
  EXPECT_FALSE(m.feed('0').answered);
  EXPECT_TRUE(m.feed('1').answered);
  EXPECT_EQ(m.indexA(), 0);
  EXPECT_EQ(m.indexB(), 0);
}

}  // namespace
