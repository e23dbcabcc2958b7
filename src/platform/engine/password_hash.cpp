#include "password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace vorna::engine {

std::string passwordHash(const std::string& salt, const std::string& password) {
    QByteArray data = QByteArray::fromStdString(salt + ":" + password);
    // Iterated so that a stolen database file does not give the password away cheaply.
    for (int i = 0; i < 10000; ++i)
        data = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    return data.toHex().toStdString();
}

std::string newSalt() {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes.toHex().toStdString();
}

} // namespace vorna::engine
