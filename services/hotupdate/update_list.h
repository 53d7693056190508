// The update list (hotupdate.xml) as the update server sends it.
#pragma once

#include <string>
#include <vector>

#include "services/hotupdate/update_section.h"

namespace hot_update {

// The complete sections of the list `xml`, in document order, each with its
// local folder under `resource_dir`; a section that is incomplete or would
// land outside that folder is left out. None when `xml` is no XML document.
std::vector<UpdateSection> ReadUpdateList(const std::string& xml, const std::string& resource_dir);

}  // namespace hot_update
