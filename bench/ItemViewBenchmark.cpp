// Scrolling a table costs the same per step whatever the length of the list:
// BM_TableScroll/20000 against its floor BM_TableScroll/200 in the same run
// (the ratio is printed at the end). BM_TableReload is the one layout pass
// over every row.
#include "bench/BenchTable.h"
#include "bench/WidgetBenchMain.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

class Row : public kivo::TableViewCell {
public:
    Row() : label(new QLabel(this)) { label->setGeometry(10, 0, 500, 44); }
    QLabel* label;
};

class Rows : public kivo::TableViewDataSource {
public:
    explicit Rows(int count) : count(count) {}
    int numberOfRowsInSection(kivo::TableView&, int) override { return count; }
    kivo::TableViewCell* cellForRowAtIndexPath(kivo::TableView& view, const kivo::IndexPath& path) override
    {
        auto* row = static_cast<Row*>(view.dequeueReusableCell("row", path));
        row->label->setText(QString::number(path.row()));
        return row;
    }
    int count;
};

// A table of `count` rows, shown 1024 x 704 points (the canvas below the bar).
struct ShownTable {
    explicit ShownTable(int count) : rows(count)
    {
        table.registerClass<Row>("row");
        table.setDataSource(&rows);
        table.resize(1024, 704);
        table.show();
    }
    Rows rows;
    kivo::TableView table;
};

void BM_TableScroll(benchmark::State& state)
{
    ShownTable shown(int(state.range(0)));
    kivo::TableView& table = shown.table;
    table.reloadData();
    const qreal limit = table.contentSize().height() - 704;
    qreal offset = 0;
    for (auto _ : state) {
        // A finger's step: a little under a row, wrapping at the end.
        offset += 37;
        if (offset > limit) {
            offset = 0;
        }
        table.setContentOffset(QPointF(0, offset));
        benchmark::DoNotOptimize(table.visibleCells().size());
    }
    state.counters["cells"] = double(table.findChildren<Row*>().size());
}
BENCHMARK(BM_TableScroll)->Arg(200)->Arg(20000);

void BM_TableReload(benchmark::State& state)
{
    ShownTable shown(int(state.range(0)));
    for (auto _ : state) {
        shown.table.reloadData();
    }
}
BENCHMARK(BM_TableReload)->Arg(200)->Arg(20000);

}  // namespace

int main(int argc, char** argv)
{
    return kivo::bench::runWidgetBenchmarks(argc, argv, {}, [](const kivo::bench::RunTimes& times) {
        const auto small = times.find("BM_TableScroll/200");
        const auto large = times.find("BM_TableScroll/20000");
        if (small != times.end() && large != times.end()) {
            std::printf("scroll step, 20000 rows against 200 rows: %.2f x\n", large->second / small->second);
            kivo::bench::addRow("table scroll step, 20,000 rows vs 200 rows", large->second / small->second, 2.0);
        }
    });
}
