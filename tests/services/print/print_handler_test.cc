// The print query handler: claim rule, answers, Print.ini and the orders it
// queues.
#include "services/print/print_handler.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "services/netprint/net_printer_dispatch.h"
#include "services/usb/printer_dispatch.h"
#include "shell/json_util.h"
#include "tests/services/print/scripted_usb_port.h"
#include "tests/support/recording_browser.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::RecordingBrowser;
using test_support::RecordingCallback;
using test_support::ScriptedUsbPort;

// Members are built in order and destroyed in reverse: the data directory is redirected before the
// dispatchers and the handler exist, and the handler goes before the dispatchers it points to.
class PrintHandlerTest : public testing::Test {
 protected:
  // Print.ini is kept in this directory. It starts out empty, so a read before the first save
  // finds no file.
  void SetUp() override { mkdir(m_home.Child("tillora").c_str(), 0700); }

  // The handler's answer; claimed false when it left the request alone.
  RecordingCallback::Answer Query(const std::string& request, bool* claimed = nullptr) {
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    // The browser and the frame come from two different recorders, which lets the tests tell print
    // reports, sent to m_browser, from echoes, sent to the querying frame.
    const bool taken = m_handler.OnQuery(m_browser, m_querying->GetMainFrame(), 1, request, false, callback);
    if (claimed)
      *claimed = taken;
    // A claimed request must be answered exactly once before OnQuery returns, and an unclaimed one
    // not at all.
    EXPECT_EQ(callback->Answers().size(), taken ? 1u : 0u) << request;
    return callback->Answers().empty() ? RecordingCallback::Answer{false, 0, ""} : callback->Answers()[0];
  }

  std::vector<std::string> Echoes() { return m_querying->frame()->Scripts(); }

  test_support::TempDir m_home;
  test_support::ScopedEnv m_dataHome{"XDG_DATA_HOME", m_home.path()};
  std::shared_ptr<ScriptedUsbPort> m_port = std::make_shared<ScriptedUsbPort>();
  CefRefPtr<RecordingBrowser> m_browser = new RecordingBrowser(1);
  CefRefPtr<RecordingBrowser> m_querying = new RecordingBrowser(2);
  client::LocalPrintDispatch::PrinterDispatch m_usb{m_port};
  client::NetPrintDispatch::NetPrinterDispatch m_net;
  client::Print::Handler m_handler{nullptr, &m_usb, &m_net};
};

// Valid JSON with "Printer" only deep inside another object is left alone, yet text that does not
// parse is claimed when it contains the word and fails with 1002. JSON that parses but holds no
// usable Printer value fails with 1001.
TEST_F(PrintHandlerTest, ClaimsPrintRequestsOnly) {
  struct Case {
    const char* request;
    bool claimed;
    int failure;
  } cases[] = {
      {"hello", false, 0},
      {"", false, 0},
      {R"({"WebSocket":{"WSMessage":"Printer"}})", false, 0},
      {"Printer", true, 1002},
      {R"({"Printer": broken)", true, 1002},
      {R"(["Printer"])", true, 1001},
      {R"("Printer")", true, 1001},
      {R"({"Printer":null})", true, 1001},
  };
  for (const Case& c : cases) {
    bool claimed = false;
    const RecordingCallback::Answer answer = Query(c.request, &claimed);
    EXPECT_EQ(claimed, c.claimed) << c.request;
    EXPECT_EQ(answer.error_code, c.failure) << c.request;
  }
  // Deeper than the JSON reader goes: it used to end the process.
  EXPECT_EQ(Query(R"({"Printer":)" + std::string(2000, '[')).error_code, 1002);
  EXPECT_EQ(Query(R"({"Printer":null})").text, "request json is null error");
  EXPECT_EQ(Query("Printer").text, "request json error");
  // Failed requests are not echoed to the page.
  EXPECT_TRUE(Echoes().empty());
}

TEST_F(PrintHandlerTest, EmptyRequestAnswersNullAndEchoesInTheQueryingFrame) {
  const RecordingCallback::Answer answer = Query(R"({"Printer":{}})");
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(Echoes(), std::vector<std::string>{"console.log('null')"});
  EXPECT_TRUE(m_browser->frame()->Scripts().empty());
}

