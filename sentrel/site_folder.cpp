/*
 * Answers two questions from the path text alone: whether a path is absolute (it begins with "/"),
 * and whether it holds "/..".
 */
#include "sentrel/site_folder.h"

namespace quarnix::sentrel {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool ClimbsUp(std::string_view path) { return path.find("/..") != std::string_view::npos; }

}  // namespace quarnix::sentrel
