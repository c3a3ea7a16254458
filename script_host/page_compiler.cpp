/*
 * Compiles an .asp page into one script program in a single pass over each file, looking for "<%"
 * blocks and "<!--" include directives. CompilePage resets the page and hands it to a Compiler,
 * which opens the site's root as a ConfinedFolder, reads the page, and recurses through
 * CompileInclude and CompileText for each include. While it does so, open_ holds the chain of
 * files being compiled. Every append to program goes through EmitSource, EmitBreak or EmitBlock,
 * and each of these pushes one SourceLine per program line. That keeps lines aligned with program,
 * so Where can map any program line back to its file and line.
 */
#include "script_host/page_compiler.h"

#include <algorithm>

#include "platform/errors/error_text.h"
#include "platform/file_system/confined_folder.h"
#include "platform/path/path.h"
#include "platform/text/text.h"
#include "script_host/virtual_paths.h"

namespace quarnix::script_host {
namespace {

// Deeper than any real page nests its includes; stops a runaway chain of distinct files.
constexpr int kMaxIncludeDepth = 32;
// Includes read for one page, repeats counted: far more than real pages use, and a bound on a
// page whose files each include the next several times, which would otherwise grow the
// program exponentially with the depth.
constexpr int kMaxIncludesPerPage = 1000;

// Counts '\n' only: "\r\n" counts once and a lone "\r" does not end a line.
int CountLines(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool IsBlank(char c) { return platform::IsTrimmable(c); }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// An include directive at text[at] ("<!--"): its kind ("file" or "virtual"), its path and
// where it ends. Anything else is an ordinary comment.
struct Include {
  std::string kind;
  std::string path;
  std::size_t end = 0;
};
// Returns false, leaving the comment as text, unless it finds "#include", then file or virtual,
// then "=", a quoted path and "-->", with blanks allowed in between and words matched in any case.
// include->kind must be empty on entry, because it is what signals that a kind matched. The path
// runs to the next quote of the same kind, so "a'b" inside double quotes stays whole. end is the
// index just past "-->".
bool ParseInclude(std::string_view text, std::size_t at, Include* include) {
  std::size_t i = SkipBlanks(text, at + 4);
  constexpr std::string_view kDirective = "#include";
  if (!platform::StartsWithNoCase(text.substr(i), kDirective)) return false;
  i = SkipBlanks(text, i + kDirective.size());
  for (const char* kind : {"file", "virtual"}) {
    if (platform::StartsWithNoCase(text.substr(i), kind)) {
      include->kind = kind;
      break;
    }
  }
  if (include->kind.empty()) return false;
  i = SkipBlanks(text, i + include->kind.size());
  if (i >= text.size() || text[i] != '=') return false;
  i = SkipBlanks(text, i + 1);
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
  const std::size_t close = text.find(text[i], i + 1);
  if (close == std::string_view::npos) return false;
  include->path = std::string(text.substr(i + 1, close - i - 1));
  i = SkipBlanks(text, close + 1);
  if (text.substr(i, 3) != "-->") return false;
  include->end = i + 3;
  return true;
}

// The value of attribute `name` in a directive's text ("Language = \"JScript\" CodePage=65001").
std::string DirectiveAttribute(std::string_view text, std::string_view name) {
  // Walks blank-separated name[=value] pairs. A value is either quoted, running to the same quote
  // or to the end if unclosed, or bare, running up to the next blank. The first name equal to
  // `name` in any case wins and its trimmed value is returned. For "Language = \"JScript\"
  // CodePage=65001" with "Language" the result is "JScript"; a missing name gives "".
  std::size_t i = SkipBlanks(text, 0);
  while (i < text.size()) {
    const std::size_t name_start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '=') ++i;
    const std::string_view attribute = text.substr(name_start, i - name_start);
    i = SkipBlanks(text, i);
    std::string value;
    if (i < text.size() && text[i] == '=') {
      i = SkipBlanks(text, i + 1);
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const std::size_t close = text.find(text[i], i + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        value = std::string(text.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        value = std::string(text.substr(start, i - start));
      }
    }
    if (platform::EqualsNoCase(attribute, name)) return platform::Trim(value);
    i = SkipBlanks(text, i);
    if (attribute.empty() && i < text.size()) ++i;  // a stray "=" or quote
  }
  return "";
}

class Compiler {
 public:
  Compiler(std::string root, CompiledPage* page) : root_(std::move(root)), page_(page) {}

  bool CompileFile(const std::string& name, const std::string& physical, std::string* error) {
    std::string text;
    int code = site_.Open(root_);
    if (code == 0) code = site_.ReadFile(physical, &text);
    if (code != 0) {
      *error = name + ": the page cannot be read: " + Message(code);
      return false;
    }
    page_->files.push_back(name);
    page_->lines.push_back({0, 1});
    open_.push_back(physical);
    return CompileText(0, text, error);
  }

 private:
  static std::string Message(int code) { return platform::Trim(platform::ErrorText(code)); }

  // The file is named as stored in files: the page as it was named, an include as resolved.
  std::string Fail(int file, int line, const std::string& text) {
    return page_->files[static_cast<std::size_t>(file)] + ":" + std::to_string(line) + ": " + text;
  }

  // Appends program text whose line breaks are the source's own: each starts the next line.
  void EmitSource(std::string_view text, int file, int* line) {
    for (const char c : text) {
      page_->program += c;
      // Each copied break advances the source line, so code spanning three source lines maps to
      // three consecutive program lines.
      if (c == '\n') page_->lines.push_back({file, ++*line});
    }
  }
  // Appends a line break of the compiler's own, still on source line `line`.
  void EmitBreak(int file, int line) {
    page_->program += '\n';
    page_->lines.push_back({file, line});
  }

  void EmitBlock(std::string_view literal, int file, int* line) {
    if (literal.empty()) return;
    EmitBreak(file, *line);
    page_->program += "Response.WriteBlock(" + std::to_string(page_->blocks.size()) + ");";
    page_->blocks.emplace_back(literal);
    for (int i = CountLines(literal); i > 0; --i) EmitBreak(file, ++*line);
  }

  bool CompileText(int file, std::string_view text, std::string* error) {
    // This is a copy rather than a reference, because CompileInclude pushes onto open_ and may
    // move its elements; include paths resolve against this file's folder.
    const std::string physical = open_.back();
    int line = 1;
    std::size_t literal_start = 0;
    std::size_t at = 0;
    // The literal since literal_start is flushed only when a directive or a block is consumed, so
    // an ordinary comment stays inside the surrounding text. A "<%" inside such a comment is still
    // a script block, because the scan resumes just past "<!--".
    while (true) {
      const std::size_t script = text.find("<%", at);
      const std::size_t comment = text.find("<!--", at);
      const std::size_t next = std::min(script, comment);
      if (next == std::string_view::npos) break;
      if (next == comment) {
        Include include;
        if (!ParseInclude(text, comment, &include)) {
          at = comment + 4;
          continue;
        }
        EmitBlock(text.substr(literal_start, comment - literal_start), file, &line);
        if (!CompileInclude(file, line, physical, include, error)) return false;
        // Moves past any breaks inside the directive, then ends the include's last program line
        // with a break of this file, so what follows does not share that line.
        line += CountLines(text.substr(comment, include.end - comment));
        EmitBreak(file, line);
        at = literal_start = include.end;
        continue;
      }
      EmitBlock(text.substr(literal_start, script - literal_start), file, &line);
      const std::size_t close = text.find("%>", script + 2);
      // line is already the line of "<%", because EmitBlock advanced it over the preceding text.
      if (close == std::string_view::npos) {
        *error = Fail(file, line, "unterminated script block: \"<%\" without \"%>\"");
        return false;
      }
      const std::string_view body = text.substr(script + 2, close - script - 2);
      // The directive's body is checked but not emitted; only its breaks are counted.
      // script_blocks_ also counts blocks in includes, so any earlier block, included or not,
      // makes the directive late.
      if (!body.empty() && body.front() == '@') {
        if (file != 0 || script_blocks_ != 0) {
          *error = Fail(file, line, "the @ directive must be the first script block of the page");
          return false;
        }
        if (!CheckLanguage(body.substr(1), file, line, error)) return false;
        line += CountLines(body);
        EmitBreak(file, line);
      } else if (!body.empty() && body.front() == '=') {
        // ");" goes on a line of its own, so a "//" comment ending the expression cannot hide it.
        // "<%= a +\n total %>" gives "Response.Write( a +", then " total ", then ");".
        EmitBreak(file, line);
        page_->program += "Response.Write(";
        EmitSource(body.substr(1), file, &line);
        EmitBreak(file, line);
        page_->program += ");";
      } else {
        EmitBreak(file, line);
        EmitSource(body, file, &line);
      }
      ++script_blocks_;
      at = literal_start = close + 2;
    }
    EmitBlock(text.substr(literal_start), file, &line);
    return true;
  }

  bool CheckLanguage(std::string_view directive, int file, int line, std::string* error) {
    // A directive without a Language attribute, such as "@ CodePage=65001", is accepted.
    const std::string language = DirectiveAttribute(directive, "Language");
    if (language.empty() || platform::EqualsNoCase(language, "JScript") ||
        platform::EqualsNoCase(language, "JavaScript")) {
      return true;
    }
    *error = Fail(file, line,
                  platform::EqualsNoCase(language, "VBScript")
                      ? "VBScript pages are not supported; write the page in JScript"
                      : "the script language \"" + language +
                            "\" is not supported; write the page in JScript");
    return false;
  }

  bool CompileInclude(int file, int line, const std::string& including, const Include& include,
                      std::string* error) {
    // A file= path is relative to the including file's folder. A virtual= path goes through
    // MapVirtualPath, and when it yields no result the include counts as outside the root.
    const std::string folder(platform::ParentFolder(including));
    const std::optional<std::string> physical =
        include.kind == "file"
            ? std::optional(NormalPhysicalPath(platform::JoinPath(folder, include.path)))
            : MapVirtualPath(root_, folder, include.path);
    if (!physical || !platform::PathLiesInside(*physical, root_)) {
      *error = Fail(file, line, "the include file \"" + include.path +
                                    "\" lies outside the site's root folder " + root_);
      return false;
    }
    // Only the chain of open files is searched, so one file included twice side by side is
    // allowed, while a→b→a is refused when b reaches a.
    if (std::find(open_.begin(), open_.end(), *physical) != open_.end()) {
      *error = Fail(file, line, "the include file " + *physical + " includes itself");
      return false;
    }
    // open_ holds the page and each open include, so includes may nest 32 deep below the page; a
    // 33rd level is refused.
    if (open_.size() > kMaxIncludeDepth) {
      *error = Fail(file, line, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) +
                                    " files at " + *physical);
      return false;
    }
    // Counted before reading, so the 1,000th include passes and the 1,001st fails.
    if (++includes_ > kMaxIncludesPerPage) {
      *error = Fail(file, line, "the page reads more than " + std::to_string(kMaxIncludesPerPage) +
                                    " include files at " + *physical);
      return false;
    }
    std::string text;
    // Read beneath the site's folder: a link on the way that leads out of it is not followed.
    const int code = site_.ReadFile(*physical, &text);
    if (code != 0) {
      *error = Fail(file, line, "the include file " + *physical + " cannot be read: " + Message(code));
      return false;
    }
    const int included = static_cast<int>(page_->files.size());
    page_->files.push_back(*physical);
    EmitBreak(included, 1);
    open_.push_back(*physical);
    const bool compiled = CompileText(included, text, error);
    open_.pop_back();
    return compiled;
  }

  std::string root_;
  platform::ConfinedFolder site_;  // root_, held open while the page compiles
  CompiledPage* page_;
  std::vector<std::string> open_;  // the file being compiled and those including it
  int script_blocks_ = 0;
  int includes_ = 0;  // include files read so far, repeats counted
};

}  // namespace

std::string CompiledPage::Where(int program_line) const {
  SourceLine origin;
  if (program_line >= 1 && static_cast<std::size_t>(program_line) <= lines.size()) {
    origin = lines[static_cast<std::size_t>(program_line) - 1];
  }
  return (files.empty() ? std::string() : files[static_cast<std::size_t>(origin.file)]) + ":" +
         std::to_string(origin.line);
}

bool CompilePage(const std::string& page_path, const std::string& root, CompiledPage* page,
                 std::string* error) {
  *page = CompiledPage();
  // files[0] keeps page_path as given, while reading uses its normal physical path; on failure the
  // page keeps whatever was emitted before the error.
  return Compiler(root, page).CompileFile(page_path, NormalPhysicalPath(page_path), error);
}

}  // namespace quarnix::script_host
