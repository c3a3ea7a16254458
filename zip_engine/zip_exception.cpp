/*
 * Turns internal error numbers and zlib results into cause codes and readable messages. Throw maps
 * a number with CauseFromNumber and raises the exception without a detail, so its what() text is
 * the cause's fixed description. A caller that passes a detail to the constructor replaces that
 * text in both what() and GetErrorDescription.
 */
#include "zip_engine/zip_exception.h"

#include <utility>

namespace quarnix::zip {
namespace {

// Every cause but kCauseGeneric has its own sentence; kCauseGeneric and any value outside the enum
// fall through to the general message.
const char* Describe(ZipErrorCause cause) {
  switch (cause) {
    case kCauseBadMove: return "Moving data inside the archive read or wrote fewer bytes than expected";
    case kCauseNeedDict: return "The compressed data needs a preset dictionary";
    case kCauseZlibErrno: return "A file error occurred in the compression library";
    case kCauseZlibStream: return "The compression stream is inconsistent";
    case kCauseZlibData: return "The compressed data is damaged";
    case kCauseZlibMemory: return "Not enough memory for the compression library";
    case kCauseZlibBuffer: return "The compressed data ends before the entry is complete";
    case kCauseZlibVersion: return "The compression library version is incompatible";
    case kCauseBadZipFile: return "The archive is damaged or not a ZIP archive";
    case kCauseBadCrc: return "The extracted data does not match its CRC-32";
    case kCauseNoCallback: return "A volume set on removable media needs a disk-change callback";
    case kCauseAborted: return "The disk change was refused";
    case kCauseNonRemovable: return "A volume set on removable media was requested on a fixed drive";
    case kCauseTooManyVolumes: return "The volume set would need more than 999 volumes";
    case kCauseTooLongFileName: return "An entry's name, extra field or comment is longer than 65535 bytes";
    case kCauseBadPassword: return "The password is not correct";
    case kCauseCentralDirNotFound: return "No end of central directory record was found: not a ZIP archive";
    case kCauseGeneric: break;
  }
  return "Error in the ZIP archive";
}

}  // namespace

// runtime_error keeps its message from construction; what() and GetErrorDescription make the same
// choice between detail and description, so they return equal text.
CZipException::CZipException(ZipErrorCause cause, std::string path, std::string detail)
    : std::runtime_error(detail.empty() ? Describe(cause) : detail),
      cause_(cause),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

std::string CZipException::GetErrorDescription() const {
  return detail_.empty() ? Describe(cause_) : detail_;
}

// Numbers 2 and -1 to -6 are zlib's Z_NEED_DICT and Z_ERRNO through Z_VERSION_ERROR, mapped in the
// enum's order; the others are the kError constants. Any unlisted number, such as 0, gives
// kCauseGeneric.
ZipErrorCause CZipException::CauseFromNumber(int number) {
  switch (number) {
    case kErrorBadMove: return kCauseBadMove;
    case 2: return kCauseNeedDict;
    case -1: return kCauseZlibErrno;
    case -2: return kCauseZlibStream;
    case -3: return kCauseZlibData;
    case -4: return kCauseZlibMemory;
    case -5: return kCauseZlibBuffer;
    case -6: return kCauseZlibVersion;
    case kErrorBadZipFile: return kCauseBadZipFile;
    case kErrorBadCrc: return kCauseBadCrc;
    case kErrorNoCallback: return kCauseNoCallback;
    case kErrorNonRemovable: return kCauseNonRemovable;
    case kErrorTooManyVolumes: return kCauseTooManyVolumes;
    case kErrorTooLongFileName: return kCauseTooLongFileName;
    case kErrorBadPassword: return kCauseBadPassword;
    case kErrorCentralDirNotFound: return kCauseCentralDirNotFound;
    default: return kCauseGeneric;
  }
}

// The path is stored only for the caller to read; it is not part of the message.
void CZipException::Throw(int number, const std::string& path) {
  throw CZipException(CauseFromNumber(number), path);
}

}  // namespace quarnix::zip
