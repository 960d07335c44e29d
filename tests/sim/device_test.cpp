// The simulated device's protocol engine, driven without a terminal.
#include "device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using orvosim::Device;
using orvosim::Mode;

namespace {

// The bytes the device sends for a command line.
std::string Reply(const std::string& echo, const std::string& status,
                  const std::vector<std::string>& data = {}) {
  std::string r = echo + "\r\n" + status + "\r\n";
  for (const auto& d : data) r += d + "\r\n";
  return r + "> ";
}

std::string Ok(const std::string& echo, const std::vector<std::string>& data = {}) {
  return Reply(echo, "OK", data);
}

std::string Err(const std::string& echo, const char* code) {
  return Reply(echo, std::string("ERR ") + code);
}

std::string Send(Device& d, const std::string& line) { return d.Command(line).text; }

Device InSet() {
  Device d;
  d.SetInstant(true);
  EXPECT_EQ(Send(d, "SET"), Ok("SET"));
  return d;
}

// The log as the LOG command shows it, empty entries left out.
std::vector<std::string> LogEntries(const Device& d) {
  std::vector<std::string> out;
  for (auto e : d.log()) out.push_back(orvosim::Hex4(e));
  return out;
}

}  // namespace

TEST(SimDevice, IdleReplyAndModeWords) {
  Device d;
  EXPECT_EQ(Send(d, ""), "\r\n\r\n> ");
  EXPECT_EQ(Send(d, "   "), "\r\n\r\n> ");
  EXPECT_EQ(Send(d, "MODE"), Ok("MODE", {"MODE : NORMAL"}));
  EXPECT_EQ(Send(d, "NORMAL"), Err("NORMAL", "0A"));
  EXPECT_EQ(Send(d, "DIRECT"), Ok("DIRECT"));
  EXPECT_EQ(Send(d, "MODE"), Ok("MODE", {"MODE : DIRECT"}));
  EXPECT_EQ(Send(d, "DIRECT"), Err("DIRECT", "0A"));
  EXPECT_EQ(Send(d, "SET"), Ok("SET"));
  EXPECT_EQ(Send(d, "SET"), Err("SET", "0A"));
  EXPECT_EQ(Send(d, "MODE"), Ok("MODE", {"MODE : SET"}));
  EXPECT_EQ(Send(d, "MODE X"), Err("MODE X", "03"));
  EXPECT_EQ(Send(d, "set"), Err("set", "07"));
  EXPECT_EQ(Send(d, "HELLO"), Err("HELLO", "07"));
}

TEST(SimDevice, ModeLineCanCarryTheBareWord) {
  Device d;
  d.SetModePrefix("");
  EXPECT_EQ(Send(d, "SET"), Ok("SET"));
  EXPECT_EQ(Send(d, "MODE"), Ok("MODE", {"SET"}));
}

TEST(SimDevice, SetOnlyCommandsAnswer09InOtherModes) {
  for (const char* mode : {"NORMAL", "DIRECT"}) {
    Device d;
    if (std::string(mode) == "DIRECT") Send(d, "DIRECT");
    for (const char* cmd : {"REGIST 01 00 00 00  0486400000", "DELETE 01", "RUN 01", "VIEW 01",
                            "CONFIG 00", "CONFIG 00 00", "VER", "SUM"})
      EXPECT_EQ(Send(d, cmd), Err(cmd, "09")) << mode << " " << cmd;
    // These work in any mode.
    EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {"LAST ERROR : 09"}));
    EXPECT_EQ(Send(d, "TOMBEL"), Ok("TOMBEL"));
    EXPECT_EQ(d.Command("LOG").text.substr(0, 13), "LOG\r\nOK\r\nLOG ");
  }
}

