/*
 * Drives LoadEventFile and SaveEventFile against real files in a temporary folder, with a
 * FakeOperator collecting the messages shown. A load must replace the table, the settings, the
 * file name and the change flag only when the whole file decodes. A failed load or save must leave
 * the AppState as it was and show exactly one error text.
 */
#include "files/event_file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/event_file.h"
#include "support/fake_operator.h"
#include "support/temp_dir.h"

namespace lintor {
namespace {

namespace fs = std::filesystem;

// Every test gets its own folder, a default AppState and an operator with no messages yet.
struct FileCommands : ::testing::Test {
    test::TempDir temp;
    const fs::path& dir = temp.path();
    AppState state;
    test::FakeOperator op;

    // Writes the bytes under the given name in the test folder and returns the full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = temp.file(name);
        test::writeBytes(path, bytes);
        return path;
    }

    // A valid file whose comments and settings differ from a default AppState, so a successful
    // load is visible in the state.
    static std::vector<uint8_t> fileBytes() {
        EventTable events;
        events[1].Comment = "one";
        events[62].Comment = "sixty-two";
        DeviceConfig config = DeviceConfig::StartValues();
        config.AutoRun = -1;
        config.DefaultInit = "0900001F4006400007D0";
        return EncodeEventFile(events, config);
    }
};

TEST_F(FileCommands, LoadReplacesTableAndSettingsAndClearsTheChangeFlag) {
    const std::string path = write("good.OVX", fileBytes());
    state.gblnIsDataChanged = true;
    EXPECT_TRUE(LoadEventFile(state, path, op).succeeded());
    EXPECT_EQ(state.gtypEvents[62].Comment, "sixty-two");
    EXPECT_EQ(state.gtypConfig.DefaultInit, "0900001F4006400007D0");
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_EQ(state.fileName, path);
    EXPECT_TRUE(op.messages.empty());
}

// A file that cannot be read whole is read into a copy: the table, the
// settings, the file they belong to and the change flag stay as they were,
// so that nothing partial can be registered under the old file's name.
TEST_F(FileCommands, AFileThatCannotBeReadWholeChangesNothing) {
    const std::vector<uint8_t> whole = fileBytes();
    // The third cut is where the events end: the settings record here is its 15 bytes plus the
    // 20-character DefaultInit.
    const struct {
        const char* what;
        std::size_t size;
    } cuts[] = {
        {"empty", 0},
        {"among the events", whole.size() / 2},
        {"after the events", whole.size() - 15 - 20},
        {"in the settings", whole.size() - 3},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        const std::string path =
            write(std::string("cut-") + std::to_string(cut.size) + ".OVX",
                  std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut.size)));
        // The state is rebuilt each round so one cut's outcome cannot carry into the next.
        state = AppState{};
        state.gtypConfig.DefaultInit = "kept";
        state.gtypEvents[1].Comment = "old one";
        state.gtypEvents[62].Comment = "old";
        state.fileName = "/somewhere/base.OVX";
        state.gblnIsDataChanged = true;
        // Copied after seeding, so the comparisons cover every seeded field.
        const AppState before = state;
        op.messages.clear();
        const Outcome out = LoadEventFile(state, path, op);
        EXPECT_TRUE(out.failed());
        EXPECT_EQ(out.message, kFileLoadError);
        // Exactly one message is shown for a failed load.
        EXPECT_EQ(op.texts(), std::vector<std::string>{kFileLoadError});
        EXPECT_EQ(state.gtypConfig, before.gtypConfig);
        // Every event from 1 to MaxEventNo is compared, not only the seeded ones.
        for (int n = 1; n <= MaxEventNo; ++n) EXPECT_EQ(state.gtypEvents[n], before.gtypEvents[n]);
        EXPECT_EQ(state.fileName, before.fileName);
        // The flag stays set, so the old data still counts as unsaved.
        EXPECT_TRUE(state.gblnIsDataChanged);
    }
}

TEST_F(FileCommands, AFileThatCannotBeOpenedChangesNothing) {
    state.gtypEvents[3].Comment = "mine";
    // A missing file fails the same way as a cut one, with the same single message.
    EXPECT_TRUE(LoadEventFile(state, (dir / "missing.OVX").string(), op).failed());
    EXPECT_EQ(state.gtypEvents[3].Comment, "mine");
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileLoadError});
}

TEST_F(FileCommands, SaveClearsTheFlagAndAFailedSaveKeepsIt) {
    state.gblnIsDataChanged = true;
    const std::string path = (dir / "saved.OVX").string();
    EXPECT_TRUE(SaveEventFile(state, path, op).succeeded());
    EXPECT_FALSE(state.gblnIsDataChanged);
    // A default AppState saves to the 9997 bytes of an empty table.
    EXPECT_EQ(fs::file_size(path), 9997u);

    state.gblnIsDataChanged = true;
    // A folder that does not exist makes the save fail; the flag stays set because nothing was
    // saved.
    const Outcome out = SaveEventFile(state, (dir / "no-such-folder" / "x.OVX").string(), op);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileSaveError});
    EXPECT_TRUE(state.gblnIsDataChanged);
}

}  // namespace
}  // namespace lintor
