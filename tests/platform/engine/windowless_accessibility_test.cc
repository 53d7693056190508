// A windowless browser's page as its accessibility tree, while the host has
// accessibility on: the tree's event lists reach the accessibility handler
// with the page's roles, names, values, locations and focus, follow the
// page with lasting ids, and stop when accessibility is switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/wait_until.h"
#include "tests/support/windowless_client.h"

namespace {

using test_support::RunMainLoopUntil;

struct Node {
  std::string role, name, value;
  CefRect location;
  std::vector<int> child_ids;
};

// Keeps the event lists and, from them, the nodes as last described.
class AccessibilityClient : public test_support::WindowlessClient, public CefAccessibilityHandler {
 public:
  CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() override { return this; }
  void OnAccessibilityLocationChange(CefRefPtr<CefValue>) override {}
  void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) override {
    ++lists;
    CefRefPtr<CefListValue> events = value->GetList();
    for (size_t i = 0; i < events->GetSize(); ++i) {
      CefRefPtr<CefDictionaryValue> event = events->GetDictionary(i);
      CefRefPtr<CefDictionaryValue> update = event->GetDictionary("update");
      const std::string type = event->GetString("event_type");
      if (type == "focus")
        focus_events.push_back(event->GetInt("id"));
      if (update->HasKey("node_id_to_clear"))
        cleared.push_back(update->GetInt("node_id_to_clear"));
      if (update->HasKey("root_id"))
        root_id = update->GetInt("root_id");
      if (update->HasKey("tree_data"))
        focus_id = update->GetDictionary("tree_data")->GetInt("focus_id");
      CefRefPtr<CefListValue> nodes = update->GetList("nodes");
      for (size_t n = 0; nodes && n < nodes->GetSize(); ++n) {
        CefRefPtr<CefDictionaryValue> d = nodes->GetDictionary(n);
        Node& node = this->nodes[d->GetInt("id")];
        node.role = d->GetString("role");
        CefRefPtr<CefDictionaryValue> attributes = d->GetDictionary("attributes");
        node.name = attributes->GetString("name");
        node.value = attributes->GetString("value");
        CefRefPtr<CefDictionaryValue> l = d->GetDictionary("location");
        node.location = CefRect(int(l->GetDouble("x")), int(l->GetDouble("y")), int(l->GetDouble("width")),
                                int(l->GetDouble("height")));
        node.child_ids.clear();
        CefRefPtr<CefListValue> ids = d->GetList("child_ids");
        for (size_t c = 0; c < ids->GetSize(); ++c)
          node.child_ids.push_back(ids->GetInt(c));
      }
    }
  }

  // The id of the first node of `role` (and `name`, unless empty); 0 when
  // there is none.
  int Find(const std::string& role, const std::string& name = "") const {
    for (const auto& entry : nodes) {
      if (entry.second.role == role && (name.empty() || entry.second.name == name))
        return entry.first;
    }
    return 0;
  }

  int lists = 0;
  int root_id = 0;
  int focus_id = 0;
  std::map<int, Node> nodes;
  std::vector<int> focus_events;
  std::vector<int> cleared;

  IMPLEMENT_REFCOUNTING(AccessibilityClient);
};

class WindowlessAccessibilityTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.initialized());
    http_.Set("/page.html",
              {200, "text/html",
               "<html><body style='margin:0'>"
               "<button id=b style='position:absolute;left:50px;top:40px;width:120px;height:60px'>Pay</button>"
               "<input id=f value=12 style='position:absolute;left:10px;top:150px'>"
               "<img alt=logo style='width:10px;height:10px'><div id=c role=checkbox aria-label=Receipt></div>"
               "<p id=gone>Soon gone</p><script>document.title = 'ready'</script></body></html>"});
    browser_ = client_->OpenWindowless(http_.Url("/page.html"));
    ASSERT_TRUE(browser_);
    ASSERT_TRUE(client_->WaitFor("title ready"));
  }

  void TearDown() override {
    if (browser_) {
      browser_->GetHost()->CloseBrowser(true);
      client_->WaitFor("closed " + std::to_string(browser_->GetIdentifier()));
    }
  }

  // Runs `script`, then waits for the page to have run its timers of now
  // and of the next turn, by which the tree it changed has been sent.
  void RunAndSettle(const std::string& script) {
    static int serial = 0;
    const std::string title = "settled " + std::to_string(++serial);
    client_->Clear();
    browser_->GetMainFrame()->ExecuteJavaScript(
        script + "; setTimeout(() => setTimeout(() => document.title = '" + title + "', 0), 0)", "", 0);
    ASSERT_TRUE(client_->WaitFor("title " + title));
  }

  test_support::EngineScope engine_;
  CefRefPtr<AccessibilityClient> client_ = new AccessibilityClient();
  test_support::HttpFixture http_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(WindowlessAccessibilityTest, ThePagesTreeComesWithItsRolesNamesValuesAndLocations) {
  EXPECT_EQ(client_->lists, 0);
  browser_->GetHost()->SetAccessibilityState(STATE_ENABLED);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Find("button", "Pay") != 0; }));
  const Node& root = client_->nodes[client_->root_id];
  EXPECT_EQ(root.role, "rootWebArea");
  EXPECT_EQ(root.name, "ready");
  EXPECT_EQ(client_->focus_id, client_->root_id);
  const int button = client_->Find("button", "Pay");
  EXPECT_EQ(client_->nodes[button].location, CefRect(50, 40, 120, 60));
  EXPECT_NE(std::find(root.child_ids.begin(), root.child_ids.end(), button), root.child_ids.end());
  ASSERT_EQ(client_->nodes[button].child_ids.size(), 1u);
  EXPECT_EQ(client_->nodes[client_->nodes[button].child_ids[0]].role, "staticText");
  const int field = client_->Find("textField");
  ASSERT_NE(field, 0);
  EXPECT_EQ(client_->nodes[field].value, "12");
  EXPECT_NE(client_->Find("image", "logo"), 0);
  EXPECT_NE(client_->Find("checkBox", "Receipt"), 0);
}

TEST_F(WindowlessAccessibilityTest, ChangesFollowWithTheSameIdsAndFocusIsSent) {
  browser_->GetHost()->SetAccessibilityState(STATE_ENABLED);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Find("button", "Pay") != 0; }));
  const int button = client_->Find("button", "Pay");
  const int paragraph = client_->Find("paragraph");
  ASSERT_NE(paragraph, 0);
  ASSERT_EQ(client_->nodes[button].child_ids.size(), 1u);
  const int old_text = client_->nodes[button].child_ids[0];
  client_->cleared.clear();
  RunAndSettle("b.textContent = 'Paid'; gone.remove()");
  EXPECT_EQ(client_->nodes[button].name, "Paid");
  // What went is cleared by its top: the paragraph, and the text the
  // button's new one replaced.
  std::sort(client_->cleared.begin(), client_->cleared.end());
  EXPECT_EQ(client_->cleared, (std::vector<int>{std::min(old_text, paragraph), std::max(old_text, paragraph)}));
  browser_->GetHost()->SendFocusEvent(true);
  browser_->GetMainFrame()->ExecuteJavaScript("f.focus()", "", 0);
  const int field = client_->Find("textField");
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->focus_id == field; }));
  EXPECT_EQ(client_->focus_events.back(), field);
}

TEST_F(WindowlessAccessibilityTest, SwitchedOffNoMoreComes) {
  browser_->GetHost()->SetAccessibilityState(STATE_ENABLED);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Find("button", "Pay") != 0; }));
  browser_->GetHost()->SetAccessibilityState(STATE_DISABLED);
  // The page hears of it in turn with the scripts the test runs.
  RunAndSettle("c.setAttribute('aria-label', 'Invoice')");
  const int lists = client_->lists;
  RunAndSettle("b.textContent = 'Paid'");
  EXPECT_EQ(client_->lists, lists);
  // On again, the whole tree comes again, the old one cleared first.
  client_->cleared.clear();
  browser_->GetHost()->SetAccessibilityState(STATE_ENABLED);
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Find("button", "Paid") != 0; }));
  EXPECT_NE(std::find(client_->cleared.begin(), client_->cleared.end(), client_->root_id), client_->cleared.end());
}

}  // namespace
