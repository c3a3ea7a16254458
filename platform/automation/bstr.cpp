/*
 * Converts between the suite's UTF-8 text and the automation string's UTF-16.
 */
#include "platform/automation/bstr.h"

#include "platform/text/text.h"

namespace quarnix::automation {

Bstr Bstr::FromUtf8(std::string_view text) { return Bstr(platform::Utf8ToUtf16(text)); }

// A null string gives empty text.
std::string Bstr::ToUtf8() const { return platform::Utf16ToUtf8(text_); }

}  // namespace quarnix::automation
