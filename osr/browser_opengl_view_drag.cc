// The view's part in the desktop's drag and drop: the page's drags go out
// as the desktop's, offering each kind of data the drag carries, and drags
// from outside reach the browser as drag-target calls with their text and
// files.
#include <unistd.h>

#include <gio/gio.h>

#include "include/cef_parser.h"
#include "include/cef_stream.h"
#include "osr/browser_opengl_view.h"
#include "osr/bytes_write_handler.h"
#include "osr/promised_file.h"
#include "shell/geometry_util.h"

namespace client {

using platform::desktop::Event;
using platform::desktop::Point;

namespace {

// Heads every type list, so a drag with no link, file or text still offers one type.
// provideDataForType has no data for it and answers with an empty string.
constexpr char kDummyType[] = "org.CEF.drag-dummy-type";
constexpr char kUriList[] = "text/uri-list";
constexpr char kNetscapeUrl[] = "_NETSCAPE_URL";
constexpr char kDirectSave[] = "XdndDirectSave0";
// The order is a preference: populateDropData takes the first of these the pasteboard holds and
// ignores the rest.
const char* const kTextTypes[] = {"text/plain", "UTF8_STRING", "text/plain;charset=utf-8"};

bool IsTextType(const std::string& type) {
  for (const char* text : kTextTypes) {
    if (type == text)
      return true;
  }
  return false;
}

// The paths of the local files a text/uri-list names.
std::vector<std::string> LocalPaths(const std::string& uri_list) {
  std::vector<std::string> paths;
  gchar** uris = g_uri_list_extract_uris(uri_list.c_str());
  for (gchar** uri = uris; uri && *uri; ++uri) {
    // A URI that names no local file, such as an http link, gives null here and is skipped. GLib
    // hands over both the path and the list, so each is freed once the path is copied.
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.push_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace

// The order matters: the reset drops what an earlier drag left, fileUTI_ above all, which
// fillPasteboard sets but never clears. The drag data must be stored before fillPasteboard, which
// reads it. Once the drag has begun, the data stays until draggedImageEndedAt, because receivers
// ask for it through provideDataForType.
bool BrowserOpenGLView::startDragging(CefRefPtr<CefDragData> drag_data, cef_drag_operations_mask_t allowed_ops,
                                      const Point& point) {
  resetDragDrop();
  current_allowed_ops_ = allowed_ops;
  current_drag_data_ = drag_data;
  // Also sets fileUTI_ when the drag carries a file of a known type, so it has to run before the
  // promised name is worked out.
  const std::vector<std::string> types = fillPasteboard();
  // The receiver is offered the name the file will have.
  const std::string promised = fileUTI_.empty() ? std::string() : PromisedFileName(drag_data->GetFileName().ToString());
  // A drag the desktop did not begin is over at once: the browser is told
  // so and ends the page's drag.
  if (!beginDragging(point, types, allowed_ops, promised)) {
    resetDragDrop();
    return false;
  }
  return true;
}

// Lists only the types; the data itself is made in provideDataForType when a receiver asks. A type
// added here needs its branch there.
std::vector<std::string> BrowserOpenGLView::fillPasteboard() {
  std::vector<std::string> types = {kDummyType};
  if (!current_drag_data_)
    return types;
  if (current_drag_data_->IsLink())
    types.insert(types.end(), {kUriList, kNetscapeUrl});
  // With no writer, GetFileContents only returns the size in bytes, so an empty file is not
  // offered.
  if (current_drag_data_->GetFileContents(nullptr) > 0) {
    const std::string name = current_drag_data_->GetFileName().ToString();
    const size_t dot = name.rfind('.');
    // "report.tar.gz" gives "gz". A name without a dot is looked up whole, so "README" is tried as
    // an extension. If no MIME type is found, fileUTI_ stays empty and the file is not offered.
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    const std::string mime_type = CefGetMimeType(extension).ToString();
    if (!mime_type.empty()) {
      gchar* content_type = g_content_type_from_mime_type(mime_type.c_str());
      // The null check is needed because a std::string cannot be assigned a null pointer; g_free
      // accepts one.
      fileUTI_ = content_type ? content_type : "";
      g_free(content_type);
    }
    if (!fileUTI_.empty())
      types.insert(types.end(), {kDirectSave, fileUTI_});
  }
  if (!current_drag_data_->GetFragmentText().empty())
    types.insert(types.end(), std::begin(kTextTypes), std::end(kTextTypes));
  return types;
}

std::string BrowserOpenGLView::provideDataForType(const std::string& type) {
  if (!current_drag_data_)
    return std::string();
  if (type == kUriList)
    return current_drag_data_->GetLinkURL().ToString() + "\r\n";
  if (type == kNetscapeUrl)
    return current_drag_data_->GetLinkURL().ToString() + "\n" + current_drag_data_->GetLinkTitle().ToString();
  if (!fileUTI_.empty() && type == fileUTI_) {
    // Asked twice: first for the size, to allocate the block, then for the bytes. The handler's
    // block can end up larger than the file, since filling it exactly makes it grow, so the string
    // is cut by WrittenSize. The local reference keeps the handler alive after the stream writer
    // has gone.
    const size_t size = current_drag_data_->GetFileContents(nullptr);
    CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(size);
    current_drag_data_->GetFileContents(CefStreamWriter::CreateForHandler(handler.get()));
    return std::string(static_cast<const char*>(handler->Data()), static_cast<size_t>(handler->WrittenSize()));
  }
  if (IsTextType(type))
    return current_drag_data_->GetFragmentText().ToString();
  return std::string();
}

// Needs current_drag_data_, so it must come before the drag's end resets it.
std::string BrowserOpenGLView::namesOfPromisedFilesDroppedAtDestination(const std::string& folder) {
  return WritePromisedFile(folder, current_drag_data_);
}

void BrowserOpenGLView::draggedImageEndedAt(const Point& screen_point, unsigned operation) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  // Move and copy together is what a receiver that copies answers.
  const auto op = static_cast<cef_drag_operations_mask_t>(
      operation == (DRAG_OPERATION_MOVE | DRAG_OPERATION_COPY) ? unsigned(DRAG_OPERATION_COPY) : operation);
  // The browser wants the end point relative to the view, so the view's own place on the screen is
  // taken off: a drop at 500,300 with the view's origin at 420,250 is reported as 80,50.
  const Point origin = convertPointToScreen(Point{0, 0});
  browser->GetHost()->DragSourceEndedAt(static_cast<int>(screen_point.x - origin.x),
                                        static_cast<int>(screen_point.y - origin.y), op);
  // The end point goes first, then the notice that the system drag is over; the state is dropped
  // after both.
  browser->GetHost()->DragSourceSystemDragEnded();
  resetDragDrop();
}

void BrowserOpenGLView::resetDragDrop() {
  current_drag_op_ = DRAG_OPERATION_NONE;
  current_allowed_ops_ = DRAG_OPERATION_NONE;
  current_drag_data_ = nullptr;
  fileUTI_.clear();
}

CefMouseEvent BrowserOpenGLView::getMouseEvent(const DraggingInfo& info) const {
  const Point point = convertPointFromWindow(info.location);
  // Turns y over within the frame before scaling: in a frame 600 high, y 100 becomes 500.
  const Point backing = convertPointToBacking(Point{point.x, frame().size.height - point.y});
  const float scale = getDeviceScaleFactor();
  CefMouseEvent mouse_event;
  mouse_event.x = DeviceToLogical(static_cast<int>(backing.x), scale);
  mouse_event.y = DeviceToLogical(static_cast<int>(backing.y), scale);
  // getModifiersForEvent takes an event, so the drag's modifier flags are put into an otherwise
  // default one.
  Event keys;
  keys.modifierFlags = info.modifierFlags;
  mouse_event.modifiers = getModifiersForEvent(keys);
  return mouse_event;
}

void BrowserOpenGLView::populateDropData(CefRefPtr<CefDragData> data, const DraggingInfo& info) {
  for (const char* type : kTextTypes) {
    auto text = info.pasteboard.find(type);
    if (text != info.pasteboard.end()) {
      data->SetFragmentText(text->second);
      break;
    }
  }
  auto uris = info.pasteboard.find(kUriList);
  if (uris == info.pasteboard.end())
    return;
  for (const std::string& path : LocalPaths(uris->second)) {
    // Paths that don't exist are left out; the others go in without a display name.
    if (access(path.c_str(), F_OK) == 0)
      data->AddFile(path, CefString());
  }
}

unsigned BrowserOpenGLView::draggingEntered(const DraggingInfo& info) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return DRAG_OPERATION_NONE;
  CefRefPtr<CefDragData> drag_data;
  // Set only while a drag of the view's own is under way, so null means this one came from
  // outside.
  if (!current_drag_data_) {
    drag_data = CefDragData::Create();
    populateDropData(drag_data, info);
  } else {
    // The view's own drag has come back over it.
    drag_data = current_drag_data_->Clone();
    // The browser does not take file contents from a drag entering it. They are removed from the
    // clone only, because current_drag_data_ must still supply them to other receivers.
    drag_data->ResetFileContents();
  }
  const CefMouseEvent mouse_event = getMouseEvent(info);
  const auto mask = static_cast<cef_drag_operations_mask_t>(info.sourceOperationMask);
  browser->GetHost()->DragTargetDragEnter(drag_data, mouse_event, mask);
  browser->GetHost()->DragTargetDragOver(mouse_event, mask);
  // Set after the browser calls, so the answer on entry is copy whatever they did to it.
  current_drag_op_ = DRAG_OPERATION_COPY;
  return current_drag_op_;
}

// The answer is the operation stored at the time, not one worked out from the drag's position
// here.
unsigned BrowserOpenGLView::draggingUpdated(const DraggingInfo& info) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return DRAG_OPERATION_NONE;
  browser->GetHost()->DragTargetDragOver(getMouseEvent(info),
                                         static_cast<cef_drag_operations_mask_t>(info.sourceOperationMask));
  return current_drag_op_;
}

// Leaves current_drag_data_ alone: a drag of the view's own goes on outside it, and
// draggingEntered has to recognise it if it comes back.
void BrowserOpenGLView::draggingExited() {
  if (CefRefPtr<CefBrowser> browser = getBrowser())
    browser->GetHost()->DragTargetDragLeave();
}

// True means the drop was passed to the browser, not that the page used it. The data went over in
// draggingEntered, so only the position and modifiers are sent now.
bool BrowserOpenGLView::performDragOperation(const DraggingInfo& info) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return false;
  browser->GetHost()->DragTargetDrop(getMouseEvent(info));
  return true;
}

}  // namespace client
