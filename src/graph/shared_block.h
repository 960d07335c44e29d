// The 148-byte block shared with the graph program
// ("KORIMA_ORVO-7000_GLOBAL_MEMORY", a POSIX shared-memory object).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/operator.h"
#include "model/graph_params.h"

namespace lintor {

// The POSIX name of the block (leading slash added to the system's name).
inline constexpr std::string_view kSharedBlockName = "/KORIMA_ORVO-7000_GLOBAL_MEMORY";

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
        CreateOrOpen,  // the tool: create, or open when it exists; unlinked on Close
        OpenExisting,  // the graph program: open only; never unlinked
    };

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
    // Shutdown: unmap the view, close the object (and, for the tool,
    // remove its name). Safe to call at any time.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool IsMapped() const override { return view_ != nullptr; }
    void Write(const GraphShare& share) override;
    GraphShare Read() const override;

    const std::string& name() const { return name_; }

    // The start-up messages of steps 2 and 3.
    static Message CreateFailedMessage();  // "共有メモリ確保失敗。終了します。"
    static Message MapFailedMessage();  // "共有メモリマップ作成失敗。終了します。"

private:
    std::string name_;
    Mode mode_;
    int fd_ = -1;
    void* view_ = nullptr;
};

}  // namespace lintor
