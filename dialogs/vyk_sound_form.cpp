/*
 * Builds a modal sound chooser with a drive combo, a folder list, a file list, a read-only path
 * field and preview buttons. Every change of folder goes through setDir1Path, which checks the
 * folder, stores it in dirPath_, selects its drive and refills both lists. Def_Label presets the
 * dialog from the box's Tag through soundChooserPreset. Each preview first stops the shared alarm
 * player and then plays FileName. OK hands the reference and the folder to the host (or writes the
 * reference into the box's Tag) and sets the box's icons. The teardown in done() runs only once,
 * whichever way the dialog closes.
 */
#include "dialogs/vyk_sound_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>

#include "measure/alarm_logic.h"
#include "controls/panel_controls.h"

namespace vyk {

namespace {

// Sizes from the dialog's original layout, at 15 units to the pixel.
constexpr int px(int twips) { return twips / 15; }

// Folders are made absolute and cleaned so they can be compared with dirPath_. For example,
// "music/../sounds/" under /home/u becomes "/home/u/sounds".
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// Gives the root of the volume that holds the folder; when QStorageInfo cannot tell, it gives "/".
QString driveOf(const QString& folder) {
  const QStorageInfo storage(folder);
  return storage.isValid() && !storage.rootPath().isEmpty() ? storage.rootPath() : QStringLiteral("/");
}

// Adds no second slash after a root. For example, "/" with "a.wav" gives "/a.wav", and "/snd" with
// "a.wav" gives "/snd/a.wav".
QString joinFolderAndName(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

VykSoundForm::VykSoundForm(const Host& host, AlarmSoundDevice& player)
    : QDialog(host.window), host_(host), player_(player) {
  setObjectName(QStringLiteral("VykSoundForm"));
  setWindowTitle(QStringLiteral("Sound Alarm Selection"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  Drive1 = new QComboBox(this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  // That is 2865 / 15 = 191 pixels.
  Drive1->setMinimumWidth(px(2865));
  // A long mount path does not widen the dialog; the open list shows it whole.
  Drive1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Drive1->setMinimumContentsLength(8);
  Dir1 = new QListWidget(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setMinimumSize(px(2865), px(2340));
  File1 = new QListWidget(this);
  File1->setObjectName(QStringLiteral("File1"));
  File1->setMinimumSize(px(4095), px(2820));
  FileName = new QLineEdit(this);
  FileName->setObjectName(QStringLiteral("FileName"));
  // The path changes only through a file click, Clear or Def_Label; the window-coloured background
  // marks the field as not editable.
  FileName->setReadOnly(true);
  QPalette grey = FileName->palette();
  grey.setColor(QPalette::Base, grey.color(QPalette::Window));
  FileName->setPalette(grey);
  FileName->setMinimumWidth(px(6975));
  ButtPlay = new QPushButton(QStringLiteral("Play"), this);
  ButtPlay->setObjectName(QStringLiteral("ButtPlay"));
  ButtStop = new QPushButton(QStringLiteral("Stop"), this);
  ButtStop->setObjectName(QStringLiteral("ButtStop"));
  ButtOK = new QPushButton(QStringLiteral("OK"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtOK->setDefault(true);
  ButtClear = new QPushButton(QStringLiteral("Clear"), this);
  ButtClear->setObjectName(QStringLiteral("ButtClear"));
  ButtCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtCancel->setObjectName(QStringLiteral("ButtCancel"));
  CheckPlay1 = new QCheckBox(QStringLiteral("Play Continuously"), this);
  CheckPlay1->setObjectName(QStringLiteral("CheckPlay1"));
  for (QPushButton* b : {ButtOK, ButtClear, ButtCancel}) b->setMinimumSize(px(705), px(315));
  for (QPushButton* b : {ButtPlay, ButtStop}) b->setMinimumSize(px(495), px(315));

  // Lists on top (drive above folder on the left, files on the right), the
  // path across under them, the buttons along the bottom edge.
  auto* grid = new QGridLayout(this);
  // The dialog keeps the size of its content and cannot be resized.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->addWidget(Drive1, 0, 0);
  grid->addWidget(Dir1, 1, 0);
  grid->addWidget(File1, 0, 1, 2, 1);
  grid->addWidget(FileName, 2, 0, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ButtOK);
  bottom->addWidget(ButtClear);
  bottom->addWidget(ButtCancel);
  bottom->addStretch(1);
  bottom->addWidget(CheckPlay1);
  bottom->addStretch(1);
  bottom->addWidget(ButtPlay);
  bottom->addWidget(ButtStop);
  grid->addLayout(bottom, 3, 0, 1, 2);
  // The two columns share any extra width as 191 : 273, the widths of the folder list and the file
  // list.
  grid->setColumnStretch(0, px(2865));
  grid->setColumnStretch(1, px(4095));

  setTabOrder(Drive1, Dir1);
  setTabOrder(Dir1, File1);
  setTabOrder(File1, FileName);
  setTabOrder(FileName, ButtPlay);
  setTabOrder(ButtPlay, ButtStop);
  setTabOrder(ButtStop, ButtOK);
  setTabOrder(ButtOK, ButtClear);
  setTabOrder(ButtClear, ButtCancel);
  setTabOrder(ButtCancel, CheckPlay1);

  // activated fires only on a choice by the user, so the programmatic index changes in showDriveOf
  // do not come back here.
  connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
  connect(Dir1, &QListWidget::itemDoubleClicked, this, [this] { Dir1_DblClick(); });
  // Selection changes from the keyboard also update the path. fillFiles blocks signals, so
  // refilling the list leaves the path alone.
  connect(File1, &QListWidget::itemSelectionChanged, this, &VykSoundForm::File1_Click);
  connect(File1, &QListWidget::itemDoubleClicked, this, [this] { File1_DblClick(); });
  connect(ButtPlay, &QPushButton::clicked, this, &VykSoundForm::ButtPlay_Click);
  connect(ButtStop, &QPushButton::clicked, this, &VykSoundForm::ButtStop_Click);
  connect(ButtOK, &QPushButton::clicked, this, &VykSoundForm::ButtOK_Click);
  connect(ButtClear, &QPushButton::clicked, this, &VykSoundForm::ButtClear_Click);
  connect(ButtCancel, &QPushButton::clicked, this, &VykSoundForm::ButtCancel_Click);
  Form_Load();
}

// A dialog that goes away unclosed (its owner is being destroyed) leaves the
// owner alone.
VykSoundForm::~VykSoundForm() = default;

void VykSoundForm::Form_Load() {
  // The pattern must be set before the first fillFiles, which filters by it.
  pattern_ = QString::fromLatin1(kSoundFilePattern);
  if (host_.setAlarmWindowOn) host_.setAlarmWindowOn(true);
  fillDrives();
  // If neither the current folder nor the home folder can be listed, dirPath_ stays empty and the
  // lists stay empty.
  if (!setDir1Path(QDir::currentPath())) setDir1Path(QDir::homePath());
  adjustSize();
}

void VykSoundForm::Def_Label(TaggedCheckBox* box) {
  box_ = box;
  // A null box is read as an empty Tag.
  const SoundChooserPreset preset = soundChooserPreset(box ? box->Tag : QString(), host_.lastMusicDir);
  // A folder that cannot be listed leaves the lists where they are.
  if (!preset.folder.isEmpty()) setDir1Path(preset.folder);
  FileName->setText(preset.fileName);
  CheckPlay1->setChecked(preset.repeat);
  // The entry is selected only in the reference's own folder: a file of the
  // same name elsewhere is not the one the box refers to.
  if (preset.select.isEmpty() || preset.folder.isEmpty() || dirPath_ != cleanFolder(preset.folder)) return;
  for (int i = 0; i < File1->count(); ++i) {
    if (File1->item(i)->text() == preset.select) {
      File1->setCurrentRow(i);
      break;
    }
  }
}

// Returns before changing anything unless the path is a directory that can be read and searched,
// which listing it needs.
bool VykSoundForm::setDir1Path(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString path = cleanFolder(folder);
  const QFileInfo info(path);
  if (!info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
  dirPath_ = path;
  // The drive is selected first so that its item remembers this folder before the lists change.
  showDriveOf(path);
  fillFolders();
  fillFiles();
  return true;
}

void VykSoundForm::fillDrives() {
  // The blocker keeps the refill from emitting change signals.
  QSignalBlocker block(Drive1);
  Drive1->clear();
  // "/" is always present. The roots of other ready volumes are added once each and then sorted.
  QStringList roots{QStringLiteral("/")};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || volume.rootPath().isEmpty()) continue;
    if (!roots.contains(volume.rootPath())) roots << volume.rootPath();
  }
  roots.sort();
  Drive1->addItems(roots);
}

void VykSoundForm::showDriveOf(const QString& folder) {
  const QString drive = driveOf(folder);
  QSignalBlocker block(Drive1);
  int index = Drive1->findText(drive);
  // A volume mounted after fillDrives is added to the list here.
  if (index < 0) {
    Drive1->addItem(drive);
    index = Drive1->count() - 1;
  }
  Drive1->setCurrentIndex(index);
  // This remembered folder is what Drive1_Change returns to when the drive is chosen again.
  Drive1->setItemData(index, folder);  // the drive's current folder
}

void VykSoundForm::fillFolders() {
  Dir1->clear();
  // The folder's parents from the top, the folder itself, then its
  // sub-folders; each entry indented by its depth.
  QStringList chain;
  // The loop walks up with cdUp until it reaches the root, adding each folder in front. For
  // example, /home/u/snd gives "/", "/home", "/home/u", "/home/u/snd".
  for (QDir d(dirPath_);; ) {
    chain.prepend(d.absolutePath());
    if (d.isRoot() || !d.cdUp()) break;
  }
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  int depth = 0;
  for (const QString& path : chain) {
    // Only the root is shown as a full path; every other entry shows its name, indented two spaces
    // per level, so "snd" at depth 3 reads "      snd".
    const QString name = depth == 0 ? path : QFileInfo(path).fileName();
    auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
    item->setData(Qt::UserRole, path);
    ++depth;
  }
  // The current row is the folder itself, the last entry of the chain.
  Dir1->setCurrentRow(Dir1->count() - 1);
  const QDir dir(dirPath_);
  for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    // After the loop, depth equals the chain's length, so sub-folders sit one level under the
    // folder. Each entry keeps its full path for Dir1_DblClick.
    auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + sub, Dir1);
    item->setData(Qt::UserRole, joinFolderAndName(dirPath_, sub));
  }
}

void VykSoundForm::fillFiles() {
  QSignalBlocker block(File1);
  File1->clear();
  const QDir dir(dirPath_);
  const QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  // The names are already sorted without regard to case; only those matching one of the patterns
  // are shown.
  File1->addItems(filesMatchingPattern(names, pattern_));
}

// The chosen drive's current folder: the last one shown on it, else its top.
void VykSoundForm::Drive1_Change() {
  const QString drive = Drive1->currentText();
  const QString remembered = Drive1->currentData().toString();
  // If the remembered folder can no longer be listed, the drive's top is tried. If that fails too,
  // the combo goes back to the drive of the folder that is still shown.
  if (!remembered.isEmpty() && setDir1Path(remembered)) return;
  if (setDir1Path(drive)) return;
  showDriveOf(dirPath_);  // not ready: the lists stay where they were
}

void VykSoundForm::Dir1_DblClick() {
  // A parent entry climbs up and a sub-folder entry goes down, each by the full path stored with
  // the entry.
  const QListWidgetItem* item = Dir1->currentItem();
  if (item) setDir1Path(item->data(Qt::UserRole).toString());
}

void VykSoundForm::File1_Click() {
  const QList<QListWidgetItem*> selected = File1->selectedItems();
  // When the selection is cleared, for example by a refill, the path keeps the file chosen before.
  if (selected.isEmpty()) return;
  FileName->setText(joinFolderAndName(dirPath_, selected.first()->text()));
}

void VykSoundForm::File1_DblClick() {
  // The path is updated first, because the double-click may not have changed the selection.
  File1_Click();
  playFileName();
}

void VykSoundForm::ButtPlay_Click() { playFileName(); }

void VykSoundForm::ButtStop_Click() { stopPlayer(); }

void VykSoundForm::ButtClear_Click() { FileName->clear(); }

void VykSoundForm::ButtOK_Click() {
  // The folder is reported even when no box was given.
  if (host_.setLastMusicDir) host_.setLastMusicDir(dirPath_);
  if (box_) {
    const QString path = FileName->text();
    const QString reference = soundReferenceText(path, CheckPlay1->isChecked());
    if (host_.setSoundReference)
      host_.setSoundReference(box_, reference);
    else
      box_->Tag = reference;
    // The box shows its sound pictures only when a path was chosen; a cleared path turns them off.
    if (host_.SetAlarmIcons) host_.SetAlarmIcons(box_, !path.isEmpty());
  }
  accept();
}

void VykSoundForm::ButtCancel_Click() { reject(); }

void VykSoundForm::done(int result) {
  // The flag stops a second done() from stopping the player again or telling the host a second
  // time.
  if (!unloaded_) {
    unloaded_ = true;
    stopPlayer();
    // box_ is a QPointer, so a box deleted while the dialog was open already reads as null here.
    box_.clear();
    if (host_.setAlarmWindowOn) host_.setAlarmWindowOn(false);
  }
  QDialog::done(result);
}

// Escape does nothing; Enter presses OK unless another button has the focus.
void VykSoundForm::keyPressEvent(QKeyEvent* event) {
  // Only a plain Escape is swallowed. Every other key, Enter included, goes to QDialog's own
  // handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// First whatever plays under the alias stops (an alarm sound too); a file
// that is missing or cannot be opened then plays nothing, without a word.
void VykSoundForm::playFileName() {
  stopPlayer();
  const QString path = FileName->text();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // open returns an error text, and a non-empty one means nothing is played.
  if (!player_.open(path).isEmpty()) return;
  player_.play(CheckPlay1->isChecked());
}

void VykSoundForm::stopPlayer() {
  // The file is released after stopping, so the next open starts clean.
  player_.stop();
  player_.close();
}

}  // namespace vyk
