/*
 * Lists the serial device files in a dev directory (ttyUSB, ttyACM, and ttyS only when sys reports
 * a UART type). For each one it gathers the by-id links that resolve to it, the COM number bound
 * to it through a lookup, whether the user may read and write it, its owning group, and the
 * processes that have it open according to proc. Paths are compared after canonicalisation, so a
 * symlink and its target count as one device. OpenFailureReason reuses the holder search and the
 * permission check to word a failed open. WritePortBinding rewrites the ports file and counts as
 * success only when the port_map reader then returns the new binding.
 */
#include "link/port_discovery.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/port_map.h"

namespace lintor {
namespace fs = std::filesystem;

namespace {

// Reads only the first line and strips trailing whitespace, such as the newline of sysfs and proc
// files; an unreadable file gives "".
std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// The file a path finally leads to, or the path itself when it cannot be resolved.
std::string Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    return ec ? path : p.string();
}

// An empty string is false, so a bare prefix such as "ttyUSB" with no number is rejected.
bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Falls back to the numeric gid as text when there is no group entry.
std::string GroupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

// "ttyUSB12" -> kind order and number for sorting.
std::pair<int, int> SortKey(const std::string& name) {
    // The index gives the sort order: USB, ACM, ttyS, then 3 for anything else. atoi reads the
    // number after the prefix, so "ttyUSB12" gives {0,12} and sorts after "ttyUSB2" {0,2}, unlike
    // plain string order.
    static const char* const kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};
    for (int k = 0; k < 3; ++k) {
        const std::string prefix = kKinds[k];
        if (name.rfind(prefix, 0) == 0) return {k, std::atoi(name.c_str() + prefix.size())};
    }
    return {3, 0};
}

}  // namespace

UserIdentity UserIdentity::Current() {
    UserIdentity u;
    u.uid = ::geteuid();
    u.gid = ::getegid();
    // The first call only counts the groups and the second fills them; if the second call fails,
    // the list is emptied and not left half-filled.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        u.groups.resize(static_cast<std::size_t>(n));
        const int got = ::getgroups(n, u.groups.data());
        u.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // Takes the name from the passwd entry, then from $USER, and otherwise uses the literal text
    // "$USER", which then appears as is in the command OpenFailureReason suggests.
    if (const passwd* pw = ::getpwuid(u.uid)) u.name = pw->pw_name;
    if (u.name.empty()) {
        const char* env = std::getenv("USER");
        u.name = env && *env ? env : "$USER";
    }
    return u;
}

