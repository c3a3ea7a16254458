/*
 * Runs the uninstall page without a display. The arguments are parsed into a Request, and a
 * TerminalRunner opens the page of that kind. The named check boxes are then ticked by clicking
 * them, confirmation is asked unless --yes was given, and clicking Next runs the plan. The runner
 * hands the page a TerminalProgress, which prints each phase and, on a terminal, redraws a bar in
 * place with a carriage return. Page messages go to err; texts and prompts go to out.
 */
#include "uninstaller/uninstall_command.h"

#include <istream>
#include <memory>
#include <ostream>

#include "platform/command_line/command_line.h"
#include "platform/text/text.h"
#include "platform/ui/page_runner.h"
#include "uninstaller/page_templates.h"
#include "uninstaller/uninstall_page.h"

namespace quarnix::uninstaller {
namespace {

constexpr char kUsage[] =
    "usage: quarnix-uninstall packages NAME... [--yes]\n"
    "       quarnix-uninstall components NAME... [--yes]\n"
    "       quarnix-uninstall complete [--yes]\n"
    "       quarnix-uninstall --help | --version\n"
    "Removes the packages (Oxbrin, Pellmora), the components (QelZIP, QelSMTP, ...) or the\n"
    "whole installation, as the Uninstall wizard does; asks before it starts unless --yes.\n"
    "Exit status: 0 uninstalled, 1 nothing was uninstalled, 2 a usage error.\n";
// ReportUsageError prints "quarnix-uninstall: PROBLEM" followed by this usage text.
constexpr platform::ProgramUsage kProgram{"quarnix-uninstall", kUsage};
constexpr int kBarWidth = 30;

struct Request {
  UninstallKind kind = UninstallKind::kComplete;
  std::vector<std::string> names;
  bool yes = false;
};

// The check box of a package or component name, any letter case; kNoId for none.
int BoxFor(UninstallKind kind, const std::string& name) {
  if (kind == UninstallKind::kPackages) {
    if (platform::EqualsNoCase(name, kOxbrinName)) return kIdOxbrin;
    if (platform::EqualsNoCase(name, kPellmoraName)) return kIdPellmora;
    return kNoId;
  }
  // ComponentIndex gives a negative index for an unknown name, and that becomes kNoId.
  const int index = ComponentIndex(name);
  return index < 0 ? kNoId : kComponentBoxIds[index];
}

// The name as the page shows it.
std::string_view DisplayName(UninstallKind kind, const std::string& name) {
  if (kind == UninstallKind::kPackages) {
    // Any name other than Oxbrin is taken as Pellmora; this relies on Parse having rejected every
    // other name.
    return platform::EqualsNoCase(name, kOxbrinName) ? kOxbrinName : kPellmoraName;
  }
  // Only reached with names Parse accepted, so the index is not negative.
  return kComponents[ComponentIndex(name)];
}

bool Parse(const std::vector<std::string>& args, Request* request, std::string* problem) {
  std::vector<std::string> words;
  // --yes may stand anywhere, and the first other word is the kind, so "--yes complete" and
  // "complete --yes" are equal. Any other word starting with a dash is rejected.
  for (const std::string& arg : args) {
    if (arg == "--yes") {
      request->yes = true;
    } else if (arg.starts_with("-")) {
      *problem = "unknown option " + arg;
      return false;
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) {
    *problem = "what to uninstall is missing";
    return false;
  }
  const std::string& what = words[0];
  request->names.assign(words.begin() + 1, words.end());
  if (what == "complete") {
    request->kind = UninstallKind::kComplete;
    if (!request->names.empty()) *problem = "complete takes no names";
    return request->names.empty();
  }
  if (what != "packages" && what != "components") {
    *problem = "unknown kind of uninstall \"" + what + "\"";
    return false;
  }
  request->kind = what == "packages" ? UninstallKind::kPackages : UninstallKind::kComponents;
  if (request->names.empty()) {
    *problem = what + " needs at least one name";
    return false;
  }
  // Every name is checked before the page opens, so one bad name gives a usage error (exit 2) and
  // nothing is removed.
  for (const std::string& name : request->names) {
    if (BoxFor(request->kind, name) == kNoId) {
      *problem = "\"" + name + "\" is no " +
                 (request->kind == UninstallKind::kPackages ? "package" : "component") +
                 " of Quarnix";
      return false;
    }
  }
  return true;
}

// The progress window on a terminal: a line per phase, and a bar redrawn in place; elsewhere
// only the phase lines.
class TerminalProgress : public platform::ui::ProgressModel {
 public:
  TerminalProgress(std::ostream& out, bool terminal)
      : ProgressModel(" 0 %"), out_(out), terminal_(terminal) {}
  // Ends the last bar line, so whatever is printed next starts on a line of its own.
  ~TerminalProgress() override {
    if (drawn_) out_ << "\n";
    out_.flush();
  }

  void SetPhase(std::string_view text) override {
    ProgressModel::SetPhase(text);
    // A bar already drawn keeps its own line before the next phase starts.
    if (drawn_) out_ << "\n";
    drawn_ = false;
    if (terminal_) {
      Draw();
    } else {
      out_ << text << "\n";
    }
  }
  void Step() override {
    // Redraws only when the percent text changes, not on every step. Steps taken before the first
    // phase draw nothing.
    const int changes = percent_changes();
    ProgressModel::Step();
    if (terminal_ && !phase().empty() && percent_changes() != changes) Draw();
  }

 private:
  void Draw() {
    // Multiplies before dividing, to keep integer precision. Example: lower 0, upper 200, position
    // 50 gives 50*30/200 = 7 '#' and 23 '.'.
    const int filled = (position() - lower()) * kBarWidth / (upper() - lower());
    // The phase is padded to 27 columns, with at least one space after longer phases. The trailing
    // spaces cover what is left of a longer earlier line.
    out_ << "\r" << phase() << std::string(phase().size() < 27 ? 27 - phase().size() : 1, ' ')
         << "[" << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] "
         << percent_text() << "   ";
    out_.flush();
    drawn_ = true;
  }

  std::ostream& out_;
  bool terminal_;
  bool drawn_ = false;
};

// Shows the page on the terminal: opened here, acted on by the command.
class TerminalRunner : public platform::ui::PageRunner {
 public:
  TerminalRunner(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  platform::ui::PageResult RunModal(platform::ui::Page& page) override {
    page.set_runner(this);
    // Open runs the page in place with no event loop; afterwards the command drives the page
    // through Click.
    page.Open();
    return page.result();
  }
  std::unique_ptr<platform::ui::ProgressDisplay> OpenProgress(
      const platform::ui::DialogTemplate&, platform::ui::Page&) override {
    return std::make_unique<TerminalProgress>(out_, terminal_);
  }

 private:
  std::ostream& out_;
  bool terminal_;
};

bool Confirmed(std::istream& in, std::ostream& out) {
  out << "Continue? [y/N] ";
  out.flush();
  std::string answer;
  // End of input counts as no.
  if (!std::getline(in, answer)) return false;
  const std::string_view word = platform::TrimView(answer);
  // Only "y" or "yes", in any case and after trimming; any other answer, such as "n", declines.
  return platform::EqualsNoCase(word, "y") || platform::EqualsNoCase(word, "yes");
}

}  // namespace

int RunUninstallCommand(const std::vector<std::string>& args, std::istream& in,
                        std::ostream& out, std::ostream& err, bool terminal) {
  // --help and --version are answered before any parsing.
  if (const auto answered = platform::AnswerHelpOrVersion(kProgram, args, out)) return *answered;
  Request request;
  std::string problem;
  if (!Parse(args, &request, &problem)) return platform::ReportUsageError(kProgram, problem, err);

  TerminalRunner runner(out, terminal);
  UninstallPage page(request.kind);
  runner.RunModal(page);
  // Messages from opening the page are written before anything else.
  for (const platform::ui::Message& message : page.TakeMessages()) {
    err << platform::TrimView(message.text) << "\n";
  }
  // An inactive page found no installation: its final text is the "Unable to find any
  // installation" line, and the command exits 1.
  if (!page.active()) {
    out << page.final_text() << "\n";
    return kExitNothingUninstalled;
  }

  std::string chosen;
  for (const std::string& name : request.names) {
    const int id = BoxFor(request.kind, name);
    // A disabled box means not installed: it is reported and skipped. A box already ticked is not
    // clicked again, so "qelzip QELZIP" ticks once and names the component once.
    if (!page.control(id).enabled) {
      err << DisplayName(request.kind, name) << " is not installed.\n";
    } else if (!page.control(id).checked) {
      page.Click(id);
      chosen += (chosen.empty() ? "" : ", ") + std::string(DisplayName(request.kind, name));
    }
  }
  if (request.kind == UninstallKind::kComplete) {
    // Before the run, the complete page's final text is its warning about the folder.
    out << page.final_text() << "\n";
  } else if (chosen.empty()) {
    out << "Nothing to uninstall.\n";
    return kExitNothingUninstalled;
  } else {
    out << "Uninstalling " << chosen << " from \"" << page.folder() << "\".\n";
  }
  if (!request.yes && !Confirmed(in, out)) {
    out << "Nothing was uninstalled.\n";
    return kExitNothingUninstalled;
  }

  // Clicking Next runs the plan, and the progress display prints its phases. The steps report no
  // failures, so reaching this point gives status 0.
  page.Click(kIdNext);
  out << page.final_text() << "\n";
  return kExitUninstalled;
}

}  // namespace quarnix::uninstaller
