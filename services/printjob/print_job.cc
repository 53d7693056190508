/*
 * Fills a print job and gives out its bytes from one shared, read-only buffer, so copying a job
 * does not copy the bytes.
 */
#include "services/printjob/print_job.h"

namespace client {

void PrintJob::SetOrder(const unsigned char* bytes,
                        int length,
                        CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                        CefRefPtr<CefBrowser> browser,
                        int messageid,
                        std::string tokenid,
                        std::string messageScope) {
  SetPrintScope(bytes, length);
  this->callback = callback;
  this->browser = browser;
  this->messageid = messageid;
  this->tokenid = std::move(tokenid);
  this->messageScope = std::move(messageScope);
}

void PrintJob::SetPrintScope(const unsigned char* bytes, int length) {
  // Such input drops the buffer held before; Bytes then gives null and Length 0.
  if (!bytes || length <= 0) {
    m_bytes.reset();
    return;
  }
  // A fresh buffer replaces the old one instead of overwriting it, so earlier copies of the job
  // keep their bytes.
  m_bytes = std::make_shared<const std::vector<unsigned char>>(bytes, bytes + length);
}

const unsigned char* PrintJob::Bytes() const { return m_bytes ? m_bytes->data() : nullptr; }

int PrintJob::Length() const { return m_bytes ? static_cast<int>(m_bytes->size()) : 0; }

}  // namespace client
