/*
 * Checks the event file format end to end: EncodeEventFile and DecodeEventFile for the byte
 * layout, round trips, CP932 texts and cut or corrupted input, then WriteEventFile and
 * ReadEventFile on real files. fullTable sets every field of every event and of the settings to
 * values unlike the defaults, so any field lost or swapped shows in a comparison. DecodeEventFile
 * writes into the caller's EventFileData as it reads, so the tests also check exactly what a
 * failed read leaves behind.
 */
#include "files/event_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/cp932.h"
#include "files/event_file_commands.h"
#include "model/app_state.h"
#include "support/fake_operator.h"
#include "support/temp_dir.h"

namespace lintor {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A table in which every field of every event is used.
EventFileData fullTable() {
    EventFileData d;
    for (int n = 1; n <= MaxEventNo; ++n) {
        EventRecord& e = d.events[n];
        e.Category = static_cast<uint8_t>(n % 8);
        e.Flags = static_cast<uint8_t>(n * 3);
        e.NextEvent = static_cast<uint8_t>(63 - n);
        // Odd events get negative values; even ones give values past 16 bits (event 2 gives
        // 131074), so all four bytes of the field are exercised.
        e.Parameter = n % 2 ? -n * 1000 : n * 65537;
        // Every third event has an empty third command, so empty and filled texts alternate.
        e.Commands = {"0900001F4006400007D0", "0882401F40FFFFFC18", n % 3 ? "0485400000" : "",
                      "01ff"};
        // Mixes full-width, vendor, half-width and backslash characters that CP932 can hold, so
        // the round trip checks the text conversion too.
        e.Comment = "テスト イベント" + std::to_string(n) + " ①～ｶﾅ\\";
        // Event 1 gives -1400 to -1373, so negative and positive integers both appear across the
        // table.
        for (int i = 0; i < 28; ++i) e.Graph.IntParams[i] = n * 100 + i - 1400;
        e.Graph.RealParams = {n / 3.0, -1.5, 32.0, 1e300};
    }
    d.config.AutoRun = -1;
    d.config.AutoRunEvent = 17;
    d.config.RunByEventNo = -1;
    d.config.DefaultInit = "0E00181F40271006400007D0000BB8";
    d.config.MoveUnit = 4296;
    d.config.LimitEnable = 0x0A;
    d.config.LimitLogic = 0x05;
    d.config.FullStep = -1;
    d.config.CurrentDown = -1;
    return d;
}

// An empty table is 62 records of 161 bytes (9982) followed by a 15-byte settings record, 9997
// bytes in all.
TEST(EventFile, NewTableIs9997Bytes) {
    EventTable events;
    Bytes b = EncodeEventFile(events, DeviceConfig::StartValues());
    ASSERT_EQ(b.size(), 9997u);
    // An empty event is 161 zero bytes, with its text lengths zero as well.
    for (std::size_t i = 0; i < 62 * 161; ++i) ASSERT_EQ(b[i], 0) << i;
    Bytes tail(b.end() - 15, b.end());
    EXPECT_EQ(tail, (Bytes{0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
}

// Event 1 fixes the offsets of every field; event 2 fixes the byte order of Parameter.
TEST(EventFile, EditorRecordLayout) {
    EventTable events;
    EventRecord& e = events[1];
    e.Flags = 8;
    e.Commands[0] = "0900001F4006400007D0";
    e.Graph = GraphParams::EditorDefaults();
    e.Comment = "テスト";
    events[2].Parameter = 0x01020304;
    events[2].Category = 4;
    Bytes b = EncodeEventFile(events, DeviceConfig{});

    Bytes head(b.begin(), b.begin() + 9);
    // Category, Flags and NextEvent take one byte each, Parameter four, then the first command's
    // 16-bit length, here 20, low byte first.
    EXPECT_EQ(head, (Bytes{0x00, 0x08, 0x00, 0, 0, 0, 0, 0x14, 0x00}));
    EXPECT_EQ(std::string(b.begin() + 9, b.begin() + 29), "0900001F4006400007D0");
    Bytes texts(b.begin() + 29, b.begin() + 43);
    // The three empty commands add three zero lengths, then the comment's length 6 and its six
    // CP932 bytes, so the graph starts at 43.
    EXPECT_EQ(texts, (Bytes{0, 0, 0, 0, 0, 0, 0x06, 0x00, 0x83, 0x65, 0x83, 0x58, 0x83, 0x67}));
    std::size_t graph = 43;
    // The 28 integer graph parameters take 4 bytes each, 112 in all.
    for (std::size_t i = 0; i < 112; ++i) ASSERT_EQ(b[graph + i], 0);
    Bytes one{0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(Bytes(b.begin() + graph + 112, b.begin() + graph + 120), one);
    EXPECT_EQ(Bytes(b.begin() + graph + 120, b.begin() + graph + 128), one);
    // The last 16 graph bytes stay zero, making the graph 144 bytes: 9 + 20 + 6 + 8 + 144 = 187
    // for event 1.
    for (std::size_t i = 128; i < 144; ++i) ASSERT_EQ(b[graph + i], 0);

    // Without the comment the record is the editor's 181 bytes; event 2 follows it.
    std::size_t second = 181 + 6;
    // Event 2 starts at 187; its Parameter 0x01020304 is stored lowest byte first.
    EXPECT_EQ(Bytes(b.begin() + second, b.begin() + second + 7),
              (Bytes{4, 0, 0, 0x04, 0x03, 0x02, 0x01}));
    // Only event 1's 20 command bytes and 6 comment bytes are added to the empty file's size.
    EXPECT_EQ(b.size(), 62 * 161u + 20 + 6 + 15);
}

TEST(EventFile, RoundTripsEveryFieldAndIgnoresTrailingBytes) {
    EventFileData d = fullTable();
    Bytes b = EncodeEventFile(d.events, d.config);
    // Bytes after the settings record must not make the read fail.
    b.insert(b.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF});
    EventFileData back;
    EventFileResult r = DecodeEventFile(b, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.events, d.events);
    EXPECT_EQ(back.config, d.config);
    EXPECT_EQ(back.events[1].Comment, "テスト イベント1 ①～ｶﾅ\\");
}

TEST(EventFile, TextsInCodePage932) {
    EXPECT_EQ(Utf8ToCp932("テスト"), "\x83\x65\x83\x58\x83\x67");
    EXPECT_EQ(Utf8ToCp932("ｱ①～\\"), "\xB1\x87\x40\x81\x60\x5C");
    // Characters the code page lacks and broken UTF-8 become "?".
    EXPECT_EQ(Utf8ToCp932("a😀b\xE3\x83"), "a?b?");
    // Each bad byte becomes one "?", and the bytes around it are kept.
    EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");
    EXPECT_EQ(Cp932ToUtf8("\x83\x65\x83\x58\x83\x67"), "テスト");
    // A lone 0xA0 and a lead byte cut off at the end each become one "?".
    EXPECT_EQ(Cp932ToUtf8("a\xA0"
                          "b\x83"),
              "a?b?");

    EventTable events;
    events[3].Comment = "温度😀計";
    EventFileData back;
    ASSERT_TRUE(DecodeEventFile(EncodeEventFile(events, {}), back).ok);
    // A character CP932 lacks is saved as "?", and the load still succeeds.
    EXPECT_EQ(back.events[3].Comment, "温度?計");

    // A text beyond 32767 bytes is cut at a whole character.
    events[3].Comment = "a";
    // "a" plus 20000 two-byte characters is 40001 bytes; the cut keeps "a" and 16383 whole
    // characters, 1 + 2 × 16383 = 32767, instead of half a character.
    for (int i = 0; i < 20000; ++i) events[3].Comment += "字";
    ASSERT_TRUE(DecodeEventFile(EncodeEventFile(events, {}), back).ok);
    EXPECT_EQ(Utf8ToCp932(back.events[3].Comment).size(), 32767u);
    events[3].Comment = std::string(40000, 'x');
    ASSERT_TRUE(DecodeEventFile(EncodeEventFile(events, {}), back).ok);
    // Single-byte text is cut at exactly 32767.
    EXPECT_EQ(back.events[3].Comment, std::string(32767, 'x'));
}

TEST(EventFile, ShortFilesFailAndKeepWhatWasRead) {
    EventFileData d = fullTable();
    const Bytes whole = EncodeEventFile(d.events, d.config);
    // The small cuts fall inside the first record, the last few inside the settings record.
    const std::size_t cuts[] = {0,
                                1,
                                2,
                                3,
                                6,
                                7,
                                8,
                                9,
                                20,
                                200,
                                236,
                                400,
                                whole.size() / 2,
                                whole.size() - 16,
                                whole.size() - 15,
                                whole.size() - 14,
                                whole.size() - 1};
    for (std::size_t cut : cuts) {
        // The data starts full, so anything the decoder does not overwrite or reset would show.
        EventFileData out = fullTable();  // whatever the caller held before
        EventFileResult r = DecodeEventFile(Bytes(whole.begin(), whole.begin() + cut), out);
        EXPECT_FALSE(r.ok) << cut;
        EXPECT_FALSE(r.error.empty()) << cut;
        // Events before the cut are as in the file, events after it are empty.
        int n = 1;
        while (n <= MaxEventNo && out.events[n] == d.events[n]) ++n;
        for (int after = n + 1; after <= MaxEventNo; ++after)
            EXPECT_EQ(out.events[after], EventRecord{}) << cut << " event " << after;
        if (n <= MaxEventNo) {
            // While any event is incomplete the settings stay at their defaults.
            EXPECT_EQ(out.config, DeviceConfig{}) << cut;
        }
        // No cut leaves the file's settings, since some settings bytes are always missing.
        EXPECT_NE(out.config, d.config) << cut;
    }

    // Cut after the first event's Category, Flags and NextEvent.
    EventFileData out = fullTable();
    // Five bytes hold the three one-byte fields and half of Parameter; the half-read Parameter
    // stays 0 instead of taking two bytes.
    EXPECT_FALSE(DecodeEventFile(Bytes(whole.begin(), whole.begin() + 5), out).ok);
    EXPECT_EQ(out.events[1].Category, d.events[1].Category);
    EXPECT_EQ(out.events[1].NextEvent, d.events[1].NextEvent);
    EXPECT_EQ(out.events[1].Parameter, 0);
    EXPECT_EQ(out.events[2], EventRecord{});
    EXPECT_EQ(out.config, DeviceConfig{});

    // Cut inside the settings record: all events read, settings partly.
    out = EventFileData{};
    // Settings fields before the cut are read, and those after it stay zero even though the data
    // held -1.
    EXPECT_FALSE(DecodeEventFile(Bytes(whole.begin(), whole.end() - 4), out).ok);
    EXPECT_EQ(out.events, d.events);
    EXPECT_EQ(out.config.DefaultInit, d.config.DefaultInit);
    EXPECT_EQ(out.config.LimitLogic, d.config.LimitLogic);
    EXPECT_EQ(out.config.FullStep, 0);
}

// The cases set a length field of an empty table to a size the remaining bytes cannot hold, in the
// first record, the last record and the settings.
TEST(EventFile, AbsurdLengthFieldsFailWithoutReadingPastTheEnd) {
    EventTable events;
    Bytes b = EncodeEventFile(events, DeviceConfig::StartValues());
    struct Case {
        const char* name;
        std::size_t offset;  // of a 16-bit text length
        uint16_t length;
    } cases[] = {
        {"first command of event 1", 7, 0xFFFF},
        {"comment of event 1", 15, 0x8000},
        {"command of event 62", 61 * 161 + 13, 0xFFFF},
        {"default initial setting", 62 * 161 + 5, 11},  // one byte more than the file holds
    };
    for (const auto& c : cases) {
        Bytes bad = b;
        bad[c.offset] = static_cast<uint8_t>(c.length);
        bad[c.offset + 1] = static_cast<uint8_t>(c.length >> 8);
        EventFileData out;
        EventFileResult r = DecodeEventFile(bad, out);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find("runs past the end"), std::string::npos)
            << c.name << ": " << r.error;
    }
    // A length that still fits is read as text, whatever the bytes mean.
    Bytes shifted = b;
    // Ten bytes still fit, so the first command takes ten zero bytes and every later field shifts.
    shifted[7] = 10;
    EventFileData out;
    EXPECT_FALSE(DecodeEventFile(shifted, out).ok);  // the records after it no longer fit
    EXPECT_EQ(out.events[1].Commands[0], std::string(10, '\0'));
}

TEST(EventFile, SavesAndLoadsFiles) {
    TempDir dir;
    EventFileData d = fullTable();
    std::string path = dir.file("setup.OVX");
    EventFileResult w = WriteEventFile(path, d.events, d.config);
    ASSERT_TRUE(w.ok) << w.error;
    // The file holds exactly the encoded bytes and no temporary copy is left in the folder.
    EXPECT_EQ(readBytes(path), EncodeEventFile(d.events, d.config));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"setup.OVX"});

    EventFileData back;
    ASSERT_TRUE(ReadEventFile(path, back).ok);
    EXPECT_EQ(back.events, d.events);
    EXPECT_EQ(back.config, d.config);

    // Saving a smaller table over a longer file leaves no old bytes behind.
    EventTable empty;
    ASSERT_TRUE(WriteEventFile(path, empty, DeviceConfig::StartValues()).ok);
    // Overwriting leaves the file at the new size, with no old bytes past the end.
    EXPECT_EQ(fs::file_size(path), 9997u);

    // Files that cannot be opened leave the caller's data untouched.
    for (const std::string& missing : {dir.file("none.OVX"), dir.path().string()}) {
        EventFileData keep = fullTable();
        EventFileResult r = ReadEventFile(missing, keep);
        EXPECT_FALSE(r.ok) << missing;
        EXPECT_FALSE(r.started) << missing;
        EXPECT_EQ(keep.events, d.events);
        EXPECT_EQ(keep.config, d.config);
    }

    // An empty file is read (and fails at once); the data is reset.
    writeBytes(dir.file("empty.OVX"), {});
    EventFileData out = fullTable();
    EventFileResult r = ReadEventFile(dir.file("empty.OVX"), out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(out.events, EventTable{});
}

TEST(EventFile, FailedSaveLeavesTheOldFileAsItWas) {
    TempDir dir;
    std::string path = dir.file("keep.OVX");
    EventTable small;
    small[1].Comment = "old";
    ASSERT_TRUE(WriteEventFile(path, small, DeviceConfig::StartValues()).ok);
    ::chmod(path.c_str(), 0640);
    const Bytes before = readBytes(path);

    // The disk refuses the new contents half-way (file size limit in a child).
    EventFileData big = fullTable();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored the write gets an error instead of killing the child; 12000 bytes
        // is less than the full table needs.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{12000, 12000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        EventFileResult r = WriteEventFile(path, big.events, big.config);
        ::_exit(r.ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readBytes(path), before);
    // The half-written temporary copy is gone as well.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"keep.OVX"});

    // No folder to write into, and a folder in the way of the file.
    EXPECT_FALSE(WriteEventFile(dir.file("no/such/folder/x.OVX"), big.events, big.config).ok);
    fs::create_directory(dir.file("folder.OVX"));
    // The folder is not replaced by a file.
    EXPECT_FALSE(WriteEventFile(dir.file("folder.OVX"), big.events, big.config).ok);
    EXPECT_TRUE(fs::is_directory(dir.file("folder.OVX")));
    EXPECT_FALSE(WriteEventFile("", big.events, big.config).ok);

    // A successful save keeps the file's permissions and writes through a link.
    fs::create_symlink("keep.OVX", dir.file("link.OVX"));
    ASSERT_TRUE(WriteEventFile(dir.file("link.OVX"), big.events, big.config).ok);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.OVX")));
    // The save goes through the link: the target takes the new contents and the link stays a link.
    EXPECT_EQ(readBytes(path), EncodeEventFile(big.events, big.config));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replaced file keeps the 0640 set earlier.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A write-protected file is never replaced, whoever saves (root included), by
// the window's save command and by the plain writer alike.
TEST(EventFile, WriteProtectedFileStaysUntouched) {
    TempDir dir;
    const std::string path = dir.file("locked.OVX");
    writeBytes(path, {1, 2, 3});
    ::chmod(path.c_str(), 0444);
    EventFileData d = fullTable();
    const EventFileResult r = WriteEventFile(path, d.events, d.config);
    EXPECT_FALSE(r.ok);
    // The error names the path and the system's reason.
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("Permission denied"), std::string::npos) << r.error;

    AppState state;
    state.gblnIsDataChanged = true;
    test::FakeOperator op;
    // The window's save command fails the same way, shows one message and keeps the change flag.
    EXPECT_TRUE(SaveEventFile(state, path, op).failed());
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileSaveError});
    EXPECT_TRUE(state.gblnIsDataChanged);

    // The three bytes are unchanged and no temporary copy remains.
    EXPECT_EQ(readBytes(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"locked.OVX"});
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    // A name that is not UTF-8 is written exactly as given.
    const std::string odd = dir.file("r\xe9sum\xe9.pdf");
    // WriteFileBytes takes the name's bytes as given.
    ASSERT_TRUE(WriteFileBytes(odd, {'%', 'P'}).ok);
    EXPECT_EQ(readBytes(odd), (Bytes{'%', 'P'}));
}

}  // namespace
}  // namespace lintor
