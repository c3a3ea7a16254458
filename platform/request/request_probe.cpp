// A library loaded by the request tests, standing for a component: it reads the page path
// through its own call of GetObjectContext.
#include <cstring>
#include <string>

#include "platform/request/object_context.h"

extern "C" int ProbePagePath(char* buffer, int size) {
  const quarnix::platform::ObjectContext* context = nullptr;
  if (quarnix::automation::Failed(quarnix::platform::GetObjectContext(&context))) return -1;
  const std::string path = context->GetRequest()->ServerVariables("PATH_TRANSLATED");
  std::strncpy(buffer, path.c_str(), static_cast<std::size_t>(size));
  return static_cast<int>(path.size());
}
