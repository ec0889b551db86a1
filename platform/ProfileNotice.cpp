#include "platform/ProfileNotice.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <set>
#include <utility>

namespace platform {

void noticeOnce(const char* kind, const std::string& path, const std::string& text) noexcept {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> said;
    const std::lock_guard lock(mutex);
    try {
        if (!said.emplace(kind, path).second)
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // One write, so that lines of two threads do not mix.
    std::fprintf(stderr, "quorvane: %s\n", text.c_str());
}

} // namespace platform
