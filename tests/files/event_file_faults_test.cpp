// Event files under faults: a save killed at any point, a full or read-only
// disk, and loading what is not an event file (a folder, a FIFO, an
// unreadable file, noise, a file cut at every offset).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>

#include "files/event_file.h"
#include "support/temp_dir.h"

namespace lintor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using Dir = test::TempDir;
using test::readBytes;
using test::writeBytes;

EventFileData table(const std::string& tag, int events) {
    EventFileData d;
    d.config = DeviceConfig::StartValues();
    for (int n = 1; n <= events; ++n) {
        d.events[n].Flags = static_cast<uint8_t>(n);
        d.events[n].Commands = {"0900001F4006400007D0", "0882401F40FFFFFC18", "", "01ff"};
        d.events[n].Comment = tag + " イベント" + std::to_string(n);
    }
    d.config.DefaultInit = "0E00181F40271006400007D0000BB8";
    return d;
}

// ---- a save killed at any point ---------------------------------------------

const char* gKillAtStep = nullptr;
void killAtStep(const char* step) {
    if (gKillAtStep && std::strcmp(step, gKillAtStep) == 0) ::raise(SIGKILL);
}
void killOnFileSizeLimit(int) {
    ::raise(SIGKILL);
}

// Saves `d` over `path` in a child that is killed by SIGKILL either when the
// new contents reach `offset` bytes or at the save step `step`.
void saveKilled(const std::string& path, const EventFileData& d, std::size_t offset,
                const char* step) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (step) {
            gKillAtStep = step;
            SetSaveStepHookForTest(killAtStep);
        } else {
            std::signal(SIGXFSZ, killOnFileSizeLimit);
            rlimit lim{offset, offset};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        WriteEventFile(path, d.events, d.config);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "offset " << offset << " step " << (step ? step : "-");
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(EventFileFaults, ASaveKilledAtAnyPointLeavesTheOldFileOrTheNewOne) {
    Dir dir;
    const std::string path = dir.file("setup.OVX");
    const EventFileData oldData = table("old", 3), newData = table("new", 62);
    ASSERT_TRUE(WriteEventFile(path, oldData.events, oldData.config).ok);
    const Bytes oldBytes = readBytes(path);
    const Bytes newBytes = EncodeEventFile(newData.events, newData.config);
    ASSERT_GT(newBytes.size(), 10000u);

    int keptOld = 0, tookNew = 0;
    auto check = [&](const std::string& where) {
        const Bytes now = readBytes(path);
        if (now == oldBytes) {
            ++keptOld;
        } else {
            EXPECT_EQ(now, newBytes) << "a mixture after a kill " << where;
            ++tookNew;
        }
        // Only the file itself and the unfinished temporary copies are there.
        for (const auto& name : dir.names())
            if (name != "setup.OVX") {
                EXPECT_EQ(name.rfind(".setup.OVX.", 0), 0u) << name;
            }
        // What is there always loads.
        EventFileData back;
        EXPECT_TRUE(ReadEventFile(path, back).ok) << where;
    };
    // While the new contents are being written: every 89 bytes, and the edges.
    for (std::size_t offset = 1; offset < newBytes.size(); offset += 89) {
        saveKilled(path, newData, offset, nullptr);
        check("at byte " + std::to_string(offset));
    }
    saveKilled(path, newData, newBytes.size() - 1, nullptr);
    check("one byte before the end");
    for (const char* step : {"created", "written", "synced", "closed", "renamed"}) {
        saveKilled(path, newData, 0, step);
        check(std::string("at step ") + step);
    }
    EXPECT_GT(keptOld, 100);
    EXPECT_EQ(tookNew, 1);  // killed after the rename only
    SetSaveStepHookForTest(nullptr);
}

// ---- a full or read-only disk -------------------------------------------------

// A small memory file system of its own, when this process may mount one.
struct SmallDisk {
    Dir dir;
    bool mounted = false;
    explicit SmallDisk(const char* size) {
        const std::string options = std::string("size=") + size + ",mode=0777";
        mounted = ::mount("lintor-test", dir.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    bool readOnly() {
        return ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.path().c_str(), MNT_DETACH);
    }
};

TEST(EventFileFaults, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    SmallDisk disk("16k");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    const std::string path = disk.dir.file("setup.OVX");
    const EventFileData oldData = table("old", 0), newData = table("new", 62);
    ASSERT_TRUE(WriteEventFile(path, oldData.events, oldData.config).ok);
    const Bytes oldBytes = readBytes(path);
    const EventFileResult r = WriteEventFile(path, newData.events, newData.config);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(std::strerror(ENOSPC)), std::string::npos) << r.error;
    EXPECT_EQ(readBytes(path), oldBytes);
    EXPECT_EQ(disk.dir.names(), std::vector<std::string>{"setup.OVX"});
}

TEST(EventFileFaults, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    SmallDisk disk("1m");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    const std::string path = disk.dir.file("setup.OVX");
    const EventFileData oldData = table("old", 2), newData = table("new", 5);
    ASSERT_TRUE(WriteEventFile(path, oldData.events, oldData.config).ok);
    const Bytes oldBytes = readBytes(path);
    ASSERT_TRUE(disk.readOnly());
    EXPECT_FALSE(WriteEventFile(path, newData.events, newData.config).ok);
    EXPECT_FALSE(WriteEventFile(disk.dir.file("other.OVX"), newData.events, newData.config).ok);
    EXPECT_EQ(readBytes(path), oldBytes);
    EXPECT_EQ(disk.dir.names(), std::vector<std::string>{"setup.OVX"});
}

// ---- loading what is not an event file ----------------------------------------

// Reads with a time limit: a read that blocks fails the test instead of hanging it.
EventFileResult readWithin(const std::string& path, EventFileData& out,
                           std::chrono::seconds limit) {
    auto done = std::async(std::launch::async, [&] { return ReadEventFile(path, out); });
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << path << " blocked";
        // Give a blocked open its writer so that the thread can end.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return done.get();
}

TEST(EventFileFaults, WhatIsNotARegularFileIsNotReadAndLeavesTheTableAlone) {
    Dir dir;
    fs::create_directory(dir.file("folder.OVX"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.OVX").c_str(), 0600), 0);
    struct Case {
        std::string name, path;
        bool opens;  // opening succeeds; reading then fails
    } cases[] = {
        {"missing", dir.file("none.OVX"), false},
        {"folder", dir.file("folder.OVX"), false},
        {"FIFO without a writer", dir.file("fifo.OVX"), false},
        {"character device", "/dev/zero", false},
        // A regular file whose reading fails (even for root).
        {"unreadable", "/proc/self/mem", true},
    };
    const EventFileData keep = table("keep", 62);
    for (const auto& c : cases) {
        EventFileData out = keep;
        const EventFileResult r = readWithin(c.path, out, std::chrono::seconds(5));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.started) << c.name;
        EXPECT_EQ(out.events, keep.events) << c.name;
        EXPECT_EQ(out.config, keep.config) << c.name;
        EXPECT_EQ(r.error.rfind(c.opens ? "cannot read" : "cannot open", 0), 0u)
            << c.name << ": " << r.error;
    }
}

TEST(EventFileFaults, NoiseIsReadAsTheLayoutSaysAndAnEmptyFileFails) {
    Dir dir;
    std::mt19937 rng(7);
    Bytes noise(20u << 20);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    writeBytes(dir.file("noise.OVX"), noise);
    writeBytes(dir.file("empty.OVX"), {});

    // Nothing in the layout tells noise from a file: it is read as records.
    EventFileData out = table("keep", 62);
    EventFileResult r = readWithin(dir.file("noise.OVX"), out, std::chrono::seconds(30));
    EXPECT_TRUE(r.started);
    EventFileData direct;
    EXPECT_EQ(DecodeEventFile(noise, direct).ok, r.ok);
    EXPECT_EQ(EncodeEventFile(out.events, out.config),
              EncodeEventFile(direct.events, direct.config));

    // Noise that ends inside a record fails, keeping what the records gave.
    const Bytes cutNoise(noise.begin(), noise.begin() + 4000);
    writeBytes(dir.file("short-noise.OVX"), cutNoise);
    out = table("keep", 62);
    r = readWithin(dir.file("short-noise.OVX"), out, std::chrono::seconds(5));
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(out.events[62], EventRecord{});
    EXPECT_EQ(out.config, DeviceConfig{});

    out = table("keep", 62);
    r = readWithin(dir.file("empty.OVX"), out, std::chrono::seconds(5));
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(out.events, EventTable{});
    EXPECT_EQ(out.config, DeviceConfig{});
}

TEST(EventFileFaults, AFileCutAtEveryOffsetFailsKeepingExactlyWhatItHolds) {
    const EventFileData d = table("cut", 62);
    const Bytes whole = EncodeEventFile(d.events, d.config);
    // Where each event record ends in the file.
    std::vector<std::size_t> ends;
    for (int n = 1; n <= MaxEventNo; ++n) {
        EventTable one;
        one[1] = d.events[n];
        const std::size_t size =
            EncodeEventFile(one, {}).size() - (61 * kEventRecordFixedSize + kConfigRecordFixedSize);
        ends.push_back((ends.empty() ? 0 : ends.back()) + size);
    }
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        // Exactly `cut` bytes on the heap, so that a read past them is caught.
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EventFileData out = table("before", 62);
        const EventFileResult r = DecodeEventFile(part, out);
        ASSERT_FALSE(r.ok) << cut;
        ASSERT_TRUE(r.started);
        for (int n = 1; n <= MaxEventNo; ++n) {
            const std::size_t end = ends[static_cast<std::size_t>(n - 1)];
            if (end <= cut) {
                ASSERT_EQ(out.events[n], d.events[n]) << "cut " << cut << " event " << n;
            } else if (n > 1 && ends[static_cast<std::size_t>(n - 2)] >= cut) {
                ASSERT_EQ(out.events[n], EventRecord{}) << "cut " << cut << " event " << n;
            }
        }
        if (cut < ends.back()) {
            ASSERT_EQ(out.config, DeviceConfig{}) << cut;
        }
    }
    EventFileData out;
    EXPECT_TRUE(DecodeEventFile(whole, out).ok);
}

}  // namespace
}  // namespace lintor
