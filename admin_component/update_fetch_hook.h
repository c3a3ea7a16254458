// The update-information fetch that every Login admitted by the gate starts, before the
// password is examined. The fetch itself is not built yet: this hook starts nothing.
#pragma once

namespace quarnix::admin {

void StartUpdateFetch();

}  // namespace quarnix::admin
