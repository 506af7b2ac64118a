#pragma once

namespace korvane {

// The four pictures of the login window's status box.
enum class StatusPicture {
    Connected,    // green plug, animated
    NotConnected, // grey plug
    LoggedIn,     // green check mark
    LoggedOut,    // grey check mark
};

} // namespace korvane
