// Device-wide maintenance: reset, factory initialisation, last error.
#pragma once

#include <string>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"

namespace lintor {

// The reset sequence with progress, then "ORVO-7000をリセットしました。" or the
// failure message (error icon). Yes when the device gave the idle reply at the end.
Outcome ResetDevice(Link& link, Operator& op);

// Option menu "リセット(&R)": asks first (No default); nothing is sent unless Yes
// (Cancelled). The outcome carries the message shown at the end.
Outcome MenuReset(Link& link, Operator& op);

// Option menu "ORVO-7000を出荷時状態に戻す(&D)"; Cancelled unless the operator agreed.
Outcome FactoryInitialize(Link& link, Operator& op);

// File menu "最新エラーコード取得(&E)"; Failed when the code could not be read.
Outcome ShowLastError(Link& link, Operator& op);

}  // namespace lintor
