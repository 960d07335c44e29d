/*
 * Turns comparison results, port scans, version data and commissioning facts into the text and
 * JSON that the command-line commands print. JSON is built by hand. JsonString quotes every text
 * value. Each top-level document ends with a trailer string made by JsonTrailer, which the caller
 * passes in and which is placed just before the closing brace. In JSON, differences carry both the
 * shown texts from the comparison and the raw stored values, which RawJson reads back through
 * Sides from each side's config and event table. Both port listings ask PortBindingOf for COM1 to
 * COM4 and stat each bound path to report whether it is present.
 */
#include "cli/cli_render.h"

#include <sys/stat.h>

#include <map>
#include <ostream>

#include "cli/cli_operator.h"
#include "link/port_map.h"
#include "model/program_info.h"
#include "sync/settings_words.h"

namespace lintor::cli {
namespace {

// compare clamps the count to the string's length, so a string shorter than the prefix compares
// unequal instead of throwing; position 0 is always in range.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The stored value of the field behind a difference: a number, a text, or
// for "Commands" the four texts; for a flag, the event's whole Flags byte.
std::string RawJson(const Difference& d, const DeviceConfig& config, const EventTable& events) {
    // Event number 0 marks a device-wide setting rather than an event field. Its numeric settings
    // are looked up by name, DefaultInit is the one text field, and any other name gives null.
    if (d.eventNo == 0) {
        const std::map<std::string, int> numbers = {
            {"AutoRun", config.AutoRun},           {"AutoRunEvent", config.AutoRunEvent},
            {"RunByEventNo", config.RunByEventNo}, {"MoveUnit", config.MoveUnit},
            {"LimitEnable", config.LimitEnable},   {"LimitLogic", config.LimitLogic},
            {"FullStep", config.FullStep},         {"CurrentDown", config.CurrentDown},
        };
        if (auto it = numbers.find(d.field); it != numbers.end()) return std::to_string(it->second);
        return d.field == "DefaultInit" ? JsonString(config.DefaultInit) : "null";
    }
    // events is indexed directly by eventNo, so the difference must carry a valid index into the
    // table.
    const EventRecord& e = events[d.eventNo];
    if (d.field == "Category") return std::to_string(e.Category);
    // Every field whose name begins with "Flags" yields the whole byte, so several differences
    // from the same byte show the same raw number.
    if (StartsWith(d.field, "Flags")) return std::to_string(e.Flags);
    if (d.field == "Parameter") return std::to_string(e.Parameter);
    if (d.field == "NextEvent") return std::to_string(e.NextEvent);
    // JogOption is stored as the event's second command text.
    if (d.field == "JogOption") return JsonString(e.Commands[1]);
    // Commands becomes a JSON array with one element per stored text, for example texts a and b
    // give ["a","b"].
    if (d.field == "Commands") {
        std::string list = "[";
        for (std::size_t i = 0; i < e.Commands.size(); ++i)
            list += (i ? "," : "") + JsonString(e.Commands[i]);
        return list + "]";
    }
    // Unknown field names give JSON null, so the surrounding document stays valid.
    return "null";
}

// The fixed words for the JSON source field; any source other than the two named ones is written
// as default.
std::string SourceWord(PortSource s) {
    return s == PortSource::Environment ? "environment"
           : s == PortSource::PortsFile ? "ports-file"
                                        : "default";
}

// Whether the path leads to a terminal device (a symbolic link to one included).
bool LeadsToTerminal(const std::string& path) {
    // stat follows symbolic links, so a link to a character device counts. A missing path or any
    // stat failure gives false.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

// Joins the three version constants with dots, for example 3, 3 and 0 give "3.3.0".
std::string ToolVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

std::string JsonString(const std::string& text) {
    std::string s = "\"";
    // Bytes are read as unsigned char, so bytes 0x80 and above stay positive, skip the control
    // branch and pass through unchanged; multibyte UTF-8 text therefore comes out as it is.
    for (unsigned char ch : text) {
        switch (ch) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                if (ch < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    s += "\\u00";
                    s += hex[ch >> 4];
                    s += hex[ch & 15];
                } else {
                    s += static_cast<char>(ch);
                }
        }
    }
    return s + "\"";
}

// Begins with a comma, so it must be appended after at least one field inside an object. An empty
// firmware line becomes null.
std::string JsonTrailer(const std::string& port, const std::string& firmware) {
    return ",\"tool\":\"lintor-cli\",\"toolVersion\":" + JsonString(ToolVersion()) +
           ",\"port\":" + JsonString(port) +
           ",\"firmware\":" + (firmware.empty() ? "null" : JsonString(firmware));
}

std::string FirmwareLine(const VersionInfo& v) {
    // Maps the placeholder text, which stands in when the device gave no firmware line, to an
    // empty string; JsonTrailer then writes it as null.
    return v.lblFirmVersion == "Version Unknown" ? std::string() : v.lblFirmVersion;
}

std::string VersionJson(const VersionInfo& v, const VersionCheck& check, bool matches,
                        const std::string& trailer) {
    // A negative deviceMajor is written as null, and so is the sum placeholder. firmwareShown and
    // sumShown keep the texts exactly as displayed, placeholders included.
    const int major = check.deviceMajor;
    return "{\"program\":" + JsonString(v.lblVersion) +
           ",\"programMajor\":" + std::to_string(kVersionMajor) +
           ",\"firmwareShown\":" + JsonString(v.lblFirmVersion) +
           ",\"firmwareMajor\":" + (major < 0 ? std::string("null") : std::to_string(major)) +
           ",\"sum\":" + (v.lblFirmSUM == "SUM Unknown" ? "null" : JsonString(v.lblFirmSUM)) +
           ",\"sumShown\":" + JsonString(v.lblFirmSUM) +
           ",\"matches\":" + (matches ? "true" : "false") + trailer + "}\n";
}

void PrintDifferences(std::ostream& out, const std::vector<Difference>& found) {
    // Both values go through PrintableText before printing; the message line comes straight from
    // the comparison.
    for (const Difference& d : found) {
        out << d.message << '\n'
            << "  file:   " << PrintableText(d.fileValue) << '\n'
            << "  device: " << PrintableText(d.deviceValue) << '\n';
    }
}

void PrintDifferencesJson(std::ostream& out, const std::string& file,
                          const std::vector<Difference>& found, const Sides& sides,
                          const std::string& trailer) {
    // equal is true only when there are no differences. The array is then written as [] with no
    // newline; otherwise each element follows a comma and starts on its own line.
    out << "{\"file\":" << JsonString(file) << ",\"equal\":" << (found.empty() ? "true" : "false")
        << ",\"differences\":[";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Difference& d = found[i];
        out << (i ? "," : "") << "\n {\"event\":"
            << (d.eventNo == 0 ? std::string("null") : std::to_string(d.eventNo))
            << ",\"field\":" << JsonString(d.field) << ",\"message\":" << JsonString(d.message)
            << ",\"file\":" << JsonString(d.fileValue)
            << ",\"device\":" << JsonString(d.deviceValue)
            << ",\"fileRaw\":" << RawJson(d, sides.fileConfig, sides.fileEvents)
            << ",\"deviceRaw\":" << RawJson(d, sides.deviceConfig, sides.deviceEvents) << "}";
    }
    out << (found.empty() ? "" : "\n") << "]" << trailer << "}\n";
}

std::string UnreadJson(const std::string& file, bool registered, const std::string& trailer) {
    // equal and differences are null rather than true and [], so a reader can tell a comparison
    // that was not made from an equal one. registered appears only when true.
    return "{\"file\":" + JsonString(file) + ",\"equal\":null,\"differences\":null" +
           (registered ? ",\"registered\":true" : "") + trailer + "}\n";
}

std::string NotRegisteredJson(const std::string& file, const std::string& trailer) {
    // Puts registered:false before equal, whereas UnreadJson appends registered after differences.
    return "{\"file\":" + JsonString(file) +
           ",\"registered\":false,\"equal\":null,\"differences\":null" + trailer + "}\n";
}

void PrintPorts(std::ostream& out, const std::vector<DetectedPort>& ports,
                const UserIdentity& user) {
    // Even with no devices found, the port-number bindings below are still printed.
    if (ports.empty()) out << "No serial devices found.\n";
    for (const DetectedPort& p : ports) {
        // A comNumber of 0 means no port number and is shown as a dash.
        std::string com = p.comNumber ? "COM" + std::to_string(p.comNumber) : "-";
        std::string access;
        // Holders take precedence over permission, so a held port is reported as in use even when
        // it may be opened. A holder whose program is unknown shows as ?.
        if (!p.holders.empty()) {
            access = "in use by";
            for (const auto& h : p.holders) {
                access += " " + (h.program.empty() ? std::string("?") : h.program) + " (pid " +
                          std::to_string(h.pid) + ")";
            }
        } else if (p.mayOpen) {
            access = "may be opened";
        } else {
            // Without permission, suggests adding the current user to the device's group, using
            // dialout when the group is unknown.
            access = "no permission: sudo usermod -aG " + (p.group.empty() ? "dialout" : p.group) +
                     " " + user.name + ", then log in again";
        }
        // Pads the path to 14 columns and the COM text to 6, with at least one space when a value
        // is as long or longer. /dev/ttyUSB0 (12 characters) gets 2 spaces and COM1 gets 2.
        out << p.path << std::string(p.path.size() < 14 ? 14 - p.path.size() : 1, ' ') << com
            << std::string(com.size() < 6 ? 6 - com.size() : 1, ' ') << access << '\n';
        for (const auto& name : p.byId) out << "    " << name << '\n';
    }
    // Each binding with where it comes from; present when the path leads to a
    // terminal device.
    out << "\nPort numbers:\n";
    // All four port numbers are listed whether or not a device was detected, and each bound path
    // is checked for a terminal device.
    for (int n = 1; n <= 4; ++n) {
        const PortBinding b = PortBindingOf(n);
        const bool present = LeadsToTerminal(b.path);
        const std::string from = b.source == PortSource::Environment ? "from " + b.origin
                                 : b.source == PortSource::PortsFile ? "from " + b.origin
                                                                     : "default";
        out << "COM" << n << " = " << b.path << "  (" << from << ")"
            << (present ? "" : "  (not present)") << '\n';
    }
}

void PrintPortsJson(std::ostream& out, const std::vector<DetectedPort>& ports,
                    const std::string& trailer) {
    out << "{\"devices\":[";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const DetectedPort& p = ports[i];
        out << (i ? "," : "") << "\n {\"path\":" << JsonString(p.path) << ",\"byId\":[";
        for (std::size_t k = 0; k < p.byId.size(); ++k)
            out << (k ? "," : "") << JsonString(p.byId[k]);
        // com is null when comNumber is 0, matching the dash in the text table.
        out << "],\"com\":" << (p.comNumber ? std::to_string(p.comNumber) : "null")
            << ",\"mayOpen\":" << (p.mayOpen ? "true" : "false")
            << ",\"group\":" << JsonString(p.group) << ",\"holders\":[";
        for (std::size_t k = 0; k < p.holders.size(); ++k) {
            out << (k ? "," : "") << "{\"pid\":" << p.holders[k].pid
                << ",\"program\":" << JsonString(p.holders[k].program) << "}";
        }
        out << "]}";
    }
    // Closes the devices array and opens bindings; the newline before ] appears only when there
    // were devices.
    out << (ports.empty() ? "" : "\n") << "],\"bindings\":[";
    for (int n = 1; n <= 4; ++n) {
        const PortBinding b = PortBindingOf(n);
        // source is a bare word from SourceWord, and present uses the same stat check as the text
        // table.
        out << (n > 1 ? "," : "") << "\n {\"com\":" << n << ",\"path\":" << JsonString(b.path)
            << ",\"source\":\"" << SourceWord(b.source) << "\",\"origin\":" << JsonString(b.origin)
            << ",\"present\":" << (LeadsToTerminal(b.path) ? "true" : "false") << "}";
    }
    out << "\n]" << trailer << "}\n";
}

