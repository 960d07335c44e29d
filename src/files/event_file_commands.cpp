#include "files/event_file_commands.h"

#include "files/event_file.h"

namespace lintor {

Outcome LoadEventFile(AppState& state, const std::string& path, Operator& op) {
    // Read into a copy: the table, the settings and the file they belong to
    // are replaced only by a file that was read whole.
    EventFileData data;
    if (!ReadEventFile(path, data).ok) {
        op.Show(Info(kFileLoadError));
        return Outcome::Failed(kFileLoadError);
    }
    state.gtypEvents = data.events;
    state.gtypConfig = data.config;
    state.fileName = path;
    state.gblnIsDataChanged = false;
    return Outcome::Succeeded();
}

Outcome SaveEventFile(AppState& state, const std::string& path, Operator& op) {
    state.fileName = path;
    if (!WriteEventFile(path, state.gtypEvents, state.gtypConfig).ok) {
        op.Show(Info(kFileSaveError));
        return Outcome::Failed(kFileSaveError);
    }
    state.gblnIsDataChanged = false;
    return Outcome::Succeeded();
}

}  // namespace lintor
