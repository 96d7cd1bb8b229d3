#pragma once
// A session bus of the test's own, started with dbus-run-session in the
// test's environment (its HOME and XDG folders), so a program the bus starts
// finds the test's settings and activation file. Client connections, the
// program as a child or as the bus started it, and a few waits. Everything
// started here is ended by the destructor: the programs first, then the bus.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <utility>
#include <sys/types.h>

#include "automation/bus_create_object.h"
#include "automation/bus_service_file.h"
#include "automation/bus_value.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk::test {

inline QString nimbrelProgram() { return binDir() + QStringLiteral("/Vyk_Nimbrel"); }
inline QString automationClient() { return binDir() + QStringLiteral("/vyk_automation"); }
inline const QString kNimbrelBus = QStringLiteral("Vyk_Nimbrel.Nimbrel");

// True while a process of that id lives (a zombie counts as ended).
inline bool processAlive(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray s = stat.readAll();
  const int close = s.lastIndexOf(')');
  return close < 0 || s.mid(close + 2, 1) != "Z";
}

class SessionBus {
 public:
  SessionBus() {
    // The bus reads activation files from $XDG_DATA_HOME (without it, from
    // the account's home, not $HOME): point it at the test's folder.
    const QString dataHome = homeDir() + QStringLiteral("/.local/share");
    QDir().mkpath(dataHome + QStringLiteral("/dbus-1/services"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    bus_.setProcessEnvironment(env);
    bus_.start(QStringLiteral("dbus-run-session"),
               {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
    if (!bus_.waitForStarted(10000)) return;
    for (int i = 0; i < 200 && !bus_.canReadLine(); ++i) bus_.waitForReadyRead(50);
    address_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    env_ = env;
  }

  ~SessionBus() {
    // The programs first: a clean close while the bus is still there.
    for (auto& p : children_) {
      if (p->state() != QProcess::NotRunning) {
        p->closeWriteChannel();
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        if (!p->waitForFinished(10000)) {
          p->kill();
          p->waitForFinished(5000);
        }
      }
    }
    for (qint64 pid : busStarted_) endPid(pid);
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    bus_.closeWriteChannel();
    if (!bus_.waitForFinished(10000)) {
      bus_.kill();
      bus_.waitForFinished(5000);
    }
  }

  bool ok() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }
  QProcessEnvironment environment() const { return env_; }

  // A client connection of its own (its own unique name on the bus).
  QDBusConnection connect(const QString& name) {
    automation::registerBusTypes();
    const QString full = QStringLiteral("%1-%2").arg(name).arg(reinterpret_cast<quintptr>(this));
    connections_ << full;
    return QDBusConnection::connectToBus(address_, full);
  }
  void disconnect(const QString& name) {
    const QString full = QStringLiteral("%1-%2").arg(name).arg(reinterpret_cast<quintptr>(this));
    QDBusConnection::disconnectFromBus(full);
    connections_.removeAll(full);
  }

  // A child process on this bus; ended by the destructor when still running.
  QProcess& start(const QString& program, const QStringList& args) {
    children_.push_back(std::make_unique<QProcess>());
    QProcess& p = *children_.back();
    p.setProcessEnvironment(env_);
    p.start(program, args);
    return p;
  }

  // The process that owns a bus name (0 when none); a program the bus
  // started is remembered and ended by the destructor.
  qint64 ownerPid(QDBusConnection& c, const QString& name) {
    const auto reply = c.interface()->servicePid(name);
    if (!reply.isValid()) return 0;
    const qint64 pid = reply.value();
    if (!busStarted_.contains(pid)) {
      bool mine = false;
      for (auto& p : children_) mine = mine || p->processId() == pid;
      if (!mine) busStarted_ << pid;
    }
    return pid;
  }

  // SIGTERM (the close button), then SIGKILL when it does not end.
  static void endPid(qint64 pid) {
    if (!processAlive(pid)) return;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (QTest::qWaitFor([pid] { return !processAlive(pid); }, 10000)) return;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    (void)QTest::qWaitFor([pid] { return !processAlive(pid); }, 5000);
  }

 private:
  QProcess bus_;
  QString address_;
  QProcessEnvironment env_;
  std::vector<std::unique_ptr<QProcess>> children_;
  QList<qint64> busStarted_;
  QStringList connections_;
};

// Settings that start the program without a question: the MASTER role was
// chosen at an earlier run.
inline void storeInstalledMaster() {
  platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
}

// Calls a member of an object by name (lookup, then Invoke), failing the
// test on a failure.
inline automation::Variant call(automation::DispatchInterface& o, const QString& name, quint16 flags,
                                std::vector<automation::Variant> args = {}) {
  const auto ids = o.GetIDsOfNames({name});
  EXPECT_TRUE(ids.ok()) << qPrintable(ids.ok() ? QString() : ids.error().text());
  if (!ids) return {};
  const auto r = o.Invoke(ids.value().front(), flags, std::move(args));
  EXPECT_TRUE(r.ok()) << qPrintable(name) << ": " << qPrintable(r.ok() ? QString() : r.error().text());
  return r ? r.value() : automation::Variant();
}
inline automation::Variant get(automation::DispatchInterface& o, const QString& name, std::vector<automation::Variant> args = {}) {
  return call(o, name, automation::invoke_flags::Method | automation::invoke_flags::PropertyGet, std::move(args));
}
inline void put(automation::DispatchInterface& o, const QString& name, automation::Variant value) {
  call(o, name, automation::invoke_flags::PropertyPut, {std::move(value)});
}

// Releases an object at the end of a scope.
struct ObjectRef {
  automation::DispatchInterface* p = nullptr;
  ObjectRef() = default;
  explicit ObjectRef(automation::DispatchInterface* o) : p(o) {}
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;
  ObjectRef(ObjectRef&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  ObjectRef& operator=(ObjectRef&& o) noexcept {
    if (this != &o) {
      reset();
      p = std::exchange(o.p, nullptr);
    }
    return *this;
  }
  ~ObjectRef() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  automation::DispatchInterface& operator*() const { return *p; }
  automation::DispatchInterface* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The activation file as the program writes it at each start (so a test can
// have the bus start the program without a first run).
inline void installNimbrelActivation() {
  QString error;
  ASSERT_TRUE(automation::writeBusServiceFile(kNimbrelBus, QFileInfo(nimbrelProgram()).canonicalFilePath(), &error))
      << qPrintable(error);
}

// A call to the program on the bus that leaves this thread free to serve
// the program's side when it runs in the test's process; `guardMs` guards
// against a hang. The reply, for the test to check.
inline QDBusMessage callWithoutBlocking(QDBusConnection& c, const QString& path, const QString& interface,
                                        const QString& member, const QVariantList& args, int guardMs) {
  QDBusMessage m = QDBusMessage::createMethodCall(kNimbrelBus, path, interface, member);
  m.setArguments(args);
  QDBusPendingCall call = c.asyncCall(m);
  EXPECT_TRUE(waitUntil([&] { return call.isFinished(); }, guardMs)) << qPrintable(member) << " did not answer";
  return call.reply();
}
// The path of a new object of the class Nimbrel made through the class
// object, without blocking this thread; empty when none was made.
inline QString createNimbrelWithoutBlocking(QDBusConnection& c, int guardMs) {
  const QDBusMessage made = callWithoutBlocking(c, QStringLiteral("/Nimbrel"), QStringLiteral("Vyk_Nimbrel.ClassFactory"),
                                                QStringLiteral("CreateInstance"), {}, guardMs);
  EXPECT_EQ(made.type(), QDBusMessage::ReplyMessage) << qPrintable(made.errorMessage());
  return made.arguments().value(0).value<QDBusObjectPath>().path();
}

inline ObjectRef createNimbrel(const QDBusConnection& c) {
  auto made = automation::CreateObject(kNimbrelBus, c);
  EXPECT_TRUE(made.ok()) << qPrintable(made.ok() ? QString() : made.error().text());
  return made ? ObjectRef(made.value()) : ObjectRef();
}

}  // namespace vyk::test
