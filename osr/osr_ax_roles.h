// The ATK role of a page's role name, compared exactly.
#pragma once

#include <atk/atk.h>

#include <string>

namespace client {

// False for a name not known (the empty one included): the role is then
// ATK_ROLE_UNKNOWN.
bool AxRoleFor(const std::string& role_name, AtkRole* role);

}  // namespace client
