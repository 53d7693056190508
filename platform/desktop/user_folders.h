// Where the Mac's standard folders are on Linux.
#pragma once

#include <string>

namespace platform::desktop {

// The environment variable that moves the local Library folder, so tests
// never write outside their own folders.
constexpr char kLocalLibraryEnvironment[] = "TILLORA_LOCAL_LIBRARY";

// The user's Application Support folder: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; empty when neither is known.
std::string ApplicationSupportDirectory();

// The machine-wide Library folder: $TILLORA_LOCAL_LIBRARY, else
// /usr/local/share.
std::string LocalLibraryDirectory();
// Its Fonts folder: "fonts" inside it, as fontconfig names the folder it
// reads there (/usr/local/share/fonts).
std::string LocalFontsDirectory();

}  // namespace platform::desktop
