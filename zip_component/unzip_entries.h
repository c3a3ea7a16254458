// UnZipEntries: one archive entry as an UnZip collection item describes it. Its five values are
// copied in when the operation runs and never change; it keeps no link to the ZIP object or
// the archive.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/automation/dispatch_object.h"
#include "zip_component/zip_settings.h"

namespace quarnix::qelzip {

class UnZipEntries : public automation::DispatchObject {
 public:
  // A new item, as an added reference.
  static automation::IDispatch* Create(EntryDescription entry);

  automation::HRESULT GetName(automation::Bstr* value);
  automation::HRESULT GetType(automation::Bstr* value);
  automation::HRESULT GetSize(std::int32_t* value);
  automation::HRESULT GetSavedName(automation::Bstr* value);
  automation::HRESULT GetPasswordRequired(automation::Bstr* value);

 private:
  explicit UnZipEntries(EntryDescription entry);

  const EntryDescription entry_;
};

// The UnZip collection over `entries`, in the order given, as an added reference.
automation::IDispatch* CreateUnZipCollection(std::vector<EntryDescription> entries);

}  // namespace quarnix::qelzip
