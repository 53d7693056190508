// Typed values carried by process messages and framework calls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"
#include "include/internal/cef_types.h"

// Declared ahead because CefValue's methods name these classes before their definitions further
// down, and the list and the dictionary also refer to each other.
class CefBinaryValue;
class CefDictionaryValue;
class CefListValue;

// One value tagged with its type. The inline getters answer only when type_ matches and convert
// nothing: while type_ is VTYPE_INT and int_ is 5, GetInt gives 5, GetBool gives false and
// GetString gives an empty string. A mismatch is not reported as an error.
class CefValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefValue> Create();

  bool IsValid() const { return true; }
  CefRefPtr<CefValue> Copy() const;
  CefValueType GetType() const { return type_; }

  // False stands both for a stored false and for a value of another type; GetType tells the two
  // apart.
  bool GetBool() const { return type_ == VTYPE_BOOL && bool_; }
  // A stored double or bool also reads as 0 here, just as a stored 0 does.
  int GetInt() const { return type_ == VTYPE_INT ? int_ : 0; }
  double GetDouble() const;
  CefString GetString() const { return type_ == VTYPE_STRING ? string_ : CefString(); }
  CefRefPtr<CefBinaryValue> GetBinary() const;
  CefRefPtr<CefDictionaryValue> GetDictionary() const;
  CefRefPtr<CefListValue> GetList() const;

  bool SetNull();
  bool SetBool(bool value);
  bool SetInt(int value);
  bool SetDouble(double value);
  bool SetString(const CefString& value);
  bool SetBinary(CefRefPtr<CefBinaryValue> value);
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value);
  bool SetList(CefRefPtr<CefListValue> value);

 private:
  // Private, so outside code obtains instances from Create and holds them by reference count, not
  // on the stack.
  CefValue() = default;
  void Reset(CefValueType type);

  // Decides which of the members below counts. A fresh value is VTYPE_NULL, which is a type of its
  // own and differs from VTYPE_INVALID.
  CefValueType type_ = VTYPE_NULL;
  bool bool_ = false;
  int int_ = 0;
  double double_ = 0;
  CefString string_;
  // The common base lets one member point at a binary, a dictionary or a list, so type_ must agree
  // with what it holds. The classes derive virtually from that base, so static_cast cannot turn
  // this pointer back into one of them; dynamic_cast can.
  CefRefPtr<CefBaseRefCounted> container_;

  IMPLEMENT_REFCOUNTING(CefValue);
};

class CefBinaryValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefBinaryValue> Create(const void* data, size_t data_size);

  bool IsValid() const { return true; }
  // Passes the bytes through Create again. For an empty value data() may be null with size 0, so
  // Create has to accept that pair.
  CefRefPtr<CefBinaryValue> Copy() const { return Create(data_.data(), data_.size()); }
  size_t GetSize() const { return data_.size(); }
  // Copies up to `buffer_size` bytes from `data_offset` on; returns the count.
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) const;

 private:
  CefBinaryValue() = default;
  std::vector<unsigned char> data_;

  IMPLEMENT_REFCOUNTING(CefBinaryValue);
};

class CefListValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefListValue> Create();

  bool IsValid() const { return true; }
  // Constant, so a caller that tests this before a setter takes the writing path.
  bool IsReadOnly() const { return false; }
  CefRefPtr<CefListValue> Copy() const;

  bool SetSize(size_t size);
  // Counts slots, including those that hold nulls: setting index 4 of an empty list makes this 5.
  size_t GetSize() const { return values_.size(); }
  bool Clear();
  bool Remove(size_t index);

  CefValueType GetType(size_t index) const;
  CefRefPtr<CefValue> GetValue(size_t index) const;
  bool GetBool(size_t index) const;
  int GetInt(size_t index) const;
  double GetDouble(size_t index) const;
  CefString GetString(size_t index) const;
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) const;
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) const;
  CefRefPtr<CefListValue> GetList(size_t index) const;

  // Setting past the end grows the list with nulls.
  bool SetValue(size_t index, CefRefPtr<CefValue> value);
  bool SetNull(size_t index);
  bool SetBool(size_t index, bool value);
  bool SetInt(size_t index, int value);
  bool SetDouble(size_t index, double value);
  bool SetString(size_t index, const CefString& value);
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value);
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value);
  bool SetList(size_t index, CefRefPtr<CefListValue> value);

 private:
  CefListValue() = default;
  CefRefPtr<CefValue> Slot(size_t index);

  // The elements are counted pointers, so copying the vector alone would leave two lists sharing
  // the same CefValue objects, and a change through one would show in the other.
  std::vector<CefRefPtr<CefValue>> values_;

  IMPLEMENT_REFCOUNTING(CefListValue);
};

class CefDictionaryValue : public virtual CefBaseRefCounted {
 public:
  using KeyList = std::vector<CefString>;

  static CefRefPtr<CefDictionaryValue> Create();

  bool IsValid() const { return true; }
  bool IsReadOnly() const { return false; }
  CefRefPtr<CefDictionaryValue> Copy() const;

  size_t GetSize() const { return values_.size(); }
  bool Clear();
  bool HasKey(const CefString& key) const;
  bool GetKeys(KeyList& keys) const;
  bool Remove(const CefString& key);

  CefValueType GetType(const CefString& key) const;
  CefRefPtr<CefValue> GetValue(const CefString& key) const;
  bool GetBool(const CefString& key) const;
  int GetInt(const CefString& key) const;
  double GetDouble(const CefString& key) const;
  CefString GetString(const CefString& key) const;
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) const;
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) const;
  CefRefPtr<CefListValue> GetList(const CefString& key) const;

  bool SetValue(const CefString& key, CefRefPtr<CefValue> value);
  bool SetNull(const CefString& key);
  bool SetBool(const CefString& key, bool value);
  bool SetInt(const CefString& key, int value);
  bool SetDouble(const CefString& key, double value);
  bool SetString(const CefString& key, const CefString& value);
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value);
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value);
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value);

 private:
  CefDictionaryValue() = default;
  CefRefPtr<CefValue> Slot(const CefString& key);

  // Holds one entry per key, ordered by CefString's comparison. Walking the map therefore gives
  // key order, not the order in which entries were set.
  std::map<CefString, CefRefPtr<CefValue>> values_;

  IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};
