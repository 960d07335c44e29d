// The question about unsaved event data asked before the table is replaced.
#pragma once

#include <functional>

#include "base/operator.h"
#include "model/app_state.h"

namespace lintor {

// Yes when the caller may go on. Asks only while gblnIsDataChanged is set:
// Yes runs `save` (the save dialog included) and gives its result, No gives
// yes, Cancel gives no.
bool AskUser(Operator& op, const AppState& state, const std::function<bool()>& save);

}  // namespace lintor
