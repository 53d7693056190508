/*
 * Lets a test act as the browser process toward one renderer. A start function makes a socket
 * pair, gives one end to a renderer thread or a spawned helper, and Connect puts a channel on the
 * other end. The senders pack their arguments into messages in a fixed field order. Incoming
 * messages arrive on the channel's reader thread, where fetches and dialogs are answered before
 * the message joins received_; the waiting calls search that record under mutex_. Close must drop
 * the channel before it waits for the renderer.
 */
#include "tests/support/renderer_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/renderer/renderer_main.h"

extern char** environ;

namespace test_support {
namespace {

// Limit for one wait; a Flush whose marker never comes returns false after it.
constexpr auto kTimeout = std::chrono::seconds(10);

}  // namespace

std::unique_ptr<RendererPeer> RendererPeer::StartInProcess(CefRefPtr<CefApp> application) {
  int fds[2];
  if (!ipc::CreateSocketPair(fds))
    return nullptr;
  std::unique_ptr<RendererPeer> peer(new RendererPeer());
  const int renderer_fd = fds[1];
  // The thread stores its exit code through this bare pointer, which stays valid because Close
  // joins the thread before the peer is destroyed.
  RendererPeer* raw = peer.get();
  peer->renderer_thread_ = std::thread([raw, renderer_fd, application] {
    raw->in_process_exit_code_ = cef_internal::RunRendererProcess(renderer_fd, application);
  });
  peer->Connect(fds[0]);
  return peer;
}

std::unique_ptr<RendererPeer> RendererPeer::StartHelper(const std::string& helper_path) {
  int fds[2];
  if (!ipc::CreateSocketPair(fds))
    return nullptr;
  // The child's end must survive exec; ours must not.
  fcntl(fds[1], F_SETFD, 0);
  // The helper inherits the descriptor under the same number, so for descriptor 7 the switch ends
  // in "=7".
  const std::string fd_switch = "--" + std::string(ipc::kRendererFdSwitch) + "=" + std::to_string(fds[1]);
  std::vector<std::string> arguments = {helper_path, "--type=renderer", fd_switch};
  std::vector<char*> argv;
  // argv points into these strings, so the vector must stay unchanged until the spawn is done.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, helper_path.c_str(), nullptr, nullptr, argv.data(), environ);
  // A started helper has its own copy by now. Keeping this one open would hold the socket up after
  // the helper's death, and OnChannelClosed would not come.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return nullptr;
  }
  std::unique_ptr<RendererPeer> peer(new RendererPeer());
  peer->helper_pid_ = pid;
  peer->Connect(fds[0]);
  return peer;
}

RendererPeer::~RendererPeer() { Close(); }

int RendererPeer::Close() {
  // The closed socket is what tells the renderer to end, so this precedes the join and the
  // waitpid, which would otherwise wait for a renderer that is still listening.
  channel_.reset();
  if (renderer_thread_.joinable()) {
    // The renderer thread writes the exit code, so it is read only after the join. A second Close
    // finds no joinable thread and no helper, and returns -1.
    renderer_thread_.join();
    return in_process_exit_code_;
  }
  if (helper_pid_ <= 0)
    return -1;
  int status = 0;
  waitpid(helper_pid_, &status, 0);
  // Forgets the reaped pid, so that the Close in the destructor does not wait for it again.
  helper_pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RendererPeer::Connect(int fd) {
  channel_ = std::make_unique<ipc::Channel>(fd, this);
  // channel_ is set before Start because Answer uses it on the reader thread as soon as the first
  // request comes.
  channel_->Start();
}

// False once Close has dropped the channel; the senders below then do nothing.
bool RendererPeer::Send(const ipc::Message& message) { return channel_ && channel_->Send(message); }

void RendererPeer::Init() {
  ipc::MessageWriter writer(ipc::kRenderThreadInit);
  ipc::WriteList(writer, CefListValue::Create());
  Send(writer.Take());
}

void RendererPeer::CreateBrowser(int browser_id) {
  Send(ipc::MessageWriter(ipc::kBrowserCreated).Int32(browser_id).Bool(false).Take());
}

void RendererPeer::DestroyBrowser(int browser_id) {
  Send(ipc::MessageWriter(ipc::kBrowserDestroyed).Int32(browser_id).Take());
}

void RendererPeer::Commit(int browser_id,
                          int64_t frame_id,
                          int64_t parent_id,
                          const std::string& url,
                          const std::string& html,
                          const std::string& name) {
  // Fields are read by position, so the order matters: the name goes ahead of the URL and the
  // HTML, unlike in the parameter list.
  Send(ipc::MessageWriter(ipc::kCommitDocument)
           .Int32(browser_id)
           .Int64(frame_id)
           .Int64(parent_id)
           .String(name)
           .String(url)
           .String(html)
           .Int32(200)
           .Take());
}

void RendererPeer::DetachFrame(int browser_id, int64_t frame_id) {
  Send(ipc::MessageWriter(ipc::kFrameDetached).Int32(browser_id).Int64(frame_id).Take());
}

void RendererPeer::ExecuteJavaScript(int browser_id, int64_t frame_id, const std::string& code) {
  Send(ipc::MessageWriter(ipc::kExecuteJavaScript)
           .Int32(browser_id)
           .Int64(frame_id)
           .String(code)
           .String("http://peer/execute.js")
           .Int32(1)
           .Take());
}

void RendererPeer::FocusElement(int browser_id, int64_t frame_id, const std::string& element_id) {
  Send(ipc::MessageWriter(ipc::kFocusElement).Int32(browser_id).Int64(frame_id).String(element_id).Take());
}

void RendererPeer::SendProcessMessage(int browser_id, CefRefPtr<CefProcessMessage> message) {
  ipc::MessageWriter writer(ipc::kProcessMessageToRenderer);
  // No frame id follows here, while the message in the other direction has one after the browser
  // id; see DecodeProcessMessage.
  writer.Int32(browser_id);
  ipc::WriteProcessMessage(writer, message);
  Send(writer.Take());
}

void RendererPeer::ServeResource(const std::string& url, int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second call for the same URL replaces the answer for later fetches.
  resources_[url] = {status, body};
}

void RendererPeer::AnswerDialogs(bool success, const std::string& user_input) {
  std::lock_guard<std::mutex> lock(mutex_);
  dialog_success_ = success;
  dialog_input_ = user_input;
}

void RendererPeer::SetObservers(Observer on_message, CloseObserver on_close) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(on_message);
  close_observer_ = std::move(on_close);
}

void RendererPeer::Answer(const ipc::Message& request) {
  ipc::MessageReader reader(request);
  int32_t request_id, browser_id;
  int64_t frame_id;
  // Both kinds of request begin with these three ids; one too short to hold them gets no answer.
  if (!reader.Int32(request_id) || !reader.Int32(browser_id) || !reader.Int64(frame_id))
    return;
  // Released on return, before OnMessageReceived locks again: one thread cannot lock a std::mutex
  // twice.
  std::lock_guard<std::mutex> lock(mutex_);
  // Until AnswerDialogs is called, dialogs are answered with false and an empty text.
  if (request.kind == ipc::kRunDialog) {
    channel_->Send(
        ipc::MessageWriter(ipc::kDialogResult).Int32(request_id).Bool(dialog_success_).String(dialog_input_).Take());
    return;
  }
  std::string url;
  reader.String(url);
  const auto resource = resources_.find(url);
  const int status = resource == resources_.end() ? 404 : resource->second.first;
  const std::string body = resource == resources_.end() ? std::string() : resource->second.second;
  channel_->Send(ipc::MessageWriter(ipc::kResourceResponse)
                     .Int32(request_id)
                     .Int32(status)
                     .String("text/javascript")
                     .String(body)
                     .Take());
}

void RendererPeer::OnMessageReceived(ipc::Message message) {
  // Answering comes before recording, so a test that sees a well-formed request through WaitFor
  // knows that its reply was already handed to the channel.
  if (message.kind == ipc::kRunDialog || message.kind == ipc::kFetchResource)
    Answer(message);
  Observer observer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(message);
    // The copy is called after the lock is gone, so an observer may itself call Find or
    // ServeResource, which take mutex_.
    observer = observer_;
  }
  changed_.notify_all();
  if (observer)
    observer(message);
}

void RendererPeer::OnChannelClosed() {
  CloseObserver observer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    observer = close_observer_;
  }
  changed_.notify_all();
  if (observer)
    observer();
}

// The caller holds mutex_ and `match` runs under it, so `match` must not call methods that lock. A
// null `match` accepts any message of the kind. The result is a copy because received_ can move
// its elements when it grows after the unlock.
std::optional<ipc::Message> RendererPeer::FindLocked(uint32_t kind,
                                                     const std::function<bool(const ipc::Message&)>& match) {
  for (const ipc::Message& message : received_) {
    if (message.kind == kind && (!match || match(message)))
      return message;
  }
  return std::nullopt;
}

