// Pages of the local application, with the helper in their web process and
// the client handler of the main window: what they get from the shell comes
// back into the page, which shows it in its title.
#include <gtest/gtest.h>

#include "tests/services/print/fake_net_printer.h"
#include "tests/shell/client/client_page.h"

namespace {

class LocalPageTest : public client_test::ClientPageTest {
 protected:
  // The first title `page`, served at the application's address, gives
  // itself; "" after the time-out.
  std::string TitleOf(const std::string& page) {
    CefRegisterSchemeHandlerFactory("http", "127.0.0.1", new client_test::PageFactory(page));
    Open("http://127.0.0.1:55239/page.html");
    if (!RunUntil([&] { return !recorder_.titles.empty(); }))
      return "";
    return recorder_.titles.front();
  }
};

TEST_F(LocalPageTest, APagePrintsToANetworkPrinterAndHearsTheOutcome) {
  test_support::FakeNetPrinter printer("127.0.0.31", {}, 9100);
  EXPECT_EQ(TitleOf(R"(<html><script>
function print_message(token, text, scope, ok) { document.title = token + ' ' + text + ' ' + scope + ' ' + ok; }
Printer({request: '{"Printer":{"netprintorder":[{"control":"QUJD","ip":"127.0.0.31","tokenid":"n1","messageScope":"m"}]}}'});
</script></html>)"),
            "n1 print success m 1");
  EXPECT_TRUE(printer.WaitFor([](const auto& connections) {
    return !connections.empty() && connections[0].bytes.find("ABC") != std::string::npos;
  }));
}

TEST_F(LocalPageTest, DialogsReturnAtOnceAsCancelled) {
  EXPECT_EQ(TitleOf(R"(<html><script>
document.title = [String(alert('a')), String(confirm('b')), String(prompt('c', 'd'))].join(' ');
</script></html>)"),
            "undefined false null");
}

}  // namespace
