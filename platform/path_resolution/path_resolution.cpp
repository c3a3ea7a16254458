#include "platform/path_resolution/path_resolution.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "platform/path/path.h"

namespace quarnix::platform {
namespace {

// The kernel's own limit on links followed while resolving one path (Linux MAXSYMLINKS).
constexpr int kMaxLinks = 40;

// Puts the components of `path` in front of `pending`, in order; empty and "." ones are dropped.
void PushComponentsFront(std::string_view path, std::deque<std::string>& pending) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") components.emplace_back(component);
    start = end + 1;
  }
  pending.insert(pending.begin(), components.begin(), components.end());
}

std::string Join(const std::vector<std::string>& components) {
  if (components.empty()) return "/";
  std::string path;
  for (const std::string& component : components) {
    path += '/';
    path += component;
  }
  return path;
}

std::optional<std::string> ReadLink(const std::string& path, off_t size_hint) {
  std::string target(static_cast<size_t>(size_hint > 0 ? size_hint : 255) + 1, '\0');
  for (;;) {
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<size_t>(length) < target.size()) {
      target.resize(static_cast<size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);  // the link changed under us; read it again whole
  }
}

// Whether the kernel reaches the file without meeting a symbolic link on the way: one walk of
// the path instead of a look at each of its components. False also when it cannot tell (no
// such file, no permission, a kernel without openat2).
bool ReachedWithoutLinks(const std::string& path) {
  struct open_how how {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long descriptor = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (descriptor < 0) return false;
  close(static_cast<int>(descriptor));
  return true;
}

}  // namespace

std::optional<std::string> ResolveExistingPrefix(std::string_view absolute_path,
                                                 bool* followed_link) {
  if (followed_link != nullptr) *followed_link = false;
  if (absolute_path.empty() || absolute_path.front() != '/') return std::nullopt;
  if (absolute_path.find('\0') != std::string_view::npos) return std::nullopt;
  // A path already in the normal form a result takes may be settled in one look.
  if (IsNormalAbsolutePath(absolute_path)) {
    std::string whole(absolute_path);
    if (ReachedWithoutLinks(whole)) return whole;
  }

  std::deque<std::string> pending;
  PushComponentsFront(absolute_path, pending);
  std::vector<std::string> resolved;
  bool prefix_exists = true;
  int links_followed = 0;

  while (!pending.empty()) {
    std::string component = std::move(pending.front());
    pending.pop_front();
    if (component == "..") {
      // `resolved` holds no links, so its parent is simply one component less.
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    if (!prefix_exists) {
      resolved.push_back(std::move(component));
      continue;
    }
    resolved.push_back(std::move(component));
    const std::string candidate = Join(resolved);
    struct stat status;
    if (lstat(candidate.c_str(), &status) != 0) {
      // Absence ends the existing prefix; any other failure leaves the path undetermined.
      if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
      prefix_exists = false;
      continue;
    }
    if (!S_ISLNK(status.st_mode)) continue;
    if (++links_followed > kMaxLinks) return std::nullopt;
    if (followed_link != nullptr) *followed_link = true;
    std::optional<std::string> target = ReadLink(candidate, status.st_size);
    if (!target) return std::nullopt;
    resolved.pop_back();
    if (!target->empty() && target->front() == '/') resolved.clear();
    PushComponentsFront(*target, pending);
  }
  return Join(resolved);
}

}  // namespace quarnix::platform
