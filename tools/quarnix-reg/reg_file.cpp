/*
 * Writes registry keys and their values as .reg text, and reads such text back into keys.
 * FormatRegFile emits the header, then for each key a bracketed full path and one line per value
 * from AppendValueLine. AppendValueLine picks quoted text, dword: or a hex list, so that the
 * stored bytes come back unchanged. ParseRegFile first normalises the input in DecodeContent, then
 * Parser splits it into lines and walks them once. The header must be the first non-blank,
 * non-comment line, each [key] line opens a new RegFileKey, and value lines attach to the last
 * key. Any failure clears the keys and names the 1-based line being read.
 */
#include "tools/quarnix-reg/reg_file.h"

#include <cstdint>
#include <cstdio>

#include "platform/http/web_input.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace quarnix::reg {
namespace {

using platform::RegistryValue;

// Before each byte, the line is broken after its comma once another two digits would pass this
// width. A broken line then holds at most 76 characters plus its backslash.
constexpr std::size_t kHexLineWidth = 76;

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// A REG_SZ exactly as StringData writes it: the text, one terminator, no zero byte before it.
bool IsPlainString(const RegistryValue& value) {
  // The zero byte must be the last byte and the only one, because reading "text" back adds exactly
  // one terminator. Data such as "abc" with no terminator, or with an embedded zero, fails here
  // and is written as hex(N).
  return value.type == platform::kRegSz && !value.data.empty() && value.data.back() == '\0' &&
         value.data.find('\0') == value.data.size() - 1;
}

// "%0*x" pads with zeros to `width` lowercase digits. Width 8 turns 4294967295 into ffffffff;
// width 1 gives the fewest digits, so type 0x1234 becomes 1234.
std::string HexOf(std::uint32_t number, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", width, number);
  return buffer;
}

// Forms are tried in order: text only for a plain REG_SZ, dword: only when DwordOfData reads a
// number, otherwise a hex list. A REG_DWORD whose data DwordOfData refuses therefore keeps its
// bytes in hex(N).
void AppendValueLine(const RegistryValue& value, std::string* out) {
  // An empty name is the key's default value and is written as @.
  std::string line = value.name.empty() ? "@=" : Quote(value.name) + "=";
  std::uint32_t number = 0;
  if (IsPlainString(value)) {
    line += Quote(platform::TextOfStringData(value.data));
  } else if (value.type == platform::kRegDword && platform::DwordOfData(value.data, &number)) {
    line += "dword:" + HexOf(number, 8);
  } else {
    // Only REG_BINARY gets plain hex:; every other type keeps its number in hex(N) so the parser
    // can restore it.
    line += value.type == platform::kRegBinary ? "hex:" : "hex(" + HexOf(value.type, 1) + "):";
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      if (i > 0) {
        line += ",";
        // Checked only after a comma, so a line never breaks before its first byte and always ends
        // in ",\".
        if (line.size() + 3 > kHexLineWidth) {
          *out += line + "\\\n";
          // The two-space indent is cosmetic; ParseHexList trims each continuation line.
          line = "  ";
        }
      }
      // The cast keeps a byte above 0x7f from sign-extending to eight digits in the uint32_t
      // argument; 0xab stays "ab".
      line += HexOf(static_cast<unsigned char>(value.data[i]), 2);
    }
  }
  *out += line + "\n";
}

// Reading ------------------------------------------------------------------------------------

class Parser {
 public:
  explicit Parser(std::string_view content);
  // On failure it clears *keys and copies error_ into *error, so a caller never sees a partial
  // result.
  bool Parse(std::vector<RegFileKey>* keys, std::string* error);

