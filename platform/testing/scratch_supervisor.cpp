/*
 * Builds a runit tree in a TempFolder: service definitions under sv/, symlinks to the linked ones
 * under service/, and one runsvdir watching service/. Start spawns runsvdir and waits until each
 * entry then in service/ has a reader on its supervise/ok pipe. Stop hangs runsvdir up and reaps
 * it, then waits for every runsv to let go of its pipe. Finally it collects the orphaned runsv
 * processes, which this process inherits as a subreaper.
 */
#include "platform/testing/scratch_supervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quarnix::testing {
namespace {

// Whether a runsv answers in `service_folder` (its supervise/ok pipe has a reader).
bool Supervised(const std::string& service_folder) {
  // Opening a FIFO for writing without blocking fails when no process has it open for reading, so
  // success means runsv is up. A missing file fails too.
  const int fd = open((service_folder + "/supervise/ok").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

ScratchSupervisor::ScratchSupervisor()
    : definitions_(folder_.Join("sv")), supervised_(folder_.Join("service")) {
  std::filesystem::create_directories(definitions_);
  std::filesystem::create_directories(supervised_);
  // runsvdir leaves its runsv children behind when it exits: they come to this process, which
  // reaps them, rather than to an init that may not.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

ScratchSupervisor::~ScratchSupervisor() { Stop(); }

std::string ScratchSupervisor::AddService(std::string_view name, std::string_view run_script,
                                          bool linked, bool down) {
  const std::string service = definitions_ + "/" + std::string(name);
  AddProgram(name, "run", run_script);
  if (down) folder_.WriteFile("sv/" + std::string(name) + "/down", "");
  // Only the link in service/ is seen by runsvdir; an unlinked service is defined but not
  // supervised.
  if (linked) std::filesystem::create_directory_symlink(service, supervised_ + "/" + std::string(name));
  return service;
}

void ScratchSupervisor::AddProgram(std::string_view name, std::string_view file,
                                   std::string_view script) {
  const std::string path = folder_.WriteFile("sv/" + std::string(name) + "/" + std::string(file), script);
  // Mode 0755 lets runsv execute the script.
  chmod(path.c_str(), 0755);
}

std::string ScratchSupervisor::ReadStat(std::string_view name) const {
  return folder_.ReadFile("sv/" + std::string(name) + "/supervise/stat");
}

void ScratchSupervisor::Start(std::chrono::milliseconds bound) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Standard error duplicates the /dev/null opened on descriptor 1, so runsvdir's output stays off
  // the test's terminal.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = "runsvdir";
  std::string folder = supervised_;
  // posix_spawnp takes non-const char*, hence the writable string copies.
  char* arguments[] = {program.data(), folder.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "runsvdir", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("runsvdir cannot be started (is runit installed?)");
  runsvdir_ = pid;

  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Every linked service is waited for against the same deadline: a bound of 20 s covers all of
  // them together, not 20 s each.
  for (const auto& entry : std::filesystem::directory_iterator(supervised_)) {
    while (!Supervised(entry.path().string())) {
      if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error("runsv did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void ScratchSupervisor::Stop() {
  // Nothing to do before Start or after an earlier Stop, which resets runsvdir_ to -1. The
  // destructor can therefore call it again.
  if (runsvdir_ <= 0) return;
  // HUP: runsvdir sends TERM to every runsv, which stops its service and exits.
  kill(runsvdir_, SIGHUP);
  while (waitpid(runsvdir_, nullptr, 0) < 0 && errno == EINTR) {
  }
  runsvdir_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ignored;
  // Walks sv/ rather than service/, covering each defined service. The error_code overload does
  // not throw, which matters when Stop runs from the destructor.
  for (const auto& entry : std::filesystem::directory_iterator(definitions_, ignored)) {
    while (Supervised(entry.path().string()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Every runsv has closed its pipes; collect them as they end.
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns 0 while children remain but none has ended, so the loop sleeps and asks
    // again; an ended child is reaped without sleeping.
    const pid_t ended = waitpid(-1, nullptr, WNOHANG);
    if (ended < 0 && errno != EINTR) break;  // no children left
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quarnix::testing
