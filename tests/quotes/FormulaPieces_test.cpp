// The indicator engine over random bars: however the bars come (in pieces
// whose last bar is still forming, cut back, refilled), every item it hands
// over is bit for bit that of one calculation over all the bars at once; and
// those items are the ones the engine computed when it held every bar and
// every intermediate series whole (a digest of them taken then).
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/MappedMemory.h"
#include "quotes/FormulaCatalogue.h"
#include "tests/common/TestProgramDir.h"
#include "tests/quotes/FormulaFixture.h"

namespace {

const char* const kNames[] = {"MA",  "EMA", "VOL", "MACD", "DMI", "DMA", "WR",  "CR", "VR",
                              "ASI", "KDJ", "RSI", "CCI",  "ROC", "MTM", "PSY", "ATR"};

// Daily bars of a random walk, with a flat and silent stretch and a gap.
std::vector<DC_KData> RandomBars(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<DC_KData> bars;
    double price = 2000 + 3000 * unit(rng);
    for (int i = 0; i < count; ++i) {
        DC_KData bar;
        bar.Time = 1000000000 + static_cast<std::int64_t>(i) * 86400;
        const bool flat = i % 997 > 980;
        if (i % 1499 == 700)
            price *= 1.08;  // a gap
        bar.Open = static_cast<float>(price);
        if (!flat)
            price = std::max(50.0, price + (unit(rng) - 0.5) * 40);
        bar.Close = static_cast<float>(price);
        bar.High = flat ? bar.Close : std::max(bar.Open, bar.Close) + static_cast<float>(unit(rng) * 15);
        bar.Low = flat ? bar.Close : std::min(bar.Open, bar.Close) - static_cast<float>(unit(rng) * 15);
        bar.Volume = flat ? 0 : 1000 + static_cast<int>(unit(rng) * 90000);
        bar.OpenInterest = 50000 + static_cast<int>(unit(rng) * 3000);
        bars.push_back(bar);
    }
    return bars;
}

FormulaParamList DefaultParams(const char* name)
{
    FormulaInfo* info = FormulaCatalogue::Instance().Find(name);
    return info ? info->Params : FormulaParamList();
}

// As many parameters as the defaults, each a random window (some long).
FormulaParamList RandomParams(const char* name, std::mt19937& rng)
{
    FormulaParamList params = DefaultParams(name);
    std::uniform_int_distribution<int> window(1, 40), longWindow(41, 400), pick(0, 9);
    for (int k = 0; k < params.Count(); ++k)
        params[k].Value = pick(rng) == 0 ? longWindow(rng) : window(rng);
    return params;
}

std::unique_ptr<CFormula> Make(const char* name, const FormulaParamList& params)
{
    std::unique_ptr<CFormula> formula(FormulaFactory(name));
    formula->Params = params;
    return formula;
}

template <class T>
void Mix(std::uint64_t& hash, const T& value)
{
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
}

// Every line's name, kind and items, bit for bit.
std::uint64_t Digest(const quotes::SeriesGroup& group, std::uint64_t hash = 14695981039346656037ull)
{
    for (const auto& line : group.Lines) {
        for (char c : line->Name)
            Mix(hash, c);
        Mix(hash, line->Kind);
        Mix(hash, line->Values.size());
        for (std::size_t k = 0; k < line->Values.size(); ++k) {
            Mix(hash, line->Values[k]);
            Mix(hash, line->Value2At(k));
            Mix(hash, line->ColourAt(k));
            Mix(hash, line->FlagAt(k));
        }
    }
    return hash;
}

// What of a and b differs, bit for bit; empty when nothing does.
std::string FirstDifference(const quotes::SeriesGroup& a, const quotes::SeriesGroup& b)
{
    if (a.Lines.size() != b.Lines.size())
        return "line count " + std::to_string(a.Lines.size()) + " against " + std::to_string(b.Lines.size());
    for (std::size_t l = 0; l < a.Lines.size(); ++l) {
        const auto& x = *a.Lines[l];
        const auto& y = *b.Lines[l];
        if (x.Name != y.Name || x.Values.size() != y.Values.size())
            return x.Name + ": name or length";
        for (std::size_t k = 0; k < x.Values.size(); ++k) {
            const double v[2] = {x.Values[k], x.Value2At(k)};
            const double w[2] = {y.Values[k], y.Value2At(k)};
            if (std::memcmp(v, w, sizeof v) != 0 || x.ColourAt(k) != y.ColourAt(k) || x.FlagAt(k) != y.FlagAt(k))
                return x.Name + " bar " + std::to_string(k) + ": " + std::to_string(v[0]) + " against " +
                       std::to_string(w[0]);
        }
    }
    return {};
}

quotes::SeriesGroup WholeResult(const char* name, const FormulaParamList& params, const std::vector<DC_KData>& bars)
{
    auto formula = Make(name, params);
    formula->SetBars(bars.data(), static_cast<unsigned>(bars.size()), 0);
    formula->Calc();
    quotes::SeriesGroup result;
    formula->GetResult(&result);
    return result;
}

TEST(FormulaPieces, ItemsAreThoseOfTheEngineThatKeptEverySeriesWhole)
{
    TestProgramDir programDir;  // the catalogue reads the user's parameters from here
    const std::vector<DC_KData> bars = RandomBars(29, 5000);
    std::mt19937 rng(2029);
    std::uint64_t defaults = 14695981039346656037ull, random = defaults;
    for (const char* name : kNames) {
        defaults = Digest(WholeResult(name, DefaultParams(name), bars), defaults);
        random = Digest(WholeResult(name, RandomParams(name, rng), bars), random);
    }
    // Taken from the engine that held all the bars and series of each formula.
    EXPECT_EQ(defaults, 6010773753336889324ull);
    EXPECT_EQ(random, 13191604978493339703ull);
}

TEST(FormulaPieces, BarsInPiecesGiveTheItemsOfOneCalculationOverAll)
{
    TestProgramDir programDir;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const std::vector<DC_KData> bars = RandomBars(seed, 3000);
        const int total = static_cast<int>(bars.size());
        std::vector<FormulaParamList> params;
        std::vector<std::unique_ptr<CFormula>> pieces;
        std::vector<quotes::SeriesGroup> handed(std::size(kNames));
        for (const char* name : kNames) {
            params.push_back(seed % 2 ? DefaultParams(name) : RandomParams(name, rng));
            pieces.push_back(Make(name, params.back()));
        }
        // Every formula of the chart takes each piece in turn, on one thread.
        std::uniform_int_distribution<int> step(1, 400), oneIn(0, 5), depth(1, 600);
        std::vector<DC_KData> shown;
        int count = 0;
        while (count < total) {
            const int action = oneIn(rng);
            if (action == 0 && count > 1) {
                // Cut back, sometimes below the longest window.
                count = std::max(1, count - depth(rng));
                const bool recompute = oneIn(rng) < 3;
                for (std::size_t f = 0; f < pieces.size(); ++f) {
                    pieces[f]->SetCount(static_cast<unsigned>(count));
                    pieces[f]->GetResult(&handed[f]);
                    if (recompute) {
                        // The new last bar again, before any bar comes.
                        pieces[f]->Calc();
                        pieces[f]->GetResult(&handed[f]);
                    }
                }
            } else {
                count = std::min(total, count + (action == 1 ? 1 : step(rng)));
            }
            shown.assign(bars.begin(), bars.begin() + count);
            if (count < total) {
                // The last bar is still forming.
                DC_KData& last = shown.back();
                last.Close = last.Open + (last.Close - last.Open) * 0.5f;
                last.High = std::max(last.Open, last.Close);
                last.Low = std::min(last.Open, last.Close);
                last.Volume /= 3;
            }
            for (std::size_t f = 0; f < pieces.size(); ++f) {
                pieces[f]->SetBars(shown.data(), static_cast<unsigned>(count), 0);
                pieces[f]->Calc();
                pieces[f]->GetResult(&handed[f]);
            }
        }
        for (std::size_t f = 0; f < pieces.size(); ++f) {
            SCOPED_TRACE(kNames[f]);
            const quotes::SeriesGroup whole = WholeResult(kNames[f], params[f], bars);
            EXPECT_EQ(FirstDifference(handed[f], whole), "");
        }
    }
}

