#include "include/cef_process_message.h"

#include <gtest/gtest.h>

namespace {

TEST(ValuesTest, ListsHoldTypedValuesAndGrowWithNulls) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetString(0, "request");
  list->SetInt(2, 7);
  ASSERT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(list->GetType(0), VTYPE_STRING);
  EXPECT_EQ(list->GetType(1), VTYPE_NULL);
  EXPECT_EQ(list->GetInt(2), 7);
  EXPECT_EQ(list->GetType(3), VTYPE_INVALID);
  EXPECT_EQ(list->GetInt(0), 0);  // Wrong type reads as the zero value.
}

TEST(ValuesTest, NestedContainersAreSharedUntilCopied) {
  CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetDictionary(0, inner);
  list->GetDictionary(0)->SetBool("persistent", true);
  EXPECT_TRUE(inner->GetBool("persistent"));

  CefRefPtr<CefListValue> copy = list->Copy();
  copy->GetDictionary(0)->SetBool("persistent", false);
  EXPECT_TRUE(inner->GetBool("persistent"));

  const unsigned char bytes[] = {0, 1, 2, 3};
  list->SetBinary(1, CefBinaryValue::Create(bytes, sizeof(bytes)));
  unsigned char out[8] = {};
  EXPECT_EQ(list->GetBinary(1)->GetData(out, sizeof(out), 1), 3u);
  EXPECT_EQ(out[2], 3);
}

TEST(ValuesTest, ProcessMessageCopiesItsArguments) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("PrinterMsg");
  message->GetArgumentList()->SetInt(0, 1);
  CefRefPtr<CefProcessMessage> copy = message->Copy();
  copy->GetArgumentList()->SetInt(0, 2);
  EXPECT_EQ(copy->GetName().ToString(), "PrinterMsg");
  EXPECT_EQ(message->GetArgumentList()->GetInt(0), 1);
}

}  // namespace
