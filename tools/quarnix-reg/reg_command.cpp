/*
 * Carries out the quarnix-reg commands query, add, delete, export and import on the platform
 * registry. RunRegCommand answers --help and --version first; then Command::Run splits the words
 * into a command, positional arguments and the options --value, --type and --data, and hands them
 * to one handler. Bad input throws UsageError, which Run reports together with the usage text,
 * while registry and file failures go through Failure, which prints one line and returns
 * kExitFailure. Export walks a key tree into RegFileKey records formatted as a .reg file, and
 * Import parses a whole .reg file before writing any of it.
 */
#include "tools/quarnix-reg/reg_command.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "platform/command_line/command_line.h"
#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file/file_attributes.h"
#include "platform/file_system/file_system.h"
#include "platform/http/web_input.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "tools/quarnix-reg/reg_file.h"

namespace quarnix::reg {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

// Given with the program name as kProgram to the help answer and to every usage error report,
// where the tests find it after the error message.
constexpr const char* kUsage =
    "usage: quarnix-reg query KEY [--value NAME]\n"
    "       quarnix-reg add KEY [--value NAME --type REG_SZ|REG_DWORD|REG_BINARY --data DATA]\n"
    "       quarnix-reg delete KEY [--value NAME]\n"
    "       quarnix-reg export KEY FILE\n"
    "       quarnix-reg import FILE\n"
    "       quarnix-reg --help | --version\n"
    "KEY is a full path such as HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix;\n"
    "REG_BINARY data is given as hex pairs (\"414200\").\n";

constexpr platform::ProgramUsage kProgram{"quarnix-reg", kUsage};

// 64 MiB, that is 67108864 bytes: an import file larger than this is refused before it is read.
constexpr std::uintmax_t kMaxImportFile = 64u * 1024 * 1024;

// A usage error: its message, then the usage text.
struct UsageError {
  // The text printed after the program name; Run catches every UsageError and reports it, so no
  // throw leaves this file.
  std::string message;
};

struct Arguments {
  std::string command;
  std::vector<std::string> positional;
  // Each of --value, --type and --data may appear once, keyed by the option word itself.
  std::map<std::string, std::string> options;  // "--value" -> NAME
};

struct Key {
  // ParseKey never returns kNone, because an unknown root is a usage error there.
  RegistryRoot root = RegistryRoot::kNone;
  std::string subkey;
};

class Command {
 public:
  Command(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  int Run(const std::vector<std::string>& args);

 private:
  int Query(const Arguments& arguments);
  int Add(const Arguments& arguments);
  int Delete(const Arguments& arguments);
  int Export(const Arguments& arguments);
  int Import(const Arguments& arguments);

  // The registry's message for a failure code, as RegistryStore gives it.
  int Failure(int code);
  // Prints the message as one line on err_ and returns kExitFailure, which the tests see as exit
  // status 1.
  int Failure(std::string_view message);

  std::ostream& out_;
  std::ostream& err_;
};

// The first word is the command. After it, the three options may come anywhere, any other word
// starting with two dashes is an unknown option, and the rest, single-dash words included, are
// positional words in their order.
Arguments ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  Arguments arguments;
  arguments.command = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--value" || arg == "--type" || arg == "--data") {
      std::string value;
      // TakeOptionValue moves i onto the option's value; a non-empty result is its complaint, such
      // as --value needs a value when the next word is missing or is another option.
      if (std::string fault = platform::TakeOptionValue(args, &i, &value); !fault.empty()) {
        throw UsageError{fault};
      }
      // emplace does not replace an existing entry, so a repeated option is caught here.
      if (!arguments.options.emplace(arg, value).second) {
        throw UsageError{arg + " is given twice"};
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      arguments.positional.push_back(arg);
    }
  }
  return arguments;
}

// Checks the exact number of positional words, with the plural for any count but 1 (query takes 1
// argument, export takes 2 arguments), and that every given option is one the command accepts;
// which options must go together is left to the handler.
void Expect(const Arguments& arguments, std::size_t positional,
            std::initializer_list<std::string_view> allowed) {
  if (arguments.positional.size() != positional) {
    throw UsageError{arguments.command + " takes " + std::to_string(positional) + " argument" +
                     (positional == 1 ? "" : "s")};
  }
  for (const auto& [option, value] : arguments.options) {
    bool known = false;
    for (std::string_view name : allowed) known = known || option == name;
    if (!known) throw UsageError{arguments.command + " does not take " + option};
  }
}

