// The class Nimbrel on a session bus of the test's own: the program writes
// its activation file at start, the bus starts it for a client, objects are
// counted per client and released when a client leaves the bus, one
// connection holds a bounded number of them and all connections together
// too, what a client holds ends when it leaves, and every member shows in
// the bus's introspection.

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QRegularExpression>
#include <atomic>

#include "automation/bus_server.h"
#include "automation/bus_service_file.h"
#include "tests/automation/bus_test_support.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

bool ownsName(QDBusConnection& c) { return c.interface()->isServiceRegistered(kNimbrelBus).value(); }

// Starts the program itself (not through the bus) and waits until it serves.
QProcess& startServing(SessionBus& bus, QDBusConnection& c) {
  QProcess& p = bus.start(nimbrelProgram(), {});
  EXPECT_TRUE(p.waitForStarted(10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ownsName(c); }, 30000)) << "the program does not serve the class";
  return p;
}

qint32 totalUsers(DispatchInterface& o) { return get(o, QStringLiteral("Vyk_TotalNoUsers")).i4(); }

// CreateInstance on a class object and Release() on an object, as a client
// calls them; the reply is waited for with the event loop running, so a
// server in this process answers too.
QDBusMessage busCall(QDBusConnection& c, const QString& service, const QString& path, const QString& iface,
                     const QString& member) {
  QDBusPendingCall pending = c.asyncCall(QDBusMessage::createMethodCall(service, path, iface, member));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 30000)) << qPrintable(member) << " unanswered";
  return pending.reply();
}
QString pathOf(const QDBusMessage& reply) { return reply.arguments().value(0).value<QDBusObjectPath>().path(); }

}  // namespace

// Every case: an installed MASTER's settings and a session bus of its own.
class BusActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    storeInstalledMaster();
    bus = std::make_unique<SessionBus>();
    ASSERT_TRUE(bus->ok()) << "dbus-run-session did not start";
  }

  // Starts the program, waits until it serves, and gives a client's connection.
  QDBusConnection serving() {
    QDBusConnection c = bus->connect(QStringLiteral("c"));
    startServing(*bus, c);
    return c;
  }

  std::unique_ptr<SessionBus> bus;
  const QString path = QStringLiteral("/Nimbrel/1");  // the first object made
};

TEST_F(BusActivation, CreateInstanceStartsTheProgramAndEachClientCountsUntilItLeaves) {
  QDBusConnection watch = bus->connect(QStringLiteral("watch"));

  // A first start writes the activation file; the program then closes.
  {
    QProcess& first = startServing(*bus, watch);
    const QString file = busServiceFilePath(kNimbrelBus);
    ASSERT_TRUE(QFile::exists(file)) << qPrintable(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), busServiceFileText(kNimbrelBus, QFileInfo(nimbrelProgram()).canonicalFilePath()));
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ownsName(watch); }, 5000));
  }

  // No program runs: creating the object starts it, window shown.
  QDBusConnection one = bus->connect(QStringLiteral("one"));
  ObjectRef a = createNimbrel(one);
  ASSERT_TRUE(a);
  ASSERT_GT(bus->ownerPid(watch, kNimbrelBus), 0);
  EXPECT_EQ(totalUsers(*a), 1);
  const Variant window = get(*a, QStringLiteral("MForm"));
  ASSERT_EQ(window.type(), VarType::Dispatch);
  ObjectRef form(busObject(one, kNimbrelBus, window.dispatch().path, QStringLiteral("Vyk_Nimbrel")));
  EXPECT_EQ(get(*form, QStringLiteral("Visible")), Variant::fromBool(true));

  // A second client in its own process, holding its object.
  QProcess& client = bus->start(automationClient(), {kNimbrelBus, QStringLiteral("-")});
  ASSERT_TRUE(client.waitForStarted(10000));
  client.write("Vyk_TotalNoUsers\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.canReadLine(); }, 30000)) << client.readAllStandardError().constData();
  EXPECT_EQ(client.readLine().trimmed(), "2");
  EXPECT_EQ(totalUsers(*a), 2);

  // Killed, it never releases: leaving the bus does.
  client.kill();
  ASSERT_TRUE(client.waitForFinished(5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return totalUsers(*a) == 1; }, 5000)) << totalUsers(*a);

  // Release() ends the last one; the window stays (and can close now).
  a.reset();
  EXPECT_EQ(get(*form, QStringLiteral("COMNoUsers")).i4(), 0);
  EXPECT_TRUE(ownsName(watch));
}

