// The sky-correction dialog with the real main window: what it opens with,
// the K4 and K5 limits as values arrive, what Default, Accept, Cancel and the
// close box leave in the main window's factors, the formula error, the
// picture, and the opener on the "Factors" caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>

#include "dialogs/vyk_temp_factor_graph.h"
#include "controls/vyk_get_number.h"
#include "window/dialog_hosts.h"
#include "tests/support/main_window.h"

using namespace vyk;

namespace {

using Factors = std::array<double, 7>;
const Factors kDefaults{33, 0, 4, 100, 100, 0, 0};

struct TempFactorGraph : ::testing::Test {
  void SetUp() override { setMain({20, 10, 5, 50, 120, 3, 7}); }

  std::array<VykGetNumber*, 7> mainFields() {
    return {main.settingsPanel().setupDevice().CloudTempK1, main.settingsPanel().setupDevice().CloudTempK2, main.settingsPanel().setupDevice().CloudTempK3, main.settingsPanel().setupDevice().CloudTempK4,
            main.settingsPanel().setupDevice().CloudTempK5, main.settingsPanel().setupDevice().CloudTempK6, main.settingsPanel().setupDevice().CloudTempK7};
  }
  void setMain(const Factors& values) {
    for (int k = 0; k < 7; ++k) mainFields()[k]->setValue(values[k]);
  }
  Factors mainValues() {
    Factors r{};
    for (int k = 0; k < 7; ++k) r[k] = mainFields()[k]->Value();
    return r;
  }
  static Factors entries(const VykTempFactorGraph& d) {
    Factors r{};
    for (int k = 0; k < 7; ++k) r[k] = d.CloudTempK[k]->Value();
    return r;
  }
  // Typed, and the user done with it (as leaving the entry or Enter).
  static void type(VykGetNumber* field, const QString& text) {
    field->setText(QString());
    QTest::keyClicks(field->textField(), text);
    field->enterTyped();
  }
  // Shown, and drawn once the picture has its size.
  static void showDrawn(VykTempFactorGraph& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_FALSE(d.Graph->canvas().isNull());
  }
  static int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }

  VykNimbrelForm main;
};

