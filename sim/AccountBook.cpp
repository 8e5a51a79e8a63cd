/*
 * Serves a simulated account service: per-user products, each with generated trades, two albums
 * and notes, returned as JSON. Products come from the demo user's first ProductList or from
 * BindProduct. Find generates a product's trades, albums and, for a main product, notes the first
 * time the product is looked up, from the book seed and the product id. The queries that touch
 * products or notes take mutex_ first.
 */
#include "AccountBook.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "CstTime.h"
#include "JsonText.h"
#include "SeededHash.h"
#include "TextCodec.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

// Base of every return, drawdown and risk ratio in Summary.
constexpr double kInitialEquity = 300000.0;
// The loop in Generate steps back 59 times from lastDay, so the plan spans 60 trading days
// including lastDay.
constexpr int kHistoryTradingDays = 60;

std::string DayEnd(int ymd) { return FormatCst(YmdToEpoch(ymd, 150000)); }

}  // namespace

AccountBook::AccountBook(MarketModel& model, const MarketClock& clock, uint64_t seed, int demoUserId)
    : model_(model), clock_(clock), seed_(seed), demoUserId_(demoUserId) {}

// Today's trading day never counts: a trading day gives the one before it, and a non-trading day
// gives the trading day before the next trading day.
int AccountBook::LastCompletedDay() const {
    return TradingCalendar::PrevTradingDay(TradingCalendar::OnOrAfter(YmdOf(clock_.Now())));
}

AccountBook::Product& AccountBook::AddProduct(int userId, const std::string& name, const std::string& broker,
                                              bool main) {
    Product p;
    p.id = std::to_string(nextProduct_++);
    p.userId = userId;
    p.name = name;
    p.broker = broker;
    p.main = main;
    // The seed depends only on the book seed and the numeric id, so the same book seed reproduces
    // the same products.
    p.seed = HashOf(seed_, static_cast<uint64_t>(std::stoi(p.id)));
    products_.push_back(p);
    // The reference points into products_ and holds only until the next AddProduct.
    return products_.back();
}

// Does not lock: callers hold mutex_. The returned pointer into products_ holds only while no
// product is added.
AccountBook::Product* AccountBook::Find(const std::string& pid) {
    for (Product& p : products_) {
        if (p.id == pid) {
            if (!p.generated) Generate(p);
            return &p;
        }
    }
    return nullptr;
}

void AccountBook::Generate(Product& p) {
    static const std::vector<std::vector<std::string>> kStyles = {
        {"RB", "I", "HC", "J"}, {"CU", "AU", "AG", "NI"}, {"M", "Y", "P", "SR", "CF"}, {"TA", "MA", "PP", "IF"}};
    TradeGenerator generator(model_);
    TradePlan plan;
    plan.seed = p.seed;
    plan.lastDay = LastCompletedDay();
    plan.firstDay = plan.lastDay;
    for (int i = 1; i < kHistoryTradingDays; ++i) plan.firstDay = TradingCalendar::PrevTradingDay(plan.firstDay);
    // The seed modulo 4 picks one of the four breed lists.
    plan.breeds = kStyles[p.seed % kStyles.size()];
    plan.roundTripsPerDay = 1.2;
    // Trade ids start at id times 10000: product 3 starts at 30000.
    plan.firstId = std::stoll(p.id) * 10000;
    p.trades = generator.Generate(plan);
    p.generated = true;

    // Album ids are id times 10 plus 1 and plus 2: product 3 has albums 31 and 32, which
    // AlbumDetail and DeleteAlbum search for.
    const int base = std::stoi(p.id) * 10;
    Album picked{base + 1, "精选交易", {}};
    Album losses{base + 2, "止损记录", {}};
    for (size_t i = 0; i < p.trades.size(); ++i) {
        // The first album takes every fourth trade (indexes 0, 4, 8 and on); the second takes
        // closing trades with a negative close profit.
        if (i % 4 == 0) picked.tradeIds.push_back(p.trades[i].id);
        if (!p.trades[i].open && p.trades[i].closeProfit < 0) losses.tradeIds.push_back(p.trades[i].id);
    }
    p.albums = {picked, losses};

    // Walks from the last trade backwards and notes at most three closing trades, each stamped 600
    // seconds after its trade; the note ids come from the counter AddNote also uses.
    if (p.main) {
        int added = 0;
        for (auto it = p.trades.rbegin(); it != p.trades.rend() && added < 3; ++it) {
            if (it->open) continue;
            const std::string text = it->closeProfit >= 0 ? "按计划止盈，执行到位" : "跌破支撑位，止损离场";
            notes_[nextNote_++] = Note{it->id, p.userId, NoteContent(6, text, it->timeMs / 1000 + 600)};
            ++added;
        }
    }
}

