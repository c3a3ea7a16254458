// The result objects the administration methods return: QBGet (one text), QBGetAllEntries (a
// key and its value) and the QBGetAll collection of either. Each holds copies of its texts and
// no link back to the QuarnixBox that made it.
#pragma once

#include <string>
#include <vector>

#include "platform/automation/dispatch_object.h"

namespace quarnix::admin {

class QBGet : public automation::DispatchObject {
 public:
  QBGet();  // empty Value; the class scripts may also create themselves
  // A QBGet holding `value`, as an added reference.
  static automation::IDispatch* Create(std::string value);

  automation::HRESULT GetValue(automation::Bstr* value);

 private:
  std::string value_;
};

class QBGetAllEntries : public automation::DispatchObject {
 public:
  // An entry holding `key` and `value`, as an added reference.
  static automation::IDispatch* Create(std::string key, std::string value);

  automation::HRESULT GetKey(automation::Bstr* value);
  automation::HRESULT GetValue(automation::Bstr* value);

 private:
  QBGetAllEntries(std::string key, std::string value);

  const std::string key_;
  const std::string value_;
};

// A QBGetAll collection of QBGet items, one per text, in order, as an added reference.
automation::IDispatch* CreateTextCollection(const std::vector<std::string>& texts);
// A QBGetAll collection of QBGetAllEntries items, keys[i] with values[i], as an added reference.
automation::IDispatch* CreateEntryCollection(const std::vector<std::string>& keys,
                                             const std::vector<std::string>& values);

// The interfaces' tables, for the tests that read them as a type browser does.
extern const automation::InterfaceInfo kIQBGet;
extern const automation::InterfaceInfo kIQBGetAll;
extern const automation::InterfaceInfo kIQBGetAllEntries;

}  // namespace quarnix::admin