TEST_F(TempFactorGraph, OpensWithTheMainWindowsFactorsAndItsTexts) {
  setMain({20, -10, 5, 250, 300, 3, 7});
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Sky Temperature Correction vs Ambient Temperature "));
  EXPECT_EQ(d.ButtOK->text(), QStringLiteral("Accept"));
  EXPECT_EQ(d.ButtCancel->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(d.ButtDefault->text(), QStringLiteral("Default"));
  QStringList texts;
  for (const QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
  for (const char* text : {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "Actual Coefficients", "New Coefficients", "Blue",
                           "Red"})
    EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
  // The entries hold K4 and K5 to their limits; the labels keep what the
  // main window has.
  EXPECT_EQ(entries(d), (Factors{20, -10, 5, 100, 150, 3, 7}));
  const char* labels[7] = {"20", "-10", "5", "250", "300", "3", "7"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(d.LblK[k]->text(), QString::fromLatin1(labels[k])) << k;
  EXPECT_FALSE(d.FormulaError());
  EXPECT_EQ(mainValues(), (Factors{20, -10, 5, 250, 300, 3, 7}));
}

TEST_F(TempFactorGraph, HoldsK4AndK5ToTheirLimitsAsTheUserTypes) {
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  const struct {
    int k;
    const char* typed;
    const char* shown;
  } cases[] = {
      {3, "250", "100"}, {3, "99", "99"},   {3, "-999", "-999"}, {4, "200", "150"},
      {4, "150", "150"}, {4, "120", "120"}, {0, "-999", "-999"}, {5, "999", "999"},
  };
  for (const auto& c : cases) {
    type(d.CloudTempK[c.k], QString::fromLatin1(c.typed));
    EXPECT_EQ(d.CloudTempK[c.k]->Text(), QString::fromLatin1(c.shown)) << "K" << c.k + 1 << " " << c.typed;
  }
}

// What each way of ending the dialog leaves in the main window.
TEST_F(TempFactorGraph, EndingsAndTheMainWindowsFactors) {
  const Factors opening{20, 10, 5, 50, 120, 3, 7};
  const Factors edited{25, 10, 5, 50, 120, 3, 7};
  const struct {
    const char* what;
    std::function<void(VykTempFactorGraph&)> act;
    Factors expected;
  } cases[] = {
      {"Default then Accept", [](VykTempFactorGraph& d) {
         d.ButtDefault->click();
         d.ButtOK->click();
       }, kDefaults},
      {"Default then Cancel", [](VykTempFactorGraph& d) {
         d.ButtDefault->click();
         d.ButtCancel->click();
       }, opening},
      {"edit then Accept", [](VykTempFactorGraph& d) {
         type(d.CloudTempK[0], QStringLiteral("25"));
         d.ButtOK->click();
       }, edited},
      {"edit then Cancel", [](VykTempFactorGraph& d) {
         type(d.CloudTempK[0], QStringLiteral("25"));
         d.ButtCancel->click();
       }, opening},
      {"edit then the close box", [](VykTempFactorGraph& d) {
         type(d.CloudTempK[0], QStringLiteral("25"));
         d.close();
       }, opening},
      {"edit then Escape",
       [](VykTempFactorGraph& d) {
         type(d.CloudTempK[0], QStringLiteral("25"));
         QTest::keyClick(&d, Qt::Key_Escape);
       }, opening},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setMain(opening);
    VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
    showDrawn(d);
    c.act(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(mainValues(), c.expected);
  }
}

// Accept writes each factor through the main window's entry, so the entry's
// change handlers run as for any other write.
TEST_F(TempFactorGraph, AcceptWritesThroughTheEntries) {
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  showDrawn(d);
  d.ButtDefault->click();
  std::array<int, 7> changes{};
  for (int k = 0; k < 7; ++k)
    QObject::connect(mainFields()[k], &VykGetNumber::Change, [&changes, k] { ++changes[k]; });
  d.ButtOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  for (int k = 0; k < 7; ++k) EXPECT_GT(changes[k], 0) << "K" << k + 1;
  EXPECT_EQ(mainValues(), kDefaults);
}

// K3 99, K4 -999, K5 150 make the correction about 1.9e16 at -25 degrees: the
// picture shows only the error text, and Accept closes without writing.
// A next change that draws clears the error.
TEST_F(TempFactorGraph, FormulaErrorShowsTheTextAndBlocksAccept) {
  const Factors opening = mainValues();
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  showDrawn(d);
  type(d.CloudTempK[2], QStringLiteral("99"));
  type(d.CloudTempK[3], QStringLiteral("-999"));
  type(d.CloudTempK[4], QStringLiteral("150"));
  ASSERT_TRUE(d.FormulaError());

  const QImage& canvas = d.Graph->canvas();
  QImage expected(canvas.size(), canvas.format());
  expected.fill(Qt::white);
  {
    QPainter p(&expected);
    p.setFont(d.Graph->font());
    p.setPen(Qt::black);
    p.drawText(QPointF(canvas.width() / 4.0, canvas.height() / 4.0 + QFontMetricsF(d.Graph->font()).ascent()),
               QStringLiteral("Formula Error with these coefficients"));
  }
  EXPECT_TRUE(canvas == expected);

  type(d.CloudTempK[4], QStringLiteral("60"));
  EXPECT_FALSE(d.FormulaError());
  type(d.CloudTempK[4], QStringLiteral("150"));
  ASSERT_TRUE(d.FormulaError());

  d.ButtOK->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(mainValues(), opening);
}

// Main-window factors that cannot be drawn do not keep the user from
// accepting sound ones.
TEST_F(TempFactorGraph, UndrawableFactorsInUseCanBeReplaced) {
  setMain({33, 0, 4, 999, 999, 0, 0});
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  showDrawn(d);
  EXPECT_FALSE(d.FormulaError());  // the entries hold 100 and 150
  d.ButtOK->click();
  EXPECT_EQ(mainValues(), (Factors{33, 0, 4, 100, 150, 0, 0}));
}

// The picture: both curves where they differ, the one in use on top where
// they coincide; wider with the dialog, never taller.
TEST_F(TempFactorGraph, PictureShowsBothCurvesAndFollowsTheWidth) {
  setMain(kDefaults);
  VykTempFactorGraph d(tempFactorGraphHost(main.settingsPanel()));
  showDrawn(d);
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  EXPECT_GT(countColour(d.Graph->canvas(), blue), 100);
  EXPECT_LT(countColour(d.Graph->canvas(), red), countColour(d.Graph->canvas(), blue) / 4);
  type(d.CloudTempK[0], QStringLiteral("10"));
  EXPECT_GT(countColour(d.Graph->canvas(), red), 100);
  EXPECT_GT(countColour(d.Graph->canvas(), blue), 100);

  EXPECT_EQ(d.Graph->x(), 0);
  EXPECT_EQ(d.Graph->y(), 0);
  EXPECT_EQ(d.Graph->width(), d.width());
  const QSize before = d.Graph->size();
  d.resize(d.width() + 200, d.height() + 100);
  QTRY_COMPARE(d.Graph->width(), before.width() + 200);
  EXPECT_EQ(d.Graph->height(), before.height());
  EXPECT_EQ(d.Graph->canvas().size(), d.Graph->size());
  EXPECT_GT(countColour(d.Graph->canvas(), red), 100);
}

// The right button on "Factors" opens the dialog, centred over the window,
// only while the correction is on.
TEST_F(TempFactorGraph, OpenerOnTheFactorsCaption) {
  // Wholly on the offscreen screen (800 pixels wide), so that the dialog
  // centred over it fits there too and stays centred.
  main.resize(760, 700);
  main.move(20, 30);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  const struct {
    bool correctionOn;
    Qt::MouseButton button;
    bool opens;
  } cases[] = {
      {true, Qt::RightButton, true},
      {true, Qt::LeftButton, false},
      {false, Qt::RightButton, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "on " << c.correctionOn << " button " << c.button);
    main.CloudTempSet(c.correctionOn);
    bool opened = false;
    QPoint centreOffset;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<VykTempFactorGraph*>(QApplication::activeModalWidget());
      if (!d) return;
      opened = true;
      const QRect m = main.frameGeometry();
      centreOffset = d->pos() - QPoint(m.left() + (m.width() - d->width()) / 2, m.top() + (m.height() - d->height()) / 2);
      d->ButtCancel->click();
    });
    QTest::mousePress(main.settingsPanel().setupDevice().Label8[24], c.button);
    QTest::mouseRelease(main.settingsPanel().setupDevice().Label8[24], c.button);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, c.opens);
    if (opened) {
      EXPECT_EQ(centreOffset, QPoint(0, 0));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace
