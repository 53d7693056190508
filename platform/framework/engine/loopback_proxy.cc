/*
 * Accepts connections on a loopback socket and serves each on its own thread, reading requests
 * until one ends the connection. A request goes to a tunnel, to the framework's load handling when
 * its header proves which browser sent it, or to a direct libcurl fetch, and the last two are
 * turned back into an HTTP response. A load that ends in an error gets no response: it is recorded
 * for TakeFailure and the connection closes. All state sits in one Proxy, which the acceptor and
 * the connection threads hold by shared pointer, so it outlives the global pointer that Stop
 * clears. Stop relies on its order: raise the flag, end the acceptor, then end the connections.
 */
#include "platform/framework/engine/loopback_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <openssl/crypto.h>

#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/http_wire.h"
#include "platform/framework/engine/network_fetch.h"
#include "platform/framework/engine/peer_owner.h"
#include "platform/framework/engine/pending_loads.h"
#include "platform/framework/engine/random_token.h"
#include "platform/framework/engine/resource_job.h"
#include "platform/framework/engine/tunnel.h"
#include "platform/framework/ipc/protocol.h"

namespace cef_engine {
namespace {

// How often a connection waiting for the framework's answer looks whether
// WebKit has given the request up, or the proxy is stopping.
constexpr std::chrono::milliseconds kWatchInterval(100);
// Failures kept for the browsers to take; older ones are dropped.
constexpr size_t kMaxFailures = 64;

// Headers of one hop only, which a proxy never passes on.
const char* const kHopByHop[] = {"Connection", "Keep-Alive",        "Proxy-Connection", "Proxy-Authorization",
                                 "TE",         "Trailer",           "Transfer-Encoding", "Upgrade",
                                 "Content-Length", ipc::kRequestHeader, kPendingLoadHeader};

// Serve uses browser id 0 for a request that belonged to no browser.
struct Failure {
  int browser_id;
  std::string url;
  cef_errorcode_t error;
};

// The thread only shuts the socket down; ReapFinished or Stop closes it after joining. Until then
// the descriptor's number stays taken, so Stop cannot shut down some unrelated file that was given
// the same number.
struct ConnectionThread {
  int fd;
  std::thread thread;
  std::atomic<bool> finished{false};
};

// The mutex guards the connections and failures lists. Address and token are set before the
// acceptor starts and before the proxy is published, and do not change afterwards, so they are
// read without it.
struct Proxy {
  int listen_fd = -1;
  // The acceptor polls the read end; Stop writes one byte to the other end to wake it.
  int wake[2] = {-1, -1};
  std::string address;
  std::string token;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::mutex mutex;
  std::list<std::unique_ptr<ConnectionThread>> connections;
  std::list<Failure> failures;
};

std::mutex g_proxy_mutex;
std::shared_ptr<Proxy> g_proxy;

// Copies the pointer under the lock, so a caller can go on using the Proxy while Stop takes it out
// of the global.
std::shared_ptr<Proxy> Running() {
  std::lock_guard<std::mutex> lock(g_proxy_mutex);
  return g_proxy;
}

bool TokensMatch(const std::string& given, const std::string& expected) {
  // CRYPTO_memcmp needs equal lengths, hence the size test first; its running time does not tell
  // where the two strings differ.
  return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// The browser the renderer's header names, when it carries this run's token.
CefRefPtr<BrowserImpl> BrowserOf(const Proxy& proxy, const http::Headers& headers) {
  // The value is the token and the browser's number with white space between: "abc 7" gives
  // browser 7 when the token is "abc". A missing field, a second field that is no number or
  // another token gives null, and Serve then takes the request as belonging to no browser.
  std::istringstream fields(http::HeaderValue(headers, ipc::kRequestHeader));
  std::string token;
  int browser_id = 0;
  if (!(fields >> token >> browser_id) || !TokensMatch(token, proxy.token))
    return nullptr;
  return BrowserImpl::FromIdentifier(browser_id);
}

// Changes the wire request: its headers are stripped here, so whatever depends on them (BrowserOf,
// WantsToKeepAlive) must have read them before. The pending load is likewise taken before its own
// header is removed.
CefRefPtr<CefRequest> ToFrameworkRequest(http::Request& wire) {
  CefRefPtr<CefRequest> pending = TakePendingLoad(http::HeaderValue(wire.headers, kPendingLoadHeader));
  for (const char* name : kHopByHop)
    http::RemoveHeader(wire.headers, name);
  // The answer must come as it is, for the filters to read.
  http::RemoveHeader(wire.headers, "Accept-Encoding");
  CefRequest::HeaderMap headers;
  for (const auto& [name, value] : wire.headers)
    headers.emplace(name, value);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  if (pending) {
    // A load the browser process asked for with its own method, headers and
    // post data; WebKit's headers go with it where it has none of its own.
    CefRequest::HeaderMap own;
    pending->GetHeaderMap(own);
    for (const auto& entry : headers) {
      if (own.find(entry.first) == own.end())
        own.insert(entry);
    }
    // The URL still comes from the wire; method, post data and the preferred headers come from the
    // pending load, and the wire's body is not used.
    request->Set(wire.target, pending->GetMethod(), pending->GetPostData(), own);
    return request;
  }
  // Stays null for an empty body, so a plain GET carries no post data at all.
  CefRefPtr<CefPostData> post_data;
  if (!wire.body.empty()) {
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(wire.body.size(), wire.body.data());
    post_data = CefPostData::Create();
    post_data->AddElement(element);
  }
  request->Set(wire.target, wire.method, post_data, headers);
  request->SetResourceType(RT_SUB_RESOURCE);
  return request;
}

http::Response ToWireResponse(const LoadResult& result) {
  http::Response response;
  // A result that left its status at 0 goes out as 200; any other status, such as 404, is kept.
  response.status = result.status ? result.status : 200;
  response.status_text = result.status_text;
  bool has_type = false;
  for (const auto& [name, value] : result.headers) {
    bool hop = http::SameName(name, "Content-Length");
    for (const char* hop_header : kHopByHop)
      hop = hop || http::SameName(name, hop_header);
    // The body is held whole by now, so headers that framed it on the way here, such as
    // "Transfer-Encoding: chunked", no longer describe it.
    if (hop)
      continue;
    has_type = has_type || http::SameName(name, "Content-Type");
    response.headers.emplace_back(name, value);
  }
  if (!has_type && !result.mime_type.empty())
    response.headers.emplace_back("Content-Type", result.mime_type);
  response.body = result.body;
  return response;
}

// Runs the framework's handling of the request and waits for it, giving it
// up when WebKit does.
bool RunThroughFramework(Proxy& proxy, const http::Connection& connection, CefRefPtr<BrowserImpl> browser,
                         CefRefPtr<CefRequest> request, LoadResult& result) {
  // Shared with the callback, because this function may return before the answer comes. A late
  // answer then writes into this block, which the callback keeps alive, and not into the caller's
  // result.
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LoadResult result;
  };
  auto wait = std::make_shared<Wait>();
  CefRefPtr<ResourceLoad> load =
      StartResourceLoad(browser, browser->GetMainFrame(), request, [wait](const LoadResult& answer) {
        std::lock_guard<std::mutex> lock(wait->mutex);
        wait->result = answer;
        wait->finished = true;
        wait->done.notify_all();
      });
  // Locked only after the load has started, since the callback takes the same mutex. An answer
  // that came before this point is not lost: the finished flag is tested before the first sleep.
  std::unique_lock<std::mutex> lock(wait->mutex);
  // wait_for returns the flag, so the body runs only when a whole interval passed without an
  // answer; a stop or a closed peer is thus noticed after about 100 ms at most.
  while (!wait->done.wait_for(lock, kWatchInterval, [&] { return wait->finished; })) {
    if (proxy.stopping || connection.PeerClosed()) {
      load->Cancel();
      return false;
    }
  }
  result = wait->result;
  return true;
}

void RecordFailure(Proxy& proxy, int browser_id, const std::string& url, cef_errorcode_t error) {
  std::lock_guard<std::mutex> lock(proxy.mutex);
  // The newest goes to the back; the 65th entry pushes out the one at the front.
  proxy.failures.push_back({browser_id, url, error});
  if (proxy.failures.size() > kMaxFailures)
    proxy.failures.pop_front();
}

// HTTP/1.0 closes unless the client asks for keep-alive; later versions stay open unless it asks
// for close.
bool WantsToKeepAlive(const http::Request& request) {
  const std::string connection = http::HeaderValue(request.headers, "Connection");
  if (request.version == "HTTP/1.0")
    return http::SameName(connection, "keep-alive");
  return !http::SameName(connection, "close");
}

// One request: false when the connection is to close without an answer.
bool Serve(Proxy& proxy, http::Connection& connection, http::Request& wire) {
  // Both are worked out before ToFrameworkRequest removes the Connection header.
  const bool head = wire.method == "HEAD";
  const bool keep_alive = WantsToKeepAlive(wire);
  // Once a tunnel has used the connection, its bytes are no longer a row of HTTP requests, so it
  // is not read again.
  if (wire.method == "CONNECT") {
    RunTunnel(connection, wire.target, proxy.stopping);
    return false;
  }
  if (wire.target.compare(0, 5, "ws://") == 0) {
    RunWebSocketTunnel(connection, wire, proxy.stopping);
    return false;
  }
  // A proxy request names its full URL. A bare path such as "/index.html" is refused with 400, and
  // so is a target shorter than the prefix, which compares as different.
  if (wire.target.compare(0, 7, "http://") != 0) {
    http::Response refused;
    refused.status = 400;
    connection.Write(http::Serialize(refused, head, false));
    return false;
  }
  CefRefPtr<BrowserImpl> browser = BrowserOf(proxy, wire.headers);
  CefRefPtr<CefRequest> request = ToFrameworkRequest(wire);
  LoadResult result;
  if (browser) {
    if (!RunThroughFramework(proxy, connection, browser, request, result))
      return false;
  } else {
    result = FetchFromNetwork(request);
  }
  // Recorded before the return that closes the connection, so the reason is already there to take
  // when WebKit sees the close.
  if (result.error != ERR_NONE) {
    RecordFailure(proxy, browser ? browser->GetIdentifier() : 0, wire.target, result.error);
    return false;
  }
  return connection.Write(http::Serialize(ToWireResponse(result), head, keep_alive)) && keep_alive;
}

void ServeConnection(std::shared_ptr<Proxy> proxy, ConnectionThread* self) {
  http::Connection connection(self->fd);
  http::Request request;
  while (!proxy->stopping && connection.ReadRequest(request) && Serve(*proxy, connection, request)) {
  }
  // Wakes the peer without giving up the descriptor, which is closed after the join. The finished
  // flag comes last, so whoever sees it set has only a short join to wait for.
  shutdown(self->fd, SHUT_RDWR);
  self->finished = true;
}

// Moves the finished entries out under the lock and joins them outside it, so a thread that is
// recording a failure need not wait for the joins.
void ReapFinished(Proxy& proxy) {
  std::list<std::unique_ptr<ConnectionThread>> finished;
  {
    std::lock_guard<std::mutex> lock(proxy.mutex);
    for (auto it = proxy.connections.begin(); it != proxy.connections.end();) {
      if ((*it)->finished) {
        finished.push_back(std::move(*it));
        it = proxy.connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : finished) {
    connection->thread.join();
    close(connection->fd);
  }
}

void Accept(std::shared_ptr<Proxy> proxy) {
  while (!proxy->stopping) {
    pollfd waits[] = {{proxy->listen_fd, POLLIN, 0}, {proxy->wake[0], POLLIN, 0}};
    // Without a timeout, this sleeps until a connection or the wake byte comes. The byte is never
    // read; Stop has set the flag before writing it, so going back to the loop's test ends the
    // loop.
    if (poll(waits, 2, -1) < 0 || waits[1].revents)
      continue;
    // Runs only when a connection comes in, so threads that finished earlier stay in the list
    // until the next connection or Stop.
    ReapFinished(*proxy);
    const int fd = accept4(proxy->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    if (!PeerIsOwnUser(fd)) {
      close(fd);
      continue;
    }
    auto connection = std::make_unique<ConnectionThread>();
    connection->fd = fd;
    // The entry lives on the heap, so this pointer stays good when its owner moves into the list,
    // and later out of it.
    ConnectionThread* self = connection.get();
    std::lock_guard<std::mutex> lock(proxy->mutex);
    proxy->connections.push_back(std::move(connection));
    self->thread = std::thread(ServeConnection, proxy, self);
  }
}

int Listen(std::string& address) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the port is 0 and the system picks a free one; getsockname then reads it back for
  // the address.
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(bound);
  // The tests run left to right and stop at the first failure, so no call gets a bad descriptor.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    if (fd >= 0)
      close(fd);
    return -1;
  }
  address = "http://127.0.0.1:" + std::to_string(ntohs(bound.sin_port));
  return fd;
}

}  // namespace

bool LoopbackProxy::Start() {
  auto proxy = std::make_shared<Proxy>();
  proxy->listen_fd = Listen(proxy->address);
  if (proxy->listen_fd < 0 || pipe2(proxy->wake, O_CLOEXEC) != 0) {
    if (proxy->listen_fd >= 0)
      close(proxy->listen_fd);
    return false;
  }
  // Address and token must be complete before the thread starts and before other threads can find
  // the proxy below.
  proxy->token = RandomToken();
  proxy->acceptor = std::thread(Accept, proxy);
  std::lock_guard<std::mutex> lock(g_proxy_mutex);
  g_proxy = proxy;
  return true;
}

void LoopbackProxy::Stop() {
  std::shared_ptr<Proxy> proxy;
  {
    std::lock_guard<std::mutex> lock(g_proxy_mutex);
    // Leaves the global empty, so Address and Token return empty strings from here on and a second
    // Stop finds nothing to do.
    proxy.swap(g_proxy);
  }
  if (!proxy)
    return;
  proxy->stopping = true;
  const char wake = 0;
  if (write(proxy->wake[1], &wake, 1) < 0) {
    // The acceptor wakes when the listening socket is shut down below.
  }
  shutdown(proxy->listen_fd, SHUT_RDWR);
  // After this join nothing adds connections, so the list taken below is complete.
  proxy->acceptor.join();
  std::list<std::unique_ptr<ConnectionThread>> connections;
  {
    std::lock_guard<std::mutex> lock(proxy->mutex);
    connections.swap(proxy->connections);
  }
  // Shuts all of them down before joining any, so the threads blocked on their sockets end side by
  // side and not one after another.
  for (auto& connection : connections)
    shutdown(connection->fd, SHUT_RDWR);
  for (auto& connection : connections) {
    connection->thread.join();
    close(connection->fd);
  }
  // Closed only now that the acceptor, which polled these descriptors, is gone.
  close(proxy->listen_fd);
  close(proxy->wake[0]);
  close(proxy->wake[1]);
}

std::string LoopbackProxy::Address() {
  std::shared_ptr<Proxy> proxy = Running();
  return proxy ? proxy->address : std::string();
}

std::string LoopbackProxy::Token() {
  std::shared_ptr<Proxy> proxy = Running();
  return proxy ? proxy->token : std::string();
}

cef_errorcode_t LoopbackProxy::TakeFailure(int browser_id, const std::string& url) {
  std::shared_ptr<Proxy> proxy = Running();
  if (!proxy)
    return ERR_NONE;
  std::lock_guard<std::mutex> lock(proxy->mutex);
  // Searches from the newest entry back, so the latest failure of a repeated URL is the one
  // reported.
  for (auto it = proxy->failures.rbegin(); it != proxy->failures.rend(); ++it) {
    if (it->browser_id == browser_id && it->url == url) {
      const cef_errorcode_t error = it->error;
      // A reverse iterator's base() is one past its element. In a list A, B, C with the iterator
      // on C, base() is the end, while the next one's base() is C itself.
      proxy->failures.erase(std::next(it).base());
      return error;
    }
  }
  return ERR_NONE;
}

}  // namespace cef_engine
