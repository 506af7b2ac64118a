/*
 * Answers the search-all request. The payload is parsed, and an unparsable request, or one whose
 * text is empty, too long or not whole GBK text, gets an Invalid page. Otherwise the index is
 * searched with a filter built from the user's level, and the result is sent as the one answer.
 */
#include "handlers/SearchHandler.h"

#include "handlers/ServerContext.h"
#include "net/Router.h"
#include "net/Session.h"
#include "text/GbkValidity.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"

namespace korvane::server {

SearchHandler::SearchHandler(ServerContext& context) : m_context(context), m_index(context.db) {}

void SearchHandler::install(Router& router)
{
    // Without the extensions the request code is not routed at all.
    if (!m_context.options.extensions)
        return;
    router.add(code::kSearchAll, Access::LoggedIn, [this](Session& s, QByteArrayView p) { find(s, p); });
}

void SearchHandler::find(Session& session, QByteArrayView payload)
{
    const std::optional<search::Request> request = search::ParseRequest(payload);
    // The tag and offset are echoed whenever the request parsed, even when it is then judged
    // invalid, so the client can match the answer to its request.
    search::Page page;
    if (request) {
        page.tag = request->tag;
        page.offset = request->offset;
    }
    if (!request || request->text.isEmpty() || request->text.size() > search::kMaxTextBytes
        || !gbk::IsWholeText(request->text)) {
        page.status = search::Status::Invalid;
        session.send(code::kSearchAll, search::MakeAnswer(page));
        return;
    }
    // The level is captured once, and each node is checked with MayBrowse as the index walks the
    // tree.
    const int level = session.user()->level;
    SearchIndex::Result result =
        m_index.find(request->text, [level](int node) { return MayBrowse(level, node); }, request->offset);
    page.found = result.found;
    page.capped = result.capped;
    page.hits = std::move(result.hits);
    session.send(code::kSearchAll, search::MakeAnswer(page));
}

} // namespace korvane::server