// The page follows a fixed order: title, file, port, a blank line, the file's settings in words, a
// blank line, then the device section.
std::vector<std::string> SheetLines(const SheetFacts& facts) {
    std::vector<std::string> lines;
    lines.push_back("試運転記録");
    lines.push_back("イベントファイル  " + facts.file);
    lines.push_back("通信ポート        " + facts.port);
    lines.push_back("");
    for (auto& l : SettingsInWords(facts.config)) lines.push_back(std::move(l));
    lines.push_back("");
    // Without a connection the page ends with a single line saying so; no firmware or comparison
    // lines follow.
    if (!facts.connected) {
        lines.push_back("ORVO-7000        未接続（ファームウェアと照合結果なし）");
        return lines;
    }
    lines.push_back("ファームウェア    " + facts.firmware);
    // Connected but unread gives one failure line, and an empty list gives the no-difference text.
    // Otherwise a count line is followed by three lines per difference: the message, the file
    // value and the device value.
    if (!facts.read) {
        lines.push_back("照合              機器を読み出せませんでした。");
    } else if (facts.found.empty()) {
        lines.push_back("照合              " + std::string(kNoDifference));
    } else {
        lines.push_back("照合              違い " + std::to_string(facts.found.size()) + " 件");
        for (const Difference& d : facts.found) {
            lines.push_back("  " + d.message);
            lines.push_back("    ファイル: " + d.fileValue);
            lines.push_back("    機器:     " + d.deviceValue);
        }
    }
    return lines;
}

}  // namespace lintor::cli
