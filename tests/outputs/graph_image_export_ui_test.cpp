// Graph pictures written through the image library: a PNG decodes to the
// picture that was drawn, the JPEG quality flags reach the library, the file
// is replaced whole, and the failures come back as failures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include "outputs/graph_draw.h"
#include "platform/free_image.h"
#include "platform/free_image_writer.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using platform::ImageWriteResult;

namespace {

// The pixel data points into the image's own memory, so the result is valid only while that image
// lives. For a temporary such as pixelsOf(samplePicture()), that is until the end of the full call
// expression. The row stride is taken from bytesPerLine.
platform::ImagePixels pixelsOf(const QImage& image) {
  return {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())};
}

// 60 points one minute apart with values -25 to 34 cross every border of {-20, -5, 0, 30}.
QImage samplePicture() {
  GraphStore store;
  for (int i = 0; i < 60; ++i) store.append(100, 45000.5 + i / 1440.0, -25 + i);
  ConditionGraphLook look;
  look.kind = GraphKind::Cloud;
  look.borders = {-20, -5, 0, 30};
  look.colour0 = Qt::black;
  look.colour1 = Qt::blue;
  look.levels = {GraphLevel{QColor(0, 170, 0), QStringLiteral("Clear")}, GraphLevel{Qt::yellow, QStringLiteral("Cloudy")},
                 GraphLevel{Qt::red, QStringLiteral("Overcast")}};
  look.spanSeconds = 3600;
  look.font = QGuiApplication::font();
  look.background = Qt::lightGray;
  look.today = QDate(2024, 3, 5);
  return drawConditionGraph(graphPictureSize(), store, look);
}

// Noise, where the JPEG quality makes a large difference in size.
QImage noisePicture() {
  // ORing with 0xff000000 sets the alpha byte to opaque, as RGB32 expects.
  QImage image(200, 120, QImage::Format_RGB32);
  // The fixed seed gives the same noise on each run, so the JPEG sizes compared below are
  // reproducible.
  QRandomGenerator random(7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
  return image;
}

class GraphImageExport : public testing::Test {
 protected:
  // Each test loads the library again, so unloading it in one test does not affect the next.
  void SetUp() override { ASSERT_TRUE(platform::FreeImageLibrary::initialise()) << qPrintable(platform::FreeImageLibrary::error()); }
  QString folder() const { return test::tempRoot(); }
};

TEST_F(GraphImageExport, PngDecodesToTheDrawnPicture) {
  const QImage picture = samplePicture();
  const QString path = folder() + QStringLiteral("/Vyk_ImageCloudCondition.png");
  QString error;
  ASSERT_EQ(platform::writeImageFile(path, pixelsOf(picture), kFreeImageFormatPng, 0, &error), ImageWriteResult::Written)
      << qPrintable(error);
  QImage decoded(path);
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.size(), picture.size());
  // PNG is lossless, so after conversion to RGB32 the decoded file must equal the drawn picture
  // pixel for pixel.
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture);
  // The test folder must hold only the final file afterwards.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("Vyk_ImageCloudCondition.png")})
      << "a temporary file was left behind";
}

TEST_F(GraphImageExport, JpegQualityFlagsReachTheLibrary) {
  const QImage picture = noisePicture();
  QByteArray superb, good, normal, standard;
  QString error;
  // The flags 128, 256 and 512 are the ones graphImageSaveFlags gives for the first, second and
  // third quality choice; 0 is the library default.
  for (auto [flags, out] : {std::pair{128, &superb}, {256, &good}, {512, &normal}, {0, &standard}})
    ASSERT_EQ(platform::encodeImage(pixelsOf(picture), kFreeImageFormatJpeg, flags, out, &error), ImageWriteResult::Written)
        << qPrintable(error);
  EXPECT_TRUE(superb.startsWith("\xFF\xD8")) << "not a JPEG";
  // On noise, higher quality must give a strictly larger file, which shows the flags reach the
  // encoder.
  EXPECT_GT(superb.size(), good.size());
  EXPECT_GT(good.size(), normal.size());
  EXPECT_EQ(QImage::fromData(normal).size(), picture.size());
}

TEST_F(GraphImageExport, FailuresAreReportedAndKeepTheLastImage) {
  const QImage picture = samplePicture();
  QString error;
  // Each failure case must return Failed and fill in the error text.
  EXPECT_EQ(platform::writeImageFile(QString(), pixelsOf(picture), kFreeImageFormatPng, 0, &error), ImageWriteResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(platform::writeImageFile(folder() + QStringLiteral("/missing/x.png"), pixelsOf(picture), kFreeImageFormatPng, 0,
                                     &error),
            ImageWriteResult::Failed);
  EXPECT_EQ(platform::writeImageFile(folder() + QStringLiteral("/x.png"), pixelsOf(picture), 9999, 0, &error),
            ImageWriteResult::Failed)
      << "an unknown format";
  // None of the failed writes may leave x.png behind.
  EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/x.png")));

  // Replaced whole: a failed write leaves the previous image as it was.
  const QString path = folder() + QStringLiteral("/kept.png");
  ASSERT_EQ(platform::writeImageFile(path, pixelsOf(picture), kFreeImageFormatPng, 0, &error), ImageWriteResult::Written);
  // If the file cannot be opened, an empty array is kept, and the comparison at the end then
  // fails.
  const QByteArray before = [&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  {
    // Writes into the folder are refused only while the guard is in scope. If the process can
    // write anyway, the replacement case cannot be tested and is skipped.
    test::UnwritableFolder locked(folder());
    if (!locked.refusesWrites()) GTEST_SKIP() << "running with rights that ignore folder permissions";
    // A different picture (noise) is written, so any partial replacement would change the bytes
    // compared below.
    EXPECT_EQ(platform::writeImageFile(path, pixelsOf(noisePicture()), kFreeImageFormatPng, 0, &error),
              ImageWriteResult::Failed);
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(GraphImageExport, LibraryNotLoadedIsTold) {
  // Unloading the library makes the next write report LibraryMissing instead of Failed, and no
  // file may be created.
  platform::FreeImageLibrary::deinitialise();
  QString error;
  EXPECT_EQ(platform::writeImageFile(folder() + QStringLiteral("/x.png"), pixelsOf(samplePicture()), kFreeImageFormatPng, 0,
                                     &error),
            ImageWriteResult::LibraryMissing);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/x.png")));
}

}  // namespace