TEST(SimDevice, VersionAndChecksumLines) {
  Device d = InSet();
  EXPECT_EQ(Send(d, "VER"), Ok("VER", {"ORVO-7000_3.03[A]"}));
  const std::string sum = Send(d, "SUM");
  ASSERT_EQ(sum.substr(0, 15), "SUM\r\nOK\r\nSUM : ");
  Device other("ORVO-7000_2.10[b]");
  Send(other, "SET");
  EXPECT_EQ(Send(other, "VER"), Ok("VER", {"ORVO-7000_2.10[b]"}));
  // Checksumming takes the device a while unless told to be instant.
  Device slow;
  Send(slow, "SET");
  EXPECT_GT(slow.Command("SUM").delayMs, 0);
}

// Every layout the tool sends, read back with VIEW.
TEST(SimDevice, RegistEveryCategoryAndViewItBack) {
  struct Case {
    const char* regist;
    const char* view;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"REGIST 01 00 02 05  0486400000",
       "VIEW 01",
       {"00 : 02 : 05 : 0000", "EVENT01 : 01/01 : 86400000"}},
      {"REGIST 0A 06 00 00  0486400000 0882001F4000002710",
       "VIEW 0A",
       {"06 : 00 : 00 : 0000", "EVENT0A : 01/02 : 86400000", "EVENT0A : 02/02 : 82001F4000002710"}},
      {"REGIST 02 01 08 00 012C  0900001F4006400007D0 0882001F40FFFFFFFF",
       "VIEW 02",
       {"01 : 08 : 00 : 012C", "EVENT02 : 01/02 : 00001F4006400007D0",
        "EVENT02 : 02/02 : 82001F40FFFFFFFF"}},
      {"REGIST 03 02 00 00 E0  028100",
       "VIEW 03",
       {"02 : 00 : 00 : 00E0", "EVENT03 : 01/01 : 8100"}},
      {"REGIST 04 03 00 00 2C  028000",
       "VIEW 04",
       {"03 : 00 : 00 : 002C", "EVENT04 : 01/01 : 8000"}},
      {"REGIST 05 04 00 00 05 0900001F4006400007D0",
       "VIEW 05",
       {"04 : 00 : 00 : 0005", "EVENT05 : 01/01 : 00001F4006400007D0"}},
      {"REGIST 3E 05 00 00 19 0900001F4006400007D0 0486001F40",
       "VIEW 3E",
       {"05 : 00 : 00 : 0000", "EVENT3E : 01/02 : 00001F4006400007D0",
        "EVENT3E : 02/02 : 86001F40"}},
      // Lower-case hexadecimal is taken and read back in capitals; the jog
      // step may be a single digit.
      {"REGIST 06 05 00 00 1 0e00181f40271006400007d0000bb8 0485400000",
       "VIEW 06",
       {"05 : 00 : 00 : 0000", "EVENT06 : 01/02 : 00181F40271006400007D0000BB8",
        "EVENT06 : 02/02 : 85400000"}},
  };
  Device d = InSet();
  for (const auto& c : cases) {
    EXPECT_EQ(Send(d, c.regist), Ok(c.regist)) << c.regist;
    EXPECT_EQ(Send(d, c.view), Ok(c.view, c.lines)) << c.regist;
  }
}

TEST(SimDevice, EventsNeverRegisteredOrDeletedAnswerOkWithoutRecord) {
  Device d = InSet();
  EXPECT_EQ(Send(d, "VIEW 07"), Ok("VIEW 07", {"NO EVENT"}));
  Send(d, "REGIST 07 00 00 00  0486400000");
  EXPECT_EQ(Send(d, "DELETE 07"), Ok("DELETE 07"));
  EXPECT_EQ(Send(d, "VIEW 07"), Ok("VIEW 07", {"NO EVENT"}));
  EXPECT_EQ(Send(d, "DELETE 07"), Ok("DELETE 07"));  // deleting nothing is fine
  EXPECT_EQ(d.lastError(), 0);
}

