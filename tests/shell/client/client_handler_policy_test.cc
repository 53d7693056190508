/*
 * Calls the handler's policy callbacks directly, with a recording browser in place of a real one,
 * and checks what it allows. Quota and geolocation decisions arrive through callback objects that
 * log each answer in order, while the menu, dialog and protocol checks read the model or flag
 * passed in.
 */
#include <gtest/gtest.h>

#include "shell/client_handler_std.h"
#include "tests/support/recording_browser.h"

namespace {

using test_support::RecordingBrowser;

class RecordingRequestCallback : public CefRequestCallback {
 public:
  std::vector<bool> answers;
  void Continue(bool allow) override { answers.push_back(allow); }
  // Logged like a refusal, so a test accepts either way of saying no.
  void Cancel() override { answers.push_back(false); }
  IMPLEMENT_REFCOUNTING(RecordingRequestCallback);
};

class RecordingGeolocationCallback : public CefGeolocationCallback {
 public:
  std::vector<bool> answers;
  void Continue(bool allow) override { answers.push_back(allow); }
  IMPLEMENT_REFCOUNTING(RecordingGeolocationCallback);
};

class Params : public CefContextMenuParams {
 public:
  explicit Params(int flags) : flags_(flags) {}
  int GetXCoord() override { return 0; }
  int GetYCoord() override { return 0; }
  int GetTypeFlags() override { return flags_; }
  CefString GetLinkUrl() override { return CefString(); }
  CefString GetPageUrl() override { return CefString(); }
  CefString GetFrameUrl() override { return CefString(); }
  CefString GetSelectionText() override { return CefString(); }
  bool IsEditable() override { return flags_ & CM_TYPEFLAG_EDITABLE; }

 private:
  int flags_;
  IMPLEMENT_REFCOUNTING(Params);
};

class ClientHandlerPolicyTest : public testing::Test {
 protected:
  CefRefPtr<client::ClientHandler> handler_ = new client::ClientHandlerStd(nullptr, "http://127.0.0.1:55239/index.html");
  CefRefPtr<RecordingBrowser> browser_ = new RecordingBrowser();
};

TEST_F(ClientHandlerPolicyTest, QuotaUpToTwentyMebibytes) {
  CefRefPtr<RecordingRequestCallback> callback = new RecordingRequestCallback();
  // True only means the handler took the request; the decision is in answers. The limit is
  // inclusive: 20 * 1024 * 1024 = 20971520 is granted, one byte more is refused.
  EXPECT_TRUE(handler_->OnQuotaRequest(browser_, "http://127.0.0.1:55239", 20971520, callback));
  EXPECT_TRUE(handler_->OnQuotaRequest(browser_, "http://127.0.0.1:55239", 20971521, callback));
  EXPECT_EQ(callback->answers, (std::vector<bool>{true, false}));
}

TEST_F(ClientHandlerPolicyTest, GeolocationOnlyForTheApplication) {
  CefRefPtr<RecordingGeolocationCallback> callback = new RecordingGeolocationCallback();
  // The last address shares the start URL's host but has port 8080 instead of 55239, so matching
  // the host alone would not pass.
  for (const char* url : {"http://127.0.0.1:55239/index.html", "http://evil.example/", "http://127.0.0.1:8080/"})
    EXPECT_TRUE(handler_->OnRequestGeolocationPermission(browser_, url, 1, callback));
  EXPECT_EQ(callback->answers, (std::vector<bool>{true, false, false}));
}

TEST_F(ClientHandlerPolicyTest, ContextMenusOnlyInEditableFieldsAndDialogsSuppressed) {
  CefRefPtr<CefMenuModel> model = CefMenuModel::Create();
  model->AddItem(1, "Copy");
  handler_->OnBeforeContextMenu(browser_, browser_->GetMainFrame(), new Params(CM_TYPEFLAG_PAGE), model);
  EXPECT_EQ(model->GetCount(), 0);
  // The call above emptied the model, so a count of 1 afterwards means this item was kept.
  model->AddItem(1, "Paste");
  handler_->OnBeforeContextMenu(browser_, browser_->GetMainFrame(), new Params(CM_TYPEFLAG_EDITABLE), model);
  EXPECT_EQ(model->GetCount(), 1);

  bool suppress = false;
  // In CEF, returning true says the client deals with the dialog itself; the suppress flag matters
  // only with false, so it stays unset.
  EXPECT_TRUE(handler_->OnJSDialog(browser_, "", JSDIALOGTYPE_PROMPT, "?", "default", nullptr, suppress));
  EXPECT_FALSE(suppress);
  bool allow = false;
  handler_->OnProtocolExecution(browser_, "spotify:track:1", allow);
  EXPECT_TRUE(allow);
  // Reset because the spotify call left it true, and a handler may refuse by not touching the
  // flag.
  allow = false;
  handler_->OnProtocolExecution(browser_, "ms-settings:privacy", allow);
  EXPECT_FALSE(allow);
}

}  // namespace
