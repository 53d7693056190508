/*
 * Implements a tree of typed values: a CefValue holds one simple value or a reference to a binary,
 * list or dictionary, and lists and dictionaries hold CefValue objects in turn. Typed setters on a
 * container find or create the slot and then pass the work to the CefValue in it. Typed getters do
 * the same but fall back to a default when the slot is missing. Copy goes through the whole tree,
 * while storing a container in a CefValue shares it. Containers keep no null slots, so slots are
 * used without a null check.
 */
#include "include/cef_values.h"

#include <algorithm>
#include <cstring>

// CefValue ------------------------------------------------------------------

CefRefPtr<CefValue> CefValue::Create() { return new CefValue(); }

// Clears each field before the type changes, so no earlier value remains and an old container is
// released.
void CefValue::Reset(CefValueType type) {
  type_ = type;
  bool_ = false;
  int_ = 0;
  double_ = 0;
  string_.clear();
  container_ = nullptr;
}

// Makes a deep copy: nested containers are copied as well, so changes to either tree don't show in
// the other.
CefRefPtr<CefValue> CefValue::Copy() const {
  CefRefPtr<CefValue> copy = Create();
  switch (type_) {
    case VTYPE_BINARY:
      // The getter can't return null here, because SetBinary refuses null before it sets the type.
      copy->SetBinary(GetBinary()->Copy());
      break;
    case VTYPE_DICTIONARY:
      copy->SetDictionary(GetDictionary()->Copy());
      break;
    case VTYPE_LIST:
      copy->SetList(GetList()->Copy());
      break;
    default:
      // Simple types have no container, so copying the fields is enough.
      copy->type_ = type_;
      copy->bool_ = bool_;
      copy->int_ = int_;
      copy->double_ = double_;
      copy->string_ = string_;
      break;
  }
  return copy;
}

// An int is also readable as a double, so 3 gives 3.0; other types give 0.0. The JSON parser
// stores small whole numbers as ints, so callers expecting a double rely on this.
double CefValue::GetDouble() const {
  if (type_ == VTYPE_DOUBLE)
    return double_;
  return type_ == VTYPE_INT ? int_ : 0.0;
}

CefRefPtr<CefBinaryValue> CefValue::GetBinary() const {
  // One field holds the three container kinds under a common base, so the getter casts back to the
  // type recorded in type_. It returns the stored object itself, not a copy.
  return type_ == VTYPE_BINARY ? CefRefPtr<CefBinaryValue>(dynamic_cast<CefBinaryValue*>(container_.get()))
                               : nullptr;
}

CefRefPtr<CefDictionaryValue> CefValue::GetDictionary() const {
  return type_ == VTYPE_DICTIONARY
             ? CefRefPtr<CefDictionaryValue>(dynamic_cast<CefDictionaryValue*>(container_.get()))
             : nullptr;
}

CefRefPtr<CefListValue> CefValue::GetList() const {
  return type_ == VTYPE_LIST ? CefRefPtr<CefListValue>(dynamic_cast<CefListValue*>(container_.get()))
                             : nullptr;
}

bool CefValue::SetNull() {
  Reset(VTYPE_NULL);
  return true;
}

bool CefValue::SetBool(bool value) {
  Reset(VTYPE_BOOL);
  bool_ = value;
  return true;
}

bool CefValue::SetInt(int value) {
  Reset(VTYPE_INT);
  int_ = value;
  return true;
}

bool CefValue::SetDouble(double value) {
  Reset(VTYPE_DOUBLE);
  double_ = value;
  return true;
}

bool CefValue::SetString(const CefString& value) {
  Reset(VTYPE_STRING);
  string_ = value;
  return true;
}

// Null is refused before Reset, so the previous value survives a failed call.
bool CefValue::SetBinary(CefRefPtr<CefBinaryValue> value) {
  if (!value)
    return false;
  Reset(VTYPE_BINARY);
  container_ = value;
  return true;
}

bool CefValue::SetDictionary(CefRefPtr<CefDictionaryValue> value) {
  if (!value)
    return false;
  Reset(VTYPE_DICTIONARY);
  // Shares the caller's dictionary: keys added to it later show up in this value too.
  container_ = value;
  return true;
}

bool CefValue::SetList(CefRefPtr<CefListValue> value) {
  if (!value)
    return false;
  Reset(VTYPE_LIST);
  // As with dictionaries, the list is shared and later changes to it are visible here.
  container_ = value;
  return true;
}

// CefBinaryValue ------------------------------------------------------------

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
  CefRefPtr<CefBinaryValue> value = new CefBinaryValue();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null data or a zero size gives an empty value rather than null.
  if (bytes && data_size > 0)
    value->data_.assign(bytes, bytes + data_size);
  return value;
}

