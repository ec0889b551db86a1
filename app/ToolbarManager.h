#pragma once

// A window's toolbar manager: chooses which of its targets a record-navigation toolbar drives.
// No window of this program adds a target, so the list stays empty.

#include <cstdint>
#include <memory>
#include <vector>

namespace app {

class WindowController;

class ToolbarTarget {
public:
    virtual ~ToolbarTarget() = default;
    virtual void Notify() {}
    virtual bool ShouldBecomeCurrent(int /*position*/) { return false; }
    virtual void Activate() {}
    virtual void TakeEvent(std::int32_t& /*vcrRequest*/, WindowController& /*controller*/) {}
};

struct ToolbarTargetEntry {
    std::int32_t ID;
    ToolbarTarget* ITEM;
};

class ToolbarManager {
public:
    virtual ~ToolbarManager() = default;

    std::unique_ptr<std::vector<ToolbarTargetEntry>> LIST;

    virtual void NotifyCurrentTarget();
    virtual void Teardown();
    virtual void ForwardEvent(std::int32_t& vcrRequest, WindowController& controller);

    void PrepareTargets();
    void SelectTarget(std::int32_t id);

private:
    ToolbarTargetEntry* current_ = nullptr;
};

} // namespace app
