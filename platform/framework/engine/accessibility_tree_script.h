// The script that reads a page's accessibility tree: run in a script world
// of its own, it walks the document, gives every node it reports a lasting
// id, and posts the tree as a JSON list of accessibility events to the
// message handler it is made for, again whenever the page changes, until
// it is stopped. UI thread.
#pragma once

#include <string>

namespace cef_engine {

// Starts the reading (or starts it again) in the world's document.
std::string AccessibilityTreeStartScript(const std::string& handler_name);
// Stops it; the tree sent last stays the tree the browser knows.
std::string AccessibilityTreeStopScript();

}  // namespace cef_engine
