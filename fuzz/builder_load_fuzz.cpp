// The builder's SetParameter load-back of any command text, in each list the
// builder offers: the dialog stays consistent (a selected entry within the
// list, the layout of the selected kind), and a command built from what was
// loaded loads back to the same command (build, load, build is stable).
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/builder.h"
#include "fuzz_support.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const int contexts[] = {CommandContext::EventEditor, CommandContext::DirectConsole,
                                   CommandContext::InitialSetting};
    const int context = contexts[data[0] % 3];
    const bool relative = data[0] & 0x80;
    const int16_t moveUnit = static_cast<int16_t>(data[1] | data[2] << 8);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    CommandDialog d;
    SetCommandList(d, context, moveUnit);
    SetParameter(d, text, moveUnit, relative);
    FUZZ_CHECK(d.listIndex >= -1 && d.listIndex < static_cast<int>(d.entries.size()));
    FUZZ_CHECK(d.form.code == d.selectedCode());

    const MakeResult first = MakeCommand(d.form);
    FUZZ_CHECK(first.failed() == (first.focus != CommandBox::None));
    if (first.failed() || first.command.empty()) return 0;
    for (char c : first.command) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));

    CommandDialog again;
    SetCommandList(again, context, moveUnit);
    SetParameter(again, first.command, moveUnit, relative);
    const MakeResult second = MakeCommand(again.form);
    FUZZ_CHECK(!second.failed());
    FUZZ_CHECK(second.command == first.command);
    return 0;
}
