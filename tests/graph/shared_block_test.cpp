/*
 * Tests SharedBlock, the named shared-memory block that both sides of the graph exchange map. A
 * creating side and an OpenExisting side must see each other's writes, both in one process and
 * across fork. The name must survive until its last user closes it, and session names must be
 * built from the user and session. Failures must leave nothing open. Each test uses a name that
 * carries the process id.
 */
#include "graph/shared_block.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lintor {
namespace {

// The pid keeps concurrent runs of the test binary from sharing a block.
std::string UniqueName(const char* what) {
    return "/lintor-test-" + std::string(what) + "-" + std::to_string(getpid());
}

// The marker makes each sample distinct, so an equality check tells which write was seen.
GraphShare Sample(int32_t marker) {
    GraphShare s;
    s.Params = GraphParams::Defaults();
    s.Params.IntParams[25] = marker;
    s.Params.RealParams[3] = 12.75;
    s.MoveUnit = 4296;
    return s;
}

TEST(SharedBlock, TwoMappingsOfOneNameSeeTheSameBytes) {
    SharedBlock tool(UniqueName("two"));
    ASSERT_TRUE(tool.Create());
    ASSERT_TRUE(tool.Map());
    // Unpacking 148 zero bytes gives what a freshly created block must read as.
    EXPECT_EQ(tool.Read(), GraphShare::Unpack(std::array<uint8_t, 148>{}.data()))
        << "a new block starts zeroed";

    // OpenExisting is the graph program's side: Create opens the name but never makes it, as the
    // failure test below shows.
    SharedBlock graph(tool.name(), SharedBlock::Mode::OpenExisting);
    ASSERT_TRUE(graph.Create());
    ASSERT_TRUE(graph.Map());
    tool.Write(Sample(1));
    EXPECT_EQ(graph.Read(), Sample(1));
    graph.Write(Sample(2));
    EXPECT_EQ(tool.Read(), Sample(2));

    // Opening again (another run of the tool) keeps the contents.
    SharedBlock again(tool.name());
    // The default mode, used on a name that already exists, opens it without clearing it.
    ASSERT_TRUE(again.Create());
    ASSERT_TRUE(again.Map());
    EXPECT_EQ(again.Read(), Sample(2));
}

TEST(SharedBlock, AnotherProcessWritesWhatThisOneReads) {
    SharedBlock tool(UniqueName("fork"));
    ASSERT_TRUE(tool.Create());
    ASSERT_TRUE(tool.Map());
    tool.Write(Sample(1));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SharedBlock graph(tool.name(), SharedBlock::Mode::OpenExisting);
        bool ok = graph.Create() && graph.Map() && graph.Read() == Sample(1);
        if (ok) graph.Write(Sample(-7));
        // _exit ends the child without running the parent's test teardown or exit handlers; the
        // exit status carries the result.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tool.Read(), Sample(-7));
}

// Whether the name stands for an object now.
bool Exists(const std::string& name) {
    // Probing with OpenExisting succeeds only if the name is there, since that mode never creates.
    SharedBlock probe(name, SharedBlock::Mode::OpenExisting);
    return probe.Create();
}

TEST(SharedBlock, TheNameGoesOnlyWithItsLastUser) {
    const std::string name = UniqueName("last");
    SharedBlock first(name);
    ASSERT_TRUE(first.Create() && first.Map());
    first.Write(Sample(3));
    {
        SharedBlock second(name);  // another tool of the same session
        ASSERT_TRUE(second.Create() && second.Map());
    }
    EXPECT_TRUE(Exists(name)) << "the first user still has it open";
    SharedBlock graph(name, SharedBlock::Mode::OpenExisting);
    ASSERT_TRUE(graph.Create() && graph.Map());
    first.Close();
    ASSERT_TRUE(Exists(name)) << "the graph program still has it open";
    EXPECT_EQ(graph.Read(), Sample(3));
    graph.Close();  // the last user: the name goes
    EXPECT_FALSE(Exists(name));

    // Another process holding it open keeps it too; its end removes it.
    SharedBlock tool(name);
    ASSERT_TRUE(tool.Create());
    // The child writes to ready once it holds the block and then blocks on release. The parent
    // therefore closes its own side only while the child is known to have the block open.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SharedBlock held(name, SharedBlock::Mode::OpenExisting);
        const char ok = held.Create() ? 1 : 0;
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        char c;
        n = read(release[0], &c, 1);
        held.Close();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    tool.Close();
    EXPECT_TRUE(Exists(name)) << "the other process has it open";
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // waitpid returns after the child has closed and exited, so the name must be gone by now.
    EXPECT_FALSE(Exists(name)) << "removed by the last one to close it";
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(SharedBlock, EachUserAndSessionHasItsOwnName) {
    const std::string base(kSharedBlockName);
    EXPECT_EQ(SessionBlockName(1000, ""), base + ".1000");
    EXPECT_EQ(SessionBlockName(1000, "4f2a09bc"), base + ".1000.4f2a09bc");
    EXPECT_NE(SessionBlockName(1000, "a1"), SessionBlockName(1001, "a1"));
    EXPECT_NE(SessionBlockName(1000, "a1"), SessionBlockName(1000, "a2"));
    // Slashes, dots and colons are dropped from the session part, so the result keeps a single
    // slash.
    EXPECT_EQ(SessionBlockName(7, "x/../y:z"), base + ".7.xyz") << "a file name, one slash";
    // A 300-character session is cut: the length is the base, plus ".7." (3 characters), plus 64.
    EXPECT_EQ(SessionBlockName(7, std::string(300, 'f')).size(), base.size() + 3 + 64);
}

TEST(SharedBlock, FailuresAndClosing) {
    // A name the system refuses: creating fails and leaves nothing open.
    SharedBlock bad("/no/such/dir");
    EXPECT_FALSE(bad.Create());
    EXPECT_NE(bad.lastError(), 0) << "the reason is kept for the message";
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_FALSE(bad.Map());
    EXPECT_FALSE(bad.IsMapped());
    bad.Write(Sample(1));  // ignored without a view
    // With no mapping, Write does nothing and Read gives a default GraphShare.
    EXPECT_EQ(bad.Read(), GraphShare{});

    // The graph program never creates the block.
    SharedBlock graph(UniqueName("close"), SharedBlock::Mode::OpenExisting);
    EXPECT_FALSE(graph.Create());

    // The tool's block disappears with the tool; closing twice is harmless.
    SharedBlock tool(graph.name());
    ASSERT_TRUE(tool.Create() && tool.Map());
    ASSERT_TRUE(graph.Create());
    graph.Close();
    tool.Close();
    tool.Close();
    EXPECT_FALSE(tool.IsMapped());
    // After both users have closed, the name is gone, so opening it again fails.
    EXPECT_FALSE(graph.Create());

    EXPECT_EQ(SharedBlock::CreateFailedMessage().text, "共有メモリ確保失敗。終了します。");
    EXPECT_EQ(SharedBlock::MapFailedMessage().text, "共有メモリマップ作成失敗。終了します。");
}

}  // namespace
}  // namespace lintor
