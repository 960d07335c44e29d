// make-examples: writes the example event files of examples/ with the tool's
// own rules: the settings through the settings dialog's rules, every command
// through the command builder, every event through the event editor's rules,
// and the file through the event file writer.
//
//   make-examples DIR
//
// Writes DIR/homing-then-move.OVX, DIR/jog-pair.OVX and DIR/sequence.OVX.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/builder.h"
#include "events/event_editor.h"
#include "files/event_file.h"
#include "model/app_state.h"
#include "sync/config_sync.h"

namespace {

using lintor::AppState;
using lintor::CommandForm;
using lintor::EventForm;

constexpr int kCw = 0, kCcw = 1;

// A command as the builder makes it from its boxes; stops on a refusal.
std::string Command(int code, const std::string& rate, const std::string& pulses = "",
                    int direction = kCw) {
    CommandForm f;
    f.code = code;
    f.data[0] = rate;
    f.data[1] = pulses;
    f.direction = direction;
    const lintor::MakeResult made = lintor::MakeCommand(f);
    if (made.failed() || made.command.empty()) {
        std::fprintf(stderr, "make-examples: command %02X refused: %s\n", code,
                     made.message.c_str());
        std::exit(1);
    }
    return made.command;
}

// A table with the settings 100 pulses per mm, everything else as a new table has it.
AppState NewTable() {
    AppState state;
    lintor::ConfigForm settings = lintor::ReadObjectData(state.gtypConfig);
    settings.cboUnit = 0;  // "1mm"
    settings.txtUnit = "100";
    lintor::onConfigOkClicked(state, settings);
    return state;
}

// Event `no` as the editor stores it after choosing `kind` and filling the form.
void Store(AppState& state, int no, int kind, void (*fill)(EventForm&)) {
    EventForm form;
    lintor::SelectKind(form, kind);
    fill(form);
    state.gintEventNo = no;
    lintor::WriteEvent(form, state);
}

bool Save(const AppState& state, const std::string& path) {
    if (!lintor::WriteEventFile(path, state.gtypEvents, state.gtypConfig).ok) {
        std::fprintf(stderr, "make-examples: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Homing, then a positioning move to 50 mm.
AppState HomingThenMove() {
    AppState s = NewTable();
    Store(s, 1, 4, [](EventForm& f) {  // 復帰: 05, CW at high speed, ORG found moving CW
        f.txtParameter = "05";
        f.txtNextEvent = "02";
        f.txtComment = "原点復帰（ORG検出で停止）";
    });
    Store(s, 2, 0, [](EventForm& f) {  // 発行: absolute position, initial setting forced
        f.chkPosition = false;
        f.chkInitialize = true;
        f.txtParameter = "0";
        f.txtCommand[0] = Command(0x82, "2000", "5000");
        f.txtComment = "50mm の位置へ加減速で位置決め";
    });
    return s;
}

// A JOG pair: the same slow run clockwise and counter-clockwise.
AppState JogPair() {
    AppState s = NewTable();
    Store(s, 1, 5, [](EventForm& f) {
        f.optWorking = 0;
        f.optDirection = kCw;
        f.txtComment = "JOG 正転（CW、定速）";
    });
    Store(s, 2, 5, [](EventForm& f) {
        f.optWorking = 0;
        f.optDirection = kCcw;
        f.txtComment = "JOG 逆転（CCW、定速）";
    });
    return s;
}

// Events chained by their continuation numbers: a move, a wait, a watch, a stop.
AppState Sequence() {
    AppState s = NewTable();
    Store(s, 1, 0, [](EventForm& f) {
        f.chkPosition = true;  // relative
        f.txtParameter = "0";
        f.txtCommand[0] = Command(0x82, "1000", "2000");
        f.txtNextEvent = "02";
        f.txtComment = "20mm 送る";
    });
    Store(s, 2, 0, [](EventForm& f) {  // 発行 with a wait time becomes 待機
        f.chkPosition = true;
        f.txtParameter = "500";
        f.txtCommand[0] = Command(0x82, "1000", "1000", kCcw);
        f.txtNextEvent = "03";
        f.txtComment = "500ms 待って 10mm 戻す";
    });
    Store(s, 3, 2, [](EventForm& f) {  // 監視, with the watch byte new events get
        f.chkPosition = true;
        f.txtParameter = "E0";
        f.txtCommand[0] = Command(0x86, "500");
        f.txtNextEvent = "04";
        f.txtComment = "入力を監視しながら定速送り";
    });
    Store(s, 4, 0, [](EventForm& f) {
        f.chkPosition = true;
        f.txtParameter = "0";
        f.txtCommand[0] = Command(0x81, "");
        f.txtComment = "減速停止して終わり";
    });
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-examples DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Save(HomingThenMove(), dir + "/homing-then-move.OVX") &&
                    Save(JogPair(), dir + "/jog-pair.OVX") &&
                    Save(Sequence(), dir + "/sequence.OVX");
    return ok ? 0 : 1;
}