// Columns of 70,000 bars (flags and colours too) lie on huge pages; a
// recomputation after the first results went (freed on another thread, as a
// chart's are) runs, its bars in pieces and cut back, on blocks a former owner
// left full of other bytes: no item may read what it did not write (the first
// bar rises, so the volume's flags start with zeros). Each bar's items depend
// on the bars up to it only: the first 5,000 of the fresh results are those of
// the 5,000 bars alone, computed in heap blocks as the tests above check.
TEST(FormulaPieces, ItemsOnReusedHugePagesAreThoseOnFreshMemory)
{
    TestProgramDir programDir;
    constexpr std::size_t kBars = 70000;
    const std::vector<DC_KData> bars = RandomBars(1, kBars);
    ASSERT_GT(bars[0].Close, bars[0].Open);
    const std::vector<DC_KData> head(bars.begin(), bars.begin() + 5000);
    const std::size_t inUse = HugePageBlocksInUse();
    std::vector<quotes::SeriesGroup> fresh;
    for (const char* name : kNames)
        fresh.push_back(WholeResult(name, DefaultParams(name), bars));
    ASSERT_GT(HugePageBlocksInUse() - inUse, 40 * kBars * sizeof(double)) << "the columns are on huge pages";

    std::vector<std::uint64_t> digests;
    for (std::size_t f = 0; f < fresh.size(); ++f) {
        SCOPED_TRACE(kNames[f]);
        digests.push_back(Digest(fresh[f]));
        quotes::SeriesGroup prefix = fresh[f];
        for (auto& line : prefix.Lines)
            line->Resize(head.size());
        EXPECT_EQ(FirstDifference(prefix, WholeResult(kNames[f], DefaultParams(kNames[f]), head)), "");
    }
    std::thread([gone = std::move(fresh)]() mutable { gone.clear(); }).join();
    // Whatever blocks the results left, written over with a value no item has.
    {
        std::vector<HugePageVector<double>> soiled;
        while (HugePageBlocksInUse() < inUse + 64 * kBars * sizeof(double)) {
            soiled.emplace_back(kBars, -12345.678);
            std::memset(soiled.back().data(), 0xa5, kBars * sizeof(double));
        }
    }
    for (std::size_t f = 0; f < std::size(kNames); ++f) {
        SCOPED_TRACE(kNames[f]);
        auto formula = Make(kNames[f], DefaultParams(kNames[f]));
        quotes::SeriesGroup handed;
        formula->SetBars(bars.data(), 66000, 0);
        formula->Calc();
        formula->GetResult(&handed);
        formula->SetCount(65000);
        formula->GetResult(&handed);
        formula->SetBars(bars.data(), static_cast<unsigned>(bars.size()), 0);
        formula->Calc();
        formula->GetResult(&handed);
        EXPECT_EQ(Digest(handed), digests[f]);
    }
}

}  // namespace
