/*
 * Connects pages in this renderer with the browser process. When WebKit is ready a message router
 * is made, each new script context is registered with it, and incoming process messages are
 * offered to it. Pages of allowed origins also get two native functions on their window object.
 * Apart from the router, focus changes are watched, and the browser process is told when focus
 * enters or leaves an editable node.
 */
#include "helper/client_renderer.h"

#include "helper/function_v8_handler.h"
#include "include/cef_crash_util.h"
#include "include/wrapper/cef_message_router.h"

namespace client {
namespace renderer {
namespace {

// The receiver in the browser process can tell this message only by its name, so both sides have
// to use the same text.
const char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";

class ClientRenderDelegate : public ClientAppRenderer::Delegate {
 public:
  ClientRenderDelegate() = default;

  void OnRenderThreadCreated(scoped_refptr<ClientAppRenderer>, CefRefPtr<CefListValue>) override {
    // Crash keys are set only when crash reporting is on for this process.
    if (!CefCrashReportingEnabled())
      return;
    CefSetCrashKeyValue("testkey1", "value1_renderer");
    CefSetCrashKeyValue("testkey2", "value2_renderer");
    CefSetCrashKeyValue("testkey3", "value3_renderer");
  }

  void OnWebKitInitialized(scoped_refptr<ClientAppRenderer>) override {
    // The context and message calls below use the router without a null test, so it must exist
    // before the first of them. Its configuration has to agree with that of the router in the
    // browser process, or queries find no partner.
    renderer_router_ = CefMessageRouterRendererSide::Create(CefMessageRouterConfig());
  }

  void OnContextCreated(scoped_refptr<ClientAppRenderer>,
                        CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    // The machine's identity is for the local application and the test
    // pages only, the same origins that may query.
    if (CefMessageRouterConfig().AllowsOrigin(frame->GetURL())) {
      CefRefPtr<CefV8Value> window = context->GetGlobal();
      // One handler serves both functions; the framework passes it the name of the function
      // called.
      CefRefPtr<CefV8Handler> handler = new FunctionV8Handler();
      for (const char* name : {"GetHardID", "GetHardName"})
        window->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
    }
    // Outside the origin test on purpose: the router is told of every context, and of its release
    // later on.
    renderer_router_->OnContextCreated(browser, frame, context);
  }

  void OnContextReleased(scoped_refptr<ClientAppRenderer>,
                         CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    // Lets the router cancel the queries still pending for this context.
    renderer_router_->OnContextReleased(browser, frame, context);
  }

  // The state is the process's, whichever browser the focus moves in.
  void OnFocusedNodeChanged(scoped_refptr<ClientAppRenderer>,
                            CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame>,
                            CefRefPtr<CefDOMNode> node) override {
    // No focused node counts as not editable.
    const bool editable = node && node->IsEditable();
    // Only a change is reported: moving from one text field to another sends nothing, moving from
    // a field to a button sends false once.
    if (editable == editable_focused_)
      return;
    editable_focused_ = editable;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kFocusedNodeChangedMessage);
    message->GetArgumentList()->SetBool(0, editable);
    browser->SendProcessMessage(PID_BROWSER, message);
  }

  bool OnProcessMessageReceived(scoped_refptr<ClientAppRenderer>,
                                CefRefPtr<CefBrowser> browser,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    return renderer_router_->OnProcessMessageReceived(browser, source_process, message);
  }

 private:
  // Starts as false, so the first report is sent when an editable node gains focus.
  bool editable_focused_ = false;
  CefRefPtr<CefMessageRouterRendererSide> renderer_router_;

  IMPLEMENT_REFCOUNTING(ClientRenderDelegate);
};

}  // namespace

// The set's reference is the only owner. A second call would add a second delegate, because the
// set compares addresses.
void CreateDelegates(ClientAppRenderer::DelegateSet& delegates) { delegates.insert(new ClientRenderDelegate()); }

}  // namespace renderer
}  // namespace client
