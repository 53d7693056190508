/*
 * Holds the timed operations and the table through which they are found by name. Each test
 * prepares what its operation needs, then hands Time a small lambda, so setup stays outside the
 * measured span. The handler, accessor and interceptor classes are minimal callbacks that keep
 * native work in the measurement small. Tests that use the current context must be called from
 * within script.
 */
#include "helper/performance_test_table.h"

#include "include/cef_v8.h"

namespace client {
namespace performance_test {
namespace {

// The milliseconds that `iterations` calls of `iteration` take.
template <class Iteration>
long long Time(uint32_t iterations, Iteration&& iteration) {
  CefTime start;
  start.Now();
  // Iteration is a template parameter, so the compiler can inline the lambda and the loop adds
  // little of its own. The result covers the whole loop: 25 for 10000 iterations means 2.5
  // microseconds apiece.
  for (uint32_t i = 0; i < iterations; ++i)
    iteration();
  CefTime end;
  end.Now();
  return start.Delta(end);
}

// A function body that does nothing but report whether it handled the call, as fixed at
// construction. True is for the tests that execute the function.
class Handler : public CefV8Handler {
 public:
  explicit Handler(bool handles) : handles_(handles) {}
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&,
               CefString&) override {
    return handles_;
  }

 private:
  const bool handles_;
  IMPLEMENT_REFCOUNTING(Handler);
};

// Does nothing and reports success, or, when it holds a value, keeps the
// value set and answers it.
class Accessor : public CefV8Accessor {
 public:
  bool Get(const CefString&, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
    // Null until the first Set, so a test that wants a value read back has to store one
    // beforehand.
    retval = value_;
    return true;
  }
  bool Set(const CefString&, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value, CefString&) override {
    // There is one slot whatever the property's name, so the latest Set replaces the value for all
    // names.
    value_ = value;
    return true;
  }

 private:
  CefRefPtr<CefV8Value> value_;
  IMPLEMENT_REFCOUNTING(Accessor);
};

// Accepts named and indexed access without storing or answering a value. The test that uses it
// only creates objects, so these methods just have to exist.
class Interceptor : public CefV8Interceptor {
 public:
  bool Get(const CefString&, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>&, CefString&) override { return true; }
  bool Get(int, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>&, CefString&) override { return true; }
  bool Set(const CefString&, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) override {
    return true;
  }
  bool Set(int, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) override { return true; }
  IMPLEMENT_REFCOUNTING(Interceptor);
};

// A constant day, 1 January 2012, so that V8DateCreate works on the same input in every run and
// reads no clock for it.
CefTime FixedDate() {
  CefTime date;
  date.year = 2012;
  date.month = 1;
  date.day_of_month = 1;
  return date;
}

long long V8NullCreate(uint32_t n) {
  // The returned reference is dropped at once, so the time covers releasing the value as well as
  // creating it. The other creation tests work the same way.
  return Time(n, [] { CefV8Value::CreateNull(); });
}

long long V8BoolCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateBool(true); });
}

long long V8IntCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateInt(-5); });
}

long long V8UIntCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateUInt(10); });
}

long long V8DoubleCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateDouble(12.432); });
}

long long V8DateCreate(uint32_t n) {
  const CefTime date = FixedDate();
  return Time(n, [&] { CefV8Value::CreateDate(date); });
}

long long V8StringCreate(uint32_t n) {
  // Converted from the literal once, here, so the loop times the script string and not the
  // conversion.
  const CefString text = "test string";
  return Time(n, [&] { CefV8Value::CreateString(text); });
}

long long V8ArrayCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateArray(1); });
}

long long V8ArraySetValue(uint32_t n) {
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
  // Index 0 is overwritten again and again, so the array stays at length 1 and its growth is not
  // measured.
  return Time(n, [&] { array->SetValue(0, value); });
}

long long V8ArrayGetValue(uint32_t n) {
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
  // Fills the slot first, so the timed reads find a value and not a hole.
  array->SetValue(0, CefV8Value::CreateBool(true));
  return Time(n, [&] { array->GetValue(0); });
}

long long V8FunctionCreate(uint32_t n) {
  CefRefPtr<CefV8Handler> handler = new Handler(false);
  // The handler is shared by all the functions created, and its answer of false plays no part
  // since none is called. The literal "name" becomes a CefString in each iteration, and that
  // conversion is part of the time.
  return Time(n, [&] { CefV8Value::CreateFunction("name", handler); });
}

long long V8FunctionExecute(uint32_t n) {
  // The handler answers true so that each timed call counts as handled.
  CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction("name", new Handler(true));
  CefRefPtr<CefV8Value> receiver = CefV8Context::GetCurrentContext()->GetGlobal();
  const CefV8ValueList arguments;
  return Time(n, [&] { function->ExecuteFunction(receiver, arguments); });
}

long long V8FunctionExecuteWithContext(uint32_t n) {
  CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction("name", new Handler(true));
  // The context passed is the one already current, so set beside V8FunctionExecute this shows what
  // naming the context explicitly costs.
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefV8Value> receiver = context->GetGlobal();
  const CefV8ValueList arguments;
  return Time(n, [&] { function->ExecuteFunctionWithContext(context, receiver, arguments); });
}

