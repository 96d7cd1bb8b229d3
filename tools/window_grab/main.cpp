// vyk_window_grab: saves a picture of Vyk_Nimbrel's main window, as the X
// display shows it (dialogs over it included), in the picture format its
// file name ends in (PNG for FILE.png, JPEG for FILE.jpg). For a machine
// without a screen, where the program draws on an X server of its own
// (Xvfb): DISPLAY and XAUTHORITY name that server.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <xcb/xcb.h>

#include "platform/folders.h"

namespace {

const char* kHelp =
    "Usage: DISPLAY=:N XAUTHORITY=COOKIE vyk_window_grab FILE.png\n"
    "\n"
    "Saves what the X display shows of the main window of Vyk_Nimbrel (the\n"
    "window whose title begins with \"Vyk_Nimbrel\"), boxes and dialogs over it\n"
    "included, as the picture FILE, in the format its name ends in: .png (PNG),\n"
    ".jpg or .jpeg (JPEG), .bmp (BMP).\n"
    "\n"
    "Exit status: 0 when saved, 1 when there is no such window or the file\n"
    "cannot be written, 2 for a usage error (a file name that ends in none of\n"
    "those formats included).\n";

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

QByteArray windowTitle(xcb_connection_t* c, xcb_window_t window) {
  const Reply<xcb_get_property_reply_t> title(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
  if (!title) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(title.get())), xcb_get_property_value_length(title.get()));
}

// The shown top-level window of the program: without a window manager a
// child of the root; the largest, should there be more than one.
xcb_window_t programWindow(xcb_connection_t* c, xcb_window_t root) {
  const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return XCB_WINDOW_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  xcb_window_t found = XCB_WINDOW_NONE;
  int largest = 0;
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (!windowTitle(c, children[i]).startsWith("Vyk_Nimbrel")) continue;
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    if (geometry && geometry->width * geometry->height > largest) {
      largest = geometry->width * geometry->height;
      found = children[i];
    }
  }
  return found;
}

// The picture format a file name asks for, by its ending; empty for a name
// that asks for none this tool writes.
QByteArray formatOf(const QString& file) {
  const QString ending = QFileInfo(file).suffix().toLower();
  QByteArray format;
  if (ending == QLatin1String("png")) format = "png";
  else if (ending == QLatin1String("jpg") || ending == QLatin1String("jpeg")) format = "jpeg";
  else if (ending == QLatin1String("bmp")) format = "bmp";
  return format;
}

}  // namespace

int main(int argc, char** argv) {
  // On the display named, whatever platform the environment asks for.
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  // Asked before the display, so that a wrong name costs nothing.
  const QString file = QString::fromLocal8Bit(argv[1]);
  const QByteArray format = formatOf(file);
  if (format.isEmpty()) {
    std::fprintf(stderr,
                 "vyk_window_grab: %s: the name asks for no picture format this tool writes; end it in .png, .jpg "
                 "or .bmp\n",
                 argv[1]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fputs("vyk_window_grab: DISPLAY names no X display\n", stderr);
    return 1;
  }
  vyk::platform::provideRuntimeFolder();  // a shell outside a login session names none
  QGuiApplication app(argc, argv);
  if (!QImageWriter::supportedImageFormats().contains(format)) {
    std::fprintf(stderr, "vyk_window_grab: %s: no writer of %s pictures on this machine (a plugin of Qt's is missing)\n",
                 argv[1], format.toUpper().constData());
    return 1;
  }
  const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!c || !screen) {
    std::fputs("vyk_window_grab: no X display\n", stderr);
    return 1;
  }
  const xcb_window_t window = programWindow(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
  if (window == XCB_WINDOW_NONE) {
    std::fprintf(stderr, "vyk_window_grab: no window of Vyk_Nimbrel is shown on %s\n", qgetenv("DISPLAY").constData());
    return 1;
  }
  if (!screen->grabWindow(window).save(file, format.constData())) {
    std::fprintf(stderr, "vyk_window_grab: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
