// ZIP, the object scripts create as "QelZIP.ZIP": write-only properties and two lists set up
// an operation, one of five methods runs it through the operation frame, and IsError and
// ErrorReason tell the outcome. Every member returns S_OK to the script host: failures travel
// through IsError and ErrorReason only.
#pragma once

#include <cstdint>

#include "platform/automation/dispatch_object.h"
#include "zip_component/operation_frame.h"

namespace quarnix::qelzip {

class ZipObject : public automation::DispatchObject {
 public:
  ZipObject();

  automation::HRESULT PutCreateNew(std::int32_t value);
  automation::HRESULT PutZipFile(const automation::Bstr& value);
  automation::HRESULT Zip();
  automation::HRESULT GetIsError(std::int16_t* value);
  automation::HRESULT GetErrorReason(automation::Bstr* value);
  automation::HRESULT PutUsePath(std::int32_t value);
  automation::HRESULT AddFolder(const automation::Bstr& folder);
  automation::HRESULT UnZip(automation::Variant* result);
  automation::HRESULT PutTargetPath(const automation::Bstr& value);
  automation::HRESULT List(automation::Variant* result);
  automation::HRESULT Extract();
  automation::HRESULT Delete();
  automation::HRESULT Add(const automation::Bstr& file);
  automation::HRESULT PutSubFolders(std::int32_t value);
  automation::HRESULT PutNameConflict(const automation::Bstr& value);
  automation::HRESULT PutPassword(const automation::Bstr& value);

 private:
  // Stores a text property; a null string leaves it and sets the error reason instead.
  void PutText(const automation::Bstr& value, std::string* field);
  // Appends to a list; the empty string is ignored, a null string sets the error reason.
  void Append(const automation::Bstr& value, std::vector<std::string>* list);
  // Runs the frame; an unexpected failure becomes a failed operation, never an exception.
  bool Run(Operation operation, std::vector<EntryDescription>* items);
  // UnZip and List: the filled collection on success, Nothing on failure.
  automation::HRESULT RunCollecting(Operation operation, automation::Variant* result);

  ZipObjectState state_;
};

}  // namespace quarnix::qelzip