TEST(SimDevice, RegistAndEventNumberErrors) {
  struct Case {
    const char* line;
    const char* code;
  };
  const Case cases[] = {
      {"REGIST 00 00 00 00  0486400000", "0B"},  // event number 0
      {"REGIST 3F 00 00 00  0486400000", "0B"},  // event 63
      {"REGIST 1 00 00 00  0486400000", "05"},   // not two digits
      {"REGIST 0G 00 00 00  0486400000", "06"},
      {"REGIST 01 07 00 00  0486400000", "11"},  // category 7
      {"REGIST 01 00 00 3F  0486400000", "10"},  // continuation event 63
      {"REGIST 01 00 00 00  048640000", "0F"},   // odd length
      {"REGIST 01 00 00 00  04864000GG", "06"},  // not hexadecimal
      {"REGIST 01 00 00 00  0586400000", "12"},  // count does not match
      {"REGIST 01 00 00 00  0499400000", "15"},  // no such controller command
      {"REGIST 01 00 00 00  0386400000", "12"},
      {"REGIST 01 00 00 00  03864000", "20"},  // motion of the wrong size
      {"REGIST 01 00 00 00  0141", "27"},      // a read has no place in an event
      {"REGIST 01 00 00 00", "04"},
      {"REGIST 01 00 00 00  0124 0124 0124 0124 0124", "01"},
      {"REGIST 01 01 00 00 2C  0124", "05"},                 // wait time needs four digits
      {"REGIST 01 02 00 00 F4  0124", "26"},                 // watching for an error answer
      {"REGIST 01 04 00 00 15 0900001F4006400007D0", "21"},  // return type 21
      {"REGIST 01 04 00 00 05 0486400000", "2A"},
      {"REGIST 01 04 00 00 05 09000006401F400007D0", "05"},  // start rate not below high rate
      {"REGIST 01 00 00 00  09001F401FC0000007D0", "05"},    // rates too close together
      {"REGIST 01 04 00 00 05", "04"},
      {"REGIST 01 05 00 00 19 0486400000 0486001F40", "2B"},
      {"REGIST 01 05 00 00 19 0900001F4006400007D0 0882001F4000002710", "2C"},
      {"REGIST 01 05 00 00 19 0900001F4006400007D0", "2C"},  // empty motion slot
      {"REGIST 01 05 00 00 0 0900001F4006400007D0 0486001F40", "2E"},
      {"DELETE 3F", "0B"},
      {"DELETE 00", "0B"},
      {"DELETE", "04"},
      {"VIEW 40", "0B"},
      {"RUN 3F", "0B"},
      {"RUN 09", "0B"},  // nothing registered there
  };
  for (const auto& c : cases) {
    Device d = InSet();
    EXPECT_EQ(Send(d, c.line), Err(c.line, c.code)) << c.line;
    EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {std::string("LAST ERROR : ") + c.code}))
        << c.line;
    EXPECT_EQ(Send(d, "VIEW 01"), Ok("VIEW 01", {"NO EVENT"})) << c.line;
  }
}

