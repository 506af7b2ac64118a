/*
 * Maps code bytes to routes; adding a code again replaces its route, and an unknown code finds
 * null.
 */
#include "net/Router.h"

namespace korvane::server {

void Router::add(QByteArrayView code, Access access, Handler handler)
{
    m_routes.insert(code.toByteArray(), Route{access, std::move(handler)});
}

const Router::Route* Router::find(QByteArrayView code) const
{
    const auto it = m_routes.constFind(code.toByteArray());
    return it == m_routes.cend() ? nullptr : &*it;
}

} // namespace korvane::server
