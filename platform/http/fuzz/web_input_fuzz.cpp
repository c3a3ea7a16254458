// libFuzzer target: arbitrary bytes through every part of the web-input codec. Beyond the
// sanitizers' findings it stops (abort) when a promise of the codec breaks: escaped text that
// does not unescape to itself, a field that Find does not return, values that the count of
// pairs does not cover, hex text of the wrong length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http/web_input.h"

namespace {

using quarnix::platform::FieldSyntax;
using quarnix::platform::WebField;
using quarnix::platform::WebFields;
using quarnix::platform::WebText;

void Require(bool promise) {
  if (!promise) std::abort();
}

void CheckFields(std::string_view text, FieldSyntax syntax) {
  const WebFields fields = quarnix::platform::ParseWebFields(text, syntax);
  std::size_t values = 0;
  for (const WebField& field : fields.fields()) {
    Require(fields.Find(field.name) == &field);
    Require(!field.values.empty());
    Require(syntax == FieldSyntax::kForm || (field.values.size() == 1 && !field.name.empty()));
    values += field.values.size();
  }
  const std::size_t count = quarnix::platform::CountWebFields(text, syntax);
  Require(syntax == FieldSyntax::kForm ? values == count : values <= count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const WebText kind : {WebText::kPathSegment, WebText::kQuery, WebText::kFormComponent}) {
    std::string unescaped;
    quarnix::platform::Unescape(text, kind, &unescaped);
    Require(unescaped.size() <= text.size());
    std::string back;
    Require(quarnix::platform::Unescape(quarnix::platform::Escape(text, kind), kind, &back));
    Require(back == text);
  }
  CheckFields(text, FieldSyntax::kForm);
  CheckFields(text, FieldSyntax::kCookie);
  Require(quarnix::platform::HexText(text).size() == 2 * size);
  return 0;
}
