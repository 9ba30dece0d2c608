// Loopback throughput of the event-driven socket, both ends on one event loop,
// the sender pacing itself on OnDataSent as the FTP upload does.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <csignal>
#include <memory>
#include <string>

#include "net/tw_socket.h"

namespace {

void BM_LoopbackTransfer(benchmark::State& state) {
    const size_t total = 256u << 20;
    const size_t piece = static_cast<size_t>(state.range(0));
    const std::string chunk(piece, 'x');
    for (auto _ : state) {
        TListenSocket listener;
        if (!listener.Listen("127.0.0.1")) return state.SkipWithError("listen failed");
        std::unique_ptr<TWSocket> receiver;
        size_t received = 0;
        bool done = false;
        std::string buffer(64 << 10, '\0');
        listener.OnSessionAvailable = [&](TListenSocket* l) {
            receiver = std::make_unique<TWSocket>();
            receiver->OnDataAvailable = [&](TWSocket* s, int) {
                int got;
                while ((got = s->Receive(buffer.data(), static_cast<int>(buffer.size()))) > 0)
                    received += static_cast<size_t>(got);
            };
            receiver->OnSessionClosed = [&](TWSocket*, int) { done = true; };
            receiver->Dup(l->Accept());
        };
        TWSocket sender;
        size_t sent = 0;
        auto next = [&](TWSocket* s) {
            if (sent >= total) return s->CloseGracefully();
            s->Send(chunk.data(), static_cast<int>(piece));
            sent += piece;
        };
        sender.OnSessionConnected = [&](TWSocket* s, int) { next(s); };
        sender.OnDataSent = [&](TWSocket* s, int) { next(s); };
        sender.Addr = "127.0.0.1";
        sender.Port = std::to_string(listener.LocalPort());
        sender.Connect();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (received != total) state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_LoopbackTransfer)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
