// The work of the methods that read and edit INI files in the installation folder (the Sentrel
// policy files above all). state.file_name is already the located full path, and Section, Key
// and Value are trimmed. The reads never fail: what is missing reads as empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "admin_component/box_state.h"

namespace quarnix::admin {

// The key's value cut at ",": each piece trimmed, empty pieces kept, none after a final ",".
std::vector<std::string> ReturnValuesWork(const BoxState& state);
// The keys and values of the section's lines that hold "=", in file order.
void GetAllSectionKeysWork(const BoxState& state, std::vector<std::string>* keys,
                           std::vector<std::string>* values);
std::string ReturnValueWork(const BoxState& state);
// The first line of the section whose value is a beginning of state.value (compared without
// case), whole; "" when none is.
std::string ReturnKeyWork(const BoxState& state);
// "All" for a value that begins with those letters in any case; the value otherwise.
std::string NormalisedPolicyValue(std::string_view value);
// The checked write, with `overwrite_flag` refusing a key that exists, after the site
// registry's own rules (CheckSiteWrite).
std::string WriteWork(const BoxState& state, std::int16_t overwrite_flag);
std::string DeleteWork(const BoxState& state);
// Refuses WebSite.ini's own sections (CheckSiteSectionDelete).
std::string DeleteSectionWork(const BoxState& state);

}  // namespace quarnix::admin
