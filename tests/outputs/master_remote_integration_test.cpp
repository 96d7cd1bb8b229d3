// Two real program instances: a MASTER against the simulated unit and a
// REMOTE, each with its own settings, runtime and program folders, naming the
// same network data file. The REMOTE's data files and decision follow the
// MASTER's; rain on the unit makes both UNSAFE; when the MASTER stops, the
// REMOTE reports its data as too old ("w42") and turns Unknown in that very
// cycle, never saying "no good data" next to a SAFE; it recovers when the
// MASTER runs again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <memory>

#include "tests/support/test_env.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

constexpr int kPeriodMs = 10000;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// One installation: its folders, settings and running program.
struct Installation {
  QString root, share;
  bool master = true;
  std::unique_ptr<QProcess> process;
  QByteArray errors;  // what it wrote to standard error so far

  QString configHome() const { return root + QStringLiteral("/config"); }
  QString dataDir() const { return root + QStringLiteral("/data"); }
  QString portLink() const { return configHome() + QStringLiteral("/Vyk/ports/COM1"); }
  QString iconFile() const { return root + QStringLiteral("/program/Vyk_Icn.ico"); }

  bool writeSettings() const {
    for (const char* d : {"/config", "/cache", "/runtime", "/program", "/home", "/data", "/records"})
      if (!QDir().mkpath(root + QLatin1String(d))) return false;
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
    const QByteArray role = master ? "NBRole0=True\nNBRole1=False\n" : "NBRole0=False\nNBRole1=True\n";
    const QByteArray ini =
        "[Electrical]\nInitiliazed=" + QByteArray(master ? "2" : "1") +
        "\n"
        "[Communication]\nPort=0\nTimeout=1\nRefreshPeriod=10\nCOMTimeout=15\n"
        "[Window]\nAutoStartRecording=1\nPathName=" + (root + QStringLiteral("/records")).toUtf8() +
        "\nFileName=night\nUnknownRS232Error=2\nUnknownNoReading=3\n"
        "[COMMFile]\n" + role + "NetFilePath=" + share.toUtf8() + "\nNetFilePathRemote=" + share.toUtf8() +
        "\nPathNameCCDAP4=" + dataDir().toUtf8() + "\nFileNameCCDAP4=Vyk_SLD.dat\n";
    return writeText(configHome() + QStringLiteral("/Vyk/Vyk_Nimbrel.ini"), ini);
  }

  void start() {
    QFile::remove(iconFile());
    process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    // The single-instance lock lives in the runtime folder: each installation
    // has its own, as two users or two machines would.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("VYK_PROGRAM_FOLDER"), root + QStringLiteral("/program"));
    process->setProcessEnvironment(env);
    process->start(vyk::test::binDir() + QStringLiteral("/Vyk_Nimbrel"), {});
  }
  bool loaded() const { return QFile::exists(iconFile()); }

  void stop() {
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
      if (!process->waitForFinished(15000)) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
    collect();
    process.reset();
  }
  void collect() {
    if (process) errors += process->readAllStandardError();
  }

  QJsonObject json() const {
    return QJsonDocument::fromJson(readAll(dataDir() + QStringLiteral("/vyk_json.dat"))).object();
  }
  // The single-line record's fields after the date and time, without the
  // day number (each installation's own clock) and the seconds since good
  // data.
  QStringList sldFields() const {
    QStringList f = QString::fromLatin1(readAll(dataDir() + QStringLiteral("/Vyk_SLD.dat")))
                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 21) return {};
    f = f.mid(2);
    f.removeAt(12);  // day number
    f.removeAt(11);  // seconds since good data
    return f;
  }
};

// The JSON fields both installations must agree on.
QStringList decisionFields(const QJsonObject& o) {
  QStringList out;
  for (const char* key : {"clouds", "temp", "wind", "rain", "light", "switch", "safe", "cloudsSafe", "rainSafe",
                          "windSafe", "lightSafe"})
    out << QString::fromLatin1(key) + QLatin1Char('=') + o.value(QLatin1String(key)).toVariant().toString();
  return out;
}

struct MasterRemote : ::testing::Test {
  Installation master, remote;
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;

  void SetUp() override {
    const QString base = vyk::test::tempRoot();
    const QString share = base + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(share));
    master.root = base + QStringLiteral("/master");
    remote.root = base + QStringLiteral("/remote");
    master.share = remote.share = share;
    remote.master = false;
    ASSERT_TRUE(master.writeSettings());
    ASSERT_TRUE(remote.writeSettings());
    QDir().mkpath(QFileInfo(master.portLink()).absolutePath());
    unit = std::make_unique<vyk::sim::SimulatedUnit>(master.portLink().toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
  }
  void TearDown() override {
    master.stop();
    remote.stop();
    unit.reset();
  }

