// The users' live trading accounts as the operator's service keeps them:
// accounts ("products"), their trades, statistics and return curve, albums of
// trades, trade notes and the user's service orders. The demo user has two
// accounts with generated trades; any user can bind more from the web page.
#pragma once

#include <json/json.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "MarketClock.h"
#include "TradeGenerator.h"

namespace wqsim {

class AccountBook {
public:
    AccountBook(MarketModel& model, const MarketClock& clock, uint64_t seed, int demoUserId);

    Json::Value ProductList(int userId);
    bool Owns(int userId, const std::string& pid);
    Json::Value Summary(const std::string& pid);
    std::string TradeListText(const std::string& pid);
    Json::Value AlbumList(const std::string& pid);
    bool AlbumDetail(int userId, int albumId, Json::Value* out);
    bool DeleteAlbum(int userId, int albumId);
    Json::Value NoteList(const std::string& pid);
    // Every note the service holds, of every user: the control route's view.
    Json::Value AllNotes();
    int AddNote(int userId, int64_t tradeId, const std::string& content);
    bool DeleteNote(int userId, int noteId);
    std::string BindProduct(int userId, const std::string& name, const std::string& broker);
    Json::Value Orders(int userId);

    // The base64 note text the annotation views store, with the members they read.
    static std::string NoteContent(int stars, const std::string& text, int64_t time);

private:
    struct Album {
        int id = 0;
        std::string name;
        std::vector<int64_t> tradeIds;
    };
    struct Product {
        std::string id;
        int userId = 0;
        std::string name;
        std::string broker;
        bool main = false;
        uint64_t seed = 0;
        bool generated = false;
        std::vector<TradeRecord> trades;
        std::vector<Album> albums;
    };
    struct Note {
        int64_t tradeId = 0;
        int userId = 0;
        std::string content;
    };

    Product* Find(const std::string& pid);
    Product& AddProduct(int userId, const std::string& name, const std::string& broker, bool main);
    void Generate(Product& p);
    int LastCompletedDay() const;

    MarketModel& model_;
    const MarketClock& clock_;
    uint64_t seed_;
    int demoUserId_;
    std::mutex mutex_;
    bool demoCreated_ = false;
    int nextProduct_ = 3001;
    int nextNote_ = 5001;
    std::vector<Product> products_;
    std::map<int, Note> notes_;
};

}  // namespace wqsim