// Both keys stand in one request, so reading back the new text shows that the save is done before
// the read. The empty string comes last and must replace the longer text before it.
TEST_F(PrintHandlerTest, SavedListReadsBackByteForByte) {
  for (const std::string text : {"abc", "it's a \\ path", "商户 打印机 ✓", ""}) {
    Json::Value request;
    request["Printer"]["saveprintlist"] = text;
    request["Printer"]["readprintlist"] = 1;
    const RecordingCallback::Answer answer = Query(request.toStyledString());
    Json::Value expected;
    expected[0]["readprintlist"] = text;
    EXPECT_EQ(answer.text, client::json_util::WriteCompact(expected)) << text;
    EXPECT_EQ(test_support::ReadFile(m_home.Child("tillora/Print.ini")), text);
  }
  EXPECT_EQ(Query(R"({"Printer":{"saveprintlist":"abc","readprintlist":1}})").text, R"([{"readprintlist":"abc"}])");
  // The second round's text is escaped twice. Its one backslash becomes two in the JSON and four
  // in the script literal, while the apostrophe, untouched by JSON, gets a single backslash.
  EXPECT_EQ(Echoes()[1], "console.log('[{\"readprintlist\":\"it\\'s a \\\\\\\\ path\"}]')");
  // No save in this request: the text comes from the file written by the one before.
  EXPECT_EQ(Query(R"({"Printer":{"readprintlist":1}})").text, R"([{"readprintlist":"abc"}])");
}

TEST_F(PrintHandlerTest, PrintIniFailuresAnswerAloneAndStopTheRequest) {
  // Nothing has been saved yet, so the read fails, and the order in the same request must not be
  // queued.
  RecordingCallback::Answer answer = Query(R"({"Printer":{"readprintlist":1,"printorder":[{"control":"QUJD"}]}})");
  EXPECT_EQ(answer.error_code, 1007);
  EXPECT_EQ(answer.text, "read file or date equit to 1024 error");

  // Works only while the directory is empty, which holds because the failed read created no file.
  // Without the directory the save has nowhere to write.
  rmdir(m_home.Child("tillora").c_str());
  answer = Query(R"({"Printer":{"saveprintlist":"x","printorder":[{"control":"QUJD"}]}})");
  EXPECT_EQ(answer.error_code, 1003);
  EXPECT_EQ(answer.text, "save file error");
  EXPECT_TRUE(Echoes().empty());

  // Had either order been queued, it would print before this one.
  Query(R"({"Printer":{"printorder":[{"control":"QQ=="}]}})");
  ASSERT_TRUE(m_port->WaitForCalls(1));
  // The comparison is exact, so an "ABC" from either failed request would show up ahead of "A".
  // Leaving out vid and pid gives 0 for both.
  EXPECT_EQ(m_port->Calls(), (std::vector<ScriptedUsbPort::Call>{{0, 0, "A"}}));
}

TEST_F(PrintHandlerTest, QueuesEachDecodableOrderInArrayOrder) {
  // An order that is not inside an array is ignored without an error; the answer is still "null".
  EXPECT_EQ(Query(R"({"Printer":{"printorder":{"control":"QUJD","pid":"7"}}})").text, "null");
  EXPECT_EQ(Query(R"({"Printer":{"printorder":"QUJD"}})").text, "null");
  // Six of the twelve entries are queued. White space around the base64 is dropped and an empty
  // control is a job of no bytes, but wrong length or padding, a space inside, a control that is
  // no string or is absent, and a bare string are skipped without stopping the rest.
  const RecordingCallback::Answer answer = Query(R"({"Printer":{"printorder":[
      {"control":"QUJD","pid":"7","tokenid":"t\"1","messageScope":"s'1"},
      {"control":"QQ==","vid":1155,"pid":"7","tokenid":"t2"},
      {"control":"QUI=","pid":"7"},
      {"control":"\tQUJD\n","pid":"7"},
      {"control":"","pid":"7"},
      {"control":"QUJ","pid":"7"},
      {"control":"Q===","pid":"7"},
      {"control":"QU JD","pid":"7"},
      {"control":5,"pid":"7"},
      {"pid":"7"},
      "QUJD",
      {"control":"QUI=","pid":"7","tokenid":"last"}]}})");
  EXPECT_EQ(answer.text, "null");
  ASSERT_TRUE(m_port->WaitForCalls(6));
  // The pid given as the string "7" arrives as 7, while the vid given as the number 1155 arrives
  // as 0.
  EXPECT_EQ(m_port->Calls(), (std::vector<ScriptedUsbPort::Call>{
                                 {0, 7, "ABC"}, {0, 7, "A"}, {0, 7, "AB"}, {0, 7, "ABC"}, {0, 7, ""}, {0, 7, "AB"}}));
  ASSERT_TRUE(m_browser->frame()->WaitForScripts(6));
  const std::vector<std::string> reports = m_browser->frame()->Scripts();
  // The token's double quote is escaped for the script; the apostrophe in the scope needs no
  // escape between double quotes.
  EXPECT_EQ(reports.front(), "print_message(\"t\\\"1\",\"print success\",\"s'1\",1);");
  EXPECT_EQ(reports[1], "print_message(\"t2\",\"print success\",\"\",1);");
  EXPECT_EQ(reports.back(), "print_message(\"last\",\"print success\",\"\",1);");
}

}  // namespace
