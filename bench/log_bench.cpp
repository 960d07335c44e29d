// Analysis of a full operation log: sixteen log lines of eight entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "log/log_analysis.h"

namespace {

// A reply to "LOG" whose 128 entries use every kind of entry text.
std::string fullLogReply() {
    const std::vector<std::string> lines = {
        "80012000108010824000800220051085", "E0831181F0024000FF2F11E8800C2003",
        "1000100210034000800D2001FF0BE0FF", "11F711E1F017F02A3312400080052006",
        "80018002400040008003108810874000", "FF01FF17FF20FF2F11F011F211F911E0",
        "F000F001F002F003F004F005F010F011", "F015F016F018F019F01AF020F021F023",
        "F024F025F026F0278004200410844000", "0000000000000000800E1082E0824000",
        "80102000108011F44000801120011024", "20022003200420052006200780124000",
        "1040104110421043104D108010811082", "E083E084E085E086E087E088E0FFE000",
        "803E20061086FF0D11F84000803D4000", "00000000000000000000000000000000",
    };
    std::string reply = "LOG\r\nOK\r\nLOG 128\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        reply += lines[i];
        if (i + 1 < lines.size()) reply += "\r\n";
    }
    return reply;
}

// AnalyzeErrorLog over the sixteen log lines of a 19-line reply.
void BM_AnalyzeErrorLogFullReply(benchmark::State& state) {
    const std::vector<std::string> lines = lintor::SplitReply(fullLogReply());
    for (auto _ : state) {
        std::string text;
        for (std::size_t i = 3; i <= 18; ++i) text += lintor::AnalyzeErrorLog(lines[i]);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_AnalyzeErrorLogFullReply);

// The log window's whole text from the same reply: splitting, judging and analysis.
void BM_LogTextFromReply(benchmark::State& state) {
    const std::string reply = fullLogReply();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lintor::logTextFromReply(reply));
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_LogTextFromReply);

}  // namespace

BENCHMARK_MAIN();
