/*
 * Turns engine failures into the script's message texts. Besides the fixed open-failure sentence,
 * it gives the exception being handled in words by rethrowing it and catching from the most
 * specific type down to a general fallback.
 */
#include "zip_component/engine_errors.h"

#include <exception>
#include <new>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file/file.h"
#include "platform/text/text.h"
#include "zip_engine/zip_exception.h"

namespace quarnix::qelzip {

std::string CannotOpenMessage(std::string_view zip_file) {
  return "Cannot open file " + std::string(zip_file) + ". It does not appear to be a valid zip";
}

std::string DescribeCurrentError() {
  try {
    // A bare rethrow needs an exception being handled; outside a catch block it calls
    // std::terminate.
    throw;
  } catch (const zip::CZipException& error) {
    return error.GetErrorDescription();
  } catch (const platform::FileError& error) {
    return platform::Trim(platform::ErrorText(error.code()));
  } catch (const std::bad_alloc&) {
    return platform::Trim(platform::ErrorText(platform::kErrorNotEnoughMemory));
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unexpected error";
  }
}

}  // namespace quarnix::qelzip
