// vyk_window_grab: saves a picture of Vyk_Nimbrel's main window, as the X
// display shows it (dialogs over it included), as a PNG file. For a machine
// without a screen, where the program draws on an X server of its own
// (Xvfb): DISPLAY and XAUTHORITY name that server.

#include <QGuiApplication>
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
    "included, as the picture FILE.png.\n"
    "\n"
    "Exit status: 0 when saved, 1 when there is no such window or the file\n"
    "cannot be written, 2 for a usage error.\n";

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
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fputs("vyk_window_grab: DISPLAY names no X display\n", stderr);
    return 1;
  }
  vyk::platform::provideRuntimeFolder();  // a shell outside a login session names none
  QGuiApplication app(argc, argv);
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
  const QString file = QString::fromLocal8Bit(argv[1]);
  if (!screen->grabWindow(window).save(file, "PNG")) {
    std::fprintf(stderr, "vyk_window_grab: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
