/*
 * Keeps one list of procedure names for all threads, each entry tagged with its thread, so that
 * interleaved pushes still leave each thread its own stack. Reading and popping search from the
 * back for the caller's newest entry. Formatting an error text asks for that name with CRITSECT
 * already held, so the mutex must be recursive.
 */
#include "app/ErrorManager.h"

#include "app/Text.h"
#include "runtime/Runtime.h"

namespace app {

void ErrorManager::InitializeErrorManager(ErrorStatus& status) {
    std::lock_guard lock(CRITSECT);
    STATUS = &status;
    // A later call only rebinds STATUS; the tables and the names pushed so far stay.
    if (ERRORLOG)
        return;
    ERRORLOG = std::make_unique<std::vector<std::string>>();
    ERRORS = std::make_unique<std::vector<ErrorText>>(std::vector<ErrorText>{
        {1, "An unexpected error occurred in %Procedure."},
        {2, "%Procedure could not open its window."},
    });
    PROCNAMES = std::make_unique<std::vector<ProcNameEntry>>();
    HISTORY = std::make_unique<std::vector<ErrorStatus>>();
}

void ErrorManager::PushProcedureName(std::string_view name) {
    std::lock_guard lock(CRITSECT);
    if (!PROCNAMES)
        PROCNAMES = std::make_unique<std::vector<ProcNameEntry>>();
    PROCNAMES->push_back({rt::currentThread(), std::string(withoutTrailingBlanks(name))});
}

// Call with CRITSECT held and finish with the pointer before releasing it: another thread's push
// or pop can move the entries.
const ProcNameEntry* ErrorManager::NewestEntryOfThisThread() const {
    if (!PROCNAMES)
        return nullptr;
    const std::int32_t thread = rt::currentThread();
    for (auto it = PROCNAMES->rbegin(); it != PROCNAMES->rend(); ++it)
        if (it->THREAD == thread)
            return &*it;
    return nullptr;
}

std::string ErrorManager::CurrentProcedureName() {
    std::lock_guard lock(CRITSECT);
    const ProcNameEntry* entry = NewestEntryOfThisThread();
    return entry ? entry->NAME : std::string();
}

void ErrorManager::PopProcedureName() {
    std::lock_guard lock(CRITSECT);
    const ProcNameEntry* entry = NewestEntryOfThisThread();
    if (!entry || withoutTrailingBlanks(entry->NAME).empty())
        return;
    // Not always the last element: with entries of threads 1 and 2, a pop on thread 1 erases index
    // 0.
    PROCNAMES->erase(PROCNAMES->begin() + (entry - PROCNAMES->data()));
}

std::string ErrorManager::FormatErrorText(std::int32_t id) {
    std::lock_guard lock(CRITSECT);
    if (!ERRORS)
        return {};
    for (const ErrorText& e : *ERRORS) {
        if (e.id != id)
            continue;
        std::string text = e.text;
        const std::string name = CurrentProcedureName();
        static constexpr std::string_view placeholder = "%Procedure";
        // Searching on behind the inserted name keeps a name that contains the placeholder from
        // being expanded without end.
        for (auto at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + name.size()))
            text.replace(at, placeholder.size(), name);
        return text;
    }
    return {};
}

std::vector<ProcNameEntry> ErrorManager::ProcedureNames() {
    std::lock_guard lock(CRITSECT);
    return PROCNAMES ? *PROCNAMES : std::vector<ProcNameEntry>{};
}

} // namespace app
