/*
 * Encodes the event table and device settings into the event file's binary layout, decodes it
 * back, and reads and saves such files. Writer and Reader handle little-endian numbers, packed
 * graph parameters, and texts stored as a 16-bit byte count followed by code page 932 bytes. The
 * field order in EncodeEventFile must match readEvent and readConfig exactly. ReadEventFile reads
 * a regular file up to the largest size that can matter, then decodes it. WriteFileBytes writes to
 * a temporary file beside the target, syncs it and renames it over the target, so a failed save
 * leaves the old file as it was.
 */
#include "files/event_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "files/cp932.h"

namespace lintor {
namespace {

// Longest text a record holds; longer texts are cut at a whole character so
// that the byte count stays a positive 16-bit number.
constexpr std::size_t kMaxTextBytes = 32767;
// No file larger than this can hold more records: 62 events with five texts of
// 65535 bytes each, then the settings record with one such text.
constexpr std::size_t kMaxUsefulFileSize =
    static_cast<std::size_t>(MaxEventNo) * (kEventRecordFixedSize + 5 * 65535) +
    kConfigRecordFixedSize + 65535;

// These are the lead bytes of a code page 932 double-byte character. They are used only to cut an
// over-long text without splitting a character.
bool isLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

class Writer {
public:
    // Appends to the caller's vector, which must outlive the Writer.
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void text(const std::string& utf8) {
        std::string bytes = Utf8ToCp932(utf8);
        // The cut walks character by character and stops before the one that would cross the
        // limit. For example, a double-byte character starting at byte 32766 would end at 32768,
        // so the cut is 32766.
        if (bytes.size() > kMaxTextBytes) {
            std::size_t cut = 0;
            for (std::size_t i = 0; i < bytes.size();) {
                std::size_t len = isLeadByte(static_cast<uint8_t>(bytes[i])) ? 2 : 1;
                if (i + len > kMaxTextBytes) break;
                i += len;
                cut = i;
            }
            bytes.resize(cut);
        }
        // The cast is exact because the text now holds at most 32767 bytes.
        u16(static_cast<uint16_t>(bytes.size()));
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void graph(const GraphParams& g) {
        std::size_t at = out_.size();
        // The vector is grown first so PackGraphParams can write its fixed-size block in place.
        out_.resize(at + kGraphParamsSize);
        PackGraphParams(g, out_.data() + at);
    }

private:
    std::vector<uint8_t>& out_;
};

class Reader {
public:
    // Reads from the caller's vector, which must outlive the Reader. pos_ only moves forward and
    // never passes its size.
    explicit Reader(const std::vector<uint8_t>& in) : in_(in) {}
    std::size_t offset() const { return pos_; }
    const std::string& error() const { return error_; }

    bool u8(uint8_t& v) {
        if (!need(1, "a byte")) return false;
        v = in_[pos_++];
        return true;
    }
    bool i16(int16_t& v) {
        if (!need(2, "a 16-bit number")) return false;
        // The two bytes are little-endian. The result is reinterpreted as signed, undoing the
        // unsigned cast of the writer.
        v = static_cast<int16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool i32(int32_t& v) {
        if (!need(4, "a 32-bit number")) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in_[pos_ + i]) << (8 * i);
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    bool text(std::string& v) {
        if (!need(2, "a text length")) return false;
        std::size_t len = in_[pos_] | (in_[pos_ + 1] << 8);
        // Compares against what remains after the length field, so no addition can overflow.
        // need(2) above guarantees pos_+2 is within the size.
        if (in_.size() - (pos_ + 2) < len) {
            fail("a text of " + std::to_string(len) + " bytes runs past the end");
            return false;
        }
        pos_ += 2;
        v = Cp932ToUtf8(std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), len));
        pos_ += len;
        return true;
    }
    bool graph(GraphParams& g) {
        if (!need(kGraphParamsSize, "the graph parameters")) return false;
        g = UnpackGraphParams(in_.data() + pos_);
        pos_ += kGraphParamsSize;
        return true;
    }

private:
    bool need(std::size_t n, const char* what) {
        // pos_ never exceeds the size, so this subtraction cannot wrap.
        if (in_.size() - pos_ >= n) return true;
        fail(std::string("the file ends where ") + what + " should be");
        return false;
    }
    void fail(const std::string& what) {
        // Keeps the offset and file size in the message. Every caller chains reads with &&, so the
        // first failure is the one reported.
        error_ = what + " (offset " + std::to_string(pos_) + ", file size " +
                 std::to_string(in_.size()) + ")";
    }

