/*
 * Runs serial-port discovery and its helpers against a throwaway directory tree laid out like
 * /dev, /proc and /sys. FakeSystem fills that tree with device files, UART type entries, by-id
 * symlinks and process fd links, then passes its SystemPaths to DetectPorts and OpenFailureReason.
 * COM bindings reach the code under test through the lookup lambda, which reads the fixture's
 * bound map. Other tests check the permission rule of MayReadWrite and how an OpenStatus reason
 * becomes the second line of a port message. The last two check that WritePortBinding rewrites a
 * ports file in a way that PortPath and PortBindingOf read back.
 */
#include "link/port_discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "link/modes.h"
#include "link/port_map.h"
#include "support/temp_dir.h"

namespace lintor {
namespace {
namespace fs = std::filesystem;

// A made-up /dev, /proc and /sys: device files are plain files whose owner
// and mode are what the permission rules look at.
class FakeSystem : public ::testing::Test {
protected:
    // Must come before root: members initialise in declaration order, and root is taken from
    // tmp.path().
    test::TempDir tmp;
    fs::path root = tmp.path();
    SystemPaths paths;
    // A COM number found here maps to its path; any other number n falls back to dev/ttyUSB(n-1)
    // under the fake root.
    std::map<int, std::string> bound;  // COM number -> device path

    void SetUp() override {
        // The three roots go to the code under test in place of the system's own /dev, /proc and
        // /sys.
        paths = {(root / "dev").string(), (root / "proc").string(), (root / "sys").string()};
        // These directories exist before any test adds entries, so a test that adds no by-id links
        // still has the directory.
        fs::create_directories(root / "dev/serial/by-id");
        fs::create_directories(root / "proc");
        fs::create_directories(root / "sys/class/tty");
    }

    // Creates an ordinary file, not a device node, so its owner and group are those of the process
    // running the test; only the mode is chosen here. Returns the full path, which tests compare
    // with the paths DetectPorts reports.
    std::string device(const std::string& name, mode_t mode = 0660) {
        const fs::path p = root / "dev" / name;
        // The temporary stream writes one newline and closes at the end of this statement, before
        // chmod runs on the file.
        std::ofstream(p).put('\n');
        ::chmod(p.c_str(), mode);
        return p.string();
    }
    // Writes the number a sysfs tty type file holds; the main test treats "0" as no UART behind
    // the name.
    void uart(const std::string& name, const std::string& type) {
        fs::create_directories(root / "sys/class/tty" / name);
        std::ofstream(root / "sys/class/tty" / name / "type") << type << "\n";
    }
    // Builds proc/<pid> with a comm file naming the program. It adds two fd links, one to
    // /dev/null and one to openFile, so a holder scan meets one unrelated link and one that may
    // name a device.
    void process(int pid, const std::string& comm, const std::string& openFile) {
        const fs::path dir = root / "proc" / std::to_string(pid);
        fs::create_directories(dir / "fd");
        std::ofstream(dir / "comm") << comm << "\n";
        fs::create_symlink("/dev/null", dir / "fd/0");
        fs::create_symlink(openFile, dir / "fd/7");
    }
    // The lambda captures this and looks bound up at each call, so bindings made after lookup() is
    // called still count. Example: with nothing bound, COM1 gives dev/ttyUSB0 and COM3 gives
    // dev/ttyUSB2.
    PortLookup lookup() {
        return [this](int n) {
            auto it = bound.find(n);
            return it == bound.end() ? (root / "dev" / ("ttyUSB" + std::to_string(n - 1))).string()
                                     : it->second;
        };
    }
    // uid and gid 1000 with only the given supplementary groups; the user's name shows up in the
    // usermod hint checked later.
    static UserIdentity nonRoot(std::vector<gid_t> groups = {}) {
        UserIdentity u;
        u.uid = 1000;
        u.gid = 1000;
        u.groups = std::move(groups);
        u.name = "kenji";
        return u;
    }
};

// Eight files go in and four come back. ttyUSBx and tty5 do not fit the numbered pattern, ttyS1
// reports UART type 0, and ttyS2 has no sysfs entry. Here the result comes in the order ttyUSB0,
// ttyUSB1, ttyACM0, ttyS0.
TEST_F(FakeSystem, DetectsDevicesWithNamesBindingsRightsAndHolders) {
    const std::string usb1 = device("ttyUSB1");
    const std::string usb0 = device("ttyUSB0");
    const std::string acm0 = device("ttyACM0", 0666);
    device("ttyS0");
    device("ttyS1");
    device("ttyS2");
    device("ttyUSBx");  // not a numbered device
    device("tty5");
    uart("ttyS0", "4");  // a 16550A behind it
    uart("ttyS1", "0");  // no UART: never answers
    fs::create_symlink("../../ttyUSB1", root / "dev/serial/by-id/usb-Maker_Cable_A1-if00-port0");
    fs::create_symlink("../../ttyACM0", root / "dev/serial/by-id/usb-Maker_Modem-if00");
    // The binding names the by-id link, not the device, yet ttyACM0 is expected to come out as
    // COM2.
    bound[2] = (root / "dev/serial/by-id/usb-Maker_Modem-if00").string();  // COM2 by its by-id name
    process(812, "ModemManager", acm0);
    // This process holds only a pseudo-terminal, so ttyACM0's holder list must contain pid 812
    // alone.
    process(900, "bash", "/dev/pts/3");

    const auto ports = DetectPorts(paths, lookup(), nonRoot());
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0].path, usb0);
    // COM1 is unbound, so the default lookup maps it to ttyUSB0.
    EXPECT_EQ(ports[0].comNumber, 1);
    EXPECT_FALSE(ports[0].mayOpen);  // root's device, mode 0660, not in its group
    EXPECT_EQ(ports[1].path, usb1);
    EXPECT_EQ(ports[1].comNumber, 0);  // its default number, COM2, is bound to the modem
    ASSERT_EQ(ports[1].byId.size(), 1u);
    EXPECT_EQ(fs::path(ports[1].byId[0]).filename(), "usb-Maker_Cable_A1-if00-port0");
    EXPECT_EQ(ports[2].path, acm0);
    EXPECT_EQ(ports[2].comNumber, 2);
    EXPECT_TRUE(ports[2].mayOpen);
    ASSERT_EQ(ports[2].holders.size(), 1u);
    EXPECT_EQ(ports[2].holders[0].pid, 812);
    EXPECT_EQ(ports[2].holders[0].program, "ModemManager");
    EXPECT_EQ(fs::path(ports[3].path).filename(), "ttyS0");
    // No COM number resolves to ttyS0, since the default lookup only names ttyUSB devices.
    EXPECT_EQ(ports[3].comNumber, 0);
}

