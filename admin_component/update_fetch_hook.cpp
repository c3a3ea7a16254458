/*
 * Does nothing: this login hook starts no update fetch and returns at once.
 */
#include "admin_component/update_fetch_hook.h"

namespace quarnix::admin {

void StartUpdateFetch() {}

}  // namespace quarnix::admin
