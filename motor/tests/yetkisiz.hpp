#pragma once
// Root reads and writes every file whatever its mode, so a test of what a
// user meets with an unreadable file or an unwritable folder proves nothing
// when the suite runs as root, as CI does. There the test goes on in a child
// process that has dropped to the unprivileged user "nobody"; the child's
// failures are printed as they happen and its exit status carries them back:
//
//   yetkisiz::Surec s;
//   if (s.ebeveyn()) return;
//   ... the test, as nobody under root ...
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace yetkisiz {

// Made first in a test, while the process is single-threaded: the child has
// a folder of its own as TMPDIR, and ends when the object goes out of scope,
// after everything the test made after it.
class Surec {
 public:
  Surec() {
    if (::geteuid() != 0) return;
    const passwd* p = ::getpwnam("nobody");
    if (!p) {
      ADD_FAILURE() << "yetkisiz kullanıcı (nobody) yok";
      ebeveyn_ = true;
      return;
    }
    klasor_ = (std::filesystem::temp_directory_path() / "yetkisiz-XXXXXX").string();
    if (!::mkdtemp(klasor_.data()) || ::chown(klasor_.c_str(), p->pw_uid, p->pw_gid) != 0) {
      ADD_FAILURE() << klasor_ << ": " << std::strerror(errno);
      ebeveyn_ = true;
      return;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      cocuk_ = true;
      if (::setenv("TMPDIR", klasor_.c_str(), 1) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(p->pw_gid) != 0 ||
          ::setuid(p->pw_uid) != 0) {
        std::perror("yetkisiz kullanıcıya geçilemedi");
        ::_exit(3);
      }
      return;
    }
    ebeveyn_ = true;
    int st = -1;
    while (pid > 0 && ::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(pid > 0 && WIFEXITED(st) && WEXITSTATUS(st) == 0) << "nobody olarak çalışan alt süreç: " << st;
  }
  ~Surec() {
    if (cocuk_) {
      std::fflush(nullptr);
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    if (!klasor_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(klasor_, ec);
    }
  }
  Surec(const Surec&) = delete;
  Surec& operator=(const Surec&) = delete;

  // True in the process that ran as root: the test ends there.
  bool ebeveyn() const { return ebeveyn_; }

 private:
  std::string klasor_;
  bool ebeveyn_ = false;
  bool cocuk_ = false;
};

}  // namespace yetkisiz
