// The messages between the browser process and the web processes: values
// in the payload, WebKit user messages around it, and the data a new web
// process starts with.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/user_message.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/ipc/web_process_data.h"

namespace {

// Puts one value of each kind used here through writer and reader and compares both sides. The
// reader has to take fields in the order the writer put them.
TEST(IpcTest, ProcessMessagesSurviveTheRoundTrip) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("PrinterMsg");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // This value does not fit a positive int, so it is stored as a negative one. Casting back to
  // unsigned at the end shows that all 32 bits survive.
  args->SetInt(0, static_cast<int>(0x80000001u));
  args->SetBool(1, true);
  args->SetString(2, "{\"Printer\":\"商户\"}");
  args->SetDouble(3, 2.5);
  args->SetNull(4);
  const unsigned char bytes[] = {0, 255, 7};
  args->SetBinary(5, CefBinaryValue::Create(bytes, 3));
  CefRefPtr<CefDictionaryValue> nested = CefDictionaryValue::Create();
  nested->SetList("list", CefListValue::Create());
  // GetList hands out the list held by the dictionary, so the 9 written through it becomes part of
  // nested.
  nested->GetList("list")->SetInt(0, 9);
  args->SetDictionary(6, nested);

  ipc::MessageWriter writer(7);
  ipc::WriteProcessMessage(writer, message);
  const ipc::Message wire = writer.Take();
  ipc::MessageReader reader(wire);
  CefRefPtr<CefProcessMessage> back = ipc::ReadProcessMessage(reader);
  ASSERT_TRUE(back);
  // Bytes left over would mean that writer and reader disagree about the layout.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(back->GetName().ToString(), "PrinterMsg");
  CefRefPtr<CefListValue> got = back->GetArgumentList();
  // Indexes 0 to 6 make seven entries; the null at index 4 counts as one.
  ASSERT_EQ(got->GetSize(), 7u);
  EXPECT_EQ(static_cast<unsigned>(got->GetInt(0)), 0x80000001u);
  EXPECT_TRUE(got->GetBool(1));
  EXPECT_EQ(got->GetString(2).ToString(), "{\"Printer\":\"商户\"}");
  EXPECT_EQ(got->GetDouble(3), 2.5);
  EXPECT_EQ(got->GetType(4), VTYPE_NULL);
  EXPECT_EQ(got->GetBinary(5)->GetSize(), 3u);
  EXPECT_EQ(got->GetDictionary(6)->GetList("list")->GetInt(0), 9);
}

TEST(IpcTest, TruncatedOrMalformedPayloadsAreRejected) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("name");
  message->GetArgumentList()->SetString(0, "some text");
  ipc::MessageWriter writer(1);
  ipc::WriteProcessMessage(writer, message);
  ipc::Message wire = writer.Take();
  // Tries each proper prefix, from the empty payload to one byte short of the whole, so a cut
  // inside a length, a name or a value is met in turn.
  for (size_t cut = 0; cut < wire.payload.size(); ++cut) {
    ipc::Message truncated{wire.kind, std::vector<uint8_t>(wire.payload.begin(), wire.payload.begin() + cut)};
    ipc::MessageReader reader(truncated);
    EXPECT_FALSE(ipc::ReadProcessMessage(reader)) << "cut at " << cut;
  }
  // Here nothing is cut off; the bytes themselves make no sense, which is a different way to fail.
  ipc::Message garbage{1, std::vector<uint8_t>(64, 0xFF)};
  ipc::MessageReader reader(garbage);
  EXPECT_FALSE(ipc::ReadProcessMessage(reader));
}