Json::Value AccountBook::ProductList(int userId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Created only on the demo user's first list; the first product is the main one.
    if (userId == demoUserId_ && !demoCreated_) {
        demoCreated_ = true;
        AddProduct(userId, "稳健一号", "模拟期货", true);
        AddProduct(userId, "进取二号", "模拟期货", false);
    }
    Json::Value list(Json::arrayValue);
    for (const Product& p : products_) {
        if (p.userId != userId) continue;
        Json::Value e;
        e["ISMAIN"] = p.main ? "1" : "0";
        e["NAME"] = p.name;
        e["PRODUCTTYPE"] = "1";
        e["UID"] = std::to_string(userId);
        e["PRODUCTDESC"] = p.broker + "实盘账户";
        e["DATASOURCE"] = "实盘";
        e["TRADETYPE"] = "期货";
        e["ID"] = p.id;
        // Every product shows the end of the last completed day, whatever its trades.
        e["UPDATETIME"] = DayEnd(LastCompletedDay());
        list.append(e);
    }
    Json::Value data;
    data["productList"] = list;
    return data;
}

// Does not generate; an unknown pid gives false.
bool AccountBook::Owns(int userId, const std::string& pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Product& p : products_) {
        if (p.id == pid) return p.userId == userId;
    }
    return false;
}

Json::Value AccountBook::Summary(const std::string& pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Product* p = Find(pid);
    Json::Value data;
    if (!p) return data;
    // Ordered by day, so the curve comes out in day order.
    std::map<int, double> dayNet;
    double fees = 0, wins = 0, losses = 0, winSum = 0, lossSum = 0, risk = 0;
    int lots = 0;
    for (const TradeRecord& t : p->trades) {
        fees += t.fee;
        lots += t.volume;
        // The fee comes off every trade, opening ones included.
        dayNet[t.tradingDay] += t.closeProfit - t.fee;
        if (t.open) {
            // The margin of each opening trade as a share of the initial equity, summed; later
            // divided by the number of days with any trade.
            risk += t.price * t.breed->unit * t.volume * t.breed->margin / kInitialEquity;
        } else if (t.closeProfit > 0) {
            ++wins;
            winSum += t.closeProfit;
        } else if (t.closeProfit < 0) {
            ++losses;
            lossSum -= t.closeProfit;
        }
    }
    Json::Value curve(Json::arrayValue);
    // The peak starts at the initial equity: day nets of +30000 then -60000 give a peak of 330000
    // and a drawdown of 60000/330000, about 0.18.
    double cum = 0, peak = kInitialEquity, drawdown = 0;
    int winDays = 0, lossDays = 0;
    for (const auto& [day, net] : dayNet) {
        cum += net;
        winDays += net > 0;
        lossDays += net < 0;
        peak = std::max(peak, kInitialEquity + cum);
        drawdown = std::max(drawdown, (peak - kInitialEquity - cum) / peak);
        Json::Value point;
        point["ljsyl"] = cum / kInitialEquity;
        point["tradedate"] = DayEnd(day);
        curve.append(point);
    }
    Json::Value s;
    s["ljsyl"] = cum / kInitialEquity;
    s["ljjlr"] = cum;
    s["drqy"] = kInitialEquity + cum;
    s["ljsxf"] = fees;
    s["ljtjts"] = static_cast<int>(dayNet.size());
    s["ljylts"] = winDays;
    s["ljksts"] = lossDays;
    // No closed winning or losing trade gives 0.
    s["ljsl"] = wins + losses > 0 ? wins / (wins + losses) : 0.0;
    // Average win over average loss, needing at least one of each: wins of 4000 in two trades
    // against one loss of 1000 give 2.
    s["ljykb"] = wins > 0 && losses > 0 ? (winSum / wins) / (lossSum / losses) : 0.0;
    s["zdhc"] = drawdown;
    s["ljzpcss"] = lots;
    s["rpjfxd"] = dayNet.empty() ? 0.0 : risk / static_cast<double>(dayNet.size());
    // The last day with a trade, or the last completed day when the product has none.
    s["tradedate"] = DayEnd(dayNet.empty() ? LastCompletedDay() : dayNet.rbegin()->first);
    data["sumary"] = s;
    data["ljsylList"] = curve;
    return data;
}

std::string AccountBook::TradeListText(const std::string& pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Product* p = Find(pid);
    Json::Value list(Json::arrayValue);
    if (p) {
        // An unknown pid gives the text of an empty array.
        for (const TradeRecord& t : p->trades) list.append(TradeGenerator::Line(t, true));
    }
    return JsonText::Write(list);
}

Json::Value AccountBook::AlbumList(const std::string& pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value list(Json::arrayValue);
    if (const Product* p = Find(pid)) {
        for (const Album& a : p->albums) {
            Json::Value e;
            e["id"] = a.id;
            e["name"] = a.name;
            list.append(e);
        }
    }
    return list;
}

