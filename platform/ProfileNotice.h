#pragma once

// The profile layer's few words on stderr: why a save of a file failed, or that another process
// kept its lock. Each is said once per file and run, however often it happens.

#include <string>

namespace platform {

// Writes "quorvane: " and `text` as one line on stderr, unless a line of this `kind` was
// already said for `path`.
void noticeOnce(const char* kind, const std::string& path, const std::string& text) noexcept;

} // namespace platform