    const std::vector<uint8_t>& in_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Reads fields in exactly the order EncodeEventFile writes them. && stops at the first short field
// and leaves the remaining fields of `e` as they were.
bool readEvent(Reader& r, EventRecord& e) {
    return r.u8(e.Category) && r.u8(e.Flags) && r.u8(e.NextEvent) && r.i32(e.Parameter) &&
           r.text(e.Commands[0]) && r.text(e.Commands[1]) && r.text(e.Commands[2]) &&
           r.text(e.Commands[3]) && r.text(e.Comment) && r.graph(e.Graph);
}

bool readConfig(Reader& r, DeviceConfig& c) {
    // The settings record likewise mirrors the tail of EncodeEventFile.
    return r.i16(c.AutoRun) && r.u8(c.AutoRunEvent) && r.i16(c.RunByEventNo) &&
           r.text(c.DefaultInit) && r.i16(c.MoveUnit) && r.u8(c.LimitEnable) &&
           r.u8(c.LimitLogic) && r.i16(c.FullStep) && r.i16(c.CurrentDown);
}

EventFileResult failure(std::string what, bool started = false) {
    return {false, std::move(what), started};
}

std::string systemError(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// write may accept only part of the buffer, so the loop continues until all bytes are written.
// EINTR retries; any other error is returned in `err`.
bool writeAll(int fd, const std::vector<uint8_t>& bytes, int& err) {
    const uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save replaces: a symbolic link is followed so that the file it
// points at is replaced, as writing into the file in place would do.
std::string saveTarget(const std::string& path) {
    struct stat st;
    // Only a link is resolved. If realpath fails, for example for a dangling link, the path itself
    // is used and the rename replaces the link.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

SaveStepHook gSaveStepHook = nullptr;

// Lets a test observe each stage of a save; it does nothing while no hook is set.
void saveStep(const char* step) {
    if (gSaveStepHook) gSaveStepHook(step);
}

}  // namespace

void SetSaveStepHookForTest(SaveStepHook hook) {
    gSaveStepHook = hook;
}

std::vector<uint8_t> EncodeEventFile(const EventTable& events, const DeviceConfig& config) {
    std::vector<uint8_t> out;
    out.reserve(MaxEventNo * kEventRecordFixedSize + kConfigRecordFixedSize + 1024);
    Writer w(out);
    // Events 1..MaxEventNo are written in order, then one settings record; index 0 is not written.
    for (int n = 1; n <= MaxEventNo; ++n) {
        const EventRecord& e = events[n];
        w.u8(e.Category);
        w.u8(e.Flags);
        w.u8(e.NextEvent);
        // Signed fields are written through their unsigned bit pattern, and Reader::i32 and i16
        // turn them back into the same signed values.
        w.u32(static_cast<uint32_t>(e.Parameter));
        for (const auto& c : e.Commands) w.text(c);
        w.text(e.Comment);
        w.graph(e.Graph);
    }
    w.u16(static_cast<uint16_t>(config.AutoRun));
    w.u8(config.AutoRunEvent);
    w.u16(static_cast<uint16_t>(config.RunByEventNo));
    w.text(config.DefaultInit);
    w.u16(static_cast<uint16_t>(config.MoveUnit));
    w.u8(config.LimitEnable);
    w.u8(config.LimitLogic);
    w.u16(static_cast<uint16_t>(config.FullStep));
    w.u16(static_cast<uint16_t>(config.CurrentDown));
    return out;
}

EventFileResult DecodeEventFile(const std::vector<uint8_t>& bytes, EventFileData& out) {
    // `out` is cleared first. On failure it keeps whatever was read before the failing field.
    out.events.clear();
    out.config = DeviceConfig{};
    Reader r(bytes);
    for (int n = 1; n <= MaxEventNo; ++n) {
        if (!readEvent(r, out.events[n]))
            return failure("event " + std::to_string(n) + ": " + r.error(), true);
    }
    if (!readConfig(r, out.config)) {
        EventFileResult f = failure("settings: " + r.error(), true);
        // Marks that every event record was complete and only the settings record failed.
        f.eventsRead = true;
        return f;
    }
    return {true, "", true, true};
}

EventFileResult ReadEventFile(const std::string& path, EventFileData& out) {
    // Without blocking: opening a FIFO or a device for reading must not wait
    // for a writer. Only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // An open failure returns before any decoding, with the third field false.
    if (fd < 0) return failure(systemError("cannot open", path, errno));
    struct stat st;
    // A directory maps to EISDIR and any other non-regular file to EINVAL, so a single message
    // path covers all three failures.
    int statErr = ::fstat(fd, &st) != 0  ? errno
                  : S_ISDIR(st.st_mode)  ? EISDIR
                  : !S_ISREG(st.st_mode) ? EINVAL
                                         : 0;
    if (statErr != 0) {
        ::close(fd);
        return failure(systemError("cannot open", path, statErr) +
                       (statErr == EINVAL ? " (not a regular file)" : ""));
    }
    std::vector<uint8_t> bytes;
    std::size_t cap = kMaxUsefulFileSize;
    // The first buffer is the size fstat reports, capped at the largest useful size. A file whose
    // real length differs is handled by the growth below.
    if (static_cast<uint64_t>(st.st_size) < cap) cap = static_cast<std::size_t>(st.st_size);
    bytes.resize(cap);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= kMaxUsefulFileSize) break;  // the rest can hold nothing that is read
            // The buffer doubles, starting from at least 4096 bytes, and never grows past the cap.
            // For example, a file reporting size 0 reads into 4096 bytes, then 8192.
            bytes.resize(std::min(kMaxUsefulFileSize, std::max<std::size_t>(got * 2, 4096)));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return failure(systemError("cannot read", path, err));
        }
        // A zero-byte read means end of file.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only the bytes actually read are decoded, and the decoder ignores any bytes after the
    // settings record.
    bytes.resize(got);
    return DecodeEventFile(bytes, out);
}

EventFileResult WriteEventFile(const std::string& path, const EventTable& events,
                               const DeviceConfig& config) {
    if (path.empty()) return failure("no file name");
    return WriteFileBytes(path, EncodeEventFile(events, config));
}

EventFileResult WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (path.empty()) return failure("no file name");
    const std::string target = saveTarget(path);
    const std::size_t slash = target.rfind('/');
    // The target is split into directory and name. For example, "ev" gives "." and "ev", and "/ev"
    // gives "/" and "ev". A path ending in '/' leaves no name and is refused below.
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return failure("no file name in " + path);

