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

struct FileCommands : ::testing::Test {
    test::TempDir temp;
    const fs::path& dir = temp.path();
    AppState state;
    test::FakeOperator op;

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = temp.file(name);
        test::writeBytes(path, bytes);
        return path;
    }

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

// A file that ends among the events must not zero the device settings: a
// later registration would send them to the device.
TEST_F(FileCommands, AFileCutAmongTheEventsKeepsTheSettings) {
    std::vector<uint8_t> bytes = fileBytes();
    bytes.resize(bytes.size() / 2);
    const std::string path = write("cut.OVX", bytes);
    state.gtypConfig.DefaultInit = "kept";
    state.gtypEvents[62].Comment = "old";
    state.gblnIsDataChanged = true;
    const Outcome out = LoadEventFile(state, path, op);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.message, kFileLoadError);
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileLoadError});
    EXPECT_EQ(state.gtypConfig.DefaultInit, "kept");
    EXPECT_EQ(state.gtypConfig.RunByEventNo, -1);
    EXPECT_EQ(state.gtypEvents[1].Comment, "one");  // what was read stays
    EXPECT_EQ(state.gtypEvents[62].Comment, "");
    EXPECT_TRUE(state.gblnIsDataChanged);
}

TEST_F(FileCommands, AFileCutInTheSettingsReplacesThemWithWhatWasRead) {
    std::vector<uint8_t> bytes = fileBytes();
    bytes.resize(bytes.size() - 3);
    const std::string path = write("cut-settings.OVX", bytes);
    state.gtypConfig.DefaultInit = "replaced";
    EXPECT_TRUE(LoadEventFile(state, path, op).failed());
    EXPECT_EQ(state.gtypEvents[62].Comment, "sixty-two");
    EXPECT_NE(state.gtypConfig.DefaultInit, "replaced");
}

TEST_F(FileCommands, AFileThatCannotBeOpenedChangesNothing) {
    state.gtypEvents[3].Comment = "mine";
    EXPECT_TRUE(LoadEventFile(state, (dir / "missing.OVX").string(), op).failed());
    EXPECT_EQ(state.gtypEvents[3].Comment, "mine");
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileLoadError});
}

TEST_F(FileCommands, SaveClearsTheFlagAndAFailedSaveKeepsIt) {
    state.gblnIsDataChanged = true;
    const std::string path = (dir / "saved.OVX").string();
    EXPECT_TRUE(SaveEventFile(state, path, op).succeeded());
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_EQ(fs::file_size(path), 9997u);

    state.gblnIsDataChanged = true;
    const Outcome out = SaveEventFile(state, (dir / "no-such-folder" / "x.OVX").string(), op);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(op.texts(), std::vector<std::string>{kFileSaveError});
    EXPECT_TRUE(state.gblnIsDataChanged);
}

}  // namespace
}  // namespace lintor
