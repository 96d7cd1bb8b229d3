#pragma once
// The program's icon as a file for other programs ("Vyk_Icn.ico") and the
// name of the recoloured companion that goes with it ("Vyk_Tmp.ico"), in the
// folder of the files the program generates. The icon is written at the
// load; both files go at the close.
//
// Qt Core only: the caller hands the icon's bytes.

#include <QByteArray>
#include <QString>

namespace vyk {

class IconFiles {
 public:
  // The two files in `folder`.
  void setFolder(const QString& folder);
  // Empty until a folder is set.
  const QString& iconPath() const { return iconPath_; }
  const QString& tempIconPath() const { return tempIconPath_; }

  // The icon file replaced by `bytes`. False, with the reason in `error`,
  // when it could not be written (the file stays as it was).
  bool write(const QByteArray& bytes, QString* error = nullptr) const;
  // Deletes both files when present; failures are ignored.
  void remove() const;

 private:
  QString iconPath_, tempIconPath_;
};

}  // namespace vyk
