#pragma once
// A small file system of its own for a test, to fill it up: a tmpfs of a few
// pages mounted on a folder while the object lives. Mounting needs root (or
// the capability to mount); where it is not permitted, mounted() is false and
// why() says so, for the test's skip message.

#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace vyk::test {

class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, int kilobytes) : folder_(folder) {
    QDir().mkpath(folder_);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
      mounted_ = true;
    else
      why_ = QStringLiteral("a tmpfs cannot be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const QString& why() const { return why_; }
  const QString& path() const { return folder_; }

  // Fills what is left with one file until the system refuses a byte more;
  // true when it is then full.
  bool fill() const {
    QFile filler(folder_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    // Byte by byte into the last block.
    while (filler.write("f", 1) == 1) {
    }
    return filler.error() != QFileDevice::NoError;
  }

 private:
  QString folder_;
  QString why_;
  bool mounted_ = false;
};

}  // namespace vyk::test