// Arguments are the owner uid, the group gid and the mode, and both read and write must be
// granted. Example: 0640 gives the group r-- only, so a member is still refused. uid 0 passes
// whatever the owner and mode.
TEST(MayReadWrite, OwnerGroupOthersAndRoot) {
    UserIdentity u;
    u.uid = 1000;
    u.gid = 1000;
    u.groups = {20};
    EXPECT_TRUE(MayReadWrite(0, 20, 0660, u));    // a member of dialout
    EXPECT_FALSE(MayReadWrite(0, 21, 0660, u));   // not a member
    EXPECT_FALSE(MayReadWrite(0, 20, 0640, u));   // the group may only read
    EXPECT_TRUE(MayReadWrite(1000, 0, 0600, u));  // the owner
    EXPECT_TRUE(MayReadWrite(0, 0, 0666, u));     // everybody
    u.uid = 0;
    EXPECT_TRUE(MayReadWrite(5, 5, 0600, u));
}

// For InUse, each holder found under the fake proc is listed as program and pid, joined with 、, in
// the order the expectation fixes. A port with no holder gets the not-found sentence instead.
TEST_F(FakeSystem, OpenFailureReasonsInTheOperatorsWords) {
    const std::string acm0 = device("ttyACM0", 0660);
    process(812, "ModemManager", acm0);
    process(813, "minicom", acm0);
    const std::string usb0 = device("ttyUSB0", 0660);

    OpenStatus inUse{OpenError::InUse, 0, "", ""};
    EXPECT_EQ(OpenFailureReason(inUse, acm0, paths, nonRoot()),
              "ModemManager（プロセスID 812）、minicom（プロセスID 813） が " + acm0 +
                  " を使っています。そのプログラムを終了してから、もう一度お試しください。");
    EXPECT_EQ(OpenFailureReason(inUse, usb0, paths, nonRoot()),
              usb0 +
                  " を使っているプログラムは見つかりませんでした（ほかのユーザーのプログラムかもし"
                  "れません）。");

    // Only the start and two fragments of the permission message are checked, so the group name
    // placed between them is left open.
    OpenStatus denied{OpenError::Other, EACCES, "", ""};
    const std::string reason = OpenFailureReason(denied, usb0, paths, nonRoot());
    EXPECT_EQ(reason.rfind(usb0 + " を開く権限がありません。グループ ", 0), 0u) << reason;
    EXPECT_NE(reason.find("（sudo usermod -aG "), std::string::npos) << reason;
    EXPECT_NE(reason.find(" kenji）、ログインし直してください。"), std::string::npos) << reason;

    // NoSuchPort needs no file on disk: the message is built from the path alone.
    OpenStatus gone{OpenError::NoSuchPort, 0, "", ""};
    const std::string missing = (root / "dev/ttyUSB3").string();
    EXPECT_EQ(OpenFailureReason(gone, missing, paths, nonRoot()),
              missing +
                  " が見つかりません。機器のケーブル（USB）が抜けていないか、電源が入っているかを確"
                  "かめてください。");

    // With a default UserIdentity, which the expectation treats as root, an error other than a
    // permission one adds no reason.
    OpenStatus other{OpenError::Other, EIO, "", ""};
    EXPECT_EQ(OpenFailureReason(other, acm0, paths, UserIdentity{}),
              "");  // root may open it: nothing to add
}

