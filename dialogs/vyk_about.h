#pragma once
// VykAbout, the About box: the program's title, its version and a link to
// the maker's web page. OK, Enter and Escape close it.

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace vyk {

class VykAbout : public QDialog {
  Q_OBJECT
 public:
  // The version shown is the given one (the program's own by default).
  explicit VykAbout(int major = VYK_VERSION_MAJOR, int minor = VYK_VERSION_MINOR,
                    int revision = VYK_VERSION_REVISION, QWidget* parent = nullptr);

  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;  // the link
  QPushButton* cmdOK = nullptr;

  // Opens the link's address; the desktop's default action unless replaced.
  std::function<void(const QUrl&)> openLink;

  static QString linkAddress();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void setLinkHot(bool hot);
};

}  // namespace vyk
