#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The payloads of "全搜", the search over every device a user may browse, shared by the client
// and the server. A request names the text and the first hit wanted; an answer repeats both, so
// that the client can tell which of its requests it answers, and carries one page of hits.
namespace korvane::search {

// At most this many hits are found for one text; the user is told when there were more.
inline constexpr int kCap = 1000;
// Hits in one answer.
inline constexpr int kPageSize = 100;
// The longest text the server searches for, in GBK bytes.
inline constexpr int kMaxTextBytes = 64;

// The largest request number.
inline constexpr int kMaxTag = 999999999;

struct Request
{
    int tag = 0;
    int offset = 0;
    QByteArray text;

    bool operator==(const Request&) const = default;
};

// One device found, with the unit it belongs to and that unit's department. A device kept on a
// department itself has that department as its unit and an empty department name.
struct Hit
{
    QByteArray deviceId;
    QByteArray number;
    QByteArray name;
    int unit = 0;
    QByteArray unitName;
    QByteArray departmentName;

    bool operator==(const Hit&) const = default;
};

enum class Status { Ok, Invalid };

struct Page
{
    int tag = 0;
    int offset = 0;
    Status status = Status::Ok;
    int found = 0;       // hits kept for this text, at most `cap`
    int cap = kCap;      // the server's cap
    bool capped = false; // more devices matched than `cap`
    QList<Hit> hits;     // the hits from `offset` on, at most kPageSize

    bool operator==(const Page&) const = default;
};

// "tag [&0&] offset [&0&] text", the text to the end of the payload.
QByteArray MakeRequest(const Request& request);
// Nothing when the tag is not a number from 0 to kMaxTag or the offset one from 0 to kCap.
std::optional<Request> ParseRequest(QByteArrayView payload);

// "tag [&0&] offset [&0&] status [&0&] found [&0&] cap [&0&] capped [&0&] lines", the lines to the
// end of the payload, one line a hit:
// deviceId \t number \t name \t unit \t unit name \t department name. Tabs and line ends in a
// field are sent as spaces.
QByteArray MakeAnswer(const Page& page);
// Nothing when the head does not read as an answer; a line that does not read as a hit is left
// out, and at most kPageSize lines are read.
std::optional<Page> ParseAnswer(QByteArrayView payload);

} // namespace korvane::search
