/*
 * Gives pages the Server object. Get turns the four method names into method values, and
 * CallMethod dispatches them by id with the first argument as text. ScriptTimeout reads and sets
 * the engine's time limit. CreateObject wraps what the automation runtime makes in a
 * BridgedObject. MapPath resolves paths through MapVirtualPath against root_ and page_folder_,
 * which are fixed at construction.
 */
#include "script_host/server_object.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/automation/create_object.h"
#include "platform/http/web_input.h"
#include "platform/text/text.h"
#include "script_host/bridged_object.h"
#include "script_host/virtual_paths.h"

namespace quarnix::script_host {
namespace {

enum Method { kCreateObject, kMapPath, kHtmlEncode, kUrlEncode };

struct Member {
  const char* name;
  int method;
};
constexpr Member kMembers[] = {{"CreateObject", kCreateObject},
                               {"MapPath", kMapPath},
                               {"HTMLEncode", kHtmlEncode},
                               {"URLEncode", kUrlEncode}};

// Shared by Get and Put, so an unknown name raises the same error with DISP_E_UNKNOWNNAME either
// way.
[[noreturn]] void Unsupported(std::string_view name) {
  throw ScriptError("Server." + std::string(name) + ": Object doesn't support this property or method",
                    automation::DISP_E_UNKNOWNNAME);
}

}  // namespace

ServerObject::ServerObject(platform::ScriptEngine& engine, std::string root,
                           std::string page_folder)
    : engine_(engine), root_(std::move(root)), page_folder_(std::move(page_folder)) {}

ScriptValue ServerObject::Get(std::string_view name) {
  for (const Member& member : kMembers) {
    if (platform::EqualsNoCase(member.name, name)) return ScriptValue::Method(member.method);
  }
  // Checked after the methods and read straight from the engine, so the value reflects any earlier
  // Put.
  if (platform::EqualsNoCase(name, "ScriptTimeout")) {
    return ScriptValue(engine_.time_limit().count());
  }
  Unsupported(name);
}

void ServerObject::Put(std::string_view name, const ScriptValue& value) {
  if (!platform::EqualsNoCase(name, "ScriptTimeout")) Unsupported(name);
  // Text is parsed with strtod, so "90" gives 90 while "abc" gives 0 and is rejected.
  const double seconds = value.kind() == ScriptValue::Kind::kNumber
                             ? value.number()
                             : std::strtod(PageText(value).c_str(), nullptr);
  // Written as !(seconds > 0) so that NaN fails too; infinity is caught by isfinite.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    throw ScriptError("Server.ScriptTimeout: the time limit must be a positive number of seconds",
                      automation::E_INVALIDARG);
  }
  engine_.SetTimeLimit(std::chrono::duration<double>(seconds));
}

ScriptValue ServerObject::CallMethod(int id, std::span<const ScriptValue> args) {
  // A missing argument acts as empty text, so MapPath() maps "" and HTMLEncode() returns "".
  const std::string text = args.empty() ? "" : PageText(args[0]);
  switch (id) {
    case kCreateObject:
      return CreateObject(text);
    case kMapPath:
      return ScriptValue(MapPath(text));
    case kHtmlEncode:
      return ScriptValue(HtmlEncode(text));
    // Every id other than the first three lands here.
    default:
      // Server.URLEncode: letters and digits stay, a blank is "+", every other byte %XX.
      return ScriptValue(platform::Escape(text, platform::WebText::kFormComponent));
  }
}

ScriptValue ServerObject::CreateObject(const std::string& prog_id) {
  automation::ComPtr<automation::IDispatch> object;
  std::string detail;
  const automation::HRESULT hr = automation::CreateObject(prog_id, object.Put(), &detail);
  // The message trims the runtime's text for hr and adds the runtime's detail in parentheses when
  // there is any; the HRESULT travels with the error.
  if (automation::Failed(hr)) {
    std::string message = "Server.CreateObject Failed for \"" + prog_id + "\": " +
                          platform::Trim(automation::HresultText(hr));
    if (!detail.empty()) message += " (" + detail + ")";
    throw ScriptError(message, hr);
  }
  // The dispatch pointer is handed over as an IUnknown, which BridgedObject wraps.
  return ScriptValue(std::make_shared<BridgedObject>(
      automation::ComPtr<automation::IUnknown>(object.get())));
}

std::string ServerObject::MapPath(const std::string& path) const {
  const std::optional<std::string> mapped = MapVirtualPath(root_, page_folder_, path);
  // No mapped path means the path leads outside root_, and that is reported as E_INVALIDARG.
  if (!mapped) {
    throw ScriptError("Server.MapPath: the path \"" + path +
                          "\" leads outside the site's root folder",
                      automation::E_INVALIDARG);
  }
  return *mapped;
}

std::string HtmlEncode(std::string_view text) {
  std::string out;
  // Reserves only the input size; each replaced character grows the output further.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace quarnix::script_host
