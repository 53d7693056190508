// The V8-style value API over real JavaScriptCore contexts of WebKit's
// frames: the checks the renderer runs (v8_api_test.cc asks for them).
#include <gtest/gtest.h>

#include <algorithm>

#include "include/cef_task.h"
#include "include/cef_v8.h"
#include "tests/platform/renderer/renderer_case.h"

namespace {

CefRefPtr<CefV8Value> Eval(CefRefPtr<CefV8Context> context, const std::string& code) {
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  EXPECT_TRUE(context->Eval(code, "http://test/eval.js", 1, result, exception))
      << code << ": " << (exception ? exception->GetMessage().ToString() : "");
  return result ? result : CefV8Value::CreateUndefined();
}

// Calls back into native code from the page and records what it saw.
class Recorder : public CefV8Handler {
 public:
  // The function's name picks the outcome: "thrower" sets the exception text, "echo" hands back
  // its first argument and "unhandled" returns false. Any other name, or echo without arguments,
  // returns true and leaves retval unset. The receiver and context are overwritten on each call,
  // so they describe the latest one, while calls keeps the whole sequence.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    // A call echo('back', 2, 3) is kept as "echo/3".
    calls.push_back(name.ToString() + "/" + std::to_string(arguments.size()));
    receiver = object;
    current = CefV8Context::GetCurrentContext();
    if (name == "thrower")
      exception = "native says no";
    else if (name == "echo" && !arguments.empty())
      retval = arguments[0];
    else if (name == "unhandled")
      return false;
    return true;
  }

  std::vector<std::string> calls;
  CefRefPtr<CefV8Value> receiver;
  CefRefPtr<CefV8Context> current;

  IMPLEMENT_REFCOUNTING(Recorder);
};

}  // namespace

