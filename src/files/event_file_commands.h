// Loading and saving the program's table as the file commands do it, once
// the file has been chosen: the table, the settings, the change flag, the
// remembered file name and the two failure messages.
#pragma once

#include <string>

#include "base/operator.h"
#include "base/outcome.h"
#include "model/app_state.h"

namespace lintor {

inline constexpr const char* kFileLoadError = "ファイルロードエラー";
inline constexpr const char* kFileSaveError = "ファイルセーブエラー";

// Reads `path` into gtypEvents and gtypConfig and makes it the remembered
// file, only when the whole file was read; on success gblnIsDataChanged is
// cleared. A file that cannot be opened or read whole changes nothing (the
// table, the settings, the remembered file and the flag stay) and shows
// kFileLoadError.
Outcome LoadEventFile(AppState& state, const std::string& path, Operator& op);

// Writes gtypEvents and gtypConfig to `path`, which becomes the remembered
// file. On success gblnIsDataChanged is cleared; a failure shows
// kFileSaveError and keeps the flag.
Outcome SaveEventFile(AppState& state, const std::string& path, Operator& op);

}  // namespace lintor
