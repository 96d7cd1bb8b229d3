// The settings a first run of a MASTER installation leaves, written for a
// machine set up from a shell: the program's own load reads them as a first
// run against a unit that answered would have left them, and a settings
// file that exists is never touched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/settings_tree.h"
#include "settings/first_run_settings.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

const QString kApplication = QStringLiteral("Vyk_Nimbrel");

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FirstRunSettings, TheProgramsLoadReadsAMasterThatReadsItsUnitFromTheStart) {
  struct Case {
    int portIndex;
    bool startReading;
  };
  for (const Case& c : {Case{0, true}, Case{4, false}}) {
    SCOPED_TRACE(c.portIndex);
    platform::SettingsTree(kApplication).removeApplication();
    const QString documents = test::homeDir() + QStringLiteral("/Documents");
    SettingsStore store(NumberSeparators::point());
    ASSERT_EQ(writeFirstRunSettings(store, {c.portIndex, documents, c.startReading}), std::nullopt);

    SettingsModel model;
    SettingsLoad load(model, std::make_unique<SettingsStore>(NumberSeparators::point()));
    load.setParameter(kDocumentsFolderParameter, QStringLiteral("/elsewhere"));  // the file names the folders itself
    load.run();
    load.finish();
    EXPECT_TRUE(load.completed());
    EXPECT_TRUE(load.problems().isEmpty()) << qPrintable(load.problems().join('\n'));
    EXPECT_TRUE(model.flag(Setting::NBRole_0)) << "MASTER";
    EXPECT_FALSE(model.flag(Setting::NBRole_1));
    EXPECT_EQ(model.whole(Setting::DeviceInitialized), 1) << "no question at the start";
    EXPECT_EQ(model.whole(Setting::COMPort_ListIndex), c.portIndex);
    for (const Setting folder : {Setting::LblPathName_Caption, Setting::GraphImagePath_Caption,
                                 Setting::LblPathNameCCDAP4_Caption, Setting::NetPathMaster})
      EXPECT_EQ(model.text(folder), documents) << qPrintable(model.key(folder).target);
    EXPECT_EQ(model.whole(Setting::CheckStartRecording), c.startReading ? 1 : 0) << "reading and recording at launch";
    EXPECT_EQ(dataFilesFolder(store, QStringLiteral("/elsewhere")), documents);
    // Nothing else: every other setting keeps its default until the
    // program's first save.
    const platform::SettingsTree tree(kApplication);
    int keys = 0;
    for (const QString& section : tree.sections()) keys += static_cast<int>(tree.keys(section).size());
    EXPECT_EQ(keys, 9);
  }
}

// A settings file there already, whatever it is, is the user's: it is left
// as it is and the refusal names it.
TEST(FirstRunSettings, ASettingsFileThatExistsIsLeftAsItIs) {
  const QString file = platform::SettingsTree(kApplication).filePath();
  QDir().mkpath(QFileInfo(file).absolutePath());
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a file of the user's", [&] {
         QFile f(file);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[Electrical]\nInitiliazed=0\n");
       }},
      {"an empty file", [&] {
         QFile f(file);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       }},
      {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(file)); }},
      {"a link to nowhere", [&] { ASSERT_TRUE(QFile::link(test::tempRoot() + QStringLiteral("/nowhere.ini"), file)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const QByteArray before = fileBytes(file);
    SettingsStore store(NumberSeparators::point());
    const std::optional<QString> refused = writeFirstRunSettings(store, {0, QStringLiteral("/docs"), true});
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(file)) << qPrintable(*refused);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_FALSE(QFileInfo::exists(test::tempRoot() + QStringLiteral("/nowhere.ini")));
    QDir(file).removeRecursively();
    QFile::remove(file);
  }
}

// The folder the data files go to: as the file names it, or the documents
// folder by default.
TEST(FirstRunSettings, TheDataFilesFolderIsTheOneTheSettingsName) {
  platform::SettingsTree(kApplication).removeApplication();
  SettingsStore store(NumberSeparators::point());
  EXPECT_EQ(dataFilesFolder(store, QStringLiteral("/home/me/Documents")), QStringLiteral("/home/me/Documents"));
  ASSERT_TRUE(platform::SettingsTree(kApplication).setValue(QStringLiteral("COMMFile"), QStringLiteral("PathNameCCDAP4"),
                                                            QStringLiteral("/srv/share")));
  SettingsStore reread(NumberSeparators::point());
  EXPECT_EQ(dataFilesFolder(reread, QStringLiteral("/home/me/Documents")), QStringLiteral("/srv/share"));
}

// Where the program writes, one line per folder: a first run's one shared
// folder takes everything; a folder of its own gets a line of its own.
TEST(FirstRunSettings, TheOutputFolderLinesNameWhatGoesWhere) {
  const QString docs = QStringLiteral("/home/me/Documents");
  struct Case {
    const char* name;
    QList<platform::SettingsTree::Entry> stored;
    QStringList lines;
  };
  const QString all = QStringLiteral(
      "The data files (Vyk_SLD.dat, vyk_json.dat, DebugData.txt), the record file (Nimbrel.csv), the network file "
      "(Vyk_NBNetData.dat) and the graph pictures go to: ");
  const Case cases[] = {
      {"no settings", {}, {all + docs}},
      {"a first run's shared folder",
       {{"COMMFile", "NetFilePath", "/srv/share"}, {"COMMFile", "PathNameCCDAP4", "/srv/share"},
        {"Window", "PathName", "/srv/share"}, {"Window", "GraphImagePath", "/srv/share"}},
       {all + QStringLiteral("/srv/share")}},
      {"the record elsewhere, names of their own",
       {{"Window", "PathName", "/var/log/sky"}, {"Window", "FileName", "Sky"}, {"COMMFile", "FileNameCCDAP4", "sld.txt"}},
       {QStringLiteral("The data files (sld.txt, vyk_json.dat, DebugData.txt), the network file (Vyk_NBNetData.dat) and "
                       "the graph pictures go to: ") + docs,
        QStringLiteral("The record file (Sky.csv) goes to: /var/log/sky")}},
      {"REMOTE, no image library",
       {{"COMMFile", "NBRole0", "False"}, {"COMMFile", "NBRole1", "True"}, {"FreeImage", "FreeImageUse", "False"},
        {"COMMFile", "NetFilePath", "/srv/share"}, {"COMMFile", "PathNameCCDAP4", "/srv/share"}},
       {QStringLiteral("The data files (Vyk_SLD.dat, vyk_json.dat, DebugData.txt) go to: /srv/share"),
        QStringLiteral("The record file (Nimbrel.csv) goes to: ") + docs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SettingsTree(kApplication).removeApplication();
    if (!c.stored.isEmpty()) {
      ASSERT_TRUE(platform::SettingsTree(kApplication).setValues(c.stored));
    }
    SettingsStore store(NumberSeparators::point());
    EXPECT_EQ(outputFolderLines(store, docs), c.lines);
  }
}

}  // namespace
}  // namespace vyk
