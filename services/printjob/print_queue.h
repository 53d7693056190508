// The job queue of one printer, shared by its pushing thread (the UI thread)
// and its one worker thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "include/cef_browser.h"

namespace client {

// What is left when a busy stretch ends: the last failure of the stretch and
// the browser of the latest push.
struct StretchEnd {
  unsigned int code = 0;
  std::string text;
  CefRefPtr<CefBrowser> browser;
};

template <class Task>
class PrintQueue {
 public:

  // Appends the job. A push into an idle queue starts a new busy stretch: its
  // error is cleared and the worker woken.
  void Push(Task task, CefRefPtr<CefBrowser> browser) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_browser = browser;
    if (m_state != kWorking)
      StartPrint();
  }

  // The worker thread's body, until Stop: hands each job in turn to
  // `print` (the job stays first in the queue until `print` returns) and
  // each end of a busy stretch to `ended`.
  template <class PrintJobFn, class StretchEndedFn>
  void Work(PrintJobFn print, StretchEndedFn ended) {
    for (;;) {
      Task task;
      StretchEnd end;
      const Wake wake = Next(&task, &end);
      if (wake == Wake::kStopped)
        return;
      if (wake == Wake::kStretchEnded) {
        ended(end);
        continue;
      }
      print(task);
      PopFront();
    }
  }

  // Records the failure that the end of the stretch reports.
  void SetError(unsigned int code, std::string text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errorCode = code;
    m_errorText = std::move(text);
  }

  // Ends the worker's waiting for good.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
  }

 private:
  enum class Wake { kJob, kStretchEnded, kStopped };
  static const int kWorking = 1;
  static const int kIdle = 2;

  // Waits for work: a copy of the first job, or, when the queue has run
  // empty, the end of the busy stretch, in the same hold of the lock, so a
  // later push always wakes the worker.
  Wake Next(Task* task, StretchEnd* ended) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_state == kWorking || m_stopping; });
    if (m_stopping)
      return Wake::kStopped;
    if (m_tasks.empty()) {
      m_state = kIdle;
      ended->code = m_errorCode;
      ended->text = std::move(m_errorText);
      ended->browser = std::move(m_browser);
      m_browser = nullptr;
      return Wake::kStretchEnded;
    }
    *task = m_tasks.front();
    return Wake::kJob;
  }

  void PopFront() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tasks.empty())
      m_tasks.pop_front();
  }

  // Under the lock: idle to working.
  void StartPrint() {
    m_errorCode = 0;
    m_errorText.clear();
    m_state = kWorking;
    m_wake.notify_one();
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Task> m_tasks;
  int m_state = kIdle;
  CefRefPtr<CefBrowser> m_browser;
  unsigned int m_errorCode = 0;
  std::string m_errorText;
  bool m_stopping = false;
};

}  // namespace client
