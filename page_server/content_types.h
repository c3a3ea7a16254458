// Which static files a site sends, and as what: an allow-list by extension, as IIS serves only
// the types it knows. Everything else a site's folder holds (page sources, includes, settings,
// databases, version-control folders, an editor's backups) stays on the server.
#pragma once

#include <string_view>

namespace quarnix::page_server {

// The Content-Type of the static file at the URL path `path` (letters of the extension folded),
// or "" when it is never sent: an extension without a known type, any name in the path that
// begins with "." (".env", ".git/config"), or a backup name ("x~", ".bak", ".old", ".orig",
// ".swp").
std::string_view StaticContentType(std::string_view path);

}  // namespace quarnix::page_server