std::string WithoutTrailingBackslashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// The root is the text before the first backslash, or all of it when there is none, and it must be
// a full root name: HKLM\SOFTWARE is refused, and HKEY_LOCAL_MACHINE alone gives an empty subkey,
// the root itself. Doubled backslashes inside are kept for the registry calls, which reject them
// as an invalid path.
Key ParseKey(std::string_view text) {
  const std::size_t split = text.find('\\');
  Key key;
  key.root = platform::RegistryRootFromName(text.substr(0, split));
  if (key.root == RegistryRoot::kNone) {
    throw UsageError{"unknown root key in \"" + std::string(text) +
                     "\": a key begins with a full root name such as HKEY_LOCAL_MACHINE"};
  }
  if (split != std::string_view::npos)
    key.subkey = WithoutTrailingBackslashes(std::string(text.substr(split + 1)));
  return key;
}

// Returns a pointer into arguments.options, or null when the option was not given; the pointer
// stays valid as long as arguments does.
const std::string* Option(const Arguments& arguments, const std::string& name) {
  const auto found = arguments.options.find(name);
  return found == arguments.options.end() ? nullptr : &found->second;
}

// Type names for the listing; a type without a name shows its number inside REG_TYPE( and ).
std::string TypeName(std::uint32_t type) {
  switch (type) {
    case platform::kRegSz:
      return "REG_SZ";
    case platform::kRegExpandSz:
      return "REG_EXPAND_SZ";
    case platform::kRegBinary:
      return "REG_BINARY";
    case platform::kRegDword:
      return "REG_DWORD";
    case platform::kRegMultiSz:
      return "REG_MULTI_SZ";
    default:
      return "REG_TYPE(" + std::to_string(type) + ")";
  }
}

// Texts as text, a 4-byte DWORD as unsigned decimal, everything else as hex pairs.
std::string DataText(const RegistryValue& value) {
  std::uint32_t number = 0;
  switch (value.type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
      return platform::TextOfStringData(value.data);
    case platform::kRegDword:
      // Data that DwordOfData does not accept breaks out to the hex form below.
      if (platform::DwordOfData(value.data, &number)) return std::to_string(number);
      break;
    case platform::kRegMultiSz: {
      // Items separated by a literal \0, as reg shows them.
      std::string text = value.data;
      while (!text.empty() && text.back() == '\0') text.pop_back();
      // With the trailing NUL bytes dropped, data made of a, NUL, b, NUL, NUL shows as the four
      // characters a, backslash, 0, b.
      std::string shown;
      for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
      return shown;
    }
  }
  // REG_BINARY, unnamed types and malformed DWORDs end here as hex pairs, printed lowercase as the
  // tests show (4100ff0000).
  return platform::HexText(value.data);
}

// Two hex digits make each byte. 414200 gives the bytes 0x41, 0x42 and 0x00, and an empty text
// gives no bytes. An odd length such as 414 is refused before any pair is read, and the message
// quotes the first pair that is not hex.
std::string BinaryOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) throw UsageError{"REG_BINARY data needs whole hex pairs"};
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    std::uint32_t byte = 0;
    // Each pair is parsed with at most 2 digits, and both letter cases are accepted, as 4100FF0000
    // in the tests shows.
    if (!ParseHexNumber(hex.substr(i, 2), 2, &byte)) {
      throw UsageError{"REG_BINARY data holds \"" + std::string(hex.substr(i, 2)) +
                       "\", which is not a hex pair"};
    }
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

std::uint32_t DwordOfText(std::string_view text) {
  const UsageError error{"REG_DWORD data is a decimal number from 0 to 4294967295"};
  // Ten digits at most keeps the 64-bit sum far from overflow (9999999999 at most), and the range
  // check below then refuses 4294967296. The length limit also refuses eleven digits with leading
  // zeros, such as 00000000007.
  if (text.empty() || text.size() > 10) throw error;
  std::uint64_t number = 0;
  for (char c : text) {
    // A sign or any other character is refused, so -1 fails here.
    if (c < '0' || c > '9') throw error;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number > 4294967295u) throw error;
  return static_cast<std::uint32_t>(number);
}

