/*
 * Checks how a COM number or a port argument turns into a device path. A LINTOR_COMn environment
 * variable wins, then an entry in the ports file under XDG_CONFIG_HOME/lintor, then /dev/ttyUSB
 * followed by one less than the number. The fixture points XDG_CONFIG_HOME at a temporary
 * directory and clears LINTOR_COM1 to LINTOR_COM4 before and after each test, so the host's own
 * settings cannot change the results.
 */
#include "link/port_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace lintor {
namespace {

class PortMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "lintor");
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        for (int n = 1; n <= 4; ++n) unsetenv(("LINTOR_COM" + std::to_string(n)).c_str());
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        for (int n = 1; n <= 4; ++n) unsetenv(("LINTOR_COM" + std::to_string(n)).c_str());
    }
    void writePorts(const std::string& text) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before PortPath reads it.
        std::ofstream(dir_.path() / "lintor" / "ports") << text;
    }
    test::TempDir dir_;
};

TEST_F(PortMapTest, DefaultIsTtyUsbOneBelowTheNumber) {
    EXPECT_EQ(PortPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(PortPath(4), "/dev/ttyUSB3");
    // Number 0 maps to no path at all, not to /dev/ttyUSB-1.
    EXPECT_EQ(PortPath(0), "");
}

TEST_F(PortMapTest, EnvironmentBeatsPortsFileBeatsDefault) {
    // The file shows the accepted format: whole-line and trailing # comments, spaces around key
    // and '=', a lowercase com prefix, and lines that are empty after '=' or have no '=' at all.
    writePorts(
        "# my adapters\n COM2 = /dev/ttyS1  \ncom3=/dev/ttyACM0 # the bench\nCOM4=\nnonsense\n");
    setenv("LINTOR_COM3", "/tmp/sim-port", 1);
    EXPECT_EQ(PortPath(2), "/dev/ttyS1");
    EXPECT_EQ(PortPath(3), "/tmp/sim-port");
    EXPECT_EQ(PortPath(4), "/dev/ttyUSB3");  // an empty entry binds nothing
    unsetenv("LINTOR_COM3");
    EXPECT_EQ(PortPath(3), "/dev/ttyACM0");
    EXPECT_EQ(PortsFilePath(), (dir_.path() / "lintor" / "ports").string());
}

// Text containing '/' is taken as a path with number 0. COMn takes any positive n, so com12 gives
// /dev/ttyUSB11. Bare digits 2 and 9 are accepted, but 0 and 10 are not. Every rejected case has
// number 0, an empty path and a non-empty error.
TEST_F(PortMapTest, PortArguments) {
    setenv("LINTOR_COM2", "/tmp/two", 1);
    struct Case {
        const char* text;
        bool ok;
        int number;
        const char* path;
    } cases[] = {
        {"/dev/pts/3", true, 0, "/dev/pts/3"},
        {"./link", true, 0, "./link"},
        {"COM2", true, 2, "/tmp/two"},
        {"com12", true, 12, "/dev/ttyUSB11"},
        {"2", true, 2, "/tmp/two"},
        {"9", true, 9, "/dev/ttyUSB8"},
        {"0", false, 0, ""},
        {"10", false, 0, ""},
        {"COM0", false, 0, ""},
        {"COM", false, 0, ""},
        {"COMx", false, 0, ""},
        {"ttyUSB0", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        const PortChoice p = ParsePortArgument(c.text);
        EXPECT_EQ(p.ok, c.ok) << c.text;
        EXPECT_EQ(p.number, c.number) << c.text;
        EXPECT_EQ(p.path, c.path) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(p.error.empty()) << c.text;
        }
    }
}

}  // namespace
}  // namespace lintor
