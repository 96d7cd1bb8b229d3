// The REMOTE reads the network data file only when it is a regular file: a
// named pipe under the file's name used to hold the window's thread until
// some program wrote to it. Now such a read fails at once and names the file,
// and the REMOTE goes the way of any failed read.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "outputs/net_data_file_io.h"
#include "tests/support/test_env.h"

namespace vyk {
namespace {

TEST(NetDataFileKind, ANamedPipeUnderTheNameIsAFailedReadAtOnce) {
  const QString folder = test::tempRoot() + QStringLiteral("/pipe");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/Vyk_NBNetData.dat");
  const QByteArray native = QFile::encodeName(path);
  ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << std::strerror(errno);
  auto reading = std::async(std::launch::async, [&] { return readNetDataFile(folder, QStringLiteral("vyk_nbnetdata.dat")); });
  // Bounded: a reader that does not wait answers at once; one that waits is
  // let go by a writer that opens and closes the pipe.
  const bool answered = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!answered) {
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  const NetFileRead r = reading.get();
  EXPECT_TRUE(answered) << "the reader waited on the pipe";
  EXPECT_EQ(r.outcome, NetFileRead::Failed) << qPrintable(r.error);
  EXPECT_FALSE(r.record.has_value());
  EXPECT_EQ(r.error, path + QStringLiteral(": is not a regular file; it is not read"));
  struct stat info {};
  ASSERT_EQ(::stat(native.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace vyk