// Root is always allowed. Otherwise exactly one class of bits decides (owner, else group, else
// other), and both read and write must be set: with mode 0660, a group member gets true and a
// non-member gets false.
bool MayReadWrite(uid_t owner, gid_t group, mode_t mode, const UserIdentity& user) {
    if (user.uid == 0) return true;
    if (user.uid == owner) return (mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    const bool member = user.gid == group || std::find(user.groups.begin(), user.groups.end(),
                                                       group) != user.groups.end();
    if (member) return (mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    return (mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
}

// Goes through every numeric proc entry except this process and reads its fd links; a process
// whose fd directory cannot be read is skipped. Each process is added at most once, because the
// loop breaks at its first match.
std::vector<PortHolder> FindPortHolders(const std::string& devicePath,
                                        const std::string& procRoot) {
    std::vector<PortHolder> holders;
    const std::string device = Resolved(devicePath);
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (!AllDigits(pid) || pid == self) continue;
        std::error_code fdEc;
        for (fs::directory_iterator fd(it->path() / "fd", fdEc), fdEnd; !fdEc && fd != fdEnd;
             fd.increment(fdEc)) {
            std::error_code linkEc;
            const fs::path target = fs::read_symlink(fd->path(), linkEc);
            if (linkEc) continue;
            // The raw link text is compared first, and the canonical path only when that differs.
            if (target.string() != devicePath && Resolved(target.string()) != device) continue;
            holders.push_back({std::atoi(pid.c_str()), ReadFirstLine(it->path() / "comm")});
            break;
        }
    }
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

// Counts upward, so the smallest matching number wins; numbers with an empty lookup result are
// skipped.
int BoundComNumber(const std::string& path, const PortLookup& lookup, int maxCom) {
    const std::string device = Resolved(path);
    for (int n = 1; n <= maxCom; ++n) {
        const std::string bound = lookup(n);
        if (bound.empty()) continue;
        if (bound == path || Resolved(bound) == device) return n;
    }
    return 0;
}

std::vector<DetectedPort> DetectPorts(const SystemPaths& paths, const PortLookup& lookup,
                                      const UserIdentity& user) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(paths.dev, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto key = SortKey(name);
        if (key.first == 3) continue;
        // ttyUSB and ttyACM both have six-character prefixes and ttyS has four, so "ttyUSB0" and
        // "ttyS0" both leave "0". A name such as "ttySAC0" leaves "AC0", which fails AllDigits and
        // is skipped.
        const std::string number = name.substr(key.first == 2 ? 4 : 6);
        if (!AllDigits(number)) continue;
        if (key.first == 2) {
            // Every computer lists ttyS0..31; only those with a UART behind answer.
            const std::string type =
                ReadFirstLine(fs::path(paths.sys) / "class/tty" / name / "type");
            if (type.empty() || type == "0") continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });

    // by-id names, each resolved once.
    std::vector<std::pair<std::string, std::string>> byId;  // (resolved target, name path)
    const fs::path byIdDir = fs::path(paths.dev) / "serial/by-id";
    for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
        byId.emplace_back(Resolved(it->path().string()), it->path().string());
    }
    // Sorting by resolved target and then by link path puts each device's by-id names in path
    // order.
    std::sort(byId.begin(), byId.end());

    std::vector<DetectedPort> ports;
    for (const std::string& name : names) {
        DetectedPort p;
        p.path = (fs::path(paths.dev) / name).string();
        const std::string device = Resolved(p.path);
        for (const auto& [target, link] : byId) {
            if (target == device) p.byId.push_back(link);
        }
        p.comNumber = BoundComNumber(p.path, lookup);
        // If stat fails, mayOpen stays false and group stays empty.
        struct stat st {};
        if (::stat(p.path.c_str(), &st) == 0) {
            p.mayOpen = MayReadWrite(st.st_uid, st.st_gid, st.st_mode, user);
            p.group = GroupName(st.st_gid);
        }
        p.holders = FindPortHolders(p.path, paths.proc);
        ports.push_back(std::move(p));
    }
    return ports;
}

// Uses the real system directories, PortPath as the lookup and the current user.
std::vector<DetectedPort> DetectPorts() {
    return DetectPorts(SystemPaths{}, PortPath, UserIdentity::Current());
}

std::string OpenFailureReason(const OpenStatus& status, const std::string& path,
                              const SystemPaths& paths, const UserIdentity& user) {
    // Nothing is said for a successful open or an empty path.
    if (status.ok() || path.empty()) return {};
    switch (status.error) {
        case OpenError::NoSuchPort:
            return path +
                   " が見つかりません。機器のケーブル（USB）が抜けていないか、電源が入っているかを"
                   "確かめてください。";
        case OpenError::InUse: {
            const auto holders = FindPortHolders(path, paths.proc);
            // An empty list may simply mean the holder belongs to another user, whose fd entries
            // this user cannot read.
            if (holders.empty()) {
                return path +
                       " を使っているプログラムは見つかりませんでした（ほかのユーザーのプログラムか"
                       "もしれません）。";
            }
            std::string names;
            for (const auto& h : holders) {
                // Programs are joined with a Japanese comma, and a process without a command name
                // is shown as "?".
                if (!names.empty()) names += "、";
                names += (h.program.empty() ? std::string("?") : h.program) + "（プロセスID " +
                         std::to_string(h.pid) + "）";
            }
            return names + " が " + path +
                   " を使っています。そのプログラムを終了してから、もう一度お試しください。";
        }
        case OpenError::Other:
        case OpenError::None:
            break;
    }
    struct stat st {};
    // Counts as refused if the errno is EACCES or EPERM, or if stat shows the user lacks read and
    // write rights; anything else gives "".
    const bool refused =
        status.code == EACCES || status.code == EPERM ||
        (::stat(path.c_str(), &st) == 0 && !MayReadWrite(st.st_uid, st.st_gid, st.st_mode, user));
    if (!refused) return {};
    std::string group = "dialout";
    // The group named is dialout when stat fails or the device belongs to gid 0, and otherwise the
    // device file's own group.
    if (::stat(path.c_str(), &st) == 0 && st.st_gid != 0) group = GroupName(st.st_gid);
    return path + " を開く権限がありません。グループ " + group +
           " に加えてから（sudo usermod -aG " + group + " " + user.name +
           "）、ログインし直してください。";
}

std::string OpenFailureReason(const OpenStatus& status, const std::string& path) {
    return OpenFailureReason(status, path, SystemPaths{}, UserIdentity::Current());
}

bool WritePortBinding(const std::string& file, int n, const std::string& devicePath,
                      std::string& error) {
    // CR, LF and # are rejected because a binding must fit on one line, and PortsFileLineNumber
    // cuts everything from '#', so such a path could never be read back.
    if (file.empty() || n < 1 || devicePath.empty() ||
        devicePath.find_first_of("\r\n#") != std::string::npos) {
        error = "no ports file or no valid binding";
        return false;
    }
    std::vector<std::string> lines;
    {
        // A missing or unreadable file gives no lines, so the entry is simply appended and the
        // file is created.
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    // Lines are matched as the reader matches them ("com03 = ..." binds COM3).
    const std::string entry = "COM" + std::to_string(n) + "=" + devicePath;
    bool replaced = false;
    for (auto& line : lines) {
        std::string bound;
        if (PortsFileLineNumber(line, bound) != n) continue;
        if (!replaced) {
            line = entry;
            replaced = true;
        } else {
            // PortsFileBinding returns the first matching line, so later bindings of the same
            // number are turned into comments instead of being deleted.
            line = "# " + line;  // a later duplicate would never count anyway
        }
    }
    if (!replaced) lines.push_back(entry);

    std::error_code ec;
    // An error here is ignored; a directory that cannot be created shows up as the write failure
    // below.
    fs::create_directories(fs::path(file).parent_path(), ec);
    // The new content goes into a separate file that then replaces the old one by a rename, so a
    // reader sees either the whole old file or the whole new one.
    const std::string temp = file + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& line : lines) out << line << '\n';
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file + ": " + ec.message();
        return false;
    }
    // Success only when the reader now finds the binding.
    const std::string readBack = PortsFileBinding(file, n);
    if (readBack != devicePath) {
        error = file + " binds COM" + std::to_string(n) + " to \"" + readBack +
                "\" after writing, not to " + devicePath;
        return false;
    }
    // Only for the program's own ports file, the full lookup is checked as well, because a
    // LINTOR_COM<n> variable takes precedence over the file.
    if (file == PortsFilePath()) {
        const PortBinding in = PortBindingOf(n);
        if (in.path != devicePath) {
            error = in.origin + "=" + in.path + " takes precedence over " + file;
            return false;
        }
    }
    return true;
}

}  // namespace lintor
