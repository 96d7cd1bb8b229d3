#include "settings/first_run_settings.h"

#include <QFileInfo>

#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"

namespace vyk {
namespace {

// The folders of the shared folder the dialog chooses.
constexpr Setting kSharedFolderSettings[] = {Setting::LblPathName_Caption, Setting::GraphImagePath_Caption,
                                              Setting::LblPathNameCCDAP4_Caption, Setting::NetPathMaster};

}  // namespace

void applyFirstRunChoice(SettingsModel& model, int portIndex, const QString& folder) {
  for (const Setting place : kSharedFolderSettings) model.setValue(place, folder);
  model.setValue(Setting::COMPort_ListIndex, portIndex);
  model.setValue(Setting::DeviceInitialized, 1);
}

std::optional<QString> writeFirstRunSettings(SettingsStore& store, const FirstRunSetup& setup) {
  const QString file = store.filePath();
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
  if (setup.startReading) model.setValue(Setting::CheckStartRecording, 1);

  SettingTable written{QStringLiteral("first run"), {}};
  for (const Setting s : kSharedFolderSettings) written.rows << settingRow(s).key;
  for (const Setting s : {Setting::COMPort_ListIndex, Setting::DeviceInitialized, Setting::NBRole_0, Setting::NBRole_1,
                          Setting::CheckStartRecording})
    written.rows << settingRow(s).key;
  SettingsEngine engine(store, model);
  engine.setParameter(kDocumentsFolderParameter, setup.documentsFolder);
  if (!engine.save({written})) return QStringLiteral("%1 cannot be written: %2").arg(file, store.lastError());
  return std::nullopt;
}

QString dataFilesFolder(SettingsStore& store, const QString& documentsFolder) {
  // Read as the program's load reads it.
  SettingsModel model;
  SettingsEngine engine(store, model);
  engine.setParameter(kDocumentsFolderParameter, documentsFolder);
  engine.loadRow(settingRow(Setting::LblPathNameCCDAP4_Caption).key);
  return model.text(Setting::LblPathNameCCDAP4_Caption);
}

}  // namespace vyk
