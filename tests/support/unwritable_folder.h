#pragma once
// A folder that nobody may write into, root included, for the tests of
// folders the program cannot write to.
//
// The folder is made without write permission. Root would write into it
// anyway through its capability of overriding file permissions, so while
// this object lives the calling thread works without that capability (and
// without the one of reading and searching any folder): the kernel then
// refuses a write as it does for any user. Capabilities belong to a thread,
// so other threads and processes are not touched, and the thread gets them
// back when the object goes. An ordinary user has none to drop.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>

namespace vyk::test {

class UnwritableFolder {
 public:
  explicit UnwritableFolder(const QString& path) : path_(path) {
    QDir().mkpath(path_);
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    if (capabilities(false, saved_)) {
      Capabilities dropped = saved_;
      for (auto& d : dropped.data) d.effective &= ~kOverrides;
      dropped_ = capabilities(true, dropped);
    }
  }
  ~UnwritableFolder() {
    if (dropped_) capabilities(true, saved_);
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  const QString& path() const { return path_; }

  // A file cannot be made in the folder now (a check of the set-up itself).
  bool refusesWrites() const {
    QFile probe(path_ + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }

 private:
  struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  };
  static constexpr __u32 kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

  // Reads or sets the calling thread's capabilities.
  static bool capabilities(bool set, Capabilities& c) {
    c.header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &c.header, c.data) == 0;
  }

  QString path_;
  Capabilities saved_;
  bool dropped_ = false;
};

}  // namespace vyk::test
