#include "platform/framework/renderer/renderer_browser.h"

#include <vector>

#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/renderer/dom_node_impl.h"
#include "platform/framework/renderer/renderer_frame.h"
#include "platform/framework/renderer/renderer_process.h"
#include "platform/framework/renderer/v8_context_stack.h"

namespace cef_internal {

RendererBrowser::RendererBrowser(RendererProcess* process, int identifier, bool is_popup)
    : thread_(process->thread()), process_(process), identifier_(identifier), is_popup_(is_popup) {}

RendererBrowser::~RendererBrowser() = default;

void RendererBrowser::Reload() {
  CefRefPtr<RendererFrame> main = OnRendererThread() ? FindFrame(0) : nullptr;
  if (main)
    main->Navigate(main->GetURL().ToString(), NAVIGATION_RELOAD);
}

bool RendererBrowser::HasDocument() {
  CefRefPtr<CefFrame> main = GetMainFrame();
  return main && !main->GetURL().empty();
}

CefRefPtr<CefFrame> RendererBrowser::GetMainFrame() { return OnRendererThread() ? FindFrame(0) : nullptr; }

CefRefPtr<CefFrame> RendererBrowser::GetFocusedFrame() {
  if (!OnRendererThread())
    return nullptr;
  CefRefPtr<RendererFrame> focused = focused_frame_id_ ? FindFrame(focused_frame_id_) : nullptr;
  return focused ? focused : FindFrame(0);
}

CefRefPtr<CefFrame> RendererBrowser::GetFrame(int64_t identifier) {
  return OnRendererThread() && identifier ? FindFrame(identifier) : nullptr;
}

void RendererBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  identifiers.clear();
  if (!OnRendererThread())
    return;
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

bool RendererBrowser::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (!OnRendererThread() || !process_ || target_process != PID_BROWSER || !message || SpeakerIsLeaving())
    return false;
  // Sent by the browser as a whole, not by one of its frames.
  ipc::MessageWriter writer(ipc::kProcessMessageToBrowser);
  writer.Int32(identifier_).Int64(0);
  ipc::WriteProcessMessage(writer, message);
  return process_->Send(writer.Take());
}

bool RendererBrowser::SpeakerIsLeaving() {
  CefRefPtr<V8ContextImpl> context = CurrentContext();
  CefRefPtr<CefFrame> frame = context && context->IsValid() ? context->GetFrame() : nullptr;
  return frame && static_cast<RendererFrame*>(frame.get())->navigating_away();
}

CefRefPtr<RendererFrame> RendererBrowser::FindFrame(int64_t frame_id) {
  if (frame_id == 0) {
    for (const auto& entry : frames_) {
      if (entry.second->IsMain())
        return entry.second;
    }
    return nullptr;
  }
  const auto it = frames_.find(frame_id);
  return it == frames_.end() ? nullptr : it->second;
}

CefRefPtr<RendererFrame> RendererBrowser::FrameForCommit(int64_t frame_id, int64_t parent_id, const std::string& name) {
  if (frame_id == 0 || !process_)
    return nullptr;
  if (CefRefPtr<RendererFrame> frame = FindFrame(frame_id))
    return frame->parent_identifier() == parent_id ? frame : nullptr;
  if (parent_id != 0 && !FindFrame(parent_id))
    return nullptr;
  // A new main frame replaces the old one and everything under it.
  if (parent_id == 0) {
    if (CefRefPtr<RendererFrame> old_main = FindFrame(0))
      RemoveFrame(old_main->GetIdentifier(), false);
  }
  CefRefPtr<RendererFrame> frame = new RendererFrame(this, frame_id, parent_id, name);
  frames_[frame_id] = frame;
  return frame;
}

void RendererBrowser::RemoveFrame(int64_t frame_id, bool keep_frame) {
  std::vector<int64_t> children;
  for (const auto& entry : frames_) {
    if (entry.second->parent_identifier() == frame_id)
      children.push_back(entry.first);
  }
  for (int64_t child : children)
    RemoveFrame(child, false);
  if (keep_frame)
    return;
  const auto it = frames_.find(frame_id);
  if (it == frames_.end())
    return;
  CefRefPtr<RendererFrame> frame = it->second;
  frames_.erase(it);
  if (focused_frame_id_ == frame_id) {
    focused_frame_id_ = 0;
    focused_element_id_.clear();
  }
  frame->Detach();
}

void RendererBrowser::FocusElement(int64_t frame_id, const std::string& element_id) {
  CefRefPtr<RendererFrame> frame = FindFrame(frame_id);
  if (!frame || !process_)
    return;
  CefRefPtr<CefDOMNode> node;
  if (!element_id.empty()) {
    const auto& elements = frame->document().elements_by_id;
    const auto element = elements.find(element_id);
    if (element == elements.end())
      return;
    node = new DomNodeImpl(element->second);
  }
  if (frame_id == focused_frame_id_ && element_id == focused_element_id_)
    return;
  focused_frame_id_ = frame_id;
  focused_element_id_ = element_id;
  CefRefPtr<V8ContextImpl> context = frame->context();
  if (context)
    PushContext(context, true);
  process_->handler()->OnFocusedNodeChanged(this, frame, node);
  if (context)
    PopContext(context.get());
}

void RendererBrowser::Destroy() {
  std::vector<int64_t> roots;
  for (const auto& entry : frames_) {
    if (entry.second->IsMain() || !frames_.count(entry.second->parent_identifier()))
      roots.push_back(entry.first);
  }
  for (int64_t root : roots)
    RemoveFrame(root, false);
  frames_.clear();
  process_ = nullptr;
}

}  // namespace cef_internal
