// The event list window's save on a full or read-only disk: the error
// message, the change flag kept, the old file unchanged.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "events/frm_regist.h"
#include "files/event_file.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileFaultsUi, AFullOrReadOnlyDiskGivesTheSaveErrorAndKeepsTheChangeFlag) {
    std::string tmpl = (fs::temp_directory_path() / "lintor-disk-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    if (::mount("lintor-test", dir.c_str(), "tmpfs", 0, "size=16k,mode=0777") != 0) {
        const int err = errno;
        fs::remove(dir);
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(err);
    }
    FakeTransport port;
    FakeOperator op;
    AppState state;
    Link link{port};
    WindowContext context{state, link, op, nullptr};
    frmRegist w(context);
    const std::string path = (dir / "setup.OVX").string();
    w.fileDialog = [&](const FileDialogRequest&) { return QString::fromStdString(path); };

    // A new table fits on the small disk.
    w.cmdFileSaveClick();
    EXPECT_TRUE(op.texts().empty());
    const std::string saved = contents(path);
    ASSERT_EQ(saved.size(), 9997u);

    // A table with long comments does not.
    for (int n = 1; n <= MaxEventNo; ++n) state.gtypEvents[n].Comment = std::string(200, 'x');
    state.gblnIsDataChanged = true;
    w.cmdFileSaveClick();
    EXPECT_EQ(op.texts(), std::vector<std::string>{"ファイルセーブエラー"});
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_EQ(contents(path), saved);

    // Read-only: even a small table fails.
    op.messages.clear();
    for (int n = 1; n <= MaxEventNo; ++n) state.gtypEvents[n].Comment.clear();
    ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    w.cmdFileSaveClick();
    EXPECT_EQ(op.texts(), std::vector<std::string>{"ファイルセーブエラー"});
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_EQ(contents(path), saved);

    ::umount2(dir.c_str(), MNT_DETACH);
    fs::remove(dir);
}

}  // namespace
}  // namespace lintor::test
