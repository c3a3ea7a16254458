#include "page_server/content_types.h"

#include <gtest/gtest.h>

namespace quarnix::page_server {
namespace {

TEST(StaticContentType, SendsOnlyKnownTypesAndNeverHiddenOrBackupNames) {
  struct Case {
    const char* path;
    const char* content_type;  // "": never sent
  };
  const Case cases[] = {
      {"/a.css", "text/css; charset=utf-8"},
      {"/QuarnixAdmin/admin.CSS", "text/css; charset=utf-8"},
      {"/img/logo.png", "image/png"},
      {"/docs/v1.2/readme.txt", "text/plain; charset=utf-8"},
      {"/index.htm", "text/html; charset=utf-8"},
      // Unknown types, as IIS: databases, settings, sources, names without an extension.
      {"/db.sqlite", ""},
      {"/data.mdb", ""},
      {"/Admin.ini", ""},
      {"/inc/part.inc", ""},
      {"/global.asa", ""},
      {"/README", ""},
      {"/v1.2/README", ""},
      {"/trailing.", ""},
      // Hidden names, in any segment.
      {"/.env", ""},
      {"/.git/config", ""},
      {"/.git/logo.png", ""},
      {"/a/.hidden/b.css", ""},
      {"/.htaccess", ""},
      {"/.css", ""},
      // Backups, whatever they stand beside.
      {"/x~", ""},
      {"/a.css~", ""},
      {"/x.bak", ""},
      {"/a.css.BAK", ""},
      {"/a.css.old", ""},
      {"/a.css.orig", ""},
      {"/a.css.swp", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StaticContentType(c.path), c.content_type) << c.path;
}

}  // namespace
}  // namespace quarnix::page_server