// Handlers also throw UsageError for a bad key, options that are missing together or bad data, and
// all of it is reported here with the usage text. Each such throw happens before the handler
// writes to the registry.
int Command::Run(const std::vector<std::string>& args) {
  try {
    const Arguments arguments = ParseArguments(args);
    if (arguments.command == "query") return Query(arguments);
    if (arguments.command == "add") return Add(arguments);
    if (arguments.command == "delete") return Delete(arguments);
    if (arguments.command == "export") return Export(arguments);
    if (arguments.command == "import") return Import(arguments);
    throw UsageError{"unknown command \"" + arguments.command + "\""};
  } catch (const UsageError& error) {
    return platform::ReportUsageError(kProgram, error.message, err_);
  }
}

// The error text is trimmed of surrounding whitespace. A not-found code with no registry file at
// all gets its own message, so a wrong QUARNIX_REGISTRY is not mistaken for a missing key, and a
// damaged database gets the file name appended; every other code prints the error text alone.
int Command::Failure(int code) {
  std::string message(platform::TrimView(platform::ErrorText(code)));
  // A missing or unusable database reads like a missing key: name the file and where it is set.
  const std::string file = platform::RegistryFile();
  if (code == platform::kErrorFileNotFound && !platform::PathExists(file)) {
    message = "The registry file \"" + file +
              "\" does not exist: nothing is written to it yet, or QUARNIX_REGISTRY names the "
              "wrong file.";
  } else if (code == platform::kErrorBadDb) {
    message += " (the registry file \"" + file + "\")";
  }
  return Failure(message);
}

int Command::Failure(std::string_view message) {
  err_ << message << "\n";
  return kExitFailure;
}

// With --value, prints only the data on one line. Without it, lists the key's values in
// enumeration order and then its direct subkeys as full paths, and reads both before printing
// anything, so a failure prints no partial listing.
int Command::Query(const Arguments& arguments) {
  Expect(arguments, 1, {"--value"});
  const Key key = ParseKey(arguments.positional[0]);
  if (const std::string* name = Option(arguments, "--value")) {
    RegistryValue value;
    const int code = platform::RegistryQueryValue(key.root, key.subkey, *name, &value);
    if (code != platform::kErrorSuccess) return Failure(code);
    out_ << DataText(value) << "\n";
    return kExitSuccess;
  }
  std::vector<RegistryValue> values;
  int code = platform::RegistryEnumValues(key.root, key.subkey, &values);
  if (code != platform::kErrorSuccess) return Failure(code);
  std::vector<std::string> subkeys;
  code = platform::RegistryEnumSubkeys(key.root, key.subkey, &subkeys);
  if (code != platform::kErrorSuccess) return Failure(code);
  const std::string path = FullKeyPath(key.root, key.subkey);
  std::string listing = path + "\n";
  for (const RegistryValue& value : values) {
    // The default value, whose name is empty, is listed as (Default).
    listing += "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " +
               TypeName(value.type) + "    " + DataText(value) + "\n";
  }
  // The blank line separates values from subkeys and appears only when there are subkeys.
  if (!subkeys.empty()) listing += "\n";
  for (const std::string& subkey : subkeys) listing += path + "\\" + subkey + "\n";
  out_ << listing;
  return kExitSuccess;
}

// Without any option, only the key is created; with some but not all of the three options, it is a
// usage error. The data is converted before the write, so a bad REG_DWORD or hex text changes
// nothing.
int Command::Add(const Arguments& arguments) {
  Expect(arguments, 1, {"--value", "--type", "--data"});
  const Key key = ParseKey(arguments.positional[0]);
  const std::string* name = Option(arguments, "--value");
  const std::string* type = Option(arguments, "--type");
  const std::string* data = Option(arguments, "--data");
  if (name == nullptr && type == nullptr && data == nullptr) {
    const int code = platform::RegistryCreateKey(key.root, key.subkey);
    return code == platform::kErrorSuccess ? kExitSuccess : Failure(code);
  }
  if (name == nullptr || type == nullptr || data == nullptr) {
    throw UsageError{"add needs --value, --type and --data together"};
  }
  std::string bytes;
  std::uint32_t value_type = 0;
  if (*type == "REG_SZ") {
    value_type = platform::kRegSz;
    bytes = platform::StringData(*data);
  } else if (*type == "REG_DWORD") {
    value_type = platform::kRegDword;
    bytes = platform::DwordData(DwordOfText(*data));
  } else if (*type == "REG_BINARY") {
    value_type = platform::kRegBinary;
    bytes = BinaryOfHex(*data);
  } else {
    throw UsageError{"unknown type \"" + *type + "\": REG_SZ, REG_DWORD or REG_BINARY"};
  }
  const int code = platform::RegistrySetValue(key.root, key.subkey, *name, value_type, bytes);
  return code == platform::kErrorSuccess ? kExitSuccess : Failure(code);
}