// Searches only the user's products, and only those already generated: albums are filled in
// Generate. The output is reset to an empty array even when false is returned.
bool AccountBook::AlbumDetail(int userId, int albumId, Json::Value* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    *out = Json::Value(Json::arrayValue);
    for (Product& p : products_) {
        if (p.userId != userId) continue;
        for (const Album& a : p.albums) {
            if (a.id != albumId) continue;
            for (int64_t id : a.tradeIds) {
                Json::Value e;
                e["contractid"] = static_cast<Json::Int64>(id);
                out->append(e);
            }
            return true;
        }
    }
    return false;
}

bool AccountBook::DeleteAlbum(int userId, int albumId) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Product& p : products_) {
        if (p.userId != userId) continue;
        auto it = std::find_if(p.albums.begin(), p.albums.end(), [&](const Album& a) { return a.id == albumId; });
        if (it != p.albums.end()) {
            // A deleted album does not come back: Generate runs only once per product.
            p.albums.erase(it);
            return true;
        }
    }
    return false;
}

Json::Value AccountBook::NoteList(const std::string& pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value list(Json::arrayValue);
    const Product* p = Find(pid);
    if (p) {
        std::set<int64_t> ids;
        for (const TradeRecord& t : p->trades) ids.insert(t.id);
        for (const auto& [id, note] : notes_) {
            // A note shows under any product that holds its trade id, whoever added it; total is
            // the count listed.
            if (!ids.count(note.tradeId)) continue;
            Json::Value e;
            e["contractid"] = std::to_string(note.tradeId);
            e["id"] = id;
            e["content"] = note.content;
            list.append(e);
        }
    }
    Json::Value data;
    data["list"] = list;
    data["total"] = list.size();
    return data;
}

Json::Value AccountBook::AllNotes() {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value list(Json::arrayValue);
    // Every user's notes, of every product.
    for (const auto& [id, note] : notes_) {
        Json::Value e;
        e["contractid"] = std::to_string(note.tradeId);
        e["id"] = id;
        e["content"] = note.content;
        list.append(e);
    }
    return list;
}

int AccountBook::AddNote(int userId, int64_t tradeId, const std::string& content) {
    // Refused before locking, with 0 and nothing stored; the trade id is not checked against any
    // product.
    if (tradeId <= 0 || content.empty()) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextNote_++;
    notes_[id] = Note{tradeId, userId, content};
    return id;
}

bool AccountBook::DeleteNote(int userId, int noteId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = notes_.find(noteId);
    // Only the user who owns the note can delete it.
    if (it == notes_.end() || it->second.userId != userId) return false;
    notes_.erase(it);
    return true;
}

std::string AccountBook::BindProduct(int userId, const std::string& name, const std::string& broker) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool hasMain = false;
    // A new product is main only when the user has no main product yet.
    for (const Product& p : products_) hasMain = hasMain || (p.userId == userId && p.main);
    return AddProduct(userId, name, broker, !hasMain).id;
}

// Takes no lock and stores nothing: each user gets two fixed orders, numbered user id then "0"
// then 1 or 2 (user 42 gives "4201" and "4202"), dated 30 and 60 days before the last completed
// day.
Json::Value AccountBook::Orders(int userId) {
    Json::Value list(Json::arrayValue);
    const int day = LastCompletedDay();
    const char* const kItems[] = {"实盘账户分析服务（季度）", "账单回放高级版（年度）"};
    for (int i = 0; i < 2; ++i) {
        Json::Value e;
        e["orderno"] = std::to_string(userId) + "0" + std::to_string(i + 1);
        e["name"] = kItems[i];
        e["amount"] = i == 0 ? 199.0 : 599.0;
        e["status"] = "已支付";
        e["time"] = FormatCst(YmdToEpoch(YmdAddDays(day, -30 * (i + 1)), 103000));
        list.append(e);
    }
    return list;
}

// Builds the note as JSON with the given stars, text and time in seconds, then encodes it.
std::string AccountBook::NoteContent(int stars, const std::string& text, int64_t time) {
    Json::Value detail;
    detail["txt"] = text;
    detail["color"] = 14737632;
    detail["fontsize"] = 100;
    detail["bold"] = false;
    detail["italic"] = false;
    Json::Value note;
    note["stars"] = stars;
    note["soundsec"] = 0;
    note["img"] = "blank";
    note["sound"] = "";
    note["datetime"] = FormatCst(time);
    note["detail"] = detail;
    // The client writes its notes in its own code page and reads them back the same way.
    return TextCodec::Base64Encode(TextCodec::Utf8ToGbk(JsonText::Write(note)));
}

}  // namespace wqsim
