/*
 * Decides whether a script may call a component's method under the Sentrel policy. SentrelGate
 * passes calls straight through until the policy applies: policy files present, component
 * Installed, master switch on, component Applied. Only then does it identify the calling page,
 * find its owning site, check the site's allowed components and methods, and confine the method's
 * paths to the site's folder. The registry switch is read only after the Installed check, and the
 * page only after the Applied check.
 */
#include "sentrel/sentrel_gate.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/text/text.h"
#include "sentrel/refusal_messages.h"
#include "sentrel/site_lookup.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::sentrel {
namespace {

using shared::IniStore;

constexpr int kReadDword = 1;

// Whether the master switch is on: only its low 16 bits count, so 65536 is off. On a failed
// read *message holds the read's text.
std::optional<bool> SentrelSwitchedOn(std::string* message) {
  std::string value;
  if (!shared::RegistryStore::ReadByPath(shared::kVendorKeyPath, shared::kEnableSentrel, kReadDword,
                                         &value)) {
    *message = std::move(value);
    return std::nullopt;
  }
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // A text that is not a DWORD's decimal form cannot say "off": keep policing.
  if (error != std::errc() || end != value.data() + value.size()) return true;
  return (number & 0xFFFFu) != 0;
}

}  // namespace

bool SentrelGate(const SentrelGateInputs& inputs, const PageSource& page_source,
                 std::string* error_reason, std::string* confined_to) {
  // Cleared first, so confined_to holds a folder only after a call that passed path confinement.
  if (confined_to != nullptr) confined_to->clear();
  if (!inputs.policy_files_present) return true;
  if (!IniStore::CommaListContains(IniStore::GetValue(inputs.admin_ini, "Settings", "Installed"),
                                   inputs.component)) {
    return true;
  }
  std::string message;
  const std::optional<bool> switched_on = SentrelSwitchedOn(&message);
  // A failed switch read refuses the call with the read's message.
  if (!switched_on) {
    *error_reason = std::move(message);
    return false;
  }
  if (!*switched_on) return true;
  if (!IniStore::CommaListContains(IniStore::GetValue(inputs.admin_ini, "Settings", "Applied"),
                                   inputs.component)) {
    return true;
  }

  std::string page_path;
  if (!page_source(&page_path)) {
    *error_reason = RequestRefusal(page_path, inputs.component, inputs.method);
    return false;
  }
  const std::optional<Site> site =
      FindOwningSite(IniStore::GetSectionLines(inputs.website_ini, "Path"), page_path);
  // A page no site claims and a site whose Security entry lacks the component get the same
  // component refusal.
  if (!site || !IniStore::CommaListContains(
                   IniStore::GetValue(inputs.website_ini, "Security", site->name),
                   inputs.component)) {
    *error_reason = ComponentRefusal(inputs.component);
    return false;
  }
  const std::string methods = IniStore::GetValue(inputs.website_ini, site->name, inputs.component);
  // "All", in any letter case, allows every method; otherwise the method must be in the site's
  // comma list.
  if (!platform::EqualsNoCase(methods, "All") &&
      !IniStore::CommaListContains(methods, inputs.method)) {
    *error_reason = MethodRefusal(inputs.method, inputs.component);
    return false;
  }
  std::string refusal =
      PathConfinement(site->folder, inputs.component, inputs.method, inputs.paths);
  if (refusal.empty()) {
    if (confined_to != nullptr) *confined_to = site->folder;
    return true;
  }
  *error_reason = std::move(refusal);
  return false;
}

bool SentrelGate(const SentrelGateInputs& inputs, std::string* error_reason,
                 std::string* confined_to) {
  return SentrelGate(inputs, RequestPath, error_reason, confined_to);
}

}  // namespace quarnix::sentrel
