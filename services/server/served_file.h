// Which file of the served folder a request target names, and how it is
// answered.
#pragma once

#include <optional>
#include <string>

// The file that `target` names inside `folder`: the target up to its first
// "?", not percent-decoded. None unless the target begins with "/", has no
// ".." segment and leads, links followed, to something strictly inside the
// folder.
std::optional<std::string> ResolveServedFile(const std::string& folder, const std::string& target);

// The Content-Type of the answer, chosen by the whole target (query
// included); empty for none.
std::string ContentTypeForTarget(const std::string& target);

// The whole file; none when it is no regular file or cannot be read.
std::optional<std::string> ReadServedFile(const std::string& path);