 private:
  // Always returns false, so callers can write return Fail(...). The message uses line_, which
  // ParseHexList advances, so an error on a continuation line names that line.
  bool Fail(std::string_view reason);
  bool ParseKeyLine(std::string_view line, std::vector<RegFileKey>* keys);
  bool ParseValueLine(std::string_view line, RegFileKey* key);
  // A quoted text at the start of *rest, consumed with its quotes.
  bool ParseQuoted(std::string_view* rest, std::string* text);
  // May consume following lines by advancing line_ past each line that ends in a backslash.
  bool ParseHexList(std::string_view rest, std::string* bytes);

  // Views into the decoded text, which must outlive the Parser; ParseRegFile keeps that string
  // alive for the whole parse.
  std::vector<std::string_view> lines_;
  std::size_t line_ = 0;  // index of the line being read
  std::string error_;
};

Parser::Parser(std::string_view content) {
  // A final line feed ends the last line; it does not begin an empty one.
  if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
  std::size_t start = 0;
  // Using <= keeps a last line that has no line feed; empty content yields one empty line, which
  // Parse skips as blank.
  while (start <= content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    // Strips the carriage return of CRLF files; the tests feed such files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back(line);
    start = end + 1;
  }
}

bool Parser::Fail(std::string_view reason) {
  error_ = "line " + std::to_string(line_ + 1) + ": " + std::string(reason);
  return false;
}

bool Parser::Parse(std::vector<RegFileKey>* keys, std::string* error) {
  bool header_seen = false;
  for (line_ = 0; line_ < lines_.size(); ++line_) {
    // Trimming lets indented lines and trailing spaces pass on every kind of line, the header
    // included.
    const std::string_view line = platform::TrimView(lines_[line_]);
    // Blank lines and ";" comments are skipped anywhere, even before the header.
    if (line.empty() || line.front() == ';') continue;
    bool ok = true;
    if (!header_seen) {
      // The || short-circuits, so Fail runs only on a mismatch; header_seen is then set, but the
      // false result ends the parse first.
      ok = line == kRegFileHeader ||
           Fail("the file does not begin with \"" + std::string(kRegFileHeader) + "\"");
      header_seen = true;
    } else if (line.front() == '[') {
      ok = ParseKeyLine(line, keys);
    } else if (keys->empty()) {
      ok = Fail("a value comes before the first [key] line");
    } else {
      ok = ParseValueLine(line, &keys->back());
    }
    if (!ok) {
      keys->clear();
      *error = error_;
      return false;
    }
  }
  // A file of only blank or comment lines gets this message, which has no line number.
  if (!header_seen) {
    *error = "the file is empty";
    return false;
  }
  return true;
}

bool Parser::ParseKeyLine(std::string_view line, std::vector<RegFileKey>* keys) {
  // Parse has already trimmed the line and seen the "[", so only the closing bracket is left to
  // check.
  if (line.back() != ']') return Fail("a [key] line does not end with \"]\"");
  const std::string_view path = line.substr(1, line.size() - 2);
  if (!path.empty() && path.front() == '-') return Fail("deleting keys is not supported");
  // The root name ends at the first backslash: [HKEY_USERS\S] gives root "HKEY_USERS" and subkey
  // "S". With no backslash the whole path is the root and the subkey stays empty.
  const std::size_t split = path.find('\\');
  RegFileKey key;
  // The tests show a lower-case root name accepted; "[]" and short forms give kNone.
  key.root = platform::RegistryRootFromName(path.substr(0, split));
  if (key.root == platform::RegistryRoot::kNone) {
    return Fail("unknown root key in [" + std::string(path) + "]");
  }
  const std::string_view subkey =
      split == std::string_view::npos ? std::string_view() : path.substr(split + 1);
  // A non-zero result rejects the path; the tests tie it to an empty component (A\\B) or one over
  // 255 bytes.
  if (platform::RegistryCheckKeyPath(subkey) != 0) {
    return Fail("the key path [" + std::string(path) +
                "] has an empty name or a name longer than 255 bytes");
  }
  key.subkey = subkey;
  keys->push_back(std::move(key));
  return true;
}

