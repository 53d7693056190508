// The built bundle run as a process of its own, from a copy whose web
// application is the test's page: what a page of the application's origin
// gets through Printer, what a page of any other origin is refused, and the
// cache clean that starts the application anew; and an application built
// with a common framework, taken unchanged from its package.
//
// A page chains its queries through their callbacks and reports the answers
// by going to the test's HTTP fixture with them in the query string.
#include <gtest/gtest.h>
#include <json/json.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/url.h"
#include "tests/services/print/fake_net_printer.h"
#include "tests/services/websocket/test_certificates.h"
#include "tests/services/websocket/tls_test_server.h"
#include "tests/shell/startup/bundle_copy.h"
#include "tests/shell/startup/bundle_process.h"
#include "tests/shell/startup/orphan_reaper.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/http_fixture.h"
#include "tests/support/temp_dir.h"

namespace startup_test {
namespace {

using test_support::FileExists;
using test_support::HttpFixture;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr auto kPageTimeout = std::chrono::seconds(90);
// What the pages' report() asks the fixture for, the answers following.
const char kReportPrefix[] = "/report?";
const char kPrinterAddress[] = "127.0.0.31";
const char kCanceled[] = "failure -1: The query has been canceled";

// What every test page does with its answers: each is kept under a name as
// "success: <text>" or "failure <code>: <text>".
const char kAskingScript[] = R"(
var answers = {};
function ask(name, request, next) {
  Printer({request: request,
           onSuccess: function (text) { answers[name] = 'success: ' + text; next(); },
           onFailure: function (code, text) { answers[name] = 'failure ' + code + ': ' + text; next(); }});
}
function askAll(queries, done) {
  if (queries.length == 0) {
    done();
    return;
  }
  ask(queries[0][0], queries[0][1], function () { askAll(queries.slice(1), done); });
}
function report() {
  location.assign(fixture + '/report?' + encodeURIComponent(JSON.stringify(answers)));
}
)";

// One query for each service.
const char kEveryServiceScript[] = R"(
var printerList = '[{"name":"Kitchen","ip":"127.0.0.31"}]';
var windowState = '{"x":10,"y":20,"width":800,"height":600,"state":1}';
var queries = [
  ['saveprintlist', JSON.stringify({Printer: {saveprintlist: printerList}})],
  ['readprintlist', '{"Printer":{"readprintlist":1}}'],
  ['store', 'WindowTest.Store ' + windowState],
  ['status', 'WindowTest.Status'],
  ['hardId', 'WindowTest.HardID'],
  ['position', 'WindowTest.Position 10,20,800,600'],
  ['maximize', 'WindowTest.Maximize'],
  ['webSocket', JSON.stringify({WebSocket: {WSSwitch: 1, WSIP: webSocketServer, WSMessage: 'hello from the till'}})],
  ['netprintorder', JSON.stringify({Printer: {netprintorder: [
      {control: 'VGhhbmsgeW91Cg==', ip: '127.0.0.31', tokenid: 'n1', messageScope: 'm'}]}})]
];
answers.GetHardID = typeof GetHardID == 'function' ? GetHardID() : typeof GetHardID;
)";

// The local page reports once the printer's outcome has come back too.
const char kLocalPageScript[] = R"(
function reportWhenPrinted() {
  if (answers.netprintorder && answers.print_message)
    report();
}
function print_message(token, text, scope, ok) {
  answers.print_message = [token, text, scope, ok].join(' ');
  reportWhenPrinted();
}
function check_netprint(code, text) { answers.check_netprint = code + ' ' + text; }
askAll(queries, reportWhenPrinted);
)";

const char kOtherOriginPageScript[] = R"(
askAll(queries, report);
)";

const char kGoToOtherOriginScript[] = R"(
location.assign(fixture + '/other-origin.html');
)";

const char kFrameOtherOriginScript[] = R"(
var frame = document.createElement('iframe');
frame.src = fixture + '/other-origin.html';
document.body.appendChild(frame);
)";

// The first instance finds the list the test left, replaces it and asks
// for the clean; the instance after the clean finds no list and reports.
// Any other list is reported at once, so a clean that failed does not start
// the application over and over.
const char kCacheCleanScript[] = R"(
ask('readprintlist', '{"Printer":{"readprintlist":1}}', function () {
  if (answers.readprintlist != 'success: [{"readprintlist":"written before the clean"}]') {
    askAll([['status', 'WindowTest.Status']], report);
    return;
  }
  askAll([['saveprintlist', '{"Printer":{"saveprintlist":"asked for a clean"}}'],
          ['cacheClean', 'WindowTest.CacheClean']],
         function () {});
});
)";

