// Running one JavaScript statement in the main frame of a browser: how the
// services bring the page news it did not ask for (weights, server texts).
#pragma once

#include <string>

#include "include/cef_browser.h"

// Runs `statement` (UTF-8; it ends at its first NUL) in the main frame of the
// root window's browser `browser_id` (0: the key window's root window's
// browser), on the main thread. Called on another thread it posts itself
// there and returns at once; statements posted by one thread run in that
// order. A browser that cannot be found, or has no main frame, drops
// the statement silently; so does a call after the main loop has gone.
void SentToMainExe(std::string statement, int browser_id);
