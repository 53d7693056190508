/*
 * Checks how loosely typed JSON requests are read as a switch or a text, with an empty optional
 * standing for a value that is not there.
 */
#include "services/websocket/web_socket_request.h"

#include <gtest/gtest.h>

#include <climits>

#include "shell/json_util.h"

namespace {

using client::WebSocketHandle::ReadSwitch;
using client::WebSocketHandle::ReadText;

Json::Value Parse(const std::string& text) { return client::json_util::Parse(text).value(); }

TEST(WebSocketRequestTest, TheSwitchIsReadAsAnIntegerWhateverItsType) {
  const struct {
    const char* request;
    std::optional<bool> on;
  } cases[] = {
      {R"({"WSSwitch":1})", true},         {R"({"WSSwitch":0})", false},        {R"({"WSSwitch":-3})", true},
      {R"({"WSSwitch":0.7})", false},      {R"({"WSSwitch":-1.5})", true},      {R"({"WSSwitch":1e20})", true},
      {R"({"WSSwitch":18446744073709551615})", true},
      {R"({"WSSwitch":true})", true},      {R"({"WSSwitch":false})", false},    {R"({"WSSwitch":"1"})", false},
      {R"({"WSSwitch":[1]})", false},      {R"({"WSSwitch":{}})", false},       {R"({"WSSwitch":null})", std::nullopt},
      {R"({})", std::nullopt},             {R"([1])", std::nullopt},            {R"("WSSwitch")", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadSwitch(Parse(c.request)), c.on) << c.request;
}

// A number is not turned into text, and a name that is merely an array's element does not count as
// a member.
TEST(WebSocketRequestTest, OnlyStringsAreTexts) {
  EXPECT_EQ(ReadText(Parse(R"({"WSIP":"wss://h/"})"), "WSIP"), "wss://h/");
  EXPECT_EQ(ReadText(Parse(R"({"WSIP":7})"), "WSIP"), std::nullopt);
  EXPECT_EQ(ReadText(Parse(R"({"WSIP":null})"), "WSIP"), std::nullopt);
  EXPECT_EQ(ReadText(Parse(R"(["WSIP"])"), "WSIP"), std::nullopt);
}

}  // namespace