  bool waitFor(const std::function<bool()>& condition, int ms) {
    return QTest::qWaitFor(
        [&] {
          master.collect();
          remote.collect();
          return condition();
        },
        ms);
  }
  QString netFile() const { return master.share + QStringLiteral("/Vyk_NBNetData.dat"); }
};

TEST_F(MasterRemote, RemoteFollowsTheMasterTurnsUnknownWhenItStopsAndRecovers) {
  master.start();
  ASSERT_TRUE(waitFor([&] { return master.loaded(); }, 20000)) << "the MASTER did not load";
  // The first cycle learns the version; the second reads and writes the file.
  ASSERT_TRUE(waitFor([&] { return QFileInfo(netFile()).size() == 620; }, 3 * kPeriodMs))
      << "no network data file: " << master.errors.toStdString();
  remote.start();
  ASSERT_TRUE(waitFor([&] { return remote.loaded(); }, 20000)) << "the REMOTE did not load";

  // Within one period of a MASTER cycle, the REMOTE shows what it shows.
  auto agree = [&] {
    const QStringList m = decisionFields(master.json()), r = decisionFields(remote.json());
    return !master.sldFields().isEmpty() && master.sldFields() == remote.sldFields() && m == r;
  };
  ASSERT_TRUE(waitFor(agree, 3 * kPeriodMs)) << "MASTER " << master.sldFields().join(' ').toStdString() << "\nREMOTE "
                                              << remote.sldFields().join(' ').toStdString() << "\n"
                                              << remote.errors.toStdString();
  EXPECT_EQ(remote.json().value(QStringLiteral("safe")).toInt(), 1);

  // Rain on the unit: both UNSAFE.
  unit->updateScenario([](vyk::sim::Scenario& s) { s.rainFrequency = 1500; });
  auto unsafe = [](const Installation& i) {
    const QJsonObject o = i.json();
    return o.value(QStringLiteral("safe")).toInt(-1) == 0 && o.value(QStringLiteral("rainSafe")).toString() == "Unsafe";
  };
  ASSERT_TRUE(waitFor([&] { return unsafe(master); }, 3 * kPeriodMs));
  EXPECT_TRUE(waitFor([&] { return unsafe(remote); }, 2 * kPeriodMs));
  EXPECT_TRUE(waitFor(agree, 2 * kPeriodMs));

  // The MASTER stops: past COMTimeout (15 s) the REMOTE reports "w42", and
  // the cycle that finds the data too old makes every level Unknown and the
  // decision the one Unknown levels give. No file of the REMOTE ever says
  // "no good data" (1000) next to a SAFE meanwhile.
  master.stop();
  bool saidNoGoodDataAndSafe = false;
  auto watchOneStory = [&] {
    const QJsonObject o = remote.json();
    if (o.value(QStringLiteral("slddata")).toString().mid(74, 5) == QLatin1String("01000") &&
        o.value(QStringLiteral("safe")).toInt(-1) == 1)
      saidNoGoodDataAndSafe = true;
  };
  ASSERT_TRUE(waitFor(
      [&] {
        watchOneStory();
        return remote.errors.contains("w42");
      },
      15000 + 3 * kPeriodMs))
      << remote.errors.toStdString();
  const qsizetype w42At = remote.errors.indexOf("w42");
  auto unknown = [&] {
    watchOneStory();
    const QJsonObject o = remote.json();
    return o.value(QStringLiteral("cloudsSafe")).toString() == "Unknown" &&
           o.value(QStringLiteral("rainSafe")).toString() == "Unknown" && o.value(QStringLiteral("safe")).toInt() == 0;
  };
  // The files of the cycle that logged "w42" come right after the log line.
  EXPECT_TRUE(waitFor(unknown, kPeriodMs / 2)) << remote.errors.mid(w42At).toStdString();
  EXPECT_FALSE(saidNoGoodDataAndSafe);

  // The MASTER runs again: the REMOTE takes its data again.
  unit->updateScenario([](vyk::sim::Scenario& s) { s.rainFrequency = 3400; });
  master.start();
  ASSERT_TRUE(waitFor([&] { return master.loaded(); }, 20000));
  EXPECT_TRUE(waitFor([&] { return remote.errors.indexOf("current again", w42At) >= 0; }, 4 * kPeriodMs))
      << remote.errors.toStdString();
  EXPECT_TRUE(waitFor(agree, 3 * kPeriodMs));
  EXPECT_EQ(remote.json().value(QStringLiteral("rainSafe")).toString(), QStringLiteral("Safe"));
}

}  // namespace
