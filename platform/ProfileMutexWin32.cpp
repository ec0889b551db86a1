/*
 * Turns a profile file's path into a named mutex and keeps that mutex owned for the lifetime of
 * one object. The name is a hash of the normalised path, so separate processes arrive at the same
 * one. A non-null handle means the mutex is owned, and the destructor relies on that. Windows ties
 * ownership to the thread that waited, so the object must be destroyed on the thread that made it.
 */
#include "platform/ProfileMutex.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace platform {

namespace {

// "Local\Quorvane.profile-lock-" and a hash of the lower-cased full path: two spellings of one
// file meet on one mutex, and a mutex name may hold no backslash of its own.
std::wstring mutexName(const std::string& path) {
    const int wide = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring name(wide > 0 ? static_cast<std::size_t>(wide) : 1, L'\0');
    if (wide > 0)
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, name.data(), wide);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            // Assigning from c_str() drops the terminator that the conversion counted into name,
            // so it does not enter the hash.
            full = name.c_str();
            break;
        }
        // On success the count leaves out the terminator and is below the size. A short buffer
        // yields the size needed, terminator included, and the loop tries again.
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    if (!full.empty())
        CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const wchar_t c : full) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t hex[17] = {};
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return std::wstring(L"Local\\Quorvane.profile-lock-") + hex;
}

} // namespace

ProfileMutex::ProfileMutex(const std::string& path) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName(path).c_str());
    if (!mutex)
        return;
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    handle_ = mutex;
}

ProfileMutex::~ProfileMutex() {
    if (!handle_)
        return;
    ReleaseMutex(handle_);
    CloseHandle(handle_);
}

} // namespace platform
