// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the hscplay program in a directory of its own and collects what it
// says and how it ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace hscplay_test {

struct RunResult {
  int exit_code = -1;  // -1: ended by a signal
  std::string out, err;
};

inline std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// `in_child` runs after the fork (limits, closed descriptors); `while_running`
// gets the child's pid. The child is killed after `timeout_s`.
inline RunResult RunHscplay(const std::string& dir, const std::vector<std::string>& args,
                            const std::function<void()>& in_child = {},
                            const std::function<void(pid_t)>& while_running = {},
                            unsigned timeout_s = 30) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The program keeps a stop signal ignored that it inherited as ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    alarm(timeout_s);
    if (in_child) in_child();
    std::vector<char*> argv = {const_cast<char*>(HSCPLAY_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(HSCPLAY_PATH, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (while_running) while_running(pid);
  RunResult r;
  r.out = ReadAll(out[0]);
  r.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace hscplay_test