TEST(SimDevice, ConfigReadsAndWrites) {
  Device d = InSet();
  // Factory values.
  const char* factory[][2] = {{"00", "00"}, {"01", "00"}, {"02", "00"}, {"03", "00"},
                              {"04", "00"}, {"05", "00"}, {"06", ""},   {"07", "0001"}};
  for (auto& f : factory) {
    const std::string cmd = std::string("CONFIG ") + f[0];
    EXPECT_EQ(Send(d, cmd), Ok(cmd, {std::string("READ : ") + f[0] + "[" + f[1] + "]"}));
  }
  const char* writes[][3] = {
      {"00", "0C", "0C"},
      {"01", "FF", "FF"},
      {"02", "08", "08"},
      {"03", "0F", "0F"},
      {"04", "01", "01"},
      {"05", "01", "01"},
      {"07", "10C8", "10C8"},
      {"06", "0E00181F40271006400007D0000BB8", "00181F40271006400007D0000BB8"}};
  for (auto& w : writes) {
    const std::string put = std::string("CONFIG ") + w[0] + " " + w[1];
    const std::string get = std::string("CONFIG ") + w[0];
    EXPECT_EQ(Send(d, put), Ok(put));
    EXPECT_EQ(Send(d, get), Ok(get, {std::string("READ : ") + w[0] + "[" + w[2] + "]"}));
  }
  // A default initial setting of eight bytes or more reads as 27 characters or more.
  Send(d, "CONFIG 06 0900001F4006400007D0");
  EXPECT_EQ(Send(d, "CONFIG 06"), Ok("CONFIG 06", {"READ : 06[00001F4006400007D0]"}));
  EXPECT_EQ(Send(d, "CONFIG 06 00"), Ok("CONFIG 06 00"));
  EXPECT_EQ(Send(d, "CONFIG 06"), Ok("CONFIG 06", {"READ : 06[]"}));

  const char* bad[][2] = {
      {"CONFIG 00 3F", "0B"},
      {"CONFIG 01 01", "05"},
      {"CONFIG 02 10", "05"},
      {"CONFIG 04 02", "05"},
      {"CONFIG 07 10C", "05"},
      {"CONFIG 07 10CX", "06"},
      {"CONFIG 08", "05"},
      {"CONFIG 08 00", "05"},
      {"CONFIG 06 0486400000", "05"},            // not an initial setting
      {"CONFIG 06 0900001F40064000000F", "05"},  // 15 acceleration pulses
      {"CONFIG 06 0900001F400640", "12"},
      {"CONFIG 06 0900001F4006400007D", "0F"},
      {"CONFIG", "04"},
      {"CONFIG 00 00 00", "04"},
  };
  for (auto& b : bad) EXPECT_EQ(Send(d, b[0]), Err(b[0], b[1])) << b[0];
  EXPECT_EQ(d.settings().autoRunEvent, 0x0C);  // refused writes changed nothing
}

TEST(SimDevice, DirectControllerCommands) {
  Device d;
  d.SetInstant(true);
  EXPECT_EQ(Send(d, "0301FF"), Err("0301FF", "09"));  // not in DIRECT mode
  Send(d, "DIRECT");
  const char* cases[][2] = {
      {"0401FF", "17"},  {"0301F", "0F"},    {"0301FG", "06"},     {"03 01FF", "06"},
      {" 0301FF", "06"}, {"0302FF", "12"},   {"03", "12"},         {"0301", "12"},
      {"030199", "15"},  {"03020500", "16"}, {"0303820000", "20"}, {"03024201", ""},
      {"0301FF", ""},
  };
  for (auto& c : cases) {
    if (*c[1])
      EXPECT_EQ(Send(d, c[0]), Err(c[0], c[1])) << c[0];
    else
      EXPECT_EQ(Send(d, c[0]).substr(0, std::string(c[0]).size() + 6),
                std::string(c[0]) + "\r\nOK\r\n")
          << c[0];
  }
  // After the controller's own reset a move needs an initial setting first.
  EXPECT_EQ(Send(d, "030882001F4000002710"), Err("030882001F4000002710", "13"));
  EXPECT_EQ(Send(d, "030900001F4006400007D0"), Ok("030900001F4006400007D0"));
  EXPECT_EQ(Send(d, "030882001F4000002710"), Ok("030882001F4000002710"));
  EXPECT_EQ(Send(d, "03024200"), Ok("03024200", {"DATA : 00002710"}));
  EXPECT_EQ(Send(d, "030882401F4000000064"), Ok("030882401F4000000064"));  // CCW 100
  EXPECT_EQ(Send(d, "03024200"), Ok("03024200", {"DATA : 000026AC"}));
  EXPECT_EQ(Send(d, "03064300FFFFFF9C"), Ok("03064300FFFFFF9C"));
  EXPECT_EQ(Send(d, "03024200"), Ok("03024200", {"DATA : FFFFFF9C"}));
  EXPECT_EQ(Send(d, "03014D"), Ok("03014D", {"DATA : 0103"}));
  // A continuous run blocks positioning until it is stopped.
  EXPECT_EQ(Send(d, "030485400000"), Ok("030485400000"));
  EXPECT_EQ(Send(d, "03028440"), Err("03028440", "0C"));
  EXPECT_EQ(Send(d, "03028100"), Ok("03028100"));
  EXPECT_EQ(Send(d, "03028440"), Ok("03028440"));
  // Parameter errors: an enabled in-position check with range 0.
  EXPECT_EQ(Send(d, "030402800000"), Err("030402800000", "05"));
  auto entries = LogEntries(d);
  EXPECT_EQ(std::vector<std::string>(entries.end() - 4, entries.end()),
            (std::vector<std::string>{"1002", "11F0", "F026", "FF05"}));
  EXPECT_EQ(Send(d, "030486000000"), Ok("030486000000"));  // rate 0: the initial setting's rate
  Send(d, "03028000");
  // Initial setting whose start rate is not slower than its high rate.
  EXPECT_EQ(Send(d, "0309000006401F400007D0"), Err("0309000006401F400007D0", "05"));
  // Keywords still work in DIRECT mode; unknown words are refused.
  EXPECT_EQ(Send(d, "MODE"), Ok("MODE", {"MODE : DIRECT"}));
  EXPECT_EQ(Send(d, "TEST"), Ok("TEST", {"SELF TEST : OK"}));
  EXPECT_EQ(Send(d, "XYZ"), Err("XYZ", "07"));
}

