#pragma once
// VykSoundForm, "Sound Alarm Selection": chooses the sound of one alarm check
// box of the main window, lets the user listen to it, and whether it repeats.
// It edits the box's sound reference (its Tag) and the box's pictures; it
// never ticks or clears the box itself.
//
// The previews play through the player the alarms use, under the one alias,
// so Play, Stop and closing the dialog stop an alarm sound too. While the
// dialog is open AlarmWindowON is true (the dialog tells its host) and the
// safety decision starts and stops no sound.
//
// A preview that cannot be played (missing file, unknown format, no audio
// output on this machine) is silence: nothing is shown, nothing breaks.

#include <functional>
#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vyk {
class AlarmSoundDevice;
class TaggedCheckBox;

class VykSoundForm : public QDialog {
  Q_OBJECT
 public:
  // What the chooser needs of the window that opens it: its owner, the
  // folder last chosen, and where the dialog reports back. A callback left
  // empty is not called.
  struct Host {
    QWidget* window = nullptr;  // the owner (may be null)
    QString lastMusicDir;       // LastMusicDir when the dialog opens
    // AlarmWindowON: true when the dialog loads, false when it closes.
    std::function<void(bool open)> setAlarmWindowOn;
    // OK: the folder shown becomes LastMusicDir.
    std::function<void(const QString& folder)> setLastMusicDir;
    // OK: the box's alarm pictures, with or without a sound.
    std::function<void(TaggedCheckBox* box, bool on)> SetAlarmIcons;
    // Where OK puts the chosen sound reference and the folder it was chosen
    // in, when the window keeps them elsewhere than in the box's Tag and in
    // LastMusicDir.
    std::function<void(TaggedCheckBox* box, const QString& reference)> setSoundReference;
  };
  // Loads the dialog: the file pattern is set and AlarmWindowON turns true.
  // The lists start at the program's current folder.
  VykSoundForm(const Host& host, AlarmSoundDevice& player);
  ~VykSoundForm() override;

  // Takes the alarm box whose sound is edited and presets the lists, the path
  // field and "Play Continuously" from its Tag.
  void Def_Label(TaggedCheckBox* box);

  QComboBox* Drive1 = nullptr;     // mounted volumes ("drives")
  QListWidget* Dir1 = nullptr;     // the folder, its parents and its sub-folders
  QListWidget* File1 = nullptr;    // the folder's sound files
  QLineEdit* FileName = nullptr;   // full path of the chosen file; empty: no sound
  QPushButton* ButtPlay = nullptr;
  QPushButton* ButtStop = nullptr;
  QPushButton* ButtOK = nullptr;
  QPushButton* ButtClear = nullptr;
  QPushButton* ButtCancel = nullptr;
  QCheckBox* CheckPlay1 = nullptr;  // "Play Continuously"

  // The folder whose files File1 lists.
  const QString& Dir1Path() const { return dirPath_; }
  // Moves the folder list (and the file list) to a folder; false, and no
  // change, when it cannot be listed.
  bool setDir1Path(const QString& folder);
  // File1's pattern: wildcard patterns separated by ";".
  const QString& File1Pattern() const { return pattern_; }

  void Drive1_Change();
  void Dir1_DblClick();
  void File1_Click();
  void File1_DblClick();
  void ButtPlay_Click();
  void ButtStop_Click();
  void ButtOK_Click();
  void ButtClear_Click();
  void ButtCancel_Click();

  // Every way of closing ends here: the sound stops, the box is released and
  // AlarmWindowON turns false.
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  void fillDrives();
  void showDriveOf(const QString& folder);
  void fillFolders();
  void fillFiles();
  void playFileName();
  void stopPlayer();

  Host host_;
  AlarmSoundDevice& player_;
  QPointer<TaggedCheckBox> box_;
  QString pattern_;
  QString dirPath_;
  bool unloaded_ = false;
};

}  // namespace vyk