std::optional<ipc::Message> RendererPeer::Find(uint32_t kind, std::function<bool(const ipc::Message&)> match) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindLocked(kind, match);
}

std::optional<ipc::Message> RendererPeer::WaitFor(uint32_t kind, std::function<bool(const ipc::Message&)> match) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::optional<ipc::Message> found;
  // Each wake-up searches the whole record, so a message that came before the call counts too. The
  // search runs before closed_ is checked, so a message recorded ahead of the close is still
  // returned.
  changed_.wait_for(lock, kTimeout, [&] {
    found = FindLocked(kind, match);
    return found || closed_;
  });
  return found;
}

bool RendererPeer::WaitForCount(uint32_t kind, size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts from the start of the record: with one message already there, a `count` of 2 waits for
  // one more. A closed channel does not end this wait early.
  return changed_.wait_for(lock, kTimeout, [&] {
    return static_cast<size_t>(std::count_if(received_.begin(), received_.end(), [&](const ipc::Message& message) {
             return message.kind == kind;
           })) >= count;
  });
}

std::optional<std::string> RendererPeer::WaitForConsole(std::function<bool(const std::string&)> match) {
  std::optional<ipc::Message> message = WaitFor(ipc::kConsoleMessage, [&](const ipc::Message& candidate) {
    std::optional<ConsoleMessage> console = DecodeConsole(candidate);
    return console && match(console->message);
  });
  if (!message)
    return std::nullopt;
  // The matcher above has already decoded this same message, so there is a value here.
  return DecodeConsole(*message)->message;
}

bool RendererPeer::Flush(int browser_id, int64_t frame_id) {
  int flush;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new number for each call keeps an old marker from matching: the first call waits for
    // "flush 1", the second for "flush 2".
    flush = ++flushes_;
  }
  const std::string marker = "flush " + std::to_string(flush);
  // Works because the renderer handles messages in the order sent, so the marker is logged after
  // the earlier ones took effect.
  ExecuteJavaScript(browser_id, frame_id, "console.log('" + marker + "')");
  return WaitForConsole([&](const std::string& text) { return text == marker; }).has_value();
}

std::vector<ipc::Message> RendererPeer::Received(uint32_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ipc::Message> messages;
  for (const ipc::Message& message : received_) {
    if (message.kind == kind)
      messages.push_back(message);
  }
  return messages;
}

bool RendererPeer::WaitForClose() {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kTimeout, [&] { return closed_; });
}

void RendererPeer::KillHelper() {
  if (helper_pid_ <= 0)
    return;
  kill(helper_pid_, SIGKILL);
  waitpid(helper_pid_, nullptr, 0);
  // A later Close then skips its waitpid and returns -1. The channel stays, so its end still
  // reaches OnChannelClosed.
  helper_pid_ = -1;
}

std::optional<ConsoleMessage> DecodeConsole(const ipc::Message& message) {
  ipc::MessageReader reader(message);
  int32_t browser_id, level, line;
  int64_t frame_id;
  ConsoleMessage console;
  // The browser and frame ids are read only to get past them to the fields that are kept.
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.Int32(level) || !reader.String(console.message) ||
      !reader.String(console.source) || !reader.Int32(line))
    return std::nullopt;
  console.level = level;
  console.line = line;
  return console;
}

std::optional<FrameRequest> DecodeFrameRequest(const ipc::Message& message) {
  ipc::MessageReader reader(message);
  int32_t browser_id;
  FrameRequest request;
  // kNavigate has no name field, so the read is skipped and the name stays empty.
  if (!reader.Int32(browser_id) || !reader.Int64(request.frame_id) || !reader.String(request.url) ||
      (message.kind != ipc::kNavigate && !reader.String(request.name)))
    return std::nullopt;
  return request;
}

std::pair<int, CefRefPtr<CefProcessMessage>> DecodeProcessMessage(const ipc::Message& message) {
  ipc::MessageReader reader(message);
  int32_t browser_id = 0;
  int64_t frame_id;
  // A message too short for both ids gives browser 0 and a null message.
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id))
    return {0, nullptr};
  return {browser_id, ipc::ReadProcessMessage(reader)};
}

}  // namespace test_support