// The framework's production build, from the package scripts/setup.sh
// fetches at a pinned version.
const char kVueBuild[] = TILLORA_WEB_PACKAGES "/vue-3.5.45/dist/vue.global.prod.js";

// Renders from the template in the page; its data come from Printer
// queries and GetHardID, awaited as promises between timers. Once shown, it
// reports what the document shows.
const char kVueApplicationPage[] = R"(<html><head><title>till</title></head><body>
<div id="app">
  <h1 id="till">{{ hardId }}</h1>
  <ul id="printers"><li v-for="printer in printers" :key="printer.ip">{{ printer.name }} at {{ printer.ip }}</li></ul>
  <p id="ticks">{{ ticks }} ticks</p>
</div>
<script src="vue.global.prod.js"></script>
<script>
function query(request) {
  return new Promise(function (resolve, reject) {
    Printer({request: request, onSuccess: resolve,
             onFailure: function (code, text) { reject(new Error(code + ' ' + text)); }});
  });
}
function later(milliseconds) {
  return new Promise(function (resolve) { setTimeout(resolve, milliseconds); });
}
Vue.createApp({
  data: function () { return {hardId: '', printers: [], ticks: 0}; },
  mounted: async function () {
    var answers = {};
    try {
      await later(10);
      this.ticks++;
      await query(JSON.stringify({Printer: {saveprintlist: JSON.stringify(
          [{name: 'Kitchen', ip: '127.0.0.31'}, {name: 'Bar', ip: '127.0.0.32'}])}}));
      var saved = JSON.parse(await query('{"Printer":{"readprintlist":1}}'));
      this.printers = JSON.parse(saved[0].readprintlist);
      this.hardId = GetHardID();
      await later(10);
      this.ticks++;
      await Vue.nextTick();
      answers.till = document.getElementById('till').textContent;
      answers.printers = Array.from(document.querySelectorAll('#printers li')).map(function (item) {
        return item.textContent;
      });
      answers.ticks = document.getElementById('ticks').textContent;
    } catch (error) {
      answers.error = String(error);
    }
    location.assign(fixture + '/report?' + encodeURIComponent(JSON.stringify(answers)));
  }
}).mount('#app');
</script></body></html>)";

std::string Page(const std::string& settings, const std::string& script) {
  return "<html><head><title>page road</title></head><body><script>\n" + settings + kAskingScript + script +
         "</script></body></html>";
}

std::string Settings(const HttpFixture& fixture, const std::string& web_socket_server = std::string()) {
  return "var fixture = '" + fixture.Url("") + "';\nvar webSocketServer = '" + web_socket_server + "';\n";
}

// The answers the page reported; none before it has.
std::optional<Json::Value> Report(HttpFixture& fixture) {
  const std::string prefix = kReportPrefix;
  for (const std::string& request : fixture.Requests()) {
    if (request.compare(0, prefix.size(), prefix) != 0)
      continue;
    Json::Value answers;
    std::istringstream text(platform::url::PercentDecode(request.substr(prefix.size())));
    Json::CharReaderBuilder reader;
    std::string errors;
    if (Json::parseFromStream(reader, text, &answers, &errors) && answers.isObject())
      return answers;
    return Json::Value("unreadable report: " + request);
  }
  return std::nullopt;
}

std::string Answer(const Json::Value& answers, const char* name) {
  const Json::Value& answer = answers.isObject() ? answers[name] : Json::Value::nullSingleton();
  return answer.isString() ? answer.asString() : "(no answer)";
}

// The machine the bundle sees: one disk, a platform serial, one Ethernet
// interface.
class Machine {
 public:
  Machine() : sysfs_(folder_.path()) {
    sysfs_.AddDisk("sda", "ahci", "WD-WX 1234");
    sysfs_.SetPlatformSerial("C02TILL");
    sysfs_.AddInterface("eth0", 2, "00:1c:b3:09:85:15");
  }
  const std::string& root() const { return sysfs_.root(); }
  static constexpr char kHardId[] = "WD-WX1234C02TILL00-1c-b3-09-85-15";

 private:
  TempDir folder_;
  test_support::FakeSysfs sysfs_;
};

// A copy of the built bundle with the test's index.html, run with a
// temporary home on the test machine.
class PageRoadTest : public testing::Test {
 protected:
  PageRoadTest() : bundle_(BundleProcess::BuiltExecutable(), TILLORA_TEST_BINARY_DIR) {}

  std::unique_ptr<BundleProcess> StartBundle(const std::string& index_html, BundleProcess::Environment extra = {}) {
    bundle_.WriteAppFile("index.html", index_html);
    extra["TILLORA_HOT_UPDATE_BASE_ADDRESS"] = "";
    extra["TILLORA_SYSFS_ROOT"] = machine_.root();
    auto tillora = std::make_unique<BundleProcess>(home_, bundle_.executable(), extra);
    return tillora->Start() ? std::move(tillora) : nullptr;
  }

