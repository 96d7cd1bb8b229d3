// The built library build/bin/libVyk_ClarityIIEmulator.so: its exported
// symbols, its entry points loaded with dlopen (registration, class object,
// the unload rule), and the class through vyk_automation, without a bus and
// on a session bus of the test's own against the simulated unit.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <dlfcn.h>

#include "automation/bus_create_object.h"
#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/program_settings.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

const QString kProgId = QStringLiteral("ClarityII.CloudSensorII");
const char* const kClassId = "{5DD1B716-70D2-4343-9800-81B7F09780B9}";

QString libraryFile() { return binDir() + QStringLiteral("/libVyk_ClarityIIEmulator.so"); }

// The library loaded into the test, its entry points found.
struct Library {
  void* handle = nullptr;
  VykDllGetClassObject getClassObject = nullptr;
  VykDllCanUnloadNow canUnloadNow = nullptr;
  VykDllRegisterServer registerServer = nullptr;
  VykDllUnregisterServer unregisterServer = nullptr;

  Library() {
    // Repeated dlopen calls on the same path return the one loaded copy, and this handle is never
    // closed, so every Library in the test process shares one set of class objects, locks and
    // counters. RTLD_NOW resolves all symbols at load time, so a missing dependency fails here
    // rather than at a first call.
    handle = ::dlopen(QFile::encodeName(libraryFile()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    // Any dlsym result may be null; ok() requires all four entry points before a test may call
    // one.
    getClassObject = reinterpret_cast<VykDllGetClassObject>(::dlsym(handle, "DllGetClassObject"));
    canUnloadNow = reinterpret_cast<VykDllCanUnloadNow>(::dlsym(handle, "DllCanUnloadNow"));
    registerServer = reinterpret_cast<VykDllRegisterServer>(::dlsym(handle, "DllRegisterServer"));
    unregisterServer = reinterpret_cast<VykDllUnregisterServer>(::dlsym(handle, "DllUnregisterServer"));
  }
  // Kept loaded: a test never unloads what it may still hold.
  bool ok() const { return handle && getClassObject && canUnloadNow && registerServer && unregisterServer; }
};

// Creation that fails at once, without any bus: the sibling's class is
// chosen and registered with a library that does not exist.
void makeCreationFail() {
  vyk::platform::SettingsTree sibling(QStringLiteral("Vyk_Climadesk"));
  // An ASSERT in this void helper returns only from the helper, so a failed write does not stop
  // the calling test.
  ASSERT_TRUE(sibling.setValue(QStringLiteral("Setup"), QStringLiteral("Emulator"), QStringLiteral("1")));
  vyk::platform::SettingsTree classes(QString::fromLatin1(kRegistrationApplication));
  // Nothing is created at this path, so loading the registered library fails.
  ASSERT_TRUE(classes.setValue(QStringLiteral("Vyk_Climadesk.Nimbrel"), QString::fromLatin1(kRegistrationLibrary),
                               tempRoot() + QStringLiteral("/missing.so")));
}

}  // namespace

// nm -D --defined-only lists only the dynamic symbols the library defines, so any extra export
// makes the sorted list differ from the expected four.
TEST(ClarityLibrary, ExportsExactlyTheFourEntryPoints) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryFile()});
  ASSERT_TRUE(nm.waitForFinished(30000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
  QStringList names;
  // Each nm line ends with the symbol name after the address and type, so the last
  // whitespace-separated field is taken.
  for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    names << line.split(QLatin1Char(' '), Qt::SkipEmptyParts).last();
  // Sorting makes the check independent of the order nm prints in.
  names.sort();
  EXPECT_EQ(names, QStringList({QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                                QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer")}));
}

TEST(ClarityLibrary, RegistersItselfAndHandsOutItsClassObjectOnly) {
  Library lib;
  ASSERT_TRUE(lib.ok()) << ::dlerror();
  // Zero is success; registration writes the library's absolute path and the class id under the
  // section named kProgId.
  ASSERT_EQ(lib.registerServer(), 0u);
  vyk::platform::SettingsTree tree(QString::fromLatin1(kRegistrationApplication));
  EXPECT_EQ(tree.value(kProgId, QString::fromLatin1(kRegistrationLibrary)), QFileInfo(libraryFile()).absoluteFilePath());
  EXPECT_EQ(tree.value(kProgId, QString::fromLatin1(kRegistrationClassId)), QString::fromLatin1(kClassId));

  // place false passes a null out pointer; result is the raw return code.
  struct Case {
    const char* clsid;
    const char* iid;
    bool place;
    quint32 result;
  };
  // In order: the exact id, the same id in lower case, an unknown id, an interface other than the
  // class factory, a null out pointer, and a null class id.
  const Case cases[] = {
      {kClassId, kIidClassFactory, true, 0},
      {"{5dd1b716-70d2-4343-9800-81b7f09780b9}", kIidClassFactory, true, 0},
      {"{00000000-0000-0000-0000-000000000001}", kIidClassFactory, true, 0x80040111u},
      {kClassId, kIidDispatch, true, 0x80004002u},
      {kClassId, kIidClassFactory, false, 0x80004003u},
      {nullptr, kIidClassFactory, true, 0x80040111u},
  };
  for (const Case& c : cases) {
    // The out pointer starts non-null so the test can tell that a failing call clears it rather
    // than leaving it alone.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(lib.getClassObject(c.clsid, c.iid, c.place ? &object : nullptr), c.result) << (c.clsid ? c.clsid : "null");
    if (!c.place) continue;
    EXPECT_EQ(object != nullptr, c.result == 0) << "the answer is set, or cleared on failure";
    // Each factory handed out is released at once, so no class object outlives this loop and holds
    // the shared copy in use for later tests.
    if (object) static_cast<ClassFactoryInterface*>(object)->Release();
  }

  ASSERT_EQ(lib.unregisterServer(), 0u);
  // The tree read before unregistering is reread, so the check sees what unregisterServer removed.
  tree.reload();
  EXPECT_FALSE(tree.sections().contains(kProgId));
}

TEST(ClarityLibrary, CanUnloadOnlyWhenNoObjectClassObjectOrLockLives) {
  // The object created below is still made (made.ok()); this test only watches what keeps the
  // library in use.
  makeCreationFail();
  Library lib;
  ASSERT_TRUE(lib.ok()) << ::dlerror();
  constexpr quint32 kOk = 0, kFalse = 1;
  // This holds only if earlier tests in the process released everything they took from the shared
  // loaded copy.
  ASSERT_EQ(lib.canUnloadNow(), kOk);

  void* raw = nullptr;
  ASSERT_EQ(lib.getClassObject(kClassId, kIidClassFactory, &raw), 0u);
  auto* factory = static_cast<ClassFactoryInterface*>(raw);
  EXPECT_EQ(lib.canUnloadNow(), kFalse) << "a class object lives";
  // The lock outlives the factory: after Release no class object is left, yet canUnloadNow still
  // answers 1.
  ASSERT_TRUE(factory->LockServer(true).ok());
  factory->Release();
  EXPECT_EQ(lib.canUnloadNow(), kFalse) << "a lock lives";

  ASSERT_EQ(lib.getClassObject(kClassId, kIidClassFactory, &raw), 0u);
  factory = static_cast<ClassFactoryInterface*>(raw);
  // A second class object is fetched only to undo the lock.
  ASSERT_TRUE(factory->LockServer(false).ok());
  Result<DispatchInterface*> made = factory->CreateInstance();
  ASSERT_TRUE(made.ok());
  // The factory is released before the check, so only the object keeps the library in use.
  factory->Release();
  DispatchInterface* object = made.value();
  EXPECT_EQ(lib.canUnloadNow(), kFalse) << "an object lives";
  // The count goes 1, 2, 1: the object must survive the pair, and only the final Release lets
  // canUnloadNow return 0.
  object->AddRef();
  object->Release();
  EXPECT_EQ(lib.canUnloadNow(), kFalse) << "the object still lives";
  object->Release();
  EXPECT_EQ(lib.canUnloadNow(), kOk);
}

TEST(ClarityLibrary, WithoutTheMainProgramTheClientGetsTheMessageOnStandardErrorAndObjectNotSet) {
  auto registerTool = [](const QStringList& args) {
    QProcess tool;
    tool.start(binDir() + QStringLiteral("/vyk_register"), args);
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
  };
  registerTool({libraryFile()});
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The session bus address names a socket that is never created, so the client cannot reach any
  // bus and the main program cannot be started.
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + tempRoot() + QStringLiteral("/no-bus"));
  client.setProcessEnvironment(env);
  client.start(binDir() + QStringLiteral("/vyk_automation"),
               {kProgId, QStringLiteral("RelSkyT"), QStringLiteral("WindUnits"), QStringLiteral("RoofCloseRequested")});
  ASSERT_TRUE(client.waitForFinished(60000));
  const QString err = QString::fromLocal8Bit(client.readAllStandardError());
  EXPECT_EQ(client.exitCode(), 1) << qPrintable(err);
  // Only WindUnits answers without the main program; the other two members go to standard error,
  // and the client exits with 1.
  EXPECT_EQ(client.readAllStandardOutput(), QByteArray("4\n"));
  // Only the prefix is checked, because the code after 0x is not fixed by the test.
  EXPECT_TRUE(err.startsWith(QStringLiteral("Vyk_ClarityIIEmulator: Problem with Vyk_Nimbrel - cannot start.\n0x")))
      << qPrintable(err);
  for (const char* member : {"RelSkyT", "RoofCloseRequested"})
    EXPECT_TRUE(err.contains(QStringLiteral("vyk_automation: %1: 0x800A005B: Object variable not set").arg(QLatin1String(member))))
        << qPrintable(err);

  // Unregistering leaves the registration as the test found it.
  registerTool({QStringLiteral("-u"), libraryFile()});
  EXPECT_FALSE(vyk::platform::SettingsTree(QString::fromLatin1(kRegistrationApplication)).sections().contains(kProgId));
}

namespace {

// The main program on the simulated unit, on a bus of the test's own, with
// the adapter registered and no program running yet.
struct AdapterOnUnit : ::testing::Test {
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;
  std::unique_ptr<SessionBus> bus;
  // A connection with an empty name; SetUp replaces it with the bus connection named watch.
  QDBusConnection watch{QString()};
  QString statusFile;

  // The ports folder must exist before the unit opens COM1, and the data and Documents folders
  // before the file paths are built. The library is registered before the bus starts, and
  // activation is installed last, so the first adapter object is what starts the program.
  void SetUp() override {
    QDir().mkpath(vyk::platform::portsFolder());
    unit = std::make_unique<vyk::sim::SimulatedUnit>((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
    const QString dataFolder = tempRoot() + QStringLiteral("/data");
    QDir().mkpath(dataFolder);
    QDir().mkpath(homeDir() + QStringLiteral("/Documents"));
    const auto files = vyk::dataFilePaths(dataFolder, QStringLiteral("Vyk_SLD.dat"), nullptr);
    ASSERT_TRUE(files);
    // The status file the program rewrites each cycle; status() reads it.
    statusFile = files->Json;
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, 5));
    Library lib;
    ASSERT_TRUE(lib.ok()) << ::dlerror();
    ASSERT_EQ(lib.registerServer(), 0u);
    bus = std::make_unique<SessionBus>();
    ASSERT_TRUE(bus->ok());
    watch = bus->connect(QStringLiteral("watch"));
    installNimbrelActivation();
  }
  void TearDown() override {
    bus.reset();
    unit.reset();
  }

  // True once any process owns the main program's name on the test's bus.
  bool programServes() { return watch.interface()->isServiceRegistered(kNimbrelBus).value(); }

  // A vyk_automation process holding one adapter object, reading calls from
  // its standard input.
  QProcess& startAdapter() {
    // With "-" vyk_automation reads member names from standard input; starting it through the bus
    // gives it the test's bus.
    QProcess& p = bus->start(automationClient(), {kProgId, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForStarted(10000));
    return p;
  }
  // The answers of the adapter in `p` to these calls, one line each.
  static QStringList ask(QProcess& p, const QStringList& calls) {
    // The trailing newline makes the last call a complete line as well.
    p.write((calls.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit());
    QStringList lines;
    // Lines are collected until there is one per call or the process has ended; after an exit
    // there are fewer lines, and the size check below fails.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      while (p.canReadLine()) lines << QString::fromLocal8Bit(p.readLine()).trimmed();
      return lines.size() >= calls.size() || p.state() == QProcess::NotRunning;
    }, 60000)) << p.readAllStandardError().constData();
    EXPECT_EQ(lines.size(), calls.size()) << p.readAllStandardError().constData();
    return lines;
  }
  QByteArray status() {
    QFile f(statusFile);
    // Empty when the file is missing or unreadable, which the test reads as no cycle finished yet.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

QString text(const Variant& v) {
  switch (v.type()) {
    case VarType::Bool: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::R8: return QString::number(v.r8(), 'g', 15);
    default: return v.toBStr().ok() ? *v.toBStr() : QString();
  }
}

}  // namespace

TEST_F(AdapterOnUnit, TheAdapterStartsTheProgramAndTheDeviceAndAnswersWhatTheProgramPublishes) {
  ASSERT_FALSE(programServes());
  QProcess& first = startAdapter();
  // Creating the adapter object alone starts the program, then the device.
  ASSERT_TRUE(QTest::qWaitFor([&] { return programServes(); }, 60000)) << first.readAllStandardError().constData();
  ASSERT_GT(bus->ownerPid(watch, kNimbrelBus), 0);
  ObjectRef nimbrel = createNimbrel(watch);
  ASSERT_TRUE(nimbrel);
  EXPECT_TRUE(QTest::qWaitFor([&] { return get(*nimbrel, QStringLiteral("DeviceIsRunning")) == Variant::fromBool(true); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status().isEmpty(); }, 60000)) << "no cycle finished";

  // The same cycle: what the program publishes before and after the
  // adapter's answers is the same.
  const QStringList adapterCalls = {QStringLiteral("RelSkyT"), QStringLiteral("AmbientT"), QStringLiteral("CloudCondition"),
                                    QStringLiteral("RainCondition"), QStringLiteral("RoofCloseRequested")};
  // Safe is inverted, so the fifth entry compares with RoofCloseRequested, which answers True when
  // the program is not safe.
  auto published = [&] {
    QStringList v;
    for (const char* m : {"SkyTemperature", "AmbientTemperature", "Condition_Cloud", "Condition_Rain"})
      v << text(get(*nimbrel, QString::fromLatin1(m)));
    v << (get(*nimbrel, QStringLiteral("Safe")).boolValue() ? QStringLiteral("False") : QStringLiteral("True"));
    return v;
  };
  QStringList before, answers, after;
  // The loop runs at least once because before starts empty. It retries up to five times until the
  // snapshots on both sides of the answers match, so the answers belong to one cycle.
  for (int attempt = 0; attempt < 5 && (before.isEmpty() || before != after); ++attempt) {
    before = published();
    answers = ask(first, adapterCalls);
    after = published();
  }
  ASSERT_EQ(before, after) << "the readings never held still";
  EXPECT_EQ(answers, before);
  EXPECT_EQ(answers.value(4), QStringLiteral("False")) << "the simulated night is safe";

  // Two adapter objects are two clients (with the test's own: three);
  // destroying one leaves one.
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")), Variant::fromI4(2));
  QProcess& second = startAdapter();
  EXPECT_EQ(ask(second, {QStringLiteral("WindUnits")}), QStringList{QStringLiteral("0")});
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")), Variant::fromI4(3));
  // Closing standard input ends the "-" input, so the process exits and gives up its object.
  second.closeWriteChannel();
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")), Variant::fromI4(2));

  // Clear to rain: the cycle that publishes UNSAFE has the adapter ask for
  // the roof to close.
  unit->updateScenario([](vyk::sim::Scenario& s) { s.rainFrequency = 1500; });
  QByteArray unsafeStatus;
  QString roof;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QByteArray now = status();
    // toInt(1) counts a missing or non-integer "safe" as safe, so only an explicit 0 is taken as
    // UNSAFE.
    if (QJsonDocument::fromJson(now).object().value(QStringLiteral("safe")).toInt(1) != 0) return false;
    roof = ask(first, {QStringLiteral("RoofCloseRequested"), QStringLiteral("RainCondition")}).join(QLatin1Char(' '));
    unsafeStatus = now;
    // True only if no new cycle was published during the ask; otherwise polling goes on.
    return status() == now;
  }, 60000)) << "the program never published UNSAFE";
  EXPECT_EQ(roof, QStringLiteral("True 3")) << unsafeStatus.constData();
}