// Each row of the table pairs a value with the answers expected from its type checks, so one loop
// covers all kinds. The typed getters are checked afterwards by row number.
RENDERER_CASE(ValuesOfEveryKind) {
  (void)context;
  struct Kind {
    const char* name;
    CefRefPtr<CefV8Value> value;
    // The order of these flags is the order of the 1s and 0s in the rows below, so a new flag
    // needs a column in each row at the same place.
    bool undefined, null, boolean, integer, uinteger, number, date, string, object, array, function;
  };
  CefTime time;
  time.year = 2012, time.month = 1, time.day_of_month = 1;
  // Some kinds answer to more than one check. Both integers are also doubles, and dates, arrays
  // and functions are also objects. -5 is an int but no uint, while 4000000000 is above the int
  // limit of 2147483647 and so only a uint.
  const Kind kinds[] = {
      {"undefined", CefV8Value::CreateUndefined(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"null", CefV8Value::CreateNull(), 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"bool", CefV8Value::CreateBool(true), 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"int", CefV8Value::CreateInt(-5), 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0},
      {"uint", CefV8Value::CreateUInt(4000000000u), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0},
      {"double", CefV8Value::CreateDouble(12.432), 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"date", CefV8Value::CreateDate(time), 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0},
      {"string", CefV8Value::CreateString("test string"), 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
      {"object", CefV8Value::CreateObject(nullptr, nullptr), 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"array", CefV8Value::CreateArray(3), 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
      {"function", CefV8Value::CreateFunction("f", new Recorder()), 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},
  };
  for (const Kind& k : kinds) {
    // Stops the case on a null value, because the checks after it dereference the pointer.
    ASSERT_TRUE(k.value) << k.name;
    EXPECT_TRUE(k.value->IsValid()) << k.name;
    EXPECT_EQ(k.value->IsUndefined(), k.undefined) << k.name;
    EXPECT_EQ(k.value->IsNull(), k.null) << k.name;
    EXPECT_EQ(k.value->IsBool(), k.boolean) << k.name;
    EXPECT_EQ(k.value->IsInt(), k.integer) << k.name;
    EXPECT_EQ(k.value->IsUInt(), k.uinteger) << k.name;
    EXPECT_EQ(k.value->IsDouble(), k.number) << k.name;
    EXPECT_EQ(k.value->IsDate(), k.date) << k.name;
    EXPECT_EQ(k.value->IsString(), k.string) << k.name;
    EXPECT_EQ(k.value->IsObject(), k.object) << k.name;
    EXPECT_EQ(k.value->IsArray(), k.array) << k.name;
    EXPECT_EQ(k.value->IsFunction(), k.function) << k.name;
  }
  // These indexes count rows of the table from 0, so a row added in the middle shifts the ones
  // after it.
  EXPECT_TRUE(kinds[2].value->GetBoolValue());
  EXPECT_EQ(kinds[3].value->GetIntValue(), -5);
  EXPECT_EQ(kinds[4].value->GetUIntValue(), 4000000000u);
  EXPECT_DOUBLE_EQ(kinds[5].value->GetDoubleValue(), 12.432);
  // The getters don't convert between kinds here: 12.432 asked for as an int gives 0, not 12, and
  // so does the string further down.
  EXPECT_EQ(kinds[5].value->GetIntValue(), 0);
  EXPECT_EQ(kinds[6].value->GetDateValue().GetTimeT(), time.GetTimeT());
  EXPECT_EQ(kinds[7].value->GetStringValue().ToString(), "test string");
  EXPECT_EQ(kinds[7].value->GetIntValue(), 0);
  EXPECT_EQ(kinds[9].value->GetArrayLength(), 3);
  EXPECT_EQ(kinds[10].value->GetFunctionName().ToString(), "f");
}

// Sets one property per attribute from native code, then tries them from the page's script and
// again through the native calls.
RENDERER_CASE(PropertyAttributes) {
  CefRefPtr<CefV8Value> window = context->GetGlobal();
  window->SetValue("plain", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_NONE);
  window->SetValue("fixed", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_READONLY);
  window->SetValue("hidden", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_DONTENUM);
  window->SetValue("kept", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_DONTDELETE);
  // Non-strict script ignores a write to a read-only property and a refused delete, where strict
  // code would throw. So plain becomes 2, fixed stays 1, hidden is deleted and kept survives with
  // 1.
  CefRefPtr<CefV8Value> seen = Eval(context,
                                    "plain = 2; fixed = 2; delete kept; delete hidden;"
                                    "[plain, fixed, Object.keys(window).indexOf('hidden'), typeof hidden, kept]"
                                    ".join(',')");
  EXPECT_EQ(seen->GetStringValue().ToString(), "2,1,-1,undefined,1");
  // The native delete obeys DONTDELETE as the script's does, and reports the refusal by returning
  // false.
  EXPECT_FALSE(window->DeleteValue("kept"));
  EXPECT_TRUE(window->DeleteValue("plain"));
  EXPECT_FALSE(window->HasValue("plain"));
  std::vector<CefString> keys;
  EXPECT_TRUE(window->GetKeys(keys));
  // Read-only properties still enumerate, so fixed has to be among the keys.
  EXPECT_NE(std::find(keys.begin(), keys.end(), CefString("fixed")), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), CefString("hidden")), keys.end());
}

RENDERER_CASE(ArraysAndObjects) {
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
  EXPECT_TRUE(array->SetValue(0, CefV8Value::CreateBool(true)));
  // Writing index 2 of an array of length 1 grows it to 3 and leaves a hole at index 1. HasValue
  // tells the hole from a stored value, while GetValue answers it with an undefined value, not a
  // null pointer.
  EXPECT_TRUE(array->SetValue(2, CefV8Value::CreateString("x")));
  EXPECT_EQ(array->GetArrayLength(), 3);
  EXPECT_TRUE(array->GetValue(0)->GetBoolValue());
  EXPECT_TRUE(array->HasValue(2));
  EXPECT_FALSE(array->HasValue(1));
  EXPECT_TRUE(array->GetValue(1)->IsUndefined());
  // A negative index is refused with false.
  EXPECT_FALSE(array->SetValue(-1, CefV8Value::CreateNull()));

  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  EXPECT_TRUE(object->SetValue("name", CefV8Value::CreateBool(true), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(object->GetValue("name")->GetBoolValue());
  context->GetGlobal()->SetValue("made", object, V8_PROPERTY_ATTRIBUTE_NONE);
  EXPECT_EQ(Eval(context, "JSON.stringify(made)")->GetStringValue().ToString(), "{\"name\":true}");
  // The page hands back the very object native code made, so identity holds across the trip
  // through the global object.
  EXPECT_TRUE(Eval(context, "made")->IsSame(object));
  // A number can't hold properties: setting one returns false and reading one gives a null
  // pointer, unlike the hole in the array above.
  EXPECT_FALSE(CefV8Value::CreateInt(1)->SetValue("x", CefV8Value::CreateNull(), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_FALSE(CefV8Value::CreateInt(1)->GetValue("x"));
}

RENDERER_CASE(NativeFunctions) {
  CefRefPtr<Recorder> recorder = new Recorder();
  CefRefPtr<CefV8Value> window = context->GetGlobal();
  // The three functions share one handler, which tells them apart by the name passed to Execute.
  for (const char* name : {"echo", "thrower", "unhandled"})
    window->SetValue(name, CefV8Value::CreateFunction(name, recorder), V8_PROPERTY_ATTRIBUTE_NONE);
  EXPECT_EQ(Eval(context, "echo('back', 2, 3)")->GetStringValue().ToString(), "back");
  EXPECT_EQ(recorder->calls.back(), "echo/3");
  EXPECT_TRUE(recorder->current->IsSame(context));
  // A bare call has no receiver of its own, so the handler sees the global object.
  EXPECT_TRUE(recorder->receiver->IsSame(window));
  // The function is reached through the property f, yet Execute must still get the name "echo" it
  // was created with, or it would not return the argument. The strict comparison shows that the
  // object comes back as itself and not as a copy.
  EXPECT_EQ(Eval(context, "var o = {f: echo}; o.f(o) === o")->GetBoolValue(), true);
  // A handler that returns false makes the call give undefined and throws nothing. The functions
  // otherwise behave as ordinary ones, with a name, the Function prototype and a working call().
  EXPECT_EQ(Eval(context,
                 "typeof unhandled() + ' ' + echo.name + ' ' + (echo instanceof Function) + ' ' + "
                 "echo.call(null, 7)")
                ->GetStringValue()
                .ToString(),
            "undefined echo true 7");
  // The exception text turns into a real Error in the page. Its message is the bare text, without
  // the "Uncaught" that GetException puts in front.
  EXPECT_EQ(Eval(context, "try { thrower(); 'no' } catch (e) { e instanceof Error ? e.message : 'odd' }")
                ->GetStringValue()
                .ToString(),
            "native says no");
  EXPECT_EQ(window->GetValue("echo")->GetFunctionHandler().get(), recorder.get());
}

RENDERER_CASE(ExecuteFunction) {
  // The parentheses make the function an expression, so that it is the result of the script. The
  // same goes for the object below, whose braces would otherwise open a block.
  CefRefPtr<CefV8Value> add = Eval(context, "(function (a, b) { return this.base + a + b; })");
  CefRefPtr<CefV8Value> receiver = Eval(context, "({base: 100})");
  CefRefPtr<CefV8Value> sum = add->ExecuteFunction(receiver, {CefV8Value::CreateInt(1), CefV8Value::CreateInt(2)});
  ASSERT_TRUE(sum);
  // The receiver arrives as this: 100 + 1 + 2 = 103.
  EXPECT_EQ(sum->GetIntValue(), 103);

  CefRefPtr<CefV8Value> thrower = Eval(context, "(function () { throw new RangeError('too far'); })");
  // A call that throws returns a null pointer, and the exception is kept on the function value
  // that was called. It stays there until ClearException.
  EXPECT_FALSE(thrower->ExecuteFunctionWithContext(context, nullptr, {}));
  ASSERT_TRUE(thrower->HasException());
  EXPECT_EQ(thrower->GetException()->GetMessage().ToString(), "Uncaught RangeError: too far");
  EXPECT_TRUE(thrower->ClearException());
  EXPECT_FALSE(thrower->HasException());
  // Calling a value that is no function fails with a null pointer too.
  EXPECT_FALSE(CefV8Value::CreateInt(3)->ExecuteFunction(nullptr, {}));
}

namespace {

// Backs all the properties declared on its object with one stored value, whatever their names. A
// write to one of them is therefore visible through the others, which the Accessors case uses to
// detect a write that should not arrive.
class NameStore : public CefV8Accessor {
 public:
  bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval,
           CefString& exception) override {
    // Setting the exception and returning true makes the read throw, with this text as the
    // message.
    if (name == "broken") {
      exception = "cannot read broken";
      return true;
    }
    // Until the first Set there is nothing stored, and reads give "unset".
    retval = stored ? stored : CefV8Value::CreateString("unset");
    return true;
  }
  bool Set(const CefString&, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value, CefString&) override {
    stored = value;
    return true;
  }
  CefRefPtr<CefV8Value> stored;

  IMPLEMENT_REFCOUNTING(NameStore);
};

// Sits in front of an object's own properties. For each access it either answers itself or lets
// the access go on to the object, and it logs the writes it sees.
class Shadow : public CefV8Interceptor {
 public:
  // For names other than these two retval stays empty, and the lookup goes on to the object
  // itself. That is how shadow.stored still reads 'b'.
  bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval,
           CefString& exception) override {
    if (name == "secret")
      retval = CefV8Value::CreateString("intercepted");
    else if (name == "forbidden")
      exception = "no access";
    return true;
  }
  // Answers any index with ten times its number, so shadow[3] reads 30 although nothing was stored
  // there.
  bool Get(int index, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
    retval = CefV8Value::CreateInt(index * 10);
    return true;
  }
  // The write is logged in any case. Returning true ends it here, so "swallowed" never reaches the
  // object; returning false lets other names be stored as usual.
  bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value, CefString&) override {
    sets.push_back(name.ToString() + "=" + value->GetStringValue().ToString());
    return name == "swallowed";
  }
  // Takes over indexed writes completely and logs only the index: shadow[4] = 1 becomes "[4]".
  bool Set(int index, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) override {
    sets.push_back("[" + std::to_string(index) + "]");
    return true;
  }
  std::vector<std::string> sets;

  IMPLEMENT_REFCOUNTING(Shadow);
};

}  // namespace

RENDERER_CASE(Accessors) {
  CefRefPtr<NameStore> store = new NameStore();
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(store, nullptr);
  EXPECT_TRUE(object->SetValue("name", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(object->SetValue("fixed", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_READONLY));
  EXPECT_TRUE(object->SetValue("broken", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  // Declaring a property by access control needs an accessor to serve it, so an object created
  // without one refuses.
  EXPECT_FALSE(CefV8Value::CreateObject(nullptr, nullptr)
                   ->SetValue("name", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  context->GetGlobal()->SetValue("store", object, V8_PROPERTY_ATTRIBUTE_NONE);
  // The first read finds nothing stored and gives "unset", then 'kept' goes through Set. The write
  // to the read-only property must not reach the store: all names share one value, so store.name
  // would read 'lost' if it did.
  EXPECT_EQ(Eval(context,
                 "var before = store.name; store.name = 'kept'; store.fixed = 'lost';"
                 "[before, store.name].join(',')")
                ->GetStringValue()
                .ToString(),
            "unset,kept");
  EXPECT_EQ(store->stored->GetStringValue().ToString(), "kept");
  EXPECT_TRUE(object->SetValue("name", CefV8Value::CreateBool(true), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(object->GetValue("name")->GetBoolValue());
  // A read that throws gives a null pointer and leaves the exception on the object, in the same
  // way as a failed call leaves it on the function.
  EXPECT_FALSE(object->GetValue("broken"));
  ASSERT_TRUE(object->HasException());
  EXPECT_EQ(object->GetException()->GetMessage().ToString(), "Uncaught Error: cannot read broken");
}

RENDERER_CASE(Interceptors) {
  CefRefPtr<Shadow> shadow = new Shadow();
  context->GetGlobal()->SetValue("shadow", CefV8Value::CreateObject(nullptr, shadow), V8_PROPERTY_ATTRIBUTE_NONE);
  // The first two reads are answered by the interceptor, 3 * 10 giving 30. The write to stored
  // fell through and can be read back, while the one to swallowed left nothing behind.
  EXPECT_EQ(Eval(context,
                 "shadow.swallowed = 'a'; shadow.stored = 'b'; shadow[4] = 1;"
                 "[shadow.secret, shadow[3], shadow.stored, typeof shadow.swallowed].join(',')")
                ->GetStringValue()
                .ToString(),
            "intercepted,30,b,undefined");
  // Writes are reported in script order, including the one that was passed on to the object.
  EXPECT_EQ(shadow->sets, (std::vector<std::string>{"swallowed=a", "stored=b", "[4]"}));
  EXPECT_EQ(Eval(context, "try { shadow.forbidden; 'read' } catch (e) { e.message }")->GetStringValue().ToString(),
            "no access");
}

RENDERER_CASE(UserData) {
  CefRefPtr<Recorder> data = new Recorder();
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  EXPECT_TRUE(object->SetUserData(data));
  context->GetGlobal()->SetValue("held", object, V8_PROPERTY_ATTRIBUTE_NONE);
  // Reads the object back through the page's global, so the data must belong to the object and not
  // to one native handle. The cast is there because GetUserData returns the base type.
  EXPECT_EQ(context->GetGlobal()->GetValue("held")->GetUserData().get(), static_cast<CefBaseRefCounted*>(data.get()));
  // Objects the script made take no user data: the set returns false and the get gives null.
  EXPECT_FALSE(Eval(context, "({})")->SetUserData(data));
  EXPECT_FALSE(Eval(context, "({})")->GetUserData());
}

RENDERER_CASE(EvalResultsAndExceptions) {
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  // The result is that of the last expression statement, 0 + 40 + 2 = 42.
  EXPECT_TRUE(context->Eval("var i = 0; i + 40 + 2", CefString(), 0, result, exception));
  EXPECT_EQ(result->GetIntValue(), 42);
  // The first line is numbered 10 as asked. The code opens with a line break, so the failing call
  // is on its third line, 12. The source line is reported with its indentation.
  EXPECT_FALSE(context->Eval("\nvar ok = 1;\n  undefinedFunction();", "http://test/x.js", 10, result, exception));
  ASSERT_TRUE(exception);
  // The text after "Uncaught" is JavaScriptCore's own wording, which differs from what V8 says for
  // the same error.
  EXPECT_EQ(exception->GetMessage().ToString(), "Uncaught ReferenceError: Can't find variable: undefinedFunction");
  EXPECT_EQ(exception->GetScriptResourceName().ToString(), "http://test/x.js");
  EXPECT_EQ(exception->GetLineNumber(), 12);
  EXPECT_EQ(exception->GetSourceLine().ToString(), "  undefinedFunction();");
}

// The case starts with its context already entered, as the first checks confirm. One more Enter
// therefore needs two Exits before no context is current.
RENDERER_CASE(EnterAndExit) {
  EXPECT_TRUE(CefV8Context::InContext());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(context));
  EXPECT_TRUE(CefV8Context::GetEnteredContext()->IsSame(context));
  EXPECT_TRUE(context->GetFrame()->IsMain());
  EXPECT_TRUE(context->Enter());
  EXPECT_TRUE(context->Exit());
  EXPECT_TRUE(context->Exit());
  EXPECT_FALSE(CefV8Context::InContext());
  // Outside a context neither values nor stack traces can be made, and both calls return null.
  EXPECT_FALSE(CefV8Value::CreateInt(1));
  EXPECT_FALSE(CefV8StackTrace::GetCurrent(5));
  // Enters again to leave the context as the case found it.
  EXPECT_TRUE(context->Enter());
}

RENDERER_CASE(StackTraces) {
  class Tracer : public CefV8Handler {
   public:
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&,
                 CefString&) override {
      // The trace has to be taken inside the call, while the script's frames are still on the
      // stack. It is kept for the checks that run after the script has ended.
      trace = CefV8StackTrace::GetCurrent(10);
      return true;
    }
    CefRefPtr<CefV8StackTrace> trace;
    IMPLEMENT_REFCOUNTING(Tracer);
  };
  CefRefPtr<Tracer> tracer = new Tracer();
  context->GetGlobal()->SetValue("trace", CefV8Value::CreateFunction("trace", tracer), V8_PROPERTY_ATTRIBUTE_NONE);
  // The line breaks put each function on a line of its own, so that the line numbers tell the
  // frames apart.
  Eval(context, "function inner() { trace(); }\nfunction outer() { inner(); }\nouter();");
  ASSERT_TRUE(tracer->trace);
  ASSERT_EQ(tracer->trace->GetFrameCount(), 3);
  const std::pair<const char*, int> expected[] = {{"inner", 1}, {"outer", 2}, {"", 3}};
  for (int i = 0; i < 3; ++i) {
    CefRefPtr<CefV8StackFrame> frame = tracer->trace->GetFrame(i);
    EXPECT_EQ(frame->GetFunctionName().ToString(), expected[i].first);
    EXPECT_EQ(frame->GetLineNumber(), expected[i].second);
    EXPECT_EQ(frame->GetScriptName().ToString(), "http://test/eval.js");
  }
}

namespace {

// What KeepAValue keeps for ValuesOfTheOldDocumentAreInvalid to look at.
CefRefPtr<CefV8Value> g_kept;
CefRefPtr<CefV8Context> g_kept_context;

}  // namespace

// First half of a pair. The references stay in globals because the second half runs as a separate
// case, after the page has been replaced.
RENDERER_CASE(KeepAValue) {
  g_kept = Eval(context, "({a: 1})");
  g_kept_context = context;
  EXPECT_TRUE(g_kept->IsValid());
}

RENDERER_CASE(ValuesOfTheOldDocumentAreInvalid) {
  // Both are null unless KeepAValue ran earlier in the same process.
  ASSERT_TRUE(g_kept && g_kept_context);
  EXPECT_FALSE(g_kept_context->IsSame(context));
  EXPECT_FALSE(g_kept_context->IsValid());
  EXPECT_FALSE(g_kept->IsValid());
  // Once its context is gone, even the type check of a former object answers false, and reading a
  // property gives null.
  EXPECT_FALSE(g_kept->IsObject());
  EXPECT_FALSE(g_kept->GetValue("a"));
  EXPECT_FALSE(g_kept_context->Enter());
  // Drops the references here, so that they don't last until the process exits.
  g_kept = nullptr;
  g_kept_context = nullptr;
}

// Cases run on the thread that counts as the renderer's, not on the browser's UI thread.
RENDERER_CASE(RendererThread) {
  (void)context;
  EXPECT_TRUE(CefCurrentlyOn(TID_RENDERER));
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));
}