// Returns the number of bytes copied, which is 0 for a null buffer or an offset at or past the
// end.
size_t CefBinaryValue::GetData(void* buffer, size_t buffer_size, size_t data_offset) const {
  if (!buffer || data_offset >= data_.size())
    return 0;
  // The offset was checked above, so the subtraction can't wrap. With 10 bytes stored, an offset
  // of 8 and a buffer of 4, it copies 2.
  const size_t count = std::min(buffer_size, data_.size() - data_offset);
  std::memcpy(buffer, data_.data() + data_offset, count);
  return count;
}

// CefListValue --------------------------------------------------------------

CefRefPtr<CefListValue> CefListValue::Create() { return new CefListValue(); }

CefRefPtr<CefListValue> CefListValue::Copy() const {
  CefRefPtr<CefListValue> copy = Create();
  for (const auto& value : values_)
    copy->values_.push_back(value->Copy());
  return copy;
}

// Shrinking drops the elements at the end; growing adds fresh values.
bool CefListValue::SetSize(size_t size) {
  const size_t old_size = values_.size();
  values_.resize(size);
  // resize leaves the new slots null, so they are filled here before other methods can reach them.
  for (size_t i = old_size; i < size; ++i)
    values_[i] = CefValue::Create();
  return true;
}

bool CefListValue::Clear() {
  values_.clear();
  return true;
}

bool CefListValue::Remove(size_t index) {
  if (index >= values_.size())
    return false;
  // Later elements move down by one, so indexes above the removed one change.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

CefValueType CefListValue::GetType(size_t index) const {
  // VTYPE_INVALID marks an index past the end.
  return index < values_.size() ? values_[index]->GetType() : VTYPE_INVALID;
}

// Returns the stored element, not a copy, so a change made through it changes the list.
CefRefPtr<CefValue> CefListValue::GetValue(size_t index) const {
  return index < values_.size() ? values_[index] : nullptr;
}

// An index past the end reads as false, so it can't be told from a stored false; GetType can tell
// them apart.
bool CefListValue::GetBool(size_t index) const { return index < values_.size() && values_[index]->GetBool(); }
int CefListValue::GetInt(size_t index) const { return index < values_.size() ? values_[index]->GetInt() : 0; }
double CefListValue::GetDouble(size_t index) const {
  return index < values_.size() ? values_[index]->GetDouble() : 0.0;
}
CefString CefListValue::GetString(size_t index) const {
  return index < values_.size() ? values_[index]->GetString() : CefString();
}
CefRefPtr<CefBinaryValue> CefListValue::GetBinary(size_t index) const {
  return index < values_.size() ? values_[index]->GetBinary() : nullptr;
}
CefRefPtr<CefDictionaryValue> CefListValue::GetDictionary(size_t index) const {
  return index < values_.size() ? values_[index]->GetDictionary() : nullptr;
}
CefRefPtr<CefListValue> CefListValue::GetList(size_t index) const {
  return index < values_.size() ? values_[index]->GetList() : nullptr;
}

// Gives the element to write to, growing the list if needed. Writing index 5 of a list with 2
// elements makes it 6 long, with fresh values at 2 to 5.
CefRefPtr<CefValue> CefListValue::Slot(size_t index) {
  if (index >= values_.size())
    SetSize(index + 1);
  return values_[index];
}

// Stores a deep copy, so later changes to the caller's value don't reach the list. It puts a new
// object in the slot, so a reference from an earlier GetValue no longer follows the list.
bool CefListValue::SetValue(size_t index, CefRefPtr<CefValue> value) {
  if (!value)
    return false;
  // Called for its growth alone; the value it returns is replaced on the next line.
  Slot(index);
  values_[index] = value->Copy();
  return true;
}
// This and the typed setters below change the CefValue already in the slot, so earlier references
// from GetValue see the new content.
bool CefListValue::SetNull(size_t index) { return Slot(index)->SetNull(); }
bool CefListValue::SetBool(size_t index, bool value) { return Slot(index)->SetBool(value); }
bool CefListValue::SetInt(size_t index, int value) { return Slot(index)->SetInt(value); }
bool CefListValue::SetDouble(size_t index, double value) { return Slot(index)->SetDouble(value); }
bool CefListValue::SetString(size_t index, const CefString& value) { return Slot(index)->SetString(value); }
bool CefListValue::SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) {
  // The binary value is shared with the caller, unlike in SetValue, which copies.
  return Slot(index)->SetBinary(value);
}
bool CefListValue::SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) {
  return Slot(index)->SetDictionary(value);
}
bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> value) { return Slot(index)->SetList(value); }