TEST_F(BusActivation, ObjectsAreNumberedOnceAndAReleasedPathIsGone) {
  QDBusConnection c = serving();
  auto create = [&] {
    const QDBusMessage reply = c.call(QDBusMessage::createMethodCall(kNimbrelBus, QStringLiteral("/Nimbrel"),
                                                                     QStringLiteral("Vyk_Nimbrel.ClassFactory"),
                                                                     QStringLiteral("CreateInstance")));
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
  };
  auto release = [&](const QString& path) {
    return c.call(QDBusMessage::createMethodCall(kNimbrelBus, path, QStringLiteral("Vyk_Nimbrel.Dispatch"),
                                                 QStringLiteral("Release")));
  };
  EXPECT_EQ(create(), QStringLiteral("/Nimbrel/1"));
  EXPECT_EQ(release(QStringLiteral("/Nimbrel/1")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(create(), QStringLiteral("/Nimbrel/2"));
  const QDBusMessage gone = release(QStringLiteral("/Nimbrel/1"));
  EXPECT_EQ(gone.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(gone.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  release(QStringLiteral("/Nimbrel/2"));
}

TEST_F(BusActivation, IntrospectionListsEveryMemberAndFailuresCarryTheirCode) {
  QDBusConnection c = serving();
  ObjectRef a = createNimbrel(c);
  ASSERT_TRUE(a);

  QProcess& gdbus = bus->start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"),
                                                        QStringLiteral("--dest"), kNimbrelBus,
                                                        QStringLiteral("--object-path"), path});
  ASSERT_TRUE(gdbus.waitForFinished(30000));
  const QString out = QString::fromUtf8(gdbus.readAllStandardOutput());
  ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().constData();
  for (const MemberEntry* m : MemberTable::nimbrel().members()) {
    const QString name = QRegularExpression::escape(m->qName());
    const QString pattern = m->isProperty() ? QStringLiteral("\\b(readonly|readwrite|writeonly) \\S+ %1\\b").arg(name)
                                            : QStringLiteral("\\b%1\\(").arg(name);
    EXPECT_TRUE(out.contains(QRegularExpression(pattern))) << qPrintable(m->qName());
  }
  // Property values as plain typed values.
  EXPECT_TRUE(out.contains(QStringLiteral("readonly s Name = 'Vyk_Nimbrel';"))) << qPrintable(out);
  for (const char* iface : {"Vyk_Nimbrel._Nimbrel", "Vyk_Nimbrel.Dispatch", "Vyk_Nimbrel.ObjectSafety"})
    EXPECT_TRUE(out.contains(QLatin1String(iface))) << iface;

  // The typed interface answers with typed values; a failure names its code.
  const QDBusMessage users = c.call(QDBusMessage::createMethodCall(kNimbrelBus, path, QStringLiteral("Vyk_Nimbrel._Nimbrel"),
                                                                   QStringLiteral("Vyk_TotalNoUsers")));
  ASSERT_EQ(users.type(), QDBusMessage::ReplyMessage) << qPrintable(users.errorMessage());
  EXPECT_EQ(users.arguments().value(0), QVariant(1));
  const QDBusMessage bad = c.call(QDBusMessage::createMethodCall(kNimbrelBus, path, QStringLiteral("Vyk_Nimbrel._Nimbrel"),
                                                                 QStringLiteral("Vyk_GraphArrayFirstElem")));
  EXPECT_EQ(bad.errorName(), QStringLiteral("Vyk_Nimbrel.Error"));
  EXPECT_TRUE(bad.errorMessage().startsWith(QStringLiteral("0x8002000E: "))) << qPrintable(bad.errorMessage());
}

TEST_F(BusActivation, CallsWithArgumentsOfTheWrongBusTypesAreRefusedAndChangeNothing) {
  QDBusConnection c = serving();
  ObjectRef a = createNimbrel(c);
  ASSERT_TRUE(a);
  struct Case {
    const char* iface;
    const char* member;
    QVariantList args;
  };
  const Case cases[] = {
      {"Vyk_Nimbrel.Dispatch", "Invoke", {QStringLiteral("0x6003009B"), 1u, QVariant::fromValue(BusValueList{})}},
      {"Vyk_Nimbrel.Dispatch", "GetIDsOfNames", {QStringLiteral("Safe")}},
      {"Vyk_Nimbrel.Dispatch", "Release", {1}},
      {"Vyk_Nimbrel.ObjectSafety", "SetInterfaceSafetyOptions", {QStringLiteral(""), -1, -1}},
      {"org.freedesktop.DBus.Properties", "Get", {QStringLiteral("Vyk_Nimbrel._Nimbrel")}},
      {"Vyk_Nimbrel.ClassFactory", "CreateInstance", {1}},
  };
  for (const Case& k : cases) {
    QDBusMessage m = QDBusMessage::createMethodCall(kNimbrelBus, QLatin1String(k.member) == "CreateInstance" ? QStringLiteral("/Nimbrel") : path,
                                                    QLatin1String(k.iface), QLatin1String(k.member));
    m.setArguments(k.args);
    const QDBusMessage reply = c.call(m);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << k.iface << "." << k.member;
  }
  EXPECT_EQ(totalUsers(*a), 1);  // nothing made, nothing released
}

// One connection holds a bounded number of objects: one more is refused with
// the class's error and 0x800A0007, other connections are not held back, a
// release makes room, and the numbers go on counting.
TEST_F(BusActivation, OneConnectionHoldsABoundedNumberOfObjects) {
  QDBusConnection c = serving();
  auto create = [&](QDBusConnection& on) {
    return busCall(on, kNimbrelBus, QStringLiteral("/Nimbrel"), QStringLiteral("Vyk_Nimbrel.ClassFactory"),
                   QStringLiteral("CreateInstance"));
  };
  for (int n = 1; n <= kMaxObjectsPerConnection; ++n) {
    const QDBusMessage made = create(c);
    ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << n << ": " << qPrintable(made.errorMessage());
    ASSERT_EQ(pathOf(made), QStringLiteral("/Nimbrel/%1").arg(n));
  }
  const QDBusMessage refused = create(c);
  EXPECT_EQ(refused.errorName(), QStringLiteral("Vyk_Nimbrel.Error"));
  EXPECT_TRUE(refused.errorMessage().startsWith(QStringLiteral("0x800A0007: Out of memory: one connection may hold 64 objects")))
      << qPrintable(refused.errorMessage());

  QDBusConnection other = bus->connect(QStringLiteral("other"));
  ObjectRef o = createNimbrel(other);
  ASSERT_TRUE(o);
  EXPECT_EQ(totalUsers(*o), kMaxObjectsPerConnection + 1);

  EXPECT_EQ(busCall(c, kNimbrelBus, QStringLiteral("/Nimbrel/3"), QStringLiteral("Vyk_Nimbrel.Dispatch"),
                    QStringLiteral("Release")).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(pathOf(create(c)), QStringLiteral("/Nimbrel/%1").arg(kMaxObjectsPerConnection + 2));
  EXPECT_EQ(create(c).errorName(), QStringLiteral("Vyk_Nimbrel.Error"));
  EXPECT_EQ(totalUsers(*o), kMaxObjectsPerConnection + 1);
}

namespace {

// Objects of a class served from this process, counting how many live.
struct CountedObject : DispatchInterface {
  static inline int live = 0;
  std::atomic<quint32> refs{1};
  CountedObject() { ++live; }
  ~CountedObject() override { --live; }
  quint32 AddRef() override { return ++refs; }
  quint32 Release() override {
    const quint32 left = --refs;
    if (left == 0) delete this;
    return left;
  }
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList&) override { return DispatchError{}; }
  Result<Variant> Invoke(qint32, quint16, std::vector<Variant>) override { return DispatchError{}; }
};

// A class whose objects count themselves.
BusClassServer::ClassInfo countedClass() {
  BusClassServer::ClassInfo info;
  info.busName = QStringLiteral("Vyk_Test.Counted");
  info.interfacePrefix = QStringLiteral("Vyk_Test");
  info.classPath = QStringLiteral("/Counted");
  info.typedInterface = QStringLiteral("Vyk_Test._Counted");
  info.table = &MemberTable::nimbrel();
  info.create = []() -> Result<DispatchInterface*> { return new CountedObject; };
  return info;
}

}  // namespace

// An object's memory goes with it, by Release() or by its connection's
// leaving; after that the connection makes its full number again, and a
// path once given is never given again.
TEST_F(BusActivation, AReleasedObjectIsFreedAndItsPathNeverComesBack) {
  QDBusConnection serverSide = bus->connect(QStringLiteral("server"));
  const BusClassServer::ClassInfo info = countedClass();
  BusClassServer server(info);
  QString error;
  ASSERT_TRUE(server.start(serverSide, &error)) << qPrintable(error);
  CountedObject::live = 0;

  QStringList given;
  auto create = [&](QDBusConnection& on) {
    const QDBusMessage made = busCall(on, info.busName, info.classPath, QStringLiteral("Vyk_Test.ClassFactory"),
                                      QStringLiteral("CreateInstance"));
    if (made.type() == QDBusMessage::ReplyMessage) {
      EXPECT_FALSE(given.contains(pathOf(made))) << qPrintable(pathOf(made)) << " given twice";
      given << pathOf(made);
    }
    return made;
  };
  // `room` more objects are made, and not one more.
  auto fill = [&](QDBusConnection& on, int room) {
    for (int n = 0; n < room; ++n) ASSERT_EQ(create(on).type(), QDBusMessage::ReplyMessage) << n;
    EXPECT_EQ(create(on).errorMessage().left(12), QStringLiteral("0x800A0007: "));
  };

  {
    QDBusConnection first = bus->connect(QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(fill(first, kMaxObjectsPerConnection));
    EXPECT_EQ(CountedObject::live, kMaxObjectsPerConnection);
    for (const QString& path : given.mid(0, 10))
      busCall(first, info.busName, path, QStringLiteral("Vyk_Test.Dispatch"), QStringLiteral("Release"));
    EXPECT_EQ(CountedObject::live, kMaxObjectsPerConnection - 10);
    ASSERT_NO_FATAL_FAILURE(fill(first, 10));
    EXPECT_EQ(CountedObject::live, kMaxObjectsPerConnection);
  }
  bus->disconnect(QStringLiteral("first"));  // the connection leaves the bus
  EXPECT_TRUE(QTest::qWaitFor([] { return CountedObject::live == 0; }, 10000)) << CountedObject::live << " still live";
  QDBusConnection second = bus->connect(QStringLiteral("second"));
  ASSERT_NO_FATAL_FAILURE(fill(second, kMaxObjectsPerConnection));
  EXPECT_EQ(given.size(), 2 * kMaxObjectsPerConnection + 10);
  EXPECT_EQ(given.last(), QStringLiteral("/Counted/%1").arg(given.size()));
  server.stop();
  EXPECT_EQ(CountedObject::live, 0);
}

// Many connections, each below its own bound, together hold a bounded number
// of objects: one more is refused whoever asks, with 0x800A0007 and a text
// that names the bound for all connections; a release anywhere makes room
// for one, and a connection that leaves gives all of its room back.
TEST_F(BusActivation, AllConnectionsTogetherHoldABoundedNumberOfObjects) {
  static_assert(kMaxObjectsInAll % kMaxObjectsPerConnection == 0, "the connections below fill the total exactly");
  QDBusConnection serverSide = bus->connect(QStringLiteral("server"));
  const BusClassServer::ClassInfo info = countedClass();
  BusClassServer server(info);
  QString error;
  ASSERT_TRUE(server.start(serverSide, &error)) << qPrintable(error);
  CountedObject::live = 0;

  auto create = [&](QDBusConnection& on) {
    return busCall(on, info.busName, info.classPath, QStringLiteral("Vyk_Test.ClassFactory"), QStringLiteral("CreateInstance"));
  };
  const QString allRefused =
      QStringLiteral("0x800A0007: Out of memory: all connections together may hold %1 objects").arg(kMaxObjectsInAll);

  // Full connections up to the total.
  const int full = kMaxObjectsInAll / kMaxObjectsPerConnection;
  QStringList firstPaths;
  QList<QDBusConnection> holders;
  for (int k = 0; k < full; ++k) {
    holders << bus->connect(QStringLiteral("full%1").arg(k));
    for (int n = 0; n < kMaxObjectsPerConnection; ++n) {
      const QDBusMessage made = create(holders.last());
      ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << k << "/" << n << ": " << qPrintable(made.errorMessage());
      if (k == 0) firstPaths << pathOf(made);
    }
  }
  ASSERT_EQ(server.objectCount(), kMaxObjectsInAll);
  EXPECT_EQ(CountedObject::live, kMaxObjectsInAll);

  // A connection that holds nothing yet is refused, and nothing is made.
  QDBusConnection late = bus->connect(QStringLiteral("late"));
  const QDBusMessage refused = create(late);
  EXPECT_EQ(refused.errorName(), QStringLiteral("Vyk_Test.Error"));
  EXPECT_TRUE(refused.errorMessage().startsWith(allRefused)) << qPrintable(refused.errorMessage());
  EXPECT_EQ(CountedObject::live, kMaxObjectsInAll);

  // A release by another connection makes room for one.
  ASSERT_EQ(busCall(holders[0], info.busName, firstPaths[0], QStringLiteral("Vyk_Test.Dispatch"), QStringLiteral("Release")).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(create(late).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(create(late).errorMessage().startsWith(allRefused));

  // A connection that leaves gives back all it held (all but the one it
  // released).
  holders.removeFirst();  // the last handle: the connection can close
  bus->disconnect(QStringLiteral("full0"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.objectCount() == kMaxObjectsInAll - (kMaxObjectsPerConnection - 1); }, 10000))
      << server.objectCount();
  for (int n = 1; n < kMaxObjectsPerConnection; ++n)
    ASSERT_EQ(create(late).type(), QDBusMessage::ReplyMessage) << n;
  EXPECT_EQ(server.objectCount(late.baseService()), kMaxObjectsPerConnection);
  EXPECT_EQ(CountedObject::live, kMaxObjectsInAll);
  server.stop();
  EXPECT_EQ(CountedObject::live, 0);
}

// The window object serves every client: a hold taken through its HasControl
// belongs to the connection that called and ends when it leaves the bus.
TEST_F(BusActivation, AHoldThroughTheWindowObjectEndsWhenItsCallerLeavesTheBus) {
  QDBusConnection c = serving();
  ObjectRef a = createNimbrel(c);
  ASSERT_TRUE(a);
  const QString windowPath = get(*a, QStringLiteral("MForm")).dispatch().path;
  ObjectRef window(busObject(c, kNimbrelBus, windowPath, QStringLiteral("Vyk_Nimbrel")));
  {
    QDBusConnection holder = bus->connect(QStringLiteral("holder"));
    ObjectRef held(busObject(holder, kNimbrelBus, windowPath, QStringLiteral("Vyk_Nimbrel")));
    call(*held, QStringLiteral("HasControl"), invoke_flags::Method,
         {Variant::fromBool(true), Variant::fromBStr(QStringLiteral("Dome PC"))});
    call(*a, QStringLiteral("SetUnSafe"), invoke_flags::Method, {Variant::fromBool(false)});
    EXPECT_EQ(get(*window, QStringLiteral("LocalControl")), Variant::fromBool(true));
    EXPECT_EQ(get(*window, QStringLiteral("Value_Unsafe")), Variant::fromBool(false));
  }
  bus->disconnect(QStringLiteral("holder"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return get(*window, QStringLiteral("LocalControl")) == Variant::fromBool(false); }, 10000));
  EXPECT_EQ(get(*window, QStringLiteral("Value_Unsafe")), Variant::fromBool(true));
  EXPECT_EQ(totalUsers(*a), 1);
}
