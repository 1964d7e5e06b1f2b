// Modal loops run headless: deliver what is queued, let the scenario drive
// the window, and cancel what it leaves open; every loop is recorded.
#include <mutex>

#include "machine/ui.h"
#include "window_table.h"

namespace {

struct ModalState {
    std::mutex lock;
    machine::ui::Scenario scenario;
    std::vector<machine::ui::ModalRecord> records;
};

ModalState& State()
{
    static auto* state = new ModalState;
    return *state;
}

}  // namespace

namespace machine::ui {

void SetScenario(Scenario scenario)
{
    std::lock_guard guard(State().lock);
    State().scenario = std::move(scenario);
}

void ClearScenario() { SetScenario(nullptr); }

bool HasScenario()
{
    std::lock_guard guard(State().lock);
    return static_cast<bool>(State().scenario);
}

std::vector<ModalRecord> ModalRecords()
{
    std::lock_guard guard(State().lock);
    return State().records;
}

void ClearRecords()
{
    std::lock_guard guard(State().lock);
    State().records.clear();
}

void Record(const ModalRecord& record)
{
    std::lock_guard guard(State().lock);
    State().records.push_back(record);
}

bool RunModal(ModalKind kind, HWND window, const std::function<bool()>& ended, const std::function<void()>& cancel)
{
    platform::windows::PumpThread();
    Scenario scenario;
    {
        std::lock_guard guard(State().lock);
        scenario = State().scenario;  // a copy: a nested loop calls it again meanwhile
    }
    if (scenario && !ended()) {
        scenario(kind, window);
        platform::windows::PumpThread();
    }
    if (ended()) return true;
    cancel();
    platform::windows::PumpThread();
    return false;
}

}  // namespace machine::ui