  std::string DataFile(const std::string& name) const { return BundleProcess::DataFolderOf(home_) + "/" + name; }
  std::string HardIdFile() const { return home_.Child("data/hardid.rc"); }

  // Waits for the page's report, reading the bundle's standard error
  // meanwhile.
  Json::Value WaitForReport(BundleProcess& tillora) { return WaitForReport(tillora, fixture_); }
  static Json::Value WaitForReport(BundleProcess& tillora, HttpFixture& fixture) {
    std::optional<Json::Value> answers;
    if (!tillora.WaitUntil([&] { return (answers = Report(fixture)).has_value(); }, kPageTimeout))
      ADD_FAILURE() << "no report after " << fixture.Requests().size() << " requests; standard error:\n"
                    << tillora.error_output();
    return answers.value_or(Json::Value());
  }

  // Asks the bundle to quit as its quit item does.
  static void Quit(BundleProcess& tillora) {
    tillora.Signal(SIGTERM);
    EXPECT_EQ(tillora.WaitForExit(kPageTimeout), 0) << tillora.error_output();
    // Reports of the sanitizers in any of the bundle's processes.
    EXPECT_EQ(tillora.error_output().find("Sanitizer"), std::string::npos) << tillora.error_output();
  }

  TempDir home_;
  Machine machine_;
  HttpFixture fixture_;
  BundleCopy bundle_;
};

TEST_F(PageRoadTest, ALocalPageReachesEveryService) {
  websocket_test::TestCertificates certificates;
  websocket_test::TlsTestServer server(certificates.local());
  test_support::FakeNetPrinter printer(kPrinterAddress, {}, 9100);
  std::unique_ptr<BundleProcess> tillora =
      StartBundle(Page(Settings(fixture_, server.Url()), std::string(kEveryServiceScript) + kLocalPageScript),
                  {{"SSL_CERT_FILE", certificates.ca_file()}});
  ASSERT_TRUE(tillora);
  const Json::Value answers = WaitForReport(*tillora);

  const struct {
    const char* name;
    std::string answer;
  } expected[] = {
      {"saveprintlist", "success: null"},
      {"readprintlist", R"(success: [{"readprintlist":"[{\"name\":\"Kitchen\",\"ip\":\"127.0.0.31\"}]"}])"},
      {"store", "success: save window.ini success"},
      {"status", R"(success: {"height":600,"state":1,"width":800,"x":10,"y":20})"},
      {"hardId", std::string("success: ") + Machine::kHardId},
      {"position", "success: yes"},
      {"maximize", "success: yes"},
      {"webSocket", "success: null"},
      {"netprintorder", "success: null"},
      {"print_message", "n1 print success m 1"},
      {"GetHardID", Machine::kHardId},
  };
  for (const auto& e : expected)
    EXPECT_EQ(Answer(answers, e.name), e.answer) << e.name << " in " << answers.toStyledString();
  EXPECT_FALSE(answers.isMember("check_netprint")) << answers.toStyledString();

  EXPECT_EQ(ReadFile(DataFile("Print.ini")), R"([{"name":"Kitchen","ip":"127.0.0.31"}])");
  EXPECT_EQ(ReadFile(DataFile("window.ini")), R"({"x":10,"y":20,"width":800,"height":600,"state":1})");
  EXPECT_EQ(ReadFile(HardIdFile()), Machine::kHardId);
  EXPECT_TRUE(tillora->WaitUntil([&] { return server.Texts() == std::vector<std::string>{"hello from the till"}; }))
      << server.Texts().size();
  EXPECT_EQ(server.Opens(), 1);
  const std::string printed = std::string("\x10\x04\x01") + "Thank you\n";
  EXPECT_TRUE(tillora->WaitUntil([&] {
    const auto connections = printer.Connections();
    return connections.size() == 1 && connections[0].bytes == printed;
  }));
  Quit(*tillora);
}

