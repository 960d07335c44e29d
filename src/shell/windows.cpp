// The windows of this build that the shell reaches through their contracts.
// A window not listed here keeps an empty slot: its menu item or button
// stays disabled.
#include "console/frm_direct.h"
#include "files/print_job.h"
#include "log/frm_log.h"
#include "ui/window_registry.h"

namespace lintor {

void RegisterWindows(WindowRegistry& registry) {
    registry.frmDirect.setFactory([](WindowContext& c) { return new frmDirect(c); });
    registry.frmLog.setFactory([](WindowContext& c) { return new frmLog(c); });
    registry.PrintAllEvents = [](WindowContext& c) { PrintAllEvents(c); };
}

}  // namespace lintor