    struct stat old;
    // stat follows links. If the target does not exist, `replacing` is false and a new file is
    // created.
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return failure(systemError("cannot save", target, EISDIR));
    // A write-protected file stays as it is, even for a user whom the
    // permissions would not stop: the rename below would replace it.
    if (replacing && (::access(target.c_str(), W_OK) != 0 ||
                      (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        return failure(systemError("cannot save", target, EACCES) + " (write-protected)");
    }

    // The new contents go to a fresh file beside the target first.
    std::random_device rd;
    std::string temp;
    int fd = -1;
    // O_EXCL refuses an existing name, so no file is ever reused. A clash retries with a new
    // random suffix up to 100 times, while any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        // The temporary file sits in the target's directory so that the rename stays within one
        // file system.
        temp = dir + "/." + base + "." + suffix + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(systemError("cannot create a file in", dir, errno));
    }
    if (fd < 0) return failure("cannot create a temporary file in " + dir);

    int err = 0;
    bool ok = true;
    // The new file takes the old file's permission bits so the replacement keeps them. A failure
    // here does not stop the save.
    if (replacing) (void)::fchmod(fd, old.st_mode & 07777);
    saveStep("created");
    if (!writeAll(fd, bytes, err)) {
        ok = false;
    } else if (saveStep("written"), ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok) saveStep("synced");
    // A close error counts only when nothing failed earlier, so `err` keeps the first cause.
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok) saveStep("closed");
    // rename replaces the target in one step, so a reader sees either the whole old file or the
    // whole new one.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (ok) saveStep("renamed");
    // On any failure the temporary file is removed, and the target stays untouched.
    if (!ok) {
        ::unlink(temp.c_str());
        return failure(systemError("cannot save", target, err));
    }
    // Make the rename itself durable; the file is complete either way.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the directory cannot be opened, this step is skipped without failing the save.
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return {true, ""};
}

}  // namespace lintor
