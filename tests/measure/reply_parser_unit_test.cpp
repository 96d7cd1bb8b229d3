/*
 * Checks ReplyParser, which collects bytes through append() and cuts them into 15-character blocks
 * starting at '!' through next(). The tests feed whole, split, noisy and damaged streams and check
 * which blocks come out and what remains in the buffer. They also check the counters of bytes
 * dropped before a '!' and of damaged blocks.
 */
#include <gtest/gtest.h>

#include <QList>

#include "measure/reply_parser.h"
#include "tests/measure/reply_blocks.h"

using namespace vyk;
using vyk::test::endBlock;
using vyk::test::replyBlock;

namespace {
// Drains every block the parser can cut from what it holds now.
QList<QByteArray> cutAll(ReplyParser& p) {
  QList<QByteArray> out;
  while (auto b = p.next()) out << b->text;
  return out;
}
}  // namespace

TEST(ReplyParser, BlockFields) {
  ReplyParser p;
  p.append(replyBlock('t', 'h', "26000"));
  const auto b = p.next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->code(), 't');
  EXPECT_EQ(b->subCode(), 'h');
  EXPECT_EQ(b->value().toByteArray(), QByteArray("       26000"));
  EXPECT_FALSE(b->isEnd());
  p.append(endBlock());
  EXPECT_TRUE(p.next()->isEnd());
}

TEST(ReplyParser, FragmentedInputTable) {
  const QByteArray stream = replyBlock('1', "-1234") + replyBlock('2', "2345") + endBlock();
  // Chunk sizes of 1, 2, 7, 14, 15, 16, 31 and 45 split the 45-byte stream across and on block
  // boundaries; the result must not depend on them.
  for (int chunk : {1, 2, 7, 14, 15, 16, 31, 45}) {
    ReplyParser p;
    QList<QByteArray> got;
    for (int i = 0; i < stream.size(); i += chunk) {
      p.append(stream.mid(i, chunk));
      got += cutAll(p);
    }
    ASSERT_EQ(got.size(), 3) << "chunk " << chunk;
    EXPECT_EQ(got[0], replyBlock('1', "-1234"));
    EXPECT_EQ(got[2], endBlock());
    EXPECT_EQ(p.size(), 0);
  }
}

TEST(ReplyParser, GarbageBeforeBangIsDropped) {
  ReplyParser p;
  // The two bytes before '!' are dropped and counted.
  p.append("xx" + replyBlock('3', "512"));
  const auto got = cutAll(p);
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0], replyBlock('3', "512"));
  EXPECT_EQ(p.discarded(), 2);
}

TEST(ReplyParser, InputWithoutBangStays) {
  ReplyParser p;
  // Without a '!' nothing is dropped; the bytes wait in the buffer.
  p.append("noise");
  EXPECT_FALSE(p.next());
  EXPECT_FALSE(p.hasStart());
  EXPECT_EQ(p.buffer(), QByteArray("noise"));
}

TEST(ReplyParser, ThirtyOneCharactersLeaveOne) {
  ReplyParser p;
  // A lone '!' after two whole blocks stays buffered until the rest of its block arrives.
  p.append(replyBlock('1', "1") + replyBlock('2', "2") + "!");
  EXPECT_EQ(cutAll(p).size(), 2);
  EXPECT_EQ(p.size(), 1);
}

TEST(ReplyParser, EndBlockFollowedByMoreBlocks) {
  ReplyParser p;
  p.append(endBlock() + replyBlock('X', "0") + endBlock());
  const auto got = cutAll(p);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[1], replyBlock('X', "0"));
}

TEST(ReplyParser, LostCharacterSpoilsOneBlockOnly) {
  QByteArray damaged = replyBlock('1', "1500");
  // Losing a byte makes the next block's '!' fall inside this block, so it is dropped whole,
  // counted, and kept as the last discarded text.
  damaged.remove(8, 1);  // one blank of the value lost on the line
  ReplyParser p;
  p.append(damaged + replyBlock('2', "2500") + replyBlock('3', "512") + endBlock());
  const auto got = cutAll(p);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0], replyBlock('2', "2500"));
  EXPECT_EQ(got[1], replyBlock('3', "512"));
  EXPECT_EQ(got[2], endBlock());
  EXPECT_EQ(p.damagedBlocks(), 1);
  EXPECT_EQ(p.lastDiscarded(), damaged);
}

TEST(ReplyParser, ExtraCharacterSpoilsOneBlockOnly) {
  QByteArray damaged = replyBlock('1', "1500");
  // An extra byte still leaves the next '!' where a block starts, so all three blocks are cut.
  damaged.insert(5, 'Z');
  ReplyParser p;
  p.append(damaged + replyBlock('2', "2500") + endBlock());
  const auto got = cutAll(p);
  // The first block is cut with the stray character in its value (the
  // decoder rejects it); the blocks after it come through whole.
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[1], replyBlock('2', "2500"));
  EXPECT_EQ(got[2], endBlock());
}

TEST(ReplyParser, ClearEmptiesTheBuffer) {
  ReplyParser p;
  p.append("!1   ");
  p.clear();
  EXPECT_EQ(p.size(), 0);
}