TEST(SimDevice, RunWritesTheLog) {
  Device d = InSet();
  Send(d, "REGIST 01 00 08 02  0900001F4006400007D0 0882001F4000002710");
  Send(d, "REGIST 02 05 00 00 19 0900001F4006400007D0 0486001F40");
  EXPECT_EQ(Send(d, "RUN 01"), Ok("RUN 01"));
  // Event 1: the initial setting already in force is skipped (flag 8),
  // then event 2 follows as its continuation.
  const std::vector<std::string> want = {"8001", "2000", "E000", "1082", "4000", "8002",
                                         "2005", "1000", "1086", "1081", "4000"};
  EXPECT_EQ(LogEntries(d), want);
  EXPECT_EQ(d.controller().position, 10000);

  const std::string log = Send(d, "LOG");
  std::string want0 = "80012000E0001082400080022005100010861081400000000000000000000000";
  std::vector<std::string> lines = {"LOG DATA", want0.substr(0, 32), want0.substr(32, 32)};
  for (int i = 2; i < 16; ++i) lines.push_back(std::string(32, '0'));
  EXPECT_EQ(log, Ok("LOG", lines));

  // A failing command stops the event and is logged as an error.
  Send(d, "REGIST 03 00 02 00  0882001F4000002710");  // absolute move, origin unknown
  EXPECT_EQ(Send(d, "RUN 03"), Err("RUN 03", "2F"));
  auto entries = LogEntries(d);
  EXPECT_EQ(std::vector<std::string>(entries.end() - 4, entries.end()),
            (std::vector<std::string>{"8003", "2000", "1082", "FF2F"}));
}

TEST(SimDevice, LogKeepsTheNewest128Entries) {
  Device d = InSet();
  Send(d, "REGIST 01 00 00 00  0124");  // four entries per run
  for (int i = 0; i < 40; ++i) Send(d, "RUN 01");
  ASSERT_EQ(d.log().size(), 128u);
  const std::string log = Send(d, "LOG");
  EXPECT_EQ(log.substr(log.find("LOG DATA\r\n") + 10, 34), "80012000102440008001200010244000\r\n");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 19);
}

