// The page compiler: turns an .asp page into one JScript program. Literal text becomes
// Response.WriteBlock(n) over the page's text blocks, kept byte for byte; `<%= e %>` becomes
// Response.Write(e); `<% code %>` is copied. Server-side includes are read in place, and every
// program line remembers the file and line it came from, so errors name the .asp line.
//
// Refused, with "FILE:LINE: text": an unterminated "<%", a missing or unreadable include, an
// include that includes itself (directly or through others), an include outside the site's
// root folder (by its text, or through a link: every file is read beneath the root folder), a language directive that is not the page's first script block, and any
// language but JScript ("VBScript pages are not supported; write the page in JScript").
#pragma once

#include <string>
#include <vector>

namespace quarnix::script_host {

struct SourceLine {
  int file = 0;  // index into CompiledPage::files
  int line = 0;
};

struct CompiledPage {
  std::string program;
  // The literal text blocks, in page order.
  std::vector<std::string> blocks;
  // The page as it was named, then each include as resolved.
  std::vector<std::string> files;
  // lines[i] is where program line i + 1 came from.
  std::vector<SourceLine> lines;

  // "FILE:LINE" of a program line; the page itself for a line it does not know.
  std::string Where(int program_line) const;
};

// Compiles the page `page_path`. `root` is the site's root folder (absolute): includes with
// virtual= are taken from it, and no include may lie outside it. On failure returns false and
// sets `error` to "FILE:LINE: text".
bool CompilePage(const std::string& page_path, const std::string& root, CompiledPage* page,
                 std::string* error);

}  // namespace quarnix::script_host
