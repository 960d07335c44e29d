// Writes the seed corpora of the fuzz targets: event files made by the tool's
// own encoder, and replies of the device simulator to the tool's own
// operations (replies of one operation joined by NUL bytes, as the targets
// read them).
//
//   make_seeds OUTPUT_DIR     (writes OUTPUT_DIR/<target>/<name>)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/builder.h"
#include "console/console.h"
#include "device.h"
#include "files/cp932.h"
#include "files/event_file.h"
#include "link/identity.h"
#include "link/link.h"
#include "link/maintenance.h"
#include "log/log_analysis.h"
#include "model/app_state.h"
#include "sync/acquisition.h"
#include "sync/config_sync.h"
#include "sync/registration.h"

using namespace lintor;
namespace fs = std::filesystem;

namespace {

// Set once by main from its argument before any Write; every seed path is built beneath it.
fs::path gOut;

// Creates the target directory when needed and writes in binary mode, so NUL separators and CP932
// bytes go out unchanged. A file of the same name is overwritten, and the config loop relies on
// that when it rewrites each item seed with its prefix.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(gOut / target);
    std::ofstream(gOut / target / name, std::ios::binary) << bytes;
}

// The simulator behind the tool's transport; remembers every reply.
class SimLine : public Transport {
public:
    explicit SimLine(orvosim::Device& d) : device_(d) {}
    OpenStatus open() override { return {}; }
    void close() override {}
    bool isOpen() const override { return true; }
    int portNumber() const override { return 1; }
    void setPortNumber(int) override {}
    // Feeds the text to the simulator at once and joins every reply it produces. Each call adds
    // exactly one entry to replies, even an empty one when no line was completed. The same text is
    // queued for the next readAll.
    bool write(const std::string& text) override {
        std::string out;
        for (const auto& r : device_.Feed(text)) out += r.text;
        replies.push_back(out);
        rx_ += out;
        return true;
    }
    // Hands over everything queued since the last read and leaves the queue empty, so no reply is
    // read twice.
    std::string readAll() override {
        std::string s;
        s.swap(rx_);
        return s;
    }
    // Nothing to wait for, because write has already queued the simulator's answer.
    void wait(int) override {}
    // Puts a NUL between replies and none before the first: replies "A" and "B" give "A\0B", the
    // form the targets split again.
    std::string joined() const {
        std::string s;
        for (std::size_t i = 0; i < replies.size(); ++i)
            s += (i ? std::string(1, '\0') : "") + replies[i];
        return s;
    }
    // Public so that Operation can drop the replies of its setup before the operation itself runs.
    std::vector<std::string> replies;

private:
    orvosim::Device& device_;
    std::string rx_;
};

class QuietOperator : public Operator {
public:
    // Answers Ok to an Ok-only message and Yes to anything else, so operations that ask for
    // confirmation carry on. The text goes to stderr only when SEEDS_VERBOSE is set.
    Answer Show(const Message& m) override {
        if (std::getenv("SEEDS_VERBOSE")) std::fprintf(stderr, "%s\n", m.text.c_str());
        return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
};

// The command the builder makes for the first entry of `code` in a list.
std::string Built(int context, int code) {
    // Loads the list for the context, picks the first entry with the given code and returns the
    // command text its form produces.
    CommandDialog d;
    SetCommandList(d, context, 0x1064);
    SelectCommand(d, code, 0x1064);
    return MakeCommand(d.form).command;
}

// Two events and a configuration whose default initial setting comes from the builder. They feed
// the "sample" event file and are registered in the simulator by Registered. Event 2 is chained to
// event 3 and carries a parameter, and both comments hold characters that CP932 must encode.
AppState SampleState() {
    AppState s;
    EventRecord& e = s.gtypEvents[1];
    e.Category = 0;
    e.Flags = 8;
    e.Commands[0] = "0900001F4006400007D0";
    e.Comment = "テスト comment";
    EventRecord& f = s.gtypEvents[2];
    f.Category = 1;
    f.Flags = 9;
    f.NextEvent = 3;
    f.Parameter = 500;
    f.Commands[0] = "0900001F4006400007D0";
    f.Commands[1] = Built(CommandContext::EventEditor, 0x82);
    f.Comment = "①～";
    s.gtypConfig = DeviceConfig::StartValues();
    s.gtypConfig.DefaultInit = Built(CommandContext::InitialSetting, 0x00);
    s.gtypConfig.MoveUnit = 0x1064;
    return s;
}

// Runs an operation against a fresh simulator (after `setup`) and writes the replies.
void Operation(const std::string& target, const std::string& name,
               const std::function<void(Link&)>& op,
               const std::function<void(orvosim::Device&, Link&)>& setup = {}) {
    orvosim::Device device;
    // Instant mode sets every reply delay to zero, so seed generation never waits on simulated
    // timing.
    device.SetInstant(true);
    SimLine line(device);
    Link link(line);
    if (setup) setup(device, link);
    // The setup's replies are dropped here, so the seed holds only the replies of op.
    line.replies.clear();
    op(link);
    Write(target, name, line.joined());
}

// Registers the sample events and configuration first, so that VIEW and CONFIG replies carry
// stored data.
void Registered(orvosim::Device&, Link& link) {
    QuietOperator op;
    AppState s = SampleState();
    RegistAllEvents(link, op, s);
    RegistConfigData(link, op, s.gtypConfig);
}

}  // namespace

