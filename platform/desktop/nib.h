// Interface resources: "<name>.xml" in the resource folder describes a menu
// bar, which becomes the application's main menu:
//
//   <nib>
//     <menu title="MainMenu">                 the menu bar
//       <menu title="Tests">                  an item with a submenu
//         <item title="Get Source" action="menuTestsGetSource:" target="owner"/>
//         <item title="Quit" action="terminate:" key="q"/>
//       </menu>
//     </menu>
//   </nib>
//
// An item's target "owner" is the object that loads the resource; without a
// target the action goes along the application's responder chain.
#pragma once

#include <string>

#include "platform/desktop/responder.h"

namespace platform::desktop {

// False, and the main menu unchanged, when the resource is missing or is not
// such a document.
bool LoadNibNamed(const std::string& name, Responder* owner);

}  // namespace platform::desktop
