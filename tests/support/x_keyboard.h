#pragma once
// A user's keyboard on an X display, through the server's XTEST extension:
// the test gives the focus to a window by its title, as a click on it would,
// and types keys into it. For the tests that answer the boxes of the real
// program drawn on an X server of their own (XServer), which has no window
// manager. The X libraries are loaded when the keyboard is made (libX11,
// libXtst), so the tests link none.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <dlfcn.h>

namespace vyk::test {

class XKeyboard {
 public:
  explicit XKeyboard(const QString& display) {
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !xtst_) {
      error_ = QStringLiteral("the X libraries (libX11.so.6, libXtst.so.6) do not load: %1")
                   .arg(QString::fromLocal8Bit(::dlerror()));
      return;
    }
    bool all = true;
    auto find = [&all](void* library, const char* name) {
      void* f = ::dlsym(library, name);
      all = all && f;
      return f;
    };
    open_ = reinterpret_cast<OpenDisplay>(find(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseDisplay>(find(x11_, "XCloseDisplay"));
    root_ = reinterpret_cast<DefaultRoot>(find(x11_, "XDefaultRootWindow"));
    tree_ = reinterpret_cast<QueryTree>(find(x11_, "XQueryTree"));
    name_ = reinterpret_cast<FetchName>(find(x11_, "XFetchName"));
    free_ = reinterpret_cast<Free>(find(x11_, "XFree"));
    focus_ = reinterpret_cast<SetInputFocus>(find(x11_, "XSetInputFocus"));
    keysym_ = reinterpret_cast<StringToKeysym>(find(x11_, "XStringToKeysym"));
    keycode_ = reinterpret_cast<KeysymToKeycode>(find(x11_, "XKeysymToKeycode"));
    sync_ = reinterpret_cast<Sync>(find(x11_, "XSync"));
    fake_ = reinterpret_cast<FakeKey>(find(xtst_, "XTestFakeKeyEvent"));
    const auto onError = reinterpret_cast<SetErrorHandler>(find(x11_, "XSetErrorHandler"));
    if (!all) {
      error_ = QStringLiteral("a function of the X libraries is missing");
      return;
    }
    // A window not shown yet, or gone, refuses the focus with an X error,
    // which by default ends the test's process: it is counted, and the
    // focus is tried again at the next look.
    onError([](Display*, void*) {
      ++errors();
      return 0;
    });
    display_ = open_(display.toLocal8Bit().constData());
    if (!display_) error_ = QStringLiteral("the display %1 does not open").arg(display);
  }
  ~XKeyboard() {
    if (display_) close_(display_);
    if (xtst_) ::dlclose(xtst_);
    if (x11_) ::dlclose(x11_);
  }
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  bool ok() const { return display_ != nullptr; }
  QString error() const { return error_; }

  // Gives the focus to the top-level window whose title begins with
  // `title` (the top one of them), as a window manager would on a click;
  // false until `count` such windows are there and the top one is shown (a
  // box with its window's title is the second of that title).
  bool focusWindow(const QString& title, int count = 1) {
    if (!display_) return false;
    const unsigned long window = windowTitled(root_(display_), title.toUtf8(), count);
    if (!window) return false;
    const int before = errors();
    focus_(display_, window, kRevertToParent, kCurrentTime);
    sync_(display_, 0);
    return errors() == before;
  }

  // Presses and lets go of the key of an X key name ("Return", "Tab",
  // "space"); false when the display has no such key.
  bool type(const char* keyName) {
    if (!display_) return false;
    const unsigned long sym = keysym_(keyName);
    const unsigned char code = sym ? keycode_(display_, sym) : 0;
    if (code == 0) return false;
    fake_(display_, code, 1, 0);
    fake_(display_, code, 0, 0);
    sync_(display_, 0);
    // Keys in a row reach the program one after the other.
    QThread::msleep(100);
    return true;
  }

 private:
  using Display = void;
  using OpenDisplay = Display* (*)(const char*);
  using CloseDisplay = int (*)(Display*);
  using DefaultRoot = unsigned long (*)(Display*);
  using QueryTree = int (*)(Display*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*);
  using FetchName = int (*)(Display*, unsigned long, char**);
  using Free = int (*)(void*);
  using SetInputFocus = int (*)(Display*, unsigned long, int, unsigned long);
  using StringToKeysym = unsigned long (*)(const char*);
  using KeysymToKeycode = unsigned char (*)(Display*, unsigned long);
  using Sync = int (*)(Display*, int);
  using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
  using ErrorHandler = int (*)(Display*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  static constexpr int kRevertToParent = 2;
  static constexpr unsigned long kCurrentTime = 0;

  static int& errors() {
    static int count = 0;
    return count;
  }

  // The top child of the root whose title begins with `title` (children come
  // in stacking order, the top one last), when there are `count` of them.
  unsigned long windowTitled(unsigned long root, const QByteArray& title, int count) {
    unsigned long rootReturn = 0, parent = 0;
    unsigned long* children = nullptr;
    unsigned int childCount = 0;
    if (!tree_(display_, root, &rootReturn, &parent, &children, &childCount)) return 0;
    unsigned long found = 0;
    int matches = 0;
    for (unsigned int i = 0; i < childCount; ++i) {
      char* name = nullptr;
      if (name_(display_, children[i], &name) && name) {
        if (QByteArray(name).startsWith(title)) {
          found = children[i];
          ++matches;
        }
        free_(name);
      }
    }
    if (children) free_(children);
    return matches >= count ? found : 0;
  }

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  Display* display_ = nullptr;
  OpenDisplay open_ = nullptr;
  CloseDisplay close_ = nullptr;
  DefaultRoot root_ = nullptr;
  QueryTree tree_ = nullptr;
  FetchName name_ = nullptr;
  Free free_ = nullptr;
  SetInputFocus focus_ = nullptr;
  StringToKeysym keysym_ = nullptr;
  KeysymToKeycode keycode_ = nullptr;
  Sync sync_ = nullptr;
  FakeKey fake_ = nullptr;
  QString error_;
};

}  // namespace vyk::test
