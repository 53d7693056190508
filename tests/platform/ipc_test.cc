#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/framework/ipc/channel.h"
#include "platform/framework/ipc/value_serialization.h"

namespace {

class Inbox : public ipc::Channel::Delegate {
 public:
  void OnMessageReceived(ipc::Message message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }
  void OnChannelClosed() override {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count || closed_; }) &&
           messages_.size() >= count;
  }
  bool WaitClosed() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_; });
  }
  std::vector<ipc::Message> messages_;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
};

TEST(IpcTest, ProcessMessagesSurviveTheRoundTrip) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("PrinterMsg");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetInt(0, static_cast<int>(0x80000001u));
  args->SetBool(1, true);
  args->SetString(2, "{\"Printer\":\"商户\"}");
  args->SetDouble(3, 2.5);
  args->SetNull(4);
  const unsigned char bytes[] = {0, 255, 7};
  args->SetBinary(5, CefBinaryValue::Create(bytes, 3));
  CefRefPtr<CefDictionaryValue> nested = CefDictionaryValue::Create();
  nested->SetList("list", CefListValue::Create());
  nested->GetList("list")->SetInt(0, 9);
  args->SetDictionary(6, nested);

  ipc::MessageWriter writer(7);
  ipc::WriteProcessMessage(writer, message);
  const ipc::Message wire = writer.Take();
  ipc::MessageReader reader(wire);
  CefRefPtr<CefProcessMessage> back = ipc::ReadProcessMessage(reader);
  ASSERT_TRUE(back);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(back->GetName().ToString(), "PrinterMsg");
  CefRefPtr<CefListValue> got = back->GetArgumentList();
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
  for (size_t cut = 0; cut < wire.payload.size(); ++cut) {
    ipc::Message truncated{wire.kind, std::vector<uint8_t>(wire.payload.begin(), wire.payload.begin() + cut)};
    ipc::MessageReader reader(truncated);
    EXPECT_FALSE(ipc::ReadProcessMessage(reader)) << "cut at " << cut;
  }
  ipc::Message garbage{1, std::vector<uint8_t>(64, 0xFF)};
  ipc::MessageReader reader(garbage);
  EXPECT_FALSE(ipc::ReadProcessMessage(reader));
}

TEST(IpcTest, ChannelsCarryMessagesBothWaysInOrderAndReportTheClose) {
  int fds[2];
  ASSERT_TRUE(ipc::CreateSocketPair(fds));
  Inbox left_inbox, right_inbox;
  auto left = std::make_unique<ipc::Channel>(fds[0], &left_inbox);
  ipc::Channel right(fds[1], &right_inbox);
  left->Start();
  right.Start();

  std::thread sender([&] {
    for (int i = 0; i < 100; ++i)
      left->Send(ipc::MessageWriter(5).Int32(i).String(std::string(i * 1000, 'x')).Take());
  });
  right.Send(ipc::MessageWriter(6).Take());
  sender.join();
  ASSERT_TRUE(right_inbox.WaitFor(100));
  for (int i = 0; i < 100; ++i) {
    ipc::MessageReader reader(right_inbox.messages_[i]);
    int32_t value = -1;
    std::string text;
    EXPECT_TRUE(reader.Int32(value) && reader.String(text));
    EXPECT_EQ(value, i);
    EXPECT_EQ(text.size(), static_cast<size_t>(i * 1000));
  }
  ASSERT_TRUE(left_inbox.WaitFor(1));
  EXPECT_EQ(left_inbox.messages_[0].kind, 6u);

  left.reset();
  EXPECT_TRUE(right_inbox.WaitClosed());
  EXPECT_FALSE(right.Send(ipc::MessageWriter(1).Take()));
}

}  // namespace
