// The parts of a frame that tests of browser-side code never use: editing,
// source and text, loads. Test frames derive from it and supply the rest.
#pragma once

#include "include/cef_frame.h"

namespace test_support {

class StubFrame : public CefFrame {
 public:
  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  void LoadURL(const CefString&) override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadString(const CefString&, const CefString&) override {}
  CefString GetName() override { return CefString(); }
};

}  // namespace test_support
