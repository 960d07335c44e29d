// The windows of this build that the shell reaches through their contracts.
// A window not listed here keeps an empty slot: its menu item or button
// stays disabled.
#include "commands/frm_command.h"
#include "console/frm_direct.h"
#include "events/frm_events.h"
#include "events/frm_origin.h"
#include "files/print_job.h"
#include "log/frm_log.h"
#include "sync/frm_orvo.h"
#include "ui/window_registry.h"

namespace lintor {

void RegisterWindows(WindowRegistry& registry) {
    registry.frmORVO.setFactory([](WindowContext& c) { return new frmORVO(c); });
    registry.frmOrigin.setFactory([](WindowContext& c) { return new frmOrigin(c); });
    registry.frmEvents.setFactory([](WindowContext& c) { return new frmEvents(c); });
    registry.frmCommand.setFactory([](WindowContext& c) { return new frmCommand(c); });
    registry.frmDirect.setFactory([](WindowContext& c) { return new frmDirect(c); });
    registry.frmLog.setFactory([](WindowContext& c) { return new frmLog(c); });
    registry.PrintAllEvents = [](WindowContext& c) { PrintAllEvents(c); };
}

}  // namespace lintor
