/*
 * Reads HTTP/1.1 requests from a socket and turns responses into text. A connection gathers bytes
 * in one buffer, and each reader cuts off the front what it has used, so what remains begins with
 * the next part: head, body, then a following request. A failed read does not put back what it
 * took, so the connection cannot be read on from there.
 */
#include "platform/framework/engine/http_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace cef_engine::http {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t\r");
  return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// A length of decimal digits only; false for anything else or too big.
bool ParseLength(const std::string& text, int base, size_t& length) {
  const std::string digits = Trimmed(text);
  // Sixteen hexadecimal digits fill 64 bits exactly, so a longer text could overflow.
  if (digits.empty() || digits.size() > 16)
    return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), &end, base);
  // strtoull accepts a sign and would turn "-1" into a huge number, hence the sign checks; the end
  // check refuses "12x". `length` is written only on success.
  if (errno || *end != '\0' || digits[0] == '-' || digits[0] == '+' || value > kMaxBodySize)
    return false;
  length = static_cast<size_t>(value);
  return true;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      // HTTP/1.1 allows an empty phrase after the status.
      return "";
  }
}

// A handler's or server's text that would end the line it stands on.
bool BreaksLine(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool HasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

}  // namespace

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// An absent header and an empty one look the same to the caller; ReadBody takes both as no length
// given.
std::string HeaderValue(const Headers& headers, const std::string& name) {
  for (const auto& [header, value] : headers) {
    if (SameName(header, name))
      return value;
  }
  return std::string();
}

// erase returns the element that follows, so the iterator advances only past a header that is
// kept. Every match goes, not just the first.
void RemoveHeader(Headers& headers, const std::string& name) {
  for (auto it = headers.begin(); it != headers.end();)
    it = SameName(it->first, name) ? headers.erase(it) : it + 1;
}

// Waits for at least one byte. 0 from recv means the peer closed its end, and counts as failure
// like an error; an interrupted call is repeated.
bool Connection::Fill() {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t read = recv(fd_, chunk, sizeof(chunk), 0);
    if (read > 0) {
      buffer_.append(chunk, static_cast<size_t>(read));
      return true;
    }
    if (read < 0 && errno == EINTR)
      continue;
    return false;
  }
}

bool Connection::ReadHead(std::string& head) {
  for (;;) {
    const size_t end = buffer_.find("\r\n\r\n");
    if (end != std::string::npos) {
      // The last header line keeps its line end, so ReadRequest finds one after every line; the
      // blank line is dropped. For "GET / HTTP/1.1" with no headers, `end` is 14: the head gets 16
      // bytes and the buffer loses 18.
      head = buffer_.substr(0, end + 2);
      buffer_.erase(0, end + 4);
      return true;
    }
    // The limit is tested before each read, so the buffer may pass it by up to one chunk of 16 KiB
    // before the request is refused.
    if (buffer_.size() > kMaxHeadSize || !Fill())
      return false;
  }
}

bool Connection::ReadLine(std::string& line) {
  for (;;) {
    const size_t end = buffer_.find("\r\n");
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      return true;
    }
    if (buffer_.size() > kMaxHeadSize || !Fill())
      return false;
  }
}

bool Connection::ReadChunked(std::string& body) {
  for (;;) {
    std::string line;
    size_t size = 0;
    // Anything from ';' on is a chunk extension and is ignored: "1a;x" is a chunk of 26 bytes. The
    // sum cannot wrap, since ParseLength caps `size` at kMaxBodySize.
    if (!ReadLine(line) || !ParseLength(line.substr(0, line.find(';')), 16, size) ||
        body.size() + size > kMaxBodySize)
      return false;
    // The two extra bytes are the line end that closes the chunk's data.
    while (buffer_.size() < size + 2) {
      if (!Fill())
        return false;
    }
    if (buffer_.compare(size, 2, "\r\n") != 0)
      return false;
    body.append(buffer_, 0, size);
    buffer_.erase(0, size + 2);
    // The last chunk has size 0 and must be followed by an empty line at once; trailer fields fail
    // the comparison above.
    if (size == 0)
      return true;
  }
}

// Chunked encoding is looked at first, and Content-Length is then ignored. With neither, the
// request has no body and `body` is left as it was.
bool Connection::ReadBody(const Request& request, std::string& body) {
  if (SameName(HeaderValue(request.headers, "Transfer-Encoding"), "chunked"))
    return ReadChunked(body);
  const std::string length_text = HeaderValue(request.headers, "Content-Length");
  size_t length = 0;
  if (length_text.empty())
    return true;
  if (!ParseLength(length_text, 10, length))
    return false;
  while (buffer_.size() < length) {
    if (!Fill())
      return false;
  }
  body = buffer_.substr(0, length);
  buffer_.erase(0, length);
  return true;
}

bool Connection::ReadRequest(Request& request) {
  std::string head;
  if (!ReadHead(head))
    return false;
  // Clears what an earlier request left, the body included, which ReadBody does not touch when
  // there is none.
  request = Request();
  size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const size_t first = request_line.find(' ');
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4 and
  // the version starts at 7.
  const size_t second = first == std::string::npos ? first : request_line.find(' ', first + 1);
  if (second == std::string::npos)
    return false;
  request.method = request_line.substr(0, first);
  request.target = request_line.substr(first + 1, second - first - 1);
  request.version = request_line.substr(second + 1);
  // ReadHead left a line end after every line, so the search below succeeds and the loop stops
  // exactly at the head's end.
  for (size_t start = line_end + 2; start < head.size(); start = line_end + 2) {
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
      return false;
    request.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
  }
  return !request.method.empty() && ReadBody(request, request.body);
}

bool Connection::Write(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to a
    // closed peer would raise SIGPIPE, which ends the process by default.
    const ssize_t written = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}

std::string Connection::TakeBuffered() {
  std::string buffered;
  buffered.swap(buffer_);
  return buffered;
}

bool Connection::PeerClosed() const {
  // A timeout of 0 makes this a look, not a wait. POLLHUP and POLLERR are reported without being
  // asked for. A peer that shut only its sending side counts as closed too.
  pollfd peer = {fd_, POLLRDHUP, 0};
  return poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Content-Length and Connection are added whatever response.headers holds, so the caller must
// first remove its own or they go out twice.
std::string Serialize(const Response& response, bool head_request, bool keep_alive) {
  const bool body = !head_request && !HasNoBody(response.status);
  const bool own_text = !response.status_text.empty() && !BreaksLine(response.status_text);
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     (own_text ? response.status_text : ReasonPhrase(response.status)) + "\r\n";
  for (const auto& [name, value] : response.headers) {
    // A header with a line break in it is dropped, as it would start a header of its own or end
    // the head early.
    if (!name.empty() && !BreaksLine(name) && !BreaksLine(value) && name.find(':') == std::string::npos)
      text += name + ": " + value + "\r\n";
  }
  // A HEAD response still states the length of the body it leaves out.
  if (!HasNoBody(response.status))
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  text += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (body)
    text += response.body;
  return text;
}

}  // namespace cef_engine::http