// A non-empty reason is appended after CR LF under the fixed sentence for the error; an empty
// reason leaves the fixed sentence alone.
TEST(PortSettingFailure, ReasonIsASecondLineUnderThePortMessage) {
    OpenStatus st{OpenError::InUse, 0, "detail",
                  "minicom（プロセスID 9） が /dev/ttyUSB0 を使っています。"};
    EXPECT_EQ(portSettingFailure(st).text,
              "通信ポートがほかのプログラムによって使用されています。\r\n"
              "minicom（プロセスID 9） が /dev/ttyUSB0 を使っています。");
    st.reason.clear();
    EXPECT_EQ(portSettingFailure(st).text,
              "通信ポートがほかのプログラムによって使用されています。");
}

// The first call creates the file and its missing parent directories. Later calls replace the
// first line whose key is COMn, whatever its case and spacing, and turn later matches into
// comments by prefixing "# ". A binding with no matching line is appended, other keys are left
// alone, and a value holding a newline is refused.
TEST_F(FakeSystem, PortBindingReplacesOnlyItsOwnLine) {
    const std::string file = (root / "config/lintor/ports").string();
    std::string error;
    ASSERT_TRUE(WritePortBinding(file, 3, "/dev/ttyACM0", error)) << error;  // creates the file
    {
        std::ofstream out(file, std::ios::app);
        out << "# my ports\ncom2 = /dev/ttyS0\n COM3=/dev/old\n";
    }
    ASSERT_TRUE(WritePortBinding(file, 3, "/dev/serial/by-id/usb-X", error)) << error;
    ASSERT_TRUE(WritePortBinding(file, 4, "/dev/ttyUSB9", error)) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "COM3=/dev/serial/by-id/usb-X\n# my ports\ncom2 = /dev/ttyS0\n#  COM3=/dev/old\n"
              "COM4=/dev/ttyUSB9\n");
    EXPECT_FALSE(WritePortBinding(file, 1, "/dev/ttyUSB0\nCOM2=/etc/passwd", error));
}

// The writer finds a key as the reader does, and succeeds only when the
// binding is what the program will use.
TEST_F(FakeSystem, PortBindingMatchesKeysAsTheReaderAndReadsItBack) {
    const fs::path config = root / "config";
    const std::string file = (config / "lintor/ports").string();
    fs::create_directories(config / "lintor");
    // COM03 and Com003 both count as key 3, as leading zeros are dropped; c0m3 spells the word
    // with a zero and is kept as it stands.
    std::ofstream(file) << "COM03=/dev/ttyS9\n c0m3=/dev/x\nCom003 = /dev/ttyS8 # old\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::unsetenv("LINTOR_COM3");
    std::string error;
    // The first match is rewritten and the later one is commented out, trailing comment and all.
    ASSERT_TRUE(WritePortBinding(file, 3, "/dev/ttyUSB5", error)) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "COM3=/dev/ttyUSB5\n c0m3=/dev/x\n# Com003 = /dev/ttyS8 # old\n");
    // XDG_CONFIG_HOME points at config, so the reader finds this same file and reports it as the
    // origin.
    EXPECT_EQ(PortPath(3), "/dev/ttyUSB5");
    const PortBinding b = PortBindingOf(3);
    EXPECT_EQ(b.source, PortSource::PortsFile);
    EXPECT_EQ(b.origin, file);

    // The environment wins over the file: the binding would not take effect.
    ::setenv("LINTOR_COM3", "/dev/ttyACM7", 1);
    // The call is refused with an error naming the variable, since the variable takes precedence
    // over the file. The environment changes in this test are undone at its end so they cannot
    // leak into other tests.
    EXPECT_FALSE(WritePortBinding(file, 3, "/dev/ttyUSB6", error));
    EXPECT_NE(error.find("LINTOR_COM3"), std::string::npos) << error;
    ::unsetenv("LINTOR_COM3");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lintor
