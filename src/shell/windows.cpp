// The windows of this build that the shell reaches through their contracts.
// A window not listed here keeps an empty slot: its menu item or button
// stays disabled.
#include "events/frm_origin.h"
#include "sync/frm_orvo.h"
#include "ui/window_registry.h"

namespace lintor {

void RegisterWindows(WindowRegistry& registry) {
    registry.frmORVO.setFactory([](WindowContext& c) { return new frmORVO(c); });
    registry.frmOrigin.setFactory([](WindowContext& c) { return new frmOrigin(c); });
}

}  // namespace lintor
