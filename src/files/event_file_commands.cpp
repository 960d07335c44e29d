#include "files/event_file_commands.h"

#include "files/event_file.h"

namespace lintor {

Outcome LoadEventFile(AppState& state, const std::string& path, Operator& op) {
    state.fileName = path;
    EventFileData data;
    const EventFileResult r = ReadEventFile(path, data);
    if (r.started) {
        state.gtypEvents = data.events;
        if (r.eventsRead) state.gtypConfig = data.config;
    }
    if (!r.ok) {
        op.Show(Info(kFileLoadError));
        return Outcome::Failed(kFileLoadError);
    }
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
