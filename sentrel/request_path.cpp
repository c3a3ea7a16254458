#include "sentrel/request_path.h"

#include "platform/automation/hresult.h"
#include "platform/errors/error_text.h"
#include "platform/request/object_context.h"

namespace quarnix::sentrel {

bool RequestPath(std::string* path_or_message) {
  const platform::ObjectContext* context = nullptr;
  if (!automation::Succeeded(platform::GetObjectContext(&context)) ||
      context->GetRequest() == nullptr) {
    // The text of the thread's last error, as scripts have always been shown, not of the
    // failed call's own status.
    *path_or_message = platform::ErrorText(platform::LastErrorCode());
    return false;
  }
  *path_or_message = context->GetRequest()->ServerVariables("PATH_TRANSLATED");
  return true;
}

}  // namespace quarnix::sentrel
