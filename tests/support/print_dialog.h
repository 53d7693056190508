// Answers the print dialog that GTK shows, as a person would: prints to a
// PDF file through GTK's print-to-file printer, or cancels. The answer
// comes from inside the dialog's own loop, which runs until it is answered.
#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace test_support {

class PrintDialogAnswer {
 public:
  // An empty `pdf_path` cancels the dialog.
  explicit PrintDialogAnswer(std::string pdf_path);
  ~PrintDialogAnswer();
  PrintDialogAnswer(const PrintDialogAnswer&) = delete;
  PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;

  bool answered() const { return answered_; }
  // The window the dialog belonged to.
  GtkWindow* parent() const { return parent_; }

 private:
  static int Look(void* self);

  const std::string pdf_path_;
  unsigned source_ = 0;
  bool answered_ = false;
  GtkWindow* parent_ = nullptr;
};

}  // namespace test_support