bool Parser::ParseValueLine(std::string_view line, RegFileKey* key) {
  RegistryValue value;
  std::string_view rest = line;
  // The default value keeps an empty name.
  if (rest.front() == '@') {
    rest.remove_prefix(1);
  } else if (rest.front() != '"') {
    return Fail("a value line does not begin with a quoted name or \"@\"");
  } else if (!ParseQuoted(&rest, &value.name)) {
    return false;
  }
  if (value.name.size() > kMaxValueName) return Fail("the value name is longer than 16383 bytes");
  rest = platform::TrimView(rest);
  if (rest.empty() || rest.front() != '=') return Fail("\"=\" is missing after the value name");
  rest = platform::TrimView(rest.substr(1));

  if (!rest.empty() && rest.front() == '"') {
    std::string text;
    if (!ParseQuoted(&rest, &text)) return false;
    if (!platform::TrimView(rest).empty()) return Fail("text follows the closing quote");
    value.type = platform::kRegSz;
    // StringData adds the terminator that IsPlainString expects, so text written out comes back as
    // the same bytes.
    value.data = platform::StringData(text);
  } else if (rest.substr(0, 6) == "dword:") {
    std::uint32_t number = 0;
    // One to eight digits, either case: dword:1F gives 31, and nine digits or a non-hex digit
    // fail.
    if (!ParseHexNumber(rest.substr(6), 8, &number)) return Fail("dword: needs 1 to 8 hex digits");
    value.type = platform::kRegDword;
    value.data = platform::DwordData(number);
  } else if (rest.substr(0, 4) == "hex:" || rest.substr(0, 4) == "hex(") {
    value.type = platform::kRegBinary;
    // Safe, because the test above matched four characters.
    if (rest[3] == '(') {
      const std::size_t close = rest.find("):");
      const std::string_view digits =
          close == std::string_view::npos ? std::string_view() : rest.substr(4, close - 4);
      // The parsed number overwrites kRegBinary; hex(1234):78 gives type 0x1234 and the data "x".
      if (!ParseHexNumber(digits, 8, &value.type)) {
        return Fail("hex(N): needs a type of 1 to 8 hex digits");
      }
      rest = rest.substr(close + 2);
    } else {
      rest = rest.substr(4);
    }
    if (!ParseHexList(rest, &value.data)) return false;
  } else if (rest == "-") {
    return Fail("deleting values is not supported");
  } else {
    return Fail("the value data is not \"text\", dword:, hex: or hex(N):");
  }
  key->values.push_back(std::move(value));
  return true;
}

// Index 0 is the opening quote, which callers check first. Characters are appended to *text and
// never cleared. On success *rest starts just after the closing quote.
bool Parser::ParseQuoted(std::string_view* rest, std::string* text) {
  for (std::size_t i = 1; i < rest->size(); ++i) {
    const char c = (*rest)[i];
    if (c == '"') {
      rest->remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      // A backslash as the last character cannot escape anything; breaking leads to the "not
      // closed" error, as with "A\".
      if (i + 1 == rest->size()) break;
      const char escaped = (*rest)[++i];
      if (escaped != '\\' && escaped != '"') {
        return Fail("unknown escape \"\\" + std::string(1, escaped) + "\" in a quoted text");
      }
      text->push_back(escaped);
    } else {
      text->push_back(c);
    }
  }
  return Fail("a quoted text is not closed on its line");
}

