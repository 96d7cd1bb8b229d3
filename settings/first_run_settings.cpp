/*
 * Writes the settings of a MASTER installation's first run and composes the terminal notices
 * around it. writeFirstRunSettings() fills a fresh SettingsModel with the role, the dialog's
 * choices and the start option, then has a SettingsEngine save only those keys into the store, and
 * only when the settings file is absent. dataFilesFolder() and outputFolderLines() go the other
 * way: they load chosen keys from the store into a fresh model, with the documents folder as a
 * parameter, and read the values back. The notice functions only build text, and the picture line
 * appears only when a display is named.
 */
#include "settings/first_run_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include "outputs/data_file_builder.h"
#include "platform/settings_tree.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_sections.h"
#include "settings/settings_tables.h"

namespace vyk {
namespace {

// The folders of the shared folder the dialog chooses.
constexpr Setting kSharedFolderSettings[] = {Setting::LblPathName_Caption, Setting::GraphImagePath_Caption,
                                              Setting::LblPathNameCCDAP4_Caption, Setting::NetPathMaster};

}  // namespace

void applyFirstRunChoice(SettingsModel& model, int portIndex, const QString& folder) {
  // All four folder settings get the same folder.
  for (const Setting place : kSharedFolderSettings) model.setValue(place, folder);
  model.setValue(Setting::COMPort_ListIndex, portIndex);
  model.setValue(Setting::DeviceInitialized, 1);
}

std::optional<QString> writeFirstRunSettings(SettingsStore& store, const FirstRunSetup& setup) {
  const QString file = store.filePath();
  // QFileInfo::exists follows a link, so a dangling link reads as absent. isSymLink still counts
  // it as present, so nothing is written through it.
  if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
    return QStringLiteral("%1 exists: left as it is").arg(file);
  SettingsModel model;
  model.setParameter(kDocumentsFolderParameter, setup.documentsFolder);
  // The answer Yes to "Is this the MASTER installation ?", then the dialog.
  model.setValue(Setting::NBRole_0, true);
  model.setValue(Setting::NBRole_1, false);
  // The dialog's choices leave the installation state 1, which is also what
  // the unit's serial number reply leaves (a unit that never answered would
  // have left 0 and unloaded).
  applyFirstRunChoice(model, setup.portIndex, setup.documentsFolder);
  // Without startReading, CheckStartRecording keeps the model's default, and its key is still
  // written below.
  if (setup.startReading) model.setValue(Setting::CheckStartRecording, 1);

  // save() receives only this one table, so the four folder keys, the port, the state, both roles
  // and the start option are all that reach the file.
  SettingTable written{QStringLiteral("first run"), {}};
  for (const Setting s : kSharedFolderSettings) written.rows << settingRow(s).key;
  for (const Setting s : {Setting::COMPort_ListIndex, Setting::DeviceInitialized, Setting::NBRole_0, Setting::NBRole_1,
                          Setting::CheckStartRecording})
    written.rows << settingRow(s).key;
  SettingsEngine engine(store, model);
  engine.setParameter(kDocumentsFolderParameter, setup.documentsFolder);
  // The store's last error gives the reason. The nullopt below means the write went through.
  if (!engine.save({written})) return QStringLiteral("%1 cannot be written: %2").arg(file, store.lastError());
  return std::nullopt;
}

QString dataFilesFolder(SettingsStore& store, const QString& documentsFolder) {
  // Read as the program's load reads it.
  SettingsModel model;
  SettingsEngine engine(store, model);
  engine.setParameter(kDocumentsFolderParameter, documentsFolder);
  // Only this key is loaded; every other setting of the model stays at its default.
  engine.loadRow(settingRow(Setting::LblPathNameCCDAP4_Caption).key);
  return model.text(Setting::LblPathNameCCDAP4_Caption);
}

namespace {

// A tool of the program's folder by its path there, else by its name.
QString toolPath(const QString& programFolder, const QString& name) {
  const QString path = QDir(programFolder).filePath(name);
  // An empty programFolder, or a file there that is not executable, gives the bare name for the
  // shell to find.
  return !programFolder.isEmpty() && QFileInfo(path).isExecutable() ? path : name;
}

// Where the window stands, for the terminal.
QString windowPlace(const QString& display) {
  // For example, ":0" gives "on the X display :0".
  return display.isEmpty() ? QStringLiteral("on the program's window") : QStringLiteral("on the X display %1").arg(display);
}

}  // namespace

QString windowPictureNotice(const QString& what, const QString& display, const QString& xauthority,
                            const QString& programFolder) {
  // Without a display there is no DISPLAY= to set, so no line is returned.
  if (display.isEmpty()) return {};
  QString env = QStringLiteral("DISPLAY=") + display;
  // XAUTHORITY is added only when known. For example, display ":0", no xauthority and no program
  // folder give "DISPLAY=:0 vyk_window_grab window.png".
  if (!xauthority.isEmpty()) env += QStringLiteral(" XAUTHORITY=") + xauthority;
  return QStringLiteral("Vyk_Nimbrel: a picture of %1: %2 %3 window.png\n")
      .arg(what, env, toolPath(programFolder, QStringLiteral("vyk_window_grab")));
}

QString firstRunQuestionsNotice(bool firstUse, const QString& display, const QString& xauthority,
                                const QString& programFolder) {
  QString out = QStringLiteral(
                    "Vyk_Nimbrel: the first-run questions wait %1: \"Is this the MASTER installation ?\", then the "
                    "serial port of the sensor unit and the shared folder (\"Select COM  port\").\n")
                    .arg(windowPlace(display));
  out += windowPictureNotice(QStringLiteral("them"), display, xauthority, programFolder);
  // Only a first use adds the way to set up without the questions.
  if (!firstUse) return out;
  // Ended now, the program leaves a settings file of a machine not set up,
  // which the tool leaves alone: it is moved aside first.
  const QString file =
      QDir(platform::SettingsTree::configFolder()).filePath(QString::fromLatin1(kSettingsApplication) + QStringLiteral(".ini"));
  // The file named is the config folder's kSettingsApplication plus ".ini".
  out += QStringLiteral(
             "Vyk_Nimbrel: to set up a MASTER installation without them: end the program, move its settings file %1 "
             "aside (it holds no set-up yet), run %2 --first-run-master COMn (n the sensor unit's port), and start "
             "it again.\n")
             .arg(file, toolPath(programFolder, QStringLiteral("vyk_settings")));
  return out;
}

QString notCommunicatingNotice(const QString& check, const QString& display, const QString& xauthority,
                               const QString& programFolder) {
  // For example, the check "Check COM port number." with no display gives "... Check COM port
  // number. The program ends with status 4 ... answered OK on the program's window." and no
  // picture line.
  return QStringLiteral(
             "Vyk_Nimbrel: Device is not communicating. %1 The program ends with status %2, its first-run set-up "
             "failed (it asks again at its next start), once its message \"Program will unload now.\" is answered "
             "OK %3.\n")
             .arg(check)
             .arg(kFirstRunFailedExitStatus)
             .arg(windowPlace(display)) +
         windowPictureNotice(QStringLiteral("it"), display, xauthority, programFolder);
}

QString waitingForStartNotice(bool master, const QString& display) {
  return QStringLiteral(
             "Vyk_Nimbrel: the first-run set-up is done (%1): nothing is read until Start is pressed %2 (or an "
             "automation client calls Device_Start).\n")
      .arg(master ? QStringLiteral("a MASTER installation, its sensor unit answered")
                  : QStringLiteral("a REMOTE installation"),
           windowPlace(display));
}

QStringList outputFolderLines(SettingsStore& store, const QString& documentsFolder) {
  // Read as the program's load reads them.
  SettingsModel model;
  SettingsEngine engine(store, model);
  engine.setParameter(kDocumentsFolderParameter, documentsFolder);
  for (const Setting s : {Setting::FreeImageAvailable, Setting::NBRole_0, Setting::NBRole_1, Setting::LblPathNameCCDAP4_Caption,
                          Setting::FileNameCCDAP4_Text, Setting::LblPathName_Caption, Setting::FileName_Text,
                          Setting::NetPathMaster, Setting::LblNetFileName_Caption, Setting::GraphImagePath_Caption})
    engine.loadRow(settingRow(s).key);
  // The last role stored as selected is the role (the load's rule).
  const bool master = !model.flag(Setting::NBRole_1);

  struct Output {
    QString what;
    QString folder;
    bool plural;
  };
  // plural marks outputs named as several files, which take "go"; the record file and the network
  // file take "goes" when each stands alone.
  QList<Output> outputs = {
      {QStringLiteral("the data files (%1, %2, %3)")
           .arg(model.text(Setting::FileNameCCDAP4_Text), kJsonStatusFileName, kDebugDumpFileName),
       model.text(Setting::LblPathNameCCDAP4_Caption), true},
      {QStringLiteral("the record file (%1.csv)").arg(model.text(Setting::FileName_Text).trimmed()),
       model.text(Setting::LblPathName_Caption), false},
  };
  // Only the MASTER role adds the network file, and only the FreeImageAvailable flag adds the
  // graph pictures.
  if (master)
    outputs.append({QStringLiteral("the network file (%1)").arg(model.text(Setting::LblNetFileName_Caption)),
                    model.text(Setting::NetPathMaster), false});
  if (model.flag(Setting::FreeImageAvailable))
    outputs.append({QStringLiteral("the graph pictures"), model.text(Setting::GraphImagePath_Caption), true});

  // One line per folder, in the order the outputs are named.
  QStringList lines;
  QStringList done;
  // done records each folder at its first output, so each folder gets one line, in the order the
  // outputs are listed. An empty folder is grouped like any other.
  for (const Output& first : outputs) {
    if (done.contains(first.folder)) continue;
    done << first.folder;
    QStringList names;
    bool plural = false;
    for (const Output& o : outputs) {
      if (o.folder != first.folder) continue;
      names << o.what;
      // A folder with more than one output takes "go" even when each output is singular. For
      // example, the record file and the network file sharing a folder give "... go to".
      plural = plural || o.plural || names.size() > 1;
    }
    QString text = names.takeLast();
    // For example, the names [A, B, C] become "A, B and C"; a single name stays as it is.
    if (!names.isEmpty()) text = names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + text;
    // Every what starts with "the", so text is never empty here, and "the record file" becomes
    // "The record file".
    text[0] = text[0].toUpper();
    lines << QStringLiteral("%1 %2 to: %3").arg(text, plural ? QStringLiteral("go") : QStringLiteral("goes"), first.folder);
  }
  return lines;
}

}  // namespace vyk
