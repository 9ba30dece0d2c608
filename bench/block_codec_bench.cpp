// Throughput of the block codec's four steps on 10 MB of English-like text
// and 10 MB of random bytes, through the raw forms into buffers made once.
// BM_PackPlain is the LZRW1 loop written the straightforward C way (pointer
// table, byte compares, control word kept in memory order), measured on the
// same bytes as the yardstick for PackBlock; it checks that both agree.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec_sample.h"
#include "protocol/block_codec.h"

namespace {

constexpr size_t kSize = 10 << 20;

const std::string& Content(int kind) {
    static const std::string text = codec_sample::EnglishLike(kSize), random = codec_sample::RandomBytes(kSize);
    return kind == 0 ? text : random;
}

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// LZRW1 as it is usually written in C: one pointer per hash entry, the
// three-byte test and the match extension byte by byte, 16 items per pass
// while 256 input bytes remain, one item per pass after that.
size_t PlainPack(const uint8_t* src, size_t len, uint8_t* dst) {
    const uint8_t* hash[4096];
    for (auto& h : hash) h = nullptr;
    const uint8_t* p_src = src;
    const uint8_t* const p_src_post = src + len;
    const uint8_t* const p_src_max1 = len >= 16 ? p_src_post - 16 : src;
    const uint8_t* const p_src_max16 = len >= 256 ? p_src_post - 256 : nullptr;
    uint8_t* p_dst = dst + 4;
    uint8_t* const p_dst_post = dst + len;
    uint8_t* p_control = p_dst;
    p_dst += 2;
    unsigned control = 0, control_bits = 0;
    dst[0] = 0;
    dst[1] = dst[2] = dst[3] = 0;
    if (len <= 16) goto overrun;
    for (;;) {
        if (p_dst > p_dst_post) goto overrun;
        unsigned unroll = 16;
        if (p_src_max16 == nullptr || p_src > p_src_max16) {
            unroll = 1;
            if (p_src > p_src_max1) {
                if (p_src == p_src_post) break;
                *p_dst++ = *p_src++;
                control >>= 1;
                control_bits++;
                goto next;
            }
        }
        do {
            const unsigned index = ((40543u * ((((unsigned{p_src[0]} << 4) ^ p_src[1]) << 4) ^ p_src[2])) >> 4) & 0xFFF;
            const uint8_t* p = hash[index];
            hash[index] = p_src;
            const size_t offset = p ? static_cast<size_t>(p_src - p) : 0;
            if (p == nullptr || offset == 0 || offset > 4095 || p[0] != p_src[0] || p[1] != p_src[1] ||
                p[2] != p_src[2]) {
                *p_dst++ = *p_src++;
                control >>= 1;
                control_bits++;
            } else {
                size_t n = 3;
                while (n < 16 && p[n] == p_src[n]) ++n;
                *p_dst++ = static_cast<uint8_t>(((offset & 0xF00) >> 4) + (n - 1));
                *p_dst++ = static_cast<uint8_t>(offset & 0xFF);
                p_src += n;
                control = (control >> 1) | 0x8000;
                control_bits++;
            }
        } while (--unroll);
    next:
        if (control_bits == 16) {
            p_control[0] = static_cast<uint8_t>(control);
            p_control[1] = static_cast<uint8_t>(control >> 8);
            p_control = p_dst;
            p_dst += 2;
            control = control_bits = 0;
        }
    }
    control >>= 16 - control_bits;
    p_control[0] = static_cast<uint8_t>(control);
    p_control[1] = static_cast<uint8_t>(control >> 8);
    if (p_control == p_dst - 2) p_dst -= 2;
    return static_cast<size_t>(p_dst - dst);
overrun:
    dst[0] = 1;
    if (len) std::memcpy(dst + 4, src, len);
    return len + 4;
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "english-like text" : "random bytes");
}

void BM_Pack(benchmark::State& state) {
    const std::string& content = Content(static_cast<int>(state.range(0)));
    std::vector<uint8_t> packed(PackedCapacity(content.size()));
    size_t n = 0;
    for (auto _ : state) {
        n = PackBlock(Bytes(content), content.size(), packed.data());
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(content.size());
    Label(state);
}

void BM_PackPlain(benchmark::State& state) {
    const std::string& content = Content(static_cast<int>(state.range(0)));
    std::vector<uint8_t> packed(PackedCapacity(content.size()));
    size_t n = 0;
    for (auto _ : state) {
        n = PlainPack(Bytes(content), content.size(), packed.data());
        benchmark::DoNotOptimize(packed.data());
    }
    if (std::string(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(n)) != PackBlock(content))
        state.SkipWithError("plain and fast packers differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(content.size());
    Label(state);
}

void BM_Unpack(benchmark::State& state) {
    const std::string& content = Content(static_cast<int>(state.range(0)));
    const std::string packed = PackBlock(content);
    std::vector<uint8_t> out(content.size());
    for (auto _ : state) {
        const CodecResult r = UnpackBlock(Bytes(packed), packed.size(), out.data(), out.size());
        benchmark::DoNotOptimize(r);
        if (!r.ok() || r.length != content.size()) state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
    Label(state);
}

// Encode and decode are measured in packed bytes, the binary side of the text.
void BM_Encode(benchmark::State& state) {
    const std::string packed = PackBlock(Content(static_cast<int>(state.range(0))));
    std::string text(EncodedTextLength(packed.size()) + 1, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeText(text.data(), Bytes(packed), packed.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packed.size()));
    Label(state);
}

void BM_Decode(benchmark::State& state) {
    const std::string packed = PackBlock(Content(static_cast<int>(state.range(0))));
    const std::string text = EncodeText(packed);
    std::vector<uint8_t> out(text.size());
    for (auto _ : state) {
        const CodecResult r = DecodeText(text, out.data(), out.size());
        benchmark::DoNotOptimize(r);
        if (!r.ok() || r.length != packed.size()) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packed.size()));
    Label(state);
}

}  // namespace

BENCHMARK(BM_Pack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