// CefDictionaryValue --------------------------------------------------------

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return new CefDictionaryValue(); }

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Copy() const {
  CefRefPtr<CefDictionaryValue> copy = Create();
  // Each value is copied too, so the new dictionary shares no nested container with this one.
  for (const auto& [key, value] : values_)
    copy->values_[key] = value->Copy();
  return copy;
}

bool CefDictionaryValue::Clear() {
  values_.clear();
  return true;
}

bool CefDictionaryValue::HasKey(const CefString& key) const { return values_.count(key) != 0; }

// Adds to the end of the given list without clearing it first.
bool CefDictionaryValue::GetKeys(KeyList& keys) const {
  for (const auto& entry : values_)
    keys.push_back(entry.first);
  return true;
}

// False when the key was not there.
bool CefDictionaryValue::Remove(const CefString& key) { return values_.erase(key) != 0; }

CefValueType CefDictionaryValue::GetType(const CefString& key) const {
  auto it = values_.find(key);
  // Tells a missing key from a stored default such as 0 or false, which the typed getters can't
  // do.
  return it != values_.end() ? it->second->GetType() : VTYPE_INVALID;
}

// Looks up with find, so asking for a missing key doesn't add it. The result is the stored value
// itself, and changes to it show in the dictionary.
CefRefPtr<CefValue> CefDictionaryValue::GetValue(const CefString& key) const {
  auto it = values_.find(key);
  return it != values_.end() ? it->second : nullptr;
}

// Like the typed getters below, goes through GetValue and gives a default for a missing key.
bool CefDictionaryValue::GetBool(const CefString& key) const {
  auto value = GetValue(key);
  return value && value->GetBool();
}
int CefDictionaryValue::GetInt(const CefString& key) const {
  auto value = GetValue(key);
  return value ? value->GetInt() : 0;
}
double CefDictionaryValue::GetDouble(const CefString& key) const {
  auto value = GetValue(key);
  // A stored int is widened by CefValue::GetDouble, so 3 reads as 3.0.
  return value ? value->GetDouble() : 0.0;
}
CefString CefDictionaryValue::GetString(const CefString& key) const {
  auto value = GetValue(key);
  return value ? value->GetString() : CefString();
}
CefRefPtr<CefBinaryValue> CefDictionaryValue::GetBinary(const CefString& key) const {
  auto value = GetValue(key);
  return value ? value->GetBinary() : nullptr;
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::GetDictionary(const CefString& key) const {
  auto value = GetValue(key);
  return value ? value->GetDictionary() : nullptr;
}
CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString& key) const {
  auto value = GetValue(key);
  return value ? value->GetList() : nullptr;
}

CefRefPtr<CefValue> CefDictionaryValue::Slot(const CefString& key) {
  // Indexing adds a null entry for a new key. Holding it by reference lets the assignment below
  // fill the entry in the map rather than a local copy.
  CefRefPtr<CefValue>& slot = values_[key];
  if (!slot)
    slot = CefValue::Create();
  return slot;
}

// Replaces the entry with a deep copy, so the caller's value stays separate. Null is refused
// before the map is touched, so no empty entry is left behind.
bool CefDictionaryValue::SetValue(const CefString& key, CefRefPtr<CefValue> value) {
  if (!value)
    return false;
  values_[key] = value->Copy();
  return true;
}
// Creates the key if needed; an existing CefValue is changed in place, whatever type it held.
bool CefDictionaryValue::SetNull(const CefString& key) { return Slot(key)->SetNull(); }
bool CefDictionaryValue::SetBool(const CefString& key, bool value) { return Slot(key)->SetBool(value); }
bool CefDictionaryValue::SetInt(const CefString& key, int value) { return Slot(key)->SetInt(value); }
bool CefDictionaryValue::SetDouble(const CefString& key, double value) { return Slot(key)->SetDouble(value); }
bool CefDictionaryValue::SetString(const CefString& key, const CefString& value) {
  return Slot(key)->SetString(value);
}
bool CefDictionaryValue::SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) {
  return Slot(key)->SetBinary(value);
}
bool CefDictionaryValue::SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) {
  // The nested dictionary is shared with the caller, so it can still be filled after this call.
  return Slot(key)->SetDictionary(value);
}
bool CefDictionaryValue::SetList(const CefString& key, CefRefPtr<CefListValue> value) {
  // Shares the list as well; pass a Copy to keep the two apart.
  return Slot(key)->SetList(value);
}
