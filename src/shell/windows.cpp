// The windows of this build that the shell reaches through their contracts.
// A window not listed here keeps an empty slot: its menu item or button
// stays disabled.
#include "events/frm_origin.h"
#include "sync/frm_orvo.h"
#include "commands/frm_command.h"
#include "events/frm_events.h"
#include "ui/window_registry.h"

namespace lintor {

void RegisterWindows(WindowRegistry& registry) {
    registry.frmORVO.setFactory([](WindowContext& c) { return new frmORVO(c); });
    registry.frmOrigin.setFactory([](WindowContext& c) { return new frmOrigin(c); });
    registry.frmEvents.setFactory([](WindowContext& c) { return new frmEvents(c); });
    registry.frmCommand.setFactory([](WindowContext& c) { return new frmCommand(c); });
}

}  // namespace lintor
