// The fixed sequence every ZIP operation runs through: PrepareCall (trim ZipFile, look up the
// policy files), CheckArguments, the permission decision, the operation itself, and the error
// convention (IsError 1 with ErrorReason on failure; IsError 0 on success, an older
// ErrorReason left as it was).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zip_component/permission_step.h"
#include "zip_component/zip_settings.h"

namespace quarnix::qelzip {

enum class Operation : int { kZip = 0, kUnZip = 1, kList = 2, kExtract = 3, kDelete = 4 };

// "Zip", "UnZip", "List", "Extract", "Delete" for 0 to 4; "" for any other number.
std::string_view MethodName(int operation_number);

// Everything a ZIP object keeps between calls.
struct ZipObjectState {
  ZipSettings settings;
  std::string error_reason;
  int16_t error_flag = 0;
  PolicyFiles policy_files;
};

// Runs `operation` on `state`. For UnZip and List *items receives the collection's items (it
// may be null for the others). True when the operation succeeded.
bool RunOperation(Operation operation, ZipObjectState& state, std::vector<EntryDescription>* items);

}  // namespace quarnix::qelzip
