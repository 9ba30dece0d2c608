// How fast the line reader takes a large data block in socket-sized reads.

#include <benchmark/benchmark.h>

#include <random>

#include "protocol/block_codec.h"
#include "session/line_reader.h"

namespace {

std::string BlockWire(size_t contentSize) {
    std::mt19937 rng(7);
    std::string content;
    const char* words[] = {"Artist", "Song", "Album", "NULL", "128", "2001", "mp3", "|"};
    while (content.size() < contentSize) content += words[rng() % 8];
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    return "210 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
           std::to_string(text.size()) + "\r\n" + text + "211 Data End\r\n";
}

void BM_LineReaderBlock(benchmark::State& state) {
    const std::string wire = BlockWire(static_cast<size_t>(state.range(0)));
    size_t delivered = 0;
    for (auto _ : state) {
        BlockReceiver block([](const std::string&) {});
        LineReader reader(
            block,
            [&](int code, const std::string& argument) {
                if (code == 210) block.begin(argument);
                if (code == 211)
                    if (auto data = block.finish()) delivered += data->size();
            },
            [](const std::string&) {});
        for (size_t i = 0; i < wire.size(); i += LineReader::kCapacity)
            reader.feed(std::string_view(wire).substr(i, LineReader::kCapacity));
    }
    benchmark::DoNotOptimize(delivered);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_LineReaderBlock)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
