// Writes the input as a credential store file and opens it with CredentialStore. Random bytes
// reach the header checks and the authenticated decryption (which they fail: the store is then
// written anew, blank); a store sealed with the password opens. A failed open must leave the
// file readable with the same password.
#include "FuzzInput.h"
#include "accounts/CredentialStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.db"));
    const QByteArray password = "fuzz-store-password";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    korvane::CredentialStore store;
    const korvane::CredentialStore::OpenResult result = store.open(path, password);
    if (result == korvane::CredentialStore::OpenResult::Recovered) {
        korvane::CredentialStore again;
        if (again.open(path, password) != korvane::CredentialStore::OpenResult::Opened)
            std::abort();
    }
    return 0;
}
