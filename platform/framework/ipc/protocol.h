// The messages between the browser process and a renderer process. Fields
// are listed in the order they are written (see message.h); "list" is a
// CefListValue and "process message" a name and its argument list
// (value_serialization.h). Browser identifiers are ints counted from 1;
// frame identifiers are non-zero int64s handed out by the browser process.
// A message naming an unknown browser or frame, or not holding its fields,
// is dropped. Nothing but kRenderThreadInit is acted on before it.
#pragma once

#include <cstdint>

namespace ipc {

// The switch that carries the renderer's end of the socket to the helper.
constexpr char kRendererFdSwitch[] = "renderer-fd";

enum Kind : uint32_t {
  // Browser to renderer ----------------------------------------------------

  // First message on a new channel. list extra_info.
  kRenderThreadInit = 1,
  // int32 browser_id, bool is_popup.
  kBrowserCreated,
  // int32 browser_id. The browser's frames are gone with it.
  kBrowserDestroyed,
  // A document for a frame: the renderer releases the frame's old script
  // context, makes a new one, runs the document's scripts in order (asking
  // for external scripts with kFetchResource and for <iframe src> frames
  // with kLoadSubframe), then answers kDocumentLoaded.
  // int32 browser_id, int64 frame_id, int64 parent_frame_id (0 for the main
  // frame), string frame_name, string url, string html, and optionally
  // int32 http_status_code for the renderer's load handler (200 when left
  // out).
  kCommitDocument,
  // The frame was removed or navigated to nothing; its context is released.
  // int32 browser_id, int64 frame_id.
  kFrameDetached,
  // int32 browser_id, int64 frame_id, string code, string script_url,
  // int32 start_line.
  kExecuteJavaScript,
  // A process message for the renderer. int32 browser_id, process message.
  kProcessMessageToRenderer,
  // Answer to kFetchResource. int32 request_id, int32 status (an HTTP status,
  // or a negative network error code), string mime_type, string body.
  kResourceResponse,
  // Answer to kRunDialog. int32 request_id, bool success, string user_input.
  kDialogResult,
  // Moves the focus to a node of the frame's document, as a click would.
  // int32 browser_id, int64 frame_id, string element_id (empty: no node has
  // the focus).
  kFocusElement,

  // Renderer to browser ----------------------------------------------------

  // int32 browser_id, int64 frame_id (0: sent by the browser as a whole,
  // which CefBrowser::SendProcessMessage always is), process message.
  kProcessMessageToBrowser = 100,
  // int32 browser_id, int64 frame_id, int32 level (cef_log_severity_t),
  // string message, string source, int32 line.
  kConsoleMessage,
  // A script called alert, confirm or prompt; the renderer waits for
  // kDialogResult (the page is blocked until it comes, so the browser must
  // answer every one, also when the browser closes). int32 request_id,
  // int32 browser_id, int64 frame_id, int32 dialog_type
  // (cef_jsdialog_type_t), string message, string default_prompt_text,
  // string origin_url (the frame's origin, "scheme://host[:port]").
  kRunDialog,
  // window.open. int32 browser_id, int64 frame_id, string target_url,
  // string target_frame_name.
  kOpenPopup,
  // document.title of the main frame changed. int32 browser_id, string title.
  kTitleChanged,
  // A script assigned location (or called location.assign/replace/reload)
  // and the render-process handler did not cancel it. From then on that
  // document's scripts send no kProcessMessageToBrowser, so none can arrive
  // after the browser has given the frame its next document's URL.
  // int32 browser_id, int64 frame_id, string url (absolute).
  kNavigate,
  // The document of frame parent_frame_id holds <iframe src=url name=name>,
  // sent when the document's scripts reach it. The browser answers with
  // kCommitDocument for a new frame id under that parent.
  // int32 browser_id, int64 parent_frame_id, string url (absolute),
  // string name.
  kLoadSubframe,
  // An external script; the renderer waits for kResourceResponse and runs
  // the body when the status is 2xx. int32 request_id, int32 browser_id,
  // int64 frame_id, string url (absolute).
  kFetchResource,
  // Every script of the committed document has run. int32 browser_id,
  // int64 frame_id.
  kDocumentLoaded,
};

}  // namespace ipc
