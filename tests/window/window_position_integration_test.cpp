// The window opens wholly on the screen it opens on, whatever position the
// settings file holds: one saved on a larger screen (the window then fixed
// in size could stand almost wholly off a smaller one), one half off an
// edge, one above and left of the screen, none at all. The position the
// close saves is then one on the screen, so the next start opens there too.
// On a real X server with a 1024 x 600 screen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <optional>
#include <string>

#include "platform/settings_tree.h"
#include "tests/support/loaded_window.h"
#include "tests/support/on_x_display.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace vyk {
namespace {

constexpr int kTwipsPerPixel = 15;

struct Stored {
  const char* name;
  std::optional<QPoint> position;  // pixels; nothing: no position stored
};

std::optional<int> storedPixels(const char* key) {
  const auto text = platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).value(QStringLiteral("Window"), QString::fromLatin1(key));
  if (!text) return std::nullopt;
  bool ok = false;
  const double twips = text->toDouble(&ok);
  if (!ok) return std::nullopt;
  return qRound(twips / kTwipsPerPixel);
}

TEST(WindowPosition, TheWindowOpensWhollyOnTheScreenAndSavesAPositionOnIt) {
  if (!test::onXDisplay()) return test::runOnXDisplay(QSize(1024, 600));
  QLocale::setDefault(QLocale::c());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(area.size(), QSize(1024, 600));
  const Stored cases[] = {
      {"saved on a larger screen, at its right and bottom", QPoint(1300, 700)},
      {"half over the right and bottom edges", QPoint(600, 300)},
      {"above and left of the screen", QPoint(-500, -200)},
      {"nothing stored", std::nullopt},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.name);
    test::setUpTestEnvironment();
    if (c.position) {
      platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
      ASSERT_TRUE(tree.setValue(QStringLiteral("Window"), QStringLiteral("Left"), QString::number(c.position->x() * kTwipsPerPixel)));
      ASSERT_TRUE(tree.setValue(QStringLiteral("Window"), QStringLiteral("Top"), QString::number(c.position->y() * kTwipsPerPixel)));
    }
    auto form = test::loadedWindow();
    VykNimbrelForm& f = *form;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    const QRect frame = f.frameGeometry();
    ASSERT_LE(frame.height(), area.height()) << "the window is taller than the screen";
    EXPECT_TRUE(area.contains(frame)) << "the window " << ::testing::PrintToString(frame) << " leaves the screen "
                                      << ::testing::PrintToString(area);
    if (c.position && area.contains(QRect(*c.position, frame.size()))) {
      EXPECT_EQ(frame.topLeft(), *c.position) << "a position on the screen is kept";
    }

    ASSERT_TRUE(f.Form_QueryUnload());
    form.reset();
    const std::optional<int> left = storedPixels("Left");
    const std::optional<int> top = storedPixels("Top");
    ASSERT_TRUE(left && top) << "no position saved";
    const QRect saved(QPoint(*left, *top), frame.size());
    EXPECT_TRUE(area.contains(saved)) << "the saved position " << ::testing::PrintToString(saved)
                                      << " leaves the screen " << ::testing::PrintToString(area);
  }
}

}  // namespace
}  // namespace vyk
