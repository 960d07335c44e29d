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

// Reads `path` into gtypEvents and gtypConfig and becomes the remembered file.
// A file that cannot be opened leaves the table and the settings untouched.
// A file that ends or fails among the events leaves in the table what was
// read and the settings as they were; the settings are replaced only once
// reading reaches them. On success gblnIsDataChanged is cleared. Failures
// show kFileLoadError.
Outcome LoadEventFile(AppState& state, const std::string& path, Operator& op);

// Writes gtypEvents and gtypConfig to `path`, which becomes the remembered
// file. On success gblnIsDataChanged is cleared; a failure shows
// kFileSaveError and keeps the flag.
Outcome SaveEventFile(AppState& state, const std::string& path, Operator& op);

}  // namespace lintor