TEST(SimDevice, ControlledRunsThroughReturnAndJog) {
  Device d = InSet();
  Send(d, "REGIST 01 04 00 02 05 0900001F4006400007D0");  // return type 5, then event 2
  Send(d, "REGIST 02 00 02 00  0882001F40FFFFFF9C");      // absolute move to -100
  EXPECT_EQ(Send(d, "RUN 01"), Ok("RUN 01"));
  EXPECT_EQ(LogEntries(d), (std::vector<std::string>{"8001", "2004", "1000", "1011", "4000", "8002",
                                                     "2000", "1082", "4000"}));
  EXPECT_EQ(d.controller().position, -100);
  // A chain that loops stops after one round.
  Send(d, "REGIST 03 00 00 04  0124");
  Send(d, "REGIST 04 00 00 03  0124");
  EXPECT_EQ(Send(d, "RUN 03"), Ok("RUN 03"));
}

TEST(SimDevice, GetLastErrorLayout) {
  Device d = InSet();
  EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {"LAST ERROR : 00"}));
  Send(d, "VIEW 99");
  const std::string line2 = "LAST ERROR : 0B";  // the code at characters 14 and 15
  EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {line2}));
  // Successful commands leave it alone; a reboot keeps it.
  Send(d, "MODE");
  Send(d, "RESET");
  EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {line2}));
}

TEST(SimDevice, InitAndReset) {
  Device d = InSet();
  Send(d, "REGIST 01 00 00 00  0124");
  Send(d, "CONFIG 07 10C8");
  Send(d, "VIEW 40");
  orvosim::Reply reset = d.Command("RESET");
  EXPECT_EQ(reset.text, Ok("RESET"));
  EXPECT_EQ(reset.deafMs, 150);
  EXPECT_EQ(d.mode(), Mode::Normal);
  EXPECT_EQ(Send(d, ""), "\r\n\r\n> ");
  Send(d, "SET");
  EXPECT_EQ(Send(d, "VIEW 01"),
            Ok("VIEW 01", {"00 : 00 : 00 : 0000", "EVENT01 : 01/01 : 24"}));  // kept

  Device slow;
  EXPECT_GT(slow.Command("INIT").delayMs, 0);
  EXPECT_LE(slow.Command("INIT").delayMs, 1000);
  // INIT works in any mode and clears events, settings, log and error.
  Send(d, "NORMAL");
  EXPECT_EQ(Send(d, "INIT"), Ok("INIT"));
  EXPECT_EQ(d.mode(), Mode::Normal);
  Send(d, "SET");
  EXPECT_EQ(Send(d, "VIEW 01"), Ok("VIEW 01", {"NO EVENT"}));
  EXPECT_EQ(Send(d, "CONFIG 07"), Ok("CONFIG 07", {"READ : 07[0001]"}));
  EXPECT_TRUE(d.log().empty());
}

TEST(SimDevice, AutoRunAtPowerUp) {
  Device d = InSet();
  Send(d, "REGIST 05 00 00 00  0124");
  Send(d, "CONFIG 00 05");
  Send(d, "RESET");
  EXPECT_EQ(LogEntries(d), (std::vector<std::string>{"8005", "2000", "1024", "4000"}));
}

TEST(SimDevice, LineFraming) {
  Device d;
  // CR LF split across reads, lone CR and lone LF all end a line.
  auto r = d.Feed("MO");
  EXPECT_TRUE(r.empty());
  r = d.Feed("DE\r");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, Ok("MODE", {"MODE : NORMAL"}));
  r = d.Feed("\n\r\nSET\nMODE\r\n");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].text, "\r\n\r\n> ");
  EXPECT_EQ(r[1].text, Ok("SET"));
  EXPECT_EQ(r[2].text, Ok("MODE", {"MODE : SET"}));
  // An overlong line is refused as a whole.
  r = d.Feed(std::string(300, 'A') + "\r\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, Err(std::string(255, 'A'), "02"));
  EXPECT_EQ(d.Feed("\r\n")[0].text, "\r\n\r\n> ");
}

