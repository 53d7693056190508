// The messages between the browser process and the framework's module in a
// web process. They travel as WebKit user messages between a browser's web
// view and its page, so they keep their order per browser. Fields are listed
// in the order they are written (see message.h); "process message" is a name
// and its argument list (value_serialization.h).
//
// A browser's identifier is WebKit's page identifier, the same on both sides
// and kept across a web process restart. A sub-frame's identifier is WebKit's
// 64-bit frame identifier; the main frame has one identifier for the
// browser's whole life (MainFrameIdentifier), since WebKit gives the main
// frame a new one whenever the page moves to a new web process. A message
// naming an unknown frame, or not holding its fields, is dropped.
#pragma once

#include <cstdint>

namespace ipc {

enum Kind : uint32_t {
  // Browser to page ---------------------------------------------------------

  // A process message for the renderer. process message.
  kProcessMessageToRenderer = 1,
  // Runs code in the frame's script context. int64 frame_id, string code,
  // string script_url, int32 start_line.
  kExecuteJavaScript,
  // Navigates a frame. int64 frame_id, string url.
  kLoadUrl,
  // The frame's document as markup, or its text, as it is now. The page
  // answers with a reply of the same name whose parameters are one string
  // (GVariant "s"), empty for an unknown frame. int64 frame_id.
  kGetSource,
  kGetText,

  // Page to browser ---------------------------------------------------------

  // A frame has a new document and script context. int64 frame_id,
  // int64 parent_frame_id (0 for the main frame), string name, string url.
  kFrameDocument = 100,
  // A sub-frame left its page. int64 frame_id.
  kFrameGone,
  // A process message from the renderer. process message.
  kProcessMessageToBrowser,
  // Something the page wrote to its console. int32 level (cef_log_severity_t),
  // string message, string source, int32 line.
  kConsoleMessage,
  // The focus moved to an element that takes typed text, or away from one.
  // bool editable.
  kEditableFocus,
};

// The user message name of a kind; null for a kind this protocol lacks.
const char* KindName(uint32_t kind);
// The kind of a user message name; 0 for a name this protocol lacks.
uint32_t KindOfName(const char* name);

// The main frame's identifier in browser `browser_id`: above every frame
// identifier WebKit hands out, with all 64 bits in use.
int64_t MainFrameIdentifier(int browser_id);

// The request header through which the renderer tells the browser process
// which browser a page's request belongs to: "<token> <browser_id>". The
// token, fixed for the browser process's run, shows the header is the
// renderer's and not the page's. Never sent beyond the browser process.
constexpr char kRequestHeader[] = "X-Tillora-Request";

}  // namespace ipc
