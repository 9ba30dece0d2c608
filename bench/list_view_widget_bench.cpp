// The window's lists: what a progress tick of 50 downloads costs the
// transfer list when its columns widen to their texts (against a list that
// does not), and what a selection of several rows adds to inserting rows in
// a long list.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "components/list_view.h"
#include "gui/list_view_widget.h"

namespace {

std::vector<TListColumn> TransferColumns() {
    return {{"ID", 50}, {"Vartotojas", 100},   {"Mp3 byla", 200}, {"Dydis", 80}, {"Priimta", 120},
            {"%", 50},  {"Online Laikas", 80}, {"Greitis", 80},   {"Status", 80}};
}

void ProgressTicks(benchmark::State& state) {
    TListView model(TransferColumns());
    for (int i = 0; i < 50; ++i)
        model.Add(
            {std::to_string(i),
             {"jonas", "song" + std::to_string(i) + ".mp3", "3906 KB", "0", "0", "00:00:00", "0 Kb/s", "Connected"},
             5});
    ListViewWidget view(model, {.rowImages = true,
                                .multiSelect = true,
                                .widenToText = state.range(0) != 0,
                                .onColumnClick = nullptr,
                                .onDblClick = nullptr});
    view.resize(900, 400);
    view.show();
    QCoreApplication::processEvents();
    std::int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int row = 0; row < 50; ++row) {
            model.setSubItem(row, 3, std::to_string(tick * 17 % 4000) + " KB");
            model.setSubItem(row, 4, std::to_string(tick % 100));
            model.setSubItem(row, 6, std::to_string(tick % 1000) + ".25 KB/s");
        }
        QCoreApplication::processEvents();
        if (state.range(0) == 2) view.widenToText();  // what the timer does a few times a second
    }
    state.SetLabel(state.range(0) == 0   ? "fixed columns"
                   : state.range(0) == 1 ? "columns widen (the timer not yet run)"
                                         : "columns widen after every tick");
}
BENCHMARK(ProgressTicks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void InsertWithSelection(benchmark::State& state) {
    const int selected = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TListView list({{"A"}});
        for (int i = 0; i < 10000; ++i) list.Add({std::to_string(i), {}, 0});
        std::vector<int> rows;
        for (int i = 0; i < selected; ++i) rows.push_back(i * 40);
        if (!rows.empty()) list.setSelectedRows(rows, rows.front());
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) list.Insert(i * 7, {"new", {}, 0});
    }
    state.SetLabel("1000 inserts into 10000 rows, " + std::to_string(selected) + " selected");
}
BENCHMARK(InsertWithSelection)->Arg(0)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
