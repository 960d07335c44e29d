// The 148-byte block shared with the graph program
// ("KORIMA_ORVO-7000_GLOBAL_MEMORY", a POSIX shared-memory object). Each
// user's session has a block of its own (SessionBlockName); the name is
// removed when the last process that has the block open closes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/operator.h"
#include "model/graph_params.h"

namespace lintor {

// The POSIX name of the block (leading slash added to the system's name).
inline constexpr std::string_view kSharedBlockName = "/KORIMA_ORVO-7000_GLOBAL_MEMORY";

// The block's name for one user in one session: the system's name, the
// user id and the session's identity (for example the session bus's id),
// "/KORIMA_ORVO-7000_GLOBAL_MEMORY.1000.0123abcd...". Characters of the
// session other than letters and digits are left out; an empty session
// gives the per-user name alone.
std::string SessionBlockName(uint32_t uid, std::string_view session);

// What the exchange needs of the block: the mapped view, whole-block copies.
class GraphBlock {
public:
    virtual ~GraphBlock() = default;
    // A view is mapped (glngMapAddress != 0).
    virtual bool IsMapped() const = 0;
    // Copy the 148 bytes in / out. Ignored / default GraphShare without a view.
    virtual void Write(const GraphShare& share) = 0;
    virtual GraphShare Read() const = 0;
};

class SharedBlock : public GraphBlock {
public:
    enum class Mode {
        CreateOrOpen,  // the tool: create, or open when it exists
        OpenExisting,  // the graph program: open only, never create
    };
    // Every process that has the block open holds a shared lock (flock) on
    // it; Close removes the name only when it can take the lock exclusively,
    // that is when no other process has the block open. An opener that
    // finds the name removed between its open and its lock opens afresh.

    explicit SharedBlock(std::string name = std::string(kSharedBlockName),
                         Mode mode = Mode::CreateOrOpen);
    ~SharedBlock() override;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Start-up step 2: create or open the object and size it to 148 bytes
    // (glngMapHandle). False on failure; the block then holds nothing.
    bool Create();
    // Start-up step 3: map a writable view of all 148 bytes
    // (glngMapAddress). On failure the object is closed as well.
    bool Map();
    // Shutdown: unmap the view, close the object and, when this was its
    // last user, remove its name. Safe to call at any time.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool IsMapped() const override { return view_ != nullptr; }
    void Write(const GraphShare& share) override;
    GraphShare Read() const override;

    const std::string& name() const { return name_; }
    // The system's error number of the last failed Create or Map (0: none).
    int lastError() const { return error_; }

    // The start-up messages of steps 2 and 3.
    static Message CreateFailedMessage();  // "共有メモリ確保失敗。終了します。"
    static Message MapFailedMessage();  // "共有メモリマップ作成失敗。終了します。"

private:
    std::string name_;
    Mode mode_;
    int fd_ = -1;
    void* view_ = nullptr;
    int error_ = 0;
};

}  // namespace lintor
