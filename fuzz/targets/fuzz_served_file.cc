// An HTTP request to the local server, parsed by the server library as the
// server receives it, and the file its target names: a file that is served
// lies inside the app folder, and every file of the folder can be reached.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <websocketpp/http/request.hpp>

#include "fuzz/support/check.h"
#include "services/server/served_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An app folder with files, a link inside it and links that lead out, and
// a secret beside it that must never be served.
struct Site {
  Site() {
    fs::create_directories(app + "/static/deep");
    fs::create_directories(top.Child("secret"));
    const std::map<std::string, std::string> files = {{"/index.html", "<p>index"},
                                                      {"/logo.png", "png"},
                                                      {"/static/app.js", "js"},
                                                      {"/static/deep/a b.css", "css"},
                                                      {"/%2e%2e", "encoded"}};
    for (const auto& [name, content] : files) {
      test_support::WriteFile(app + name, content);
      contents[fs::canonical(app + name).string()] = content;
    }
    test_support::WriteFile(top.Child("secret/key"), "secret");
    test_support::WriteFile(top.Child("app.old"), "sibling");
    symlink("../index.html", (app + "/static/index-link.html").c_str());
    symlink("../secret", (app + "/out").c_str());
    symlink(top.Child("app.old").c_str(), (app + "/old").c_str());
    real_app = fs::canonical(app).string();
  }

  test_support::TempDir top;
  const std::string app = top.Child("app");
  std::string real_app;
  std::map<std::string, std::string> contents;  // By real path.
};

std::optional<std::string> TargetOf(const uint8_t* data, size_t size) {
  websocketpp::http::parser::request request;
  try {
    request.consume(reinterpret_cast<const char*>(data), size);
  } catch (const websocketpp::http::exception&) {
    return std::nullopt;
  }
  if (!request.ready())
    return std::nullopt;
  return request.get_uri();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Site site;
  const std::optional<std::string> target = TargetOf(data, size);
  if (!target)
    return 0;
  const std::optional<ServedFile> opened = OpenServedFile(site.app, *target);
  const std::string path = target->substr(0, target->find('?'));
  if (site.contents.count(site.real_app + path) && target->find('\0') == std::string::npos &&
      path.find("/.") == std::string::npos &&
      path.find("//") == std::string::npos)
    FUZZ_CHECK(opened, "a file of the app folder named plainly is found");
  if (!opened)
    return 0;
  // What was really opened, whatever the name led through.
  const std::string file = fs::read_symlink("/proc/self/fd/" + std::to_string(opened->fd())).string();
  const fs::path relative = fs::path(file).lexically_relative(site.real_app);
  FUZZ_CHECK(!relative.empty() && *relative.begin() != ".." && relative != ".", "a served file lies inside the app folder");
  FUZZ_CHECK(site.contents.count(file), "only the app's own files are opened");
  std::string body(static_cast<size_t>(opened->size()), '\0');
  FUZZ_CHECK(pread(opened->fd(), body.data(), body.size(), 0) == static_cast<ssize_t>(body.size()) &&
                 body == site.contents[file],
             "the opened file is the whole file");
  const std::string type = ContentTypeForTarget(*target);
  FUZZ_CHECK(type.empty() || type == "image/jpeg" || type == "image/png" || type == "text/html",
             "the content type is one of the table's");
  return 0;
}
