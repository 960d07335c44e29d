#include "graph/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace lintor {

SharedBlock::SharedBlock(std::string name, Mode mode) : name_(std::move(name)), mode_(mode) {}

SharedBlock::~SharedBlock() {
    Close();
}

bool SharedBlock::Create() {
    Close();
    const int flags = mode_ == Mode::CreateOrOpen ? (O_CREAT | O_RDWR) : O_RDWR;
    int fd = shm_open(name_.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Never shrink an existing object; grow a new (empty) one to the block size.
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(kGraphShareSize) &&
                                ftruncate(fd, static_cast<off_t>(kGraphShareSize)) != 0)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool SharedBlock::Map() {
    if (fd_ < 0) return false;
    if (view_) return true;
    void* p = mmap(nullptr, kGraphShareSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    view_ = p;
    return true;
}

void SharedBlock::Close() {
    if (view_) {
        munmap(view_, kGraphShareSize);
        view_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (mode_ == Mode::CreateOrOpen) shm_unlink(name_.c_str());
    }
}

void SharedBlock::Write(const GraphShare& share) {
    if (!view_) return;
    const auto bytes = share.Pack();
    std::memcpy(view_, bytes.data(), bytes.size());
}

GraphShare SharedBlock::Read() const {
    if (!view_) return GraphShare{};
    std::array<uint8_t, kGraphShareSize> bytes{};
    std::memcpy(bytes.data(), view_, bytes.size());
    return GraphShare::Unpack(bytes.data());
}

Message SharedBlock::CreateFailedMessage() {
    return Info("共有メモリ確保失敗。終了します。");
}
Message SharedBlock::MapFailedMessage() {
    return Info("共有メモリマップ作成失敗。終了します。");
}

}  // namespace lintor