// With --value this removes that value, otherwise the key itself; the registry refuses a key that
// still has subkeys, and either failure goes through Failure.
int Command::Delete(const Arguments& arguments) {
  Expect(arguments, 1, {"--value"});
  const Key key = ParseKey(arguments.positional[0]);
  const std::string* name = Option(arguments, "--value");
  const int code = name != nullptr ? platform::RegistryDeleteValue(key.root, key.subkey, *name)
                                   : platform::RegistryDeleteKey(key.root, key.subkey);
  return code == platform::kErrorSuccess ? kExitSuccess : Failure(code);
}

int Command::Export(const Arguments& arguments) {
  Expect(arguments, 2, {});
  const Key top = ParseKey(arguments.positional[0]);
  // Depth first, each key before its subkeys, subkeys in the registry's order.
  std::vector<RegFileKey> keys;
  // pending is a stack, and subkeys are pushed in reverse so that the first one is popped next.
  // For a key with subkeys A and B, the order is the key, then A, then everything below A, then B.
  std::vector<std::string> pending = {top.subkey};
  while (!pending.empty()) {
    RegFileKey key;
    key.root = top.root;
    key.subkey = std::move(pending.back());
    pending.pop_back();
    int code = platform::RegistryEnumValues(key.root, key.subkey, &key.values);
    // Any registry failure returns before the file is touched, so an earlier file at that path
    // stays as it was.
    if (code != platform::kErrorSuccess) return Failure(code);
    std::vector<std::string> subkeys;
    code = platform::RegistryEnumSubkeys(key.root, key.subkey, &subkeys);
    if (code != platform::kErrorSuccess) return Failure(code);
    // The subkey path of the root itself is empty, so its children get no leading backslash.
    const std::string prefix = key.subkey.empty() ? "" : key.subkey + "\\";
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) pending.push_back(prefix + *it);
    keys.push_back(std::move(key));
  }
  const std::string& file = arguments.positional[1];
  // Replaced whole, and never over a read-only file.
  const int code = platform::ReplaceFile(file, FormatRegFile(keys));
  if (code != platform::kErrorSuccess) {
    return Failure("cannot write \"" + file + "\": " +
                   std::string(platform::TrimView(platform::ErrorText(code))));
  }
  return kExitSuccess;
}

int Command::Import(const Arguments& arguments) {
  Expect(arguments, 1, {});
  const std::string& file = arguments.positional[0];
  platform::FileStatus status;
  // The size check runs only when the status can be read; otherwise ReadFileBytes below reports
  // the problem.
  if (platform::GetFileStatus(file, status) && status.size > kMaxImportFile) {
    return Failure("\"" + file + "\" is larger than 64 MiB");
  }
  std::string content;
  const int read = platform::ReadFileBytes(file, &content);
  if (read != platform::kErrorSuccess) {
    return Failure("cannot read \"" + file + "\": " +
                   std::string(platform::TrimView(platform::ErrorText(read))));
  }

  // The whole file is checked before anything is written.
  std::vector<RegFileKey> keys;
  std::string message;
  if (!ParseRegFile(content, &keys, &message)) return Failure(file + ": " + message);
  for (const RegFileKey& key : keys) {
    // The key is created even when it has no values, so empty keys in the file come back.
    int code = platform::RegistryCreateKey(key.root, key.subkey);
    if (code != platform::kErrorSuccess) return Failure(code);
    for (const RegistryValue& value : key.values) {
      code = platform::RegistrySetValue(key.root, key.subkey, value.name, value.type, value.data);
      if (code != platform::kErrorSuccess) return Failure(code);
    }
  }
  return kExitSuccess;
}

}  // namespace

// --help and --version are answered on out before any parsing; everything else goes to a new
// Command bound to the two streams.
int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (const auto answered = platform::AnswerHelpOrVersion(kProgram, args, out)) return *answered;
  return Command(out, err).Run(args);
}

}  // namespace quarnix::reg
