/*
 * Turns statuses into text. HresultText first looks in a table of statuses with their own
 * messages. It then unwraps Windows error codes of the 0x8007 form, and otherwise passes the whole
 * status to ErrorText. HresultHex gives the eight-digit hex form.
 */
#include "platform/automation/hresult.h"

#include <cstdio>

#include "platform/errors/error_text.h"

namespace quarnix::automation {
namespace {

struct StatusMessage {
  HRESULT hr;
  const char* text;
};

// Statuses that are not wrapped Windows error codes carry their own system messages.
constexpr StatusMessage kStatusMessages[] = {
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_FAIL, "Unspecified error"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CONTEXT_E_NOCONTEXT, "There is no MTS object context"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
};

}  // namespace

std::string HresultText(HRESULT hr) {
  for (const StatusMessage& message : kStatusMessages) {
    // Table messages get the same "\r\n" ending that system messages carry.
    if (message.hr == hr) return std::string(message.text) + "\r\n";
  }
  const auto bits = static_cast<std::uint32_t>(hr);
  // Only the low 16 bits of a wrapped code are kept: E_INVALIDARG, 0x80070057, gives
  // ErrorText(0x57).
  if ((bits & 0xFFFF0000u) == 0x80070000u) return platform::ErrorText(bits & 0xFFFFu);
  return platform::ErrorText(static_cast<long>(bits));
}

std::string HresultHex(HRESULT hr) {
  char text[16];
  // The unsigned cast prints a failure as 0x80020006 rather than as a negative number.
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
  return text;
}

}  // namespace quarnix::automation
