// Script contexts and values of a renderer process. Every object here belongs
// to the renderer's main thread and is used only there: inside a
// CefRenderProcessHandler, CefV8Handler, CefV8Accessor or CefV8Interceptor
// callback, or between Enter() and Exit() of a kept context. Values are bound
// to the context they were made in; once that context is released they turn
// invalid (IsValid() false) and every operation on them fails.
#pragma once

#include <cstdint>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_string.h"
#include "include/internal/cef_time.h"

// Accessor-backed properties; the rights apply to the property itself.
enum cef_v8_accesscontrol_t {
  V8_ACCESS_CONTROL_DEFAULT = 0,
  V8_ACCESS_CONTROL_ALL_CAN_READ = 1,
  V8_ACCESS_CONTROL_ALL_CAN_WRITE = 1 << 1,
  V8_ACCESS_CONTROL_PROHIBITS_OVERWRITING = 1 << 2,
};

// Attributes of a property set from native code; they combine bitwise.
enum cef_v8_propertyattribute_t {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};

class CefV8Exception;
class CefV8Handler;
class CefV8StackFrame;
class CefV8Value;

using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;

// The script context of one frame's document.
class CefV8Context : public virtual CefBaseRefCounted {
 public:
  // The context of the script or native function running now; null outside
  // any context.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  // The context most recently entered: by the renderer to run a document's
  // script or a callback, or by Enter().
  static CefRefPtr<CefV8Context> GetEnteredContext();
  static bool InContext();

  // False once the frame's document is gone.
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  // The window object.
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  // Makes this the current and entered context until the matching Exit().
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  // Runs `code` in this context. True with `retval` set on success; false
  // with `exception` set when the code threw.
  virtual bool Eval(const CefString& code,
                    const CefString& script_url,
                    int start_line,
                    CefRefPtr<CefV8Value>& retval,
                    CefRefPtr<CefV8Exception>& exception) = 0;
};

// Native code behind a function value.
class CefV8Handler : public virtual CefBaseRefCounted {
 public:
  // `name` is the function's name, `object` the receiver (`this`). Set
  // `retval` to return a value or `exception` to throw an Error with that
  // message. Return false when the call is not handled (it then returns
  // undefined).
  virtual bool Execute(const CefString& name,
                       CefRefPtr<CefV8Value> object,
                       const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval,
                       CefString& exception) = 0;
};

// Native get and set of the properties declared on an object with
// CefV8Value::SetValue(key, AccessControl, PropertyAttribute).
class CefV8Accessor : public virtual CefBaseRefCounted {
 public:
  // Return true when handled; set `retval` to the value or `exception` to
  // throw.
  virtual bool Get(const CefString& name,
                   const CefRefPtr<CefV8Value> object,
                   CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name,
                   const CefRefPtr<CefV8Value> object,
                   const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
};

// Sees every named and indexed property access of the object it was made
// with. A Get that sets neither `retval` nor `exception` leaves the access to
// the object's own properties; a Set that returns true keeps the value from
// being stored. Setting `exception` throws.
class CefV8Interceptor : public virtual CefBaseRefCounted {
 public:
  virtual bool Get(const CefString& name,
                   const CefRefPtr<CefV8Value> object,
                   CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Get(int index,
                   const CefRefPtr<CefV8Value> object,
                   CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name,
                   const CefRefPtr<CefV8Value> object,
                   const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
  virtual bool Set(int index,
                   const CefRefPtr<CefV8Value> object,
                   const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
};

// A script exception, as caught.
class CefV8Exception : public virtual CefBaseRefCounted {
 public:
  // "Uncaught " and the thrown value as text, e.g. "Uncaught Error: boom".
  virtual CefString GetMessage() = 0;
  // The text of the line that threw, when the exception carries one.
  virtual CefString GetSourceLine() = 0;
  virtual CefString GetScriptResourceName() = 0;
  // 1-based; 0 when unknown.
  virtual int GetLineNumber() = 0;
  // 0-based columns of the throwing expression on its line.
  virtual int GetStartColumn() = 0;
  virtual int GetEndColumn() = 0;
};

// The script call stack at one moment, innermost frame first.
class CefV8StackTrace : public virtual CefBaseRefCounted {
 public:
  // At most `frame_limit` frames of the running script; null outside any
  // context.
  static CefRefPtr<CefV8StackTrace> GetCurrent(int frame_limit);

  virtual bool IsValid() = 0;
  virtual int GetFrameCount() = 0;
  virtual CefRefPtr<CefV8StackFrame> GetFrame(int index) = 0;
};

class CefV8StackFrame : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual CefString GetScriptName() = 0;
  virtual CefString GetScriptNameOrSourceURL() = 0;
  // Empty for a script's top level.
  virtual CefString GetFunctionName() = 0;
  virtual int GetLineNumber() = 0;
  virtual int GetColumn() = 0;
  virtual bool IsEval() = 0;
  virtual bool IsConstructor() = 0;
};

// A script value. The Create* functions need a current context (see the top
// of this file) and return null without one.
class CefV8Value : public virtual CefBaseRefCounted {
 public:
  using AccessControl = cef_v8_accesscontrol_t;
  using PropertyAttribute = cef_v8_propertyattribute_t;

  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int32_t value);
  static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateDate(const CefTime& date);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  // Either may be null. Only objects made here carry user data.
  static CefRefPtr<CefV8Value> CreateObject(CefRefPtr<CefV8Accessor> accessor, CefRefPtr<CefV8Interceptor> interceptor);
  // An array of `length` empty slots; a negative length counts as 0.
  static CefRefPtr<CefV8Value> CreateArray(int length);
  static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  // A number with an integral value in the int32 (IsInt) or uint32 (IsUInt)
  // range; every number IsDouble.
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsDate() = 0;
  virtual bool IsString() = 0;
  // Arrays, dates and functions are objects too.
  virtual bool IsObject() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

  // Each gives the value converted to its type; 0, false or empty when it
  // is not of that kind.
  virtual bool GetBoolValue() = 0;
  virtual int32_t GetIntValue() = 0;
  virtual uint32_t GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefTime GetDateValue() = 0;
  virtual CefString GetStringValue() = 0;

  // The exception thrown by the last property access or function call made
  // through this value.
  virtual bool HasException() = 0;
  virtual CefRefPtr<CefV8Exception> GetException() = 0;
  virtual bool ClearException() = 0;

  // Object properties. Keys include the prototype chain for HasValue.
  virtual bool HasValue(const CefString& key) = 0;
  virtual bool HasValue(int index) = 0;
  virtual bool DeleteValue(const CefString& key) = 0;
  virtual bool DeleteValue(int index) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  // `attribute` applies when the property is new.
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) = 0;
  virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
  // Declares a property served by the object's accessor. Fails for an
  // object made without one.
  virtual bool SetValue(const CefString& key, AccessControl settings, PropertyAttribute attribute) = 0;
  // The object's enumerable keys, its prototypes' included (as for...in).
  virtual bool GetKeys(std::vector<CefString>& keys) = 0;
  virtual bool SetUserData(CefRefPtr<CefBaseRefCounted> user_data) = 0;
  virtual CefRefPtr<CefBaseRefCounted> GetUserData() = 0;

  virtual int GetArrayLength() = 0;

  virtual CefString GetFunctionName() = 0;
  // Null for a function that the page made.
  virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
  // Calls the function with `object` as receiver (null: undefined) in the
  // current context, or in the function's own context when none is
  // current. Null when the call threw; the exception is then this value's.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
};
