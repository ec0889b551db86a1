#pragma once

// The process-wide error manager. This program raises no errors; what the framework relies on
// is its list of current procedure names, one entry per running window procedure, shared by
// all threads and guarded by its own lock.

#include "app/ErrorStatus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ProcNameEntry {
    std::int32_t THREAD;
    std::string NAME;
};

struct ErrorText {
    std::int32_t id;
    std::string text; // "%Procedure" stands for the current procedure's name
};

class ErrorManager {
public:
    void InitializeErrorManager(ErrorStatus& status);
    void PushProcedureName(std::string_view name);
    void PopProcedureName();
    std::string CurrentProcedureName();

    // An error text with the calling thread's procedure name in place of "%Procedure".
    std::string FormatErrorText(std::int32_t id);
    // A copy of the procedure-name list, oldest entry first.
    std::vector<ProcNameEntry> ProcedureNames();

private:
    const ProcNameEntry* NewestEntryOfThisThread() const;

    // Shared by all threads: only the operations above reach them, each under CRITSECT.
    std::recursive_mutex CRITSECT;
    ErrorStatus* STATUS = nullptr;
    std::unique_ptr<std::vector<ProcNameEntry>> PROCNAMES;
    std::unique_ptr<std::vector<ErrorText>> ERRORS;     // table of error texts
    std::unique_ptr<std::vector<ErrorStatus>> HISTORY;  // errors reported so far
    std::unique_ptr<std::vector<std::string>> ERRORLOG; // the error log
};

} // namespace app
