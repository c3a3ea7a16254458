// Test support: an object's dual interface as a type browser and a script host see it, checked
// against what the component declares: the interface's name, identifier and help string, and
// for each member in slot order its name, DISPID, kind, parameter and result types and help
// string, and that a script reaches it by name in any letter case.
#pragma once

#include <vector>

#include "platform/automation/interfaces.h"
#include "platform/automation/type_info.h"

namespace quarnix::automation {

struct ExpectedMember {
  const char* name;
  DISPID dispid;
  MemberKind kind;
  std::vector<VarType> params;  // for a put, the value is the last parameter
  VarType result;
  const char* help;
};

struct ExpectedInterface {
  const char* name;
  Guid iid;
  const char* help;
  std::vector<ExpectedMember> members;  // in slot order
};

// Adds a GoogleTest failure for every difference.
void ExpectInterface(IDispatch* object, const ExpectedInterface& expected);

}  // namespace quarnix::automation