TEST(SimDevice, ForcedErrors) {
  Device d;
  d.ForceError("SET", 0x0D);
  d.ForceError("EMPTY", 0x0E);
  d.ForceError("HEX", 0x22);
  d.ForceError("INIT", 0x0D);
  // A failed initialisation names its code on a line the tool shows as it is.
  EXPECT_EQ(Send(d, "INIT"), Reply("INIT", "ERR 0D", {"INIT ERROR : 0D"}));
  EXPECT_EQ(Send(d, "SET"), Err("SET", "0D"));
  EXPECT_EQ(d.mode(), Mode::Normal);
  EXPECT_EQ(Send(d, ""), "\r\nERR 0E\r\n> ");
  Send(d, "DIRECT");
  EXPECT_EQ(Send(d, "0301FF"), Err("0301FF", "22"));
  EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {"LAST ERROR : 22"}));

  // One event only: the start of the line decides.
  Device e;
  e.ForceError("VIEW 1E", 0x0D);
  e.ForceError("VIEW", 0x0C);
  e.ForceError("VIEW 1", 0x0B);
  Send(e, "SET");
  EXPECT_EQ(Send(e, "VIEW 1E"), Err("VIEW 1E", "0D"));
  EXPECT_EQ(Send(e, "VIEW 1D"), Err("VIEW 1D", "0B"));
  EXPECT_EQ(Send(e, "VIEW 2D"), Err("VIEW 2D", "0C"));
}

TEST(SimDevice, StateSurvivesSaveAndLoad) {
  char dir[] = "/tmp/orvo-sim-test-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/state";
  {
    Device d = InSet();
    Send(d, "REGIST 01 01 08 02 012C  0900001F4006400007D0 0882001F40FFFFFFFF");
    Send(d, "REGIST 3E 05 00 00 19 0900001F4006400007D0 0486001F40");
    Send(d, "CONFIG 06 0900001F4006400007D0");
    Send(d, "CONFIG 07 10C8");
    Send(d, "RUN 3E");
    Send(d, "VIEW 00");
    EXPECT_TRUE(d.TakeChanged());
    std::string err;
    ASSERT_TRUE(d.Save(path, &err)) << err;
  }
  Device d;
  std::string err;
  ASSERT_TRUE(d.Load(path, &err)) << err;
  d.PowerOn();
  Send(d, "SET");
  EXPECT_EQ(Send(d, "VIEW 01"),
            Ok("VIEW 01", {"01 : 08 : 02 : 012C", "EVENT01 : 01/02 : 00001F4006400007D0",
                           "EVENT01 : 02/02 : 82001F40FFFFFFFF"}));
  EXPECT_EQ(Send(d, "VIEW 3E"),
            Ok("VIEW 3E", {"05 : 00 : 00 : 0000", "EVENT3E : 01/02 : 00001F4006400007D0",
                           "EVENT3E : 02/02 : 86001F40"}));
  EXPECT_EQ(Send(d, "CONFIG 07"), Ok("CONFIG 07", {"READ : 07[10C8]"}));
  EXPECT_EQ(Send(d, "CONFIG 06"), Ok("CONFIG 06", {"READ : 06[00001F4006400007D0]"}));
  EXPECT_EQ(LogEntries(d),
            (std::vector<std::string>{"803E", "2005", "1000", "1086", "1081", "4000"}));
  EXPECT_EQ(Send(d, "GETLASTERROR"), Ok("GETLASTERROR", {"LAST ERROR : 0B"}));

  // A damaged file is refused and leaves the device as it was.
  {
    std::ofstream f(path);
    f << "ORVO-7000 SIMULATOR STATE 1\nEVENT 01 09 00 00 0000 0000 0124\n";
  }
  EXPECT_FALSE(d.Load(path, &err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
  EXPECT_EQ(Send(d, "CONFIG 07"), Ok("CONFIG 07", {"READ : 07[10C8]"}));
  ::unlink(path.c_str());
  ::rmdir(dir);
}
