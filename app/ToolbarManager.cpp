/*
 * Keeps a window's list of toolbar targets and passes events to the current one. PrepareTargets
 * makes an empty list, SelectTarget picks from it, and ForwardEvent and NotifyCurrentTarget do
 * nothing until a target is picked.
 */
#include "app/ToolbarManager.h"

namespace app {

void ToolbarManager::NotifyCurrentTarget() {
    if (current_ && current_->ITEM)
        current_->ITEM->Notify();
}

void ToolbarManager::Teardown() {
    // current_ points into LIST's storage, so both are cleared together.
    LIST.reset();
    current_ = nullptr;
}

void ToolbarManager::ForwardEvent(std::int32_t& vcrRequest, WindowController& controller) {
    if (!LIST || LIST->empty() || !current_ || !current_->ITEM)
        return;
    current_->ITEM->TakeEvent(vcrRequest, controller);
}

void ToolbarManager::PrepareTargets() {
    LIST = std::make_unique<std::vector<ToolbarTargetEntry>>();
    current_ = nullptr;
}

void ToolbarManager::SelectTarget(std::int32_t id) {
    if (!LIST)
        return;
    if (id != 0) {
        for (ToolbarTargetEntry& entry : *LIST)
            if (entry.ID == id) {
                current_ = &entry;
                if (entry.ITEM)
                    entry.ITEM->Activate();
                return;
            }
        return;
    }
    // With id 0 each target is asked, and the last to agree wins: if positions 1 and 3 agree, 3 is
    // chosen.
    ToolbarTargetEntry* chosen = nullptr;
    int position = 0;
    for (ToolbarTargetEntry& entry : *LIST) {
        ++position;
        if (entry.ITEM && entry.ITEM->ShouldBecomeCurrent(position))
            chosen = &entry;
    }
    if (chosen)
        current_ = chosen;
}

} // namespace app