// Exits with status 2 unless exactly one output directory is given.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTPUT_DIR\n");
        return 2;
    }
    gOut = argv[1];
    QuietOperator quiet;

    // Event files.
    {
        AppState s;
        s.gtypConfig = DeviceConfig::StartValues();
        const auto empty = EncodeEventFile(s.gtypEvents, s.gtypConfig);
        Write("event_file", "new", std::string(empty.begin(), empty.end()));
        AppState t = SampleState();
        const auto sample = EncodeEventFile(t.gtypEvents, t.gtypConfig);
        Write("event_file", "sample", std::string(sample.begin(), sample.end()));
    }

    // Replies of single commands, for the reply and log readers.
    for (const char* cmd :
         {"MODE", "VER", "SUM", "GETLASTERROR", "VIEW 01", "CONFIG 06", "LOG", "NOSUCH"}) {
        Operation(
            "reply", cmd,
            [&](Link& link) {
                // The device starts in NORMAL mode, and VIEW, CONFIG, VER and SUM answer only in
                // SET mode. SET therefore goes first, and its reply becomes part of each seed.
                link.SendCommand("SET\r\n", 40);
                link.SendCommand(std::string(cmd) + "\r\n", 40);
            },
            Registered);
    }
    Operation(
        "log", "log", [](Link& link) { link.SendCommand("LOG\r\n", 240); }, Registered);
    // A hand-written log line placed beside the simulator's reply as a second seed.
    Write("log", "line", "00000000110212050000F0010000000000");

    Operation("identity", "version", [](Link& link) { GetDeviceVersion(link); });
    Operation("identity", "revision", [](Link& link) { GetDeviceRevision(link); });
    Operation("identity", "set_version", [](Link& link) { SetVersion(link); });
    // The setup puts the device in DIRECT mode first, so this seed records SetVersion's replies in
    // that mode.
    Operation(
        "identity", "direct", [](Link& link) { SetVersion(link); },
        [](orvosim::Device&, Link& link) { link.SendCommand("DIRECT\r\n", 40); });

    Operation("last_error", "none", [&](Link& link) { ShowLastError(link, quiet); });
    // The unknown command in the setup leaves a non-zero last error, which the reader then
    // reports, unlike the "none" seed taken on a fresh device.
    Operation(
        "last_error", "after_error", [&](Link& link) { ShowLastError(link, quiet); },
        [](orvosim::Device&, Link& link) { link.SendCommand("NOSUCH\r\n", 40); });

    Operation(
        "view_record", "view", [](Link& link) { link.SendCommand("VIEW 02\r\n", 80); }, Registered);
    Operation(
        "view_record", "acquire",
        [&](Link& link) {
            AppState s;
            AcquireAllEvents(link, quiet, s);
        },
        Registered);

    for (int item = 0; item < kConfigItemCount; ++item) {
        Operation(
            "config", "item" + std::to_string(item),
            [&](Link& link) {
                const std::string reply =
                    link.SendCommand("CONFIG 0" + std::to_string(item) + "\r\n", 80);
                (void)reply;
            },
            Registered);
        // The item number goes in front of the reply.
        const fs::path p = gOut / "config" / ("item" + std::to_string(item));
        std::ifstream in(p, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Write("config", "item" + std::to_string(item),
              std::string(1, static_cast<char>(item)) + bytes);
    }
    Operation(
        "config", "acquire",
        [&](Link& link) {
            DeviceConfig c;
            AcquireConfigData(link, quiet, c);
        },
        Registered);

    Operation("console", "test", [](Link& link) { SendDirectCommand(link, "TEST"); });
    Operation("console", "move", [](Link& link) { SendDirectCommand(link, "0582400000000A"); });

    // Command texts: every entry of every list as built from its initial entries.
    int n = 0;
    // The index k of this array is what goes into the first byte of each builder_load seed.
    const int contexts[] = {CommandContext::EventEditor, CommandContext::DirectConsole,
                            CommandContext::InitialSetting};
    for (int k = 0; k < 3; ++k) {
        const int context = contexts[k];
        CommandDialog d;
        SetCommandList(d, context, 0x1064);
        for (int i = 0; i < static_cast<int>(d.entries.size()); ++i) {
            // Selects by position in the list, so every entry is tried, not just the first entry
            // for each code.
            SelectEntry(d, i, 0x1064);
            const MakeResult r = MakeCommand(d.form);
            // Entries whose form gives no command are skipped without using a number, so the cmd
            // names stay consecutive.
            if (r.command.empty()) continue;
            Write("decode", "cmd" + std::to_string(n), r.command);
            // 0x64 and 0x10 are the unit 0x1064 written low byte first, the same value passed to
            // SetCommandList above.
            const char head[3] = {static_cast<char>(k), 0x64, 0x10};
            Write("builder_load", "cmd" + std::to_string(n), std::string(head, 3) + r.command);
            ++n;
        }
    }

    // One seed is text the tool converted to CP932; the other is raw UTF-8, including a four-byte
    // sequence.
    Write("cp932", "comment", Utf8ToCp932("テスト①～ ABC"));
    Write("cp932", "utf8", "テスト①～ ABC \xF0\x9F\x98\x80 é");
    return 0;
}
