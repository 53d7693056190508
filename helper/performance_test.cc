/*
 * Puts three test functions on the global object of each new script context and answers them from
 * native code. The delegate binds the functions, and a handler tells them apart by the name they
 * are called with. A run looks its test up in the shared table, executes it on the calling thread
 * while the page's script waits, and returns the elapsed milliseconds. Errors go back through the
 * exception string.
 */
#include "helper/performance_test.h"


#include "helper/performance_test_table.h"
#include "include/cef_v8.h"

namespace client {
namespace performance_test {
namespace {

const char kGetPerfTests[] = "GetPerfTests";
const char kRunPerfTest[] = "RunPerfTest";
const char kPerfTestReturnValue[] = "PerfTestReturnValue";

// Compares the whole name, case included, and returns a pointer into the static table, which the
// caller must not free; null when no entry matches.
const PerfTestEntry* FindTest(const std::string& name) {
  for (size_t i = 0; i < kPerfTestsCount; ++i) {
    if (name == kPerfTests[i].name)
      return &kPerfTests[i];
  }
  return nullptr;
}

// Builds an array of pairs in table order, the first being ["V8NullCreate", 10000], so a page can
// pass element 0 of a pair straight to RunPerfTest.
CefRefPtr<CefV8Value> TestList() {
  CefRefPtr<CefV8Value> list = CefV8Value::CreateArray(static_cast<int>(kPerfTestsCount));
  for (size_t i = 0; i < kPerfTestsCount; ++i) {
    CefRefPtr<CefV8Value> entry = CefV8Value::CreateArray(2);
    entry->SetValue(0, CefV8Value::CreateString(kPerfTests[i].name));
    entry->SetValue(1, CefV8Value::CreateUInt(kPerfTests[i].iterations));
    list->SetValue(static_cast<int>(i), entry);
  }
  return list;
}

// A value of each kind the page can ask for; null with `exception` set for
// the kinds there are none of.
CefRefPtr<CefV8Value> ValueOfKind(int kind, CefString& exception) {
  switch (kind) {
    case 0:
      return CefV8Value::CreateUndefined();
    case 1:
      return CefV8Value::CreateNull();
    case 2:
      return CefV8Value::CreateBool(true);
    case 3:
      return CefV8Value::CreateInt(1);
    case 4:
      return CefV8Value::CreateUInt(1);
    case 5:
      return CefV8Value::CreateDouble(1.234);
    case 6: {
      CefTime now;
      now.Now();
      return CefV8Value::CreateDate(now);
    }
    case 7:
      return CefV8Value::CreateString("Hello, world!");
    case 8:
      return CefV8Value::CreateObject(nullptr, nullptr);
    case 9:
      return CefV8Value::CreateArray(8);
    case 10:
      exception = "Not implemented";
      return nullptr;
    default:
      exception = "Not supported";
      return nullptr;
  }
}

class V8Handler : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    if (name == kRunPerfTest) {
      RunPerfTest(arguments, retval, exception);
    } else if (name == kGetPerfTests) {
      retval = TestList();
    } else if (name == kPerfTestReturnValue) {
      // No argument gives the integer 1, the same value as asking for kind 3.
      if (arguments.empty())
        retval = CefV8Value::CreateInt(1);
      else if (arguments.size() == 1 && arguments[0]->IsInt())
        retval = ValueOfKind(arguments[0]->GetIntValue(), exception);
    } else {
      return false;
    }
    return true;
  }

 private:
  static void RunPerfTest(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception) {
    // The count is tested first, so arguments[0] is read only when it exists.
    if (arguments.size() != 1 || !arguments[0]->IsString()) {
      exception = "Invalid function parameters";
      return;
    }
    const std::string name = arguments[0]->GetStringValue();
    const PerfTestEntry* test = FindTest(name);
    if (!test) {
      exception = "Unknown test: " + name;
      return;
    }
    // The test needs a current script context, which it has because it runs inside a call from the
    // page. The cast fits CreateInt's 32 bits, room for about 24 days of milliseconds.
    retval = CefV8Value::CreateInt(static_cast<int32_t>(test->run(test->iterations)));
  }

  IMPLEMENT_REFCOUNTING(V8Handler);
};

class RenderDelegate : public ClientAppRenderer::Delegate {
 public:
  void OnContextCreated(scoped_refptr<ClientAppRenderer>, CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                        CefRefPtr<CefV8Context> context) override {
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    // One handler serves all three functions, which is why Execute has to check the name.
    CefRefPtr<CefV8Handler> handler = new V8Handler();
    for (const char* name : {kGetPerfTests, kRunPerfTest, kPerfTestReturnValue})
      global->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_READONLY);
  }

  IMPLEMENT_REFCOUNTING(RenderDelegate);
};

}  // namespace

void CreateDelegates(ClientAppRenderer::DelegateSet& delegates) { delegates.insert(new RenderDelegate()); }

}  // namespace performance_test
}  // namespace client
