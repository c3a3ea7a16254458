/*
 * Maps a request path to the content type it may be served with as a static file, or "" to refuse
 * it. The path is split on '/', and a segment starting with a dot refuses the whole path, as does
 * a last segment with a backup ending; otherwise the text after the last dot of the last segment
 * is looked up, ignoring case, in a fixed table.
 */
#include "page_server/content_types.h"

#include <algorithm>

#include "platform/text/text.h"

namespace quarnix::page_server {
namespace {

struct Type {
  const char* extension;
  const char* content_type;
};

constexpr Type kTypes[] = {
    {"htm", "text/html; charset=utf-8"},   {"html", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},    {"js", "text/javascript; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},  {"xml", "text/xml; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},    {"json", "application/json"},
    {"png", "image/png"},                  {"gif", "image/gif"},
    {"jpg", "image/jpeg"},                 {"jpeg", "image/jpeg"},
    {"svg", "image/svg+xml"},              {"ico", "image/x-icon"},
    {"webp", "image/webp"},                {"bmp", "image/bmp"},
    {"pdf", "application/pdf"},            {"zip", "application/zip"},
    {"woff", "font/woff"},                 {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},                   {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
};

// Names editors and tools leave beside a file; refused whatever the type table comes to hold.
constexpr const char* kBackupEndings[] = {"~", ".bak", ".old", ".orig", ".swp"};

}  // namespace

std::string_view StaticContentType(std::string_view path) {
  std::string_view name;
  // The loop runs one step past the last slash so the final segment is checked too and stays in
  // name: "a/.git/x.css" is refused at ".git", and "img/Logo.PNG" ends with name "Logo.PNG".
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    name = path.substr(start, end - start);
    if (!name.empty() && name.front() == '.') return "";
    start = end + 1;
  }
  for (const char* ending : kBackupEndings) {
    if (platform::EndsWithNoCase(name, ending)) return "";
  }
  // A name with no dot has no type, so "Makefile" gives "".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view extension = name.substr(dot + 1);
  for (const Type& type : kTypes) {
    if (platform::EqualsNoCase(type.extension, extension)) return type.content_type;
  }
  return "";
}

}  // namespace quarnix::page_server
