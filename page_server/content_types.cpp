#include "page_server/content_types.h"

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
    {"json", "application/json"},          {"png", "image/png"},
    {"gif", "image/gif"},                  {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},                {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},               {"webp", "image/webp"},
    {"pdf", "application/pdf"},            {"zip", "application/zip"},
    {"woff", "font/woff"},                 {"woff2", "font/woff2"},
};

constexpr const char* kServerOnly[] = {"asp", "asa", "inc", "ini", "cfm", "cfc"};

std::string_view Extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : file_name.substr(dot + 1);
}

}  // namespace

std::string_view ContentTypeOf(std::string_view file_name) {
  const std::string_view extension = Extension(file_name);
  for (const Type& type : kTypes) {
    if (platform::EqualsNoCase(type.extension, extension)) return type.content_type;
  }
  return "application/octet-stream";
}

bool IsServerOnlyFile(std::string_view file_name) {
  const std::string_view extension = Extension(file_name);
  for (const char* server_only : kServerOnly) {
    if (platform::EqualsNoCase(server_only, extension)) return true;
  }
  return false;
}

}  // namespace quarnix::page_server