// Whether the application's page goes to the other origin's page or shows
// it in a frame of its own, that page's queries are refused before any
// service sees them.
TEST_F(PageRoadTest, APageOfAnotherOriginReachesNoService) {
  const struct {
    const char* how;
    const char* local_script;
  } cases[] = {
      {"gone to", kGoToOtherOriginScript},
      {"in a frame", kFrameOtherOriginScript},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    websocket_test::TestCertificates certificates;
    websocket_test::TlsTestServer server(certificates.local());
    test_support::FakeNetPrinter printer(kPrinterAddress, {}, 9100);
    HttpFixture fixture;
    const std::string settings = Settings(fixture, server.Url());
    fixture.Set("/other-origin.html",
                {200, "text/html", Page(settings, std::string(kEveryServiceScript) + kOtherOriginPageScript)});
    std::unique_ptr<BundleProcess> tillora =
        StartBundle(Page(settings, c.local_script), {{"SSL_CERT_FILE", certificates.ca_file()}});
    ASSERT_TRUE(tillora);
    const Json::Value answers = WaitForReport(*tillora, fixture);

    const std::vector<std::string> requests = fixture.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "/other-origin.html");
    for (const char* name : {"saveprintlist", "readprintlist", "store", "status", "hardId", "position", "maximize",
                             "webSocket", "netprintorder"})
      EXPECT_EQ(Answer(answers, name), kCanceled) << name << " in " << answers.toStyledString();
    EXPECT_EQ(Answer(answers, "GetHardID"), "undefined");

    for (const std::string& path : {DataFile("Print.ini"), DataFile("window.ini"), HardIdFile()})
      EXPECT_FALSE(FileExists(path)) << path;
    Quit(*tillora);
    EXPECT_EQ(server.Opens() + server.Failures(), 0);
    EXPECT_TRUE(printer.Connections().empty());
  }
}

TEST_F(PageRoadTest, AnApplicationBuiltWithAFrameworkShowsWhatTheBridgeAnswers) {
  if (!FileExists(kVueBuild))
    GTEST_SKIP() << kVueBuild << " is missing: scripts/setup.sh fetches it";
  bundle_.WriteAppFile("vue.global.prod.js", ReadFile(kVueBuild));
  std::string page = kVueApplicationPage;
  page.insert(page.find("<script>\n") + 9, Settings(fixture_));
  std::unique_ptr<BundleProcess> tillora = StartBundle(page);
  ASSERT_TRUE(tillora);
  const Json::Value answers = WaitForReport(*tillora);

  EXPECT_EQ(Answer(answers, "error"), "(no answer)") << answers.toStyledString();
  EXPECT_EQ(Answer(answers, "till"), Machine::kHardId) << answers.toStyledString();
  Json::Value printers(Json::arrayValue);
  printers.append("Kitchen at 127.0.0.31");
  printers.append("Bar at 127.0.0.32");
  EXPECT_EQ(answers.isObject() ? answers["printers"] : Json::Value(), printers) << answers.toStyledString();
  EXPECT_EQ(Answer(answers, "ticks"), "2 ticks") << answers.toStyledString();
  EXPECT_EQ(ReadFile(DataFile("Print.ini")),
            R"([{"name":"Kitchen","ip":"127.0.0.31"},{"name":"Bar","ip":"127.0.0.32"}])");
  Quit(*tillora);
}

TEST_F(PageRoadTest, ACacheCleanStartsANewInstanceOnACleanDataFolder) {
  OrphanReaper reaper;
  std::filesystem::create_directories(DataFile("cache"));
  WriteFile(DataFile("Print.ini"), "written before the clean");
  WriteFile(DataFile("window.ini"), R"({"x":10,"y":20,"width":800,"height":600,"state":1})");
  WriteFile(DataFile("cache/entry"), "cached");
  std::unique_ptr<BundleProcess> tillora = StartBundle(Page(Settings(fixture_), kCacheCleanScript));
  ASSERT_TRUE(tillora);

  // The first instance ends once it has launched the next one, which is
  // then left to this process.
  tillora->WaitForExit(kPageTimeout);
  ASSERT_FALSE(tillora->running()) << tillora->error_output();
  const std::vector<pid_t> instances = OrphanReaper::ChildrenNamed("tillora");
  ASSERT_EQ(instances.size(), 1u) << tillora->error_output();
  tillora->Adopt(instances.front());

  // The new instance serves its page on the application's port and has
  // cleaned the data folder, as only restart.ini asks it to.
  const Json::Value answers = WaitForReport(*tillora);
  EXPECT_EQ(Answer(answers, "readprintlist"), "failure 1007: read file or date equit to 1024 error")
      << answers.toStyledString();
  EXPECT_EQ(Answer(answers, "status"), R"(success: {"height":0,"state":2,"width":0,"x":0,"y":0})");
  for (const char* name : {"Print.ini", "window.ini", "cache/entry"})
    EXPECT_FALSE(FileExists(DataFile(name))) << name;
  EXPECT_NE(ReadFile(DataFile("restart.ini")), R"({"restart":1})");
  EXPECT_EQ(tillora->error_output().find("端口被占用"), std::string::npos) << tillora->error_output();
  Quit(*tillora);
}

}  // namespace
}  // namespace startup_test