long long V8ObjectCreate(uint32_t n) {
  return Time(n, [] { CefV8Value::CreateObject(nullptr, nullptr); });
}

long long V8ObjectCreateWithAccessor(uint32_t n) {
  // Made before the timing, so the loop measures attaching an accessor and not allocating one.
  CefRefPtr<CefV8Accessor> accessor = new Accessor();
  return Time(n, [&] { CefV8Value::CreateObject(accessor, nullptr); });
}

long long V8ObjectCreateWithInterceptor(uint32_t n) {
  CefRefPtr<CefV8Interceptor> interceptor = new Interceptor();
  return Time(n, [&] { CefV8Value::CreateObject(nullptr, interceptor); });
}

long long V8ObjectSetValue(uint32_t n) {
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  // Creates the property ahead of the loop, so all the timed calls overwrite it and the first is
  // no different from the rest.
  object->SetValue("name", value, V8_PROPERTY_ATTRIBUTE_NONE);
  return Time(n, [&] { object->SetValue("name", value, V8_PROPERTY_ATTRIBUTE_NONE); });
}

long long V8ObjectGetValue(uint32_t n) {
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  object->SetValue("name", CefV8Value::CreateBool(true), V8_PROPERTY_ATTRIBUTE_NONE);
  return Time(n, [&] { object->GetValue("name"); });
}

long long V8ObjectSetValueWithAccessor(uint32_t n) {
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(new Accessor(), nullptr);
  // This overload binds the name to the object's accessor. It has to come before the loop, so that
  // the timed assignments go through Accessor::Set and not to a plain property.
  object->SetValue("name", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE);
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  return Time(n, [&] { object->SetValue("name", value, V8_PROPERTY_ATTRIBUTE_NONE); });
}

long long V8ObjectGetValueWithAccessor(uint32_t n) {
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(new Accessor(), nullptr);
  object->SetValue("name", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE);
  // Goes through the accessor bound on the line above and leaves the value in it, so the timed
  // reads are answered with true and not null. The two calls must keep this order.
  object->SetValue("name", CefV8Value::CreateBool(true), V8_PROPERTY_ATTRIBUTE_NONE);
  return Time(n, [&] { object->GetValue("name"); });
}

long long V8ContextEnterExit(uint32_t n) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  return Time(n, [&] {
    // Enter and Exit are paired within one iteration, so the context stack is as deep after the
    // test as before it.
    context->Enter();
    context->Exit();
  });
}

long long V8ContextEval(uint32_t n) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  // Inside a function of its own, so the page's globals stay as they are.
  const CefString code = "(function () { var i = 0; })();";
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  return Time(n, [&] { context->Eval(code, CefString(), 0, retval, exception); });
}

}  // namespace

// The names are what pages pass to RunPerfTest. Keep them unique, as the lookup stops at the first
// match; the order here is the order GetPerfTests reports.
const PerfTestEntry kPerfTests[] = {
    {"V8NullCreate", V8NullCreate, kDefaultIterations},
    {"V8BoolCreate", V8BoolCreate, kDefaultIterations},
    {"V8IntCreate", V8IntCreate, kDefaultIterations},
    {"V8UIntCreate", V8UIntCreate, kDefaultIterations},
    {"V8DoubleCreate", V8DoubleCreate, kDefaultIterations},
    {"V8DateCreate", V8DateCreate, kDefaultIterations},
    {"V8StringCreate", V8StringCreate, kDefaultIterations},
    {"V8ArrayCreate", V8ArrayCreate, kDefaultIterations},
    {"V8ArraySetValue", V8ArraySetValue, kDefaultIterations},
    {"V8ArrayGetValue", V8ArrayGetValue, kDefaultIterations},
    {"V8FunctionCreate", V8FunctionCreate, kDefaultIterations},
    {"V8FunctionExecute", V8FunctionExecute, kDefaultIterations},
    {"V8FunctionExecuteWithContext", V8FunctionExecuteWithContext, kDefaultIterations},
    {"V8ObjectCreate", V8ObjectCreate, kDefaultIterations},
    {"V8ObjectCreateWithAccessor", V8ObjectCreateWithAccessor, kDefaultIterations},
    {"V8ObjectCreateWithInterceptor", V8ObjectCreateWithInterceptor, kDefaultIterations},
    {"V8ObjectSetValue", V8ObjectSetValue, kDefaultIterations},
    {"V8ObjectGetValue", V8ObjectGetValue, kDefaultIterations},
    {"V8ObjectSetValueWithAccessor", V8ObjectSetValueWithAccessor, kDefaultIterations},
    {"V8ObjectGetValueWithAccessor", V8ObjectGetValueWithAccessor, kDefaultIterations},
    {"V8ContextEnterExit", V8ContextEnterExit, kDefaultIterations},
    {"V8ContextEval", V8ContextEval, kDefaultIterations},
};

// Computed beside the array because the header declares it without a size, so sizeof cannot be
// used on it elsewhere. It follows the table by itself, now 22.
const size_t kPerfTestsCount = sizeof(kPerfTests) / sizeof(kPerfTests[0]);

}  // namespace performance_test
}  // namespace client