bool Parser::ParseHexList(std::string_view rest, std::string* bytes) {
  while (true) {
    rest = platform::TrimView(rest);
    // A trailing backslash means the list goes on; it is removed before the items are split.
    const bool continues = !rest.empty() && rest.back() == '\\';
    if (continues) rest.remove_suffix(1);
    // Items between commas; only a line that continues may end in a comma.
    std::size_t start = 0;
    // The empty check makes hex: with no items give zero bytes rather than an empty-item error.
    while (!rest.empty() && start <= rest.size()) {
      std::size_t end = rest.find(',', start);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view pair = platform::TrimView(rest.substr(start, end - start));
      if (pair.empty()) {
        // An empty item is allowed only last, after a comma, on a line that continues: "41,\"
        // passes, while "41," and "41,,42" fail.
        if (!(end == rest.size() && continues && start > 0)) {
          return Fail("an empty item in a hex list");
        }
      } else {
        std::uint32_t byte = 0;
        if (!ParseHexNumber(pair, 2, &byte)) {
          return Fail("\"" + std::string(pair) + "\" is not a hex byte");
        }
        // Checked before the push, so exactly kMaxValueData bytes pass and one more fails.
        if (bytes->size() == kMaxValueData) return Fail("the value data is larger than 1 MiB");
        bytes->push_back(static_cast<char>(byte));
      }
      start = end + 1;
    }
    if (!continues) return true;
    // Parse's loop then resumes after the consumed lines, because it increments this same line_.
    if (++line_ == lines_.size()) return Fail("a hex list continues past the end of the file");
    rest = lines_[line_];
  }
}

// Only the UTF-16 form of regedit's own files is converted; everything else is taken as UTF-8.
bool DecodeContent(std::string_view content, std::string* text, std::string* error) {
  // The UTF-16LE byte-order mark; the tests build such a file.
  if (content.substr(0, 2) == "\xff\xfe") {
    content.remove_prefix(2);
    if (content.size() % 2 != 0) {
      *error = "the UTF-16 file ends in the middle of a character";
      return false;
    }
    std::u16string wide(content.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
      // Little-endian: the first byte of each pair is the low half of the code unit.
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(content[2 * i]) |
                                      static_cast<unsigned char>(content[2 * i + 1]) << 8);
    }
    *text = platform::Utf16ToUtf8(wide);
  } else {
    // A UTF-8 byte-order mark is dropped so the header line compares equal.
    if (content.substr(0, 3) == "\xef\xbb\xbf") content.remove_prefix(3);
    *text = content;
  }
  // Runs after decoding, so the check covers both encodings; quoted text never needs a zero byte,
  // because data holding one is written as hex.
  if (text->find('\0') != std::string::npos) {
    *error = "the file holds a zero byte: it is not a registry text file";
    return false;
  }
  return true;
}

}  // namespace

bool ParseHexNumber(std::string_view digits, std::size_t max_digits, std::uint32_t* number) {
  // Empty digits or more than max_digits fail. Eight digits fit 32 bits, and two cap a hex byte at
  // 0xff.
  if (digits.empty() || digits.size() > max_digits) return false;
  *number = 0;
  for (char c : digits) {
    const int digit = platform::HexDigitValue(c);
    if (digit < 0) return false;
    *number = *number * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

std::string FullKeyPath(platform::RegistryRoot root, std::string_view subkey) {
  std::string path(platform::RegistryRootName(root));
  // With an empty subkey the path is the root name alone, with no trailing backslash.
  if (!subkey.empty()) path += "\\" + std::string(subkey);
  return path;
}

std::string FormatRegFile(const std::vector<RegFileKey>& keys) {
  // Each key is preceded by a blank line, and every line, the last included, ends in a line feed.
  std::string out = std::string(kRegFileHeader) + "\n";
  for (const RegFileKey& key : keys) {
    out += "\n[" + FullKeyPath(key.root, key.subkey) + "]\n";
    for (const RegistryValue& value : key.values) AppendValueLine(value, &out);
  }
  return out;
}

bool ParseRegFile(std::string_view content, std::vector<RegFileKey>* keys, std::string* error) {
  // Cleared before decoding, so a decoding failure also leaves no keys.
  keys->clear();
  std::string text;
  if (!DecodeContent(content, &text, error)) return false;
  // The temporary Parser and `text` both live until Parse returns, which keeps lines_ valid.
  return Parser(text).Parse(keys, error);
}

}  // namespace quarnix::reg