TEST(IpcTest, UserMessagesCarryTheProtocolsKindsOnly) {
  ipc::Message sent = ipc::MessageWriter(ipc::kExecuteJavaScript).Int64(-5).String("商户").Take();
  WebKitUserMessage* user_message = ipc::ToUserMessage(sent);
  ASSERT_TRUE(user_message);
  // A new user message starts with a floating reference. Sinking it makes the test the owner, so
  // the unref below is the matching release.
  g_object_ref_sink(user_message);
  EXPECT_STREQ(webkit_user_message_get_name(user_message), "tillora.ExecuteJavaScript");
  ipc::Message received;
  ASSERT_TRUE(ipc::FromUserMessage(user_message, received));
  g_object_unref(user_message);
  EXPECT_EQ(received.kind, static_cast<uint32_t>(ipc::kExecuteJavaScript));
  EXPECT_EQ(received.payload, sent.payload);
  // Number 999 has no message name, so there is nothing to send and the result is null.
  EXPECT_FALSE(ipc::ToUserMessage(ipc::Message{999, {}}));

  // Another name, or parameters that are not bytes, are not the protocol's.
  struct Case {
    const char* name;
    GVariant* parameters;
  } foreign[] = {
      {"other.Message", g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "ab", 2, 1)},
      {"tillora.ExecuteJavaScript", g_variant_new_string("ab")},
      {"tillora.ExecuteJavaScript", nullptr},
  };
  for (const Case& c : foreign) {
    // The message takes over the floating parameters, so only the message itself is released at
    // the end of the round.
    WebKitUserMessage* odd = WEBKIT_USER_MESSAGE(g_object_ref_sink(webkit_user_message_new(c.name, c.parameters)));
    ipc::Message untouched{7, {1}};
    EXPECT_FALSE(ipc::FromUserMessage(odd, untouched)) << c.name;
    g_object_unref(odd);
  }
}

TEST(IpcTest, AWebProcessGetsItsCommandLineExtraInformationAndToken) {
  ipc::WebProcessData data;
  data.argv = {"/bundle/tillora Helper.so", "--type=renderer", "--lang=zh-CN"};
  data.extra_info = CefListValue::Create();
  data.extra_info->SetString(0, "商户");
  data.extra_info->SetInt(1, 3);
  data.request_token = "0123456789abcdef0123456789abcdef";
  GVariant* variant = g_variant_ref_sink(ipc::ToVariant(data));
  ipc::WebProcessData back;
  ASSERT_TRUE(ipc::FromVariant(variant, back));
  // Released before the comparisons, so back has to hold copies of its own and not pointers into
  // the variant.
  g_variant_unref(variant);
  EXPECT_EQ(back.argv, data.argv);
  ASSERT_TRUE(back.extra_info);
  EXPECT_EQ(back.extra_info->GetString(0).ToString(), "商户");
  EXPECT_EQ(back.extra_info->GetInt(1), 3);
  EXPECT_EQ(back.request_token, data.request_token);

  // The tuple has an array of strings, an array of bytes and a string; a null builder gives an
  // empty array, so it carries no arguments and no extra information. The last entry is a null
  // pointer, hence the checks around sinking and releasing.
  for (GVariant* odd : {g_variant_new_string("fd=3"), g_variant_new("(asays)", nullptr, nullptr, "token"),
                        static_cast<GVariant*>(nullptr)}) {
    if (odd)
      g_variant_ref_sink(odd);
    ipc::WebProcessData refused;
    EXPECT_FALSE(ipc::FromVariant(odd, refused));
    if (odd)
      g_variant_unref(odd);
  }
}

TEST(IpcTest, MainFramesHaveIdentifiersOfTheirOwnPerBrowser) {
  // The identifier is worked out from the browser's number, so the main frames of two browsers
  // cannot be mixed up.
  EXPECT_NE(ipc::MainFrameIdentifier(7), ipc::MainFrameIdentifier(8));
  EXPECT_GT(ipc::MainFrameIdentifier(7), int64_t{1} << 48) << "above WebKit's frame identifiers";
  EXPECT_EQ(ipc::KindOfName(ipc::KindName(ipc::kFrameGone)), static_cast<uint32_t>(ipc::kFrameGone));
  // Zero is the answer for an unknown name and for null, so a real message kind must not use it.
  EXPECT_EQ(ipc::KindOfName("tillora.Nothing"), 0u);
  EXPECT_EQ(ipc::KindOfName(nullptr), 0u);
}

}  // namespace
