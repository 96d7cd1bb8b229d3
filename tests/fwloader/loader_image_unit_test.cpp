// The image split: which files are taken, and how they are cut in halves.

#include <gtest/gtest.h>

#include <QFile>

#include "fwloader/core/kep_image.h"
#include "tests/support/test_env.h"

using namespace vyk::fwloader;

namespace {

// Bytes (i×7+3)&0xFF, so the two halves differ and any mix-up of order shows.
QByteArray counting(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return b;
}

// The count bytes are halfLength in high-then-low order. 1000 bytes give 500 = 1×256+244, 8192
// give 4096 = 16×256, and 131070 give 65535 = 255, 255. halfA followed by halfB is the file
// unchanged.
TEST(ImageSplit, TakesEvenImagesThatTheCountBytesCanHold) {
  struct Case {
    int size;
    int high, low;
  };
  const Case cases[] = {{2, 0, 1}, {1000, 1, 244}, {8192, 16, 0}, {2 * 65535, 255, 255}};
  for (const Case& c : cases) {
    const QByteArray bytes = counting(c.size);
    QString error;
    const auto image = splitImage(bytes, QStringLiteral("fw.kep"), &error);
    ASSERT_TRUE(image) << c.size << ": " << qPrintable(error);
    EXPECT_EQ(image->halfLength(), c.size / 2);
    EXPECT_EQ(image->halfA + image->halfB, bytes) << c.size;
    EXPECT_EQ(image->countHigh(), c.high) << c.size;
    EXPECT_EQ(image->countLow(), c.low) << c.size;
  }
}

// Refused are fewer than 2 bytes, an odd count, and more than 2×65535, the most that two count
// bytes can hold. Each reason starts with the name passed in.
TEST(ImageSplit, RefusesWhatCannotBeSentWholeAndSaysWhy) {
  struct Case {
    int size;
    const char* reason;
  };
  const Case cases[] = {
      {0, "fw.kep: the file has 0 bytes; a firmware image has at least 2 bytes"},
      {1, "fw.kep: the file has 1 byte; a firmware image has at least 2 bytes"},
      {1001, "fw.kep: the file has 1001 bytes, an odd number; a firmware image has an even number of bytes"},
      {2 * 65535 + 2, "fw.kep: the file has 131072 bytes; a firmware image has at most 131070 bytes"},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(splitImage(counting(c.size), QStringLiteral("fw.kep"), &error)) << c.size;
    EXPECT_EQ(error, QString::fromLatin1(c.reason));
  }
}

// A missing file's reason starts with its path and ": ".
TEST(ImageFile, ReadsTheFileWholeOrNamesItInTheReason) {
  const QString path = vyk::test::tempRoot() + QStringLiteral("/fw.kep");
  QString error;
  EXPECT_FALSE(readImageFile(path, &error));
  EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << qPrintable(error);

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(counting(1000));
  f.close();
  const auto image = readImageFile(path, &error);
  ASSERT_TRUE(image) << qPrintable(error);
  EXPECT_EQ(image->halfA + image->halfB, counting(1000));

  // A file far longer than any image is refused by its full size.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(counting(300000));
  f.close();
  EXPECT_FALSE(readImageFile(path, &error));
  // The reason gives all 300000 bytes, so the whole file was read and measured, not just a prefix
  // up to the limit.
  EXPECT_EQ(error, path + QStringLiteral(": the file has 300000 bytes; a firmware image has at most 131070 bytes"));
}

}  // namespace
