/*
 * Turns qelzip's arguments into a QelzipCommand in one pass: an optional leading --page PATH, then
 * exactly one operation word mapped to its member name through kOperations, then option and value
 * pairs mapped through kOptions into MemberSettings kept in argument order, with numeric ones
 * checked by ParseNumber. The first fault ends the parse and is returned as the message, which
 * main shows as a usage error.
 */
#include "tools/qelzip/command_line.h"

#include <charconv>
#include <string_view>

#include "platform/command_line/command_line.h"

namespace quarnix::tools {
namespace {

struct OperationName {
  std::string_view word;
  std::string_view member;
};
// Both tables are searched linearly with no early exit; their words are distinct, so at most one
// entry matches.
constexpr OperationName kOperations[] = {
    {"zip", "Zip"}, {"unzip", "UnZip"}, {"list", "List"}, {"extract", "Extract"},
    {"delete", "Delete"}};

enum class ValueKind { kText, kNumber, kMethod };
struct OptionName {
  std::string_view option;
  std::string_view member;
  ValueKind kind;
};
constexpr OptionName kOptions[] = {
    {"--zipfile", "ZipFile", ValueKind::kText},
    {"--target", "TargetPath", ValueKind::kText},
    {"--password", "Password", ValueKind::kText},
    {"--create-new", "CreateNew", ValueKind::kNumber},
    {"--use-path", "UsePath", ValueKind::kNumber},
    {"--subfolders", "SubFolders", ValueKind::kNumber},
    {"--name-conflict", "NameConflict", ValueKind::kText},
    {"--add", "Add", ValueKind::kMethod},
    {"--add-folder", "AddFolder", ValueKind::kMethod},
};

// Accepts only a text that from_chars consumes completely: "12" gives 12, while "", "yes", "1x"
// and values past int's range fail.
bool ParseNumber(std::string_view text, int* number) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *number);
  return !text.empty() && error == std::errc() && at == end;
}

}  // namespace

// Resets *command first, so a reused object keeps no settings from an earlier parse;
// TakeOptionValue leaves the index on the value it took.
std::string ParseQelzipCommand(const std::vector<std::string>& arguments, QelzipCommand* command) {
  *command = QelzipCommand();
  size_t at = 0;
  // --page is recognised only as the very first argument, so "list --page /p" fails as unknown
  // option --page.
  if (at < arguments.size() && arguments[at] == "--page") {
    if (std::string fault = platform::TakeOptionValue(arguments, &at, &command->page);
        !fault.empty()) {
      return fault;
    }
    command->has_page = true;
    // Steps past the page's value onto the operation word.
    ++at;
  }
  if (at >= arguments.size()) return "no operation given";
  for (const OperationName& operation : kOperations) {
    if (arguments[at] == operation.word) command->operation = operation.member;
  }
  if (command->operation.empty()) return "unknown operation " + arguments[at];
  // Options may repeat and every one is kept in order, so with a repeated --zipfile the later
  // value is applied last.
  for (++at; at < arguments.size(); ++at) {
    const std::string& option = arguments[at];
    const OptionName* known = nullptr;
    for (const OptionName& candidate : kOptions) {
      if (option == candidate.option) known = &candidate;
    }
    if (known == nullptr) return "unknown option " + option;
    MemberSetting setting;
    if (std::string fault = platform::TakeOptionValue(arguments, &at, &setting.text);
        !fault.empty()) {
      return fault;
    }
    setting.member = known->member;
    setting.is_method = known->kind == ValueKind::kMethod;
    if (known->kind == ValueKind::kNumber) {
      setting.is_number = true;
      if (!ParseNumber(setting.text, &setting.number)) {
        return option + " needs a whole number, not " + setting.text;
      }
    }
    command->settings.push_back(std::move(setting));
  }
  return "";
}

}  // namespace quarnix::tools
