// Password hashes at the server's cost, and hashes made at another cost: still verified, and
// marked for hashing again.
#include "store/PasswordHash.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

TEST(PasswordHash, HashesOfEitherCostVerifyAndTheOldOnesAreMadeAgain)
{
    const PasswordCost current;
    // Hashes at this cost carry m=65536, against 19456 for the default cost.
    const PasswordCost old = PasswordCost::interactive();
    const QByteArray now = PasswordHash::make("korvane1", current);
    const QByteArray before = PasswordHash::make("korvane1", old);
    EXPECT_TRUE(now.startsWith("$argon2id$v=19$m=19456,t=2,p=1$")) << now.constData();
    EXPECT_TRUE(before.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << before.constData();
    for (const QByteArray& stored : {now, before}) {
        EXPECT_TRUE(PasswordHash::verify(stored, "korvane1"));
        EXPECT_FALSE(PasswordHash::verify(stored, "korvane2"));
    }
    EXPECT_FALSE(PasswordHash::needsRehash(now, current));
    // needsRehash compares the cost written in the stored hash with the current one; the differing
    // memory cost marks the older hash.
    EXPECT_TRUE(PasswordHash::needsRehash(before, current));
    // A string that does not parse as a hash is also marked.
    EXPECT_TRUE(PasswordHash::needsRehash("not a hash", current));
    // Changing the last character of the hash makes verification fail.
    EXPECT_FALSE(PasswordHash::verify(now.left(now.size() - 1) + "x", "korvane1"));
}

} // namespace
